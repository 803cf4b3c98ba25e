#include "backoffice/purchasing/jinhuohuizong.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice/purchasing/purchasesummary.h"
#include "common/oplog.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TJinhuohuizong> g_window;
const QString kAll = QStringLiteral("所有仓库");
}  // namespace

TJinhuohuizong& Jinhuohuizong() { return onceWindow(g_window); }

TJinhuohuizong::TJinhuohuizong() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("进货汇总"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("进 货 汇 总 查 询"), this));
    auto* form = new QFormLayout;
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit2 = new QDateEdit(this);
    for (QDateEdit* d : {RzDateTimeEdit1, RzDateTimeEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    ComboBox1 = new QComboBox(this);
    FlatComboBox10 = new QComboBox(this);
    FlatComboBox10->addItems(PurchaseSummary::kinds());
    form->addRow(QStringLiteral("开始时间："), RzDateTimeEdit1);
    form->addRow(QStringLiteral("结束时间："), RzDateTimeEdit2);
    form->addRow(QStringLiteral("查询仓库："), ComboBox1);
    form->addRow(QStringLiteral("查询方式："), FlatComboBox10);
    root->addLayout(form);
    auto* run = new QPushButton(QStringLiteral(" 开 始 统 计"), this);
    auto* close = new QPushButton(QStringLiteral("关  闭"), this);
    root->addWidget(run);
    root->addWidget(close);
    connect(run, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    WindowFit::fit(this, 360, 260);
}

void TJinhuohuizong::ShowWith() {
    const QDate today = QDate::currentDate();
    RzDateTimeEdit1->setDate(QDate(today.year(), today.month(), 1));
    RzDateTimeEdit2->setDate(today);
    ComboBox1->clear();
    ComboBox1->addItems(Form1().state().warehouses.items);
    ComboBox1->addItem(kAll);
    ComboBox1->setCurrentText(kAll);
    FlatComboBox10->setCurrentIndex(0);
    WindowFit::showRestored(this);
}

void TJinhuohuizong::FlatButton1Click() {
    const QString kind = FlatComboBox10->currentText();
    AddLog(Db::main(), Form1().state().CurrentUser, QStringLiteral("进货汇总查询"));
    QString code;
    if (PurchaseSummary::needsSupplier(kind)) {
        const auto typed = Msg::input(QStringLiteral("请输入供应商编号"),
                                      QStringLiteral("如：1001即供应商的单位编号1001，           "));
        if (!typed || typed->trimmed().isEmpty()) return;
        code = typed->trimmed();
    }
    const auto s = PurchaseSummary::statement(kind, RzDateTimeEdit1->date(), RzDateTimeEdit2->date(),
                                              ComboBox1->currentText(), code);
    if (!s) return;
    ShowSQLTable().ShowQuery(kind, s->sql, s->params);
}
