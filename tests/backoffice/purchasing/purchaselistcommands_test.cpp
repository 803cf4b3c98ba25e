/*
 * Checks the commands behind the purchase list: deleting an order, making it valid, marking it
 * settled or open, repairing warehouses, unifying supplier codes, and listing with totals. SetUp
 * builds two orders with lines and payments; each test runs a command and then queries the tables
 * and the log. Several seeds are inconsistent on purpose, so that a command has something to
 * correct or to leave alone. Two tests add a trigger that refuses a write, to show that a command
 * which fails halfway leaves no trace.
 */
#include <gtest/gtest.h>

#include "backoffice/purchasing/purchaselistcommands.h"
#include "purchasing_fixture.h"
#include "refusewrite.h"

using namespace PurchaseList;

namespace {

// Two orders of 宏达批发: JH1 (valid, 可乐 twice: 进价 1.8 then 1.9; 雪碧 2.2) and JH2 (invalid, lines
// in the wrong warehouse). Payments: JH1's own, a settlement row naming JH1, one of JH2.
class PurchaseListCommandsTest : public PurchasingTest {
protected:
    // Each order starts with 5 paid and not settled, whatever its lines add up to.
    void header(const QString& n, const QString& code, int valid, const QString& wh) {
        db().exec("insert into 采购明细表(单号,日期,商号,商名,仓库,运费,已付金额,已清款,有效) "
                  "values(:n,'2026-03-01',:c,'宏达批发',:w,0,5,0,:v)",
                  {{"n", n}, {"c", code}, {"w", wh}, {"v", valid}});
    }
    void line(const QString& n, const QString& p, double cost, double retail, int valid, const QString& wh) {
        // 进价 and 实价 share one value, and the wholesale and member prices lie 0.3 and 0.6 below
        // retail, so a mixed-up price column shows in the result.
        db().exec("insert into 采购明细记录表(单号,商品编号,商号,商名,进价,实价,单价,批发价,会员价,数量,有效,仓库,短日期) "
                  "values(:n,:p,'G01','宏达批发',:c,:c,:r,:w2,:m,1,:v,:wh,'2026-03-01')",
                  {{"n", n}, {"p", p}, {"c", cost}, {"r", retail}, {"w2", retail - 0.3}, {"m", retail - 0.6},
                   {"v", valid}, {"wh", wh}});
    }
    // The order is a QVariant so that a payment can name no order at all. The row's own number
    // equals the order's for the payment made with it and differs for a later settlement.
    void payment(const QString& fk, const QVariant& order, double amount, const QString& name = "宏达批发") {
        db().exec("insert into 供应商余额明细账(单号,付款金额,付款日期,单位编号,单位名称,进货单号) "
                  "values(:f,:a,'2026-03-02','G01',:m,:o)",
                  {{"f", fk}, {"a", amount}, {"m", name}, {"o", order}});
    }
    void SetUp() override {
        PurchasingTest::SetUp();
        header("JH1", "G01", -1, "总仓");
        line("JH1", "P001", 1.8, 3.1, -1, "总仓");
        line("JH1", "P001", 1.9, 3.3, -1, "总仓");
        line("JH1", "P003", 2.2, 3.6, -1, "总仓");
        // The header says G09 while its lines say G01, and 分店 while the lines say 总仓; the unify
        // and repair test depends on both differences.
        header("JH2", "G09", 0, "分店");
        line("JH2", "P001", 1.5, 2.9, 0, "总仓");
        line("JH2", "P002", 18, 45, 0, "总仓");
        // A line without a header and without a supplier name, which neither the repair nor the
        // unification may change.
        db().exec("insert into 采购明细记录表(单号,商品编号,数量,仓库) values('JH-orphan','P001',1,'总仓')");
        payment("JH1", "JH1", 5);
        payment("FK1", "JH1", 7);
        payment("JH2", "JH2", 5);
    }
    double cost(const QString& p) { return db().scalar("select 进价 from 商品表 where 商品编号=:p", {{"p", p}}).toDouble(); }
    // Matches the whole log text, so the punctuation and its width count.
    int logs(const QString& text) { return count("select count(*) from 日志表 where 操作=:t", {{"t", text}}); }
};

TEST_F(PurchaseListCommandsTest, DeleteTakesTheOrderAndEveryPaymentNamingIt) {
    deleteOrder(db(), "JH1", "宏达批发", false, "小王");
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH1'"), 0);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH1'"), 0);
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 单号='JH1' or 进货单号='JH1'"), 0);  // FK1 too
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 单号='JH2'"), 1);
    EXPECT_DOUBLE_EQ(cost("P001"), 2);  // No to the question: costs stay
    EXPECT_EQ(logs("删除进货单,单号:JH1"), 1);
}

// JH1 was 新华商行's and settled by its batch payment before it was given to 宏达批发: that payment
// is 新华商行's money and outlives the order.
TEST_F(PurchaseListCommandsTest, DeleteKeepsPaymentsUnderAnotherSuppliersName) {
    payment("FK2", "JH1", 9, "新华商行");
    payment("JH1", "JH1", 4, "新华商行");
    // Both added payments name JH1, and one even carries its number, so only the supplier's name
    // keeps them: 9 + 4 = 13 must remain.
    deleteOrder(db(), "JH1", "宏达批发", false, "小王");
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where (单号='JH1' or 进货单号='JH1') and 单位名称='宏达批发'"), 0);
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 单位名称='新华商行'"), 2);
    EXPECT_DOUBLE_EQ(db().scalar("select sum(付款金额) from 供应商余额明细账 where 单位名称='新华商行'").toDouble(), 13);
}

TEST_F(PurchaseListCommandsTest, DeleteCanGiveTheProductsTheLinesCosts) {
    // With true, each product on the order takes the cost of its line; where a product occurs
    // twice, the later line wins.
    deleteOrder(db(), "JH1", "宏达批发", true, "小王");
    EXPECT_DOUBLE_EQ(cost("P001"), 1.9);  // the last line of 可乐
    EXPECT_DOUBLE_EQ(cost("P003"), 2.2);
    EXPECT_DOUBLE_EQ(cost("P002"), 20);   // not on the order
}

TEST_F(PurchaseListCommandsTest, AFailedDeleteLeavesEverything) {
    // The refusal hits the payments, while the header, the lines, the costs and the log belong to
    // the same delete. All of them must be as before, which takes a single transaction around the
    // whole command.
    RefuseWrite::make(db(), "refuse", "BEFORE DELETE", "供应商余额明细账", {}, "locked");
    EXPECT_THROW(deleteOrder(db(), "JH1", "宏达批发", true, "小王"), DbError);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH1'"), 1);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH1'"), 3);
    EXPECT_DOUBLE_EQ(cost("P001"), 2);
    EXPECT_EQ(logs("删除进货单,单号:JH1"), 0);
}

TEST_F(PurchaseListCommandsTest, MakeValid) {
    // A second confirmation changes nothing and must not add a log entry either.
    EXPECT_EQ(makeValid(db(), "JH1", "小王"), ValidResult::AlreadyValid);
    EXPECT_EQ(logs("进货单确认为有效，单号：JH1"), 0);
    EXPECT_EQ(makeValid(db(), "JH2", "小王"), ValidResult::Done);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH2' and 有效=-1"), 1);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH2' and 有效=-1"), 2);
    // Making the order valid also carries its line prices into the catalogue: 45 retail gives 45 -
    // 0.3 = 44.7 wholesale and 45 - 0.6 = 44.4 for members.
    const Row p2 = db().rows("select 单价,进价,批发价,会员价 from 商品表 where 商品编号='P002'").first();
    EXPECT_DOUBLE_EQ(p2.value("单价").toDouble(), 45);
    EXPECT_DOUBLE_EQ(p2.value("进价").toDouble(), 18);
    EXPECT_DOUBLE_EQ(p2.value("批发价").toDouble(), 44.7);
    EXPECT_DOUBLE_EQ(p2.value("会员价").toDouble(), 44.4);
    EXPECT_EQ(logs("进货单确认为有效，单号：JH2"), 1);
}

TEST_F(PurchaseListCommandsTest, MarksOneOrAllListed) {
    // Without a known total there is no amount to record as paid, so the order is left as it was.
    EXPECT_EQ(markSettled(db(), "JH1", std::nullopt, "小王"), MarkResult::NoTotal);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 已清款<>0"), 0);
    // Marking a single order overwrites the paid amount, here 5 by the total 10.4. Reopening it
    // does not bring the 5 back.
    EXPECT_EQ(markSettled(db(), "JH1", 10.4, "小王"), MarkResult::Done);
    EXPECT_DOUBLE_EQ(db().scalar("select 已付金额 from 采购明细表 where 单号='JH1'").toDouble(), 10.4);
    EXPECT_EQ(logs("进货单改为已清款状态，单号：JH1"), 1);
    markOpen(db(), "JH1", "小王");
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH1' and 已清款=0 and 已付金额=10.4"), 1);
    EXPECT_EQ(logs("进货单改为未清款,单号:JH1"), 1);

    QList<int> seen;
    // The callback reports orders done out of the total, counting from 1: (1, 2) is noted as 12
    // and (2, 2) as 22.
    markAll(db(), {"JH1", "JH2"}, true, "小王", [&](int done, int of) { seen << done * 10 + of; });
    EXPECT_EQ(seen, (QList<int>{12, 22}));
    EXPECT_EQ(count("select count(*) from 采购明细表 where 已清款=-1"), 2);
    EXPECT_DOUBLE_EQ(db().scalar("select 已付金额 from 采购明细表 where 单号='JH2'").toDouble(), 5);  // kept
    // The list-wide mark logs one entry per order, in a wording that differs from the one for a
    // single order.
    EXPECT_EQ(logs("进货单改为已清款,单号:JH2"), 1);
    markAll(db(), {"JH2"}, false, "小王");
    EXPECT_EQ(count("select count(*) from 采购明细表 where 已清款=0"), 1);
    EXPECT_EQ(logs("进货单改为未清款,单号:JH2"), 1);
}

TEST_F(PurchaseListCommandsTest, AListWideMarkIsAllOrNothing) {
    // JH1 comes first in the list and passes the trigger; its mark and its log entry must be
    // undone when JH2 is refused.
    RefuseWrite::make(db(), "refuse", "BEFORE UPDATE OF 已清款", "采购明细表", "new.单号='JH2'", "locked");
    EXPECT_THROW(markAll(db(), {"JH1", "JH2"}, true, "小王"), DbError);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 已清款<>0"), 0);
    EXPECT_EQ(logs("进货单改为已清款,单号:JH1"), 0);
}

TEST_F(PurchaseListCommandsTest, RepairsAndUnifies) {
    // Lines take the warehouse of their header, so JH2's two lines move to 分店. The orphan has no
    // header to follow and keeps its own.
    repairWarehouses(db());
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH2' and 仓库='分店'"), 2);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH1' and 仓库='总仓'"), 3);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH-orphan' and 仓库='总仓'"), 1);

    // Shares the code G01 but not the name: the unification goes by name, so this row must keep
    // G01.
    payment("FK2", QVariant(), 3, "别家");
    unifySupplierCode(db(), "宏达批发", "G07");
    EXPECT_EQ(count("select count(*) from 采购明细表 where 商号='G07'"), 2);
    // Three lines of JH1 and two of JH2; the orphan has no supplier name to match.
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 商号='G07'"), 5);
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 单位编号='G07'"), 3);
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 单位名称='别家' and 单位编号='G01'"), 1);
}

