// Transfers between warehouses: the save into a reserved number, the stock it moves, the re-save
// and the delete, each whole or not at all.
#include <gtest/gtest.h>

#include "common/docnumber.h"
#include "common/documents/transfer.h"
#include "common/stock.h"
#include "common/utils.h"
#include "fixture.h"
#include "shop.h"
#include "refusal.h"

namespace {

using namespace Shop;

// Runs transfers against a prepared database and checks the stock of both warehouses, the stored
// rows and the log. SetUp gives 总仓 4 of A1 and 20 of B2, while 分店 starts with nothing, so what is
// found there was moved by the test. A test reserves a number, saves a header with its lines
// through Transfer::saveNew, and may then confirm, re-save or remove the transfer by that number.
// Stock is worked out by the SQL of Stock::currentStockOf at each reading. The checks, warnings
// and print values are tested on objects in memory, without a save.
class TransferTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        stockProduct(db(), "A1", "可乐", 2, 3);
        stockProduct(db(), "B2", "雪碧", 1.5, 2.5);
        opening(db(), "A1", 4, "总仓");
        // B2's opening stock has no colour or size and the barcode B2. A line that should draw on
        // this very variant has to pass the same three values.
        opening(db(), "B2", 20, "总仓", 1.5, Variant{"", "", "B2", " "});
    }
    // The placeholder names go into the SQL text as expressions, and the values are bound to them
    // when it runs.
    double stock(const QString& code, const QString& wh) {
        return db().scalar("SELECT " + Stock::currentStockOf(":c", ":w"), {{"c", code}, {"w", wh}}).toDouble();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // Only date, number and user are filled in. 件数 is left out, which lets a test tell a
    // reservation from a saved header.
    void reserve(const QString& number) {
        db().exec("INSERT INTO 调拨表(日期,单号,操作员) VALUES('2026-03-04',:n,'小李')", {{"n", number}});
    }
    // Wholesale and member price are derived from the price, 3 giving 2.8 and 2.9, so all four
    // money columns of a line differ and a mix-up between them shows.
    static Transfer::Line line(const QString& code, const QString& name, double book, double moved, double price,
                               double cost, const QString& colour = "红", const QString& size = "L",
                               const QString& barcode = "690") {
        Transfer::Line l;
        l.code = code;
        l.name = name;
        l.colour = colour;
        l.size = size;
        l.barcode = barcode;
        l.batch = " ";
        l.unit = "瓶";
        l.category = "饮料";
        l.book = book;
        l.moved = moved;
        l.price = price;
        l.cost = cost;
        l.wholesale = price - 0.2;
        l.member = price - 0.1;
        l.auxFactor = 0;
        return l;
    }
    // valid = false makes a transfer that is saved but not yet confirmed.
    Transfer::Header header(const QString& number, bool valid = true) {
        Transfer::Header h;
        h.number = number;
        h.date = "2026-03-04";
        h.target = "分店";
        h.source = "总仓";
        h.reason = "补货";
        h.handler = "老王";
        h.note = "周一";
        h.valid = valid;
        return h;
    }
    // Any insert of a line of the named product fails, as a full disk would.
    void failLinesOf(const QString& code) {
        // The trigger's name is needed again to drop it. The code is written into the condition as
        // a literal, so it must contain no quote.
        Refusal::onInsert(db(), "fail_line", "调拨明细表", QStringLiteral("new.商品编号 = '%1'").arg(code));
    }
};

