/*
 * Drives a DataGrid over a small in-memory table and checks both what the grid shows and what
 * reaches the table. The fixture fills three rows and sets captions and a money format; each test
 * then works through grid calls, simulated clicks and keys, or the view's own model and delegate.
 * Rows in the grid follow its sorting while the table keeps its own order, so many tests compare
 * the two sides. Messages and input prompts go through ScriptedMsg, and layout and PDF files go
 * under the ProgramFolder.
 */
#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QApplication>
#include <QMenu>
#include <QClipboard>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

namespace {

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.addField(QStringLiteral("商品编号"), QMetaType::QString);
        table.addField(QStringLiteral("pinming"), QMetaType::QString);
        // Numeric fields, so that sorting, totals and the paste check treat the cells as numbers
        // and not as text.
        table.addField(QStringLiteral("shuliang"), QMetaType::Double);
        table.addField(QStringLiteral("danjia"), QMetaType::Double);
        const struct {
            const char* code;
            const char* name;
            double qty, price;
        } rows[] = {{"A3", "牙刷", 10, 2.5}, {"A1", "毛巾", 3, 12}, {"A2", "浴巾", 2, 30.125}};
        for (const auto& r : rows)
            table.appendByFieldName({{QStringLiteral("商品编号"), QString::fromUtf8(r.code)},
                                     {QStringLiteral("pinming"), QString::fromUtf8(r.name)},
                                     {QStringLiteral("shuliang"), r.qty},
                                     {QStringLiteral("danjia"), r.price}});
        grid.resize(600, 300);
        grid.setModel(&table);
        grid.setCaption(1, QStringLiteral("品名"));
        grid.setCaption(2, QStringLiteral("数量"));
        grid.setCaption(3, QStringLiteral("单价"));
        grid.setFormat(3, DataGrid::Format::Money);
    }

    // Members are destroyed in reverse order, so the grid goes before the table it shows, and both
    // before the message script and the folder.
    ProgramFolder folder;
    ScriptedMsg msg;
    MemTable table;
    DataGrid grid;
};

// Returns what pdftotext writes to its standard output, which the final "-" asks for. If the
// program cannot run, the text is empty and the checks on it fail.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    // Full-width signs folded to their plain forms; the characters themselves as printed.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

}  // namespace

TEST_F(GridTest, FooterSumsAveragesAndCountsFollowTheRows) {
    grid.setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
    grid.setFooter(1, DataGrid::Footer::Count);
    grid.setFooter(2, DataGrid::Footer::Sum);
    grid.setFooter(3, DataGrid::Footer::Avg);
    EXPECT_EQ(grid.footerText(0), QStringLiteral("合计："));
    EXPECT_EQ(grid.footerText(1), QStringLiteral("3"));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("15"));
    EXPECT_EQ(grid.footerText(3), QStringLiteral("14.88"));  // (2.5 + 12 + 30.125) / 3, money format
    // An edit, a new line and a removed line all show at once; an empty cell does not count for the average.
    table.setData(table.index(0, 2), 0.1);
    table.appendByFieldName({{QStringLiteral("shuliang"), 0.2}});
    // 0.1 + 3 + 2 + 0.2, shown without binary rounding residue. The new line has no price, so the
    // average still divides by three.
    EXPECT_EQ(grid.footerText(2), QStringLiteral("5.3"));
    EXPECT_EQ(grid.footerText(3), QStringLiteral("14.88"));
    // The higher index goes first so that 2 still means the A2 row. Left are 0.1 + 3 = 3.1 and
    // (2.5 + 12) / 2 = 7.25.
    table.removeAt(3);
    table.removeAt(2);
    EXPECT_EQ(grid.footerText(2), QStringLiteral("3.1"));
    EXPECT_EQ(grid.footerText(3), QStringLiteral("7.25"));
    EXPECT_EQ(grid.footerText(1), QStringLiteral("2"));
    table.clear();
    EXPECT_EQ(grid.footerText(2), QStringLiteral("0"));
    // With no values there is no average, so the cell is blank, while the sum shows 0.
    EXPECT_EQ(grid.footerText(3), QString());
}

