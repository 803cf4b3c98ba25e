// The kept stock (当前库存表) against the lines it stands for: every kind of change, through the
// product services and through plain SQL on each line table, must leave it equal to the union.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include <memory>
#include <csignal>

#include "common/dbini.h"
#include "common/product.h"
#include "common/schema.h"
#include "common/stock.h"
#include "common/upgrade.h"
#include "fixture.h"
#include "shop.h"
#include "keptstock.h"
#include "testserver.h"

namespace {

using namespace KeptStock;

// One shop changed step by step; after every step the kept figures equal the lines.
TEST_F(KeptStockTest, EveryKindOfChangeKeepsTheFiguresEqualToTheLines) {
    const auto line = [](const char* tableAndColumns, const char* values) {
        return QStringLiteral("INSERT INTO %1 VALUES %2").arg(QString::fromUtf8(tableAndColumns), QString::fromUtf8(values));
    };
    const char* purchase = "采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,实价,仓库,有效,时间,短日期)";
    const char* sale = "销售记录明细表(商品编号,颜色,尺码,条码,批次,数量,进价,发货仓库,有效,时间,短日期)";
    const char* take = "盘点明细记录表(商品编号,颜色,尺码,条码,批次,帐面数,盘点数,数量差,仓库,有效,时间,日期)";
    const char* transfer = "调拨明细表(商品编号,颜色,尺码,条码,批次,调拨数,来源仓库,目标仓库,有效,时间,日期)";
    const char* assembly = "拆装记录明细表(拆装类别,商品编号,颜色,尺码,条码,批次,数量,仓库,时间,日期)";
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        // Through the product services.
        {"new product with opening rows", [&] {
             Product::Record r;
             r.code = QStringLiteral("P3");
             r.pinming = QStringLiteral("裤子");
             QList<Product::Variant> vs{variant("P3", "红", "A", 10), variant("P3", "红", "B", 4), variant("P3", "白", "A", 1, "")};
             ASSERT_EQ(Product::insert(db(), r, vs), Product::SaveResult::Saved);
         }},
        {"variants added", [&] {
             QList<Product::Variant> vs{variant("P1", "红", "A", 10), variant("P1", "红", "A", 5), variant("p1", "红", "A", 7)};
             Product::addVariants(db(), vs);
         }},
        // Plain SQL on each line table.
        {"purchase lines, valid and not", [&] {
             sql(line(purchase, "('P1','红','L','690',' ',5,2,'A',-1,'2026-03-01','2026-03-01'),"
                                "('P1','红','L','690',' ',50,2,'A',0,'2026-03-01','2026-03-01'),"
                                "('P1','红','L','690',' ',60,2,'A',NULL,'2026-03-01','2026-03-01'),"
                                "('P3','白','L','690','',2,2,'A',-1,'2026-03-01','2026-03-01')"));
         }},
        {"sale lines and a return", [&] {
             sql(line(sale, "('P1','红','L','690',' ',3,2,'A',-1,'2026-03-02','2026-03-02'),"
                            "('P1','红','L','690',' ',-1,2,'A',-1,'2026-03-02','2026-03-02'),"
                            "('P3','红','L','690',' ',1,2,'B',-1,'2026-03-02','2026-03-02')"));
         }},
        {"stock-taking lines", [&] {
             sql(line(take, "('P1','红','L','690',' ',8,6,-2,'A',-1,'2026-03-03','2026-03-03'),"
                            "('P1','红','L','690',' ',8,9,1,'A',0,'2026-03-03','2026-03-03')"));
         }},
        {"transfers, one within a warehouse", [&] {
             sql(line(transfer, "('P1','红','L','690',' ',2,'A','B',-1,'2026-03-04','2026-03-04'),"
                                "('P1','红','L','690',' ',3,'A','A',-1,'2026-03-04','2026-03-04'),"
                                "('P1','红','L','690',' ',9,'A','C',0,'2026-03-04','2026-03-04')"));
         }},
        {"assembly kinds", [&] {
             sql(line(assembly, "('拆开','P1','红','L','690',' ',4,'A','2026-03-05','2026-03-05'),"
                                "('生成','P1','红','L','690',' ',1,'A','2026-03-05','2026-03-05'),"
                                "('其它','P1','红','L','690',' ',100,'A','2026-03-05','2026-03-05')"));
         }},
        {"letter-case variants of a code, a code missing from the catalogue", [&] {
             sql(line(purchase, "('p1','红','L','690',' ',11,2,'A',-1,'2026-03-01','2026-03-01'),"
                                "('GONE','红','L','690',' ',12,2,'A',-1,'2026-03-01','2026-03-01')"));
             sql(line(sale, "('P2','红','L','690',' ',1,2,'A',-1,'2026-03-02','2026-03-02'),"
                            "('p2','红','L','690',' ',1,2,'A',-1,'2026-03-02','2026-03-02')"));
         }},
        {"empty variant keys: null, '' and ' '", [&] {
             sql(line(purchase, "('P2',NULL,NULL,NULL,NULL,1,2,NULL,-1,'2026-03-01','2026-03-01'),"
                                "('P2','','','','',2,2,'',-1,'2026-03-01','2026-03-01'),"
                                "('P2',' ',' ',' ',' ',4,2,' ',-1,'2026-03-01','2026-03-01'),"
                                "(NULL,'红','L','690',' ',8,2,'A',-1,'2026-03-01','2026-03-01')"));
             sql(line(transfer, "('P2',NULL,NULL,NULL,NULL,1,NULL,'',-1,'2026-03-04','2026-03-04')"));
         }},
        {"lines without a quantity", [&] {
             sql(line(sale, "('P2','蓝','L','690',' ',NULL,2,'A',-1,'2026-03-02','2026-03-02')"));
             sql(line(assembly, "('生成','P2','蓝','L','690',' ',NULL,'B','2026-03-05','2026-03-05')"));
         }},
        {"validity off", [&] {
             sql(QStringLiteral("UPDATE 销售记录明细表 SET 有效=0 WHERE 数量=3"));
             sql(QStringLiteral("UPDATE 调拨明细表 SET 有效=0 WHERE 调拨数=2"));
         }},
        {"validity on", [&] {
             sql(QStringLiteral("UPDATE 采购明细记录表 SET 有效=-1 WHERE 有效=0 OR 有效 IS NULL"));
             sql(QStringLiteral("UPDATE 调拨明细表 SET 有效=-1"));
             sql(QStringLiteral("UPDATE 盘点明细记录表 SET 有效=-1"));
         }},
        {"quantities", [&] {
             sql(QStringLiteral("UPDATE 采购明细记录表 SET 数量=数量+0.25"));
             sql(QStringLiteral("UPDATE 盘点明细记录表 SET 数量差=-3 WHERE 数量差=-2"));
             sql(QStringLiteral("UPDATE 调拨明细表 SET 调拨数=调拨数*2"));
             sql(QStringLiteral("UPDATE 颜色尺码表 SET 期初数量=期初数量-1.5"));
             sql(QStringLiteral("UPDATE 拆装记录明细表 SET 数量=7 WHERE 拆装类别='拆开'"));
         }},
        {"warehouses of lines", [&] {
             sql(QStringLiteral("UPDATE 销售记录明细表 SET 发货仓库='B' WHERE 数量=-1"));
             sql(QStringLiteral("UPDATE 调拨明细表 SET 目标仓库='C' WHERE 目标仓库='B'"));
             sql(QStringLiteral("UPDATE 调拨明细表 SET 来源仓库='B' WHERE 来源仓库='A' AND 目标仓库='A'"));
             sql(QStringLiteral("UPDATE 颜色尺码表 SET 期初仓库='C' WHERE 颜色='白'"));
         }},
        {"variant keys and codes of lines", [&] {
             sql(QStringLiteral("UPDATE 采购明细记录表 SET 颜色='黑' WHERE 数量>5"));
             sql(QStringLiteral("UPDATE 销售记录明细表 SET 商品编号='p1' WHERE 商品编号='P1' AND 数量<0"));
             sql(QStringLiteral("UPDATE 盘点明细记录表 SET 批次=NULL"));
             sql(QStringLiteral("UPDATE 拆装记录明细表 SET 尺码='XL', 条码='' WHERE 拆装类别='生成'"));
             sql(QStringLiteral("UPDATE 颜色尺码表 SET 条码=NULL WHERE 商品编号='p1'"));
         }},
        {"assembly kind changed", [&] {
             sql(QStringLiteral("UPDATE 拆装记录明细表 SET 拆装类别='生成' WHERE 拆装类别='拆开'"));
             sql(QStringLiteral("UPDATE 拆装记录明细表 SET 拆装类别='拆开' WHERE 拆装类别='其它'"));
             sql(QStringLiteral("UPDATE 拆装记录明细表 SET 拆装类别=NULL WHERE 数量 IS NULL"));
         }},
        {"several columns at once, and columns that move nothing", [&] {
             sql(QStringLiteral("UPDATE 采购明细记录表 SET 有效=0, 数量=99, 仓库='Z' WHERE 颜色='黑'"));
             sql(QStringLiteral("UPDATE 销售记录明细表 SET 上传=-1, 备注='x'"));
         }},
        {"a warehouse renamed everywhere", [&] {
             Db::Transaction t(db());
             sql(QStringLiteral("UPDATE 仓库表 SET 仓库='总仓' WHERE 仓库='A'"));
             sql(QStringLiteral("UPDATE 颜色尺码表 SET 期初仓库='总仓' WHERE 期初仓库='A'"));
             sql(QStringLiteral("UPDATE 采购明细记录表 SET 仓库='总仓' WHERE 仓库='A'"));
             sql(QStringLiteral("UPDATE 销售记录明细表 SET 发货仓库='总仓' WHERE 发货仓库='A'"));
             sql(QStringLiteral("UPDATE 盘点明细记录表 SET 仓库='总仓' WHERE 仓库='A'"));
             sql(QStringLiteral("UPDATE 调拨明细表 SET 来源仓库='总仓' WHERE 来源仓库='A'"));
             sql(QStringLiteral("UPDATE 调拨明细表 SET 目标仓库='总仓' WHERE 目标仓库='A'"));
             sql(QStringLiteral("UPDATE 拆装记录明细表 SET 仓库='总仓' WHERE 仓库='A'"));
             t.commit();
         }},
        {"a product renamed through the product edit (lines follow)", [&] {
             Product::Record r = *Product::find(db(), QStringLiteral("P3"));
             r.code = QStringLiteral("P9");
             QList<Product::VariantEdit> edits;
             for (const Product::Variant& v : Product::variants(db(), QStringLiteral("P3"))) {
                 Product::VariantEdit e;
                 e.row = v;
                 e.row.code = QStringLiteral("P9");
                 edits << e;
             }
             ASSERT_EQ(Product::saveEdit(db(), QStringLiteral("P3"), r, edits), Product::SaveResult::Saved);
         }},
        {"a variant renamed in the product edit", [&] {
             Product::Record r = *Product::find(db(), QStringLiteral("P9"));
             QList<Product::VariantEdit> edits;
             for (const Product::Variant& v : Product::variants(db(), QStringLiteral("P9"))) {
                 Product::VariantEdit e;
                 e.row = v;
                 if (v.yanse == QStringLiteral("红")) {
                     e.renamedFrom = v.key();
                     e.row.yanse = QStringLiteral("粉");
                 }
                 edits << e;
             }
             ASSERT_EQ(Product::saveEdit(db(), QStringLiteral("P9"), r, edits), Product::SaveResult::Saved);
         }},
        {"a variant renamed across the lines", [&] {
             Product::renameVariant(db(), QStringLiteral("P1"),
                                    {QStringLiteral("P1"), QStringLiteral("红"), QStringLiteral("L"), QStringLiteral("690"), QStringLiteral(" ")},
                                    {QStringLiteral("P1"), QStringLiteral("绿"), QStringLiteral("L"), QStringLiteral("690"), QStringLiteral(" ")});
         }},
        {"a product renamed by plain SQL (the lines keep the old code)", [&] {
             sql(QStringLiteral("UPDATE 商品表 SET 商品编号='P2X' WHERE 商品编号='P2'"));
         }},
        {"a row replaced in place", [&] {
             const qint64 id = db().scalar(QStringLiteral("SELECT min(编号) FROM 销售记录明细表 WHERE 有效=-1")).toLongLong();
             // The server's way to write a row over the one of its number.
             db().exec(TestServer::active()
                           ? QStringLiteral("INSERT INTO 销售记录明细表(编号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                                            "VALUES(:id,'P1','绿','L','690',' ',30,'B',-1) ON CONFLICT (编号) DO UPDATE SET "
                                            "商品编号=excluded.商品编号, 颜色=excluded.颜色, 尺码=excluded.尺码, 条码=excluded.条码, "
                                            "批次=excluded.批次, 数量=excluded.数量, 发货仓库=excluded.发货仓库, 有效=excluded.有效")
                           : QStringLiteral("INSERT OR REPLACE INTO 销售记录明细表(编号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                                            "VALUES(:id,'P1','绿','L','690',' ',30,'B',-1)"),
                       {{"id", id}});
         }},
        {"a save rolled back", [&] {
             Db::Transaction t(db());
             sql(line(purchase, "('P1','绿','L','690',' ',500,2,'B',-1,'2026-03-01','2026-03-01')"));
             sql(QStringLiteral("DELETE FROM 颜色尺码表"));
         }},
        {"a product removed", [&] { Product::remove(db(), QStringLiteral("P9")); }},
        {"lines deleted", [&] {
             sql(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 数量 < 3"));
             sql(QStringLiteral("DELETE FROM 调拨明细表 WHERE 来源仓库='B'"));
             sql(QStringLiteral("DELETE FROM 拆装记录明细表 WHERE 拆装类别='生成'"));
             sql(QStringLiteral("DELETE FROM 盘点明细记录表"));
         }},
        {"everything deleted", [&] {
             for (const char* t : {"颜色尺码表", "采购明细记录表", "销售记录明细表", "盘点明细记录表", "调拨明细表", "拆装记录明细表"})
                 sql(QStringLiteral("DELETE FROM ") + QString::fromUtf8(t));
         }},
    };
    for (const auto& s : steps) {
        s.change();
        expectKeptEqualsLines(s.what);
        if (HasFailure()) return;  // the first step that breaks tells the most
    }
    EXPECT_TRUE(keptRows(db()).isEmpty());
}

// Adding and taking away fractions many times leaves no drift the readers would show.
TEST_F(KeptStockTest, ManySmallChangesLeaveNoDrift) {
    Db::Transaction t(db());
    for (int i = 0; i < 300; ++i) {
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 0.1,
                              .warehouse = "A"});
        if (i % 3 == 0) db().exec(QStringLiteral("UPDATE 销售记录明细表 SET 数量=0.3 WHERE 编号=(SELECT max(编号) FROM 销售记录明细表)"));
    }
    db().exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 编号 % 2 = 0"));
    t.commit();
    expectKeptEqualsLines("fractions");
    EXPECT_EQ(Stock::checkKept(db(), QStringLiteral("管理员")).differences, 0);
}

