// The voucher service: what a save stores, its refusals, and that every save, re-save, transfer,
// correction and rename lands whole or not at all.
#include <gtest/gtest.h>

#include "backoffice/finance/accountservice.h"
#include "backoffice/finance/voucherservice.h"
#include "common/docnumber.h"
#include "finance_fixture.h"
#include "refusewrite.h"

namespace {

// Runs the voucher and account services against the fixture's database and checks the stored rows,
// the log and the balances they lead to. A voucher test first reserves a number, which leaves a
// header row without totals; the save then fills that row and adds the lines, so the reservation
// has to exist before the call. To prove that a failed write leaves nothing behind, some tests
// install a trigger that refuses one chosen row and then look for leftovers. Balances start from
// 现金 100 and 银行 0, and tests that loop over cases delete the vouchers between them to return to
// that point.
class VoucherServiceTest : public FinanceTest {
protected:
    QString reserve() {
        DocNumberUser u{"小李", "07", false, 6};
        return DocNumber::reserve(db(), Voucher::kTable, QDate(2026, 3, 16), Voucher::kMarker, "日期", u);
    }
    // The date is one day before the one used for the reservation, so a stored 2026-03-15 can only
    // come from the header. The flag valid is not set here; a test that wants a draft clears it
    // itself.
    Voucher::Header header(const QString& number) {
        Voucher::Header h;
        h.number = number;
        h.date = "2026-03-15";
        h.category = "日常开支";
        h.handler = "老王";
        h.counterparty = "房东";
        h.user = "小张";
        h.warehouse = "分店";
        h.note = "按月";
        h.summary = "三月";
        return h;
    }
    // The condition is SQL over the row being inserted, reached as new.column. The trigger is
    // named fail_ plus the table, and a test that drops it again must use that same name.
    void failWhen(const QString& table, const QString& condition) {
        RefuseWrite::make(db(), QStringLiteral("fail_%1").arg(table), "BEFORE INSERT", table, condition);
    }
};

TEST_F(VoucherServiceTest, SaveFillsTheReservationAndStoresEveryLine) {
    const QString n = reserve();
    // Each side is totalled on its own and not netted: income 0 + 200 = 200, expense 1500 + 12.5 =
    // 1512.5.
    const QList<Voucher::Line> lines = {{"房租", 0, 1500, "三月房租", "银行"}, {"退押金", 200, 12.5, "押金", "现金"}};
    ASSERT_EQ(Voucher::saveNew(db(), header(n), lines, "小李"), Voucher::SaveResult::Saved);
    const QList<Row> h = db().rows("select * from 临时收支表 where 单号=:n", {{"n", n}});
    ASSERT_EQ(h.size(), 1);
    const Row& r = h.first();
    EXPECT_EQ(r.value("日期").toString(), "2026-03-15");
    EXPECT_EQ(r.value("收支类别").toString(), "日常开支");
    EXPECT_EQ(r.value("经手人").toString(), "老王");
    EXPECT_EQ(r.value("收支单位").toString(), "房东");
    EXPECT_EQ(r.value("使用人").toString(), "小张");
    EXPECT_EQ(r.value("仓库").toString(), "分店");
    EXPECT_EQ(r.value("附加说明").toString(), "按月");
    EXPECT_EQ(r.value("摘要").toString(), "三月");
    // An ordinary voucher names its account on each line, so the header's own account stays empty;
    // a transfer does fill it.
    EXPECT_EQ(r.value("操作账户").toString(), "");
    EXPECT_DOUBLE_EQ(r.value("收入总额").toDouble(), 200);
    EXPECT_DOUBLE_EQ(r.value("支出总额").toDouble(), 1512.5);
    EXPECT_EQ(r.value("有效").toInt(), -1);
    // The operator is the user passed to the call, not the handler 老王 or the 使用人 小张 of the header.
    EXPECT_EQ(r.value("操作员").toString(), "小李");
    // Ordering by 编号 gives the lines in the order they were inserted, which the indexes below rely
    // on.
    const QList<Row> l = db().rows("select * from 临时收支明细记录 where 单号=:n order by 编号", {{"n", n}});
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].value("费用名称").toString(), "房租");
    EXPECT_EQ(l[0].value("费用备注").toString(), "三月房租");
    EXPECT_EQ(l[0].value("操作账户").toString(), "银行");
    EXPECT_DOUBLE_EQ(l[0].value("支出金额").toDouble(), 1500);
    EXPECT_EQ(l[1].value("录入员").toString(), "小李");
    EXPECT_EQ(l[1].value("短日期").toString(), "2026-03-15");
    EXPECT_EQ(l[1].value("有效").toInt(), -1);
    EXPECT_FALSE(l[1].value("时间").toString().isEmpty());  // the ledger's time of the movement
    EXPECT_EQ(count("select count(*) from 日志表 where 操作=:t", {{"t", "收支单，单号：" + n}}), 1);
    EXPECT_DOUBLE_EQ(balance("现金"), 100 + 200 - 12.5);
    EXPECT_DOUBLE_EQ(balance("银行"), -1500);
}

