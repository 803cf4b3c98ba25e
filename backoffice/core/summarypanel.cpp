/*
 * Shows the sales, voucher and low-stock figures and keeps them current. The constructor only
 * builds the widgets and connections; the numbers appear when refresh() runs, either called
 * directly or through Notifier. refresh() recounts everything with RefreshSummary() and stores
 * nothing but the label texts.
 */
#include "backoffice/core/summarypanel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/core/tixingorm.h"
#include "common/db.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/msg.h"

SummaryPanel::SummaryPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel6"));
    heading = new QPushButton(QStringLiteral("销 售 信 息"), this);
    heading->setFlat(true);
    Label1 = new QLabel(QStringLiteral("请稍后..."), this);
    Label5 = new QLabel(this);
    Label2 = new QLabel(this);
    Label6 = new QLabel(this);
    Label4 = new QLabel(this);
    SpeedButton1 = new QPushButton(QStringLiteral("库存不足商品[00]"), this);
    SpeedButton1->setFlat(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    for (QLabel* l : {Label1, Label5, Label2, Label6, Label4}) layout->addWidget(l);
    layout->addStretch();
    connect(heading, &QPushButton::clicked, this, &SummaryPanel::headingClicked);
    connect(SpeedButton1, &QPushButton::clicked, this, &SummaryPanel::lowStockClicked);
    // The low-stock button opens the reminders, with no permission test.
    connect(this, &SummaryPanel::lowStockClicked, this, [] { TiXingorm().open(); });
    // A committed sale, purchase or stock change recounts the figures.
    connect(&Notifier::instance(), &Notifier::changed, this, [this](Notifier::Changes what) {
        // what is a set of flags, so one shared bit is enough, and a change of another kind costs
        // no recount.
        if (what & (Notifier::Sales | Notifier::Purchases | Notifier::Stock)) refresh();
    });
}

void SummaryPanel::refresh() {
    QString error;
    const SummaryCounts c = RefreshSummary(Db::main(), Clock::today(), &error);
    // An empty figure was not counted, so its label keeps the earlier text instead of showing a
    // false 0. If the count for today fails, both month labels are new and the labels after them
    // stay as they were.
    const auto show = [](QLabel* label, const QString& text, const std::optional<int>& n) {
        if (n) label->setText(text + QString::number(*n) + QStringLiteral(" 张"));
    };
    show(Label1, QStringLiteral("本月有效销售单共："), c.thisMonth);
    show(Label5, QStringLiteral("上月有效销售单共："), c.lastMonth);
    show(Label2, QStringLiteral("今天有效销售单共："), c.today);
    show(Label6, QStringLiteral("昨天有效销售单共："), c.yesterday);
    show(Label4, QStringLiteral("本月收支科目共："), c.vouchers);
    if (c.lowStock) SpeedButton1->setText(QStringLiteral("库存不足商品[%1]").arg(*c.lowStock));
    // Shown once, after the figures that were counted before the error are already on screen.
    if (!error.isEmpty()) Msg::info(QStringLiteral("读取销售汇总数据出错1，请确认连接状态。"));
}
