// The business analysis against a hand-computed shop: every figure for the month over all
// warehouses and for one, drafts and reserved numbers left out; the lists behind the figures, the
// print and SMS texts, and the window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "backoffice/core/commands.h"
#include "backoffice/finance/analysisservice.h"
#include "backoffice/finance/jyform.h"
#include "backoffice/partners/smsform.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "finance_fixture.h"

namespace {

// Builds one small shop and reads it back through the analysis service and its window. SetUp
// writes the rows, partly through sale and saleLine; the tests take the figures from
// Analysis::compute, the lists behind them from Analysis::list, and the shown, printed and SMS
// texts from the window. The tests share these rows and the period march, so one changed row moves
// several expected numbers at once: another sale shifts the sales figures, the stock and a
// customer's balance. The window's month button has to give the same range as march, which ends on
// the test day, 2026-03-16.
class AnalysisTest : public FinanceTest {
protected:
    // A document with 有效 -1 counts and one with 0 is a draft. The drafts carry figures of their
    // own, such as the 5 and 9 of PD2, so counting one by mistake changes a total.
    void SetUp() override {
        FinanceTest::SetUp();
        for (const char* w : {"总仓", "分店"}) db().exec("insert into 仓库表(仓库) values(:w)", {{"w", QString::fromUtf8(w)}});
        db().exec("insert into 商品表(商品编号,品名,进价,单价) values('P1','可乐',2,5)");
        // The opening 10 starts the expected stock: 10 + 18 bought - 5 sold - 1 lost in the
        // stock-take = 22. The transfer moves 4 to 分店 and leaves the total alone; 分店 then sells 2
        // and keeps 2.
        db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) values('P1','','','','','总仓',10,2)");
        db().exec("insert into 客户表(客户编号,客户名称,客户类型,期初余额) values('K1','张三','客户',0),('K2','李四','客户',0),('G1','宏达','供应商',0)");
        sale("XS1", "2026-03-05", "总仓", 3, 1, "K1", "张三");
        saleLine("XS1", "2026-03-05", "总仓", 3, 5, "K1", "张三");
        // A negative quantity is a return. It counts in the returned figures and also lowers the
        // sales quantity and amount.
        saleLine("XS1", "2026-03-05", "总仓", -1, 5, "K1", "张三");
        sale("XS2", "2026-03-06", "分店", 0, 0, "K1", "张三");
        saleLine("XS2", "2026-03-06", "分店", 2, 6, "K1", "张三");
        db().exec("insert into 销售记录表(单号,日期,操作员) values('XS3','2026-03-06','小李')");  // a reserved number
        // February lies outside march, so this sale stays out of the month's figures, but it still
        // takes 1 from the stock, which counts all dates. FK2 below pays its 5, which brings 李四 to
        // a balance of 0.
        sale("XS4", "2026-02-20", "总仓", 0, 0, "K2", "李四");
        saleLine("XS4", "2026-02-20", "总仓", 1, 5, "K2", "李四");
        db().exec("insert into 客户余额明细账(单号,付款金额,付款日期,付款方式,单位编号,单位名称,仓库) values('FK1',10,'2026-03-05','银行','K1','张三','总仓')");
        // This payment names no 付款方式 and does not enter the funds: 100 at the opening + 10 - 30 +
        // 50 - 20 = 110.
        db().exec("insert into 客户余额明细账(单号,付款金额,付款日期,单位编号,单位名称,仓库) values('FK2',5,'2026-02-25','K2','李四','总仓')");
        db().exec("insert into 采购明细表(单号,日期,仓库,运费,优惠金额,有效,商号,商名) values('JH1','2026-03-02','总仓',2,0.5,-1,'G1','宏达')");
        // 20 bought and 2 returned at 2 each make 18 pieces and 36, or 35.5 after the 0.5 discount
        // on the purchase's header.
        for (double q : {20.0, -2.0})
            db().exec("insert into 采购明细记录表(单号,短日期,仓库,商品编号,颜色,尺码,条码,批次,数量,实价,有效,商号,商名) "
                      "values('JH1','2026-03-02','总仓','P1','','','','',:q,2,-1,'G1','宏达')",
                      {{"q", q}});
        db().exec("insert into 供应商余额明细账(单号,付款金额,付款日期,付款方式,单位编号,单位名称,仓库) values('FK3',30,'2026-03-03','银行','G1','宏达','总仓')");
        db().exec("insert into 盘点记录表(单号,盘点日期,盘点仓库,有效,损失总量,损失总额,盘盈总量,盘盈总额) values('PD1','2026-03-04','总仓',-1,1,2,0,0)");
        db().exec("insert into 盘点记录表(单号,盘点日期,盘点仓库,有效,损失总量,损失总额) values('PD2','2026-03-04','总仓',0,5,9)");  // draft
        db().exec("insert into 盘点记录表(单号,盘点日期,操作员) values('PD3','2026-03-04','小李')");  // reserved
        db().exec("insert into 盘点明细记录表(单号,商品编号,颜色,尺码,条码,批次,仓库,数量差,有效) values('PD1','P1','','','','','总仓',-1,-1)");
        db().exec("insert into 调拨表(单号,日期,来源仓库,目标仓库,件数,有效) values('DB1','2026-03-07','总仓','分店',4,-1)");
        db().exec("insert into 调拨表(单号,日期,来源仓库,目标仓库,件数,有效) values('DB2','2026-03-07','总仓','分店',9,0)");
        db().exec("insert into 调拨表(单号,日期,操作员) values('DB3','2026-03-07','小李')");
        db().exec("insert into 调拨明细表(单号,日期,来源仓库,目标仓库,商品编号,颜色,尺码,条码,批次,调拨数,有效) "
                  "values('DB1','2026-03-07','总仓','分店','P1','','','','',4,-1)");
        // SZ2 is a draft, so the other income is 50 and not 150. These vouchers name no warehouse,
        // and the branch column expects the same 50 and 20.
        db().exec("insert into 临时收支表(单号,日期,收入总额,支出总额,有效) values('SZ1','2026-03-08',50,20,-1),('SZ2','2026-03-08',100,0,0)");
        db().exec("insert into 临时收支明细记录(单号,短日期,收入金额,支出金额,有效,操作账户) values('SZ1','2026-03-08',50,20,-1,'现金')");
        // Asset figures are quantity times price: 2 x 100 = 200 now and 2 x 150 = 300 at cost. The
        // purchase falls inside march, so the 200 is also the value of new assets.
        db().exec("insert into 固定资产表(资产编号,资产名称,资产数量,资产现价,资产原价,购置日期,已报废) values('001','电脑',2,100,150,'2026-03-01',0)");
        // Scrapped inside march: its 40 counts as scrapped and is left out of the totals of 210
        // and 320.
        db().exec("insert into 固定资产表(资产编号,资产名称,资产数量,资产现价,资产原价,购置日期,已报废,报废日期) values('002','旧柜',1,40,60,'2025-01-01',-1,'2026-03-10')");
        db().exec("insert into 固定资产表(资产编号,资产名称,资产数量,资产现价,资产原价,购置日期,已报废) values('003','货架',1,10,20,'2025-06-01',0)");
    }
    // Writes the header alone. Freight and discount stand here once per number, so a sale with
    // several lines does not count them twice.
    void sale(const QString& no, const QString& date, const QString& wh, double freight, double discount, const QString& code,
              const QString& name) {
        db().exec("insert into 销售记录表(单号,日期,仓库,运费,优惠金额,有效,客户编号,客户名称) values(:n,:d,:w,:f,:o,-1,:c,:m)",
                  {{"n", no}, {"d", date}, {"w", wh}, {"f", freight}, {"o", discount}, {"c", code}, {"m", name}});
    }
    void saleLine(const QString& no, const QString& date, const QString& wh, double qty, double price, const QString& code,
                  const QString& name) {
        db().exec("insert into 销售记录明细表(单号,短日期,发货仓库,商品编号,颜色,尺码,条码,批次,数量,实价,进价,有效,客户编号,客户名,录入员) "
                  "values(:n,:d,:w,'P1','','','','',:q,:p,2,-1,:c,:m,'小李')",
                  {{"n", no}, {"d", date}, {"w", wh}, {"q", qty}, {"p", price}, {"c", code}, {"m", name}});
    }
    const Analysis::Period march{QDate(2026, 3, 1), QDate(2026, 3, 16)};
};

