// The five profit reports on both cost bases against a hand-computed shop.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSet>

#include "backoffice/core/commands.h"
#include "backoffice/finance/lirunform.h"
#include "backoffice/finance/profitservice.h"
#include "tests/backoffice/finance/profitrows.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "finance_fixture.h"

namespace {

// Variant A (P1, red): opening 10 at 4.00 (2001), purchase 10 at 5.00 on 03-02, a return of -2 at
// 9 on 03-03 (left out), a purchase 5 at 100 on 03-11 (after every sale). Average up to 03-05:
// (40+50)/20 = 4.5. Variant B (P2): never bought, average 0.
// XS1 03-05 总仓 客户甲, 小李: A 3 @ 10 (cost 6); A 1 @ 10 (cost 6, salesperson 老王, 分店). Discount 2.
// XS2 03-05 总仓 客户乙, 小李: B 2 @ 7 (cost 1); A -1 @ 10 (return, cost 6). Discount 2.
// XS3 03-06 总仓 客户甲, 老王: A 1 @ 20 (cost 6). No header: discount 0. A draft line of XS3 does not count.
class ProfitTest : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        db().exec("update 员工资料表 set 提成率=0 where 1=1");
        db().exec("insert into 员工资料表(姓名,提成率) values('小李',0.1)");
        db().exec("insert into 员工资料表(姓名,提成率) values('老王',0.2)");
        db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) values('P1','红','',' ','','总仓',10,4)");
        purchase("P1", "红", 10, 5, "2026-03-02", -1);
        purchase("P1", "红", -2, 9, "2026-03-03", -1);
        purchase("P1", "红", 7, 50, "2026-03-04", 0);  // a draft purchase counts nothing
        purchase("P1", "红", 5, 100, "2026-03-11", -1);
        header("XS1", 2);
        header("XS2", 2);
        line("XS1", "2026-03-05", "总仓", "客户甲", "小李", "P1", "红", 10, 6, 3);
        line("XS1", "2026-03-05", "分店", "客户甲", "老王", "P1", "红", 10, 6, 1);
        line("XS2", "2026-03-05", "总仓", "客户乙", "小李", "P2", "", 7, 1, 2);
        line("XS2", "2026-03-05", "总仓", "客户乙", "小李", "P1", "红", 10, 6, -1);
        line("XS3", "2026-03-06", "总仓", "客户甲", "老王", "P1", "红", 20, 6, 1);
        line("XS3", "2026-03-06", "总仓", "客户甲", "老王", "P1", "红", 99, 6, 5, 0);
    }
    void purchase(const QString& code, const QString& colour, double qty, double price, const QString& date, int valid) {
        db().exec("insert into 采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,实价,短日期,有效,仓库) "
                  "values(:c,:y,'','','',:q,:p,:d,:v,'总仓')",
                  {{"c", code}, {"y", colour}, {"q", qty}, {"p", price}, {"d", date}, {"v", valid}});
    }
    void header(const QString& no, double discount) {
        db().exec("insert into 销售记录表(单号,日期,优惠金额,有效,运费) values(:n,'2026-03-05',:d,-1,0)", {{"n", no}, {"d", discount}});
    }
    void line(const QString& no, const QString& date, const QString& wh, const QString& customer, const QString& seller,
              const QString& code, const QString& colour, double price, double cost, double qty, int valid = -1) {
        db().exec("insert into 销售记录明细表(单号,短日期,发货仓库,客户名,销售员,商品编号,颜色,尺码,条码,批次,品名,规格,单位,实价,进价,数量,有效,提成率) "
                  "values(:n,:dt,:w,:cu,:s,:c,:y,'','','','品'||:c,'标准','个',:p,:j,:q,:v,0)",
                  {{"n", no}, {"dt", date}, {"w", wh}, {"cu", customer}, {"s", seller}, {"c", code}, {"y", colour},
                   {"p", price}, {"j", cost}, {"q", qty}, {"v", valid}});
    }
    QList<Row> run(const QString& report, bool average, const QString& wh = "所有仓库") {
        return profitRows(report, average, QDate(2026, 3, 1), QDate(2026, 3, 16), wh);
    }
    // 销售业绩排行榜 of the shop above, on both bases.
    void expectRanking() {
        for (bool average : {true, false}) {
            SCOPED_TRACE(average);
            const QList<Row> r = run("销售业绩排行榜", average);
            ASSERT_EQ(r.size(), 2);
            const Row li = find(r, "业务员", "小李"), wang = find(r, "业务员", "老王");
            // 小李: XS1 30 (first row of XS1 by salesperson: 小李 carries its 2) and XS2 4 (2).
            EXPECT_DOUBLE_EQ(li.value("销售总额").toDouble(), 34 - 4);
            EXPECT_DOUBLE_EQ(li.value("优惠总额").toDouble(), 4);
            EXPECT_DOUBLE_EQ(wang.value("销售总额").toDouble(), 30);
            EXPECT_DOUBLE_EQ(wang.value("优惠总额").toDouble(), 0);
            if (average) {
                // 小李: (10-4.5)*3 + 8.5 = 25 less 4, at 0.1 2.5; 老王: 5.5 + 15.5 = 21.
                EXPECT_DOUBLE_EQ(li.value("总利润").toDouble(), 21);
                EXPECT_DOUBLE_EQ(li.value("提成总额").toDouble(), 2.5);
                EXPECT_DOUBLE_EQ(wang.value("总利润").toDouble(), 21);
                EXPECT_DOUBLE_EQ(wang.value("提成总额").toDouble(), 4.2);
            } else {
                // 小李: 12 on XS1, 12 - 4 on XS2 (at 0.1 2.0), less 4.
                EXPECT_DOUBLE_EQ(li.value("总利润").toDouble(), 20 - 4);
                EXPECT_DOUBLE_EQ(li.value("提成总额").toDouble(), 2.0);
                EXPECT_DOUBLE_EQ(wang.value("总利润").toDouble(), 18);
            }
        }
    }
    static Row find(const QList<Row>& rows, const QString& column, const QVariant& value) {
        for (const Row& r : rows)
            if (r.value(column).toString() == value.toString()) return r;
        return {};
    }
};

