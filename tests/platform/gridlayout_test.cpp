#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridlayout.h"

namespace {

// Plain table widgets keep their layout in the same file and sections as the data grids.
TEST(GridLayoutTest, ATableHeaderIsSavedAndRestoredByFieldName) {
    ProgramFolder folder;
    QTableWidget saved(0, 4);
    const QStringList fields = {QStringLiteral("单号"), QStringLiteral("日期"), QStringLiteral("金额"), QStringLiteral("备注")};
    QHeaderView* h = saved.horizontalHeader();
    h->setSectionsMovable(true);
    h->moveSection(h->visualIndex(2), 0);  // 金额 first
    h->setSectionHidden(3, true);
    h->resizeSection(1, 133);
    ASSERT_TRUE(GridLayout::save(*h, fields, QStringLiteral("Test1")));
    const QStringList lines = Gbk::readLines(DataGrid::layoutFile());
    EXPECT_TRUE(lines.contains(QStringLiteral("[Test1]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("C0=%1,1,金额").arg(h->sectionSize(2))));

    // Another grid whose columns come in another order and case, with one the file does not know.
    QTableWidget other(0, 5);
    const QStringList otherFields = {QStringLiteral("备注"), QStringLiteral("新列"), QStringLiteral("金额"),
                                     QStringLiteral("日期"), QStringLiteral("单号")};
    QHeaderView* o = other.horizontalHeader();
    ASSERT_TRUE(GridLayout::restore(*o, otherFields, QStringLiteral("TEST1")));
    EXPECT_EQ(o->visualIndex(2), 0);  // 金额
    EXPECT_EQ(o->visualIndex(4), 1);  // 单号
    EXPECT_EQ(o->visualIndex(3), 2);  // 日期
    EXPECT_EQ(o->sectionSize(3), 133);
    EXPECT_TRUE(o->isSectionHidden(0));   // 备注
    EXPECT_FALSE(o->isSectionHidden(1));  // 新列: as it was
    EXPECT_FALSE(GridLayout::restore(*o, otherFields, QStringLiteral("Missing")));
}

}  // namespace
