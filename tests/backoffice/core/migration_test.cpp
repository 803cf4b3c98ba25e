// Taking over an old data file: the conversion's results on the old shop of tests/support/oldshop.h,
// worked out by hand from that shop; the questions, the new file put in place and the old one kept
// unchanged; the login's question.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "backoffice/core/login.h"
#include "backoffice/core/loginform.h"
#include "backoffice/core/migration.h"
#include "backoffice/core/windows.h"
#include "backoffice_fixture.h"
#include "common/oldlayout.h"
#include "common/partners.h"
#include "common/stock.h"
#include "common/upgrade.h"
#include "fakemdbtools.h"
#include "oldshop.h"
#include "testserver.h"

namespace {

QByteArray digest(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class MigrationTest : public BackofficeTest {
protected:
    QString oldFile() const { return folder->file(QStringLiteral("old.mdb")); }

    // Converts the old shop on a connection of its own; the tests read it through `conv`.
    void convertOldShop(bool deleteBefore2013, const std::function<void(const Db&)>& before = {}) {
        OldShop::write(oldFile());
        conv = std::make_unique<Db>(QStringLiteral("converted"));
        ASSERT_TRUE(conv->openFile(oldFile()));
        if (before) before(*conv);
        Migration::Answers a;
        a.deleteBefore2013 = deleteBefore2013;
        ctx.now = QStringLiteral("2026-03-16 09:30:00");
        Migration::convert(*conv, a, ctx, [this](const QString& t) { progress << t; });
    }
    void TearDown() override {
        if (conv) conv->close();
        conv.reset();
        BackofficeTest::TearDown();
    }
    QVariant one(const QString& sql, const Params& p = {}) const { return conv->scalar(sql, p); }
    Row row(const QString& sql, const Params& p = {}) const {
        const QList<Row> r = conv->rows(sql, p);
        return r.isEmpty() ? Row{} : r.first();
    }

    // Stock per product and warehouse as the stock window reads it (the kept figures), and from the
    // lines; both must agree.
    QMap<QString, double> stock(const Db& db, bool fromLines) const {
        Stock::Grouping g;
        g.keys = {QStringLiteral("商品编号"), QStringLiteral("仓库")};
        g.fromLines = fromLines;
        QMap<QString, double> out;
        for (const QVariantMap& r : Stock::groupedRows(db, g)) {
            const double s = r.value(QStringLiteral("库存数")).toDouble();
            if (s != 0) out[r.value(QStringLiteral("商品编号")).toString() + QLatin1Char('@') + r.value(QStringLiteral("仓库")).toString()] += s;
        }
        return out;
    }

    void expectOldShopConverted(const Db& db, bool before2013Kept) {
        const auto q = [&](const char* sql) { return db.scalar(QString::fromUtf8(sql)); };
        // The old stock of each product in each warehouse; P3 had none and is gone.
        const QMap<QString, double> expected = {
            {"P1@总店", 30}, {"P1@分店", 5}, {"P2@总店", 15}, {"P4@分店", 7}};
        EXPECT_EQ(stock(db, false), expected);
        EXPECT_EQ(stock(db, true), expected);
        EXPECT_EQ(db.column(QStringLiteral("SELECT 商品编号 FROM 商品表 ORDER BY 商品编号")),
                  (QVariantList{"P1", "P2", "P4"}));
        // Partners: the customers with their opening points and balances, the supplier with a purchase.
        EXPECT_DOUBLE_EQ(q("SELECT 期初积分 FROM 客户表 WHERE 客户编号='K001'").toDouble(), 150);
        EXPECT_DOUBLE_EQ(q("SELECT 期初余额 FROM 客户表 WHERE 客户编号='K001'").toDouble(), 30);
        EXPECT_DOUBLE_EQ(q("SELECT 期初积分 FROM 客户表 WHERE 客户编号='K002'").toDouble(), 12);
        EXPECT_DOUBLE_EQ(q("SELECT 期初余额 FROM 客户表 WHERE 客户编号='K002'").toDouble(), 0);  // -5 → 0
        // Old sales are special-price: they earn no points, the old points are the opening ones.
        EXPECT_DOUBLE_EQ(PartnerPoints::raw(db, QStringLiteral("K001")), 150);
        EXPECT_DOUBLE_EQ(PartnerPoints::raw(db, QStringLiteral("K002")), 12);
        EXPECT_EQ(q("SELECT count(*) FROM 客户表").toInt(), 3);
        EXPECT_EQ(q("SELECT count(*) FROM 客户余额明细账 WHERE 单号='期初' AND 单位编号='K002'").toInt(), before2013Kept ? 1 : 0);
        EXPECT_EQ(q("SELECT count(*) FROM 销售记录表 WHERE 单号='XS0'").toInt(), before2013Kept ? 1 : 0);
        EXPECT_EQ(q("SELECT count(*) FROM 销售记录明细表 WHERE 单号='XS0'").toInt(), before2013Kept ? 1 : 0);
    }

    std::unique_ptr<Db> conv;
    Migration::Context ctx;
    QStringList progress;
};

TEST_F(MigrationTest, OldStockBecomesTheOpeningStockTaking2001) {
    convertOldShop(false);
    expectOldShopConverted(*conv, true);
    const Row h = row(QStringLiteral("SELECT * FROM 盘点记录表"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM 盘点记录表")).toInt(), 1);  // PD1 was emptied
    EXPECT_EQ(h.value("单号").toString(), QStringLiteral("2001"));
    EXPECT_EQ(h.value("盘点日期").toString(), QStringLiteral("2001-01-01"));
    EXPECT_EQ(h.value("盘点方法").toString(), QStringLiteral("期初调整"));
    EXPECT_EQ(h.value("盘点类别").toString(), QStringLiteral("期初调整"));
    EXPECT_EQ(h.value("盘点仓库").toString(), QStringLiteral("总店"));
    EXPECT_EQ(h.value("时间").toString(), QStringLiteral("2026-03-16 09:30:00"));
    EXPECT_EQ(h.value("有效").toInt(), -1);
    // Book figure: what the converted lines show (opening row + purchases − sales); counted: the old
    // stock; the difference makes up.
    struct L {
        const char* code;
        const char* warehouse;
        double book, counted, diff;
    };
    const L lines[] = {{"P1", "总店", 26, 30, 4}, {"P1", "分店", 0, 5, 5}, {"P2", "总店", 14, 15, 1}, {"P4", "分店", 0, 7, 7}};
    const QList<Row> got = conv->rows(QStringLiteral("SELECT * FROM 盘点明细记录表 ORDER BY 编号"));
    ASSERT_EQ(got.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].value("商品编号").toString(), QString::fromUtf8(lines[i].code));
        EXPECT_EQ(got[i].value("仓库").toString(), QString::fromUtf8(lines[i].warehouse));
        EXPECT_DOUBLE_EQ(got[i].value("帐面数").toDouble(), lines[i].book);
        EXPECT_DOUBLE_EQ(got[i].value("盘点数").toDouble(), lines[i].counted);
        EXPECT_DOUBLE_EQ(got[i].value("数量差").toDouble(), lines[i].diff);
        EXPECT_EQ(got[i].value("单号").toString(), QStringLiteral("2001"));
        EXPECT_EQ(got[i].value("日期").toString(), QStringLiteral("2001-01-01"));
        EXPECT_EQ(got[i].value("盘点类别").toString(), QStringLiteral("期初调整"));
        EXPECT_EQ(got[i].value("盘点备注").toString(), QStringLiteral("期初"));
        EXPECT_EQ(got[i].value("颜色").toString(), QStringLiteral(" "));
        EXPECT_EQ(got[i].value("有效").toInt(), -1);
    }
    EXPECT_EQ(got[0].value("品名").toString(), QStringLiteral("铅笔"));
    EXPECT_EQ(got[0].value("品牌").toString(), QStringLiteral("中华"));
    EXPECT_DOUBLE_EQ(got[0].value("进价").toDouble(), 5);
    EXPECT_DOUBLE_EQ(got[0].value("单价").toDouble(), 8);
    EXPECT_EQ(got[0].value("条码").toString(), QStringLiteral("6901"));
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_TRUE(progress.first().startsWith(QStringLiteral("操作进度：")));
}

TEST_F(MigrationTest, VariantsWarehousesAndTheDepartment) {
    convertOldShop(false);
    // The first warehouse of the pick list, and every list row a warehouse.
    EXPECT_EQ(ctx.userDepartment, QStringLiteral("总店"));
    EXPECT_EQ(conv->column(QStringLiteral("SELECT 仓库 FROM 仓库表 ORDER BY 编号")), (QVariantList{"总店", "分店"}));
    struct V {
        const char* code;
        double quantity;
        const char* warehouse;
        double cost;
    };
    // P1: the first of its two opening rows; P4: no opening row (its ledger row is a purchase);
    // P3's row stays although the product went.
    const V variants[] = {{"P1", 20, "总店", 5}, {"P2", 10, "总店", 2}, {"P3", 0, "总店", 4}, {"P4", 0, "总店", 3}};
    const QList<Row> got = conv->rows(QStringLiteral("SELECT * FROM 颜色尺码表 ORDER BY 编号"));
    ASSERT_EQ(got.size(), 4);  // the old table's row is gone
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].value("商品编号").toString(), QString::fromUtf8(variants[i].code));
        EXPECT_DOUBLE_EQ(got[i].value("期初数量").toDouble(), variants[i].quantity);
        EXPECT_EQ(got[i].value("期初仓库").toString(), QString::fromUtf8(variants[i].warehouse));
        EXPECT_DOUBLE_EQ(got[i].value("期初进价").toDouble(), variants[i].cost);
        EXPECT_EQ(got[i].value("颜色").toString(), QStringLiteral(" "));
        EXPECT_EQ(got[i].value("尺码").toString(), QStringLiteral(" "));
        EXPECT_EQ(got[i].value("批次").toString(), QStringLiteral(" "));
    }
    EXPECT_EQ(got[0].value("条码").toString(), QStringLiteral("6901"));
    // The stock documents were emptied; their counters start again.
    for (const char* t : {"调拨表", "调拨明细表", "拆装记录表", "拆装记录明细表"})
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(t))).toInt(), 0) << t;
}

