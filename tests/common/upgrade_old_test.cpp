// The upgrade's steps for older layouts: each case makes a current file look like an older one in
// the way its step probes for, runs the whole upgrade and reads back what the step carried over.
#include <gtest/gtest.h>

#include <functional>

#include "common/db.h"
#include "common/upgrade.h"
#include "fixture.h"

namespace {

// Ages a current database, upgrades it and checks the data afterwards. In the main test each table
// entry has a setup that drops the column its step looks for and plants old values, and a check
// that reads the result through the helpers of this class. The loop rebuilds the database for each
// entry, runs setup, Upgrade::run and check in that order, and confirms that the current columns
// are back. Two further tests cover the conversion of discount texts on its own and a current
// database, whose data the old steps must leave alone.
class UpgradeOldTest : public DbTest {
public:
    using DbTest::db;
    // The helpers are public, and db is made public above, because the checks are lambdas outside
    // the class and reach the fixture only through a reference.
    QVariant one(const QString& sql) const { return db().scalar(sql); }
    // Reads one entry of the settings table as text, so that 0.90 and 0.9 stay different.
    QString setting(const char* key) const {
        return db().scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别=:k"), {{"k", QString::fromUtf8(key)}}).toString();
    }
    void x(const char* sql) const { db().exec(QString::fromUtf8(sql)); }
    bool hasColumn(const char* table, const char* column) const {
        return db().columns(QString::fromUtf8(table)).contains(QString::fromUtf8(column));
    }
};

// The oldest steps run when the lines have no 录入员.
void oldest(const Db& db) { db.exec(QStringLiteral("ALTER TABLE 销售记录明细表 DROP COLUMN 录入员")); }
// The ledger steps run when 商品表 has no 辅助单位.
void beforeLedgers(const Db& db) { db.exec(QStringLiteral("ALTER TABLE 商品表 DROP COLUMN 辅助单位")); }

// setup gets only the database, as it runs before the upgrade; check gets the fixture, for its
// helpers. The step's name appears in the message of a failure.
struct Case {
    const char* step;
    std::function<void(const Db&)> setup;
    std::function<void(UpgradeOldTest&)> check;
};

TEST_F(UpgradeOldTest, EachStepCarriesItsDataOver) {
    const Case cases[] = {
        {"O8 discounts become rates",
         [](const Db& db) {
             oldest(db);
             // With the column gone, the upgrade has to create it and also fill it for the
             // customers already there.
             db.exec(QStringLiteral("ALTER TABLE 客户表 DROP COLUMN 会员折扣"));
             db.exec(QStringLiteral("UPDATE 缺省值设定表 SET 默认值='95' WHERE 类别='会员打折'"));
             // The spaces around 90 must be trimmed off before the percentage is converted.
             db.exec(QStringLiteral("UPDATE 缺省值设定表 SET 默认值=' 90 ' WHERE 类别='最低打折'"));
             db.exec(QStringLiteral("INSERT INTO 客户表(客户编号,客户名称) VALUES('K1','张三')"));
         },
         [](UpgradeOldTest& t) {
             EXPECT_EQ(t.setting("会员打折"), QStringLiteral("0.95"));
             EXPECT_EQ(t.setting("最低打折"), QStringLiteral("0.90"));
             // The customer had no rate of its own and gets the one from 会员打折, 95 turned into
             // 0.95.
             EXPECT_DOUBLE_EQ(t.one(QStringLiteral("SELECT 会员折扣 FROM 客户表 WHERE 客户编号='K1'")).toDouble(), 0.95);
         }},
        {"O17 statement template and who entered lines",
         [](const Db& db) {
             oldest(db);
             // A setting that is missing is to be added with its default, whereas the one below
             // exists and has its old value replaced.
             db.exec(QStringLiteral("DELETE FROM 缺省值设定表 WHERE 类别='收银结算小票文件'"));
             db.exec(QStringLiteral("UPDATE 缺省值设定表 SET 默认值='客户交易表.fr3' WHERE 类别='客户交易表文件'"));
         },
         [](UpgradeOldTest& t) {
             EXPECT_EQ(t.setting("客户交易表文件"), QStringLiteral("客户对账单.fr3"));
             EXPECT_EQ(t.setting("收银结算小票文件"), QStringLiteral("销售单-收银结算小票.fr3"));
             EXPECT_TRUE(t.hasColumn("销售记录明细表", "录入员"));
         }},
        {"OldUpdate 5 wholesale price and stock limits",
         [](const Db& db) {
             oldest(db);
             db.exec(QStringLiteral("UPDATE 缺省值设定表 SET 默认值='500' WHERE 类别='存货提醒上限'"));
             db.exec(QStringLiteral("UPDATE 缺省值设定表 SET 默认值='2' WHERE 类别='存货提醒下限'"));
             // A has none of the three values, B has them all. The pair shows that only gaps are
             // filled.
             db.exec(QStringLiteral("INSERT INTO 商品表(商品编号,单价,批发价,库存上限,库存下限) VALUES('A',8,NULL,NULL,NULL)"));
             db.exec(QStringLiteral("INSERT INTO 商品表(商品编号,单价,批发价,库存上限,库存下限) VALUES('B',9,7,40,3)"));
         },
         [](UpgradeOldTest& t) {
             const Row a = t.db().rows(QStringLiteral("SELECT * FROM 商品表 WHERE 商品编号='A'"))[0];
             // A's wholesale price is its own unit price, 8, while its two limits come from the
             // settings 500 and 2 planted above.
             EXPECT_DOUBLE_EQ(a.value("批发价").toDouble(), 8);
             EXPECT_DOUBLE_EQ(a.value("库存上限").toDouble(), 500);
             EXPECT_DOUBLE_EQ(a.value("库存下限").toDouble(), 2);
             const Row b = t.db().rows(QStringLiteral("SELECT * FROM 商品表 WHERE 商品编号='B'"))[0];
             // B keeps its 7 instead of taking its unit price 9, and its limit of 40 instead of
             // 500.
             EXPECT_DOUBLE_EQ(b.value("批发价").toDouble(), 7);
             EXPECT_DOUBLE_EQ(b.value("库存上限").toDouble(), 40);
         }},
        {"OldUpdate 7 freight and wholesale prices of documents",
         [](const Db& db) {
             oldest(db);
             // One sale and one purchase, each with header and line, since freight is kept on the
             // header and the wholesale price on the line.
             db.exec(QStringLiteral("INSERT INTO 销售记录表(单号,运费) VALUES('XS1',NULL)"));
             db.exec(QStringLiteral("INSERT INTO 采购明细表(单号,运费) VALUES('JH1',NULL)"));
             db.exec(QStringLiteral("INSERT INTO 销售记录明细表(单号,单价,批发价) VALUES('XS1',3,NULL)"));
             db.exec(QStringLiteral("INSERT INTO 采购明细记录表(单号,单价,批发价) VALUES('JH1',4,NULL)"));
         },
         [](UpgradeOldTest& t) {
             EXPECT_EQ(t.one(QStringLiteral("SELECT 运费 FROM 销售记录表")).toDouble(), 0);
             EXPECT_FALSE(t.one(QStringLiteral("SELECT 运费 FROM 采购明细表")).isNull());
             // Each line takes its own unit price, 3 for the sale and 4 for the purchase.
             EXPECT_DOUBLE_EQ(t.one(QStringLiteral("SELECT 批发价 FROM 销售记录明细表")).toDouble(), 3);
             EXPECT_DOUBLE_EQ(t.one(QStringLiteral("SELECT 批发价 FROM 采购明细记录表")).toDouble(), 4);
         }},
        {"OldUpdate 13 member prices",
         [](const Db& db) {
             oldest(db);
             // The empty member price is to be filled from the unit price 8 of the same product.
             db.exec(QStringLiteral("INSERT INTO 商品表(商品编号,单价,会员价) VALUES('A',8,NULL)"));
             db.exec(QStringLiteral("DELETE FROM 缺省值设定表 WHERE 类别='收银台使用'"));
         },
         [](UpgradeOldTest& t) {
             EXPECT_DOUBLE_EQ(t.one(QStringLiteral("SELECT 会员价 FROM 商品表")).toDouble(), 8);
             EXPECT_EQ(t.setting("收银台使用"), QStringLiteral("单价"));
         }},
        {"OldUpdate 19 settings and retired columns",
         [](const Db& db) {
             oldest(db);
             // Adds a column that the current layout no longer has, to see it dropped again.
             db.exec(QStringLiteral("ALTER TABLE 销售记录表 ADD COLUMN 运输费用 REAL"));
             db.exec(QStringLiteral("DELETE FROM 缺省值设定表 WHERE 类别='选择树的宽度'"));
         },
         [](UpgradeOldTest& t) {
             EXPECT_FALSE(t.hasColumn("销售记录表", "运输费用"));
             EXPECT_EQ(t.setting("选择树的宽度"), QStringLiteral("97"));
         }},
        {"OldUpdate 23 category parents and levels",
         [](const Db& db) {
             oldest(db);
             // A category with neither parent nor level. The upgrade makes it its own parent at
             // level 0.
             db.exec(QStringLiteral("INSERT INTO 类别表(类别名,级别,母类别名) VALUES('文具',NULL,NULL)"));
         },
         [](UpgradeOldTest& t) {
             const Row r = t.db().rows(QStringLiteral("SELECT * FROM 类别表"))[0];
             EXPECT_EQ(r.value("母类别名").toString(), QStringLiteral("文具"));
             EXPECT_EQ(r.value("级别").toInt(), 0);
             // Needed beside the check for 0, because toInt gives 0 for NULL too.
             EXPECT_FALSE(r.value("级别").isNull());
         }},
        {"OldUpdate 24 list categories renamed",
         [](const Db& db) {
             oldest(db);
             // Only the category name of these list entries changes. The values 送货 and 批发 stay and
             // serve to find the rows again.
             db.exec(QStringLiteral("INSERT INTO 属性设置表(类别,下拉值) VALUES('订单附加说明','送货'),('订单摘要','批发')"));
         },
         [](UpgradeOldTest& t) {
             EXPECT_EQ(t.one(QStringLiteral("SELECT 类别 FROM 属性设置表 WHERE 下拉值='送货'")).toString(), QStringLiteral("销售单附加说明"));
             EXPECT_EQ(t.one(QStringLiteral("SELECT 类别 FROM 属性设置表 WHERE 下拉值='批发'")).toString(), QStringLiteral("销售单摘要"));
         }},
        {"N9 payment account of lines from their headers",
         [](const Db& db) {
             // This step has a probe of its own, so oldest() is not called and the oldest steps do
             // not run.
             db.exec(QStringLiteral("ALTER TABLE 拆装记录明细表 DROP COLUMN 成品编号"));
             db.exec(QStringLiteral("INSERT INTO 销售记录表(单号,收款账户) VALUES('XS1','现金')"));
             // XS1 has a header with an account to copy. XS9 has none, and its line already holds
             // 银行, which shows what happens to a value that finds no header.
             db.exec(QStringLiteral("INSERT INTO 销售记录明细表(单号,付款方式) VALUES('XS1',NULL),('XS9','银行')"));
             db.exec(QStringLiteral("INSERT INTO 采购明细表(单号,付款账户) VALUES('JH1','工行')"));
             db.exec(QStringLiteral("INSERT INTO 采购明细记录表(单号) VALUES('JH1')"));
         },
         [](UpgradeOldTest& t) {
             EXPECT_EQ(t.one(QStringLiteral("SELECT 付款方式 FROM 销售记录明细表 WHERE 单号='XS1'")).toString(), QStringLiteral("现金"));
             // No header: no account, as the joined update leaves it.
             EXPECT_TRUE(t.one(QStringLiteral("SELECT 付款方式 FROM 销售记录明细表 WHERE 单号='XS9'")).isNull());
             // Purchases take it from 付款账户 of their header, where sales use 收款账户.
             EXPECT_EQ(t.one(QStringLiteral("SELECT 付款方式 FROM 采购明细记录表")).toString(), QStringLiteral("工行"));
         }},
        {"N11 paid and discount amounts of settled orders",
         [](const Db& db) {
             // The dropped column marks the layout as old. The two columns added next are the old
             // totals from which the discounts are worked out.
             db.exec(QStringLiteral("ALTER TABLE 采购明细表 DROP COLUMN 已付金额"));
             db.exec(QStringLiteral("ALTER TABLE 销售记录表 ADD COLUMN 实收总额 REAL"));
             db.exec(QStringLiteral("ALTER TABLE 采购明细表 ADD COLUMN 本次总额 REAL"));
             db.exec(QStringLiteral("UPDATE 销售记录表 SET 已付金额=NULL, 优惠金额=NULL"));
             db.exec(QStringLiteral("INSERT INTO 商品表(商品编号,进价) VALUES('A',6)"));
             // XS1 is settled and has lines, XS2 has a line but is not settled, and XS3 is settled
             // without lines: one sale for each way the sum can go.
             db.exec(QStringLiteral("INSERT INTO 销售记录表(单号,时间,已清款,实收总额,已付金额,优惠金额,利润) VALUES"
                                    "('XS1','2012-05-01 09:30:00',-1,22,NULL,NULL,NULL),('XS2','2012-05-02 10:00:00',0,9,NULL,NULL,NULL),"
                                    "('XS3','2012-05-03 11:00:00',-1,7,NULL,NULL,NULL)"));
             // The first line has cost 0 and product A has cost 6, so it can be filled in. B is
             // not in the product table and brings its own cost of 3. No line has a time.
             db.exec(QStringLiteral("INSERT INTO 销售记录明细表(单号,商品编号,实价,数量,进价,时间) VALUES"
                                    "('XS1','A',10,2,0,NULL),('XS1','B',5,1,3,NULL),('XS2','A',9,1,4,NULL)"));
             db.exec(QStringLiteral("INSERT INTO 采购明细表(单号,商号,商名,已清款,本次总额,优惠金额) VALUES"
                                    "('JH1','S1','华联',-1,12,NULL)"));
             // The line has the supplier's number but no name; the name is on the header.
             db.exec(QStringLiteral("INSERT INTO 采购明细记录表(单号,商号,商名,实价,数量) VALUES('JH1','S1',NULL,4,3)"));
         },
         [](UpgradeOldTest& t) {
             const auto sale = [&](const char* no) {
                 return t.db().rows(QStringLiteral("SELECT * FROM 销售记录表 WHERE 单号=:n"), {{"n", QString::fromUtf8(no)}})[0];
             };
             EXPECT_DOUBLE_EQ(sale("XS1").value("已付金额").toDouble(), 25);  // 2×10 + 1×5
             EXPECT_DOUBLE_EQ(sale("XS1").value("优惠金额").toDouble(), 3);   // 25 − 22
             EXPECT_DOUBLE_EQ(sale("XS2").value("已付金额").toDouble(), 0);   // not settled
             EXPECT_FALSE(sale("XS2").value("已付金额").isNull());
             EXPECT_DOUBLE_EQ(sale("XS3").value("已付金额").toDouble(), 0);   // no lines: no sum
             EXPECT_FALSE(sale("XS1").value("利润").isNull());
             const Row p = t.db().rows(QStringLiteral("SELECT * FROM 采购明细表"))[0];
             EXPECT_DOUBLE_EQ(p.value("已付金额").toDouble(), 12);
             // The lines come to 4 × 3 = 12, the same as the old total, so nothing is left as a
             // discount.
             EXPECT_DOUBLE_EQ(p.value("优惠金额").toDouble(), 0);
             EXPECT_EQ(t.one(QStringLiteral("SELECT 商名 FROM 采购明细记录表")).toString(), QStringLiteral("华联"));
             // A line without a time takes that of its header XS1.
             EXPECT_EQ(t.one(QStringLiteral("SELECT 时间 FROM 销售记录明细表 WHERE 商品编号='B'")).toString(),
                       QStringLiteral("2012-05-01 09:30:00"));
             // The cost 0 of A was replaced by the product's 6, while B's 3 below is left as it
             // was.
             EXPECT_DOUBLE_EQ(t.one(QStringLiteral("SELECT 进价 FROM 销售记录明细表 WHERE 单号='XS1' AND 商品编号='A'")).toDouble(), 6);
             EXPECT_DOUBLE_EQ(t.one(QStringLiteral("SELECT 进价 FROM 销售记录明细表 WHERE 商品编号='B'")).toDouble(), 3);
             // The old totals are dropped once the amounts have been taken from them. Dropped
             // earlier, they would leave nothing to work out the discount of 3 from.
             EXPECT_FALSE(t.hasColumn("销售记录表", "实收总额"));
             EXPECT_FALSE(t.hasColumn("采购明细表", "本次总额"));
         }},
        {"N15 job numbers and upload marks",
         [](const Db& db) {
             db.exec(QStringLiteral("ALTER TABLE 客户余额明细账 DROP COLUMN 上传"));
             // One employee without a job number and one with it.
             db.exec(QStringLiteral("INSERT INTO 员工资料表(ID,姓名,工号) VALUES(7,'小王',NULL),(8,'小李','08')"));
             db.exec(QStringLiteral("INSERT INTO 客户余额明细账(单号,付款金额) VALUES('FK1',5)"));
         },
         [](UpgradeOldTest& t) {
             EXPECT_EQ(t.one(QStringLiteral("SELECT 工号 FROM 员工资料表 WHERE ID=7")).toString(), QStringLiteral("7"));
             // The existing number stays text with its leading zero, and is not replaced by the ID
             // 8.
             EXPECT_EQ(t.one(QStringLiteral("SELECT 工号 FROM 员工资料表 WHERE ID=8")).toString(), QStringLiteral("08"));
             // The column was missing, and the row that was already there is marked −1 when it
             // comes back.
             EXPECT_EQ(t.one(QStringLiteral("SELECT 上传 FROM 客户余额明细账")).toInt(), -1);
         }},
        {"L1 a variant row for every product without one",
         [](const Db& db) {
             beforeLedgers(db);
             // SQLite refuses to drop a column that an index uses, so the index has to go first.
             db.exec(QStringLiteral("DROP INDEX ix_客户余额明细账_往来"));
             db.exec(QStringLiteral("ALTER TABLE 客户余额明细账 DROP COLUMN 单位名称"));
             // Both products exist but only A gets a variant row, so B alone should be given one.
             db.exec(QStringLiteral("INSERT INTO 商品表(商品编号,进价) VALUES('A',5),('B',7)"));
             db.exec(QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,期初仓库,期初数量) VALUES('A','红','L','分店',3)"));
         },
         [](UpgradeOldTest& t) {
             // Still one row: a product that has a variant gets no second, blank one.
             EXPECT_EQ(t.one(QStringLiteral("SELECT count(*) FROM 颜色尺码表 WHERE 商品编号='A'")).toInt(), 1);
             const QList<Row> b = t.db().rows(QStringLiteral("SELECT * FROM 颜色尺码表 WHERE 商品编号='B'"));
             ASSERT_EQ(b.size(), 1);
             // Colour, size and batch are a single space each, not empty text and not NULL.
             // Queries that compare these columns depend on the difference.
             EXPECT_EQ(b[0].value("颜色").toString(), QStringLiteral(" "));
             EXPECT_EQ(b[0].value("尺码").toString(), QStringLiteral(" "));
             EXPECT_EQ(b[0].value("批次").toString(), QStringLiteral(" "));
             // The warehouse is the name handed to Upgrade::run in the loop below. A's own row was
             // given 分店 in the setup.
             EXPECT_EQ(b[0].value("期初仓库").toString(), QStringLiteral("总店"));
             EXPECT_DOUBLE_EQ(b[0].value("期初数量").toDouble(), 0);
             // The opening cost comes from the product, 7, even though the opening quantity is 0.
             EXPECT_DOUBLE_EQ(b[0].value("期初进价").toDouble(), 7);
         }},
        {"L5 old transfers and stock-takes count, sales by their posting",
         [](const Db& db) {
             beforeLedgers(db);
             // The old posting mark, which the current layout does not have. The upgrade reads it
             // and then drops it.
             db.exec(QStringLiteral("ALTER TABLE 销售记录表 ADD COLUMN 已过账 INTEGER"));
             db.exec(QStringLiteral("INSERT INTO 调拨表(单号,有效) VALUES('DB1',0)"));
             db.exec(QStringLiteral("INSERT INTO 调拨明细表(单号,有效) VALUES('DB1',0)"));
             db.exec(QStringLiteral("INSERT INTO 盘点记录表(单号,有效) VALUES('PD1',NULL)"));
             db.exec(QStringLiteral("INSERT INTO 盘点明细记录表(单号,有效) VALUES('PD1',0)"));
             // 有效 and 已过账 are set against each other in both sales, so a result that merely kept
             // the old value would fail.
             db.exec(QStringLiteral("INSERT INTO 销售记录表(单号,有效,已过账) VALUES('XS1',-1,0),('XS2',0,-1)"));
         },
         [](UpgradeOldTest& t) {
             // Transfers and stock-takes become −1 whether they held 0 or NULL, in the headers and
             // in the lines.
             for (const char* table : {"调拨表", "调拨明细表", "盘点记录表", "盘点明细记录表"})
                 EXPECT_EQ(t.one(QStringLiteral("SELECT 有效 FROM %1").arg(QString::fromUtf8(table))).toInt(), -1) << table;
             // The sales swap their values: XS1 was not posted and becomes 0, XS2 was posted and
             // becomes −1.
             EXPECT_EQ(t.one(QStringLiteral("SELECT 有效 FROM 销售记录表 WHERE 单号='XS1'")).toInt(), 0);
             EXPECT_EQ(t.one(QStringLiteral("SELECT 有效 FROM 销售记录表 WHERE 单号='XS2'")).toInt(), -1);
             EXPECT_FALSE(t.hasColumn("销售记录表", "已过账"));
         }},
        {"retired tables and columns dropped",
         [](const Db& db) {
             beforeLedgers(db);
             // The three tables need only exist. Their columns do not matter, as they are to be
             // dropped whole.
             db.exec(QStringLiteral("CREATE TABLE 库存表(编号 INTEGER PRIMARY KEY, 商品编号 TEXT, 数量 REAL)"));
             db.exec(QStringLiteral("CREATE TABLE 结存表(编号 INTEGER PRIMARY KEY)"));
             db.exec(QStringLiteral("CREATE TABLE 供应商表(编号 INTEGER PRIMARY KEY, 商号 TEXT)"));
             db.exec(QStringLiteral("ALTER TABLE 客户表 ADD COLUMN 余额 REAL"));
             db.exec(QStringLiteral("ALTER TABLE 客户表 ADD COLUMN 积分 REAL"));
             db.exec(QStringLiteral("ALTER TABLE 商品表 ADD COLUMN 套餐 TEXT"));
             db.exec(QStringLiteral("ALTER TABLE 销售记录明细表 ADD COLUMN 已过账 INTEGER"));
             // A customer with a balance, to show that dropping the column 余额 leaves the rest of
             // the row intact.
             db.exec(QStringLiteral("INSERT INTO 客户表(客户编号,客户名称,余额) VALUES('K1','张三',30)"));
         },
         [](UpgradeOldTest& t) {
             for (const char* table : {"库存表", "结存表", "供应商表"})
                 EXPECT_FALSE(t.db().tableExists(QString::fromUtf8(table))) << table;
             EXPECT_FALSE(t.hasColumn("客户表", "余额"));
             EXPECT_FALSE(t.hasColumn("客户表", "积分"));
             EXPECT_FALSE(t.hasColumn("商品表", "套餐"));
             EXPECT_FALSE(t.hasColumn("销售记录明细表", "已过账"));
             EXPECT_EQ(t.one(QStringLiteral("SELECT 客户名称 FROM 客户表 WHERE 客户编号='K1'")).toString(), QStringLiteral("张三"));
             // The column that beforeLedgers dropped is there again.
             EXPECT_TRUE(t.hasColumn("商品表", "辅助单位"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The framework has already called SetUp for the test and will call TearDown after it.
        // Calling them here in this order keeps the pairs whole and gives each case a new
        // database, free of the columns and rows of the case before.
        TearDown();
        SetUp();
        c.setup(db());
        // 总店 is the warehouse that the new variant rows of step L1 receive.
        Upgrade::run(db(), Upgrade::OldLayoutContext{QStringLiteral("总店")});
        c.check(*this);
        // The current layout stands again, whole.
        EXPECT_TRUE(hasColumn("销售记录明细表", "录入员"));
        EXPECT_TRUE(hasColumn("客户余额明细账", "单位名称"));
    }
}

TEST_F(UpgradeOldTest, DiscountPercentagesBecomeRates) {
    struct R {
        const char* in;
        bool trim;
        const char* out;
    };
    // Two digits and 100 are divided by 100 and written with two decimals, 90 giving 0.90. A
    // single digit, a text that is already a rate and an empty one come back unchanged, so
    // converting 0.95 a second time does no harm.
    const R rows[] = {{"95", true, "0.95"}, {"100", true, "1.00"}, {"9", true, "9"}, {"90", false, "0.90"},
                      {"0.95", true, "0.95"}, {"1", true, "1"}, {"", true, ""}};
    for (const R& r : rows)
        EXPECT_EQ(Upgrade::discountRate(QString::fromUtf8(r.in), r.trim), QString::fromUtf8(r.out)) << r.in;
}

TEST_F(UpgradeOldTest, ACurrentFileKeepsItsDataThroughTheOldSteps) {
    // The rows planted here hold just what the old steps would change in an old layout: step L5
    // would set this 0 to −1.
    x("INSERT INTO 调拨表(单号,有效) VALUES('DB1',0)");
    // Step N11 would put 10 × 2 = 20 in place of the 3 if it took this for an old layout.
    x("INSERT INTO 销售记录表(单号,已清款,已付金额,优惠金额,有效) VALUES('XS1',-1,3,1,0)");
    x("INSERT INTO 销售记录明细表(单号,实价,数量,进价) VALUES('XS1',10,2,0)");
    x("INSERT INTO 属性设置表(类别,下拉值) VALUES('订单摘要','批发')");
    // No column was dropped beforehand, so the probes find a current layout. No warehouse is
    // passed either.
    Upgrade::run(db());
    // A cancelled transfer stays cancelled; a settled sale keeps its amounts.
    EXPECT_EQ(one(QStringLiteral("SELECT 有效 FROM 调拨表")).toInt(), 0);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT 已付金额 FROM 销售记录表")).toDouble(), 3);
    EXPECT_EQ(one(QStringLiteral("SELECT 有效 FROM 销售记录表")).toInt(), 0);
    // A cost of 0 is left as it stands here; in the old layout it counts as missing.
    EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT 进价 FROM 销售记录明细表")).toDouble(), 0);
    // 订单摘要 is a name that the old steps rename, but in a current database it stays.
    EXPECT_EQ(one(QStringLiteral("SELECT 类别 FROM 属性设置表 WHERE 下拉值='批发'")).toString(), QStringLiteral("订单摘要"));
}

}  // namespace