TEST_F(ProfitTest, DocumentsOnBothBasesTakeEachDiscountOnce) {
    // Average basis (A at 4.5 until 03-05, also 4.5 on 03-06; B at 0).
    QList<Row> r = run("销售单据利润表", true);
    ASSERT_EQ(r.size(), 4);
    double discounts = 0;
    for (const Row& x : r) discounts += x.value("优惠金额").toDouble();
    EXPECT_DOUBLE_EQ(discounts, 4);  // XS1's discount once, though it has two rows
    Row xs2;
    for (const Row& x : r)
        if (x.value("单号") == "XS2") xs2 = x;
    // 14 - 10 = 4 sold; profit (7-0)*2 + (10-4.5)*-1 = 8.5; less the discount 2.
    EXPECT_DOUBLE_EQ(xs2.value("销售总额").toDouble(), 2);
    EXPECT_DOUBLE_EQ(xs2.value("总利润").toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(xs2.value("提成总额").toDouble(), 0.85);
    Row xs3 = find(r, "单号", "XS3");
    EXPECT_DOUBLE_EQ(xs3.value("总利润").toDouble(), 15.5);
    EXPECT_DOUBLE_EQ(xs3.value("提成总额").toDouble(), 3.1);

    // Cost at the time of sale.
    r = run("销售单据利润表", false);
    ASSERT_EQ(r.size(), 4);
    double total = 0, profit = 0, commission = 0;
    for (const Row& x : r) {
        total += x.value("本次总额").toDouble();
        profit += x.value("利润").toDouble();
        commission += x.value("利润提成").toDouble();
    }
    // Sold 30+10+14-10+20 = 64 less 4 of discounts; profit 12+4+12-4+14 = 38 less 4.
    EXPECT_DOUBLE_EQ(total, 60);
    EXPECT_DOUBLE_EQ(profit, 34);
    EXPECT_DOUBLE_EQ(commission, 0);  // the lines' own rate is 0
    EXPECT_DOUBLE_EQ(find(r, "业务员", "老王").value("提成率").toDouble(), 0.2);
}

TEST_F(ProfitTest, RankingTreatsDiscountsAlikeOnBothBases) { expectRanking(); }

// A day of 25,000 lines: the detail report makes its rows in several threads, and every line still
// gets exactly its own row with its own figures (prices and quantities in quarters, so exact).
TEST_F(ProfitTest, ADetailOfManyLinesHasEveryLineOnce) {
    db().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000) "
              "INSERT INTO 销售记录明细表(单号,短日期,发货仓库,客户名,销售员,商品编号,颜色,尺码,条码,批次,品名,规格,单位,实价,进价,数量,有效,提成率) "
              "SELECT 'XB' || i, '2026-03-15', '总仓', '客户甲', '小李', 'P1', '红', '', '', '', '品P1', '标准', '个', "
              "(i % 100) + 0.5, 1.25, 1 + (i % 3), -1, 0 FROM n");
    const QList<Row> rows = profitRows("销售明细利润表", false, QDate(2026, 3, 15), QDate(2026, 3, 15), "所有仓库");
    ASSERT_EQ(rows.size(), 25000);
    QSet<QString> numbers;
    for (const Row& r : rows) {
        ASSERT_EQ(r.size(), 17);
        const QString no = r.value("单号").toString();
        numbers.insert(no);
        const int i = no.mid(2).toInt();
        const double price = (i % 100) + 0.5, quantity = 1 + (i % 3);
        ASSERT_EQ(r.value("实价").toDouble(), price) << no.toStdString();
        ASSERT_EQ(r.value("数量").toDouble(), quantity) << no.toStdString();
        ASSERT_EQ(r.value("利润").toDouble(), (price - 1.25) * quantity) << no.toStdString();
        ASSERT_DOUBLE_EQ(r.value("提成率").toDouble(), 0.1);
    }
    EXPECT_EQ(numbers.size(), 25000);
}

