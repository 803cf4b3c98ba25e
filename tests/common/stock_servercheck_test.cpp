// The check of the kept stock against the lines, where the server's key differs from a plain
// letter-case fold: codes equal only under the server's case-blind collation, and a null code.
#include <gtest/gtest.h>

#include "common/stock.h"
#include "fixture.h"
#include "shop.h"
#include "testserver.h"

namespace {

class StockServerCheckTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Shop::product(db(), {.code = "AB1", .name = "可乐", .cost = 2, .retail = 3});
    }
    void purchase(const QVariant& code, double qty, const char* warehouse) const {
        Shop::purchaseLine(db(), {.code = code, .colour = "红", .size = "L", .batch = "", .barcode = "690", .qty = qty,
                                  .warehouse = warehouse});
    }
};

// On the server a code typed with full-width letters is the product's code (the kept table's key
// compares codes that way), so its lines and those spelled in ASCII of either case are one key.
TEST_F(StockServerCheckTest, CodesEqualOnlyUnderTheServersCollationAreOneKey) {
    if (!TestServer::active()) GTEST_SKIP() << "the server's collation; the file folds ASCII letters only";
    purchase("AB1", 5, "A");
    purchase("ab1", 2, "A");
    purchase(QStringLiteral("ＡＢ1"), 3, "A");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 当前库存表 WHERE 仓库 = 'A'")).toInt(), 1);
    Stock::CheckResult r = Stock::checkKept(db(), QStringLiteral("管理员"));
    EXPECT_EQ(r.differences, 0) << r.text.toStdString();
    EXPECT_FALSE(r.rebuilt);

    // A wrong kept sum there is one difference, against the lines of all three spellings.
    db().exec(QStringLiteral("UPDATE 当前库存表 SET 进货数量 = 99 WHERE 仓库 = 'A'"));
    r = Stock::checkKept(db(), QStringLiteral("管理员"));
    EXPECT_EQ(r.differences, 1) << r.text.toStdString();
    EXPECT_TRUE(r.rebuilt);
    EXPECT_TRUE(r.text.contains(QStringLiteral("/红/L/690//A：记录99，单据10"))) << r.text.toStdString();
    r = Stock::checkKept(db(), QStringLiteral("管理员"));
    EXPECT_EQ(r.differences, 0) << r.text.toStdString();
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("ab1")), 10);
}

// Lines without a code (written by hand) are a key of their own; a wrong kept row of theirs is
// found beside a right one of the product.
TEST_F(StockServerCheckTest, ANullCodeIsAKeyOfItsOwn) {
    purchase("AB1", 5, "A");
    purchase(QVariant(), 4, "B");
    purchase(QVariant(), 1, "B");
    Stock::foldPending(db());
    Stock::CheckResult r = Stock::checkKept(db(), QStringLiteral("管理员"));
    EXPECT_EQ(r.differences, 0) << r.text.toStdString();

    db().exec(QStringLiteral("UPDATE 当前库存表 SET 进货数量 = 1 WHERE 仓库 = 'B'"));
    r = Stock::checkKept(db(), QStringLiteral("管理员"));
    EXPECT_EQ(r.differences, 1) << r.text.toStdString();
    EXPECT_TRUE(r.rebuilt);
    EXPECT_TRUE(r.text.contains(QStringLiteral("：记录1，单据5"))) << r.text.toStdString();
    EXPECT_EQ(Stock::checkKept(db(), QStringLiteral("管理员")).differences, 0);
}

}  // namespace