TEST_F(MigrationTest, ReturnsSuppliersAndOpeningLedgerRows) {
    convertOldShop(false);
    // The return not tied to a sale is a sales header "T" + number; the other is not carried.
    const Row t = row(QStringLiteral("SELECT * FROM 销售记录表 WHERE 单号='TTH1'"));
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(t.value("仓库").toString(), QStringLiteral("分店"));
    EXPECT_EQ(t.value("客户编号").toString(), QStringLiteral("K001"));
    EXPECT_EQ(t.value("客户名称").toString(), QStringLiteral("张三"));
    EXPECT_EQ(t.value("时间").toString(), QStringLiteral("2013-05-01 11:00:00"));
    EXPECT_EQ(t.value("业务员").toString(), QStringLiteral("小王"));
    EXPECT_EQ(t.value("操作员").toString(), QStringLiteral("管理员"));
    EXPECT_EQ(t.value("日期").toString(), QStringLiteral("2013-05-01"));
    EXPECT_EQ(t.value("附加说明").toString(), QStringLiteral("坏了"));
    EXPECT_EQ(t.value("摘要").toString(), QStringLiteral("退货"));
    EXPECT_EQ(t.value("收款账户").toString(), QStringLiteral("现金"));
    EXPECT_EQ(t.value("有效").toInt(), -1);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM 销售记录表 WHERE 单号 LIKE 'T%'")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM 销售记录明细表 WHERE 单号='TTH1'")).toInt(), 0);

    // The supplier with a valid purchase is a partner "G" + code; the one without is not.
    const Row s = row(QStringLiteral("SELECT * FROM 客户表 WHERE 客户编号='GS01'"));
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(s.value("客户名称").toString(), QStringLiteral("华联文具"));
    EXPECT_EQ(s.value("客户类型").toString(), QStringLiteral("供应商"));
    EXPECT_EQ(s.value("联系方式").toString(), QStringLiteral("0571-1234"));
    EXPECT_EQ(s.value("价格类型").toString(), QStringLiteral("零售价"));
    EXPECT_DOUBLE_EQ(s.value("期初余额").toDouble(), 0);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM 客户表 WHERE 客户名称='无货商'")).toInt(), 0);
    // Every purchase carries the prefix, also the invalid one of the supplier not carried.
    EXPECT_EQ(conv->column(QStringLiteral("SELECT 商号 FROM 采购明细表 ORDER BY 单号")), (QVariantList{"GS01", "GS02"}));
    EXPECT_EQ(conv->column(QStringLiteral("SELECT 商号 FROM 采购明细记录表 ORDER BY 编号")), (QVariantList{"GS01", "GS01", "GS02"}));

    // What was paid: posted sales 75 − 30 owed; the valid purchase 100 − 40 owed.
    const Row c = row(QStringLiteral("SELECT * FROM 客户余额明细账 WHERE 单位编号='K001'"));
    EXPECT_EQ(c.value("单号").toString(), QStringLiteral("期初"));
    EXPECT_DOUBLE_EQ(c.value("付款金额").toDouble(), 45);
    EXPECT_EQ(c.value("付款日期").toString(), QStringLiteral("2010-01-02"));
    EXPECT_EQ(c.value("付款方式").toString(), QStringLiteral("现金"));
    EXPECT_EQ(c.value("单位名称").toString(), QStringLiteral("张三"));
    EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT 付款金额 FROM 客户余额明细账 WHERE 单位编号='K002'")).toDouble(), 0);
    const Row p = row(QStringLiteral("SELECT * FROM 供应商余额明细账"));
    EXPECT_EQ(p.value("单号").toString(), QStringLiteral("期初"));
    EXPECT_DOUBLE_EQ(p.value("付款金额").toDouble(), 60);
    EXPECT_EQ(p.value("单位编号").toString(), QStringLiteral("GS01"));
    EXPECT_EQ(p.value("单位名称").toString(), QStringLiteral("华联文具"));
    EXPECT_EQ(p.value("付款日期").toString(), QStringLiteral("2010-01-02"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM 供应商余额明细账")).toInt(), 1);
    // Balances as the partner windows compute them: the supplier is owed what JH1 still owed
    // (lines 100, paid 60); 张三: opening 30 + paid 45 − the lines of XS1 (80) and XS2 (20), whose
    // lines all count.
    EXPECT_DOUBLE_EQ(PartnerBalance::supplier(*conv, QStringLiteral("GS01")), -40);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(*conv, QStringLiteral("K001")), -25);

    // Sales found their customer's code by name; lines took name and code from their header.
    EXPECT_EQ(conv->column(QStringLiteral("SELECT 客户编号 FROM 销售记录表 WHERE 客户名称='张三' ORDER BY 单号")),
              (QVariantList{"K001", "K001", "K001"}));
    EXPECT_EQ(one(QStringLiteral("SELECT 客户编号 FROM 销售记录明细表 WHERE 单号='XS1'")).toString(), QStringLiteral("K001"));
    // A sale counts when it was posted; its lines took their header's account.
    EXPECT_EQ(one(QStringLiteral("SELECT 有效 FROM 销售记录表 WHERE 单号='XS2'")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("SELECT 有效 FROM 销售记录表 WHERE 单号='XS1'")).toInt(), -1);
    EXPECT_EQ(one(QStringLiteral("SELECT 付款方式 FROM 销售记录明细表 WHERE 单号='XS2'")).toString(), QStringLiteral("银行"));
    // The upgrade ran on top: discounts are rates, the old tables and columns are gone.
    EXPECT_EQ(one(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别='会员打折'")).toString(), QStringLiteral("0.95"));
    EXPECT_EQ(one(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别='最低打折'")).toString(), QStringLiteral("0.90"));
    for (const char* table : {"库存表", "库存明细账", "供应商表", "退货明细记录", "退货明细记录表", "结存表", "钱流明细账"})
        EXPECT_FALSE(conv->tableExists(QString::fromUtf8(table))) << table;
    for (const char* col : {"余额", "积分"}) EXPECT_FALSE(conv->columns(QStringLiteral("客户表")).contains(QString::fromUtf8(col)));
    EXPECT_FALSE(conv->columns(QStringLiteral("销售记录表")).contains(QStringLiteral("已过账")));
    EXPECT_TRUE(conv->checkopensql(QStringLiteral("SELECT 尺码 FROM 款式表")));
    EXPECT_TRUE(conv->checkopensql(QStringLiteral("SELECT 售后提醒 FROM 商品表")));
}

TEST_F(MigrationTest, AnsweringYesToThe2013QuestionRemovesOlderDocuments) {
    convertOldShop(true);
    expectOldShopConverted(*conv, false);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM 销售记录表 WHERE 单号 IN ('XS1','XS2')")).toInt(), 2);
}

TEST_F(MigrationTest, WithoutAWarehouseListTheFirstUsersDepartmentAndLongNamesCut) {
    // 30 characters, 60 bytes in GBK: the stock-taking line keeps the first 50 bytes.
    const QString longName = QString(30, QChar(0x7b14));  // 笔
    convertOldShop(false, [&](const Db& db) {
        db.exec(QStringLiteral("DELETE FROM 属性设置表 WHERE 类别='仓库'"));
        db.exec(QStringLiteral("UPDATE 库存表 SET 品名=:n WHERE 商品编号='P4'"), {{"n", longName}});
    });
    EXPECT_EQ(ctx.userDepartment, QStringLiteral("分店"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM 仓库表")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("SELECT 期初仓库 FROM 颜色尺码表 WHERE 商品编号='P4'")).toString(), QStringLiteral("分店"));
    EXPECT_EQ(one(QStringLiteral("SELECT 品名 FROM 盘点明细记录表 WHERE 商品编号='P4'")).toString(), QString(25, QChar(0x7b14)));
    // P4's variant now opens in 分店 with 0; the old 7 there still comes out.
    EXPECT_EQ(stock(*conv, false).value(QStringLiteral("P4@分店")), 7);
}

TEST_F(MigrationTest, NoWarehouseAnywhereLeavesTheWarehouseEmpty) {
    convertOldShop(false, [](const Db& db) {
        db.exec(QStringLiteral("DELETE FROM 属性设置表 WHERE 类别='仓库'"));
        db.exec(QStringLiteral("UPDATE 员工资料表 SET 部门=''"));
    });
    EXPECT_EQ(ctx.userDepartment, QString());
    EXPECT_EQ(one(QStringLiteral("SELECT 期初仓库 FROM 颜色尺码表 WHERE 商品编号='P3'")).toString(), QString());
    EXPECT_EQ(one(QStringLiteral("SELECT 盘点仓库 FROM 盘点记录表")).toString(), QString());
}

TEST_F(MigrationTest, TheUpgradeRunAgainChangesNothing) {
    convertOldShop(false);
    const auto counts = [&] {
        QStringList c;
        // The kept stock folds its pending changes when it likes: its own tables are left out.
        for (const QVariant& t : conv->column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                               "AND name NOT LIKE '当前库存%' ORDER BY name")))
            c << t.toString() + QLatin1Char('=') + one(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.toString())).toString();
        return c;
    };
    const QStringList before = counts();
    Upgrade::run(*conv);
    EXPECT_EQ(counts().join(QLatin1Char(' ')), before.join(QLatin1Char(' ')));
    expectOldShopConverted(*conv, true);
}

// The whole command: old file in place, questions answered, new file in place, old one kept.
class MigrationRun : public MigrationTest {
protected:
    void SetUp() override {
        MigrationTest::SetUp();
        SKIP_ON_SERVER("the command puts a converted file in place of data/data.mdb, which a shop on a server does not use");
        Db::main().close();
        data = folder->file(QStringLiteral("data/data.mdb"));
        for (const char* s : {"", "-wal", "-shm"}) QFile::remove(data + QLatin1String(s));
    }
    QString data;
};

TEST_F(MigrationRun, YesYesNoPutsTheConvertedFileInPlaceAndKeepsTheOldOne) {
    OldShop::write(data);
    const QByteArray before = digest(data);
    EXPECT_EQ(OldLayout::detect(data), OldLayout::Kind::OldSqlite);
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::No);
    QString kept;
    QStringList shown;
    ASSERT_EQ(Migration::run(data, [&](const QString& t) { shown << t; }, &kept), Migration::Outcome::Done);
    const QStringList texts = msg->texts();
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[0], Migration::firstConfirmation());
    EXPECT_EQ(texts[1], Migration::secondConfirmation());
    EXPECT_EQ(texts[2], Migration::before2013Question());
    EXPECT_TRUE(texts.last().startsWith(Migration::doneMessage()));
    EXPECT_EQ(msg->shown()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(msg->shown()[0].buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(kept, folder->file(QStringLiteral("data/转换前的数据.mdb")));
    EXPECT_EQ(digest(kept), before);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral(".转换中")));
    EXPECT_EQ(OldLayout::detect(data), OldLayout::Kind::None);
    EXPECT_TRUE(shown.contains(QStringLiteral("操作进度：更新调整数据库")));
    EXPECT_TRUE(shown.contains(QStringLiteral("操作进度：客户 2/2")));
    ASSERT_TRUE(Db::main().openFile(data));
    expectOldShopConverted(Db::main(), true);
}

TEST_F(MigrationRun, AnAccessFileIsReadThroughMdbtoolsAndConvertedAlike) {
    // The Access file stands for the old shop; the commands answer from its SQLite twin.
    const QString twin = folder->file(QStringLiteral("twin.db"));
    OldShop::write(twin);
    QByteArray access(2048, '\0');
    access.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    folder->write(QStringLiteral("data/data.mdb"), access);
    EXPECT_EQ(OldLayout::detect(data), OldLayout::Kind::Access);
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::Yes);
    QStringList calls;
    QString kept;
    ASSERT_EQ(Migration::run(data, {}, &kept, FakeMdbTools::runner(twin, &calls)), Migration::Outcome::Done)
        << msg->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(digest(kept), QCryptographicHash::hash(access, QCryptographicHash::Sha256));
    ASSERT_TRUE(Db::main().openFile(data));
    expectOldShopConverted(Db::main(), false);
    // Dates at midnight are dates; booleans are -1.
    EXPECT_EQ(Db::main().scalar(QStringLiteral("SELECT 日期 FROM 销售记录表 WHERE 单号='XS1'")).toString(), QStringLiteral("2013-04-01"));
    EXPECT_EQ(Db::main().scalar(QStringLiteral("SELECT 可登录 FROM 员工资料表 WHERE ID=1")).toInt(), -1);
    EXPECT_TRUE(calls.first().startsWith(QStringLiteral("mdb-tables -1 ")));
}

