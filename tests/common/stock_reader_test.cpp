// The whole shop's stock read a piece at a time: the pieces together are the groups of one read,
// each group once and complete, whatever the piece size, with changes pending, codes in two
// letter cases, and a save made between two pieces.
#include <gtest/gtest.h>

#include "common/stock.h"
#include "fixture.h"
#include "shop.h"

namespace {

std::string text(const QStringList& rows) { return rows.join(", ").toStdString(); }

class StockReaderTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        const Db& d = db();
        Shop::stockProduct(d, "P1", "可乐");
        Shop::stockProduct(d, "P2", "雪碧");
        Shop::stockProduct(d, "AB1", "毛巾");
        Shop::stockProduct(d, "P3", "牙刷");
        const Shop::Variant redL{"红", "L", "690", " "}, blueM{"蓝", "M", "691", " "};
        Shop::opening(d, "P1", 10, "总店", 2, redL);
        Shop::opening(d, "P1", 4, "总店", 2, blueM);
        Shop::opening(d, "P1", 3, "分店", 2, redL);
        Shop::sale(d, "P1", 2, "总店", 3, "2026-03-02", -1, redL);
        Shop::opening(d, "P2", 8, "总店");
        Shop::opening(d, "ab1", 6, "总店");  // one product with AB1, whatever the letter case
        Shop::purchase(d, "AB1", 1, "总店");
        Shop::opening(d, "P3", 7, "分店");
        Shop::opening(d, "X9", 50, "总店");  // no such product: counts nowhere
        Shop::opening(d, "A0", 40, "分店");  // nor this one, read first
        Stock::foldPending(d);
        Shop::sale(d, "P2", 5, "总店", 3, "2026-03-05", -1, {}, "XS002");  // left pending
    }

    static Stock::Grouping byProduct() {
        Stock::Grouping g;
        g.keys = QStringList{"仓库", "商品编号"};
        g.productColumns = QStringList{"品名"};
        return g;
    }
    static Stock::Grouping allVariants() {
        Stock::Grouping g;
        g.keys = QStringList{"仓库", "商品编号", "颜色", "尺码", "条码", "批次"};
        g.productColumns = QStringList{"品名"};
        return g;
    }

    static QStringList rowsOf(const Stock::GroupedTable& t) {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList cells;
            for (const char* c : {"仓库", "商品编号", "颜色", "尺码", "品名"}) {
                const int i = int(t.columns.indexOf(QString::fromUtf8(c)));
                if (i >= 0) cells << t.value(r, i).toString();
            }
            cells << QString::number(t.stock(r));
            out << cells.join('|');
        }
        return out;
    }

    // Every piece's rows, in the order read, and how many pieces brought rows.
    static QStringList readInPieces(Stock::GroupedReader& reader, int step, int* pieces = nullptr) {
        QStringList out;
        int n = 0, guard = 0;
        while (!reader.atEnd() && ++guard < 1000) {
            const QStringList piece = rowsOf(reader.next(step));
            n += piece.isEmpty() ? 0 : 1;
            out << piece;
        }
        if (pieces) *pieces = n;
        return out;
    }
};

TEST_F(StockReaderTest, PiecesOfAnySizeMakeEachGroupOnceAndWhole) {
    const QStringList perProduct{"总店|AB1|毛巾|7", "总店|P1|可乐|12", "分店|P1|可乐|3", "总店|P2|雪碧|3", "分店|P3|牙刷|7"};
    const QStringList perVariant{"总店|AB1|红|L|毛巾|7", "总店|P1|红|L|可乐|8", "总店|P1|蓝|M|可乐|4",
                                 "分店|P1|红|L|可乐|3",  "总店|P2|红|L|雪碧|3", "分店|P3|红|L|牙刷|7"};
    const struct {
        const char* name;
        Stock::Grouping grouping;
        QStringList expected;
    } cases[] = {{"per product", byProduct(), perProduct}, {"per variant", allVariants(), perVariant}};
    for (const auto& c : cases) {
        QStringList whole = rowsOf(Stock::groupedTable(db(), c.grouping));
        whole.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(text(whole), text(expected)) << c.name;
        for (const int step : {1, 2, 3, 100, 0}) {
            Stock::GroupedReader reader(db(), c.grouping);
            int pieces = 0;
            QStringList read = readInPieces(reader, step, &pieces);
            read.sort();
            EXPECT_EQ(text(read), text(expected)) << c.name << " step " << step;
            if (step == 1) { EXPECT_GE(pieces, 3) << c.name; }  // it did come in pieces
            EXPECT_TRUE(reader.next(step).rowCount() == 0) << "nothing more after the end";
        }
    }
}

