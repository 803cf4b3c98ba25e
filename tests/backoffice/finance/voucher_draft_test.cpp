// A voucher saved as a draft (直接生效 unticked) counts in no account until it is confirmed: editing
// and saving it again keeps it, its lines with it, out of the balances.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QTableView>

#include "backoffice/core/commands.h"
#include "backoffice/finance/shouzhi_add.h"
#include "backoffice/finance/shouzhi_look.h"
#include "backoffice/finance/shouzhimanger.h"
#include "backoffice/finance/voucherservice.h"
#include "common/docnumber.h"
#include "finance_fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

namespace {

// Re-saves an unconfirmed voucher by two routes and reads the result back from the database. One
// test calls the service directly; the other drives the entry window, the list and the view window
// in that order, each picking up what the one before stored. Both compare the 有效 flag with the
// account balances, which start at 100 for 现金 and 0 for 银行.
class VoucherDraftTest : public FinanceTest {
protected:
    // Tests for nonzero because a valid row is stored with -1, so a comparison with 1 would miss
    // it.
    int validLines(const QString& number) {
        return count("select count(*) from 临时收支明细记录 where 单号=:n and 有效<>0", {{"n", number}});
    }
    int lines(const QString& number) { return count("select count(*) from 临时收支明细记录 where 单号=:n", {{"n", number}}); }
    // Goes through the view's model with EditRole, as a cell editor does when it commits; a
    // refused edit shows only in the later checks.
    static void type(DataGrid* g, int row, int col, const QVariant& v) {
        QAbstractItemModel* m = g->view()->model();
        m->setData(m->index(row, col), v, Qt::EditRole);
    }
};

TEST_F(VoucherDraftTest, ResavingADraftThroughTheServiceKeepsItsLinesOut) {
    const QString n = DocNumber::reserve(db(), Voucher::kTable, QDate(2026, 3, 16), Voucher::kMarker, "日期",
                                         {"小李", "07", false, 6});
    Voucher::Header h;
    h.number = n;
    h.date = "2026-03-16";
    h.category = "退款";
    h.valid = false;
    ASSERT_EQ(Voucher::saveNew(db(), h, {{"供应商退款", 80, 0, "", "现金"}}, "小李"), Voucher::SaveResult::Saved);
    // The header still has valid = false. Were the new lines counted, 现金 would be 190 and 银行 -5.
    Voucher::resave(db(), h, {{"供应商退款", 90, 0, "", "现金"}, {"手续费", 0, 5, "", "银行"}}, "小李");
    EXPECT_EQ(lines(n), 2);
    EXPECT_EQ(validLines(n), 0);
    EXPECT_EQ(count("select count(*) from 临时收支表 where 单号=:n and 有效=0", {{"n", n}}), 1);
    EXPECT_DOUBLE_EQ(balance("现金"), 100);
    EXPECT_DOUBLE_EQ(balance("银行"), 0);
}

// The bookkeeper's way: a draft entered, opened from the list, edited and saved again; only
// 确认有效进账 brings it into the balance.
TEST_F(VoucherDraftTest, ADraftEditedInTheViewWindowStaysOutOfTheBalances) {
    ASSERT_TRUE(Commands::run("FlatButton19Click"));
    TShouzhi_Add& entry = Shouzhi_Add();
    entry.grab();
    entry.ToolButton6Click();
    type(entry.DBGridEh1, 0, 0, "供应商退款");
    type(entry.DBGridEh1, 0, 1, 80);
    type(entry.DBGridEh1, 0, 4, "现金");
    entry.RzCheckBox1->setChecked(false);
    msg->answer(Msg::Answer::Yes);
    entry.SpeedButton1Click();
    entry.close();
    // A reserved but unsaved number has a null 收入总额, so this picks the saved voucher only.
    const QString n = db().scalar("select 单号 from 临时收支表 where 收入总额 is not null").toString();
    ASSERT_FALSE(n.isEmpty());
    ASSERT_EQ(validLines(n), 0);

    ASSERT_TRUE(Commands::runEntry("CaiwuList1", "收支明细"));
    TShouZhiManger& list = ShouZhiManger();
    list.grab();
    ASSERT_EQ(list.DBGridEh1->rowCount(), 1);
    list.FlatButton8Click();
    Tshouzhi_Look& look = shouzhi_Look();
    look.grab();
    EXPECT_FALSE(look.RzCheckBox1->isChecked());
    look.ToolButton6Click();
    type(look.DBGridEh1, 0, 1, 90);
    msg->answer(Msg::Answer::Yes);
    look.FlatButton2Click();
    EXPECT_TRUE(msg->saw("操作完成!"));
    EXPECT_DOUBLE_EQ(db().scalar("select 收入总额 from 临时收支表 where 单号=:n", {{"n", n}}).toDouble(), 90);
    EXPECT_EQ(lines(n), 1);
    EXPECT_EQ(validLines(n), 0);
    // The query yields the flag itself, not a number of rows: 0 means still a draft.
    EXPECT_EQ(count("select 有效 from 临时收支表 where 单号=:n", {{"n", n}}), 0);
    EXPECT_DOUBLE_EQ(balance("现金"), 100);

    list.ToolButton14Click();
    msg->answer(Msg::Answer::Yes);
    list.FlatButton6Click();
    EXPECT_EQ(validLines(n), 1);
    // 100 + 90: the edited amount is booked, not the 80 first entered.
    EXPECT_DOUBLE_EQ(balance("现金"), 190);
}

}  // namespace
