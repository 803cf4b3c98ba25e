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
#include "testserver.h"

namespace {

// A cell as text with its stored type, so '' , ' ', null, 5 and '5' stay apart.
QString cell(const QVariant& v, const QString& type) {
    if (type == QStringLiteral("null")) return QStringLiteral("null");
    if (type == QStringLiteral("real") || type == QStringLiteral("integer"))
        return QStringLiteral("n:") + QString::number(DbValue::money(v.toDouble()), 'f', 4);
    return type + QLatin1Char(':') + v.toString();
}

QStringList table(const Db& db, const QString& sql) {
    QSqlQuery q = db.exec(sql);
    const int n = q.record().count();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < n / 2; ++i) cells << cell(q.value(2 * i), q.value(2 * i + 1).toString());
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

const char* const kKeys[] = {"商品编号", "颜色", "尺码", "条码", "批次", "仓库"};
const char* const kSums[] = {"期初数量", "进货数量", "销售数量", "盘点数量差", "调出数量", "调入数量", "拆开数量", "生成数量"};
const char* const kUnionColumns[] = {"期初数", "进货数", "销售数", "数量差", "调出", "调入", "拆开", "生成"};

// A code's letter case tells no product apart: codes are compared in lower case.
QString keyCell(const QString& k, const QString& value) {
    if (TestServer::active()) return k == QStringLiteral("商品编号") ? QStringLiteral("lower(%1)").arg(value) : value;
    return k == QStringLiteral("商品编号") ? QStringLiteral("CASE WHEN typeof(%1)='text' THEN lower(%1) ELSE %1 END").arg(value) : value;
}

// The stored type of a value: the server's keys are text or null.
QString typeOf(const QString& value) {
    return TestServer::active() ? QStringLiteral("CASE WHEN %1 IS NULL THEN 'null' ELSE 'text' END").arg(value)
                                : QStringLiteral("typeof(%1)").arg(value);
}

// Every kept figure: keys, sums and the number of lines, the kept row and its pending changes
// added up (a key they bring to 0 lines is gone).
QStringList keptRows(const Db& db) {
    if (TestServer::active()) {
        // One row per key, nothing pending.
        QStringList cols;
        for (const char* k : kKeys) {
            const QString key = QString::fromUtf8(k);
            cols << QStringLiteral("%1, %2").arg(keyCell(key, key), typeOf(key));
        }
        for (const char* s : kSums) cols << QStringLiteral("%1, 'real'").arg(QString::fromUtf8(s));
        cols << QStringLiteral("行数, 'integer'");
        return table(db, QStringLiteral("SELECT %1 FROM 当前库存表").arg(cols.join(QStringLiteral(", "))));
    }
    QStringList cols, keys, inner;
    for (const char* k : kKeys) {
        const QString key = QString::fromUtf8(k), value = Stock::keyColumn(key);
        cols << QStringLiteral("%1, typeof(%2)").arg(keyCell(key, value), value);
        keys << (key == QStringLiteral("商品编号") ? QStringLiteral("商品编号 COLLATE NOCASE") : key);
        inner << key;
    }
    for (const char* s : kSums) {
        cols << QStringLiteral("sum(%1), 'real'").arg(QString::fromUtf8(s));
        inner << QString::fromUtf8(s);
    }
    cols << QStringLiteral("sum(行数), 'integer'");
    inner << QStringLiteral("行数");
    return table(db, QStringLiteral("SELECT %1 FROM (SELECT %2 FROM 当前库存表 UNION ALL SELECT %2 FROM 当前库存变动) "
                                    "GROUP BY %3 HAVING sum(行数) <> 0")
                         .arg(cols.join(QStringLiteral(", ")), inner.join(QStringLiteral(", ")), keys.join(QStringLiteral(", "))));
}

qint64 pendingRows(const Db& db) {
    if (TestServer::active()) return 0;  // the server's triggers write the kept rows themselves
    return db.scalar(QStringLiteral("SELECT count(*) FROM 当前库存变动")).toLongLong();
}

// The same from the lines, by the stock union itself (every code, as the kept table holds them:
// one row for the spellings of a code).
QStringList unionRows(const Db& db) {
    QStringList cols, keys;
    const bool server = TestServer::active();
    for (const char* k : kKeys) {
        const QString key = QString::fromUtf8(k);
        // (the server groups by what it selects)
        cols << QStringLiteral("%1, %2").arg(keyCell(key, key), typeOf(server ? keyCell(key, key) : key));
        keys << (key == QStringLiteral("商品编号") ? (server ? keyCell(key, key) : QStringLiteral("商品编号 COLLATE NOCASE")) : key);
    }
    for (const char* s : kUnionColumns) cols << QStringLiteral("coalesce(sum(%1),0), 'real'").arg(QString::fromUtf8(s));
    cols << QStringLiteral("count(*), 'integer'");
    return table(db, QStringLiteral("SELECT %1 FROM (%2) AS u GROUP BY %3")
                         .arg(cols.join(QStringLiteral(", ")), Stock::unionSql(), keys.join(QStringLiteral(", "))));
}

class KeptStockTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        for (const char* code : {"P1", "P2", "p1"})
            Shop::product(db(), {.code = code, .name = "衬衫", .cost = 2, .retail = 3});
    }
    void sql(const QString& statement) const { db().exec(statement); }

    // The kept rows equal the union's groups, and every reader gives what the lines give: with
    // the changes still pending, and again once they are folded into the kept rows.
    void expectKeptEqualsLines(const std::string& what) const {
        expectReadersEqualLines(what + " (pending " + std::to_string(pendingRows(db())) + ")");
        expectCheckFindsNothing(what + " (pending)");
        Stock::foldPending(db());
        EXPECT_EQ(pendingRows(db()), 0) << what;
        expectReadersEqualLines(what + " (folded)");
        expectCheckFindsNothing(what + " (folded)");
    }

    void expectCheckFindsNothing(const std::string& what) const {
        const Stock::CheckResult r = Stock::checkKept(db(), QString());
        EXPECT_EQ(r.differences, 0) << what;
        EXPECT_FALSE(r.rebuilt) << what;
    }

    // Every variant in every warehouse (or in one), in memory, as text rows.
    QStringList wholeShop(bool fromLines, const QString& warehouse = {}) const {
        Stock::Grouping g;
        g.keys = QStringList{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                             QStringLiteral("条码"), QStringLiteral("批次")};
        g.productColumns = QStringList{QStringLiteral("品名")};
        g.fromLines = fromLines;
        QVariantMap params;
        if (!warehouse.isEmpty()) {
            g.source.warehouseParam = QStringLiteral(":wh");
            params.insert(QStringLiteral("wh"), warehouse);
        }
        return textRows(Stock::groupedTable(db(), g, params));
    }

    static QStringList textRows(const Stock::GroupedTable& t) {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList cells;
            for (const QVariant& v : t.row(r)) cells << text(v);
            out << cells.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }

    static QString text(const QVariant& v) {
        if (v.isNull()) return QStringLiteral("null");
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return QString::number(DbValue::money(v.toDouble()), 'f', 4);
        return v.toString();
    }

    void expectReadersEqualLines(const std::string& what) const {
        const QStringList lines = unionRows(db());
        EXPECT_EQ(keptRows(db()), lines) << what;
        const QStringList allKeys{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                                  QStringLiteral("条码"), QStringLiteral("批次")};
        // Each row a group of its own, a few groups summed, and no code in the keys.
        for (const QStringList& keys : {allKeys, QStringList{QStringLiteral("商品编号"), QStringLiteral("仓库")}, QStringList{QStringLiteral("仓库")}}) {
            Stock::Grouping g;
            g.keys = keys;
            if (keys.contains(QStringLiteral("商品编号"))) g.productColumns = QStringList{QStringLiteral("品名")};
            Stock::Grouping fromLines = g;
            fromLines.fromLines = true;
            const auto inMemory = [&](const Stock::Grouping& grouping) { return textRows(Stock::groupedTable(db(), grouping)); };
            const auto bySql = [&](const Stock::Grouping& grouping) {
                QStringList out;
                for (const Row& r : db().rows(Stock::groupedSql(grouping))) {
                    QStringList cells;
                    for (const QVariant& v : r) cells << text(v);
                    out << cells.join(QLatin1Char('|'));
                }
                out.sort();
                return out;
            };
            const QStringList expected = inMemory(fromLines);
            EXPECT_EQ(inMemory(g), expected) << what << " by " << keys.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(bySql(g).size(), expected.size()) << what << " by " << keys.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(bySql(g), bySql(fromLines)) << what << " by " << keys.join(QLatin1Char(',')).toStdString();
        }
        for (const char* wh : {"B", "总仓"})
            EXPECT_EQ(wholeShop(false, QString::fromUtf8(wh)), wholeShop(true, QString::fromUtf8(wh))) << what << " in " << wh;
        for (const char* code : {"P1", "P2", "p1", "P9"}) {
            const QString c = QString::fromUtf8(code);
            const double viaLines = DbValue::money(
                db().scalar(QStringLiteral("SELECT coalesce(sum(%1),0) FROM (%2) AS u WHERE EXISTS (SELECT 1 FROM 商品表 WHERE 商品编号=:code COLLATE NOCASE)")
                                .arg(Stock::formula(), Stock::unionSql([] {
                                         Stock::UnionOptions o;
                                         o.productParam = QStringLiteral(":code");
                                         return o;
                                     }())),
                            {{"code", c}})
                    .toDouble());
            EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), c), viaLines) << what << " " << code;
            const double listed =
                db().scalar(QStringLiteral("SELECT %1 FROM 商品表 AS p WHERE p.商品编号 = :code").arg(Stock::currentStockOf(QStringLiteral("p.商品编号"))),
                            {{"code", c}})
                    .toDouble();
            EXPECT_DOUBLE_EQ(DbValue::money(listed), viaLines) << what << " listed " << code;
        }
    }

    static Product::Variant variant(const QString& code, const QString& colour, const QString& wh, double qty,
                                    const QString& batch = QStringLiteral(" ")) {
        Product::Variant v;
        v.code = code;
        v.yanse = colour;
        v.chima = QStringLiteral("L");
        v.tiaoma = QStringLiteral("690");
        v.pici = batch;
        v.QCcangku = wh;
        v.QCnumber = qty;
        v.QCjinjia = 2;
        return v;
    }
};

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