// JH1 (valid, 总仓): 1.8 + 1.9 + 2.2 = 5.9 over 3 pieces, paid 5 (payments naming it: 5 + 7).
// JH2 (invalid, 分店): 1.5 + 18 = 19.5. JH3 (valid, 分店, no lines, 2 off), JH9 (valid, April, a return).
TEST_F(PurchaseListCommandsTest, ListsByTheFiltersWithTotals) {
    db().exec("insert into 采购明细表(单号,日期,商号,商名,仓库,运费,优惠金额,已付金额,已清款,有效,采购员,附加说明) "
              "values('JH3','2026-03-09','G02','新华 贸易','分店',0,2,0,-1,-1,'小李','急 用')");
    db().exec("insert into 采购明细表(单号,日期,商号,商名,仓库,运费,已付金额,已清款,有效) "
              "values('JH9','2026-04-02','G01','宏达批发','总仓',0,0,0,-1)");
    line("JH9", "P001", 2, 1, -1, "总仓");
    // Turns the line into a return of 4 pieces at 2, worth -8, dated in April like its header.
    db().exec("update 采购明细记录表 set 数量=-4, 短日期='2026-04-02' where 单号='JH9'");
    // A NULL freight marks a number that is only reserved, so JH8 must appear neither in the lists
    // nor in the totals.
    db().exec("insert into 采购明细表(单号,日期,商号,运费,有效) values('JH8','2026-03-05','G01',NULL,-1)");  // a placeholder
    auto numbers = [&](const Filter& f) {
        QStringList out;
        for (const auto& r : orders(db(), f)) out << r.value("单号").toString();
        // Sorted because these cases pin which orders are found, not their sequence.
        out.sort();
        return out;
    };
    Filter march;
    march.from = QDate(2026, 3, 1);
    march.to = QDate(2026, 3, 31);
    // Each case changes a fresh copy of the March filter, which by default admits valid orders
    // only. Conditions are joined by AND: JH3 is in 分店 but belongs to 小李, so asking for 小王 as well
    // finds nothing. Supplier text is matched with its blanks, whereas the note is trimmed first.
    struct Case {
        const char* name;
        std::function<void(Filter&)> change;
        QStringList want;
    } cases[] = {
        {"valid of March", [](Filter&) {}, {"JH1", "JH3"}},
        {"invalid only", [](Filter& f) { f.valid = false; }, {"JH2"}},
        {"settled", [](Filter& f) { f.cleared = "已清款"; }, {"JH3"}},
        {"open", [](Filter& f) { f.cleared = "未清款"; }, {"JH1"}},
        {"warehouse and handler both hold", [](Filter& f) { f.warehouse = "分店"; f.handler = "小王"; }, {}},
        {"warehouse", [](Filter& f) { f.warehouse = "分店"; }, {"JH3"}},
        {"supplier as typed", [](Filter& f) { f.supplier = "华 贸"; }, {"JH3"}},
        {"supplier with a leading blank", [](Filter& f) { f.supplier = " 宏达"; }, {}},
        {"a blank supplier adds nothing", [](Filter& f) { f.supplier = "  "; }, {"JH1", "JH3"}},
        {"note trimmed", [](Filter& f) { f.note = " 急 "; }, {"JH3"}},
        {"number", [](Filter& f) { f.number = "H1"; }, {"JH1"}},
        {"a % is a plain character", [](Filter& f) { f.number = "%"; }, {}},
    };
    for (const Case& c : cases) {
        Filter f = march;
        c.change(f);
        EXPECT_EQ(numbers(f), c.want) << c.name;
    }
    const auto listed = orders(db(), march);
    // Picks the two rows by number, since their sequence is not fixed here.
    const QVariantMap jh1 = listed[0].value("单号") == "JH1" ? listed[0] : listed[1];
    const QVariantMap jh3 = listed[0].value("单号") == "JH3" ? listed[0] : listed[1];
    EXPECT_DOUBLE_EQ(jh1.value("本次总额").toDouble(), 5.9);
    EXPECT_DOUBLE_EQ(jh1.value("件数").toDouble(), 3);
    // 5.9 less the 5 recorded on the header.
    EXPECT_DOUBLE_EQ(jh1.value("欠款余额").toDouble(), 0.9);
    // An order without lines has no sum at all, and a null total gives a null balance rather than
    // 0.
    EXPECT_TRUE(jh3.value("本次总额").isNull());
    EXPECT_TRUE(jh3.value("欠款余额").isNull());
    Filter fromPayments = march;
    // Takes the paid amount from the payment rows naming the order, 5 + 7 = 12, instead of the
    // header's 5.
    fromPayments.paidFromPayments = true;
    for (const auto& r : orders(db(), fromPayments)) {
        if (r.value("单号") == "JH1") {
            EXPECT_DOUBLE_EQ(r.value("已付金额").toDouble(), 12);
        }
    }

    // The period figures cover March and the others all dates. 17 is 5 + 7 + 5, so JH2's payment
    // counts although the order is invalid. The overall total has the discount taken off, 5.9 - 8
    // - 2 = -4.1, while the March total stays at 5.9 beside its discount of 2.
    const Totals t = totals(db(), listed, march.from, march.to);
    EXPECT_EQ(t.periodCount, 2);
    EXPECT_DOUBLE_EQ(t.periodDiscount, 2);
    EXPECT_DOUBLE_EQ(t.periodTotal, 5.9);
    EXPECT_DOUBLE_EQ(t.periodPaid, 17);      // every payment dated in March
    EXPECT_DOUBLE_EQ(t.periodReturns, 0);    // the return is April's
    EXPECT_EQ(t.allCount, 3);                // JH1, JH3, JH9: a reserved number is no order yet
    EXPECT_DOUBLE_EQ(t.allDiscount, 2);
    EXPECT_DOUBLE_EQ(t.allTotal, 5.9 - 8 - 2);
    EXPECT_DOUBLE_EQ(t.allPaid, 17);
    EXPECT_DOUBLE_EQ(t.allReturns, -8);
}

}  // namespace