// Sales come to 15 - 5 + 12 = 22, less the discount of 1, which gives 21. The balances take in the
// discount but not the freight: 张三 owes 22 - 1 - 10 = 11 and 宏达 is owed 36 - 0.5 - 30 = 5.5, both
// shown as negative. Balances, vouchers, assets and funds are expected to be the same whichever
// warehouse is chosen.
TEST_F(AnalysisTest, FiguresOfTheMonth) {
    struct Case {
        const char* key;
        double all, branch;  // 所有仓库, 分店
    } cases[] = {
        {"销售单数", 2, 1},       {"销售运费", 3, 0},         {"销售优惠", 1, 0},        {"销售数量", 4, 2},
        {"销售金额", 21, 12},     {"销售退货数量", -1, 0},    {"销售退货金额", -5, 0},   {"本期销售收入总额", 10, 0},
        {"盘点单数", 1, 0},       {"报损数量", 1, 0},         {"报损金额", 2, 0},        {"报溢数量", 0, 0},
        {"进货单数", 1, 0},       {"进货运费", 2, 0},         {"进货优惠", 0.5, 0},      {"进货数量", 18, 0},
        {"进货金额", 35.5, 0},    {"进货退货数量", -2, 0},    {"进货退货金额", -4, 0},   {"本期进货支出总额", 30, 0},
        {"调拨单数", 1, 1},       {"调出数量", 4, 0},         {"调入数量", 4, 4},
        {"未收客户金额", -11, -11}, {"应付供货商金额", -5.5, -5.5},
        {"其它收入总额", 50, 50}, {"其它支出总额", 20, 20},
        {"资产总现价", 210, 210}, {"资产总原价", 320, 320},   {"新进资产现价", 200, 200}, {"报废资产现价", 40, 40},
        {"库存总量", 22, 2},      {"库存总进价", 44, 4},      {"库存总单价", 110, 10},
        {"资金银行总额", 110, 110}, {"期初资金总额", 100, 100},
        {"本期钱流总额", 10 - 30 - 2 - 3 + 50 - 20 + 100, 0 - 0 - 0 - 0 + 50 - 20 + 100},
    };
    const QMap<QString, double> all = Analysis::compute(db(), march, "所有仓库");
    const QMap<QString, double> branch = Analysis::compute(db(), march, "分店");
    EXPECT_EQ(all.size(), Analysis::keys().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The default of -999 makes a missing key fail, where 0 would pass for the many figures
        // that are 0.
        EXPECT_DOUBLE_EQ(all.value(QString::fromUtf8(c.key), -999), c.all);
        EXPECT_DOUBLE_EQ(branch.value(QString::fromUtf8(c.key), -999), c.branch);
    }
    const QMap<QString, double> empty = Analysis::compute(db(), {QDate(2026, 1, 1), QDate(2026, 1, 31)}, "所有仓库");
    EXPECT_DOUBLE_EQ(empty.value("销售单数"), 0);
    EXPECT_DOUBLE_EQ(empty.value("库存总量"), 22);  // all dates
    // The format depends on the key: a count has no decimals, an amount shows those it needs, and
    // the stock total has two.
    EXPECT_EQ(Analysis::shown("销售单数", 0), "0");
    EXPECT_EQ(Analysis::shown("销售金额", 87.5), "87.5");
    EXPECT_EQ(Analysis::shown("库存总量", 22), "22.00");
}