TEST_F(KeptStockTest, CheckFindsAndRebuildsWhatDiffers) {
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    Shop::purchaseLine(db(), {.code = "P2", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 3, .warehouse = "B"});
    Stock::CheckResult ok = Stock::checkKept(db(), QStringLiteral("管理员"));
    EXPECT_EQ(ok.differences, 0);
    EXPECT_FALSE(ok.rebuilt);
    EXPECT_EQ(ok.text, QStringLiteral("库存核对完毕，库存数与单据相符。"));
    EXPECT_FALSE(db().exists(QStringLiteral("SELECT 1 FROM 日志表")));  // nothing found, nothing logged

    // A wrong sum, a wrong count, a row with no lines and a row missing.
    Stock::foldPending(db());
    db().exec(QStringLiteral("UPDATE 当前库存表 SET 进货数量=99 WHERE 商品编号='P1'"));
    db().exec(QStringLiteral("INSERT INTO 当前库存表(商品编号,颜色,尺码,条码,批次,仓库,销售数量,行数) VALUES('P1','白','L','690',' ','A',2,1)"));
    db().exec(QStringLiteral("DELETE FROM 当前库存表 WHERE 商品编号='P2'"));
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 97);  // readers trust the kept figures
    const Stock::CheckResult r = Stock::checkKept(db(), QStringLiteral("管理员"));
    EXPECT_EQ(r.differences, 3);
    EXPECT_TRUE(r.rebuilt);
    EXPECT_EQ(r.examples.size(), 3);
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("库存核对：3处库存数与单据不符，已按单据重新计算"))) << r.text.toStdString();
    EXPECT_TRUE(r.text.contains(QStringLiteral("P1/红/L/690//A：记录99，单据5"))) << r.text.toStdString();
    expectKeptEqualsLines("rebuilt");
    const auto log = db().rows(QStringLiteral("SELECT 操作员, 操作 FROM 日志表"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0]["操作员"].toString(), QStringLiteral("管理员"));
    EXPECT_EQ(log[0]["操作"].toString(), r.text);
}

