// The list windows of the document families stand on one part: quick ranges, filters cleared by
// them, the record count, first/last and paging, the saved column layout, print and preview.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/shouzhimanger.h"
#include "backoffice/stockops/caizhuangmange.h"
#include "backoffice/stockops/diaobomanger.h"
#include "backoffice/stockops/pandianmanger.h"
#include "backoffice_fixture.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/windowlife.h"
#include "shop.h"

namespace {

using namespace Shop;

// Opens the list windows with the clock held at 15 January 2026, a user with all 100 rights set,
// and two warehouses. In January the month and the year begin on the same day and the last month
// falls in the year before, which the range cases below rely on.
class DocListWindowTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小李");
        s.UserRights = QString(100, QLatin1Char('1'));
        s.warehouses.items = {QStringLiteral("总店"), QStringLiteral("分店")};
    }
    void TearDown() override {
        // The hooks are static and may hold lambdas that refer to a test's locals. Emptying them
        // keeps a later print or preview from calling into variables that are gone.
        DataGrid::setPreviewHook({});
        DocListWindow::setPrintHook({});
        BackofficeTest::TearDown();
    }
    // Goes from the grid's rows to their source rows, so it gives what the window shows. The
    // numbers are sorted, so the comparisons do not depend on the grid's order.
    static QStringList numbers(const DocListWindow& l) {
        QStringList out;
        for (int r = 0; r < l.DBGrideh1->rowCount(); ++r)
            out << l.ADOQuery1->value(l.DBGrideh1->sourceRow(r), "单号").toString();
        out.sort();
        return out;
    }
};

