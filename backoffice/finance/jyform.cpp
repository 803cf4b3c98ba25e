/*
 * Shows business figures for a period and a warehouse in a grid of labels built from the table in
 * boxes(). The constructor files each value label under its figure's key, and fenxi() writes
 * through that map as Analysis::compute reports key and number pairs. The period and run buttons
 * go through runFrom(), which sets the two date editors first, because fenxi(), the detail lists
 * and the SMS text read the period from them. The printed page and the SMS take their figures from
 * the label texts, so they carry whatever the labels show at that moment.
 */
#include "backoffice/finance/jyform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "backoffice/core/commands.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "common/db.h"
#include "common/utils.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace FinanceUi;

namespace {
// A QPointer turns null when its window is deleted, so calling destroyJYForm() twice only deletes
// null the second time.
QPointer<TJYForm> g_window;

struct Figure {
    // The key ties a figure to its label, its click and its number, and must be unique across all
    // boxes; the caption is display text and may repeat, as 退货数量： does for purchases and sales.
    const char* key;
    const char* caption;
};
struct Box {
    const char* title;
    QList<Figure> figures;
    // Must be an empty string, not null, when there is nothing to say: the constructor tests its
    // first character.
    const char* note;
};
// The order of the list is the order on screen. A key changed here must also change where
// compute's results, the tooltips and the drill map use it; otherwise the figure keeps its
// placeholder or its click does nothing.
const QList<Box>& boxes() {
    static const QList<Box> b = {
        {"本期进货情况",
         {{"进货单数", "进货单数："}, {"进货运费", "进货运费： "}, {"进货优惠", "优惠金额： "}, {"进货数量", "进货数量："},
          {"进货金额", "进货金额： "}, {"进货退货数量", "退货数量："}, {"进货退货金额", "退货金额： "}, {"本期进货支出总额", "本期进货支出总额： "}},
         ""},
        {"本期销售情况",
         {{"销售单数", "销售单数："}, {"销售运费", "销售运费： "}, {"销售优惠", "优惠金额： "}, {"销售数量", "销售数量："},
          {"销售金额", "销售金额： "}, {"销售退货数量", "退货数量："}, {"销售退货金额", "退货金额： "}, {"本期销售收入总额", "本期销售收入总额： "}},
         ""},
        {"本期其它收支和调拨",
         {{"调拨单数", "调拨单数："}, {"调出数量", "调出数量："}, {"调入数量", "调入数量："}, {"其它收入总额", "其它收入总额："},
          {"其它支出总额", "其它支出总额："}},
         ""},
        {"盘点报损",
         {{"盘点单数", "盘点单数："}, {"报损数量", "报损数量："}, {"报损金额", "报损金额："}, {"报溢数量", "报溢数量："}, {"报溢金额", "报溢金额："}},
         ""},
        {"固定资产",
         {{"资产总现价", "资产总现价："}, {"资产总原价", "资产总原价："}, {"新进资产现价", "新进资产现价："}, {"报废资产现价", "报废资产现价："}},
         ""},
        {"现在库存", {{"库存总量", "库存总量： "}, {"库存总进价", "库存总进价："}, {"库存总单价", "库存总单价："}}, "提示：库存数量为负的计算在内"},
        {"全部应付应收", {{"未收客户金额", "未收客户金额："}, {"应付供货商金额", "应付供货商金额："}}, ""},
        {"本期财务状况",
         {{"资金银行总额", "资金银行总额："}, {"期初资金总额", "期初资金总额："}, {"本期钱流总额", "本期钱流总额："}},
         "公式：期初资金+销售收入-进货支出\n-进销运费+其他收支"},
    };
    return b;
}
// Decides only the placeholder shown before the first run: whole-number style for these keys, two
// decimals for the others. Results are formatted by Analysis::shown.
const QStringList kCounts = {"进货单数", "销售单数", "调拨单数", "盘点单数", "进货数量", "进货退货数量", "销售数量", "销售退货数量",
                             "调出数量", "调入数量", "报损数量", "报溢数量"};
}  // namespace

TJYForm& JYForm() { return onceWindow(g_window); }
void destroyJYForm() { delete g_window.data(); }

