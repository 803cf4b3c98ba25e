/*
 * Exercises the partner service directly against a test database, without windows. A test seeds
 * register rows and, where needed, documents that repeat a partner's code and name, calls one
 * service function, then reads the tables and the log back. The service's own copies() list tells
 * the helpers which tables and columns hold such repeats, so the rename and deletion tests follow
 * that list. Refused and failed calls are checked for leaving the data as it was, not just for
 * their result.
 */
#include <gtest/gtest.h>

#include "backoffice/partners/partnerservice.h"
#include "common/dbini.h"
#include "common/md5.h"
#include "fixture.h"
#include "shop.h"
#include "../testtrigger.h"

namespace {

using namespace Partners;
using namespace Shop;

const Actor kUser{QStringLiteral("小王")};

// Builds input that passes add's checks as long as the code and name are filled in and the code is
// free, so a test changes just the field it is about. Numbers are strings, as they would be typed
// into the boxes; fields not set here stay empty.
Partner typed(const QString& code, const QString& name, const QString& kind = QStringLiteral("客户")) {
    Partner p;
    p.code = code;
    p.name = name;
    p.kind = kind;
    p.priceType = QStringLiteral("零售价");
    p.discount = QStringLiteral("1");
    p.openingBalance = QStringLiteral("0");
    p.openingPoints = QStringLiteral("0");
    return p;
}

class PartnerServiceTest : public DbTest {
protected:
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    // Matches log entries by their beginning, so text after the given prefix does not matter. A %
    // or _ inside the prefix would act as a wildcard.
    int logRows(const QString& like) {
        return count("select count(*) from 日志表 where 操作 like :t", {{"t", like + "%"}});
    }
    // A customer with a copy of its code and name in every table that keeps one.
    void everywhere(const QString& code, const QString& name) {
        // Document numbers are built from the partner code, so two partners seeded in one test get
        // different documents. The rows down to 售后记录表 are the six customer-side copies; the
        // supplier payment, purchase header and purchase line are the three supplier-side ones.
        saleHeader("XS-" + code, code, name);
        saleLine("XS-" + code, code, name, 10, 1);
        customerPayment(code, name, 10);
        pointsRow(code, name, 3);
        db().exec("insert into 积分兑换明细表(客户编号,会员名称) values(:c,:n)", {{"c", code}, {"n", name}});
        db().exec("insert into 售后记录表(客户编号,客户名称,服务内容,提前提醒) values(:c,:n,'回访',3)", {{"c", code}, {"n", name}});
        supplierPayment(code, name, 1);
        purchaseHeader("JH-" + code, code, name);
        purchaseLine("JH-" + code, code, name, 5, 1);
    }
    // Rows of every copy table that carry this code and name.
    int copiesOf(const QString& code, const QString& name, bool suppliersOnly) {
        // Sums matching rows over one group of tables, not the number of tables. Table and column
        // names cannot be bound as SQL parameters, so they are put into the text from copies(),
        // while the code and name are bound.
        int n = 0;
        for (const CopyOf& c : copies())
            if (c.suppliersOnly == suppliersOnly)
                n += count(QStringLiteral("select count(*) from %1 where %2=:c and %3=:n")
                               .arg(QString::fromUtf8(c.table), QString::fromUtf8(c.code), QString::fromUtf8(c.name)),
                           {{"c", code}, {"n", name}});
        return n;
    }
};

TEST_F(PartnerServiceTest, AddChecksInOrderAndWritesOneRow) {
    // The second case leaves both name and discount empty and expects NoName, which pins the name
    // check ahead of the discount check. The other cases break one field at a time.
    struct Case {
        const char* what;
        std::function<void(Partner&)> change;
        Check expected;
    } cases[] = {
        {"no code", [](Partner& p) { p.code = "  "; }, Check::NoCode},
        {"no name", [](Partner& p) { p.name = ""; p.discount = ""; }, Check::NoName},
        {"no discount", [](Partner& p) { p.discount = " "; }, Check::NoDiscount},
        {"no price type", [](Partner& p) { p.priceType = ""; }, Check::NoPriceType},
        {"no kind", [](Partner& p) { p.kind = ""; }, Check::NoKind},
        {"no opening balance", [](Partner& p) { p.openingBalance = ""; }, Check::NoOpeningBalance},
        {"no opening points", [](Partner& p) { p.openingPoints = ""; }, Check::NoOpeningPoints},
        {"code taken", [](Partner& p) { p.code = "C1"; }, Check::CodeTaken},
        {"discount text", [](Partner& p) { p.discount = "八折"; }, Check::DiscountNotNumber},
        {"balance text", [](Partner& p) { p.openingBalance = "abc"; }, Check::OpeningBalanceNotNumber},
        {"points text", [](Partner& p) { p.openingPoints = "1x"; }, Check::OpeningPointsNotNumber},
    };
    // This row makes the code C1 taken for the matching case, and it is the one row that must
    // remain after each refusal.
    partner("C1", "老客户");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh valid partner for each case keeps one case's change from leaking into the next.
        Partner p = typed("N1", "新客户");
        c.change(p);
        EXPECT_EQ(add(db(), p, kUser), c.expected);
        // Still one row: a refused add must not write anything.
        EXPECT_EQ(count("select count(*) from 客户表"), 1);
    }
    // The spaces around code and name must be gone in the stored row, since it is looked up as
    // 'N1' and compared with the bare name.
    Partner p = typed(" N1 ", " 新客户 ", "会员");
    p.openingBalance = "12.5";
    p.birthday = "2001-02-03";
    ASSERT_EQ(add(db(), p, kUser), Check::Ok);
    const Row r = db().rows("select * from 客户表 where 客户编号='N1'").value(0);
    EXPECT_EQ(r["客户名称"].toString(), "新客户");
    EXPECT_EQ(r["客户类型"].toString(), "会员");
    EXPECT_DOUBLE_EQ(r["期初余额"].toDouble(), 12.5);
    EXPECT_EQ(r["客户生日"].toString(), "2001-02-03");
    EXPECT_EQ(r["录入员"].toString(), "小王");
    // A name that exists is no reason to refuse.
    EXPECT_EQ(add(db(), typed("N2", "新客户"), kUser), Check::Ok);
    EXPECT_TRUE(nameExists(db(), "新客户"));
    // A name that is merely the beginning of an existing one does not count as existing.
    EXPECT_FALSE(nameExists(db(), "新客"));
}

