#pragma once
// What the member window's files share: small builders of its boxes and panels.
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace MemberParts {

inline constexpr const char* kListColumns[] = {"ID", "客户编号", "客户名称", "联系人", "联系方式", "期初积分",
                                               "期初余额", "客户备注", "其它资料", "会员折扣", "时间"};
// The member list's layout in data/dbgirdset.ini.
inline const QString kListLayout = QStringLiteral("Huiyuan1");

inline QLineEdit* edit(QWidget* parent, bool readOnly = false, const QString& text = {}) {
    auto* e = new QLineEdit(text, parent);
    e->setReadOnly(readOnly);
    return e;
}
inline QComboBox* combo(QWidget* parent, const QStringList& items, const QString& text) {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->addItems(items);
    c->setEditText(text);
    return c;
}
inline QLabel* label(QWidget* parent, const char* text) { return new QLabel(QString::fromUtf8(text), parent); }
inline QString number(double v) { return QString::number(v, 'g', 15); }

// A box with a hint beside it.
inline QHBoxLayout* withNote(QWidget* group, QWidget* w, const char* note) {
    auto* h = new QHBoxLayout;
    h->addWidget(w);
    h->addWidget(label(group, note));
    return h;
}

// The frame every entry panel has: its header lines, a titled group of labelled boxes (returned, to
// be filled) and its buttons under it on the right.
inline QFormLayout* panelFrame(QWidget* panel, const QStringList& headers, const QString& groupTitle,
                               const QList<QPushButton*>& buttons) {
    auto* group = new QGroupBox(groupTitle, panel);
    auto* form = new QFormLayout(group);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    auto* v = new QVBoxLayout(panel);
    for (const QString& h : headers) v->addWidget(new QLabel(h, panel));
    v->addWidget(group);
    v->addLayout(row);
    v->addStretch();
    return form;
}

}  // namespace MemberParts
