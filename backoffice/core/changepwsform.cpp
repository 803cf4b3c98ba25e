/*
 * Lets the logged-in user replace his own password. SaveClick() compares the old password with the
 * one held in MainState, then the two new entries with each other, then tests that the text
 * survives GBK, and writes through Staff::changePassword() after that. MainState takes the new
 * password once the write has gone through, so memory and database stay in step.
 */
#include "backoffice/core/changepwsform.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/staff.h"
#include "backoffice/core/windows.h"
#include "common/dbini.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"

TChangePWSForm& ChangePWSForm() {
    // The QPointer turns null when the window is destroyed, so the static never holds a dangling
    // pointer.
    static QPointer<TChangePWSForm> w;
    return onceWindow(w);
}

TChangePWSForm::TChangePWSForm() {
    setWindowTitle(QStringLiteral("修改密码"));
    Header = new QLabel(this);
    OldGroup = new QGroupBox(this);
    OldEdit = new QLineEdit(OldGroup);
    auto* og = new QVBoxLayout(OldGroup);
    og->addWidget(OldEdit);
    auto* newGroup = new QGroupBox(QStringLiteral("新密码"), this);
    NewEdit = new QLineEdit(newGroup);
    AgainEdit = new QLineEdit(newGroup);
    auto* ng = new QFormLayout(newGroup);
    ng->addRow(QStringLiteral("新密码："), NewEdit);
    ng->addRow(QStringLiteral("再输一次："), AgainEdit);
    for (QLineEdit* e : {OldEdit, NewEdit, AgainEdit}) e->setEchoMode(QLineEdit::Password);
    SaveButton = new QPushButton(QStringLiteral("保存修改"), this);
    CancelButton = new QPushButton(QStringLiteral("取    消"), this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(SaveButton);
    b->addWidget(CancelButton);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Header);
    v->addWidget(OldGroup);
    v->addWidget(newGroup);
    v->addLayout(b);
    WindowFit::fit(this, 360, 260);
    connect(SaveButton, &QPushButton::clicked, this, &TChangePWSForm::SaveClick);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void TChangePWSForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored; the captions then stay as they are.
    if (!e->spontaneous()) FormShow();
}

void TChangePWSForm::FormShow() {
    Header->setText(QStringLiteral(" 修改密码，姓名：") + Form1().state().CurrentUser);
    OldGroup->setTitle(QStringLiteral("原密码   默认密码为") + DbIni::value(DbIni::kDefaultPassword));
}

void TChangePWSForm::SaveClick() {
    MainState& s = Form1().state();
    // A check that fails returns with the fields as typed and nothing written.
    if (OldEdit->text() != s.CurrentPassword) {
        Msg::info(QStringLiteral("原密码不对！，请重新输入。"));
        return;
    }
    if (NewEdit->text() != AgainEdit->text()) {
        Msg::info(QStringLiteral("两个新密码不一样！，请重新输入。"));
        return;
    }
    // The digest is taken over GBK bytes: a character GBK cannot hold would open the account
    // for other passwords too.
    if (Gbk::decode(Gbk::encode(NewEdit->text())) != NewEdit->text()) {
        Msg::info(QStringLiteral("新密码含有不能使用的字符，请重新输入。"));
        return;
    }
    try {
        Staff::changePassword(Db::main(), s.CurrentUser, NewEdit->text());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("修改密码失败，密码没有改变。\n") + e.message());
        return;
    }
    // The cash desk start and the clearing of history read this field, so it must hold the new
    // password from here on.
    s.CurrentPassword = NewEdit->text();
    // FormShow() does not touch the entry fields. Without this the passwords would still stand
    // there if the same window were shown again.
    OldEdit->clear();
    NewEdit->clear();
    AgainEdit->clear();
    Msg::info(QStringLiteral("密码修改成功!"));
    close();
}