TEST_F(PartnerServiceTest, RenameCarriesTheNewCodeAndNameIntoEveryCopyByCodeOnly) {
    partner("C1", "张三", "客户", 0, 0, {{"客户生日", "1990-05-06"}});
    partner("C2", "张三");  // same name, another partner
    everywhere("C1", "张三");
    everywhere("C2", "张三");
    // The trailing space is trimmed on save too: the row is found under 'C9'.
    Partner p = typed("C9 ", "张三丰");
    p.address = "新地址";
    // An empty birthday leaves the stored date alone, whereas the filled address is written; the
    // check for 1990-05-06 below depends on this.
    p.birthday = "";
    ASSERT_EQ(save(db(), "C1", p, kUser), Check::Ok);
    EXPECT_EQ(count("select count(*) from 客户表 where 客户编号='C9' and 客户名称='张三丰'"), 1);
    EXPECT_EQ(db().scalar("select 客户生日 from 客户表 where 客户编号='C9'").toString(), "1990-05-06");
    // Six rows under the new pair and none under the old one: each customer-side copy seeded by
    // everywhere() has moved.
    EXPECT_EQ(copiesOf("C9", "张三丰", false), 6);
    EXPECT_EQ(copiesOf("C1", "张三", false), 0);
    // A customer's rename leaves the purchase tables and supplier ledger alone.
    EXPECT_EQ(copiesOf("C1", "张三", true), 3);
    // The address travels to the sales rows together with the code and name.
    EXPECT_EQ(db().scalar("select 客户地址 from 销售记录表 where 客户编号='C9'").toString(), "新地址");
    // The other 张三 keeps every row.
    EXPECT_EQ(copiesOf("C2", "张三", false), 6);
    EXPECT_EQ(copiesOf("C2", "张三", true), 3);
    EXPECT_EQ(logRows("修改客户资料，客户名称：张三丰"), 1);
}