TEST_F(VoucherServiceTest, DraftCountsInNoBalanceUntilConfirmed) {
    const QString n = reserve();
    Voucher::Header h = header(n);
    h.valid = false;
    ASSERT_EQ(Voucher::saveNew(db(), h, {{"退款", 80, 0, "", "现金"}}, "小李"), Voucher::SaveResult::Saved);
    EXPECT_EQ(count("select count(*) from 临时收支明细记录 where 单号=:n and 有效=0", {{"n", n}}), 1);
    EXPECT_DOUBLE_EQ(balance("现金"), 100);
    // Confirming takes the header's 编号 as well as the voucher number, so the id is looked up
    // first.
    const qint64 id = db().scalar("select 编号 from 临时收支表 where 单号=:n", {{"n", n}}).toLongLong();
    Voucher::confirm(db(), id, n);
    EXPECT_DOUBLE_EQ(balance("现金"), 180);
    EXPECT_EQ(db().scalar("select 有效 from 临时收支表 where 单号=:n", {{"n", n}}).toInt(), -1);
    // Removing a confirmed voucher also takes its money back out: 180 returns to 100.
    Voucher::remove(db(), n, "小李");
    EXPECT_DOUBLE_EQ(balance("现金"), 100);
    EXPECT_EQ(count("select count(*) from 临时收支表 where 单号=:n", {{"n", n}}), 0);
}

TEST_F(VoucherServiceTest, SaveWithTheReservationGoneWritesNothing) {
    const QString n = reserve();
    // Deletes the header row that the reservation made, as if the number had been lost before the
    // save.
    db().exec("delete from 临时收支表 where 单号=:n", {{"n", n}});
    EXPECT_EQ(Voucher::saveNew(db(), header(n), {{"房租", 0, 10, "", "现金"}}, "小李"), Voucher::SaveResult::NumberTaken);
    EXPECT_EQ(count("select count(*) from 临时收支明细记录"), 0);
    // The save must not insert a header of its own in place of the missing one.
    EXPECT_EQ(count("select count(*) from 临时收支表"), 0);
}

TEST_F(VoucherServiceTest, SaveFailingPartWayLeavesTheReservationAsItWas) {
    const QString n = reserve();
    // Only the second line is refused, so the header and the first line have to be rolled back
    // with it.
    failWhen("临时收支明细记录", "new.费用名称 = '坏'");
    EXPECT_THROW(Voucher::saveNew(db(), header(n), {{"房租", 0, 10, "", "现金"}, {"坏", 0, 1, "", "现金"}}, "小李"), DbError);
    // The number is still free for another attempt, which shows that the header's totals were
    // undone too.
    EXPECT_TRUE(Voucher::stillReserved(db(), n));
    EXPECT_EQ(count("select count(*) from 临时收支明细记录"), 0);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作 like '收支单%'"), 0);
}