TEST_F(GridTest, TitleClickSortsTheLoadedRows) {
    grid.show();
    QHeaderView* h = grid.view()->horizontalHeader();
    auto click = [&](int column) {
        // Section positions are measured in the header's viewport, so the click is sent there and
        // not to the header itself.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, 5));
    };
    auto columnTexts = [&](int column) {
        QStringList t;
        for (int r = 0; r < grid.rowCount(); ++r) t << grid.text(r, column);
        return t;
    };
    click(2);
    // Ordered as numbers; as text, "10" would come first. A second click on the same title turns
    // the order round.
    EXPECT_EQ(columnTexts(2), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("10")}));
    click(2);
    EXPECT_EQ(columnTexts(2), (QStringList{QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("2")}));
    click(1);  // pinyin order: mao, ya, yu
    EXPECT_EQ(columnTexts(1), (QStringList{QStringLiteral("毛巾"), QStringLiteral("牙刷"), QStringLiteral("浴巾")}));
    // The first shown row, 毛巾, is row 1 of the table.
    EXPECT_EQ(grid.sourceRow(0), 1);
    EXPECT_EQ(table.value(0, 0).toString(), QStringLiteral("A3"));  // the table itself keeps its order
}

TEST_F(GridTest, LayoutIsSavedPerSectionAndRestoredWhateverTheCase) {
    // A section of another grid is already in the file, and saving must leave it as it was.
    folder.write(QStringLiteral("data/dbgirdset.ini"), Gbk::encode(QStringLiteral("[Other]\r\nC0=80,1,x\r\n")));
    // Fitting would share the width out again and lose the 140 set below.
    grid.setAutoFit(false);
    grid.setColumnWidth(1, 140);
    grid.setColumnVisible(3, false);
    grid.moveColumn(2, 0);
    ASSERT_TRUE(grid.saveLayout(QStringLiteral("Jiage1")));
    grid.saveLayout(QStringLiteral("JIAGE1"));  // the same section: rewritten, not added

    const QStringList lines = Gbk::readLines(DataGrid::layoutFile());
    EXPECT_EQ(lines.filter(QStringLiteral("[jiage1]"), Qt::CaseInsensitive).size(), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("[Other]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("C0=80,1,x")));

    // A second grid starts with the default layout, so what it shows after restoring can only have
    // come from the file.
    DataGrid other;
    other.setModel(&table);
    ASSERT_TRUE(other.restoreLayout(QStringLiteral("jiage1")));
    EXPECT_EQ(other.visualIndex(2), 0);
    // Column 0 was pushed one place to the right when column 2 moved to the front.
    EXPECT_EQ(other.visualIndex(0), 1);
    EXPECT_EQ(other.columnWidth(1), 140);
    EXPECT_FALSE(other.isColumnVisible(3));
    EXPECT_TRUE(other.isColumnVisible(1));
    // A section that is not in the file is reported by false.
    EXPECT_FALSE(other.restoreLayout(QStringLiteral("Nothing")));
}

TEST_F(GridTest, FindMovesToTheNextMatchAndSaysWhenThereIsNone) {
    grid.setCurrentRow(0);
    // The search begins after the current row, so asking again moves from 毛巾 in row 1 to 浴巾 in row
    // 2 instead of staying on the first match.
    EXPECT_TRUE(grid.find(QStringLiteral("巾")));
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_TRUE(grid.find(QStringLiteral("巾")));
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_TRUE(grid.find(QStringLiteral("a3")));  // wraps, any case
    EXPECT_EQ(grid.currentRow(), 0);

    grid.show();
    grid.view()->setFocus();
    // The answer must be ready before the key press, because the prompt is asked and the search
    // finished by the time keyClick returns.
    msg.answerInput(QStringLiteral("浴"));
    QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(grid.currentRow(), 2);
    msg.answerInput(QStringLiteral("拖鞋"));
    grid.findDialog();
    EXPECT_TRUE(msg.saw(QStringLiteral("没有找到“拖鞋”。")));
}

TEST_F(GridTest, ColumnChooserAndPickListAndRepeatedValues) {
    // The caller owns the menu. It holds one entry per column, labelled with the caption, and
    // clearing its tick hides the column.
    std::unique_ptr<QMenu> menu(grid.columnMenu());
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("品名"));
    menu->actions()[1]->setChecked(false);
    EXPECT_FALSE(grid.isColumnVisible(1));

    grid.setReadOnly(false);
    grid.setPickList(1, {QStringLiteral("红"), QStringLiteral("蓝")});
    QStyleOptionViewItem opt;
    const QModelIndex idx = grid.view()->model()->index(0, 1);
    // Asks the delegate for the editor directly, so no cell has to be opened on screen. The choice
    // reaches the table only through setModelData.
    std::unique_ptr<QWidget> editor(grid.view()->itemDelegate()->createEditor(grid.view()->viewport(), opt, idx));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    box->setCurrentText(QStringLiteral("蓝"));
    grid.view()->itemDelegate()->setModelData(box, grid.view()->model(), idx);
    EXPECT_EQ(table.value(0, 1).toString(), QStringLiteral("蓝"));
    EXPECT_TRUE(grid.view()->model()->flags(idx) & Qt::ItemIsEditable);
    // A read-only column stays closed even though the grid itself is editable.
    grid.setColumnReadOnly(1, true);
    EXPECT_FALSE(grid.view()->model()->flags(idx) & Qt::ItemIsEditable);

    // Gives row 1 the same code as the row above it, so its cell is shown blank; A2 in the next
    // row differs and stays.
    table.setValue(1, 0, QStringLiteral("A3"));
    grid.setHideDuplicates(0, true);
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("A3"));
    EXPECT_EQ(grid.text(1, 0), QString());
    EXPECT_EQ(grid.text(2, 0), QStringLiteral("A2"));
}