// A check that finds all in order never waits for the write lock: the cash desk saves meanwhile.
TEST_F(KeptStockTest, CheckInOrderLetsOthersSave) {
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    const auto desk = secondConnection();
    const bool server = TestServer::active();
    auto save = std::make_unique<Db::Transaction>(*desk);  // holds the write lock
    Shop::saleLine(*desk, {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
    // Were the check to wait, it would fail at once.
    db().exec(server ? QStringLiteral("SET lock_timeout TO '1ms'") : QStringLiteral("PRAGMA busy_timeout=0"));
    const Stock::CheckResult r = Stock::checkKept(db(), QString());
    EXPECT_EQ(r.differences, 0);
    EXPECT_FALSE(r.rebuilt);
    save->commit();
    db().exec(server ? QStringLiteral("SET lock_timeout TO '30s'") : QStringLiteral("PRAGMA busy_timeout=30000"));
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 3);
}

// A trigger dropped or altered by the owner's free SQL is made again by the check, and the figures
// it missed meanwhile are rebuilt.
TEST_F(KeptStockTest, CheckRestoresTriggers) {
    db().exec(TestServer::active() ? QStringLiteral("DROP TRIGGER \"库存_销售记录明细表_新增\" ON 销售记录明细表")
                                   : QStringLiteral("DROP TRIGGER \"库存_销售记录明细表_新增\""));
    Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
    const Stock::CheckResult r = Stock::checkKept(db(), QString());
    EXPECT_TRUE(r.repairedTriggers);
    EXPECT_EQ(r.differences, 1);
    EXPECT_TRUE(r.text.contains(QStringLiteral("库存记录规则缺失或被改动，已重新建立"))) << r.text.toStdString();
    Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 1, .warehouse = "A"});
    expectKeptEqualsLines("after the repair");
    EXPECT_FALSE(Stock::checkKept(db(), QString()).repairedTriggers);
}

