/*
 * Drives the shared result window with real statements and checks what its grid, footers, status
 * line, preview and export show. The fixture creates a nine-column table with three rows.
 * ShowQuery() takes a title and a statement, with optional bound values and the number of a column
 * to average; ShowRows() takes a callback that works the rows out. Both fill ADOQuery1, which the
 * grid displays with footers chosen by column type. The window has to be closed between two
 * reports, since one requested while it is open changes only the title.
 */
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QApplication>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include "backoffice/core/showsqltable.h"
#include "backoffice_fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"

namespace {

class ShowSQLTableTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        // The declared types matter: only 单价 and 数量 are number columns, so only they get a figure
        // in the footer.
        db().exec(QStringLiteral("create table 报表 (编号 TEXT, 品名 TEXT, 单价 REAL, 数量 INTEGER, 日期 TEXT, 颜色 TEXT, "
                                 "尺码 TEXT, 批次 TEXT, 有效 TEXT)"));
        // The repeated A1 serves the check on hidden repeats, and the apostrophe in O'Neil the one
        // on bound values. The values are all given as text and take their column's type when
        // stored.
        const char* rows[][9] = {{"A1", "毛巾", "12.5", "3", "2026-03-01", "红", "L", "B1", "是"},
                                 {"A1", "毛巾", "10", "1", "2026-03-02", "蓝", "M", "B2", "是"},
                                 {"A2", "O'Neil 牙刷", "2.25", "10", "2026-03-03", "白", "S", "B3", "否"}};
        for (const auto& r : rows) {
            Params p;
            for (int i = 0; i < 9; ++i) p.insert(QStringLiteral(":v%1").arg(i), QString::fromUtf8(r[i]));
            db().exec(QStringLiteral("insert into 报表 values (:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)"), p);
        }
    }
    void TearDown() override {
        // The hook set by the preview test refers to that test's local variables, so it must not
        // stay installed after the test.
        DataGrid::setPreviewHook({});
        BackofficeTest::TearDown();
    }
    // Bound when the fixture object is constructed, before SetUp() runs, so the same window must
    // stay alive through the whole test.
    TShowSQLTable& w = ShowSQLTable();
    DataGrid& grid() { return *w.DBGridEh1; }
    // Looks a column up by its field name, which still works after its caption has been changed.
    int col(const QString& field) { return grid().columnIndex(field); }
};

// The order by date fixes the rows as A1, A1, A2; the check on hidden repeats needs the two A1
// rows next to each other.
const QString kAll = QStringLiteral("select 编号, 品名, 单价, 数量, 日期, 颜色, 尺码, 批次, 有效 from 报表 order by 日期");

}  // namespace

// Captions and options are read when a report opens, so they are set before ShowQuery(), and a
// change shows only after closing and opening again.
TEST_F(ShowSQLTableTest, RelabelsConfiguredCaptionsAndHidesVariantColumnsByOption) {
    MainState& s = Form1().state();
    s.RetailPriceCaption = QStringLiteral("零售价");
    s.ColourCaption = QStringLiteral("色号");
    s.NameCaption = QStringLiteral("品名");
    s.opt.OptHideColourSize = true;
    s.opt.OptHideBatch = true;
    w.ShowQuery(QStringLiteral("销售明细"), kAll);
    EXPECT_EQ(grid().caption(col(QStringLiteral("单价"))), QStringLiteral("零售价"));
    EXPECT_EQ(grid().caption(col(QStringLiteral("颜色"))), QStringLiteral("色号"));
    EXPECT_TRUE(grid().isColumnVisible(col(QStringLiteral("颜色"))));  // relabelled, so it stays
    EXPECT_FALSE(grid().isColumnVisible(col(QStringLiteral("尺码"))));
    EXPECT_FALSE(grid().isColumnVisible(col(QStringLiteral("批次"))));
    EXPECT_TRUE(grid().isColumnVisible(col(QStringLiteral("品名"))));
    w.close();

    s.opt.OptHideColourSize = false;
    s.opt.OptHideBatch = false;
    // The same statement with the options off shows the columns again, so hiding them doesn't
    // outlast one showing.
    w.ShowQuery(QStringLiteral("销售明细"), kAll);
    EXPECT_TRUE(grid().isColumnVisible(col(QStringLiteral("尺码"))));
    EXPECT_TRUE(grid().isColumnVisible(col(QStringLiteral("批次"))));
}