// XS4 (03-07, discount 3): A 2 @ 10 (cost 6) sold by 新人, who has no staff row, and A 1 @ 10 (cost
// 6) with no salesperson. Neither has a rate, so their commissions are empty, not 0; the discount
// is taken once, on the row without a salesperson, which comes first on either database.
TEST_F(ProfitTest, NoRateMeansEmptyCommissionsAndTheDiscountStillCountsOnce) {
    header("XS4", 3);
    line("XS4", "2026-03-07", "总仓", "客户甲", "新人", "P1", "红", 10, 6, 2);
    db().exec("insert into 销售记录明细表(单号,短日期,发货仓库,客户名,销售员,商品编号,颜色,尺码,条码,批次,品名,规格,单位,实价,进价,数量,有效,提成率) "
              "values('XS4','2026-03-07','总仓','客户甲',NULL,'P1','红','','','','品P1','标准','个',10,6,1,-1,0)");
    const auto xs4 = [](const QList<Row>& rows, bool named) {
        for (const Row& r : rows)
            if (r.value("单号") == "XS4" && r.value("业务员").isNull() != named) return r;
        return Row();
    };
    QList<Row> r = run("销售单据利润表", false);
    ASSERT_EQ(r.size(), 6);
    Row none = xs4(r, false), named = xs4(r, true);
    EXPECT_EQ(named.value("业务员").toString(), "新人");
    EXPECT_DOUBLE_EQ(none.value("优惠金额").toDouble(), 3);
    EXPECT_DOUBLE_EQ(none.value("本次总额").toDouble(), 7);
    EXPECT_DOUBLE_EQ(none.value("利润").toDouble(), 1);
    EXPECT_DOUBLE_EQ(named.value("优惠金额").toDouble(), 0);
    EXPECT_DOUBLE_EQ(named.value("本次总额").toDouble(), 20);
    EXPECT_DOUBLE_EQ(named.value("利润").toDouble(), 8);
    for (const Row& x : {none, named}) {
        EXPECT_TRUE(x.value("提成率").isNull());
        EXPECT_DOUBLE_EQ(x.value("利润提成").toDouble(), 0);  // the lines' own rate, 0
    }

    // Average basis: A at 4.5 on 03-07.
    r = run("销售单据利润表", true);
    none = xs4(r, false), named = xs4(r, true);
    EXPECT_DOUBLE_EQ(none.value("总利润").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(named.value("总利润").toDouble(), 11);
    EXPECT_TRUE(none.value("提成总额").isNull());
    EXPECT_TRUE(named.value("提成总额").isNull());

    r = run("销售业绩排行榜", false);
    ASSERT_EQ(r.size(), 4);
    Row nobody;
    for (const Row& x : r)
        if (x.value("业务员").isNull()) nobody = x;
    const Row newcomer = find(r, "业务员", "新人");
    EXPECT_DOUBLE_EQ(nobody.value("销售总额").toDouble(), 7);
    EXPECT_DOUBLE_EQ(nobody.value("优惠总额").toDouble(), 3);
    EXPECT_DOUBLE_EQ(nobody.value("总利润").toDouble(), 1);
    EXPECT_DOUBLE_EQ(newcomer.value("销售总额").toDouble(), 20);
    EXPECT_DOUBLE_EQ(newcomer.value("总利润").toDouble(), 8);
    EXPECT_TRUE(nobody.value("提成总额").isNull());
    EXPECT_TRUE(newcomer.value("提成总额").isNull());
    EXPECT_DOUBLE_EQ(find(r, "业务员", "小李").value("提成总额").toDouble(), 2.0);  // the others keep theirs

    for (const Row& x : run("销售明细利润表", false)) {
        if (x.value("单号") == "XS4") {
            EXPECT_TRUE(x.value("提成率").isNull());
        }
    }
}

// A number with a second header row and a name with a second staff row: the first row of each
// counts, once per line (XS1 keeps its discount of 2, 小李 his rate of 0.1), and a header whose
// discount is empty (XS3) takes off nothing.
TEST_F(ProfitTest, TheFirstHeaderAndStaffRowCountOncePerLine) {
    header("XS1", 7);
    db().exec("insert into 员工资料表(姓名,提成率) values('小李',0.5)");
    db().exec("insert into 销售记录表(单号,日期,优惠金额,有效,运费) values('XS3','2026-03-06',NULL,-1,0)");
    expectRanking();
    for (bool average : {true, false}) {
        SCOPED_TRACE(average);
        const QList<Row> days = run("销售每日利润表", average);
        ASSERT_EQ(days.size(), 2);
        EXPECT_DOUBLE_EQ(find(days, "销售日期", "2026-03-05").value("总额").toDouble(), 44 - 4);
        EXPECT_DOUBLE_EQ(find(days, "销售日期", "2026-03-05").value("优惠总额").toDouble(), 4);
        EXPECT_DOUBLE_EQ(find(days, "销售日期", "2026-03-06").value("总额").toDouble(), 20);
        EXPECT_DOUBLE_EQ(find(days, "销售日期", "2026-03-06").value("优惠总额").toDouble(), 0);
    }
    const QList<Row> lines = run("销售明细利润表", false);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_DOUBLE_EQ(find(lines, "业务员", "小李").value("提成率").toDouble(), 0.1);
}

TEST_F(ProfitTest, PeriodsAndDetailLines) {
    QList<Row> r = run("销售每日利润表", false);
    ASSERT_EQ(r.size(), 2);
    Row d5 = find(r, "销售日期", "2026-03-05");
    EXPECT_DOUBLE_EQ(d5.value("总额").toDouble(), 44 - 4);
    EXPECT_DOUBLE_EQ(d5.value("总利润").toDouble(), 24 - 4);
    EXPECT_DOUBLE_EQ(d5.value("优惠总额").toDouble(), 4);
    r = run("销售每月利润表", true);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value("销售月份").toString(), "2026-03");
    EXPECT_DOUBLE_EQ(r[0].value("总利润").toDouble(), 5.5 * 4 + 14 - 5.5 + 15.5 - 4);

    r = run("销售明细利润表", true);
    ASSERT_EQ(r.size(), 5);
    const Row b = find(r, "商品编号", "P2");
    EXPECT_DOUBLE_EQ(b.value("均价进价").toDouble(), 0);  // never bought: all of it is profit
    EXPECT_DOUBLE_EQ(b.value("利润").toDouble(), 14);
    r = run("销售明细利润表", false, "分店");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value("业务员").toString(), "老王");
    EXPECT_DOUBLE_EQ(r[0].value("利润").toDouble(), 4);
}

