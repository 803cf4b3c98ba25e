// The stock figures under edits from outside the programs (a tool on a connection with sqlite3's
// default pragmas), blank variant parts stored in either spelling, and keys no reader can confuse.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "common/dbini.h"
#include "common/schema.h"
#include "common/stock.h"
#include "fixture.h"
#include "keptstock.h"
#include "shop.h"
#include "testserver.h"

namespace {

// A connection as the sqlite3 shell opens one: no recursive triggers, no busy wait.
class RawConnection {
public:
    explicit RawConnection(const QString& path) { sqlite3_open(path.toUtf8().constData(), &h_); }
    ~RawConnection() { sqlite3_close(h_); }
    // True when the statement ran; its error text otherwise in error().
    bool run(const QString& sql) {
        // sqlite3_exec runs several statements in one text and stops at the first that fails.
        // Without a transaction in the text, those before it stay done.
        char* err = nullptr;
        const bool ok = sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK;
        // The message belongs to SQLite, so it is copied before sqlite3_free, which also accepts
        // the null of a run without error.
        error_ = err ? QString::fromUtf8(err) : QString();
        sqlite3_free(err);
        return ok;
    }
    int pragma(const char* name) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h_, (QByteArray("PRAGMA ") + name).constData(), -1, &st, nullptr);
        const int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -99;
        sqlite3_finalize(st);
        return v;
    }
    QString error() const { return error_; }

private:
    sqlite3* h_ = nullptr;
    QString error_;
};

// A plain connection to the server, as psql or another tool opens one: statements go as written,
// several in one text run as one transaction.
class PlainServerConnection {
public:
    PlainServerConnection() {
        const DbIni::Server s = DbIni::server();
        // Registered under a name of its own, which keeps it apart from the connections the
        // program itself uses.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kName);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setDatabaseName(s.database);
        db.setUserName(s.user);
        db.setPassword(s.password);
        ok_ = db.open();
        if (!ok_) error_ = db.lastError().text();
    }
    ~PlainServerConnection() {
        // The handle is a temporary that is gone at the end of this line. Qt wants no QSqlDatabase
        // of that name in use when the connection is removed, which is also why the class keeps
        // none as a member. The false keeps Qt from opening a closed connection just to fetch it.
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    bool isOpen() const { return ok_; }
    bool run(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(kName, false));
        const bool ok = q.exec(sql);
        error_ = ok ? QString() : q.lastError().text();
        return ok;
    }
    QString error() const { return error_; }

private:
    // One fixed name means one object at a time: a second one would replace the first one's
    // connection in Qt's list.
    static constexpr const char* kName = "plain_tool";
    bool ok_ = false;
    QString error_;
};

// Stock per product and warehouse straight from the lines, written here without the program's
// union: what every reader must agree with.
QMap<QString, double> plainSums(const Db& db) {
    // A transfer counts twice, out of its source and into its target. Opening rows and assembly
    // lines have no validity test here; an assembly line's sign goes by its kind, and one of
    // neither kind counts nowhere. Codes are grouped as written, which suffices because the lines
    // here spell each code one way.
    const QString sql = QStringLiteral(
        "SELECT c, w, sum(q) AS s FROM ("
        " SELECT 商品编号 AS c, 期初仓库 AS w, 期初数量 AS q FROM 颜色尺码表"
        " UNION ALL SELECT 商品编号, 仓库, 数量 FROM 采购明细记录表 WHERE 有效 <> 0"
        " UNION ALL SELECT 商品编号, 发货仓库, -数量 FROM 销售记录明细表 WHERE 有效 <> 0"
        " UNION ALL SELECT 商品编号, 仓库, 数量差 FROM 盘点明细记录表 WHERE 有效 <> 0"
        " UNION ALL SELECT 商品编号, 来源仓库, -调拨数 FROM 调拨明细表 WHERE 有效 <> 0"
        " UNION ALL SELECT 商品编号, 目标仓库, 调拨数 FROM 调拨明细表 WHERE 有效 <> 0"
        " UNION ALL SELECT 商品编号, 仓库, -数量 FROM 拆装记录明细表 WHERE 拆装类别 = '拆开'"
        " UNION ALL SELECT 商品编号, 仓库, 数量 FROM 拆装记录明细表 WHERE 拆装类别 = '生成') AS u "
        "GROUP BY c, w");
    QMap<QString, double> out;
    for (const Row& r : db.rows(sql))
        out.insert(r["c"].toString() + QLatin1Char('/') + r["w"].toString(), DbValue::money(r["s"].toDouble()));
    // A product whose movements cancel out in a warehouse stays in the map with 0, so a reader
    // that left the pair out would differ.
    return out;
}