TEST_F(ShowSQLTableTest, SumsUnderNumbersTotalLabelAndAverages) {
    // The last argument, 2, is the zero-based index of 单价, the column that shows an average
    // instead of a sum.
    w.ShowQuery(QStringLiteral("销售明细"), kAll, {}, 2);
    EXPECT_EQ(grid().footerText(0), QStringLiteral("合计："));
    EXPECT_EQ(grid().footerText(col(QStringLiteral("单价"))), QStringLiteral("8.25"));  // average of 12.5, 10, 2.25
    // The sum 3 + 1 + 10.
    EXPECT_EQ(grid().footerText(col(QStringLiteral("数量"))), QStringLiteral("14"));
    for (const char* f : {"品名", "日期", "颜色", "有效"}) EXPECT_EQ(grid().footerText(col(QString::fromUtf8(f))), QString()) << f;
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("记录总数：3"));
    // Column 0 hides a value repeated from the row above.
    EXPECT_EQ(grid().text(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(grid().text(1, 0), QString());

    // Esc closes and the next caller's columns start as sums again.
    QTest::keyClick(grid().view(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // Closing resets the averaged column to 0, which stands for none; otherwise the next caller's
    // column 2 would be averaged unasked.
    EXPECT_EQ(w.AvgColumn1, 0);
    // Setting SQLText and calling show() is the other way in, so the reset must hold without
    // ShowQuery().
    w.SQLText = QStringLiteral("select 数量, 单价 from 报表");
    w.show();
    EXPECT_EQ(grid().footerKind(1), DataGrid::Footer::Sum);
    // The prices again, now as a sum: 12.5 + 10 + 2.25.
    EXPECT_EQ(grid().footerText(1), QStringLiteral("24.75"));
    // A numeric column 0 still shows the label, never a sum or an average.
    EXPECT_EQ(grid().footerText(0), QStringLiteral("合计："));
    w.close();
    // Since 0 means no average, column 0 can't be chosen for one; it keeps the label.
    w.AvgColumn1 = 0;
    w.show();
    EXPECT_EQ(grid().footerText(0), QStringLiteral("合计："));
}

// Values reach the statement only as parameters, so the apostrophe in O'Neil needs no escaping.
// The names in the map work with the leading colon, as in the first call, and without it, as in
// the second.
TEST_F(ShowSQLTableTest, BoundValuesAreNeverSplicedIntoTheStatement) {
    w.ShowQuery(QStringLiteral("查询"), QStringLiteral("select 编号, 品名 from 报表 where 品名 like :s1 and 日期 >= :d1"),
                {{QStringLiteral(":s1"), QStringLiteral("%O'Neil%")}, {QStringLiteral(":d1"), QStringLiteral("2026-03-01")}});
    ASSERT_EQ(w.ADOQuery1->count(), 1);
    EXPECT_EQ(w.ADOQuery1->value(0, 0).toString(), QStringLiteral("A2"));
    w.close();
    // A value that would change the statement if it were spliced in matches nothing.
    w.ShowQuery(QStringLiteral("查询"), QStringLiteral("select 编号 from 报表 where 编号 = :s1"),
                {{QStringLiteral("s1"), QStringLiteral("x' or '1'='1")}});
    EXPECT_EQ(w.ADOQuery1->count(), 0);
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("记录总数：0"));
}

// Twelve columns is the limit for fitting them into a normal window. From the thirteenth on, the
// window maximises and each column gets a fixed width of 62 instead of a share of the space.
TEST_F(ShowSQLTableTest, TwelveColumnsFitANormalWindowThirteenMaximise) {
    const QString twelve = QStringLiteral("select 1 a,2 b,3 c,4 d,5 e,6 f,7 g,8 h,9 i,10 j,11 k,12 l");
    w.ShowQuery(QStringLiteral("十二列"), twelve);
    EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(grid().autoFit());
    w.close();

    w.ShowQuery(QStringLiteral("十三列"), twelve + QStringLiteral(",13 m"));
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(grid().autoFit());
    for (int c = 0; c < 13; ++c) EXPECT_EQ(grid().columnWidth(c), 62) << c;
    w.close();

    // A window the user maximised comes back in normal size.
    w.ShowQuery(QStringLiteral("十二列"), twelve);
    w.setWindowState(Qt::WindowMaximized);
    w.close();
    // Each report sets the window state from its own column count, so a state left by the user
    // doesn't carry over.
    w.ShowQuery(QStringLiteral("十二列"), twelve);
    EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
}

TEST_F(ShowSQLTableTest, ASecondReportWhileOpenShowsItsTitleOverTheFirstRows) {
    w.ShowQuery(QStringLiteral("第一个报表"), kAll);
    w.ShowQuery(QStringLiteral("第二个报表"), QStringLiteral("select 1 as 一"));
    EXPECT_EQ(w.RzPanel1->text(), QStringLiteral("第二个报表"));
    // Still the three rows of the first report; the second statement would have given one.
    EXPECT_EQ(w.ADOQuery1->count(), 3);
    EXPECT_EQ(grid().fieldName(0), QStringLiteral("编号"));
}

// A statement the database rejects ends in a single error box carrying the database's own text,
// here with the unknown column's name, and in an empty list with a matching count.
TEST_F(ShowSQLTableTest, ARejectedStatementIsShownAndListsNothing) {
    w.ShowQuery(QStringLiteral("坏的"), QStringLiteral("select 没有这列 from 报表"));
    ASSERT_EQ(msg->shown().size(), 1);
    EXPECT_EQ(msg->shown().first().icon, Msg::Icon::Error);
    EXPECT_TRUE(msg->lastText().contains(QStringLiteral("没有这列")));
    EXPECT_EQ(w.ADOQuery1->count(), 0);
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("记录总数：0"));
}

TEST_F(ShowSQLTableTest, PreviewAndExportCarryTheTitle) {
    w.ShowQuery(QStringLiteral("商品销售排行"), kAll);
    QString previewTitle;
    // The hook receives the grid and the print options, so the title and page footer can be
    // checked as passed on. The &[...] marks are still unreplaced at this point.
    DataGrid::setPreviewHook([&](DataGrid& g, const DataGrid::PrintOptions& o) {
        EXPECT_EQ(&g, w.DBGridEh1);
        previewTitle = o.title;
        EXPECT_EQ(o.pageFooter, QStringLiteral("第 &[Page] 页  共 &[Pages] 页          &[date]"));
    });
    w.FlatButton1->click();
    EXPECT_EQ(previewTitle, QStringLiteral("商品销售排行"));

    const QString file = folder->file(QStringLiteral("商品销售排行.csv"));
    // Qt separates file dialog filters with ";;", and index 2 picks the third. The list must have
    // at least three entries, and changing their order changes the format exported here.
    msg->answerFile(file, GridExport::dialogFilter().split(QStringLiteral(";;"))[2]);
    w.FlatButton89->click();
    EXPECT_TRUE(msg->saw(QStringLiteral("导出操作完毕")));
    EXPECT_TRUE(QFileInfo::exists(file));

    w.FlatButton2->click();
    EXPECT_FALSE(w.isVisible());
}

// ID and 可登录 hold numbers, but adding up keys or yes/no flags says nothing, so they get no footer.
TEST_F(ShowSQLTableTest, YesNoAndAutonumberColumnsGetNoSum) {
    addUser("小王", "1");
    db().exec("update 员工资料表 set 提成率=0.5");
    w.ShowQuery(QStringLiteral("员工"), QStringLiteral("select 姓名, ID, 可登录, 提成率 from 员工资料表"));
    EXPECT_EQ(grid().footerText(0), QStringLiteral("合计："));
    EXPECT_EQ(grid().footerKind(col("ID")), DataGrid::Footer::None);
    EXPECT_EQ(grid().footerKind(col("可登录")), DataGrid::Footer::None);
    EXPECT_EQ(grid().footerKind(col("提成率")), DataGrid::Footer::Sum);
    // The update has no where clause, so it gives 0.5 to both employees, the existing one and 小王:
    // 0.5 + 0.5 = 1.
    EXPECT_DOUBLE_EQ(grid().footerValue(col("提成率")).toDouble(), 1.0);
}

TEST_F(ShowSQLTableTest, SumsFollowTheFieldTypeNotTheColumnName) {
    addUser("小王", "1");
    db().exec("update 员工资料表 set 提成率=0.5, 可登录=-1");
    // Renamed columns keep what their table column is; expressions are judged by their values.
    // A column of text and numbers mixed exists only on the file; the server types each column.
    const QString mixed = db().isServer() ? QStringLiteral("'x'") : QStringLiteral("case when ID > 1 then 'x' else 1 end");
    w.ShowQuery(QStringLiteral("员工"),
                QStringLiteral("select 姓名, 可登录 as 能登录, ID as 号, 提成率 as 比率, count(*) as 统计, "
                               "'2026-03-01' as 日期, %1 as 混合, 姓名 as 名字 "
                               "from 员工资料表 group by ID").arg(mixed));
    EXPECT_EQ(grid().footerKind(col("能登录")), DataGrid::Footer::None);
    EXPECT_EQ(grid().footerText(col("能登录")), QString());
    EXPECT_EQ(grid().footerKind(col("号")), DataGrid::Footer::None);
    EXPECT_EQ(grid().footerKind(col("比率")), DataGrid::Footer::Sum);
    EXPECT_EQ(grid().footerKind(col("统计")), DataGrid::Footer::Sum);
    // Grouped by ID, count(*) is 1 in each row, so its sum equals the number of rows.
    EXPECT_EQ(grid().footerText(col("统计")), QString::number(w.ADOQuery1->count()));
    for (const char* f : {"日期", "混合", "名字"}) EXPECT_EQ(grid().footerKind(col(f)), DataGrid::Footer::None) << f;
}

TEST_F(ShowSQLTableTest, TheOriginOfEachColumnIsItsTableColumn) {
    QSqlQuery q = db().exec(QStringLiteral("select 可登录 as 能登录, 1 + 1 as 二 from 员工资料表"));
    // A renamed column reports the table column behind it, and an expression reports an empty
    // string. This is how a type can be found whatever alias the statement uses.
    EXPECT_EQ(ResultWindow::originColumns(q), (QStringList{QStringLiteral("可登录"), QString()}));
}

TEST_F(ShowSQLTableTest, AHundredThousandRowsShowPaintSortAndScroll) {
    db().exec(QStringLiteral("create table 大表 (编号 INTEGER, 品名 TEXT, 金额 REAL)"));
    // The recursive query makes the numbers 1 to 100000 inside the database, which spares a
    // hundred thousand separate inserts.
    db().exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                             "insert into 大表 select i, '商品' || i, i * 0.5 from n"));
    w.resize(700, 400);
    w.ShowQuery(QStringLiteral("十万行"), QStringLiteral("select 编号, 品名, 金额, 编号 * 2 as 双 from 大表"));
    // The window must really be on screen before painting and scrolling mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_EQ(grid().rowCount(), 100000);
    // Half the sum of 1 to 100000: 0.5 * 100000 * 100001 / 2 = 2500025000.
    EXPECT_EQ(grid().footerText(2), QStringLiteral("2500025000"));
    EXPECT_FALSE(w.grab().isNull());
    grid().sortByColumn(2, Qt::DescendingOrder);
    grid().view()->verticalScrollBar()->setValue(grid().view()->verticalScrollBar()->maximum() / 2);
    grid().setColumnVisible(1, false);
    QApplication::processEvents();
    EXPECT_FALSE(w.grab().isNull());
    // Row 0 is the first in sorted order, not the first visible after scrolling: the largest
    // amount, 50000, belongs to number 100000.
    EXPECT_EQ(grid().text(0, 0), QStringLiteral("100000"));
}

