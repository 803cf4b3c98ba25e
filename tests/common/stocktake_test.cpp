// Stock-taking sheets: the counted quantity becomes the stock, drafts move nothing, gains and
// losses by the exact difference, the re-save keeps each line's time, all or nothing.
#include <gtest/gtest.h>

#include <QDateTime>

#include "common/documents/stocktake.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"
#include "testserver.h"

namespace {

using namespace Shop;

// Saves stock-taking sheets into a prepared database and reads back the stock, the stored rows and
// the log. SetUp puts 10 of A1 and 4 of B2 into 总仓. Most tests then insert a bare header row with
// reserve, build a header and lines in memory, and pass them to StockTake::save with a fixed
// clock. Stock is not read from a stored figure but worked out by the SQL of
// Stock::currentStockOf, so a saved, re-saved or removed sheet shows up there at once. The
// reservation must come before the save, which otherwise answers NumberTaken.
class StockTakeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        stockProduct(db(), "A1", "可乐", 2, 3);
        stockProduct(db(), "B2", "雪碧", 1.5, 2.5);
        opening(db(), "A1", 10, "总仓");
        // B2 opens under its own variant: no colour or size, barcode B2, batch a single space.
        // Lines that are to count this stock pass the same values to line().
        opening(db(), "B2", 4, "总仓", 1.5, Variant{"", "", "B2", " "});
    }
    // currentStockOf takes SQL expressions, so it gets the placeholder names, and the code and
    // warehouse are bound when the query runs.
    double stock(const QString& code, const QString& wh) {
        return db().scalar("SELECT " + Stock::currentStockOf(":c", ":w"), {{"c", code}, {"w", wh}}).toDouble();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // A reservation is a header row with only the date, number and user. save looks for such a row
    // and fills it in.
    void reserve(const QString& number, const QString& user = "小李") {
        db().exec("INSERT INTO 盘点记录表(盘点日期,单号,操作员) VALUES('2026-03-04',:n,:u)", {{"n", number}, {"u", user}});
    }
    // The price is the cost plus 1, so an amount worked out from the wrong one of the two shows: 3
    // pieces at cost 2 make 6, at price 3 they would make 9.
    static StockTake::Line line(const QString& code, double book, double counted, double cost,
                                const QString& colour = "红", const QString& size = "L", const QString& barcode = "690") {
        StockTake::Line l;
        l.code = code;
        l.name = code == "A1" ? "可乐" : "雪碧";
        l.colour = colour;
        l.size = size;
        l.barcode = barcode;
        l.batch = " ";
        l.book = book;
        l.counted = counted;
        l.cost = cost;
        l.price = cost + 1;
        l.note = "货架" + code;
        l.auxFactor = 0;
        return l;
    }
    StockTake::Header header(const QString& number) {
        StockTake::Header h;
        h.number = number;
        h.date = "2026-03-04";
        h.taker = "老王";
        h.warehouse = "总仓";
        h.method = "全盘";
        h.category = "月底盘点";
        h.summary = "三月";
        return h;
    }
    // A fixed clock lets the tests compare the stored times as exact text.
    const QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(18, 0, 0));
};