TEST_F(MigrationRun, TheStartLeavesAnOldFileClosedAndUntouched) {
    OldShop::write(data);
    const QByteArray before = digest(data);
    EXPECT_TRUE(startDatabase());
    EXPECT_FALSE(Db::main().isOpen());
    EXPECT_EQ(digest(data), before);
    EXPECT_TRUE(msg->texts().isEmpty());
}

TEST_F(MigrationRun, NoToAConfirmationChangesNothing) {
    OldShop::write(data);
    const QByteArray before = digest(data);
    for (int no = 0; no < 2; ++no) {
        msg->clear();
        if (no == 1) msg->answer(Msg::Answer::Yes);
        msg->answer(Msg::Answer::No);
        EXPECT_EQ(Migration::run(data), Migration::Outcome::Declined);
        EXPECT_EQ(msg->texts().size(), no + 1);
        EXPECT_EQ(digest(data), before);
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral(".转换中")));
        EXPECT_FALSE(QFileInfo::exists(folder->file(QStringLiteral("data/转换前的数据.mdb"))));
    }
}

TEST_F(MigrationRun, AFailureLeavesTheOldFileInPlaceAndNoHalfFile) {
    OldShop::write(data);
    {
        // A register without names: the conversion stops at the customers.
        Db d(QStringLiteral("spoil"));
        ASSERT_TRUE(d.openFile(data));
        d.exec(QStringLiteral("ALTER TABLE 客户表 DROP COLUMN 客户名称"));
    }
    const QByteArray before = digest(data);
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::No);
    EXPECT_EQ(Migration::run(data), Migration::Outcome::Failed);
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("数据转换没有完成，原来的数据文件没有改动。"))) << msg->lastText().toStdString();
    EXPECT_FALSE(msg->lastText().contains(QStringLiteral("no such column")) &&
                 !msg->lastText().contains(DbError::technicalLabel()));
    EXPECT_EQ(digest(data), before);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral(".转换中")));
    EXPECT_EQ(OldLayout::detect(data), OldLayout::Kind::OldSqlite);
}

