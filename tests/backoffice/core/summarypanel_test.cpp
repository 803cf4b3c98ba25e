#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "backoffice/core/summarypanel.h"
#include "common/notifier.h"
#include "fixture.h"
#include "shop.h"
#include "platform/clock.h"

namespace {

class SummaryTest : public DbTest {
protected:
    void sale(const QString& date, const QVariant& valid = -1) const {
        Shop::sale(db(), {.number = "x", .date = date, .valid = valid});
    }
    void voucher(const QString& date, int valid = -1) const {
        Shop::voucher(db(), {.number = "x", .date = date, .valid = valid});
    }
    void product(const QString& code, const QVariant& lower) const {
        Shop::product(db(), {.code = code, .name = "x", .lower = lower});
    }
    void opening(const QString& code, const QString& wh, double qty) const {
        Shop::opening(db(), {.code = code, .warehouse = wh, .qty = qty});
    }
};

TEST_F(SummaryTest, FirstDayOfAMonth) {
    sale(QStringLiteral("2026-03-01"));
    sale(QStringLiteral("2026-03-01 18:30:00"));
    sale(QStringLiteral("2026-03-01"), 0);              // invalidated
    sale(QStringLiteral("2026-03-01"), QVariant());     // a number still being entered
    sale(QStringLiteral("2026-03-02"));                 // dated tomorrow: this month, not today
    sale(QStringLiteral("2026-02-01"));
    sale(QStringLiteral("2026-02-28 23:59:59"));
    sale(QStringLiteral("2026-01-31"));
    voucher(QStringLiteral("2026-03-01"));
    voucher(QStringLiteral("2026-02-28"));
    voucher(QStringLiteral("2026-03-01"), 0);
    QString error;
    const SummaryCounts c = RefreshSummary(db(), QDate(2026, 3, 1), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(c.thisMonth, 3);
    EXPECT_EQ(c.lastMonth, 2);
    EXPECT_EQ(c.today, 2);
    EXPECT_EQ(c.yesterday, 1);
    EXPECT_EQ(c.vouchers, 1);
    EXPECT_EQ(c.lowStock, 0);
}

TEST_F(SummaryTest, JanuaryLooksBackToDecember) {
    sale(QStringLiteral("2025-12-01"));
    sale(QStringLiteral("2025-12-31"));
    sale(QStringLiteral("2025-11-30"));
    sale(QStringLiteral("2026-01-10"));
    const SummaryCounts c = RefreshSummary(db(), QDate(2026, 1, 10));
    EXPECT_EQ(c.lastMonth, 2);
    EXPECT_EQ(c.thisMonth, 1);
    EXPECT_EQ(c.yesterday, 0);
}

TEST_F(SummaryTest, LowStockCountsWarehouseAndProductPairs) {
    // Limits typed as text live only in old files; the server's number column holds what they
    // count as: no value, the number in the text, 0.
    const bool server = db().isServer();
    const auto typed = [&](const char* text, const QVariant& onServer) {
        return server ? onServer : QVariant(QString::fromUtf8(text));
    };
    product(QStringLiteral("BOTH"), 5);  // below in two warehouses: twice
    opening(QStringLiteral("BOTH"), QStringLiteral("A"), 4);
    opening(QStringLiteral("BOTH"), QStringLiteral("B"), 1);
    product(QStringLiteral("ONE"), 5);   // below in one, above in the other: once
    opening(QStringLiteral("ONE"), QStringLiteral("A"), 4);
    opening(QStringLiteral("ONE"), QStringLiteral("B"), 40);
    product(QStringLiteral("NOLIMIT"), QVariant());  // no limit: never low
    opening(QStringLiteral("NOLIMIT"), QStringLiteral("A"), -10);
    product(QStringLiteral("EMPTY"), typed("", QVariant()));
    opening(QStringLiteral("EMPTY"), QStringLiteral("A"), -10);
    product(QStringLiteral("EXACT"), 5);  // at the limit is not below it
    opening(QStringLiteral("EXACT"), QStringLiteral("A"), 5);
    product(QStringLiteral("TEXT"), typed("5件", 5));  // a limit typed with its unit: its number counts
    opening(QStringLiteral("TEXT"), QStringLiteral("A"), 4);
    product(QStringLiteral("WORD"), typed("少", 0));  // no number in it: a limit of 0
    opening(QStringLiteral("WORD"), QStringLiteral("A"), 0);
    EXPECT_EQ(RefreshSummary(db(), QDate(2026, 3, 16)).lowStock, 4);
}

TEST_F(SummaryTest, PanelShowsTheFigures) {
    sale(QStringLiteral("2026-03-16"));
    sale(QStringLiteral("2026-03-15"));
    product(QStringLiteral("P"), 5);
    opening(QStringLiteral("P"), QStringLiteral("A"), 1);
    SummaryPanel panel;
    EXPECT_EQ(panel.Label1->text(), QStringLiteral("请稍后..."));
    EXPECT_EQ(panel.SpeedButton1->text(), QStringLiteral("库存不足商品[00]"));
    panel.refresh();  // the fixture's today: 2026-03-16
    EXPECT_EQ(panel.Label1->text(), QStringLiteral("本月有效销售单共：2 张"));
    EXPECT_EQ(panel.Label5->text(), QStringLiteral("上月有效销售单共：0 张"));
    EXPECT_EQ(panel.Label2->text(), QStringLiteral("今天有效销售单共：1 张"));
    EXPECT_EQ(panel.Label6->text(), QStringLiteral("昨天有效销售单共：1 张"));
    EXPECT_EQ(panel.Label4->text(), QStringLiteral("本月收支科目共：0 张"));
    EXPECT_EQ(panel.SpeedButton1->text(), QStringLiteral("库存不足商品[1]"));
    EXPECT_TRUE(msg->shown().isEmpty());
}

TEST_F(SummaryTest, FailingStepKeepsTheFiguresNotReached) {
    sale(QStringLiteral("2026-03-16"));
    SummaryPanel panel;
    panel.refresh();
    sale(QStringLiteral("2026-03-16"));
    db().exec(QStringLiteral("DROP TABLE 临时收支表"));
    panel.refresh();
    EXPECT_TRUE(msg->saw(QStringLiteral("读取销售汇总数据出错1，请确认连接状态。")));
    EXPECT_EQ(panel.Label2->text(), QStringLiteral("今天有效销售单共：2 张"));  // counted before the failure
    EXPECT_EQ(panel.Label4->text(), QStringLiteral("本月收支科目共：0 张"));    // kept
    EXPECT_EQ(panel.SpeedButton1->text(), QStringLiteral("库存不足商品[0]"));  // kept
}

// The panel hears of committed changes from the services: a sale, a purchase or a stock change
// recounts it; a change of partners alone does not.
TEST_F(SummaryTest, PanelRecountsWhenASaleOrStockChangeIsAnnounced) {
    SummaryPanel panel;
    sale(QStringLiteral("2026-03-16"));
    Notifier::announce(Notifier::Partners);
    EXPECT_EQ(panel.Label1->text(), QStringLiteral("请稍后..."));
    Notifier::announce(Notifier::Sales | Notifier::Stock | Notifier::Partners);
    EXPECT_EQ(panel.Label2->text(), QStringLiteral("今天有效销售单共：1 张"));
    sale(QStringLiteral("2026-03-16"));
    Notifier::announce(Notifier::Purchases);
    EXPECT_EQ(panel.Label2->text(), QStringLiteral("今天有效销售单共：2 张"));
    product(QStringLiteral("P"), 5);
    opening(QStringLiteral("P"), QStringLiteral("A"), 1);
    Notifier::announce(Notifier::Stock);
    EXPECT_EQ(panel.SpeedButton1->text(), QStringLiteral("库存不足商品[1]"));
    EXPECT_TRUE(msg->shown().isEmpty());
}

}  // namespace