TEST_F(VoucherServiceTest, ResaveRewritesLinesOrKeepsThemWhole) {
    const QString n = reserve();
    ASSERT_EQ(Voucher::saveNew(db(), header(n), {{"房租", 0, 10, "", "现金"}, {"水费", 0, 3, "", "现金"}}, "小李"),
              Voucher::SaveResult::Saved);
    // Kept to show below that the first stored line is not reused by the re-save.
    const qint64 firstId = db().scalar("select min(编号) from 临时收支明细记录").toLongLong();
    Voucher::Header h = header(n);
    h.category = "退款";
    failWhen("临时收支明细记录", "new.费用名称 = '坏'");
    // A re-save replaces the old lines, so a failure on the second new line must bring both old
    // ones back, and the header's category with them.
    EXPECT_THROW(Voucher::resave(db(), h, {{"电费", 0, 5, "", "现金"}, {"坏", 0, 1, "", "现金"}}, "老王"), DbError);
    EXPECT_EQ(count("select count(*) from 临时收支明细记录 where 单号=:n", {{"n", n}}), 2);
    EXPECT_EQ(db().scalar("select 收支类别 from 临时收支表").toString(), "日常开支");
    RefuseWrite::drop(db(), "fail_临时收支明细记录", "临时收支明细记录");
    // A negative income is stored as it is, giving totals of -4 and 5. The shorter list also shows
    // that surplus old lines disappear.
    Voucher::resave(db(), h, {{"电费", -4, 5, "", "银行"}}, "老王");
    const QList<Row> l = db().rows("select * from 临时收支明细记录 where 单号=:n", {{"n", n}});
    ASSERT_EQ(l.size(), 1);
    EXPECT_GT(l[0].value("编号").toLongLong(), firstId);
    EXPECT_EQ(l[0].value("录入员").toString(), "老王");
    const Row r = db().rows("select * from 临时收支表").first();
    EXPECT_EQ(r.value("收支类别").toString(), "退款");
    EXPECT_DOUBLE_EQ(r.value("收入总额").toDouble(), -4);
    EXPECT_DOUBLE_EQ(r.value("支出总额").toDouble(), 5);
    EXPECT_EQ(r.value("仓库").toString(), "分店");  // kept
}