QMap<QString, double> byProductAndWarehouse(const Stock::GroupedTable& t) {
    QMap<QString, double> out;
    const int c = int(t.columns.indexOf(QStringLiteral("商品编号"))), w = int(t.columns.indexOf(QStringLiteral("仓库")));
    for (int r = 0; r < t.rowCount(); ++r) {
        const QString key = t.value(r, c).toString() + QLatin1Char('/') + t.value(r, w).toString();
        // Added to what the key holds already, because one product can have several variants in a
        // warehouse; a key not seen yet counts as 0.
        out[key] = DbValue::money(out.value(key) + t.stock(r));
    }
    return out;
}

using KeptStock::variantGrouping;

// After SetUp, P1 has 10 + 20 - 4 - 1 - 3 + 1 = 23 in 总店 and 3 in 分店; P2 has 8 - 1 - 2 = 5 in 总店
// and 6 in 分店. Between them the lines cover all six line tables, so each has a row for the edits
// to work on.
class StockEditsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Shop::stockProduct(db(), QStringLiteral("P1"), QStringLiteral("衬衫"), 2, 5, QStringLiteral("服装"));
        Shop::stockProduct(db(), QStringLiteral("P2"), QStringLiteral("长裤"), 3, 7, QStringLiteral("服装"));
        // As the windows leave them: blank parts as "" (new product, purchase), one sale line
        // blanked to " " by the blanking command.
        const Shop::Variant red{QStringLiteral("红"), QStringLiteral("L"), QStringLiteral("690"), QString()};
        const Shop::Variant plain{QString(), QString(), QString(), QString()};
        Shop::opening(db(), QStringLiteral("P1"), 10, QStringLiteral("总店"), 2, red);
        Shop::opening(db(), QStringLiteral("P2"), 6, QStringLiteral("分店"), 3, plain);
        Shop::purchase(db(), QStringLiteral("P1"), 20, QStringLiteral("总店"), 2, QStringLiteral("2026-03-01"), -1, red);
        Shop::purchase(db(), QStringLiteral("P2"), 8, QStringLiteral("总店"), 3, QStringLiteral("2026-03-01"), -1, plain);
        Shop::sale(db(), QStringLiteral("P1"), 4, QStringLiteral("总店"), 5, QStringLiteral("2026-03-02"), -1, red);
        Shop::sale(db(), QStringLiteral("P2"), 1, QStringLiteral("总店"), 7, QStringLiteral("2026-03-02"), -1,
                   {QStringLiteral(" "), QStringLiteral(" "), QString(), QStringLiteral(" ")});
        // 26 is the stock by the lines so far (10 + 20 - 4), 25 what was counted: a difference of
        // -1.
        Shop::stockTake(db(), QStringLiteral("P1"), 26, 25, QStringLiteral("总店"), QStringLiteral("2026-03-03"), red);
        Shop::transferLine(db(), {.number = "DB1", .from = "总店", .to = "分店", .code = "P1", .barcode = "690", .qty = 3,
                                  .date = "2026-03-04", .colour = "红", .size = "L", .cost = {}});
        Shop::assemblyLine(db(), {.kind = "拆开", .number = "CZ1", .date = "2026-03-05", .code = "P2", .qty = 2,
                                  .cost = {}, .warehouse = "总店"});
        Shop::assemblyLine(db(), {.kind = "生成", .number = "CZ1", .date = "2026-03-05", .code = "P1", .barcode = "690",
                                  .qty = 1, .cost = {}, .warehouse = "总店", .colour = "红", .size = "L"});
    }

    // The lowest number among the matching rows, so the answer changes as the edits replace and
    // delete lines. Without a match min gives null, which becomes 0. The condition goes into the
    // statement as text.
    qint64 idOf(const char* table, const char* where = "1 = 1") const {
        return db().scalar(QStringLiteral("SELECT min(编号) FROM %1 WHERE %2").arg(QString::fromUtf8(table), QString::fromUtf8(where))).toLongLong();
    }

    // Every reader, with the changes pending and again folded, equals the plain sums; the check
    // finds nothing to mend.
    void expectReadersEqualPlainSums(const std::string& what) const {
        // The last step of a pass folds, so the second pass asks the same questions with nothing
        // pending. The expected sums are read afresh each time from the lines, which a fold must
        // leave alone.
        for (int folded = 0; folded < 2; ++folded) {
            const std::string when = what + (folded ? " (folded)" : " (pending)");
            const QMap<QString, double> expected = plainSums(db());
            EXPECT_EQ(byProductAndWarehouse(Stock::groupedTable(db(), variantGrouping(false))), expected) << when;
            EXPECT_EQ(byProductAndWarehouse(Stock::groupedTable(db(), variantGrouping(true))), expected) << when;
            // The third way of reading: the grouping's SQL run by the engine, against the two
            // tables in memory above, of which one comes from the kept figures and one from the
            // lines.
            QMap<QString, double> bySql;
            for (const Row& r : db().rows(Stock::groupedSql(variantGrouping(false)))) {
                const QString key = r["商品编号"].toString() + QLatin1Char('/') + r["仓库"].toString();
                bySql[key] = DbValue::money(bySql.value(key) + r["库存数"].toDouble());
            }
            EXPECT_EQ(bySql, expected) << when;
            for (const char* code : {"P1", "P2"}) {
                double total = 0;
                // The slash belongs to the prefix, so that P1 would not take in a code such as
                // P10. As saved, P1 makes 23 + 3 = 26 and P2 makes 5 + 6 = 11.
                for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                    if (it.key().startsWith(QString::fromUtf8(code) + QLatin1Char('/'))) total += it.value();
                EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QString::fromUtf8(code)), DbValue::money(total)) << when << " " << code;
                // The stock expression as the product lists use it, placed beside a row of the
                // products and tied to it by the code column.
                const double listed = db().scalar(QStringLiteral("SELECT %1 FROM 商品表 AS p WHERE p.商品编号 = :c")
                                                      .arg(Stock::currentStockOf(QStringLiteral("p.商品编号"))),
                                                  {{"c", QString::fromUtf8(code)}})
                                          .toDouble();
                EXPECT_DOUBLE_EQ(DbValue::money(listed), DbValue::money(total)) << when << " listed " << code;
            }
            // The check comes after the readers: had it to mend something, the readers before it
            // have already shown the wrong figure, and rebuilt says so as well.
            const Stock::CheckResult r = Stock::checkKept(db(), QString());
            EXPECT_EQ(r.differences, 0) << when << " " << r.text.toStdString();
            EXPECT_FALSE(r.rebuilt) << when;
            Stock::foldPending(db());
        }
    }
};

