/*
 * Tests the table board, which shows for each floor which tables are free, how many guests sit
 * there and since when. The tables come from data/zhuohao.ini, while their state is worked out
 * from sales whose 摘要 names the table: valid and not yet marked as left. Tests write the file
 * first, then the sales, then open the board, because the login decides on table mode and the
 * opening fills the cells. Double click takes a table into the sale; right click and the clear-all
 * button set 已离开, which frees it.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "cash_fixture.h"
#include "cashdesk/showprice.h"
#include "cashdesk/tableboard.h"
#include "cashdesk/tables.h"
#include "platform/clock.h"
#include "shop.h"

using Cash::CheckoutForm;

namespace {

// A fixed present, so the ages and opening times in the tests can be worked out exactly.
const QDateTime kNow(QDate(2026, 3, 16), QTime(14, 0, 0));

class TablesTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        Clock::setNow(kNow);
    }
    // Has to run before the login: without the file at that point the button for the board stays
    // hidden.
    void writeTables(const QStringList& lines) {
        ASSERT_TRUE(Gbk::writeLines(folder->file(QStringLiteral("data/zhuohao.ini")), lines));
    }
    // A valid sale at a table (摘要), taken at the given time.
    void tableSale(const QString& number, const QString& table, const QDateTime& at, int valid = -1, int left = 0) {
        Shop::sale(db(), {.number = number, .date = "2026-03-16", .time = Clock::timeText(at), .valid = valid, .left = left,
                          .summary = table, .clerk = "小王"});
    }
    // The quantity adds to the guests only if counted is set; other lines are dishes.
    void tableLine(const QString& number, double qty, bool counted) {
        Shop::saleLine(db(), {.number = number, .code = "1001", .qty = qty, .price = 5, .counted = DbValue::flag(counted)});
    }
    // Reads -1 once the guests have left and 0 while the sale still holds its table.
    int leftFlag(const QString& number) {
        return db().scalar("select 已离开 from 销售记录表 where 单号=:n", {{"n", number}}).toInt();
    }
    Cash::TablePanel& board() { return *CheckoutForm().Panel12; }
    // A cell without an item and a cell with empty text both give an empty string, so tests need
    // not tell them apart.
    QString cellText(int row, int column) {
        const QTableWidgetItem* i = board().AdvStringGrid1->item(row, column);
        return i ? i->text() : QString();
    }
    // The marked-up text, with its colours, is kept in the item beside the plain one.
    QString cellHtml(int row, int column) {
        const QTableWidgetItem* i = board().AdvStringGrid1->item(row, column);
        return i ? i->data(Qt::UserRole + 1).toString() : QString();
    }
    // Takes the item for granted, so ask only for cells that hold a table.
    QColor cellColour(int row, int column) {
        return board().AdvStringGrid1->item(row, column)->background().color();
    }
    // Logs in and opens the board, so the file and the sales must be written before it. A failed
    // check leaves this function but not the test that called it.
    void openBoard() {
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
        Cash::FlatButton18Click(CheckoutForm());
        ASSERT_FALSE(board().isHidden());
    }
};

}  // namespace

TEST(TableFile, FloorsTakeTheirLinesInFileOrderUpToFortyCells) {
    QStringList file = {QStringLiteral("101"), QStringLiteral(""), QStringLiteral("201"), QStringLiteral(" 102 窗边 "),
                        QStringLiteral("4号桌")};
    // The first character gives the floor, so 101 and 102 belong to floor 1. Blanks around a line
    // are trimmed and empty lines take no cell.
    EXPECT_EQ(Tables::floorLines(file, QStringLiteral("1")), (QStringList{"101", "102 窗边"}));
    EXPECT_EQ(Tables::floorLines(file, QStringLiteral("2")), QStringList{"201"});
    EXPECT_TRUE(Tables::floorLines(file, QStringLiteral("3")).isEmpty());
    EXPECT_EQ(Tables::number(QStringLiteral("102 窗边")), QStringLiteral("102"));
    // Adds 300 to 344, five more than a floor can show; the first 40 stay, so the last is 339.
    for (int i = 0; i < 45; ++i) file << QStringLiteral("3%1").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList third = Tables::floorLines(file, QStringLiteral("3"));
    EXPECT_EQ(third.size(), 40);
    EXPECT_EQ(third.last(), QStringLiteral("339"));
}

TEST(TableFile, LateOnlyAfterMoreThan120WholeMinutes) {
    const struct {
        qint64 secondsAgo;
        // Seconds are cut to whole minutes: 7259 seconds are 120 minutes and not late, 7260 are
        // 121 and late. A time in the future is not late either.
        bool late;
    } cases[] = {{120 * 60, false}, {120 * 60 + 59, false}, {121 * 60, true}, {-60, false}, {0, false}};
    for (const auto& c : cases) EXPECT_EQ(Tables::late(kNow.addSecs(-c.secondsAgo), kNow), c.late) << c.secondsAgo;
    // A sale without a usable time must not turn red.
    EXPECT_FALSE(Tables::late(QDateTime(), kNow));
}

TEST_F(TablesTest, TableModeShowsTheBoardWithEachFloorsTablesInPlace) {
    writeTables({"101", "102", "201"});
    openBoard();
    Cash::Tform1& f = CheckoutForm();
    EXPECT_EQ(f.summaryLabel->text(), QStringLiteral("桌号:"));
    // In table mode the field starts empty, where a till without tables puts 收银台.
    EXPECT_TRUE(f.FlatComboBox1->currentText().isEmpty());
    EXPECT_EQ(cellText(0, 0), QStringLiteral("101\n空闲中"));
    EXPECT_EQ(cellText(0, 1), QStringLiteral("102\n空闲中"));
    EXPECT_EQ(cellText(0, 2), QString());
    EXPECT_EQ(cellColour(0, 0), QColor(0x00, 0xFF, 0xFF));
    f.show();
    f.grab();
    // The cells are painted in their state's colour under the text.
    const QImage painted = board().AdvStringGrid1->viewport()->grab().toImage();
    EXPECT_EQ(QColor(painted.pixel(3, 50)), QColor(0x00, 0xFF, 0xFF));
    EXPECT_EQ(QColor(painted.pixel(83, 50)), QColor(0x00, 0xFF, 0xFF));
    board().RzBitBtn1->click();  // 二楼
    EXPECT_EQ(cellText(0, 0), QStringLiteral("201\n空闲中"));
    // Floor 2 has one table, so the 102 left from floor 1 has to be cleared from the second cell.
    EXPECT_EQ(cellText(0, 1), QString());
    board().RzBitBtn2Click();  // 三楼: none
    EXPECT_EQ(cellText(0, 0), QString());
    Cash::FlatButton18Click(f);  // "↑" again hides it
    EXPECT_TRUE(board().isHidden());
}

TEST_F(TablesTest, AnOccupiedTableShowsItsGuestsAndTheEarliestOpeningTime) {
    writeTables({"101", "102", "103", "104"});
    // Opened at 13:50 but stored ahead of the 13:09:55 order, so taking the first row found would
    // show the wrong time.
    tableSale("XS2", "101", kNow.addSecs(-10 * 60));  // a later order at the same table, stored first
    tableLine("XS2", 2, true);
    tableSale("XS1", "101", kNow.addSecs(-50 * 60 - 5));  // 13:09:55
    tableLine("XS1", 3, true);
    tableLine("XS1", 5, false);  // dishes, not guests
    tableSale("XS3", "102", kNow.addSecs(-5 * 60), 0);  // a held order does not take the table
    tableLine("XS3", 4, true);
    tableSale("XS4", "103", kNow.addSecs(-5 * 60), -1, -1);  // already left
    tableSale("XS5", "104", kNow.addSecs(-121 * 60));  // taken too long
    tableLine("XS5", 1, true);
    openBoard();
    // 2 and 3 guests make 5; with the dishes it would be 10.
    EXPECT_EQ(cellText(0, 0), QStringLiteral("101\n人数：5\n13:09:55"));
    EXPECT_EQ(cellColour(0, 0), QColor(0xA6, 0xCA, 0xF0));
    // Fifty minutes are within the limit, so the time is not red.
    EXPECT_FALSE(cellHtml(0, 0).contains(QStringLiteral("#FF0000")));
    EXPECT_EQ(cellText(0, 1), QStringLiteral("102\n空闲中"));
    EXPECT_EQ(cellText(0, 2), QStringLiteral("103\n空闲中"));
    // 121 minutes before 14:00 is 11:59, just past the limit, hence the red below.
    EXPECT_EQ(cellText(0, 3), QStringLiteral("104\n人数：1\n11:59:00"));
    EXPECT_TRUE(cellHtml(0, 3).contains(QStringLiteral("<font color=\"#FF0000\">11:59:00</font>")));
    // Paints the cells once, including the one with the red time.
    board().grab();
}

TEST_F(TablesTest, TheSalesTableNumberIsLookedUpWhateverTheLineCarriesAfterIt) {
    // The sale holds only 101, so the part before the blank is what has to match; the cell still
    // shows the full line.
    writeTables({"101 窗边"});
    tableSale("XS1", "101", kNow.addSecs(-60));
    tableLine("XS1", 2, true);
    openBoard();
    EXPECT_EQ(cellText(0, 0), QStringLiteral("101 窗边\n人数：2\n13:59:00"));
    board().AdvStringGrid1->setCurrentCell(0, 0);
    board().AdvStringGrid1DblClick();
    // The sale takes the bare number; with 窗边 behind it, the next lookup would not find the table.
    EXPECT_EQ(CheckoutForm().FlatComboBox1->currentText(), QStringLiteral("101"));
}

TEST_F(TablesTest, DoubleClickTakesTheTableIntoTheSaleAndTheCommitOccupiesIt) {
    writeTables({"101", "102"});
    Shop::product(db(), {.code = "1001", .name = "苹果", .unit = "个", .cost = 6, .retail = 9, .wholesale = 7, .member = 8},
                  {{.colour = {}, .size = {}, .barcode = "6901001", .batch = {}, .warehouse = "总店", .qty = 10, .cost = {}}});
    openBoard();
    Cash::Tform1& f = CheckoutForm();
    board().AdvStringGrid1->setCurrentCell(0, 3);  // an empty cell: nothing happens
    board().AdvStringGrid1DblClick();
    EXPECT_FALSE(board().isHidden());
    EXPECT_TRUE(f.FlatComboBox1->currentText().isEmpty());
    board().AdvStringGrid1->setCurrentCell(0, 1);
    board().AdvStringGrid1DblClick();
    EXPECT_EQ(f.FlatComboBox1->currentText(), QStringLiteral("102"));
    EXPECT_TRUE(board().isHidden());

    // Read before the payment, because afterwards the till has moved on to the next sale.
    const QString number = f.RzEdit1->text();
    f.RzButtonEdit2->setText(QStringLiteral("6901001"));
    f.SpeedButton2Click();
    f.SpeedButton1Click();
    msg->answer(Msg::Answer::Ok);
    Cash::PriceForm().RzBitBtn2Click();
    EXPECT_EQ(db().scalar("select 摘要 from 销售记录表 where 单号=:n", {{"n", number}}).toString(), QStringLiteral("102"));
    EXPECT_TRUE(f.FlatComboBox1->currentText().isEmpty());  // the next sale starts without a table

    Cash::FlatButton18Click(f);
    // The table is taken by the sale itself; none of its lines counts as guests, hence 0, and the
    // time is the fixed 14:00.
    EXPECT_EQ(cellText(0, 1), QStringLiteral("102\n人数：0\n14:00:00"));
    EXPECT_EQ(cellText(0, 0), QStringLiteral("101\n空闲中"));
}

TEST_F(TablesTest, RightClickFreesTheTableUnderTheMouseOnly) {
    writeTables({"101", "102"});
    tableSale("XS1", "101", kNow.addSecs(-600));
    tableSale("XS2", "101", kNow.addSecs(-300));
    tableSale("XS3", "102", kNow.addSecs(-300));
    openBoard();
    // The window has to be shown for the cell rectangles used below to be laid out.
    CheckoutForm().show();
    QTableWidget* grid = board().AdvStringGrid1;
    grid->setCurrentCell(0, 1);  // 102 selected, the mouse goes to 101

    msg->answer(Msg::Answer::No);
    // Sent to the viewport, which is where an item view receives its mouse events, at the centre
    // of 101's cell.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
    EXPECT_TRUE(msg->saw(QStringLiteral("确定把桌号：【101】改为离开空闲状态吗？")));
    EXPECT_EQ(msg->shown().last().buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(leftFlag("XS1"), 0);
    EXPECT_FALSE(board().isHidden());

    msg->answer(Msg::Answer::Yes);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
    // Both open sales of the table are marked, since either one left over would keep it occupied.
    EXPECT_EQ(leftFlag("XS1"), -1);
    EXPECT_EQ(leftFlag("XS2"), -1);
    EXPECT_EQ(leftFlag("XS3"), 0);
    EXPECT_EQ(msg->lastText(), QStringLiteral("操作成功。"));
    EXPECT_TRUE(board().isHidden());
    Cash::FlatButton18Click(CheckoutForm());
    EXPECT_EQ(cellText(0, 0), QStringLiteral("101\n空闲中"));
    EXPECT_EQ(cellText(0, 1), QStringLiteral("102\n人数：0\n13:55:00"));
}

TEST_F(TablesTest, ATableNumberReachesTheStatementOnlyAsAValue) {
    // Put into the statement as text, the quote would end the string and the percent sign could
    // match other tables.
    writeTables({"1'%", "102"});
    tableSale("XS1", "102", kNow.addSecs(-300));
    tableSale("XS2", "1'%", kNow.addSecs(-300));
    openBoard();
    EXPECT_EQ(cellText(0, 0), QStringLiteral("1'%\n人数：0\n13:55:00"));
    board().AdvStringGrid1->setCurrentCell(0, 0);
    msg->answer(Msg::Answer::Yes);
    // Called without a mouse event, so it works on the current cell set above.
    board().AdvStringGrid1MouseDown();
    EXPECT_EQ(leftFlag("XS2"), -1);
    // Table 102 keeps its sale, so the percent sign was taken literally.
    EXPECT_EQ(leftFlag("XS1"), 0);
}

TEST_F(TablesTest, ClearingAllFreesEveryOpenSaleAndIsLogged) {
    writeTables({"101", "201"});
    tableSale("XS1", "101", kNow.addSecs(-600));
    tableSale("XS2", "201", kNow.addSecs(-600));
    // Clearing goes by open sales and not by the table list, so this one is marked as well.
    tableSale("XS3", "收银台", kNow.addSecs(-600));  // a sale without a table
    tableSale("XS4", "101", kNow.addSecs(-600), 0);  // a held order stays as it is
    openBoard();
    // Asks for the cashier too, so an entry under another name would not count.
    const auto logged = [this] {
        return db().scalar("select count(*) from 日志表 where 操作='收银台,一键清场' and 操作员='小王'").toInt();
    };

    msg->answer(Msg::Answer::No);
    board().RzBitBtn4->click();
    EXPECT_TRUE(msg->saw(QStringLiteral("确定把全部桌号都改为离开空闲状态吗？")));
    EXPECT_EQ(leftFlag("XS1"), 0);
    EXPECT_EQ(logged(), 0);

    msg->answer(Msg::Answer::Yes);
    board().RzBitBtn4Click();
    for (const char* n : {"XS1", "XS2", "XS3"}) EXPECT_EQ(leftFlag(QString::fromUtf8(n)), -1) << n;
    EXPECT_EQ(leftFlag("XS4"), 0);
    EXPECT_EQ(logged(), 1);
    EXPECT_EQ(msg->lastText(), QStringLiteral("操作成功。"));
    EXPECT_TRUE(board().isHidden());
}

TEST_F(TablesTest, ClearingAllThatFailsPartWayFreesNothing) {
    writeTables({"101"});
    tableSale("XS1", "101", kNow.addSecs(-600));
    openBoard();
    // Refuses the log entry, one part of clearing all; the marks on the sales have to be undone
    // with it.
    refuseInserts(db(), "fail_log", "日志表");
    msg->answer(Msg::Answer::Yes);
    board().RzBitBtn4Click();
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("桌台状态修改失败。")));
    EXPECT_EQ(leftFlag("XS1"), 0);
}

TEST_F(TablesTest, AMissingTableFileIsNamedAndTheBoardStaysClosed) {
    writeTables({"101"});
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    // The file was there at login, so the button shows.
    EXPECT_FALSE(CheckoutForm().FlatButton18->isHidden());
    // Deleted between login and click, which means that opening the board has to look for the file
    // again.
    QFile::remove(Tables::filePath());
    CheckoutForm().FlatButton18->click();
    EXPECT_EQ(msg->lastText(), QStringLiteral("没有找到桌号文件 data/zhuohao.ini，不能显示桌台。"));
    EXPECT_TRUE(board().isHidden());
}

TEST_F(TablesTest, WithoutTheFileThereIsNoTableMode) {
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    // No file at login, so the button is hidden and the label keeps its ordinary 摘要.
    EXPECT_TRUE(CheckoutForm().FlatButton18->isHidden());
    EXPECT_EQ(CheckoutForm().summaryLabel->text(), QStringLiteral("摘要："));
}