// On the server a trigger switched off, or its function written over by the owner's free SQL, is
// found and made again by the check, and the figures it missed are rebuilt.
TEST_F(KeptStockTest, CheckRestoresTheServersTriggers) {
    if (!TestServer::active()) GTEST_SKIP() << "the server's triggers; the file's are CheckRestoresTriggers";
    // Each harm, then a change its trigger misses: a new line (counted once per statement), or a
    // line's quantity edited (counted row by row through 库存_变动).
    const struct {
        const char* harm;
        bool edit;
    } harms[] = {
        {"ALTER TABLE 销售记录明细表 DISABLE TRIGGER \"库存_销售记录明细表_新增\"", false},
        {"CREATE OR REPLACE FUNCTION \"库存_销售记录明细表_新增\"() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RETURN NULL; END $f$",
         false},
        {"ALTER TABLE 销售记录明细表 DISABLE TRIGGER \"库存_销售记录明细表\"", true},
        {"CREATE OR REPLACE FUNCTION \"库存_销售记录明细表\"() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RETURN NULL; END $f$", true},
        {"CREATE OR REPLACE FUNCTION \"库存_变动\"(code text, c text, s text, b text, p text, w text, col int, q float8, n bigint) "
         "RETURNS void LANGUAGE plpgsql AS $f$ BEGIN END $f$",
         true},
    };
    for (const auto& h : harms) {
        const char* harm = h.harm;
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
        db().exec(QString::fromUtf8(harm));
        if (h.edit)
            db().exec(QStringLiteral("UPDATE 销售记录明细表 SET 数量 = 数量 + 1 WHERE 编号 = (SELECT MAX(编号) FROM 销售记录明细表)"));
        else
            Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
        const Stock::CheckResult r = Stock::checkKept(db(), QString());
        EXPECT_TRUE(r.repairedTriggers) << harm;
        EXPECT_EQ(r.differences, 1) << harm;
        EXPECT_TRUE(r.rebuilt) << harm;
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 1, .warehouse = "A"});
        expectKeptEqualsLines(harm);
        EXPECT_FALSE(Stock::checkKept(db(), QString()).repairedTriggers) << harm;
    }
}