TEST_F(AnalysisTest, ListsAddUpToTheirFigures) {
    // Runs the statement behind a figure and adds up one of its columns. The expected sums are all
    // nonzero, so an empty list cannot pass.
    auto sum = [&](Analysis::Drill d, const QString& wh, const char* column) {
        const Analysis::List l = Analysis::list(d, march, wh);
        double s = 0;
        for (const Row& r : db().rows(l.sql, l.params)) s += r.value(QString::fromUtf8(column)).toDouble();
        return s;
    };
    EXPECT_DOUBLE_EQ(sum(Analysis::Drill::CustomerPayments, "所有仓库", "付款金额"), 10);
    EXPECT_DOUBLE_EQ(sum(Analysis::Drill::SupplierPayments, "所有仓库", "付款金额"), 30);
    EXPECT_DOUBLE_EQ(sum(Analysis::Drill::Sales, "所有仓库", "本次总额"), 21);
    // The list gives 36, the lines before the header's 0.5 discount, while the figure is 35.5. The
    // sales list above has its discount taken off already.
    EXPECT_DOUBLE_EQ(sum(Analysis::Drill::Purchases, "所有仓库", "本次总额"), 36);
    EXPECT_DOUBLE_EQ(sum(Analysis::Drill::SalesFreight, "所有仓库", "运费"), 3);
    EXPECT_DOUBLE_EQ(sum(Analysis::Drill::SuppliersOwed, "所有仓库", "余额"), -5.5);
    EXPECT_DOUBLE_EQ(sum(Analysis::Drill::CustomersOwing, "分店", "余额"), -11);
    EXPECT_DOUBLE_EQ(sum(Analysis::Drill::Stock, "所有仓库", "库存数"), 22);
    EXPECT_DOUBLE_EQ(sum(Analysis::Drill::Stock, "分店", "总单价"), 10);
}