TEST_F(PartnerServiceTest, SupplierRenameAlsoRewritesPurchasesAndTheSupplierLedger) {
    partner("S1", "甲厂", "供应商");
    everywhere("S1", "甲厂");
    // The code stays S1 and just the name changes, so the copies must be rewritten even when the
    // code is the same. The kind 供应商 brings in the three supplier-side tables besides the six
    // others.
    ASSERT_EQ(save(db(), "S1", typed("S1", "甲厂有限公司", "供应商"), kUser), Check::Ok);
    EXPECT_EQ(copiesOf("S1", "甲厂有限公司", true), 3);
    EXPECT_EQ(copiesOf("S1", "甲厂有限公司", false), 6);
}

TEST_F(PartnerServiceTest, RenameRefusesAnotherPartnersCodeAndAcceptsItsOwn) {
    partner("C1", "张三");
    partner("C2", "李四");
    // C2 belongs to 李四, so the save is refused and the next line finds one C2 row, not two.
    EXPECT_EQ(save(db(), "C1", typed("C2", "张三"), kUser), Check::CodeTaken);
    EXPECT_EQ(count("select count(*) from 客户表 where 客户编号='C2'"), 1);
    // Saving under the unchanged code must not be mistaken for a clash with the partner's own row.
    EXPECT_EQ(save(db(), "C1", typed("C1", "张三"), kUser), Check::Ok);
    EXPECT_EQ(save(db(), "C1", typed("C1", "张三", ""), kUser), Check::Ok);  // the edit does not need a kind
}

TEST_F(PartnerServiceTest, ACascadeThatFailsPartWayChangesNothing) {
    partner("C1", "张三", "客户", 5);
    everywhere("C1", "张三");
    // The trigger rejects updates on one of the copy tables, so the save breaks in the middle of
    // its work instead of at the first check.
    TestTrigger::refuse(db(), "refuse", "积分兑换明细表", "UPDATE", "locked");
    Partner p = typed("C9", "张三丰");
    p.openingBalance = "99";
    EXPECT_THROW(save(db(), "C1", p, kUser), DbError);
    // The balance is still 5 and not the 99 from the form, so the register row, the copies and the
    // log entry have to succeed or be undone together.
    EXPECT_EQ(count("select count(*) from 客户表 where 客户编号='C1' and 客户名称='张三' and 期初余额=5"), 1);
    EXPECT_EQ(copiesOf("C1", "张三", false), 6);
    EXPECT_EQ(copiesOf("C9", "张三丰", false), 0);
    EXPECT_EQ(logRows("修改客户资料"), 0);
}

TEST_F(PartnerServiceTest, DeletingAPartnerThatRowsStillNameIsRefused) {
    // Each copy table is tried alone, which proves that a row in any one of them is enough to
    // block the deletion, supplier-side tables included.
    for (const CopyOf& c : copies()) {
        SCOPED_TRACE(c.table);
        // Clears the register row left by the previous round, because the refused removal kept it
        // and the count below expects exactly one.
        db().exec("delete from 客户表");
        partner("C1", "张三");
        db().exec(QStringLiteral("insert into %1(%2,%3) values('C1','张三')").arg(QString::fromUtf8(c.table), QString::fromUtf8(c.code), QString::fromUtf8(c.name)));
        EXPECT_EQ(remove(db(), "C1", "张三", kUser), Removal::InUse);
        EXPECT_EQ(count("select count(*) from 客户表"), 1);
        // Without emptying the table, the next round would be blocked by this row and say nothing
        // about its own table.
        db().exec(QStringLiteral("delete from %1").arg(QString::fromUtf8(c.table)));
    }
    EXPECT_EQ(logRows("删除客户资料"), 0);
    // Free of rows: every register row of the code goes, and the deletion is logged.
    partner("C1", "张三");
    EXPECT_EQ(remove(db(), "C1", "张三", kUser), Removal::Removed);
    EXPECT_EQ(count("select count(*) from 客户表"), 0);
    EXPECT_EQ(logRows("删除客户资料，客户名称：张三"), 1);
    // The same call a second time finds no register row and reports NotFound, which is distinct
    // from InUse.
    EXPECT_EQ(remove(db(), "C1", "张三", kUser), Removal::NotFound);
}