// An earlier version of the programs on the same server makes its row trigger count inserts
// again: the per-statement count stands aside, so each line still counts once.
TEST_F(KeptStockTest, AnEarlierVersionsRowTriggerOnTheServerCountsNoLineTwice) {
    if (!TestServer::active()) GTEST_SKIP() << "the server's triggers";
    db().exec(QStringLiteral("DROP TRIGGER \"库存_销售记录明细表\" ON 销售记录明细表"));
    db().exec(QStringLiteral("CREATE TRIGGER \"库存_销售记录明细表\" AFTER INSERT OR DELETE ON 销售记录明细表 FOR EACH ROW "
                             "EXECUTE FUNCTION \"库存_销售记录明细表\"()"));
    Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
    db().exec(QStringLiteral("INSERT INTO 销售记录明细表(商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                             "VALUES ('P1','红','L','690',' ',1,'A',-1), ('p1','红','L','690',' ',4,'A',-1)"));
    EXPECT_EQ(keptRows(db()), unionRows(db()));
}

// A file made before the kept stock existed: the schema adds it and fills it from the lines.
TEST_F(KeptStockTest, OlderFileIsFilledByTheUpgrade) {
    if (TestServer::active()) {
        for (const char* t : {"颜色尺码表", "采购明细记录表", "销售记录明细表", "盘点明细记录表", "调拨明细表", "拆装记录明细表"}) {
            db().exec(QStringLiteral("DROP TRIGGER \"库存_%1\" ON %1").arg(QString::fromUtf8(t)));
            db().exec(QStringLiteral("DROP TRIGGER \"库存_%1_新增\" ON %1").arg(QString::fromUtf8(t)));
        }
    } else {
        for (const Row& r : db().rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'")))
            db().exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(r["name"].toString()));
    }
    db().exec(QStringLiteral("DROP TABLE 当前库存表"));
    Shop::opening(db(), {.code = "P1", .colour = "红", .size = "L", .barcode = "690", .batch = " ", .warehouse = "A", .qty = 10});
    Shop::transferLine(db(), {.from = "A", .to = "B", .code = "P1", .barcode = "690", .qty = 4, .batch = " ", .colour = "红", .size = "L"});
    // Until then the lines answer.
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 10);
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("仓库")};
    EXPECT_EQ(Stock::groupedTable(db(), g).rowCount(), 2);

    if (TestServer::active()) {
        // The upgrade's part for the stock (its older-layout steps are the file's).
        Schema::ensure(db());
        Stock::checkKept(db(), QStringLiteral("系统"));
    } else {
        Upgrade::run(db());
    }
    expectKeptEqualsLines("after the upgrade");
    EXPECT_EQ(keptRows(db()).size(), 2);
    EXPECT_FALSE(db().exists(QStringLiteral("SELECT 1 FROM 日志表 WHERE 操作 LIKE '库存核对%'")));  // a new table is no finding
    Shop::transferLine(db(), {.from = "B", .to = "A", .code = "P1", .barcode = "690", .qty = 1, .batch = " ", .colour = "红", .size = "L"});
    expectKeptEqualsLines("a line after the upgrade");
    // Running the schema again changes nothing.
    Schema::ensure(db());
    expectKeptEqualsLines("schema again");
}

// A file of the version before the pending changes (kept rows written by the triggers, no
// pending table) gets the table and the new triggers; its kept rows stay as they are.
TEST_F(KeptStockTest, FileWithoutPendingChangesGetsThemKeepingItsFigures) {
    SKIP_ON_SERVER("the file's table of pending changes; the server keeps none");
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    Stock::foldPending(db());
    sql(QStringLiteral("DROP TABLE 当前库存变动"));
    Schema::ensure(db());
    EXPECT_EQ(pendingRows(db()), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 进货数量 FROM 当前库存表")).toDouble(), 5);
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 2, .warehouse = "A"});
    EXPECT_EQ(pendingRows(db()), 1);
    const Stock::CheckResult r = Stock::checkKept(db(), QString());
    EXPECT_EQ(r.differences, 0);
    EXPECT_FALSE(r.repairedTriggers);
    expectKeptEqualsLines("after the upgrade");
}

// A save touches no kept row: the statements of the line triggers append to the pending changes
// only, so a line writes the table's last page and not one page at a random place per line.
TEST_F(KeptStockTest, SavesOnlyAppendPendingChanges) {
    SKIP_ON_SERVER("the file's page layout of a save; the server's saves are SavesWriteTheKeptRowsOnTheServer");
    for (const Row& r : db().rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='trigger' AND tbl_name NOT IN ('当前库存变动', '当前库存表') "
                                             "AND name NOT LIKE 'tr_资金_%'"))) {
        const QString body = r["sql"].toString();
        EXPECT_FALSE(body.contains(QStringLiteral("当前库存表"))) << r["name"].toString().toStdString();
        // The row a replacing insert pushes out is set aside before it goes.
        const bool before = body.contains(QStringLiteral(" BEFORE "));
        EXPECT_TRUE(body.contains(before ? QStringLiteral("INSERT INTO 当前库存替换") : QStringLiteral("INSERT INTO 当前库存变动")))
            << r["name"].toString().toStdString();
    }
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 当前库存表")).toInt(), 0);
    EXPECT_EQ(pendingRows(db()), 1);
    // An update whose line stays where it was: one change for the new side, one for the old.
    sql(QStringLiteral("UPDATE 采购明细记录表 SET 数量=7"));
    EXPECT_EQ(pendingRows(db()), 3);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("p1")), 7);
    EXPECT_EQ(Stock::foldPending(db()), 3);
    EXPECT_EQ(Stock::foldPending(db()), 0);
    EXPECT_EQ(keptRows(db()), unionRows(db()));
}