TEST_F(DocListWindowTest, QuickRangesCoverTheirDaysAndClearTheFilters) {
    // The days sit on the edges of the ranges. DB-A is one day before the start of 全部 and DB-G one
    // day after its end, so neither is in a list expected below; DB-C and DB-D are the first and
    // last day of December.
    for (auto [n, day] : {std::pair{"DB-A", "2000-12-31"}, {"DB-B", "2001-01-01"}, {"DB-C", "2025-12-01"}, {"DB-D", "2025-12-31"},
                          {"DB-E", "2026-01-01"}, {"DB-F", "2026-01-15"}, {"DB-G", "2079-01-02"}})
        transfer(db(), {.date = day, .number = n, .to = "分店", .pieces = 1, .from = "总店"});
    WindowRegistry::open("TDiaoboManger");
    TDiaoboManger& l = DiaoboManger();
    l.grab();
    EXPECT_EQ(numbers(l), (QStringList{"DB-E", "DB-F"}));  // 本月 on showing
    EXPECT_EQ(l.StatusCount->text(), "记录总数：2");

    struct Case {
        const char* name;
        // A pointer to the button's handler in the shared base class, so the test runs the same
        // code as a click.
        void (DocListWindow::*preset)();
        QDate from, to;
        QStringList listed;
    };
    const Case cases[] = {
        {"今天", &DocListWindow::ToolButton12Click, {2026, 1, 15}, {2026, 1, 15}, {"DB-F"}},
        {"本月", &DocListWindow::ToolButton13Click, {2026, 1, 1}, {2026, 1, 15}, {"DB-E", "DB-F"}},
        {"上月 in January", &DocListWindow::ToolButton17Click, {2025, 12, 1}, {2025, 12, 31}, {"DB-C", "DB-D"}},
        {"今年", &DocListWindow::ToolButton18Click, {2026, 1, 1}, {2026, 1, 15}, {"DB-E", "DB-F"}},
        {"全部", &DocListWindow::ToolButton19Click, {2001, 1, 1}, {2079, 1, 1}, {"DB-B", "DB-C", "DB-D", "DB-E", "DB-F"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No row was given such a reason, so a preset that left the text in place would filter by
        // it.
        l.RzComboBox3->setEditText("没有这个原因");  // a filter the preset must clear
        (l.*c.preset)();
        EXPECT_EQ(l.RzDateTimeEdit1->date(), c.from);
        EXPECT_EQ(l.RzDateTimeEdit2->date(), c.to);
        EXPECT_TRUE(l.RzComboBox3->currentText().isEmpty());
        EXPECT_EQ(numbers(l), c.listed);
        EXPECT_EQ(l.StatusCount->text(), QStringLiteral("记录总数：%1").arg(c.listed.size()));
    }

    // The filter as typed, then 刷新 runs the same query again and sees a new row.
    l.RzComboBox1->setEditText("分店");
    l.SpeedButton1Click();
    EXPECT_EQ(l.ADOQuery1->count(), 5);
    // Only DB-I goes to 分店. A count of 6 after the refresh shows both that the query ran again and
    // that the filter still holds; without the filter it would be 7.
    transfer(db(), {.date = "2026-01-10", .number = "DB-H", .to = "总店", .pieces = 1, .from = "分店"});
    transfer(db(), {.date = "2026-01-11", .number = "DB-I", .to = "分店", .pieces = 1, .from = "总店"});
    l.ToolButton14Click();
    EXPECT_EQ(l.ADOQuery1->count(), 6);

    // First, last and the paging of the view windows.
    l.ToolButton2Click();
    // Six rows have indexes 0 to 5. At either end moveCurrent returns false and leaves the current
    // row where it is, so paging does not wrap around.
    EXPECT_EQ(l.DBGrideh1->currentRow(), 5);
    EXPECT_FALSE(l.moveCurrent(1));
    EXPECT_EQ(l.DBGrideh1->currentRow(), 5);
    EXPECT_TRUE(l.moveCurrent(-1));
    EXPECT_EQ(l.DBGrideh1->currentRow(), 4);
    l.ToolButton1Click();
    EXPECT_FALSE(l.moveCurrent(-1));
    EXPECT_EQ(l.DBGrideh1->currentRow(), 0);
}

TEST_F(DocListWindowTest, TheSavedLayoutAppliesFromTheFirstShowing) {
    transfer(db(), {.date = "2026-01-05", .number = "DB-1", .to = "分店", .pieces = 3, .handler = "老王", .from = "总店"});
    WindowRegistry::open("TDiaoboManger");
    {
        // The reference lives in its own block because the window that owns the grid is destroyed
        // right after it.
        DataGrid& g = *DiaoboManger().DBGrideh1;
        g.setColumnVisible(g.columnIndex("经手人"), false);
        DiaoboManger().close();  // saves the layout
    }
    // Destroying the window makes the next open build a new one, which has to take its columns
    // from the saved layout.
    destroyWindows();
    WindowRegistry::open("TDiaoboManger");
    DataGrid& g = *DiaoboManger().DBGrideh1;
    // The record must be listed already at this first showing, together with the restored columns.
    ASSERT_EQ(DiaoboManger().ADOQuery1->count(), 1);
    EXPECT_FALSE(g.isColumnVisible(g.columnIndex("经手人")));
    EXPECT_TRUE(g.isColumnVisible(g.columnIndex("件数")));
    // This column was not touched above, so it is the window itself that hides it, and restoring
    // the layout must not bring it up.
    EXPECT_FALSE(g.isColumnVisible(g.columnIndex("操作员")));
}

TEST_F(DocListWindowTest, EachListPrintsAndPreviewsItsGridUnderItsTitle) {
    // One document for each family, dated in the month of the fixed clock, so each list holds
    // exactly one row when it opens.
    transfer(db(), {.date = "2026-01-05", .number = "DB-1", .to = "分店", .pieces = 3, .from = "总店"});
    stockTake(db(), {.number = "PD-1", .date = "2026-01-05", .gainQty = 0, .gainAmount = 0});
    assembly(db(), {.number = "CZ-1", .date = "2026-01-05", .qty = 2});
    voucher(db(), {.number = "SZ-1", .date = "2026-01-05", .kind = "房租", .spent = 800});
    struct Case {
        const char* name;
        // Opens the window and returns it as the common base. Three lists go through the registry,
        // while the last one is shown directly.
        std::function<DocListWindow&()> open;
        const char* title;
    };
    const Case cases[] = {
        {"调拨明细", [] () -> DocListWindow& { WindowRegistry::open("TDiaoboManger"); return DiaoboManger(); }, "调 拨 记 录"},
        {"盘点明细", [] () -> DocListWindow& { WindowRegistry::open("TPandianManger"); return PandianManger(); }, "盘 点 记 录"},
        {"拆装明细", [] () -> DocListWindow& { WindowRegistry::open("TCaiZhuangMange"); return CaiZhuangMange(); },
         "库 存 商 品 拆 装 明 细"},
        {"其他收支明细", [] () -> DocListWindow& { ShouZhiManger().show(); return ShouZhiManger(); }, "其 他 收 支 明 细"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocListWindow& l = c.open();
        l.grab();
        ASSERT_EQ(l.ADOQuery1->count(), 1);
        // New lists for each window. The hooks are set again in every round because they refer to
        // these locals.
        QList<QPair<DataGrid*, DataGrid::PrintOptions>> previewed, printed;
        DataGrid::setPreviewHook([&](DataGrid& g, const DataGrid::PrintOptions& o) { previewed << qMakePair(&g, o); });
        DocListWindow::setPrintHook([&](DataGrid& g, const DataGrid::PrintOptions& o) { printed << qMakePair(&g, o); });
        // The two buttons together must cause one preview and one print. The hooks stand in
        // different classes: preview in the grid, print in the list window.
        l.ToolButton8Click();
        l.ToolButton7Click();
        ASSERT_EQ(previewed.size(), 1);
        ASSERT_EQ(printed.size(), 1);
        // Print and preview are checked alike, so the paper cannot differ from what the preview
        // showed in title, font, footer or fit.
        for (const auto& [grid, o] : {previewed.first(), printed.first()}) {
            EXPECT_EQ(grid, l.DBGrideh1);
            EXPECT_EQ(o.title, QString::fromUtf8(c.title));
            EXPECT_EQ(o.titleFont.family(), "黑体");
            EXPECT_EQ(o.titleFont.pointSize(), 14);
            // The page and date marks are still unfilled in the options.
            EXPECT_EQ(o.pageFooter, "第 &[Page] 页  共 &[Pages] 页          &[date]");
            EXPECT_TRUE(o.fitToWidth);
        }
        // Printing leaves the rows of the grid as they were.
        EXPECT_EQ(l.DBGrideh1->rowCount(), 1);
    }
}

}  // namespace