// Edits a tool makes through a connection with default pragmas, on every line table, each
// followed by every reader and by the check.
TEST_F(StockEditsTest, RawEditsWithDefaultPragmasKeepEveryFigureExact) {
    SKIP_ON_SERVER("a tool's SQLite connection on the file; the server's tools are RawServerEditsKeepEveryFigureExact");
    // A second connection to the same file. Its edits pass by the program's code altogether, so
    // only the triggers stored in the file can keep the figures right.
    RawConnection raw(db().path());
    // The test rests on this. With recursive_triggers off, SQLite's REPLACE removes the standing
    // row without firing its delete triggers, so the old row's stock has to be taken out in some
    // other way.
    ASSERT_EQ(raw.pragma("recursive_triggers"), 0);
    const struct {
        const char* what;
        // A function and not a text, because the row numbers are looked up when the edit's turn
        // comes; the edits before it have changed the lines by then.
        std::function<QString()> sql;
        bool fails = false;
    } edits[] = {
        {"opening row replaced in place", [&] {
             // The opening 10 in 总店 gives way to 4 in 分店. P1 goes from 23 to 13 and from 3 to 7;
             // if the removed row were missed, 总店 would stay at 23.
             return QStringLiteral("INSERT OR REPLACE INTO 颜色尺码表(编号,商品编号,颜色,尺码,条码,批次,期初仓库,期初数量) "
                                   "VALUES(%1,'P1','蓝','M','691','','分店',4)").arg(idOf("颜色尺码表", "商品编号='P1'"));
         }},
        {"purchase line replaced (REPLACE INTO)", [&] {
             // 20 in 总店 become 11 in 分店: P1 goes from 13 to -7 and from 7 to 18. Stock below zero
             // is a figure like any other here.
             return QStringLiteral("REPLACE INTO 采购明细记录表(编号,商品编号,颜色,尺码,条码,批次,数量,仓库,有效) "
                                   "VALUES(%1,'P1','红','L','690','',11,'分店',-1)").arg(idOf("采购明细记录表", "商品编号='P1'"));
         }},
        {"sale line replaced by an invalid one", [&] {
             // The new line has 有效 = 0 and counts nothing, but the old sale of 4 must still be
             // given back: -7 becomes -3.
             return QStringLiteral("INSERT OR REPLACE INTO 销售记录明细表(编号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                                   "VALUES(%1,'P1','红','L','690','',9,'总店',0)").arg(idOf("销售记录明细表", "商品编号='P1'"));
         }},
        {"stock-taking line replaced", [&] {
             // The line changes its product as well: P1 in 总店 loses the -1 and P2 in 分店 gains 5,
             // so two products have to be brought up to date.
             return QStringLiteral("INSERT OR REPLACE INTO 盘点明细记录表(编号,商品编号,颜色,尺码,条码,批次,数量差,仓库,有效) "
                                   "VALUES(%1,'P2','','','','',5,'分店',-1)").arg(idOf("盘点明细记录表"));
         }},
        {"transfer line replaced", [&] {
             // Product and direction both change, so four figures move: P1 gets back 3 in 总店 and
             // gives up 3 in 分店, P2 loses 2 in 分店 and gains 2 in 总店.
             return QStringLiteral("INSERT OR REPLACE INTO 调拨明细表(编号,商品编号,颜色,尺码,条码,批次,调拨数,来源仓库,目标仓库,有效) "
                                   "VALUES(%1,'P2','','','','',2,'分店','总店',-1)").arg(idOf("调拨明细表"));
         }},
        {"assembly line replaced", [&] {
             // The kind changes with the line: the 2 of P2 taken apart in 总店 come back, and 6 made
             // in 分店 are added.
             return QStringLiteral("INSERT OR REPLACE INTO 拆装记录明细表(编号,拆装类别,商品编号,颜色,尺码,条码,批次,数量,仓库) "
                                   "VALUES(%1,'生成','P2','','','','',6,'分店')").arg(idOf("拆装记录明细表", "拆装类别='拆开'"));
         }},
        {"a purchase line moved onto another's number (UPDATE OR REPLACE)", [&] {
             return QStringLiteral("INSERT INTO 采购明细记录表(编号,商品编号,颜色,尺码,条码,批次,数量,仓库,有效) VALUES(900,'P2','','','','',13,'分店',-1);"
                                   "UPDATE OR REPLACE 采购明细记录表 SET 编号=%1 WHERE 编号=900")
                 .arg(idOf("采购明细记录表", "商品编号='P2'"));
         }},
        {"a sale line moved onto another's number", [&] {
             // Number and quantity change in one update: the sale of 2 must be counted as 3, and
             // the sale of 1 that held the number must be taken out.
             return QStringLiteral("INSERT INTO 销售记录明细表(编号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) VALUES(901,'P2',' ',' ','',' ',2,'分店',-1);"
                                   "UPDATE OR REPLACE 销售记录明细表 SET 编号=%1, 数量=3 WHERE 编号=901")
                 .arg(idOf("销售记录明细表", "商品编号='P2'"));
         }},
        {"an ignored insert on a standing number, then the standing row deleted", [&] {
             const qint64 id = idOf("销售记录明细表", "商品编号='P2'");
             // The ignored insert must not count its 50 for P1. The one arg call fills every %1
             // with the same number, so all three statements concern the same row.
             return QStringLiteral("INSERT OR IGNORE INTO 销售记录明细表(编号,商品编号,数量,发货仓库,有效) VALUES(%1,'P1',50,'总店',-1);"
                                   "DELETE FROM 销售记录明细表 WHERE 编号=%1;"
                                   "INSERT INTO 销售记录明细表(编号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) VALUES(%1,'P2','','','','',1,'总店',-1)")
                 .arg(id);
         }},
        {"a plain insert on a standing number fails and changes nothing", [&] {
             return QStringLiteral("INSERT INTO 采购明细记录表(编号,商品编号,数量,仓库,有效) VALUES(%1,'P1',70,'总店',-1)")
                 .arg(idOf("采购明细记录表"));
         }, true},
        {"a replace that makes a new row", [&] {
             // Number 5000 is free, so nothing is removed and the 7 are simply added. Taking out a
             // replaced row must cope with there being none.
             return QStringLiteral("INSERT OR REPLACE INTO 采购明细记录表(编号,商品编号,颜色,尺码,条码,批次,数量,仓库,有效) "
                                   "VALUES(5000,'P1','红','L','690',NULL,7,'总店',1)");
         }},
        {"validity stored as 1, as another tool writes true", [&] {
             // The sale of 9 written above with 有效 = 0 starts to count. Any value other than 0 is
             // valid, so 1 weighs the same as -1.
             return QStringLiteral("UPDATE 销售记录明细表 SET 有效=1 WHERE 有效=0");
         }},
        {"blank parts respelled", [&] {
             // No stock moves: "", " " and null are the same blank part, so the sums must come out
             // as before.
             return QStringLiteral("UPDATE 采购明细记录表 SET 批次=' ', 颜色=CASE WHEN 颜色='' THEN NULL ELSE 颜色 END");
         }},
        {"a batch stored as an empty blob", [&] {
             // To SQLite an empty blob is not equal to an empty text, so the line changes its
             // variant while the sums per product and warehouse stay.
             return QStringLiteral("UPDATE 销售记录明细表 SET 批次=X'' WHERE 编号=%1").arg(idOf("销售记录明细表", "商品编号='P1'"));
         }},
        {"lines deleted", [&] { return QStringLiteral("DELETE FROM 调拨明细表; DELETE FROM 拆装记录明细表 WHERE 拆装类别='生成'"); }},
    };
    expectReadersEqualPlainSums("as saved");
    // The edits are not undone in between; each starts from the lines the one before has left, so
    // their order is part of the test.
    for (const auto& e : edits) {
        const QString sql = e.sql();
        EXPECT_EQ(raw.run(sql), !e.fails) << e.what << ": " << raw.error().toStdString();
        expectReadersEqualPlainSums(e.what);
        if (HasFailure()) return;  // the first edit that breaks tells the most
    }
}

// A line whose variant part is an empty blob is a variant of its own (null, "", " " are the
// blank one); the check and the rebuild keep the two apart and never fail.
TEST_F(StockEditsTest, CheckMendsAroundAnEmptyBlobKey) {
    SKIP_ON_SERVER("a blob in a text column of the file; the server's columns hold text only");
    RawConnection raw(db().path());
    ASSERT_TRUE(raw.run(QStringLiteral("UPDATE 销售记录明细表 SET 批次=X'' WHERE 商品编号='P1'")));
    // A blank batch beside the blob one, all other parts being equal, so a slip in telling the two
    // apart would merge or clash them.
    ASSERT_TRUE(raw.run(QStringLiteral("INSERT INTO 销售记录明细表(商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                                       "VALUES('P1','红','L','690',NULL,2,'总店',-1)")));
    // Folded first, so that the row spoiled next stands in the kept table itself and not among the
    // pending changes.
    Stock::foldPending(db());
    // A real difference too, so the check has to rebuild.
    db().exec(QStringLiteral("UPDATE 当前库存表 SET 进货数量=进货数量+100 WHERE 商品编号='P1' AND 仓库='总店' AND 批次=''"));
    Stock::CheckResult r;
    ASSERT_NO_THROW(r = Stock::checkKept(db(), QStringLiteral("技术员")));
    EXPECT_TRUE(r.rebuilt);
    // The spoiled row alone: a count of 2 would mean that the blob variant was taken for a
    // difference as well.
    EXPECT_EQ(r.differences, 1) << r.text.toStdString();
    ASSERT_NO_THROW(Stock::rebuildKept(db()));
    expectReadersEqualPlainSums("after the mend");

    // 总店/P1 红, blank batch: 10 opening +20 bought -1 counted short -3 moved out +1 made -2 sold = 25;
    // the sale of 4 whose batch is the empty blob: -4.
    QMap<QString, double> batches;
    Stock::Grouping g = variantGrouping(false);
    g.source.productParam = QStringLiteral(":code");
    g.source.warehouseParam = QStringLiteral(":wh");
    const Stock::GroupedTable t = Stock::groupedTable(db(), g, {{"code", QStringLiteral("P1")}, {"wh", QStringLiteral("总店")}});
    const int b = int(t.columns.indexOf(QStringLiteral("批次")));
    for (int i = 0; i < t.rowCount(); ++i) {
        const QVariant v = t.value(i, b);
        // toString would give "" for the blank batch and for the blob alike, and one would
        // overwrite the other in the map; the value's type keeps them apart.
        batches.insert(v.typeId() == QMetaType::QByteArray ? QStringLiteral("blob") : QStringLiteral("text:") + v.toString(), t.stock(i));
    }
    EXPECT_EQ(batches, (QMap<QString, double>{{QStringLiteral("text:"), 25}, {QStringLiteral("blob"), -4}}));
}

// Blank parts stored "" by the entry windows and " " by the blanking command (or null) are one
// variant in every figure: bought 10 with "", sold 3 with " ", one row of 7.
TEST_F(StockEditsTest, BlankPartsStoredEitherWayAreOneVariant) {
    Shop::stockProduct(db(), QStringLiteral("Q1"), QStringLiteral("毛巾"), 4, 9, QStringLiteral("日用"));
    const Shop::Variant empty{QString(), QString(), QString(), QString()};
    const Shop::Variant space{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")};
    Shop::purchase(db(), QStringLiteral("Q1"), 10, QStringLiteral("总店"), 4, QStringLiteral("2026-03-01"), -1, empty);
    Shop::sale(db(), QStringLiteral("Q1"), 3, QStringLiteral("总店"), 9, QStringLiteral("2026-03-02"), -1, space);
    // Stock per variant of Q1 as text rows "颜色|尺码|条码|批次=库存数".
    const auto rowsOf = [&](const std::function<QList<QVariantMap>()>& read) {
        QStringList out;
        for (const QVariantMap& r : read())
            if (r["商品编号"].toString() == QStringLiteral("Q1"))
                out << QStringLiteral("%1|%2|%3|%4=%5").arg(r["颜色"].toString(), r["尺码"].toString(), r["条码"].toString(),
                                                            r["批次"].toString(), QString::number(r["库存数"].toDouble()));
        return out;
    };
    // Four empty parts and 10 - 3 = 7. A second row, or a part handed over as " ", would make the
    // lists differ.
    const QStringList one{QStringLiteral("|||=7")};
    for (int folded = 0; folded < 2; ++folded) {
        for (bool fromLines : {false, true}) {
            const Stock::Grouping g = variantGrouping(fromLines);
            EXPECT_EQ(rowsOf([&] { return Stock::groupedRows(db(), g); }), one) << "in memory, lines " << fromLines;
            EXPECT_EQ(rowsOf([&] { return db().rows(Stock::groupedSql(g)); }), one) << "by SQL, lines " << fromLines;
            // Narrowed to one warehouse and then to one product as well, since a parameter changes
            // the statement and may change how it reads.
            Stock::Grouping oneWarehouse = g;
            oneWarehouse.source.warehouseParam = QStringLiteral(":wh");
            EXPECT_EQ(rowsOf([&] { return Stock::groupedRows(db(), oneWarehouse, {{"wh", QStringLiteral("总店")}}); }), one);
            Stock::Grouping oneProduct = oneWarehouse;
            oneProduct.source.productParam = QStringLiteral(":code");
            EXPECT_EQ(rowsOf([&] { return db().rows(Stock::groupedSql(oneProduct), {{"wh", QStringLiteral("总店")}, {"code", QStringLiteral("Q1")}}); }),
                      one);
        }
        // Looks at the stored keys themselves, not at what a reader makes of them: blank parts
        // must be written alike already. On the file the pending changes are included, as they
        // hold keys too; DISTINCT is needed because one variant can stand there several times.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT 颜色,尺码,条码,批次,仓库 FROM (SELECT 颜色,尺码,条码,批次,仓库 "
                                             "FROM 当前库存表 WHERE 商品编号='Q1'%1) AS k) AS d")
                                  .arg(TestServer::active() ? QString()
                                                            : QStringLiteral(" UNION ALL SELECT 颜色,尺码,条码,批次,仓库 FROM 当前库存变动 "
                                                                             "WHERE 商品编号='Q1'")))
                      .toInt(),
                  1);
        Stock::foldPending(db());
    }
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("Q1")), 7);
}