// Pending changes against folded kept rows: a new variant, a variant whose last line went (its
// key comes to 0 lines and is gone) and a changed one, read by every reader.
TEST_F(KeptStockTest, ReadersAddPendingChangesToTheKeptRows) {
    sql(QStringLiteral("INSERT INTO 采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,仓库,有效) VALUES"
                       "('P1','红','L','690',' ',5,'A',-1), ('P1','白','L','690',' ',4,'A',-1), ('P2','红','L','690',' ',3,'B',-1)"));
    Stock::foldPending(db());
    sql(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 颜色='白'"));
    sql(QStringLiteral("UPDATE 采购明细记录表 SET 数量=9 WHERE 商品编号='P2'"));
    Shop::purchaseLine(db(), {.code = "p1", .colour = "蓝", .size = "L", .batch = {}, .barcode = "690", .qty = 2, .warehouse = "C"});
    if (!TestServer::active()) ASSERT_GT(pendingRows(db()), 0);
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("仓库")};
    QStringList shown;
    for (const QVariantMap& r : Stock::groupedRows(db(), g))
        shown << QStringLiteral("%1/%2/%3=%4").arg(r["商品编号"].toString(), r["颜色"].toString(), r["仓库"].toString(), text(r["库存数"]));
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("P1/红/A=5.0000"), QStringLiteral("P1/蓝/C=2.0000"), QStringLiteral("P2/红/B=9.0000")}));
    expectKeptEqualsLines("pending against folded rows");
}

// Where no timer folds, a save's commit folds the oldest batch once 50,000 changes wait, and the
// figures stay right.
TEST_F(KeptStockTest, ManyPendingChangesAreFoldedByTheSave) {
    SKIP_ON_SERVER("the file's pending changes; the server keeps none");
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    // Changes that add up to nothing, as many as a long day without a fold leaves.
    sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 24999) "
                       "INSERT INTO 当前库存变动(商品编号,颜色,尺码,条码,批次,仓库,销售数量,行数) "
                       "SELECT 'P2','红','L','690',' ','B',1,1 FROM n UNION ALL SELECT 'P2','红','L','690',' ','B',-1,-1 FROM n"));
    ASSERT_EQ(pendingRows(db()), 49999);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 当前库存表")).toInt(), 0);
    {
        Db::Transaction t(db());
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
        EXPECT_EQ(pendingRows(db()), 50000);  // the save itself only appends
        t.commit();
    }
    // One batch of the oldest: the save holds the lock no longer than a fold of 1,000 takes.
    EXPECT_EQ(pendingRows(db()), 49000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT min(ID) FROM 当前库存变动")).toInt(), 1001);
    EXPECT_EQ(keptRows(db()), unionRows(db()));
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 3);
    // Fewer than 50,000 wait now: the next save appends only.
    {
        Db::Transaction t(db());
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 1, .warehouse = "A"});
        t.commit();
    }
    EXPECT_EQ(pendingRows(db()), 49001);
    // The idle fold takes them all, batch by batch.
    EXPECT_EQ(Stock::foldPending(db()), 49001);
    expectKeptEqualsLines("after the folds");
}

