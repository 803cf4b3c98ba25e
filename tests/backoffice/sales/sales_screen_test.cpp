// What staff read off the sales windows: whole dates and numbers in the list, the editable line
// columns drawn apart from the others.
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include "backoffice/core/windowregistry.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_manger.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "sales_fixture.h"

namespace {

using namespace Shop;

class SalesScreenTest : public SalesWindowTest {
protected:
    void SetUp() override {
        SalesWindowTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    }
    void TearDown() override {
        Clock::reset();
        SalesWindowTest::TearDown();
    }
};

// The list's first columns cut the order's date and number ("2026-12-..." and "XS10000...") at the
// list's own size, so staff cannot read which order a row is.
TEST_F(SalesScreenTest, SalesListShowsWholeDateAndNumber) {
    partner("C1", "李四");
    sale(db(), {.number = "XS1000001", .date = "2026-12-17", .customerCode = "C1", .customerName = "李四"},
         {SaleLineRow{.code = "P1", .name = "绿茶", .qty = 3, .list = 3.5, .price = 3}});
    ASSERT_TRUE(WindowRegistry::open("TSales_Manger"));
    TSales_Manger& w = Sales_Manger();
    w.grab();
    ASSERT_EQ(w.DBGrideh1->rowCount(), 1);
    const QFontMetrics fm(w.DBGrideh1->view()->font());
    struct Case {
        const char* field;
        const char* shown;
    };
    for (const Case& c : {Case{"日期", "2026-12-17"}, Case{"单号", "XS1000001"}}) {
        const int col = w.DBGrideh1->columnIndex(c.field);
        ASSERT_GE(col, 0) << c.field;
        EXPECT_EQ(w.DBGrideh1->text(0, col), QString::fromUtf8(c.shown));
        EXPECT_GE(w.DBGrideh1->view()->columnWidth(col), fm.horizontalAdvance(QString::fromUtf8(c.shown)) + 6)
            << c.field << " is cut";
    }
}

// The line grid's hint says "蓝色列 表示 可以更改" but every column is drawn alike: the editable
// columns (销售实价, 数量, ...) must look different from the read-only ones (商品编号, 品名, ...).
// Read through the model's text colour; a mend that paints through a delegate should read that instead.
TEST_F(SalesScreenTest, SalesEntryDrawsEditableColumnsInBlue) {
    ASSERT_TRUE(WindowRegistry::open("TSales_Dan"));
    TSales_Dan& w = Sales_Dan();
    w.MemTableEh1->appendByFieldName({{"商品编号", "P1"}, {"pinming", "绿茶"}, {"danwei", "瓶"}, {"shuliang", 3},
                                      {"shijia", 3}, {"danjia", 3.5}, {"yuanjia", 3.5}});
    w.grab();
    QAbstractItemModel* m = w.DBGridEh1->view()->model();
    auto colour = [&](const char* field) {
        const int col = w.DBGridEh1->columnIndex(field);
        EXPECT_GE(col, 0) << field;
        return m->data(m->index(0, col), Qt::ForegroundRole);
    };
    const QVariant readOnly = colour("商品编号");
    for (const char* editable : {"shijia", "shuliang"}) EXPECT_NE(colour(editable), readOnly) << editable;
}

}  // namespace