TEST_F(GridTest, PasteFillsShownColumnsFromTheFocusedCell) {
    grid.setReadOnly(false);
    grid.setColumnVisible(2, false);  // hidden columns take no cells
    // Starts on the last row, so the first pasted line overwrites it and the second needs a new
    // row: 3 + 1 = 4. The closing line break adds no further row.
    grid.view()->setCurrentIndex(grid.view()->model()->index(2, 1));
    ASSERT_TRUE(grid.pasteText(QStringLiteral("拖鞋\t8\r\n凉鞋\t9.5\r\n")));
    ASSERT_EQ(table.count(), 4);
    EXPECT_EQ(table.value(2, 1).toString(), QStringLiteral("拖鞋"));
    EXPECT_DOUBLE_EQ(table.value(2, 3).toDouble(), 8);
    EXPECT_DOUBLE_EQ(table.value(2, 2).toDouble(), 2);  // the hidden quantity is untouched
    EXPECT_EQ(table.value(3, 1).toString(), QStringLiteral("凉鞋"));

    // From column 1, with column 2 hidden, only columns 1 and 3 can take cells, so a line of three
    // is refused.
    EXPECT_FALSE(grid.pasteText(QStringLiteral("x\ty\tz\r\n")));
    EXPECT_TRUE(msg.saw(QStringLiteral("第1行有3列数据，从当前列起只有2列可以粘贴，请先对应好表格的列。")));
    grid.setReadOnly(true);
    EXPECT_FALSE(grid.pasteText(QStringLiteral("拖鞋\r\n")));
    EXPECT_TRUE(msg.saw(QStringLiteral("只读状态无法粘贴。")));
    // Neither refused paste has added a row.
    EXPECT_EQ(table.count(), 4);
}

TEST_F(GridTest, PasteIntoASortedGridLandsBelowTheCursorWhereTheUserSeesIt) {
    grid.setReadOnly(false);
    grid.sortByColumn(2, Qt::DescendingOrder);  // A3 (10), A1 (3), A2 (2)
    ASSERT_EQ(grid.text(0, 0), QStringLiteral("A3"));
    // The cursor stands on A3, the first row in sorted and table order alike, so 40 belongs to A3
    // and 30 to the row shown next.
    grid.view()->setCurrentIndex(grid.view()->model()->index(0, 2));
    ASSERT_TRUE(grid.pasteText(QStringLiteral("40\r\n30\r\n")));
    // The sort is let go: the rows show in table order and the pasted values stand in the rows
    // right below the cursor, as shown.
    EXPECT_EQ(grid.sortColumn(), -1);
    ASSERT_EQ(table.count(), 3);
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("A3"));
    EXPECT_EQ(grid.text(1, 0), QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(table.value(0, 2).toDouble(), 40);
    EXPECT_DOUBLE_EQ(table.value(1, 2).toDouble(), 30);
    EXPECT_DOUBLE_EQ(table.value(2, 2).toDouble(), 2);
}