TEST_F(ProfitTest, AverageIsRoundedBeforeItIsMultiplied) {
    db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) values('P9','','','','','总仓',3,1)");
    purchase("P9", "", 3, 2, "2026-03-01", -1);
    purchase("P9", "", 3, 2.01, "2026-03-01", -1);  // (3 + 6 + 6.03) / 9 = 1.67
    line("XS9", "2026-03-07", "总仓", "客户丙", "小李", "P9", "", 2, 0, 100);
    const Row r = find(run("销售明细利润表", true), "商品编号", "P9");
    EXPECT_DOUBLE_EQ(r.value("均价进价").toDouble(), 1.67);
    EXPECT_DOUBLE_EQ(r.value("均价小计").toDouble(), 167);
}

// Only cost rows dated after the sales day are left out: a purchase on the day itself counts.
TEST_F(ProfitTest, PurchaseOnTheSalesDayCountsAndTheNextDayDoesNot) {
    db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) values('P8','','','','','总仓',10,5)");
    purchase("P8", "", 10, 7, "2026-03-07", -1);
    purchase("P8", "", 10, 100, "2026-03-08", -1);
    line("XS8", "2026-03-07", "总仓", "客户丙", "小李", "P8", "", 10, 0, 2);
    line("XS8", "2026-03-08", "总仓", "客户丙", "小李", "P8", "", 10, 0, 1);
    const QList<Row> r = run("销售明细利润表", true);
    const auto on = [&](const QString& day) {
        for (const Row& x : r)
            if (x.value("商品编号") == "P8" && x.value("短日期") == day) return x;
        return Row{};
    };
    // (10×5 + 10×7) / 20 = 6.00 on the 7th; (50 + 70 + 1000) / 30 = 37.33 on the 8th.
    EXPECT_DOUBLE_EQ(on("2026-03-07").value("均价进价").toDouble(), 6);
    EXPECT_DOUBLE_EQ(on("2026-03-07").value("均价小计").toDouble(), 12);
    EXPECT_DOUBLE_EQ(on("2026-03-08").value("均价进价").toDouble(), 37.33);
}

