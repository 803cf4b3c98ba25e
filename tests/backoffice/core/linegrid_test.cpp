// The options that hide line columns and the configured captions of the document grids.
#include <gtest/gtest.h>

#include "backoffice/core/linegrid.h"
#include "backoffice/core/mainstate.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

namespace {

// A grid over an in-memory table of five fields. The table is declared first, so it is destroyed
// last and the grid never outlives its model.
struct LineGridFixture {
    MemTable table;
    DataGrid grid;
    LineGridFixture() {
        for (const char* f : {"danjia", "yanse", "chima", "pici", "Beizhu2"}) table.addField(QString::fromUtf8(f), QMetaType::QString);
        grid.setModel(&table);
    }
    bool shown(const char* f) const { return grid.isColumnVisible(grid.columnIndex(QString::fromUtf8(f))); }
};

TEST(LineGrid, EachOptionHidesItsOwnColumnsOnly) {
    // The first two flags are the options, the other three the visibility expected of the columns.
    struct Case {
        bool colourSize, batch;
        bool yanse, chima, pici;
    };
    // All four combinations of the two options: colourSize rules yanse and chima together, batch
    // rules pici alone, and danjia stays in each case.
    for (const Case& c : {Case{false, false, true, true, true}, Case{true, false, false, false, true},
                          Case{false, true, true, true, false}, Case{true, true, false, false, false}}) {
        // A new grid for each case, so a column hidden in one cannot affect the next.
        LineGridFixture f;
        Options o;
        o.OptHideColourSize = c.colourSize;
        o.OptHideBatch = c.batch;
        LineGrid::hideByOptions(f.grid, o);
        EXPECT_EQ(f.shown("yanse"), c.yanse) << c.colourSize << c.batch;
        EXPECT_EQ(f.shown("chima"), c.chima) << c.colourSize << c.batch;
        EXPECT_EQ(f.shown("pici"), c.pici) << c.colourSize << c.batch;
        EXPECT_TRUE(f.shown("danjia"));
    }
}

TEST(LineGrid, EmptyCaptionKeepsTheGridsOwn) {
    LineGridFixture f;
    // Read before the call, because the test sets no text of its own for this column and can only
    // compare it with itself.
    const QString before = f.grid.caption(f.grid.columnIndex("yanse"));
    LineGrid::captions(f.grid, {{"danjia", QStringLiteral("零售价")}, {"yanse", QString()}, {"beizhu2", QStringLiteral("产地")}});
    EXPECT_EQ(f.grid.caption(f.grid.columnIndex("danjia")), "零售价");
    EXPECT_EQ(f.grid.caption(f.grid.columnIndex("yanse")), before);
    EXPECT_EQ(f.grid.caption(f.grid.columnIndex("Beizhu2")), "产地");  // field names in any case
}

}  // namespace