// The idle fold gives up at once while another program saves, and folds on the next tick.
TEST_F(KeptStockTest, IdleFoldWaitsForNobody) {
    SKIP_ON_SERVER("the file's pending changes and busy timeout; the server keeps nothing pending");
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    const auto desk = secondConnection();
    desk->exec(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_FALSE(Stock::foldPendingWhenIdle(db()));
    EXPECT_EQ(pendingRows(db()), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 30000);  // as it was
    desk->exec(QStringLiteral("COMMIT"));
    EXPECT_TRUE(Stock::foldPendingWhenIdle(db()));
    EXPECT_EQ(pendingRows(db()), 0);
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

// ---- A saving program killed at random instants ----

// Run only by the kill test, as a child process: saves documents in a loop until it is killed.
TEST(KeptStockKill, SavingChild) {
    const QString path = qEnvironmentVariable("KEPT_STOCK_CHILD_DB");
    if (path.isEmpty()) GTEST_SKIP() << "run by KeptStockTest.KilledSavesNeverLeaveTheFiguresWrong";
    Db db(QStringLiteral("child"));
    const QString server = qEnvironmentVariable("KEPT_STOCK_CHILD_PGDB");
    if (server.isEmpty()) ASSERT_TRUE(db.open(path));
    else ASSERT_TRUE(db.openServer(qEnvironmentVariable("STORVANE_TEST_PGHOST", QStringLiteral("127.0.0.1")),
                                   qEnvironmentVariableIntValue("STORVANE_TEST_PGPORT"), server,
                                   qEnvironmentVariable("STORVANE_TEST_PGUSER", QStringLiteral("postgres")), QString()));
    QRandomGenerator rnd(quint32(qEnvironmentVariableIntValue("KEPT_STOCK_CHILD_SEED")));
    const QStringList codes{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("p1")};
    const QStringList warehouses{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const auto pick = [&](const QStringList& l) { return l[int(rnd.bounded(l.size()))]; };
    for (int n = 0; n < 100000; ++n) {
        Db::Transaction t(db);
        for (int i = 0; i < 20; ++i) {
            const Params p{{"c", pick(codes)}, {"w", pick(warehouses)}, {"v", pick(warehouses)}, {"q", double(rnd.bounded(20)) - 5},
                           {"k", rnd.bounded(2) ? QStringLiteral("拆开") : QStringLiteral("生成")}};
            switch (rnd.bounded(6)) {
            case 0: db.exec(QStringLiteral("INSERT INTO 采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,仓库,有效) VALUES(:c,'红','L','690',' ',:q,:w,-1)"), p); break;
            case 1: db.exec(QStringLiteral("INSERT INTO 销售记录明细表(商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) VALUES(:c,'红','L','690',' ',:q,:w,-1)"), p); break;
            case 2: db.exec(QStringLiteral("INSERT INTO 调拨明细表(商品编号,颜色,尺码,条码,批次,调拨数,来源仓库,目标仓库,有效) VALUES(:c,'红','L','690',' ',:q,:w,:v,-1)"), p); break;
            case 3: db.exec(QStringLiteral("INSERT INTO 拆装记录明细表(拆装类别,商品编号,颜色,尺码,条码,批次,数量,仓库) VALUES(:k,:c,'红','L','690',' ',:q,:w)"), p); break;
            case 4: db.exec(QStringLiteral("INSERT INTO 盘点明细记录表(商品编号,颜色,尺码,条码,批次,数量差,仓库,有效) VALUES(:c,'红','L','690',' ',:q,:w,-1)"), p); break;
            default: db.exec(QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初数量,期初仓库) VALUES(:c,'红','L','690',' ',:q,:w)"), p); break;
            }
        }
        db.exec(QStringLiteral("UPDATE 销售记录明细表 SET 有效 = CASE WHEN 有效=0 THEN -1 ELSE 0 END WHERE 编号 % 7 = :r"), {{"r", int(rnd.bounded(7))}});
        db.exec(QStringLiteral("UPDATE 调拨明细表 SET 目标仓库=:w WHERE 编号 % 5 = :r"), {{"w", pick(warehouses)}, {"r", int(rnd.bounded(5))}});
        db.exec(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 编号 % 11 = :r"), {{"r", int(rnd.bounded(11))}});
        t.commit();
        // The idle fold of the other programs, killed mid-way too.
        if (n % 3 == 0) Stock::foldPending(db);
    }
}

TEST_F(KeptStockTest, KilledSavesNeverLeaveTheFiguresWrong) {
    const QString path = folder->file(QStringLiteral("data/data.mdb"));
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rnd(seed);
    int killedWithLines = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KEPT_STOCK_CHILD_DB"), path);
        if (TestServer::active()) env.insert(QStringLiteral("KEPT_STOCK_CHILD_PGDB"), TestServer::database());
        env.insert(QStringLiteral("KEPT_STOCK_CHILD_SEED"), QString::number(seed + quint32(round)));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KeptStockKill.SavingChild")});
        ASSERT_TRUE(child.waitForStarted()) << "seed " << seed;
        // Wait until the child is saving, then a random moment more.
        const qint64 before = db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录明细表")).toLongLong();
        for (int i = 0; i < 300 && child.state() == QProcess::Running; ++i) {
            if (db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录明细表")).toLongLong() > before) break;
            QThread::msleep(10);
        }
        QThread::msleep(rnd.bounded(5, 120));
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardOutput().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        if (db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录明细表")).toLongLong() > before) ++killedWithLines;
        expectKeptEqualsLines("after kill " + std::to_string(round) + ", seed " + std::to_string(seed));
        if (HasFailure()) return;
    }
    EXPECT_GT(killedWithLines, 0);
    EXPECT_EQ(Stock::checkKept(db(), QString()).differences, 0);
}

// ---- The server ----

// On the server a save writes the kept row of its key itself, in its own transaction: a line
// that comes adds to it, one that changes moves what it counted, one that goes takes it away,
// and the key's row goes with its last line.
TEST_F(KeptStockTest, SavesWriteTheKeptRowsOnTheServer) {
    if (!TestServer::active()) GTEST_SKIP() << "the server's triggers; the file's are SavesOnlyAppendPendingChanges";
    EXPECT_FALSE(db().tableExists(QStringLiteral("当前库存变动")));
    const auto kept = [&] {
        QStringList out;
        for (const Row& r : db().rows(QStringLiteral("SELECT 商品编号, 颜色, 批次, 仓库, 进货数量, 销售数量, 行数 FROM 当前库存表")))
            out << QStringLiteral("%1/%2/%3/%4 进%5 销%6 行%7")
                       .arg(r["商品编号"].toString(), r["颜色"].toString(), r["批次"].toString(), r["仓库"].toString(),
                            text(r["进货数量"]), text(r["销售数量"]), r["行数"].toString());
        out.sort();
        return out;
    };
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    Shop::purchaseLine(db(), {.code = "p1", .colour = "红", .size = "L", .batch = {}, .barcode = "690", .qty = 2, .warehouse = "A"});
    EXPECT_EQ(kept(), QStringList{QStringLiteral("P1/红//A 进7.0000 销0.0000 行2")});
    {
        // Not committed: nobody else sees it, and a rollback leaves the row as it was.
        Db::Transaction t(db());
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = "", .qty = 3, .warehouse = "A"});
        const auto other = secondConnection();
        EXPECT_DOUBLE_EQ(Stock::loadkucun_number(*other, QStringLiteral("P1")), 7);
        EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 4);
    }
    EXPECT_EQ(kept(), QStringList{QStringLiteral("P1/红//A 进7.0000 销0.0000 行2")});
    sql(QStringLiteral("UPDATE 采购明细记录表 SET 备注='x'"));  // moves nothing
    sql(QStringLiteral("UPDATE 采购明细记录表 SET 仓库='B' WHERE 数量=2"));
    // (a row keeps the spelling of the line that made it)
    EXPECT_EQ(kept(), (QStringList{QStringLiteral("P1/红//A 进5.0000 销0.0000 行1"), QStringLiteral("p1/红//B 进2.0000 销0.0000 行1")}));
    sql(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 仓库='A'"));
    EXPECT_EQ(kept(), QStringList{QStringLiteral("p1/红//B 进2.0000 销0.0000 行1")});
    sql(QStringLiteral("UPDATE 采购明细记录表 SET 有效=0"));
    EXPECT_TRUE(kept().isEmpty());
    expectKeptEqualsLines("after the edits");
}

// Several programs save lines of the same variants at once, outside the write lock (plain
// statements, as a tool would): the server's row locks keep every kept figure exact, also where a
// key's last line goes while another program's line comes.
TEST_F(KeptStockTest, WritersAtOnceKeepTheFiguresExact) {
    const bool server = TestServer::active();
    const DbIni::Server login = DbIni::server();
    const QString path = folder->file(QStringLiteral("data/data.mdb"));
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            Db conn(QStringLiteral("writer%1").arg(w));
            const bool open = server ? conn.openServer(login.host, login.port, login.database, login.user, login.password)
                                     : conn.openFile(path);
            if (!open) {
                ++failures;
                return;
            }
            const QString mine = QStringLiteral("W%1").arg(w);
            try {
                for (int i = 0; i < 120; ++i) {
                    const QString wh = i % 3 ? QStringLiteral("A") : QStringLiteral("B");
                    conn.exec(QStringLiteral("INSERT INTO 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,数量,仓库,有效) "
                                             "VALUES(:n,:c,'红','L','690','',:q,:w,-1)"),
                              {{"n", mine}, {"c", i % 2 ? QStringLiteral("P1") : QStringLiteral("p1")}, {"q", 1 + i % 4}, {"w", wh}});
                    conn.exec(QStringLiteral("INSERT INTO 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                                             "VALUES(:n,'P2','红','L','690','',1,'A',-1)"),
                              {{"n", mine}});
                    // A key's lines come and go: its row goes at 0 lines and comes again.
                    if (i % 2) conn.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号=:n"), {{"n", mine}});
                    if (i % 5 == 0)
                        conn.exec(QStringLiteral("UPDATE 采购明细记录表 SET 仓库=CASE WHEN 仓库='A' THEN 'B' ELSE 'A' END WHERE 单号=:n"),
                                  {{"n", mine}});
                }
            } catch (const DbError& e) {
                ADD_FAILURE() << mine.toStdString() << ": " << e.what();
                ++failures;
            }
            conn.close();
        });
    }
    for (std::thread& t : writers) t.join();
    ASSERT_EQ(failures.load(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 采购明细记录表")).toInt(), 480);
    expectKeptEqualsLines("after the writers");
}

}  // namespace
