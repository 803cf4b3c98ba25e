/*
 * Runs one of the purchase summaries for a period and a warehouse and shows it in the shared
 * result window. ShowWith resets the choices each time it is called; FlatButton1Click turns them
 * into a statement through PurchaseSummary and passes its SQL and parameters to ShowSQLTable.
 */
#include "backoffice/purchasing/jinhuohuizong.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPointer>

#include "backoffice/core/mainform.h"
#include "backoffice/core/periodform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice/purchasing/purchasesummary.h"
#include "common/oplog.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
// A QPointer turns null by itself when the window is destroyed, so it cannot be left dangling.
QPointer<TJinhuohuizong> g_window;
}  // namespace

TJinhuohuizong& Jinhuohuizong() { return onceWindow(g_window); }

TJinhuohuizong::TJinhuohuizong() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("进货汇总"));
    const PeriodForm::Dates d = PeriodForm::dates(*this);
    RzDateTimeEdit1 = d.from;
    RzDateTimeEdit2 = d.to;
    ComboBox1 = new QComboBox(this);
    FlatComboBox10 = new QComboBox(this);
    FlatComboBox10->addItems(PurchaseSummary::kinds());
    PeriodForm::build(*this, QStringLiteral("进 货 汇 总 查 询"), d,
                      {{QStringLiteral("查询仓库："), ComboBox1}, {QStringLiteral("查询方式："), FlatComboBox10}},
                      QStringLiteral(" 开 始 统 计"), [this] { FlatButton1Click(); });
}

void TJinhuohuizong::ShowWith() {
    PeriodForm::thisMonth({RzDateTimeEdit1, RzDateTimeEdit2});
    PeriodForm::allWarehouses(ComboBox1, Form1().state().warehouses.items);
    FlatComboBox10->setCurrentIndex(0);
    WindowFit::showRestored(this);
}

void TJinhuohuizong::FlatButton1Click() {
    const QString kind = FlatComboBox10->currentText();
    // Logged before the supplier is asked for, so a query cancelled there is in the log too.
    AddLog(Db::main(), Form1().state().CurrentUser, QStringLiteral("进货汇总查询"));
    QString code;
    if (PurchaseSummary::needsSupplier(kind)) {
        const auto typed = Msg::input(QStringLiteral("请输入供应商编号"),
                                      QStringLiteral("如：1001即供应商的单位编号1001，           "));
        // Cancel and a blank answer both end the query; for kinds that need no supplier, code
        // stays empty.
        if (!typed || typed->trimmed().isEmpty()) return;
        code = typed->trimmed();
    }
    const auto s = PurchaseSummary::statement(kind, RzDateTimeEdit1->date(), RzDateTimeEdit2->date(),
                                              ComboBox1->currentText(), code);
    // A choice that yields no statement opens no result window.
    if (!s) return;
    ShowSQLTable().ShowQuery(kind, s->sql, s->params);
}