// Every value a kept row can hold comes back from the kept rows as it went in.
TEST_F(KeptStockTest, KeptRowsKeepEveryValue) {
    Db::Transaction t(db());
    // More distinct values than a product usually has (40 batches), fractions and negative sums,
    // an integer beyond a double's exact range, a number and the text of it.
    for (int i = 0; i < 40; ++i)
        db().exec(QStringLiteral("INSERT INTO 采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,仓库,有效) VALUES('P1','红','L','690',:b,:q,:w,-1)"),
                  {{"b", QStringLiteral("B%1").arg(i)}, {"q", i % 3 == 0 ? -(i + 0.125) : i + 0.1}, {"w", i % 2 ? QStringLiteral("A") : QStringLiteral("B")}});
    // (the server's columns are text: a number is stored as its text there)
    sql(TestServer::active()
            ? QStringLiteral("INSERT INTO 采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,仓库,有效) VALUES"
                             "('P2','9007199254740993','5','5',NULL,1e15,'A',-1),('P2','9007199254740993','5.0','5',' ',-0.0,'A',-1),"
                             "('P2','红','L','690',' ',123456.789,'A',-1),('P2','红','L','690',' ',-123456.789,'A',-1)")
            : QStringLiteral("INSERT INTO 采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,仓库,有效) VALUES"
                             "('P2',9007199254740993,5,'5',NULL,1e15,'A',-1),('P2',9007199254740993,'5',5,' ',-0.0,'A',-1),"
                             "('P2','红','L','690',' ',123456.789,'A',-1),('P2','红','L','690',' ',-123456.789,'A',-1)"));
    t.commit();
    Stock::foldPending(db());
    expectCheckFindsNothing("folded");
    EXPECT_EQ(wholeShop(false), wholeShop(true));
    EXPECT_EQ(wholeShop(false, QStringLiteral("A")), wholeShop(true, QStringLiteral("A")));
}

}  // namespace
