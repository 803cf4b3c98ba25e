/*
 * Checks how warehouses are added, renamed, emptied, deleted and backed up. A warehouse is known
 * by its name, which is repeated in many tables, so the tests walk the column lists that Warehouse
 * itself provides instead of keeping their own. Row counts per name and the stock per warehouse
 * are compared before and after each operation. Triggers that refuse a single statement show that
 * an operation failing half way undoes what it had already written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "backoffice/catalogue/warehouse.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"
#include "../testtrigger.h"
#include "../backupcopy.h"

namespace {

using Warehouse::AddResult;
using Warehouse::RemoveResult;
using Warehouse::RenameResult;

class WarehouseTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Shop::warehouse(db(), "总店", "A");
        Shop::warehouse(db(), "分店", "B");
    }
    // Rows holding the name in every warehouse column.
    int holding(const QString& name) const {
        // Counts per column, so a row that names the warehouse in two columns counts twice. Table
        // and column names are put into the text because SQL cannot bind them; the warehouse name
        // is bound.
        int n = 0;
        for (const auto& [t, c] : Warehouse::nameColumns())
            n += db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = :n").arg(t, c), {{"n", name}}).toInt();
        return n;
    }
    // One row in every table that holds a warehouse, all naming `name`.
    void fillEveryColumn(const QString& name) const {
        for (const auto& [t, c] : Warehouse::nameColumns()) {
            // SetUp has already registered the warehouse, and a second row would list it twice.
            // After filling, holding() gives 20: the register row and one row for each of the 19
            // other columns.
            if (t == QStringLiteral("仓库表")) continue;
            db().exec(QStringLiteral("INSERT INTO %1(%2) VALUES(:n)").arg(t, c), {{"n", name}});
        }
    }
    double stock(const QString& wh) const {
        Stock::Grouping g;
        g.keys = QStringList{QStringLiteral("仓库")};
        for (const Row& r : db().rows(Stock::groupedSql(g)))
            if (r["仓库"].toString() == wh) return r["库存数"].toDouble();
        // A warehouse without any grouped row also counts as 0, so an emptied warehouse and an
        // unknown one look the same here.
        return 0;
    }
};

TEST_F(WarehouseTest, AddChecksNameAndCodeAndCopiesTheDefaultWarehousesVariants) {
    Shop::stockProduct(db(), "P1");
    // Three variants with quantities 5, 6, 7 and costs 2, 3, 4 in the default warehouse. The
    // opening in 分店 is there to show that its variants are not copied.
    for (int i = 0; i < 3; ++i) Shop::opening(db(), "P1", 5 + i, "总店", 2 + i, {QString::number(i), "L", "69" + QString::number(i), " "});
    Shop::opening(db(), "P1", 9, "分店");
    const struct {
        const char* name;
        const char* code;
        AddResult expected;
    } cases[] = {
        {"  ", "C", AddResult::NameEmpty},       {"北仓", "ABCDE", AddResult::CodeTooLong},
        {"北仓", "北仓库", AddResult::CodeTooLong}, {"总店", "C", AddResult::NameTaken},
        {" 总店 ", "C", AddResult::NameTaken},     {"北仓", "A", AddResult::CodeTaken},
        {"北仓", "北仓", AddResult::Added},
    };
    // ABCDE is too long and so is 北仓库 with three characters, while 北仓 passes: this fits a limit of
    // 4 in which a Chinese character counts as two. Only the last case may write anything, so the
    // register grows from 2 rows to 3. The copied variants keep their cost but start with quantity
    // 0.
    for (const auto& c : cases)
        EXPECT_EQ(Warehouse::add(db(), QString::fromUtf8(c.name), QString::fromUtf8(c.code), "总店"), c.expected) << c.name << c.code;
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 仓库表").toInt(), 3);
    const QList<Row> rows = db().rows("SELECT 颜色, 期初数量, 期初进价 FROM 颜色尺码表 WHERE 期初仓库='北仓' ORDER BY 编号");
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]["颜色"].toString(), QString::number(i));
        EXPECT_DOUBLE_EQ(rows[i]["期初数量"].toDouble(), 0);
        EXPECT_DOUBLE_EQ(rows[i]["期初进价"].toDouble(), 2 + i);
    }
    // Starts at -1 so that a count which was never written cannot pass for a result. The leading
    // blank of the name must be gone in the stored row.
    int copied = -1;
    EXPECT_EQ(Warehouse::add(db(), " 南仓", "D", "总店", &copied), AddResult::Added);
    EXPECT_EQ(copied, 3);
    EXPECT_TRUE(db().exists("SELECT 1 FROM 仓库表 WHERE 仓库='南仓' AND 仓库编码='D'"));
}

TEST_F(WarehouseTest, RenameRewritesEveryColumnAndTheStockFollows) {
    Shop::stockProduct(db(), "P1");
    Shop::opening(db(), "P1", 10, "总店");
    Shop::purchase(db(), "P1", 5, "总店");
    fillEveryColumn("总店");
    const int before = holding("总店");
    EXPECT_EQ(before, 22);  // the register, one row per other column, the opening row and the purchase line
    const double stockBefore = stock("总店");

    EXPECT_EQ(Warehouse::rename(db(), "总店", "旗舰店"), RenameResult::Renamed);
    EXPECT_EQ(holding("总店"), 0);
    // Equal counts mean that no row was lost or doubled on the way from one name to the other.
    EXPECT_EQ(holding("旗舰店"), before);
    EXPECT_DOUBLE_EQ(stock("旗舰店"), stockBefore);
}

TEST_F(WarehouseTest, RenameOntoAnotherWarehouseIsRefused) {
    fillEveryColumn("总店");
    fillEveryColumn("分店");
    // Renaming onto an existing name would merge two warehouses with no way to tell their rows
    // apart again, so it has to be refused before any column is touched; both counts stay at 20.
    EXPECT_EQ(Warehouse::rename(db(), "总店", "分店"), RenameResult::NameTaken);
    EXPECT_EQ(Warehouse::rename(db(), "总店", "  "), RenameResult::NameEmpty);
    EXPECT_EQ(Warehouse::rename(db(), "无此仓", "新仓"), RenameResult::NotFound);
    EXPECT_EQ(holding("总店"), 20);
    EXPECT_EQ(holding("分店"), 20);
}

TEST_F(WarehouseTest, FailurePartWayLeavesEveryTableAsItWas) {
    fillEveryColumn("总店");
    // The last column of the rename fails: every earlier one must come back.
    TestTrigger::refuse(db(), "拒绝", "员工资料表", "UPDATE", "refused");
    EXPECT_THROW(Warehouse::rename(db(), "总店", "旗舰店"), DbError);
    EXPECT_EQ(holding("总店"), 20);
    EXPECT_EQ(holding("旗舰店"), 0);
    // The triggers share one name, and each is dropped before the next step so that only the
    // intended statement can fail.
    TestTrigger::drop(db(), "拒绝", "员工资料表");

    TestTrigger::refuse(db(), "拒绝", "调拨表", "UPDATE", "refused");
    EXPECT_THROW(Warehouse::moveAllStock(db(), "分店"), DbError);
    EXPECT_EQ(holding("总店"), 20);
    TestTrigger::drop(db(), "拒绝", "调拨表");

    // Adding: the register row goes when copying the variants fails.
    Shop::stockProduct(db(), "P1");
    // Gives add() a variant to copy. Without it nothing would be inserted into 颜色尺码表 and the
    // trigger would never fire. It has to be written before that trigger exists, as it is an
    // insert itself.
    Shop::opening(db(), "P1", 0, "总店");
    TestTrigger::refuse(db(), "拒绝", "颜色尺码表", "INSERT", "refused");
    EXPECT_THROW(Warehouse::add(db(), "北仓", "C", "总店"), DbError);
    EXPECT_FALSE(db().exists("SELECT 1 FROM 仓库表 WHERE 仓库='北仓'"));
    TestTrigger::drop(db(), "拒绝", "颜色尺码表");

    // Deleting: the register row comes back when removing the variant rows fails.
    Shop::warehouse(db(), "空仓");
    // Quantity 0 keeps remove() from refusing because of stock, and the row gives the DELETE
    // something to fail on.
    Shop::opening(db(), "P1", 0, "空仓");
    TestTrigger::refuse(db(), "拒绝", "颜色尺码表", "DELETE", "refused");
    EXPECT_THROW(Warehouse::remove(db(), "空仓"), DbError);
    EXPECT_TRUE(db().exists("SELECT 1 FROM 仓库表 WHERE 仓库='空仓'"));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 颜色尺码表 WHERE 期初仓库='空仓'"));
}

TEST_F(WarehouseTest, DeleteIsRefusedWhileTheWarehouseHoldsStockOrLines) {
    Shop::stockProduct(db(), "P1");
    Shop::opening(db(), "P1", 0, "分店");
    Shop::opening(db(), "P1", 3, "总店");
    EXPECT_EQ(Warehouse::remove(db(), "总店"), RemoveResult::HoldsStock);
    // With all openings at 0, the sale of 1 leaves 总店 at -1. Negative stock also blocks the
    // deletion, and the variant row must still be there afterwards.
    db().exec("UPDATE 颜色尺码表 SET 期初数量=0");
    Shop::sale(db(), "P1", 1, "总店");
    EXPECT_EQ(Warehouse::remove(db(), "总店"), RemoveResult::HoldsStock);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 颜色尺码表 WHERE 期初仓库='总店'").toInt(), 1);

    EXPECT_EQ(Warehouse::remove(db(), "分店"), RemoveResult::Removed);
    EXPECT_FALSE(db().exists("SELECT 1 FROM 仓库表 WHERE 仓库='分店'"));
    EXPECT_FALSE(db().exists("SELECT 1 FROM 颜色尺码表 WHERE 期初仓库='分店'"));
    // A second removal finds no register row and reports that instead of an error.
    EXPECT_EQ(Warehouse::remove(db(), "分店"), RemoveResult::NotFound);
}

TEST_F(WarehouseTest, MoveAllStockPutsEveryLineAndHeaderInTheTarget) {
    Shop::stockProduct(db(), "P1");
    Shop::opening(db(), "P1", 10, "总店");
    Shop::opening(db(), "P1", 4, "分店");
    Shop::purchase(db(), "P1", 5, "分店");
    Shop::transfer(db(), "P1", 2, "总店", "分店");
    fillEveryColumn("分店");
    // From the rows above 总店 has 10 - 2 = 8 and 分店 has 4 + 5 + 2 = 11, together 19. After the move
    // the transfer has 总店 on both sides and cancels out, and 10 + 4 + 5 is again 19.
    const double total = stock("总店") + stock("分店");
    Warehouse::moveAllStock(db(), "总店");
    EXPECT_DOUBLE_EQ(stock("总店"), total);
    EXPECT_DOUBLE_EQ(stock("分店"), 0);
    // stockColumns() covers fewer columns than nameColumns(): the ledger and staff rows checked
    // below still name 分店.
    for (const auto& [t, c] : Warehouse::stockColumns())
        EXPECT_FALSE(db().exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = '分店'").arg(t, c))) << t.toStdString();
    // Money ledgers and staff keep theirs.
    EXPECT_TRUE(db().exists("SELECT 1 FROM 客户余额明细账 WHERE 仓库='分店'"));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 员工资料表 WHERE 部门='分店'"));
}

TEST_F(WarehouseTest, AutoBackupIsACheckedCopyThatReplacesThePreviousOne) {
    Shop::stockProduct(db(), "P1");
    const QString dir = folder->file("backup");
    QString error;
    ASSERT_TRUE(Warehouse::autoBackup(db(), dir, &error)) << error.toStdString();
    const QString file = BackupCopy::path(db(), dir + QStringLiteral("/自动备份.mdb"));
    ASSERT_TRUE(QFileInfo::exists(file));
    Shop::stockProduct(db(), "P2");
    // Same folder, so the same file. Finding two products in it below shows that the second run
    // replaced the first copy, which held only P1.
    ASSERT_TRUE(Warehouse::autoBackup(db(), dir, &error));
    if (db().isServer()) {
        // The server's dump, read back into a database of its own.
        const auto copy = BackupCopy::open(db(), dir + QStringLiteral("/自动备份.mdb"));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->scalar("SELECT count(*) FROM 商品表").toInt(), 2);
    } else {
        // Opened with the plain SQLite library and read-only, so the copy has to be readable as a
        // database file by itself, without the application's own Db class.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT count(*) FROM 商品表", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 2);
        // The statement must be finalized first; sqlite3_close refuses to close a connection that
        // still has one open.
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".tmp")));

    // A folder that cannot be made: no copy, a message, the earlier copy stays.
    folder->write("blocked", "x");
    EXPECT_FALSE(Warehouse::autoBackup(db(), folder->file("blocked/sub"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