TEST_F(GridTest, PrintsTitleRowsFooterAndPageNumbersToPdf) {
    // Codes 1000 to 1119 with a quantity of 1 each: enough rows for a second page, and a total
    // that differs from the fixture's 15.
    for (int i = 0; i < 120; ++i)
        table.appendByFieldName({{QStringLiteral("商品编号"), QString::number(1000 + i)},
                                 {QStringLiteral("pinming"), QStringLiteral("拖鞋")},
                                 {QStringLiteral("shuliang"), 1}});
    grid.setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
    grid.setFooter(2, DataGrid::Footer::Sum);
    const QString pdf = folder.file(QStringLiteral("grid.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("商 品 列 表");
    o.fitToWidth = true;
    const int pages = grid.render(printer, o);
    ASSERT_GE(pages, 2);
    // The text extractor places words by position and drops the blanks between them.
    const QString text = pdfText(pdf).remove(QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("商品列表")));
    EXPECT_TRUE(text.contains(QStringLiteral("浴巾")));
    EXPECT_TRUE(text.contains(QStringLiteral("30.13")));
    EXPECT_TRUE(text.contains(QStringLiteral("1119")));
    EXPECT_TRUE(text.contains(QStringLiteral("135")));  // 15 + 120
    // The date is the day ProgramFolder fixes the clock at.
    EXPECT_TRUE(text.contains(QStringLiteral("第1页共%1页2026-03-16").arg(pages)));
    // arg() fills both %1 marks with the same number, which makes this the text of the last page.
    EXPECT_TRUE(text.contains(QStringLiteral("第%1页共%1页").arg(pages)));
    EXPECT_EQ(text.count(QStringLiteral("商品列表")), pages);  // the header on every page
    // The colon is the plain one because pdfText folds the full-width sign.
    EXPECT_EQ(text.count(QStringLiteral("合计:")), 1);      // the footer row once, after the last row
}

TEST_F(GridTest, PaintsWithAndWithoutFooterSortedScrolledAndWithHiddenColumns) {
    for (const bool withFooter : {false, true}) {
        DataGrid g;
        g.setModel(&table);
        if (withFooter) {
            g.setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
            g.setFooter(2, DataGrid::Footer::Sum);
        }
        // Narrow enough that the columns do not fit, which gives the scroll bar a range to move
        // in.
        g.resize(200, 200);
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        EXPECT_FALSE(g.grab().isNull());
        g.view()->sortByColumn(2, Qt::DescendingOrder);
        g.view()->horizontalScrollBar()->setValue(g.view()->horizontalScrollBar()->maximum());
        EXPECT_GT(g.view()->horizontalScrollBar()->value(), 0);
        g.setColumnVisible(1, false);
        // Lets the pending layout and paint events run with the column hidden before the second
        // picture is taken.
        QApplication::processEvents();
        const QImage shot = g.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // Columns keep their table numbers when another is hidden, so 2 is still the quantity, and
        // the largest comes first.
        EXPECT_EQ(g.text(0, 2), QStringLiteral("10"));
    }
}

TEST_F(GridTest, FittedColumnsShareTheVisibleWidthAndKeepTheirMinimum) {
    auto shownTotal = [&] {
        int total = 0;
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.isColumnVisible(c)) total += grid.columnWidth(c);
        return total;
    };
    grid.resize(700, 300);
    grid.setAutoFit(true);  // before the grid has its size on screen
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QApplication::processEvents();
    const int width = grid.view()->viewport()->width();
    EXPECT_GT(width, 600);
    // The widths must add up exactly, with no pixel lost to rounding.
    EXPECT_EQ(shownTotal(), width);

    // Hiding a column and resizing the grid share the width again.
    grid.setColumnVisible(1, false);
    EXPECT_EQ(shownTotal(), grid.view()->viewport()->width());
    grid.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(shownTotal(), grid.view()->viewport()->width());

    // Too narrow for every column's minimum: each keeps it and the grid scrolls.
    grid.setMinimumColumnWidth(60);
    grid.resize(120, 300);
    QApplication::processEvents();
    // Three shown columns at 60 need 180 pixels, more than the whole grid's 120.
    for (int c : {0, 2, 3}) EXPECT_EQ(grid.columnWidth(c), 60) << c;

    // One wide column and narrow ones: the narrow keep their minimum, the wide one takes the rest.
    grid.setAutoFit(false);
    grid.setMinimumColumnWidth(50);
    // These widths are the proportions the fit starts from. Shared in proportion alone, 10 out of
    // 1020 would leave about 5 of 500 pixels, far below the minimum of 50.
    grid.setColumnWidth(0, 1000);
    grid.setColumnWidth(2, 10);
    grid.setColumnWidth(3, 10);
    grid.resize(500, 300);
    QApplication::processEvents();
    grid.setAutoFit(true);
    EXPECT_EQ(grid.columnWidth(2), 50);
    EXPECT_EQ(grid.columnWidth(3), 50);
    EXPECT_EQ(shownTotal(), grid.view()->viewport()->width());
}