TEST_F(ShowSQLTableTest, FittedColumnsFillTheVisibleWidth) {
    w.resize(700, 400);
    w.ShowQuery(QStringLiteral("四列"), QStringLiteral("select 编号, 品名, 单价, 数量 from 报表"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Lets the pending resize and layout events finish, since the widths are read straight
    // afterwards.
    QApplication::processEvents();
    QHeaderView* h = grid().view()->horizontalHeader();
    int total = 0;
    for (int c = 0; c < 4; ++c) {
        EXPECT_GE(h->sectionSize(c), 45) << c;
        total += h->sectionSize(c);
    }
    // The sections must add up to the viewport exactly; a pixel lost in dividing the width would
    // leave a gap or call up a scroll bar.
    EXPECT_EQ(total, grid().view()->viewport()->width());
    EXPECT_GT(total, 600);
}

// A computed column over a number column sums like the column itself, also where one stored
// value is an empty text.
TEST_F(ShowSQLTableTest, AComputedColumnOverAnEmptyStoredValueStillSums) {
    db().exec(QStringLiteral("create table 账目 (摘要 TEXT, 金额 REAL)"));
    // An empty text in a number column is left by old files; the server keeps no text there.
    db().exec(QStringLiteral("insert into 账目 values ('甲', 12.5), ('乙', %1), ('丙', 2.25), ('丁', NULL)")
                  .arg(db().isServer() ? QStringLiteral("NULL") : QStringLiteral("''")));
    w.ShowQuery(QStringLiteral("账目"),
                QStringLiteral("select 摘要, 金额, ifnull(金额,0) as 实额, 金额 * 2 as 双倍, '' as 空白 from 账目"));
    EXPECT_EQ(grid().footerKind(col("金额")), DataGrid::Footer::Sum);
    // 12.5 + 2.25 = 14.75; the empty text and the NULL add nothing, and neither stops the column
    // from counting as numeric. Doubled, it gives 29.5.
    EXPECT_EQ(grid().footerText(col("金额")), QStringLiteral("14.75"));
    EXPECT_EQ(grid().footerKind(col("实额")), DataGrid::Footer::Sum);
    EXPECT_EQ(grid().footerText(col("实额")), QStringLiteral("14.75"));
    EXPECT_EQ(grid().footerKind(col("双倍")), DataGrid::Footer::Sum);
    EXPECT_EQ(grid().footerText(col("双倍")), QStringLiteral("29.5"));
    // Nothing but empty texts is no number column.
    EXPECT_EQ(grid().footerKind(col("空白")), DataGrid::Footer::None);
}

// A statement as the owner types it, in the file's own SQL (ifnull, total, LIKE without regard to
// letter case, a name in capitals): it runs on either database and shows its columns as typed.
TEST_F(ShowSQLTableTest, ATypedStatementRunsAsTypedAndKeepsItsColumnNames) {
    addUser("Wang", "1");
    db().exec("update 员工资料表 set 提成率=0.25 where 姓名='Wang'");
    // PostgreSQL folds unquoted names to lower case and its LIKE minds letter case, so there the
    // statement needs adapting: 'wa%' must still find Wang, and the captions must stay Name and
    // Rate.
    w.ShowQuery(QStringLiteral("查询"),
                QStringLiteral("select ID, 姓名 as Name, ifnull(提成率,0) as Rate, (select total(数量) from 报表) as Qty "
                               "from 员工资料表 where 姓名 like 'wa%' order by ID"));
    EXPECT_TRUE(msg->shown().isEmpty()) << msg->lastText().toStdString();
    ASSERT_EQ(w.ADOQuery1->count(), 1);
    EXPECT_EQ(grid().caption(0), QStringLiteral("ID"));
    EXPECT_EQ(grid().caption(1), QStringLiteral("Name"));
    EXPECT_EQ(grid().caption(2), QStringLiteral("Rate"));
    EXPECT_EQ(grid().text(0, 1), QStringLiteral("Wang"));
    EXPECT_DOUBLE_EQ(w.ADOQuery1->value(0, 2).toDouble(), 0.25);
    // The subquery adds up the fixture's quantities, 3 + 1 + 10.
    EXPECT_DOUBLE_EQ(w.ADOQuery1->value(0, 3).toDouble(), 14.0);
    // The key keeps its table's meaning: no sum under it; the rate is summed.
    EXPECT_EQ(grid().footerKind(0), DataGrid::Footer::Text);
    // Column 0 carries the label, hence the footer kind Text above; the rate beside it is summed
    // as usual.
    EXPECT_EQ(grid().footerKind(2), DataGrid::Footer::Sum);
}

// Rows worked out by the program: shown as a statement's, sums under the number columns only; the
// next statement runs again; a database error on the way is shown and lists nothing.
TEST_F(ShowSQLTableTest, RowsOfTheProgramShowAsAStatementsWould) {
    // Counts the calls of the callback: one showing must work the rows out exactly once, and a
    // later statement must not call it again.
    int runs = 0;
    w.ShowRows(QStringLiteral("销售单据利润表"), [&runs] {
        ++runs;
        return TShowSQLTable::Rows{{QStringLiteral("单号"), QStringLiteral("利润"), QStringLiteral("提成率")},
                                   {{QStringLiteral("XS1"), 1.5, QVariant()}, {QStringLiteral("XS2"), 2.25, QVariant()}}};
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(w.RzPanel1->text(), QStringLiteral("销售单据利润表"));
    ASSERT_EQ(w.ADOQuery1->count(), 2);
    EXPECT_EQ(grid().caption(1), QStringLiteral("利润"));
    EXPECT_EQ(grid().footerText(0), QStringLiteral("合计："));
    // 1.5 + 2.25, judged by the values themselves, as these rows have no table column behind them.
    EXPECT_EQ(grid().footerText(1), QStringLiteral("3.75"));
    EXPECT_EQ(grid().footerText(2), QString());  // no rate at all: nothing to add up
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("记录总数：2"));
    w.grab();
    w.close();

    w.ShowQuery(QStringLiteral("销售明细"), kAll);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(w.ADOQuery1->count(), 3);
    EXPECT_EQ(grid().fieldName(0), QStringLiteral("编号"));
    w.close();

    // A DbError thrown by the callback must be caught by the window and end as a rejected
    // statement does: one error box, no rows and a count of 0.
    w.ShowRows(QStringLiteral("坏的"), []() -> TShowSQLTable::Rows { throw DbError(QStringLiteral("没有这列"), QStringLiteral("select")); });
    ASSERT_EQ(msg->shown().size(), 1);
    EXPECT_EQ(msg->shown().first().icon, Msg::Icon::Error);
    EXPECT_EQ(w.ADOQuery1->count(), 0);
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("记录总数：0"));
}