TEST_F(AnalysisTest, WindowRunsDrillsPrintsAndHandsItsTextToTheSmsWindow) {
    ASSERT_TRUE(Commands::run("FlatButton7Click"));
    TJYForm& w = JYForm();
    w.grab();
    // Until a run, the window shows zeros as placeholders, which differ from a computed "0".
    EXPECT_EQ(w.value("销售单数"), "000");
    EXPECT_EQ(w.value("销售金额"), "000000000.00");
    EXPECT_EQ(w.FlatComboBox6->currentText(), "所有仓库");
    w.MonthClick();
    EXPECT_EQ(w.value("销售单数"), "2");
    EXPECT_EQ(w.value("进货金额"), "35.5");
    EXPECT_EQ(w.value("资金银行总额"), "110.00");
    EXPECT_EQ(w.Label3->text(), "开始时间：2026-03-01 -- 2026-03-16");
    EXPECT_TRUE(w.MonthButton->isEnabled());
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='查看经营分析：开始时间：2026-03-01 -- 2026-03-16'"), 1);

    denyRight(2);
    w.figureClicked("应付供货商金额");
    EXPECT_EQ(msg->lastText(), "您没有2权限!");
    w.figureClicked("未收客户金额");
    EXPECT_EQ(ShowSQLTable().RzPanel1->text(), "欠款客户金额");
    // Just 张三 is listed, since the balance of 李四 is 0.
    EXPECT_EQ(ShowSQLTable().ADOQuery1->count(), 1);

    // The lines are built from the window's own texts through this callback, so the print shows
    // what the screen shows.
    const QStringList print = Analysis::printLines([&](const QString& k) { return w.value(k); });
    ASSERT_EQ(print.size(), 24);
    EXPECT_EQ(print[1], "进货单量：1 进货数量：18 进货金额：35.5");
    EXPECT_EQ(print[17], "应付供应商金额-5.5 未收客户金额：-11");

    QStringList page;
    Report::setPreviewHookForTests([&](Report::Document& d, bool) { page = d.pageTexts(0); });
    w.PreviewClick();
    // The hook holds a reference to the local page, so it must be gone before the test ends.
    Report::setPreviewHookForTests(nullptr);
    // The heading and the 24 lines: page[2] is therefore print[1].
    ASSERT_EQ(page.size(), 25);
    EXPECT_EQ(page[0], "营业分析 开始时间：2026-03-01 -- 2026-03-16");
    EXPECT_EQ(page[2], "进货单量：1 进货数量：18 进货金额：35.5");

    w.SmsClick();
    TSMSForm& sms = SMSForm();
    const QStringList lines = sms.FlatMemo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], "开始:2026-03-01 结束:2026-03-16");
    EXPECT_EQ(lines[1], "=进货=本期运费:2");
    EXPECT_EQ(lines[2], "进货运费:2");
    EXPECT_EQ(lines[13], "资金银行总额:110.00");
}

TEST_F(AnalysisTest, FailedRunLeavesItsButtonUsable) {
    ASSERT_TRUE(Commands::run("FlatButton7Click"));
    TJYForm& w = JYForm();
    w.grab();
    // With the table renamed, the run fails at the stock-take, after the sales count has been
    // made.
    db().exec("alter table 盘点记录表 rename to 盘点记录表_旧");
    w.TodayClick();
    EXPECT_TRUE(msg->lastText().startsWith("营业分析出错"));
    // No sale falls on the test day. A "0" here, not the "000" of the start, shows that the figure
    // was written.
    EXPECT_EQ(w.value("销售单数"), "0");  // made before the failure
    EXPECT_TRUE(w.TodayButton->isEnabled());
    db().exec("alter table 盘点记录表_旧 rename to 盘点记录表");
}

}  // namespace