TEST_F(VoucherServiceTest, ChecksInTheOrderOfTheSave) {
    // Length is measured in bytes with two for this character, not three as in UTF-8: 100 of them
    // make exactly 200 and pass, 101 make 202 and are refused.
    const QString longText = QString(101, QChar(0x623F));  // 202 bytes
    struct Case {
        const char* what;
        QString category, note, summary;
        QList<Voucher::Line> lines;
        bool edit;
        Voucher::Check expected;
    } cases[] = {
        {"no lines", "日常开支", "", "", {}, false, Voucher::Check::NoLines},
        {"blank category", "  ", "", "", {{"房租", 0, 1, "", "现金"}}, false, Voucher::Check::NoCategory},
        {"note too long", "日常开支", longText, "", {{"房租", 0, 1, "", "现金"}}, false, Voucher::Check::NoteTooLong},
        {"note of 200 bytes", "日常开支", QString(100, QChar(0x623F)), "", {{"房租", 0, 1, "", "现金"}}, false, Voucher::Check::Ok},
        {"summary too long", "日常开支", "", longText, {{"房租", 0, 1, "", "现金"}}, false, Voucher::Check::SummaryTooLong},
        {"negative expense", "日常开支", "", "", {{"房租", 0, -1, "", "现金"}}, false, Voucher::Check::NegativeExpense},
        {"negative expense when editing", "日常开支", "", "", {{"房租", 0, -1, "", "现金"}}, true, Voucher::Check::Ok},
        {"negative income", "日常开支", "", "", {{"房租", -1, 0, "", "现金"}}, false, Voucher::Check::Ok},
        {"blank account on the second line", "日常开支", "", "", {{"房租", 0, 1, "", "现金"}, {"水费", 0, 1, "", " "}}, false,
         Voucher::Check::NoAccount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Voucher::Header h = header("SZ1");
        h.category = c.category;
        h.note = c.note;
        h.summary = c.summary;
        // The lines are checked only once the header has passed, so the first refusal is the one
        // reported. The edit flag lets a negative expense through, which a new voucher may not
        // have.
        Voucher::Check r = Voucher::checkHeader(h, c.lines);
        if (r == Voucher::Check::Ok) r = Voucher::checkLines(c.lines, c.edit, nullptr);
        EXPECT_EQ(r, c.expected);
    }
    EXPECT_EQ(Voucher::text(Voucher::Check::NoAccount), "操作账户不能为空!");
    EXPECT_EQ(Voucher::question({150, 12.5}), "收入总额为：150元，支出总额为：12.5元，确定吗?");
}

TEST_F(VoucherServiceTest, TransferMovesMoneyAndNetsToZero) {
    // The fields cash and bank are the balances expected afterwards, starting from 100 and 0. An
    // amount of -10 turns the direction round: 现金 becomes 110 and 银行 -10.
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        double amount, cash, bank;
    } cases[] = {
        {"cash to bank", "现金", "银行", 30, 70, 30},
        {"negative amount: the target gives", "现金", "银行", -10, 110, -10},
        {"to itself: nothing changes", "现金", "现金", 30, 100, 0},
        {"below zero", "银行", "现金", 50, 150, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without these two deletes the money moved by one case would carry over into the balances
        // of the next.
        db().exec("delete from 临时收支表");
        db().exec("delete from 临时收支明细记录");
        const QString n = reserve();
        ASSERT_EQ(Voucher::transfer(db(), n, "2026-03-16", c.from, c.to, c.amount, "转存", "小李"), Voucher::SaveResult::Saved);
        EXPECT_DOUBLE_EQ(balance("现金"), c.cash);
        EXPECT_DOUBLE_EQ(balance("银行"), c.bank);
        const Row h = db().rows("select * from 临时收支表 where 单号=:n", {{"n", n}}).first();
        EXPECT_EQ(h.value("收支类别").toString(), "资金调拨");
        EXPECT_EQ(h.value("操作账户").toString(), QString::fromUtf8(c.to));
        EXPECT_EQ(h.value("摘要").toString(), "转存");
        EXPECT_EQ(h.value("经手人").toString(), "小李");
        // The header carries the amount as both income and expense, so the voucher nets to zero.
        EXPECT_DOUBLE_EQ(h.value("收入总额").toDouble(), c.amount);
        EXPECT_DOUBLE_EQ(h.value("支出总额").toDouble(), c.amount);
        // Two lines are written even when source and target are the same account; there they
        // cancel out.
        EXPECT_EQ(count("select count(*) from 临时收支明细记录 where 单号=:n and 费用名称='资金调拨' and 有效=-1", {{"n", n}}), 2);
    }
}

TEST_F(VoucherServiceTest, TransferFailingOnItsSecondLineKeepsNothing) {
    const QString n = reserve();
    // Refuses only the line for the target account, so whatever was written for 现金 has to be
    // undone.
    failWhen("临时收支明细记录", "new.操作账户 = '银行'");
    EXPECT_THROW(Voucher::transfer(db(), n, "2026-03-16", "现金", "银行", 30, "", "小李"), DbError);
    EXPECT_EQ(count("select count(*) from 临时收支明细记录"), 0);
    EXPECT_TRUE(Voucher::stillReserved(db(), n));
    EXPECT_DOUBLE_EQ(balance("现金"), 100);
}

TEST_F(VoucherServiceTest, CorrectionStoresTheDifference) {
    struct Case {
        // The difference goes to one side by its sign: 100 to 80 is an expense of 20, 100 to 130.5
        // an income of 30.5. An unchanged balance still stores a line, with 0 on both sides.
        double oldBalance, newBalance, income, expense;
    } cases[] = {{100, 80, 0, 20}, {100, 130.5, 30.5, 0}, {100, 100, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newBalance);
        db().exec("delete from 临时收支表");
        db().exec("delete from 临时收支明细记录");
        const QString n = reserve();
        ASSERT_EQ(Voucher::correct(db(), n, "2026-03-16", "现金", c.oldBalance, c.newBalance, "小李"), Voucher::SaveResult::Saved);
        const Row l = db().rows("select * from 临时收支明细记录 where 单号=:n", {{"n", n}}).first();
        EXPECT_EQ(l.value("费用名称").toString(), "资金修改");
        EXPECT_DOUBLE_EQ(l.value("收入金额").toDouble(), c.income);
        EXPECT_DOUBLE_EQ(l.value("支出金额").toDouble(), c.expense);
        const Row h = db().rows("select * from 临时收支表 where 单号=:n", {{"n", n}}).first();
        EXPECT_EQ(h.value("摘要").toString(), "修改资金银行");
        EXPECT_EQ(h.value("收支类别").toString(), "资金修改");
        // The service books newBalance minus the oldBalance it is given. This holds because every
        // case passes 100, the account's real balance.
        EXPECT_DOUBLE_EQ(balance("现金"), c.newBalance);
    }
}

TEST_F(VoucherServiceTest, OpeningAmountChangesEveryPeriod) {
    Voucher::setOpening(db(), "银行", 55, "小李");
    EXPECT_DOUBLE_EQ(balance("银行"), 55);
    // The opening amount has no date of its own, so a period of two early days shows the same 55.
    EXPECT_DOUBLE_EQ(AccountBalance::balance(db(), "银行", AccountBalance::Period{QDate(2026, 3, 1), QDate(2026, 3, 2)}), 55);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='修改期初金额,帐号：银行'"), 1);
}

TEST_F(VoucherServiceTest, RenameReachesEveryColumnOrNone) {
    // Puts the old name once into every column that nameColumns lists, so a column added there is
    // covered by this test too. 现金银行表 is skipped because it already holds the account.
    for (const Account::NameColumn& c : Account::nameColumns()) {
        if (QString::fromUtf8(c.table) == "现金银行表") continue;
        db().exec(QStringLiteral("insert into %1(%2) values('现金')").arg(QString::fromUtf8(c.table), QString::fromUtf8(c.column)));
    }
    EXPECT_EQ(Account::rename(db(), "现金", "银行", "小李"), Account::Result::Exists);
    EXPECT_EQ(Account::rename(db(), "现金", "  ", "小李"), Account::Result::Blank);
    // With no condition given, every update of 临时收支表 is refused, so the rename breaks off part
    // way.
    RefuseWrite::make(db(), "fail_rename", "BEFORE UPDATE", "临时收支表", {}, "locked");
    EXPECT_THROW(Account::rename(db(), "现金", "保险柜", "小李"), DbError);
    EXPECT_EQ(count("select count(*) from 现金银行表 where 帐号名称='现金'"), 1);
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 付款方式='现金'"), 1);
    RefuseWrite::drop(db(), "fail_rename", "临时收支表");
    ASSERT_EQ(Account::rename(db(), "现金", "保险柜", "小李"), Account::Result::Done);
    for (const Account::NameColumn& c : Account::nameColumns()) {
        SCOPED_TRACE(c.table);
        const QString t = QString::fromUtf8(c.table), col = QString::fromUtf8(c.column);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2='现金'").arg(t, col)), 0);
        // Exactly one: the row inserted above, or the account's own row in 现金银行表.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2='保险柜'").arg(t, col)), 1);
    }
    EXPECT_DOUBLE_EQ(balance("保险柜"), 100);
}

TEST_F(VoucherServiceTest, AddRefusesANameTakenAndDeleteLeavesTheMovements) {
    EXPECT_EQ(Account::add(db(), "现金", "小李"), Account::Result::Exists);
    EXPECT_EQ(Account::add(db(), " ", "小李"), Account::Result::Blank);
    // Only a name that is blank after trimming is refused; this one is stored with its spaces.
    EXPECT_EQ(Account::add(db(), " 微信 ", "小李"), Account::Result::Done);
    EXPECT_EQ(Account::names(db()), (QStringList{"现金", "银行", " 微信 "}));
    db().exec("insert into 客户余额明细账(付款方式,付款金额,付款日期) values('银行',9,'2026-03-01')");
    Account::remove(db(), "银行", "小李");
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 付款方式='银行'"), 1);
    EXPECT_EQ(AccountBalance::list(db()).size(), 2);
}

TEST_F(VoucherServiceTest, ListFiltersAndSummaryCountsOnlyEffectiveVouchers) {
    const QString a = reserve();
    Voucher::saveNew(db(), header(a), {{"房租", 0, 10, "", "现金"}}, "小李");
    const QString b = reserve();
    Voucher::Header hb = header(b);
    hb.valid = false;
    hb.counterparty = "水厂_北";
    Voucher::saveNew(db(), hb, {{"水费", 0, 3, "", "现金"}}, "小李");
    // Runs the built statement with its parameters, so the SQL itself is tested and not just its
    // text.
    auto listed = [&](const Voucher::Filters& f) {
        const Voucher::Statement s = Voucher::listQuery(f);
        return db().rows(s.sql, s.params).size();
    };
    // The two dates bound the list, both days included, and an empty text sets no filter.
    Voucher::Filters f{QDate(2026, 3, 1), QDate(2026, 3, 16), {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(listed(f), 2);  // drafts too
    f.counterparty = " 水厂_ ";
    EXPECT_EQ(listed(f), 1);  // trimmed; "_" is no wildcard
    f.counterparty = "水厂%";
    EXPECT_EQ(listed(f), 0);
    f.counterparty.clear();
    f.category = "日常";
    EXPECT_EQ(listed(f), 0);  // the category is compared whole
    // Both vouchers are dated 2026-03-15 by their header, so a range of the 16th alone finds
    // neither, although their numbers were reserved for that day.
    f = {QDate(2026, 3, 16), QDate(2026, 3, 16), {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(listed(f), 0);
    // 全部 leaves a filter open. Both vouchers have the handler 老王.
    const Voucher::Statement s =
        Voucher::summaryQuery({QDate(2026, 3, 1), QDate(2026, 3, 16), "全部", "全部", "老王", "全部"});
    EXPECT_EQ(db().rows(s.sql, s.params).size(), 1);
}

}  // namespace