TEST_F(ProfitTest, CostRowsMatchTheCodeWhateverItsCaseAndBlankParts) {
    db().exec("insert into 采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,实价,短日期,有效,仓库) values('p7',' ',NULL,'','',4,3,'2026-03-01',-1,'总仓')");
    line("XS7", "2026-03-07", "总仓", "客户丙", "小李", "P7", "", 5, 0, 1);
    const QList<Row> r = run("销售明细利润表", true);
    ASSERT_EQ(r.size(), 6);
    const Row p7 = find(r, "商品编号", "P7");
    EXPECT_DOUBLE_EQ(p7.value("均价进价").toDouble(), 3);
    EXPECT_DOUBLE_EQ(p7.value("利润").toDouble(), 2);
}

TEST_F(ProfitTest, WindowRunsTheReportItIsOpenedFor) {
    Form1().state().UserDepartment = "分店";
    denyRight(37);
    ASSERT_TRUE(Commands::run("N31Click"));
    TLiRun_form& w = LiRun_form();
    w.grab();
    EXPECT_EQ(w.RzPanel1->text(), "销售明细利润表");
    EXPECT_EQ(w.ComboBox1->currentText(), "分店");
    EXPECT_FALSE(w.ComboBox1->isEnabled());
    w.RzDateTimeEdit1->setDate(QDate(2026, 3, 1));
    w.FlatButton89Click();
    EXPECT_FALSE(w.isVisible());
    TShowSQLTable& t = ShowSQLTable();
    t.grab();
    EXPECT_EQ(t.RzPanel1->text(), "销售明细利润表");
    ASSERT_EQ(t.ADOQuery1->count(), 1);
    // The report's columns, with sums under the amounts but not under the codes.
    EXPECT_EQ(t.DBGridEh1->caption(0), "单号");
    const int profit = t.DBGridEh1->columnIndex("利润");
    ASSERT_GE(profit, 0);
    EXPECT_EQ(t.DBGridEh1->footerKind(profit), DataGrid::Footer::Sum);
    EXPECT_NE(t.DBGridEh1->footerKind(t.DBGridEh1->columnIndex("商品编号")), DataGrid::Footer::Sum);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='销售明细利润表'"), 1);
    denyRight(35);
    msg->clear();
    Commands::run("N143Click");
    EXPECT_TRUE(msg->texts().isEmpty());  // 销售业绩排行榜 refuses without a word
    Commands::run("N42Click");
    EXPECT_EQ(msg->lastText(), "没有35号权限");
}

// A new shop's owner has no department: with the right to choose, the reports start on every
// warehouse rather than on a blank one that lists nothing; without it, the blank stays.
TEST_F(ProfitTest, NoDepartmentStartsOnEveryWarehouseForWhoMayChoose) {
    Form1().state().UserDepartment.clear();
    ASSERT_TRUE(Commands::run("N31Click"));
    TLiRun_form& w = LiRun_form();
    w.grab();
    EXPECT_EQ(w.ComboBox1->currentText(), "所有仓库");
    EXPECT_TRUE(w.ComboBox1->isEnabled());
    w.close();
    denyRight(37);
    ASSERT_TRUE(Commands::run("N31Click"));
    EXPECT_EQ(w.ComboBox1->currentText(), "");
}

}  // namespace