TEST_F(GridTest, ClipboardTextPrefersTheDeclaredCharsetAndDropsNuls) {
    const QString text = QStringLiteral("统一\t2\r\n皮鞋\t3\r\n");
    QMimeData declared;
    declared.setData(QStringLiteral("text/plain;charset=GBK"), Gbk::encode(text));
    EXPECT_EQ(DataGrid::clipboardText(&declared), text);
    QMimeData plain;
    // No charset is named here, so the GBK bytes must be recognised without help, and the NULs at
    // the end dropped.
    plain.setData(QStringLiteral("text/plain"), Gbk::encode(text) + QByteArray(2, '\0'));
    EXPECT_EQ(DataGrid::clipboardText(&plain), text);
    QMimeData unicode;
    unicode.setText(text + QChar(0) + QStringLiteral("x"));
    // Only the NUL goes; the x behind it is kept, so the text is not cut off there.
    EXPECT_EQ(DataGrid::clipboardText(&unicode), text + QStringLiteral("x"));

    // Through the system clipboard into the grid: the NUL adds no row and overwrites nothing.
    grid.setReadOnly(false);
    grid.view()->setCurrentIndex(grid.view()->model()->index(0, 1));
    // Allocated with new and not deleted here, because the clipboard takes ownership of it.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), Gbk::encode(QStringLiteral("统一\r\n")) + QByteArray(1, '\0'));
    QApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(grid.pasteFromClipboard());
    // Taken as a second line, the NUL would have replaced 毛巾 in the row below.
    ASSERT_EQ(table.count(), 3);
    EXPECT_EQ(table.value(0, 1).toString(), QStringLiteral("统一"));
    EXPECT_EQ(table.value(1, 1).toString(), QStringLiteral("毛巾"));
    EXPECT_EQ(table.value(1, 0).toString(), QStringLiteral("A1"));
}

TEST_F(GridTest, ARefusedPasteNamesTheColumnByItsCaptionAndAReadOnlyTableTakesNone) {
    grid.setReadOnly(false);
    grid.view()->setCurrentIndex(grid.view()->model()->index(0, 1));
    EXPECT_FALSE(grid.pasteText(QStringLiteral("拖鞋\t两双\r\n")));
    // Line and column are counted from 1 within the pasted text: the second cell falls on table
    // column 2, whose caption is 数量.
    EXPECT_TRUE(msg.saw(QStringLiteral("第1行第2列（数量）不是数字：两双")));
    // The first cell was a valid name, yet it is not written either: one bad cell refuses the
    // whole paste.
    EXPECT_EQ(table.value(0, 1).toString(), QStringLiteral("牙刷"));

    // The grid is still editable here, so this refusal comes from the table's own setting.
    table.setReadOnly(true);
    EXPECT_FALSE(grid.pasteText(QStringLiteral("拖鞋\r\n")));
    EXPECT_TRUE(msg.saw(QStringLiteral("只读状态无法粘贴。")));
    EXPECT_EQ(table.value(0, 1).toString(), QStringLiteral("牙刷"));
}

// Entry grids where Enter walks the cells: past hidden columns, on to the next row, and no further
// than the last cell; off by default.
TEST_F(GridTest, EnterMovesToTheNextVisibleCellWhenAsked) {
    grid.setReadOnly(false);
    grid.setColumnVisible(2, false);
    grid.show();
    QTableView* v = grid.view();
    auto at = [v](int r, int c) { return v->model()->index(r, c); };
    auto cell = [v] { return std::pair{v->currentIndex().row(), v->currentIndex().column()}; };
    v->setFocus();
    v->setCurrentIndex(at(0, 1));
    // Return is the main key and Enter the one on the number pad; both are tried in this test.
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(cell(), std::pair(0, 1));  // off: Enter does not move
    grid.setEnterMovesToNextCell(true);
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(cell(), std::pair(0, 3));  // 数量 is hidden
    QTest::keyClick(v, Qt::Key_Enter);
    // Column 3 is the last one, so the move goes on to the first cell of the next row.
    EXPECT_EQ(cell(), std::pair(1, 0));
    v->setCurrentIndex(at(2, 3));
    QTest::keyClick(v, Qt::Key_Return);
    // The last cell of the last row has nowhere to go, so the cursor stays instead of wrapping to
    // the top.
    EXPECT_EQ(cell(), std::pair(2, 3));
}