TJYForm::TJYForm() {
    setWindowTitle(QStringLiteral("营业分析"));
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit2 = new QDateEdit(this);
    for (QDateEdit* d : {RzDateTimeEdit1, RzDateTimeEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    FlatComboBox6 = new QComboBox(this);
    Label3 = new QLabel(QStringLiteral("统计时间"), this);
    TodayButton = new QPushButton(QStringLiteral("今 天"), this);
    MonthButton = new QPushButton(QStringLiteral("本 月"), this);
    LastMonthButton = new QPushButton(QStringLiteral("上 月"), this);
    YearButton = new QPushButton(QStringLiteral("今 年"), this);
    RunButton = new QPushButton(QStringLiteral("统计"), this);
    PreviewButton = new QPushButton(QStringLiteral("预览"), this);
    SmsButton = new QPushButton(QStringLiteral("发送到手机短信"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("开始"), this));
    top->addWidget(RzDateTimeEdit1);
    top->addWidget(new QLabel(QStringLiteral("结束"), this));
    top->addWidget(RzDateTimeEdit2);
    top->addWidget(new QLabel(QStringLiteral("仓库："), this));
    top->addWidget(FlatComboBox6);
    for (QPushButton* b : {TodayButton, MonthButton, LastMonthButton, YearButton, RunButton, PreviewButton, SmsButton}) top->addWidget(b);
    top->addStretch();

    auto* grid = new QGridLayout;
    int i = 0;
    for (const Box& b : boxes()) {
        auto* box = new QGroupBox(QString::fromUtf8(b.title), this);
        auto* g = new QGridLayout(box);
        g->setVerticalSpacing(2);
        int r = 0;
        for (const Figure& f : b.figures) {
            const QString key = QString::fromUtf8(f.key);
            auto* caption = new QLabel(QString::fromUtf8(f.caption), box);
            // value() hands out this placeholder as the figure's text until a run replaces it.
            auto* value = new QLabel(kCounts.contains(key) ? QStringLiteral("000") : QStringLiteral("000000000.00"), box);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->addWidget(caption, r, 0);
            g->addWidget(value, r++, 1);
            values_.insert(key, value);
            // Caption and value both lead to the same key, so a click on either reaches
            // figureClicked() through eventFilter().
            clickable_.insert(caption, key);
            clickable_.insert(value, key);
            caption->installEventFilter(this);
            value->installEventFilter(this);
        }
        // r now stands one past the last figure, so the note takes its own row across both
        // columns.
        if (*b.note) g->addWidget(new QLabel(QString::fromUtf8(b.note), box), r, 0, 1, 2);
        // Four boxes to a row: the sixth box has i = 5 and lands in row 1, column 1.
        grid->addWidget(box, i / 4, i % 4);
        ++i;
    }
    // The lookup result is used without a null test, so both keys, like the one below, have to
    // exist in boxes().
    for (const char* k : {"本期销售收入总额", "本期进货支出总额"}) values_.value(QString::fromUtf8(k))->setToolTip(QStringLiteral("点击查看明细"));
    values_.value(QStringLiteral("销售金额"))->setToolTip(QStringLiteral("这是优惠有的销售金额"));

    auto* status = new QStatusBar(this);
    StatusTime = new QLabel(QStringLiteral("提示："), this);
    status->addWidget(StatusTime, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(Label3);
    v->addLayout(grid, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1180, 620);

    connect(TodayButton, &QPushButton::clicked, this, &TJYForm::TodayClick);
    connect(MonthButton, &QPushButton::clicked, this, &TJYForm::MonthClick);
    connect(LastMonthButton, &QPushButton::clicked, this, &TJYForm::LastMonthClick);
    connect(YearButton, &QPushButton::clicked, this, &TJYForm::YearClick);
    connect(RunButton, &QPushButton::clicked, this, &TJYForm::RunClick);
    connect(PreviewButton, &QPushButton::clicked, this, &TJYForm::PreviewClick);
    connect(SmsButton, &QPushButton::clicked, this, &TJYForm::SmsClick);
    // activated comes only from the user's choice, not from setCurrentIndex(), so picking a
    // warehouse recalculates while filling the list does not.
    connect(FlatComboBox6, qOverload<int>(&QComboBox::activated), this, [this](int) { RunClick(); });
}

void TJYForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; they must not reset the chosen period and warehouse.
    if (!e->spontaneous()) FormShow();
}

void TJYForm::FormShow() {
    const QDate t = Clock::today();
    RzDateTimeEdit1->setDate(QDate(t.year(), t.month(), 1));
    RzDateTimeEdit2->setDate(t);
    // While this is set RunClick() returns at once, so a half-filled warehouse list can't start a
    // run.
    filling_ = true;
    FlatComboBox6->clear();
    FlatComboBox6->addItems(Form1().state().warehouses.items);
    FlatComboBox6->addItem(Analysis::kAllWarehouses);
    // The entry for all warehouses was added last, so it is the default even when there are no
    // warehouses.
    FlatComboBox6->setCurrentIndex(FlatComboBox6->count() - 1);
    filling_ = false;
}

bool TJYForm::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && clickable_.contains(o)) {
        const QString key = clickable_.value(o);
        // Only the value of the purchase 退货金额 opens its list.
        if (key != QStringLiteral("进货退货金额") || o == values_.value(key)) figureClicked(key);
        // The release counts as handled even when the caption of 进货退货金额 was clicked and nothing
        // opened.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

QString TJYForm::value(const QString& key) const {
    // An unknown key yields a null label and thus an empty string.
    const QLabel* l = values_.value(key);
    return l ? l->text() : QString();
}

void TJYForm::runFrom(QPushButton* button, const QDate& from, const QDate& to) {
    // The dates go into the editors before fenxi(), which takes no arguments and reads them from
    // there.
    RzDateTimeEdit1->setDate(from);
    RzDateTimeEdit2->setDate(to);
    button->setEnabled(false);
    // Usable again whatever came of the run.
    const auto enable = qScopeGuard([button] { button->setEnabled(true); });
    fenxi();
}

void TJYForm::TodayClick() { runFrom(TodayButton, Clock::today(), Clock::today()); }
void TJYForm::MonthClick() {
    const QDate t = Clock::today();
    runFrom(MonthButton, QDate(t.year(), t.month(), 1), t);
}
void TJYForm::LastMonthClick() {
    const QDate first(Clock::today().year(), Clock::today().month(), 1);
    // Counted from the first of this month: on 2024-03-15 that is 2024-03-01, giving 2024-02-01 to
    // 2024-02-29. January reaches back into December of the previous year the same way.
    runFrom(LastMonthButton, first.addMonths(-1), first.addDays(-1));
}
void TJYForm::YearClick() { runFrom(YearButton, QDate(Clock::today().year(), 1, 1), Clock::today()); }
void TJYForm::RunClick() {
    if (filling_) return;
    // Passes the editors' own dates back, so the typed period is kept; the warehouse list also
    // comes through here.
    runFrom(RunButton, RzDateTimeEdit1->date(), RzDateTimeEdit2->date());
}

bool TJYForm::fenxi() {
    StatusTime->setText(QStringLiteral("现在时间：") + Clock::nowText() + QStringLiteral("  ") + GetWeek(Clock::today()));
    Label3->setText(QStringLiteral("开始时间：") + RzDateTimeEdit1->text() + QStringLiteral(" -- ") + RzDateTimeEdit2->text());
    Form1().AddLog(QStringLiteral("查看经营分析：") + Label3->text());
    try {
        Analysis::compute(Db::main(), {RzDateTimeEdit1->date(), RzDateTimeEdit2->date()}, FlatComboBox6->currentText(),
                          [this](const QString& key, double v) {
                              // Results arrive one by one, and a key without a label is skipped.
                              // If a statement fails midway, the labels not yet reached still show
                              // their earlier text.
                              if (QLabel* l = values_.value(key)) l->setText(Analysis::shown(key, v));
                          });
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("营业分析出错，没有算完。\n") + e.message());
        return false;
    }
    return true;
}

void TJYForm::figureClicked(const QString& key) {
    using Analysis::Drill;
    // Figures missing from this map have no list, and clicking them does nothing. Amounts and
    // returns share a list, as 销售金额 and 销售退货金额 both open Drill::Sales.
    static const QMap<QString, Drill> drills = {
        {"本期销售收入总额", Drill::CustomerPayments}, {"本期进货支出总额", Drill::SupplierPayments},
        {"销售金额", Drill::Sales},                   {"销售退货金额", Drill::Sales},
        {"进货金额", Drill::Purchases},               {"进货退货金额", Drill::Purchases},
        {"销售运费", Drill::SalesFreight},            {"进货运费", Drill::PurchaseFreight},
        {"应付供货商金额", Drill::SuppliersOwed},      {"未收客户金额", Drill::CustomersOwing},
        {"库存总量", Drill::Stock}};
    // Opens through a command instead of a query, so it is handled before the map lookup, which
    // would drop it.
    if (key == QStringLiteral("资金银行总额")) {
        Commands::run(QStringLiteral("FlatButton20Click"));
        return;
    }
    if (!drills.contains(key)) return;
    const Drill d = drills.value(key);
    // Of the lists here, only the one of suppliers owed asks for a right of its own.
    if (d == Drill::SuppliersOwed && !hasRight(2)) {
        Msg::info(QStringLiteral("您没有2权限!"));
        return;
    }
    // Period and warehouse are read at the moment of the click, not remembered from the last run.
    const Analysis::List l = Analysis::list(d, {RzDateTimeEdit1->date(), RzDateTimeEdit2->date()}, FlatComboBox6->currentText());
    ShowSQLTable().ShowQuery(l.title, l.sql, l.params);
}

void TJYForm::PreviewClick() {
    // Label3 carries the period written by the last fenxi(), or its initial text when nothing has
    // been run.
    previewLines(this, QStringLiteral("营业分析 ") + Label3->text(), 18,
                 Analysis::printLines([this](const QString& k) { return value(k); }));
}

void TJYForm::SmsClick() {
    const QStringList lines =
        Analysis::smsLines(RzDateTimeEdit1->date(), RzDateTimeEdit2->date(), [this](const QString& k) { return value(k); });
    // A false result means the SMS window did not open, and the user is told so instead.
    if (!WindowRegistry::open(QStringLiteral("TSMSForm"), {{QStringLiteral("FlatMemo1"), lines}}))
        Msg::info(QStringLiteral("此功能在本版本中暂未提供。"));
}

void TJYForm::closeEvent(QCloseEvent* e) {
    // Preview and SMS are left out because runFrom() never disables them.
    for (QPushButton* b : {TodayButton, MonthButton, LastMonthButton, YearButton, RunButton}) b->setEnabled(true);
    QWidget::closeEvent(e);
}