// A file whose kept figures an earlier version wrote (" " and "" apart, null as X'') is filled
// again when the schema makes the new triggers.
TEST_F(StockEditsTest, AnOlderFileIsCountedAgainByTheSchema) {
    SKIP_ON_SERVER("kept rows an earlier version wrote into the file; the server's layout check is StockCaseTest's");
    Shop::stockProduct(db(), QStringLiteral("Q1"), QStringLiteral("毛巾"), 4, 9, QStringLiteral("日用"));
    Shop::purchase(db(), QStringLiteral("Q1"), 10, QStringLiteral("总店"), 4, QStringLiteral("2026-03-01"), -1, {QString(), QString(), QString(), QString()});
    // Folded while the current triggers still stand, so the purchase of 10 is an ordinary kept row
    // before the older state is built around it.
    Stock::foldPending(db());
    // What the earlier triggers left: the two spellings as two kept rows, and triggers of their text.
    db().exec(QStringLiteral("DROP TRIGGER \"库存_销售记录明细表_新增\""));
    // The name is the current one and only the text differs, so a schema that looked for names
    // alone would leave it. As it counts nothing, the sale below needs its kept row written by
    // hand.
    db().exec(QStringLiteral("CREATE TRIGGER \"库存_销售记录明细表_新增\" AFTER INSERT ON 销售记录明细表 FOR EACH ROW BEGIN SELECT 1; END"));
    Shop::saleLine(db(), {.code = "Q1", .barcode = " ", .colour = " ", .size = " ", .batch = " ", .qty = 3, .warehouse = "总店"});
    // The sale's 3 as a row of its own under " ", beside the purchase's row under "". Left that
    // way, Q1 would have two kept rows for one variant.
    db().exec(QStringLiteral("INSERT INTO 当前库存表(商品编号,颜色,尺码,条码,批次,仓库,销售数量,行数) VALUES('Q1',' ',' ',' ',' ','总店',3,1)"));
    // The packed copy that version kept beside the kept rows, with a trigger of its own.
    db().exec(QStringLiteral("CREATE TABLE 当前库存快照 (商品编号 TEXT PRIMARY KEY, 数据 BLOB)"));
    db().exec(QStringLiteral("CREATE TRIGGER \"快照_当前库存表_修改\" AFTER UPDATE ON 当前库存表 FOR EACH ROW BEGIN "
                             "DELETE FROM 当前库存快照 WHERE 商品编号 = OLD.商品编号; END"));
    Schema::ensure(db());
    // Finds the trigger, whose name begins with 快照; the table's name does not, so it is asked for
    // separately below.
    EXPECT_FALSE(db().exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name LIKE '快照%'")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 当前库存表 WHERE 商品编号='Q1'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("Q1")), 7);
    EXPECT_FALSE(db().tableExists(QStringLiteral("当前库存快照")));
    expectReadersEqualPlainSums("after the schema");
}

}  // namespace

