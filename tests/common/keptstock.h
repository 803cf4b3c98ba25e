#pragma once
// The kept stock (当前库存表) against the lines it stands for: the figures read back with their
// stored types, the same from the stock union, and a fixture whose checks compare the two through
// every reader, with the changes pending and folded.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <string>

#include "common/product.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"
#include "testserver.h"

namespace KeptStock {

// A cell as text with its stored type, so '' , ' ', null, 5 and '5' stay apart.
// Every variant in every warehouse with the product's name, from the kept figures or the lines.
inline Stock::Grouping variantGrouping(bool fromLines) {
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                         QStringLiteral("条码"), QStringLiteral("批次")};
    g.productColumns = QStringList{QStringLiteral("品名")};
    g.fromLines = fromLines;
    return g;
}

inline QString cell(const QVariant& v, const QString& type) {
    if (type == QStringLiteral("null")) return QStringLiteral("null");
    if (type == QStringLiteral("real") || type == QStringLiteral("integer"))
        return QStringLiteral("n:") + QString::number(DbValue::money(v.toDouble()), 'f', 4);
    return type + QLatin1Char(':') + v.toString();
}

inline QStringList table(const Db& db, const QString& sql) {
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

inline const char* const kKeys[] = {"商品编号", "颜色", "尺码", "条码", "批次", "仓库"};
inline const char* const kSums[] = {"期初数量", "进货数量", "销售数量", "盘点数量差", "调出数量", "调入数量", "拆开数量", "生成数量"};
inline const char* const kUnionColumns[] = {"期初数", "进货数", "销售数", "数量差", "调出", "调入", "拆开", "生成"};

// A code's letter case tells no product apart: codes are compared in lower case.
inline QString keyCell(const QString& k, const QString& value) {
    if (TestServer::active()) return k == QStringLiteral("商品编号") ? QStringLiteral("lower(%1)").arg(value) : value;
    return k == QStringLiteral("商品编号") ? QStringLiteral("CASE WHEN typeof(%1)='text' THEN lower(%1) ELSE %1 END").arg(value) : value;
}

// The stored type of a value: the server's keys are text or null.
inline QString typeOf(const QString& value) {
    return TestServer::active() ? QStringLiteral("CASE WHEN %1 IS NULL THEN 'null' ELSE 'text' END").arg(value)
                                : QStringLiteral("typeof(%1)").arg(value);
}

// Every kept figure: keys, sums and the number of lines, the kept row and its pending changes
// added up (a key they bring to 0 lines is gone).
inline QStringList keptRows(const Db& db) {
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

inline qint64 pendingRows(const Db& db) {
    if (TestServer::active()) return 0;  // the server's triggers write the kept rows themselves
    return db.scalar(QStringLiteral("SELECT count(*) FROM 当前库存变动")).toLongLong();
}

// The same from the lines, by the stock union itself (every code, as the kept table holds them:
// one row for the spellings of a code).
inline QStringList unionRows(const Db& db) {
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
        Stock::Grouping g = variantGrouping(fromLines);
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

}  // namespace KeptStock
