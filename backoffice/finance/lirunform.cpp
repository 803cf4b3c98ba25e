/*
 * Asks for the period, warehouse and cost method of a profit report and passes them to the shared
 * table window. openReport() has to come first, since it stores the report name the button works
 * with; showing the window then resets the inputs to their defaults. The button packs the inputs
 * into a function that computes the rows for ShowSQLTable(), and closes this window.
 */
#include "backoffice/finance/lirunform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "backoffice/finance/profitservice.h"
#include "platform/clock.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace FinanceUi;

namespace {
// Becomes null by itself when the window is deleted, so a repeated destroyLiRun_form() does no
// harm.
QPointer<TLiRun_form> g_window;
}

TLiRun_form& LiRun_form() { return onceWindow(g_window); }
void destroyLiRun_form() { delete g_window.data(); }

TLiRun_form::TLiRun_form() {
    setWindowTitle(QStringLiteral("销 售 利 润 查 询"));
    RzPanel1 = new QLabel(this);
    RzPanel1->setFont(QFont(QStringLiteral("黑体"), 14));
    RzPanel1->setAlignment(Qt::AlignCenter);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit2 = new QDateEdit(this);
    for (QDateEdit* d : {RzDateTimeEdit1, RzDateTimeEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    ComboBox1 = new QComboBox(this);
    RzCheckBox1 = new QCheckBox(QStringLiteral("成本按均价计算(不选中则按当时进价)"), this);
    FlatButton89 = new QPushButton(QStringLiteral(" 开 始 统 计"), this);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("开始时间："), this), 0, 0);
    g->addWidget(RzDateTimeEdit1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("结束时间："), this), 1, 0);
    g->addWidget(RzDateTimeEdit2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("仓库："), this), 2, 0);
    g->addWidget(ComboBox1, 2, 1);
    g->addWidget(RzCheckBox1, 3, 0, 1, 2);
    g->addWidget(FlatButton89, 4, 0, 1, 2);
    auto* status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("成本是根据每次进货采用[移动加权平均法]计算的"), this));
    auto* v = new QVBoxLayout(this);
    v->addWidget(RzPanel1);
    v->addLayout(g);
    v->addWidget(status);
    WindowFit::fit(this, 380, 260);
    connect(FlatButton89, &QPushButton::clicked, this, &TLiRun_form::FlatButton89Click);
}

void TLiRun_form::openReport(const QString& report) {
    // Holds the report's name, which FlatButton89Click() logs, looks up and uses as the table's
    // title.
    FlatComboBox10 = report;
    RzPanel1->setText(report);
    showRestored(this);
}

void TLiRun_form::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Restoring a minimised window sends a spontaneous event, which must not overwrite what the
    // user has entered.
    if (!e->spontaneous()) FormShow();
}

void TLiRun_form::FormShow() {
    const MainState& s = Form1().state();
    const QDate t = Clock::today();
    RzDateTimeEdit1->setDate(QDate(t.year(), t.month(), 1));
    RzDateTimeEdit2->setDate(t);
    // A copy, so adding and sorting below leave the shared warehouse list untouched.
    QStringList items = s.warehouses.items;
    items << QStringLiteral("所有仓库");
    // Sorting may put 所有仓库 anywhere in the list, so it is later found by its text, not by
    // position.
    items.sort();
    // Also removes a department entry that an earlier showing may have added below.
    ComboBox1->clear();
    ComboBox1->addItems(items);
    ComboBox1->setEditable(false);
    // Gives -1 when the user's department is not in the list.
    const int at = ComboBox1->findText(s.UserDepartment);
    // A user of no department who may choose the warehouse starts on the whole shop: reports of a
    // blank warehouse would list nothing.
    if (s.UserDepartment.trimmed().isEmpty() && s.hasRight(37)) ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("所有仓库")));
    else if (at >= 0) ComboBox1->setCurrentIndex(at);
    else {
        // A department that is no warehouse of the list: the reports are of that name all the same.
        ComboBox1->addItem(s.UserDepartment);
        // The entry was appended after sorting and so is last: with three items before it, count
        // is 4 and the index 3.
        ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
    }
    // Without right 37 the box stays fixed on the user's own department, even a blank one.
    ComboBox1->setEnabled(s.hasRight(37));
}

void TLiRun_form::FlatButton89Click() {
    Form1().AddLog(FlatComboBox10);
    // A name that is not among the known reports opens no table, yet it is logged and the window
    // closes all the same.
    if (Profit::reports().contains(FlatComboBox10)) {
        // Everything is captured by value, so the computation depends neither on this window,
        // which closes right after, nor on its inputs, which the next showing resets.
        ShowSQLTable().ShowRows(FlatComboBox10, [report = FlatComboBox10, average = RzCheckBox1->isChecked(),
                                                 from = RzDateTimeEdit1->date(), to = RzDateTimeEdit2->date(),
                                                 warehouse = ComboBox1->currentText()] {
            Profit::Table t = Profit::compute(Db::main(), report, average, from, to, warehouse);
            return TShowSQLTable::Rows{std::move(t.columns), std::move(t.rows)};
        });
    }
    close();
}