namespace {

// An upsert that writes a row over the one of its number: the server's way to replace a row.
QString replaceRow(const char* table, const char* columns, const QString& values) {
    // Each column but the number is set from excluded, the row that was to be inserted: 数量 gives
    // 数量=excluded.数量. A column not listed keeps the standing row's value, whereas SQLite's REPLACE
    // would give it the default.
    QStringList sets;
    for (const QString& c : QString::fromUtf8(columns).split(QLatin1Char(',')))
        if (c != QStringLiteral("编号")) sets << QStringLiteral("%1=excluded.%1").arg(c);
    // All four texts go in by one arg call, so a % within the values is not taken for a further
    // place to fill.
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3) ON CONFLICT (编号) DO UPDATE SET %4")
        .arg(QString::fromUtf8(table), QString::fromUtf8(columns), values, sets.join(QLatin1Char(',')));
}

// Edits a tool makes through a plain connection to the server, on every line table, each followed
// by every reader and by the check.
TEST_F(StockEditsTest, RawServerEditsKeepEveryFigureExact) {
    if (!TestServer::active()) GTEST_SKIP() << "a tool's connection to the server; the file's are RawEditsWithDefaultPragmasKeepEveryFigureExact";
    // A session of its own, so the program's connection sees an edit only once it is committed,
    // and the triggers in the database have to do the counting.
    PlainServerConnection raw;
    ASSERT_TRUE(raw.isOpen()) << raw.error().toStdString();
    const struct {
        const char* what;
        std::function<QString()> sql;
        bool fails = false;
    } edits[] = {
        {"opening row replaced in place", [&] {
             return replaceRow("颜色尺码表", "编号,商品编号,颜色,尺码,条码,批次,期初仓库,期初数量",
                               QStringLiteral("%1,'P1','蓝','M','691','','分店',4").arg(idOf("颜色尺码表", "商品编号='P1'")));
         }},
        {"purchase line replaced", [&] {
             return replaceRow("采购明细记录表", "编号,商品编号,颜色,尺码,条码,批次,数量,仓库,有效",
                               QStringLiteral("%1,'P1','红','L','690','',11,'分店',-1").arg(idOf("采购明细记录表", "商品编号='P1'")));
         }},
        {"sale line replaced by an invalid one", [&] {
             return replaceRow("销售记录明细表", "编号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效",
                               QStringLiteral("%1,'P1','红','L','690','',9,'总店',0").arg(idOf("销售记录明细表", "商品编号='P1'")));
         }},
        {"stock-taking line replaced", [&] {
             return replaceRow("盘点明细记录表", "编号,商品编号,颜色,尺码,条码,批次,数量差,仓库,有效",
                               QStringLiteral("%1,'P2','','','','',5,'分店',-1").arg(idOf("盘点明细记录表")));
         }},
        {"transfer line replaced", [&] {
             return replaceRow("调拨明细表", "编号,商品编号,颜色,尺码,条码,批次,调拨数,来源仓库,目标仓库,有效",
                               QStringLiteral("%1,'P2','','','','',2,'分店','总店',-1").arg(idOf("调拨明细表")));
         }},
        {"assembly line replaced by the other kind", [&] {
             // The sign turns with the kind: the 2 of P2 taken out of 总店 come back, and 6 are
             // added in 分店.
             return replaceRow("拆装记录明细表", "编号,拆装类别,商品编号,颜色,尺码,条码,批次,数量,仓库",
                               QStringLiteral("%1,'生成','P2','','','','',6,'分店'").arg(idOf("拆装记录明细表", "拆装类别='拆开'")));
         }},
        {"a purchase line given another number", [&] {
             // Only the number changes, so what is taken out and what is put in must cancel
             // exactly.
             return QStringLiteral("UPDATE 采购明细记录表 SET 编号=900 WHERE 编号=%1").arg(idOf("采购明细记录表", "商品编号='P2'"));
         }},
        {"an ignored insert on a standing number, then the standing row deleted and written again", [&] {
             const qint64 id = idOf("销售记录明细表", "商品编号='P2'");
             return QStringLiteral("INSERT INTO 销售记录明细表(编号,商品编号,数量,发货仓库,有效) VALUES(%1,'P1',50,'总店',-1) ON CONFLICT DO NOTHING;"
                                   "DELETE FROM 销售记录明细表 WHERE 编号=%1;"
                                   "INSERT INTO 销售记录明细表(编号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) VALUES(%1,'P2','','','','',1,'总店',-1)")
                 .arg(id);
         }},
        {"a statement that fails on its second row changes nothing", [&] {
             // The row numbered 6000 is good and the second clashes. The server undoes the whole
             // statement, so the first row's 70 must not remain in the kept figures either.
             return QStringLiteral("INSERT INTO 采购明细记录表(编号,商品编号,数量,仓库,有效) VALUES(6000,'P1',70,'总店',-1),(%1,'P1',70,'总店',-1)")
                 .arg(idOf("采购明细记录表"));
         }, true},
        {"a tool's transaction rolled back", [&] {
             // The statements themselves succeed, so run answers true. The rollback must take back
             // the kept figures together with the lines: neither the 80 nor the loss of the
             // opening rows may show.
             return QStringLiteral("BEGIN; INSERT INTO 采购明细记录表(商品编号,数量,仓库,有效) VALUES('P1',80,'总店',-1); "
                                   "DELETE FROM 颜色尺码表; ROLLBACK");
         }},
        {"validity stored as 1, as another tool writes true", [&] {
             return QStringLiteral("UPDATE 销售记录明细表 SET 有效=1 WHERE 有效=0");
         }},
        {"blank parts respelled", [&] {
             return QStringLiteral("UPDATE 采购明细记录表 SET 批次=' ', 颜色=CASE WHEN 颜色='' THEN NULL ELSE 颜色 END");
         }},
        {"lines copied by one statement", [&] {
             // One statement adds a row for each that was there when it began, and the copies are
             // not copied again. A sale of 1 gets a copy of 2, so a count that took in just one
             // row of the statement would be off.
             return QStringLiteral("INSERT INTO 销售记录明细表(商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                                   "SELECT 商品编号,颜色,尺码,条码,批次,数量+1,发货仓库,有效 FROM 销售记录明细表");
         }},
        {"a line table emptied with TRUNCATE", [&] { return QStringLiteral("TRUNCATE 拆装记录明细表"); }},
        {"lines deleted", [&] { return QStringLiteral("DELETE FROM 调拨明细表; DELETE FROM 盘点明细记录表 WHERE 数量差 > 0"); }},
    };
    expectReadersEqualPlainSums("as saved");
    for (const auto& e : edits) {
        // Built just before it runs, so that the row numbers are those the edits before it have
        // left.
        const QString sql = e.sql();
        EXPECT_EQ(raw.run(sql), !e.fails) << e.what << ": " << raw.error().toStdString();
        // After the TRUNCATE this matters most: PostgreSQL fires no row triggers for it, so the
        // emptied table's stock must be taken out another way.
        expectReadersEqualPlainSums(e.what);
        if (HasFailure()) return;  // the first edit that breaks tells the most
    }
}

}  // namespace