TEST_F(PartnerServiceTest, PasswordsAreStoredAsDigestsAndResetToTheDefault) {
    partner("C1", "张三");
    setPassword(db(), "C1", "张三", "1234", kUser);
    const QString stored = db().scalar("select 客户密码 from 客户表").toString();
    // The column holds the MD5 digest in hex, so a typed password is compared through
    // passwordMatches and not with the column text.
    EXPECT_EQ(stored, Md5Hex("1234"));
    EXPECT_TRUE(passwordMatches(stored, "1234"));
    EXPECT_FALSE(passwordMatches(stored, "4321"));
    resetPassword(db(), "C1", "张三", kUser);
    // The expected digest is computed from the configured default, so the test holds whatever that
    // setting contains.
    EXPECT_EQ(db().scalar("select 客户密码 from 客户表").toString(), Md5Hex(DbIni::value(DbIni::kDefaultPassword)));
    EXPECT_EQ(logRows("修改客户密码，客户名称：张三"), 1);
    EXPECT_EQ(logRows("重置客户密码，客户名称：张三"), 1);
}

TEST_F(PartnerServiceTest, AfterSaleRecords) {
    // The last field is the number of reminder days as typed text; left empty, it is stored as 0.
    AfterSale a{"2026-06-01", "回访", "", "XS1", "小李", ""};
    ASSERT_EQ(addAfterSale(db(), a, "C1", "张三", kUser), AfterSaleCheck::Ok);
    EXPECT_EQ(db().scalar("select 提前提醒 from 售后记录表").toInt(), 0);  // empty: no reminder
    a.content = "";
    EXPECT_EQ(addAfterSale(db(), a, "C1", "张三", kUser), AfterSaleCheck::NoContent);
    a.content = "上门";
    // Digits followed by text are refused as a whole; the 3 is not picked out of "3天".
    a.remindDays = "3天";
    EXPECT_EQ(addAfterSale(db(), a, "C1", "张三", kUser), AfterSaleCheck::DaysNotNumber);
    a.remindDays = "5";
    ASSERT_EQ(addAfterSale(db(), a, "C1", "张三", kUser), AfterSaleCheck::Ok);
    // A row the sales order wrote, and one of another customer.
    db().exec("insert into 售后记录表(服务内容,客户编号,客户名称,提前提醒,单号) values('售后服务:毛巾','C1','张三',3,'XS2')");
    db().exec("insert into 售后记录表(服务内容,客户编号,客户名称,提前提醒) values('回访','C2','李四',3)");
    const Row r = db().rows("select * from 售后记录表 where 服务内容='上门'").value(0);
    EXPECT_EQ(r["操作员"].toString(), "小王");
    EXPECT_EQ(r["业务员"].toString(), "小李");
    EXPECT_EQ(r["服务日期"].toString(), "2026-06-01");
    // Cancelling by row number touches this record's reminder alone and keeps the record itself.
    cancelReminder(db(), r["编号"].toLongLong());
    // Here count() returns the stored days, not a number of rows, so 0 means that the reminder is
    // off.
    EXPECT_EQ(count("select 提前提醒 from 售后记录表 where 服务内容='上门'"), 0);
    // Works on the customer's whole set, including the row with order number XS2, whose 3 days
    // must go to 0 as well.
    cancelReminders(db(), "C1");
    EXPECT_EQ(count("select count(*) from 售后记录表 where 提前提醒 <> 0"), 1);  // only 李四's
    removeAfterSale(db(), r["编号"].toLongLong(), "张三", kUser);
    // C1 had three records, 回访, 上门 and the order's 售后服务:毛巾; removing 上门 leaves two.
    EXPECT_EQ(count("select count(*) from 售后记录表 where 客户编号='C1'"), 2);
    EXPECT_EQ(logRows("删除售后记录，客户名称：张三"), 1);
}

}  // namespace