TEST_F(StockTakeTest, SavedSheetBringsTheStockToTheCount) {
    reserve("PD01");
    const QList<StockTake::Line> lines = {line("A1", 10, 7, 2), line("B2", 4, 6, 1.5, "", "", "B2")};
    ASSERT_EQ(StockTake::save(db(), header("PD01"), lines, false, "小李", now), StockTake::SaveResult::Saved);
    EXPECT_DOUBLE_EQ(stock("A1", "总仓"), 7);
    EXPECT_DOUBLE_EQ(stock("B2", "总仓"), 6);
    const Row h = db().rows("SELECT * FROM 盘点记录表 WHERE 单号='PD01'").first();
    // A1 was counted 7 against 10, so −3 pieces at cost 2 give −6. Losses are stored as negative
    // figures, and B2's gain of 2 at cost 1.5 is summed apart as 3, not set off against them.
    EXPECT_DOUBLE_EQ(h["损失总量"].toDouble(), -3);
    EXPECT_DOUBLE_EQ(h["损失总额"].toDouble(), -6);
    EXPECT_DOUBLE_EQ(h["盘盈总量"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(h["盘盈总额"].toDouble(), 3);
    EXPECT_EQ(h["盘点人员"].toString(), "老王");
    EXPECT_EQ(h["盘点方法"].toString(), "全盘");
    EXPECT_EQ(h["盘点类别"].toString(), "月底盘点");
    EXPECT_EQ(h["盘点概况"].toString(), "三月");
    EXPECT_EQ(h["时间"].toString(), "2026-03-04 18:00:00");
    EXPECT_EQ(h["有效"].toInt(), -1);
    const Row l = db().rows("SELECT * FROM 盘点明细记录表 WHERE 商品编号='A1'").first();
    EXPECT_DOUBLE_EQ(l["帐面数"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(l["盘点数"].toDouble(), 7);
    EXPECT_DOUBLE_EQ(l["数量差"].toDouble(), -3);
    EXPECT_DOUBLE_EQ(l["进价差"].toDouble(), -6);
    EXPECT_DOUBLE_EQ(l["单价"].toDouble(), 3);
    EXPECT_EQ(l["仓库"].toString(), "总仓");
    EXPECT_EQ(l["盘点类别"].toString(), "月底盘点");
    EXPECT_EQ(l["盘点备注"].toString(), "货架A1");
    EXPECT_EQ(l["时间"].toString(), "2026-03-04 17:52:48");  // 7 min 12 s before the header
    // The save also puts its own time into the settings, under 盘点时间.
    EXPECT_EQ(db().scalar("SELECT 默认值 FROM 缺省值设定表 WHERE 类别='盘点时间'").toString(), "2026-03-04 18:00:00");
    EXPECT_EQ(count("SELECT count(*) FROM 日志表 WHERE 操作='盘点单录入，单号：PD01'"), 1);
}

TEST_F(StockTakeTest, GainOrLossByTheExactDifference) {
    struct Case {
        double book, counted, cost;
        double gainQty, lossQty, lossAmount;
    } cases[] = {
        {3, 3, 2, 0, 0, 0},
        {3, 2.5, 2, 0, -0.5, -1},   // −0.5 is a loss, not rounded to a gain
        {3, 2.4, 2, 0, -0.6, -1.2},
        {3, 5.5, 2, 2.5, 0, 0},
    };
    // totals works on the lines alone, so no reservation or save is needed here. For the second
    // case 2.5 − 3 = −0.5 at cost 2 gives a loss amount of −1.
    for (const Case& c : cases) {
        const StockTake::Totals t = StockTake::totals({line("A1", c.book, c.counted, c.cost)});
        EXPECT_DOUBLE_EQ(t.gainQty, c.gainQty) << c.book << " " << c.counted;
        EXPECT_DOUBLE_EQ(t.lossQty, c.lossQty) << c.book << " " << c.counted;
        EXPECT_DOUBLE_EQ(t.lossAmount, c.lossAmount) << c.book << " " << c.counted;
    }
}

TEST_F(StockTakeTest, DraftsMoveNothingAndComeBackOnlyToTheirUser) {
    reserve("PD02");
    // The flag true saves a draft: the lines are stored, but A1 stays at 10 although 8 were
    // counted.
    StockTake::save(db(), header("PD02"), {line("A1", 10, 8, 2)}, true, "小李", now);
    reserve("PD03", "小张");
    StockTake::save(db(), header("PD03"), {line("B2", 4, 1, 1.5)}, true, "小张", now);
    reserve("PD04");  // a reservation of 小李, never a draft
    EXPECT_DOUBLE_EQ(stock("A1", "总仓"), 10);
    EXPECT_EQ(count("SELECT count(*) FROM 日志表 WHERE 操作='盘点单草稿保存，单号：PD02'"), 1);

    const StockTake::Drafts d = StockTake::drafts(db(), "小李");
    EXPECT_EQ(d.numbers, QStringList({"PD02"}));
    ASSERT_EQ(d.lines.size(), 1);
    EXPECT_EQ(d.lines[0].code, "A1");
    EXPECT_DOUBLE_EQ(d.lines[0].book, 10);
    EXPECT_DOUBLE_EQ(d.lines[0].counted, 8);
    // line() had set a note, 货架A1, yet a draft's line comes back without one.
    EXPECT_TRUE(d.lines[0].note.isEmpty());
    StockTake::deleteDrafts(db(), d.numbers, "小李");
    EXPECT_EQ(count("SELECT count(*) FROM 盘点记录表 WHERE 单号='PD02'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM 盘点明细记录表 WHERE 单号='PD02'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM 盘点明细记录表 WHERE 单号='PD03'"), 1);  // 小张's stays
    // Deleting 小李's drafts leaves the plain reservation of the same user in place.
    EXPECT_TRUE(StockTake::stillReserved(db(), "PD04"));
}

TEST_F(StockTakeTest, ChecksAndTheLostReservation) {
    StockTake::Header h = header("PD05");
    // A warehouse of one space counts as none.
    h.warehouse = " ";
    EXPECT_EQ(StockTake::check(h, {line("A1", 1, 1, 1)}), StockTake::Check::NoWarehouse);
    h = header("PD05");
    h.taker.clear();
    EXPECT_EQ(StockTake::check(h, {line("A1", 1, 1, 1)}), StockTake::Check::NoTaker);
    EXPECT_EQ(StockTake::check(header("PD05"), {}), StockTake::Check::NoLines);
    // PD05 was not reserved, so the save is refused and no line is written, although header and
    // lines are complete.
    EXPECT_EQ(StockTake::save(db(), header("PD05"), {line("A1", 10, 8, 2)}, false, "小李", now),
              StockTake::SaveResult::NumberTaken);
    EXPECT_EQ(count("SELECT count(*) FROM 盘点明细记录表"), 0);
}

TEST_F(StockTakeTest, ResaveKeepsLineTimesAndAFailureKeepsTheOldSheet) {
    reserve("PD06");
    StockTake::save(db(), header("PD06"), {line("A1", 10, 8, 2), line("B2", 4, 4, 1.5, "", "", "B2")}, false, "小李", now);
    QList<StockTake::Line> lines = StockTake::loadLines(db(), "PD06");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].code, "A1");  // stored order
    StockTake::Header h = StockTake::load(db(), "PD06");
    EXPECT_EQ(h.user, "小李");
    // From here the loaded lines and header are changed in memory only. The same two objects serve
    // for the failing re-save and again for the one that succeeds.
    lines[0].counted = 9;
    h.summary = "复盘";
    // The line of B2 fails as a full disk would fail it.
    if (TestServer::active()) {
        // PostgreSQL needs a function for the trigger to call, while SQLite takes the body in the
        // trigger itself. Both refuse lines of B2 alone, so A1's line by itself would go through.
        db().exec("CREATE FUNCTION fail_line() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                  "IF NEW.商品编号 = 'B2' THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $f$");
        db().exec("CREATE TRIGGER fail_line BEFORE INSERT ON 盘点明细记录表 FOR EACH ROW EXECUTE FUNCTION fail_line()");
    } else {
        db().exec("create temp trigger fail_line before insert on 盘点明细记录表 when new.商品编号 = 'B2' "
                  "begin select raise(abort, 'disk full'); end");
    }
    // The re-save falls in another month than the sheet, so a line that took the new time would be
    // told apart at once.
    const QDateTime later(QDate(2026, 4, 2), QTime(9, 0));
    EXPECT_THROW(StockTake::resave(db(), h, lines, "小李", later), DbError);
    // Still the first count of 8, not the 9 that was being saved: the old lines are back, and the
    // header's summary with them.
    EXPECT_DOUBLE_EQ(stock("A1", "总仓"), 8);
    EXPECT_EQ(StockTake::load(db(), "PD06").summary, "三月");
    db().exec(TestServer::active() ? "DROP TRIGGER fail_line ON 盘点明细记录表" : "drop trigger fail_line");

    // Built by line() and not loaded, so it has no earlier time to keep. Colour and barcode differ
    // from those of the B2 line already on the sheet.
    StockTake::Line added = line("B2", 4, 3, 1.5, "蓝", "", "B2x");
    lines << added;
    StockTake::resave(db(), h, lines, "小李", later);
    EXPECT_DOUBLE_EQ(stock("A1", "总仓"), 9);
    // The sheet stays in its period: the old lines keep their time, the new one gets the re-save's.
    EXPECT_EQ(count("SELECT count(*) FROM 盘点明细记录表 WHERE 单号='PD06' AND 时间='2026-03-04 17:52:48'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM 盘点明细记录表 WHERE 单号='PD06' AND 时间='2026-04-02 09:00:00'"), 1);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 损失总量 FROM 盘点记录表 WHERE 单号='PD06'").toDouble(), -2);
    EXPECT_EQ(count("SELECT count(*) FROM 日志表 WHERE 操作='修改盘点单，单号：PD06'"), 1);

    StockTake::remove(db(), "PD06", "2026-03-04", "小李");
    // With the sheet's lines gone the stock is the opening 10 again.
    EXPECT_DOUBLE_EQ(stock("A1", "总仓"), 10);
    EXPECT_EQ(count("SELECT count(*) FROM 盘点明细记录表"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM 日志表 WHERE 操作='删除盘点单记录，单号：PD06 盘点日期：2026-03-04'"), 1);
}

TEST_F(StockTakeTest, ListFilters) {
    for (auto [n, wh, taker] : {std::tuple{"PD1", "总仓", "老王"}, {"PD2", "总仓2", "王五"}, {"PD3", "总仓", "小李"}}) {
        db().exec("INSERT INTO 盘点记录表(盘点日期,单号,盘点仓库,盘点人员) VALUES('2026-03-04',:n,:w,:t)",
                  {{"n", QString::fromUtf8(n)}, {"w", QString::fromUtf8(wh)}, {"t", QString::fromUtf8(taker)}});
    }
    auto numbers = [&](const StockTake::Filters& f) {
        const StockTake::Statement s = StockTake::listQuery(f);
        QStringList out;
        for (const Row& r : db().rows(s.sql, s.params)) out << r["单号"].toString();
        return out;
    };
    StockTake::Filters f;
    // One day as both ends still finds that day's sheets, so both ends belong to the range.
    f.from = f.to = QDate(2026, 3, 4);
    f.warehouse = "总仓";
    // The warehouse is matched whole: 总仓2 stays out. Clearing the field below lifts that filter.
    EXPECT_EQ(numbers(f), QStringList({"PD1", "PD3"}));
    f.warehouse.clear();
    f.taker = "王";
    // The taker is matched by a part of the name, at its end in 老王 and at its start in 王五.
    EXPECT_EQ(numbers(f), QStringList({"PD1", "PD2"}));
}

}  // namespace