TEST_F(StockReaderTest, ASaveBetweenPiecesNeitherWaitsNorShowsUpHalfRead) {
    {
        // The first rows of every variant come before the products are all read: the same snapshot.
        Stock::GroupedReader reader(db(), allVariants());
        QStringList read = rowsOf(reader.next(2));
        ASSERT_FALSE(reader.atEnd());
        Shop::sale(db(), "P3", 4, "分店", 3, "2026-03-06", -1, {}, "XS009");
        Shop::sale(db(), "AB1", 1, "总店", 3, "2026-03-06", -1, {}, "XS009");
        read << readInPieces(reader, 2);
        read.sort();
        EXPECT_EQ(text(read), text({"分店|P1|红|L|可乐|3", "分店|P3|红|L|牙刷|7", "总店|AB1|红|L|毛巾|7", "总店|P1|红|L|可乐|8",
                                    "总店|P1|蓝|M|可乐|4", "总店|P2|红|L|雪碧|3"}));
        db().exec("DELETE FROM 销售记录明细表 WHERE 单号='XS009'");
    }
    Stock::GroupedReader reader(db(), byProduct());
    QStringList read = rowsOf(reader.next(1));
    ASSERT_FALSE(reader.atEnd());
    // Another sale goes through while the window is still reading...
    Shop::sale(db(), "P3", 4, "分店", 3, "2026-03-06", -1, {}, "XS003");
    Shop::sale(db(), "AB1", 1, "总店", 3, "2026-03-06", -1, {}, "XS003");
    read << readInPieces(reader, 1);
    read.sort();
    // ...and the read goes on from the moment it began.
    EXPECT_EQ(text(read), text({"分店|P1|可乐|3", "分店|P3|牙刷|7", "总店|AB1|毛巾|7", "总店|P1|可乐|12", "总店|P2|雪碧|3"}));
    QStringList now = rowsOf(Stock::groupedTable(db(), byProduct()));
    now.sort();
    EXPECT_EQ(text(now), text({"分店|P1|可乐|3", "分店|P3|牙刷|3", "总店|AB1|毛巾|6", "总店|P1|可乐|12", "总店|P2|雪碧|3"}));
}

TEST_F(StockReaderTest, OtherQuestionsComeWholeInTheFirstPiece) {
    Stock::Grouping period = byProduct();
    period.source.fromParam = ":from";
    period.source.toParam = ":to";
    Stock::Grouping perWarehouse;
    perWarehouse.keys = QStringList{"仓库"};
    for (const Stock::Grouping& g : {period, perWarehouse}) {
        Stock::GroupedReader reader(db(), g, {{":from", "2001-01-01"}, {":to", "2079-01-01"}});
        QStringList first = rowsOf(reader.next(1));
        EXPECT_TRUE(reader.atEnd());
        QStringList whole = rowsOf(Stock::groupedTable(db(), g, {{":from", "2001-01-01"}, {":to", "2079-01-01"}}));
        first.sort();
        whole.sort();
        EXPECT_EQ(text(first), text(whole));
        EXPECT_FALSE(first.isEmpty());
    }
    // Inside the caller's own transaction only its connection sees what it has not committed.
    Db::Transaction tx(db());
    Shop::sale(db(), "P3", 2, "分店", 3, "2026-03-06", -1, {}, "XS004");
    Stock::GroupedReader reader(db(), byProduct());
    const QStringList read = rowsOf(reader.next(1));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(read.contains("分店|P3|牙刷|5")) << text(read);
}

}  // namespace