TEST_F(TransferTest, SavedTransferMovesStockFromSourceToTarget) {
    reserve("DB0001");
    const QList<Transfer::Line> lines = {line("A1", "可乐", 4, 10, 3, 2),
                                         line("B2", "雪碧", 20, 5, 2.5, 1.5, "", "", "B2")};
    ASSERT_EQ(Transfer::saveNew(db(), header("DB0001"), lines, "小李", "2026-03-04 10:11:12"),
              Transfer::SaveResult::Saved);
    // 4 − 10 in the source (more than it holds is allowed), 10 in the target.
    EXPECT_DOUBLE_EQ(stock("A1", "总仓"), -6);
    EXPECT_DOUBLE_EQ(stock("A1", "分店"), 10);
    EXPECT_DOUBLE_EQ(stock("B2", "总仓"), 15);
    EXPECT_DOUBLE_EQ(stock("B2", "分店"), 5);
    const Row h = db().rows("SELECT * FROM 调拨表 WHERE 单号='DB0001'").first();
    // 件数 is the sum of the moved quantities, 10 + 5, and not the number of lines.
    EXPECT_DOUBLE_EQ(h["件数"].toDouble(), 15);
    EXPECT_EQ(h["目标仓库"].toString(), "分店");
    EXPECT_EQ(h["来源仓库"].toString(), "总仓");
    EXPECT_EQ(h["调拨原因"].toString(), "补货");
    EXPECT_EQ(h["经手人"].toString(), "老王");
    EXPECT_EQ(h["附加说明"].toString(), "周一");
    EXPECT_EQ(h["有效"].toInt(), -1);
    const Row l = db().rows("SELECT * FROM 调拨明细表 WHERE 单号='DB0001' ORDER BY 编号").first();
    EXPECT_EQ(l["商品编号"].toString(), "A1");
    // 数量 holds the book stock at the time of entry, 调拨数 what was moved.
    EXPECT_DOUBLE_EQ(l["数量"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(l["调拨数"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(l["单价"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(l["进价"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(l["批发价"].toDouble(), 2.8);
    EXPECT_DOUBLE_EQ(l["会员价"].toDouble(), 2.9);
    EXPECT_EQ(l["时间"].toString(), "2026-03-04 10:11:12");
    EXPECT_EQ(l["日期"].toString().left(10), "2026-03-04");
    EXPECT_EQ(l["有效"].toInt(), -1);
    EXPECT_EQ(count("SELECT count(*) FROM 日志表 WHERE 操作='调拨单，单号：DB0001'"), 1);
}

TEST_F(TransferTest, UnconfirmedTransferMovesNothingUntilConfirmed) {
    reserve("DB0002");
    ASSERT_EQ(Transfer::saveNew(db(), header("DB0002", false), {line("A1", "可乐", 4, 3, 3, 2)}, "小李", "2026-03-04 10:00:00"),
              Transfer::SaveResult::Saved);
    // The header and line are stored, but both warehouses read as before.
    EXPECT_DOUBLE_EQ(stock("A1", "总仓"), 4);
    EXPECT_DOUBLE_EQ(stock("A1", "分店"), 0);
    // confirm needs only the number: it makes the stored transfer count, and 4 − 3 = 1 is left in
    // the source.
    Transfer::confirm(db(), "DB0002", "小李");
    EXPECT_DOUBLE_EQ(stock("A1", "总仓"), 1);
    EXPECT_DOUBLE_EQ(stock("A1", "分店"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM 调拨表 WHERE 单号='DB0002' AND 有效<>0"), 1);
}

TEST_F(TransferTest, NumberWithoutReservationOrAlreadySavedIsRefused) {
    // No reservation at all.
    EXPECT_EQ(Transfer::saveNew(db(), header("DB0009"), {line("A1", "可乐", 4, 1, 3, 2)}, "小李", "2026-03-04 10:00:00"),
              Transfer::SaveResult::NumberTaken);
    // A saved transfer and a second reservation of the same (typed) number.
    reserve("DB0003");
    ASSERT_EQ(Transfer::saveNew(db(), header("DB0003"), {line("A1", "可乐", 4, 1, 3, 2)}, "小李", "2026-03-04 10:00:00"),
              Transfer::SaveResult::Saved);
    // Two header rows now carry DB0003, one saved and one only reserved. The free reservation does
    // not help, because the number already belongs to a saved transfer.
    reserve("DB0003");
    EXPECT_EQ(Transfer::saveNew(db(), header("DB0003"), {line("B2", "雪碧", 20, 2, 2.5, 1.5)}, "小李", "2026-03-04 11:00:00"),
              Transfer::SaveResult::NumberTaken);
    // The refused save added no line and did not fill in the second header.
    EXPECT_EQ(count("SELECT count(*) FROM 调拨明细表 WHERE 单号='DB0003'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM 调拨表 WHERE 单号='DB0003' AND 件数 IS NOT NULL"), 1);
    // The typed-number claim refuses the saved number before the save gets there.
    EXPECT_EQ(DocNumber::claim(db(), Transfer::kTable, Transfer::kMarker, "日期", "DB0001", QDate(2026, 3, 4), "小李"),
              DocNumber::Claim::Claimed);
    reserve("DB0004");
    Transfer::saveNew(db(), header("DB0004"), {line("A1", "可乐", 4, 1, 3, 2)}, "小李", "2026-03-04 10:00:00");
    EXPECT_EQ(DocNumber::claim(db(), Transfer::kTable, Transfer::kMarker, "日期", "DB0004", QDate(2026, 3, 4), "小李"),
              DocNumber::Claim::Taken);
}

TEST_F(TransferTest, FailedSaveWritesNothing) {
    reserve("DB0005");
    // A1 comes first in the list and would be accepted; the failure at B2 must undo it too.
    failLinesOf("B2");
    EXPECT_THROW(Transfer::saveNew(db(), header("DB0005"),
                                   {line("A1", "可乐", 4, 1, 3, 2), line("B2", "雪碧", 20, 2, 2.5, 1.5)}, "小李",
                                   "2026-03-04 10:00:00"),
                 DbError);
    EXPECT_EQ(count("SELECT count(*) FROM 调拨明细表"), 0);
    // The reservation outlives the failure, so the same number can be used for another try.
    EXPECT_TRUE(Transfer::stillReserved(db(), "DB0005"));
    EXPECT_EQ(count("SELECT count(*) FROM 日志表"), 0);
}

TEST_F(TransferTest, ResaveReplacesLinesAndAFailurePartWayKeepsTheOldTransfer) {
    reserve("DB0006");
    Transfer::saveNew(db(), header("DB0006"), {line("A1", "可乐", 4, 2, 3, 2), line("B2", "雪碧", 20, 5, 2.5, 1.5)},
                      "小李", "2026-03-04 10:00:00");
    // Loaded newest first.
    QList<Transfer::Line> lines = Transfer::loadLines(db(), "DB0006");
    ASSERT_EQ(lines.size(), 2);
    // The reverse of the order in which they were saved, so index 0 is B2 in the changes below.
    EXPECT_EQ(lines[0].code, "B2");
    EXPECT_EQ(lines[1].code, "A1");
    Transfer::Header h = Transfer::load(db(), "DB0006");
    EXPECT_EQ(h.reason, "补货");
    EXPECT_EQ(h.user, "小李");

    // A1 is now the second line of the list, so the failure again comes after a line that would be
    // accepted.
    failLinesOf("A1");
    lines[0].moved = 7;
    h.reason = "退回";
    EXPECT_THROW(Transfer::resave(db(), h, lines, "小李", "2026-03-05 09:00:00"), DbError);
    // The header, the number of lines and the stock are each read back, since a re-save touches
    // all three. B2 still shows the 5 of the first save, not 7.
    EXPECT_EQ(Transfer::load(db(), "DB0006").reason, "补货");
    EXPECT_EQ(count("SELECT count(*) FROM 调拨明细表 WHERE 单号='DB0006'"), 2);
    EXPECT_DOUBLE_EQ(stock("B2", "分店"), 5);

    // With the trigger gone the same header and lines are saved again, unchanged since the failed
    // attempt.
    Refusal::drop(db(), "fail_line", "调拨明细表");
    Transfer::resave(db(), h, lines, "小李", "2026-03-05 09:00:00");
    EXPECT_DOUBLE_EQ(stock("B2", "分店"), 7);
    EXPECT_DOUBLE_EQ(stock("A1", "分店"), 2);
    // 7 of B2 and 2 of A1.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 件数 FROM 调拨表 WHERE 单号='DB0006'").toDouble(), 9);
    // Each line takes the time of the re-save, also A1's, which was not edited.
    EXPECT_EQ(count("SELECT count(*) FROM 调拨明细表 WHERE 时间='2026-03-05 09:00:00'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM 日志表 WHERE 操作='修改调拨单，单号：DB0006'"), 1);
}

TEST_F(TransferTest, DeleteTakesLinesAndHeaderAndTheStockReturns) {
    reserve("DB0007");
    Transfer::saveNew(db(), header("DB0007"), {line("A1", "可乐", 4, 3, 3, 2)}, "小李", "2026-03-04 10:00:00");
    EXPECT_DOUBLE_EQ(stock("A1", "总仓"), 1);
    Transfer::remove(db(), "DB0007", "小李");
    // Removing the lines is enough to bring back the opening 4, as the stock is computed from
    // them.
    EXPECT_DOUBLE_EQ(stock("A1", "总仓"), 4);
    EXPECT_DOUBLE_EQ(stock("A1", "分店"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM 调拨表 WHERE 单号='DB0007'"), 0);
    // This log text has a plain comma and colon, where those of the save and re-save have
    // full-width ones. The comparison is exact.
    EXPECT_EQ(count("SELECT count(*) FROM 日志表 WHERE 操作='删除调拨单,单号:DB0007'"), 1);
}

TEST_F(TransferTest, ChecksInOrder) {
    // The cases fix which answer wins when several apply. With both warehouses blank they are also
    // equal, yet NoTarget is expected, so the blank target is tested before the sameness.
    struct Case {
        const char* what;
        QString target, source;
        bool resave;
        Transfer::Check want;
    } cases[] = {
        {"blank target", " ", "总仓", false, Transfer::Check::NoTarget},
        {"same", "总仓", "总仓", false, Transfer::Check::SameWarehouse},
        {"blank source on a re-save", "分店", "", true, Transfer::Check::NoSource},
        {"blank target first", "", "", true, Transfer::Check::NoTarget},
        {"fine", "分店", "总仓", true, Transfer::Check::Ok},
    };
    for (const Case& c : cases) {
        Transfer::Header h = header("DB1");
        h.target = c.target;
        h.source = c.source;
        EXPECT_EQ(Transfer::checkHeader(h, c.resave), c.want) << c.what;
    }
    // Line checks: first empty figure of the first line that has one.
    Transfer::Line ok = line("A1", "可乐", 4, 1, 3, 2);
    // Empty means a null value or blank text. The 0 that line() sets as auxFactor is a figure and
    // passes.
    Transfer::Line noCost = ok, noPrice = ok, noFactor = ok;
    noCost.cost = QVariant();
    noPrice.price = QVariant();
    noPrice.cost = QVariant();
    noFactor.auxFactor = QString(" ");
    int row = -1;
    EXPECT_EQ(Transfer::checkLines({ok, noFactor, noCost}, &row), Transfer::Check::NoFactor);
    // The row is counted from 0 and names the line at fault: ok is row 0, noFactor row 1. noCost
    // after it is not reached.
    EXPECT_EQ(row, 1);
    // Price and cost are both missing here, and the cost is reported. The row pointer may be left
    // out.
    EXPECT_EQ(Transfer::checkLines({noPrice}), Transfer::Check::NoCost);
    // Warnings: short stock per line, then negative quantities; the re-save has no stock warning.
    Transfer::Line shortA = line("A1", "可乐", 4, 10, 3, 2), shortB = line("B2", "雪碧", 1, 2, 2, 1),
                   negative = line("A1", "可乐", 4, -1, 3, 2);
    // shortA moves 10 of 4 and shortB 2 of 1, so both are named. ok moves 1 of 4 and gives no
    // line.
    EXPECT_EQ(Transfer::warnings({shortA, ok, shortB}, true),
              QStringList({"注意：可乐 的移动数量大于库存数，这样操作会导致负数。", "注意：雪碧 的移动数量大于库存数，这样操作会导致负数。"}));
    // With the flag false shortA goes unmentioned, and only the negative quantity is reported.
    EXPECT_EQ(Transfer::warnings({shortA, negative}, false), QStringList({"商品的移动数量不能是负数。!"}));
    // 10 + 2 pieces, summed over the lines.
    EXPECT_EQ(Transfer::question(header("DB1"), {shortA, shortB}), "向[分店]仓库共移动[12]件商品，确认无误吗？");
}

TEST_F(TransferTest, ListFiltersAndLastPrice) {
    reserve("DB0010");
    Transfer::saveNew(db(), header("DB0010"), {line("A1", "可乐", 4, 1, 3.5, 2)}, "小李", "2026-03-04 10:00:00");
    // These two rows have a header but no lines. DB0012 lies one day after the range asked for
    // below.
    db().exec("INSERT INTO 调拨表(日期,单号,操作员,目标仓库,调拨原因) VALUES('2026-03-04','DB0011','小李','分店2','A类补货')");
    db().exec("INSERT INTO 调拨表(日期,单号,操作员,目标仓库) VALUES('2026-03-05','DB0012','小李','分店')");
    auto numbers = [&](const Transfer::Filters& f) {
        const Transfer::Statement s = Transfer::listQuery(f);
        QStringList out;
        for (const Row& r : db().rows(s.sql, s.params)) out << r["单号"].toString();
        return out;
    };
    Transfer::Filters f;
    f.from = QDate(2026, 3, 4);
    f.to = QDate(2026, 3, 4);
    EXPECT_EQ(numbers(f), QStringList({"DB0010", "DB0011"}));  // the reservation is listed too
    f.target = "分店";
    // 分店2 begins with the same name but is not found.
    EXPECT_EQ(numbers(f), QStringList({"DB0010"}));  // exact
    f.target.clear();
    f.reason = "A";
    EXPECT_EQ(numbers(f), QStringList({"DB0011"}));  // contained
    f.reason = "%";
    // Used as a raw LIKE pattern, a single % would match any reason, so the empty list shows that
    // it is searched for as a character.
    EXPECT_TRUE(numbers(f).isEmpty());  // typed text is not a pattern
    EXPECT_DOUBLE_EQ(Transfer::lastPrice(db(), "分店", "A1").toDouble(), 3.5);
    // No line went to 分店2, and the answer is null instead of a price of 0.
    EXPECT_TRUE(Transfer::lastPrice(db(), "分店2", "A1").isNull());
}

TEST_F(TransferTest, PrintValues) {
    // The last value is the entry flag, which is switched off at the end of the test.
    Transfer::PrintContext c{"小李", "小店", "www.x.cn", "123", true};
    const QList<Transfer::Line> lines = {line("A1", "可乐", 4, 2, 3, 2), line("B2", "雪碧", 20, 4, 2.5, 1.5)};
    const Transfer::Header h = header("DB1");
    EXPECT_EQ(Transfer::printValue("记录数", h, lines, c).toInt(), 2);
    EXPECT_DOUBLE_EQ(Transfer::printValue("数量", h, lines, c).toDouble(), 6);
    // By the price: 2 × 3 + 4 × 2.5 = 16. By the cost it would be 10.
    EXPECT_DOUBLE_EQ(Transfer::printValue("总额", h, lines, c).toDouble(), 16);
    // The expected words come from MaxtoMin, so this checks which amount is put into words, not
    // the wording.
    EXPECT_EQ(Transfer::printValue("大写金额", h, lines, c).toString(), MaxtoMin(16));
    EXPECT_EQ(Transfer::printValue("公司地址", h, lines, c).toString(), "www.x.cn");
    EXPECT_EQ(Transfer::printValue("公司备注", h, lines, c).toString(), "无");
    EXPECT_EQ(Transfer::printValue("来源仓库", h, lines, c).toString(), "总仓");
    c.entry = false;  // the view window does not answer these
    EXPECT_TRUE(Transfer::printValue("总额", h, lines, c).isNull());
}

}  // namespace