TEST_F(MigrationRun, TheLoginAsksAndEndsTheProgramOnceConverted) {
    OldShop::write(data);
    TLoginForm& login = LoginForm();
    msg->answer(Msg::Answer::Yes);  // the login's question
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::No);
    EXPECT_FALSE(login.FormCreate());
    EXPECT_EQ(msg->texts().first(), Migration::loginQuestion());
    EXPECT_EQ(msg->shown().first().icon, Msg::Icon::Question);
    EXPECT_EQ(OldLayout::detect(data), OldLayout::Kind::None);
    EXPECT_TRUE(QFileInfo::exists(folder->file(QStringLiteral("data/转换前的数据.mdb"))));
}

TEST_F(MigrationRun, TheLoginLeftWithoutConversionCannotLogIn) {
    OldShop::write(data);
    const QByteArray before = digest(data);
    TLoginForm& login = LoginForm();
    msg->answer(Msg::Answer::No);
    EXPECT_TRUE(login.FormCreate());
    EXPECT_EQ(msg->texts(), QStringList{Migration::loginQuestion()});
    EXPECT_EQ(login.RzLabel1->text(), QStringLiteral("加载中..."));
    EXPECT_EQ(digest(data), before);
}

}  // namespace

namespace {
// An old file picked as another data file is refused: opened as it is, the upgrade would drop its
// old tables before their data was carried over.
TEST_F(MigrationTest, AnOldFileChosenAsAnotherDataFileIsRefusedUntouched) {
    useTestKeyFile();
    TLoginForm& login = LoginForm();
    ASSERT_TRUE(login.FormCreate());
    login.FormShow();
    login.Edit2->setText("594");
    const QString other = folder->file(QStringLiteral("data/旧账.mdb"));
    OldShop::write(other);
    const QByteArray before = digest(other);
    const QString box = login.RzButtonEdit1->text();
    if (db().isServer()) msg->answer(Msg::Answer::Yes);  // leave the server for a file
    msg->answerFile(other);
    login.RzButtonEdit1ButtonClick();
    EXPECT_TRUE(msg->lastText().contains(QStringLiteral("是旧版本的数据库，不能直接使用。"))) << msg->lastText().toStdString();
    EXPECT_EQ(digest(other), before);
    EXPECT_EQ(login.RzButtonEdit1->text(), box);
    if (db().isServer()) {
        EXPECT_TRUE(Db::main().isServer());
    } else {
        EXPECT_EQ(QFileInfo(Db::main().path()).fileName(), QStringLiteral("data.mdb"));
        EXPECT_EQ(box, QStringLiteral("data/data.mdb"));
    }
}
}  // namespace
