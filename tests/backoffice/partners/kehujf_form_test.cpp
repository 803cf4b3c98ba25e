/*
 * Checks the points ledger of a single partner: the rows it lists, the total in its label, posting
 * a correction, deleting a manual row, and keeping its grid layout. SetUp stores partners, sales
 * and manual rows and pins the clock; open then brings the window up through the registry, and the
 * tests call its click handlers directly. Results are read back from the window's row table and
 * label and from the database. A message box is answered through msg, and the answer has to be set
 * before the click that asks.
 */
#include <QFile>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>

#include "backoffice/partners/kehujf_form.h"
#include "backoffice/partners/kehuform.h"
#include "backoffice/partners/pointsledger.h"
#include "common/partners.h"
#include "partners_fixture.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

namespace {

using namespace Shop;

// 0001 张三 (member, opening points 10):
//   XS1 20×2 + special 15×1, discount 5      → 35
//   XS2 10×3 + 4×5, no discount                 → 50
//   XS3 8×1 valid + 100×1 not valid, discount 3 → 5
//   manual +7
// total 10 + 35 + 50 + 5 + 7 = 107. Other partners' rows must not show.
class KehuJFTest : public PartnersWindowTest {
protected:
    void SetUp() override {
        PartnersWindowTest::SetUp();
        partner("0001", "张三", "会员", 0, 10, {{"录入员", "老王"}});
        partner("0002", "李四", "客户", 0, 40);
        partner("0009", "甲厂", "供应商", 0, 6);
        saleHeader("XS1", "0001", "张三", 5);
        saleLine("XS1", "0001", "张三", 20, 2);
        // The last flag marks the line as special, so its 15 earns nothing: 20×2 − 5 = 35 and not
        // 50.
        saleLine("XS1", "0001", "张三", 15, 1, true, true);
        saleHeader("XS2", "0001", "张三");
        saleLine("XS2", "0001", "张三", 10, 3, true, false, "P1", "2026-03-02");
        saleLine("XS2", "0001", "张三", 4, 5, true, false, "P2", "2026-03-02");
        saleHeader("XS3", "0001", "张三", 3);
        saleLine("XS3", "0001", "张三", 8, 1, true, false, "P1", "2026-03-03");
        saleLine("XS3", "0001", "张三", 100, 1, false, false, "P2", "2026-03-03");
        saleHeader("XS4", "0002", "李四");
        // 李四 has points from the same three sources, 60 + 9 + 40, so a query that forgot the
        // partner filter would change 张三's list and total.
        saleLine("XS4", "0002", "李四", 60, 1);
        pointsRow("0001", "张三", 7);
        pointsRow("0002", "李四", 9);
        Form1().state().UserDepartment = QStringLiteral("总店");
        Clock::setNow(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    }
    // The pinned time outlives a single test, so it is released here; otherwise later tests would
    // run on 2026-04-01.
    void TearDown() override {
        Clock::reset();
        PartnersWindowTest::TearDown();
    }
    TKehuJF_Form& open(const QString& code = "0001", const QString& name = "张三") {
        EXPECT_TRUE(WindowRegistry::open("TKehuJF_Form", {{"PartnerCode", code}, {"PartnerName", name}}));
        TKehuJF_Form& w = KehuJF_Form();
        w.grab();
        return w;
    }
    // Gives one 单号|备注|操作积分 text per row, sorted, so the checks don't depend on the row order. A
    // sale has no remark and reads XS1||35; rows without a document begin with | and sort after
    // the XS ones.
    QStringList listed(TKehuJF_Form& w) {
        QStringList out;
        for (int r = 0; r < w.ADOQuery1->count(); ++r)
            out << w.ADOQuery1->value(r, "单号").toString() + "|" + w.ADOQuery1->value(r, "备注").toString() + "|" +
                       QString::number(w.ADOQuery1->value(r, "操作积分").toDouble());
        out.sort();
        return out;
    }
};

TEST_F(KehuJFTest, ListsEachDocumentOnceTheManualRowsAndTheOpeningPoints) {
    TKehuJF_Form& w = open();
    EXPECT_EQ(w.Panel1->text(), " 张三");
    EXPECT_EQ(listed(w), QStringList({"XS1||35", "XS2||50", "XS3||5", "|修改积分|7", "|期初|10"}));
    EXPECT_EQ(w.Label3->text(), "当前积分余额：107");
    // The same figure as everywhere else, in raw points (the rate 2 is not applied here).
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "0001"), 107);
    EXPECT_EQ(w.FlatDBEdit1->currentText(), "修改积分");
    EXPECT_EQ(w.RzDateTimeEdit3->date(), QDate(2026, 4, 1));
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='客户积分明细账'"), 1);
}

// 甲厂 has 6 opening points, yet a supplier gets no row at all. openFor refills the window that is
// already open, so 王五's row has to go too.
TEST_F(KehuJFTest, ACustomerWithoutMovementsHasOnlyTheOpeningRowAndASupplierNone) {
    partner("0003", "王五", "客户", 0, 12);
    TKehuJF_Form& w = open("0003", "王五");
    EXPECT_EQ(listed(w), QStringList({"|期初|12"}));
    EXPECT_EQ(w.Label3->text(), "当前积分余额：12");
    w.openFor("0009", "甲厂");
    EXPECT_EQ(w.ADOQuery1->count(), 0);
}

// The first button just replaces the 3 in the box by the negated total, −107; the row is written
// by the second one, after a Yes. The two rows counted before that are the manual ones from SetUp,
// 7 and 9.
TEST_F(KehuJFTest, ZeroingThenConfirmingPostsMinusTheTotalWithTheRemark) {
    TKehuJF_Form& w = open();
    w.RzNumericEdit2->setValue(3);
    w.RzBitBtn4Click();
    EXPECT_DOUBLE_EQ(w.RzNumericEdit2->value(), -107);
    EXPECT_EQ(count("select count(*) from 积分明细账"), 2);  // nothing written yet
    msg->answer(Msg::Answer::No);
    w.RzBitBtn1Click();
    EXPECT_EQ(msg->lastText(), "本次操作积分为：-107，确认无误吗?");
    EXPECT_EQ(count("select count(*) from 积分明细账"), 2);
    msg->answer(Msg::Answer::Yes);
    w.RzBitBtn1Click();
    EXPECT_EQ(msg->lastText(), "结帐操作完毕！");
    const Row r = db().rows("select * from 积分明细账 where 操作积分 < 0").value(0);
    EXPECT_DOUBLE_EQ(r.value("操作积分").toDouble(), -107);
    EXPECT_EQ(r.value("备注").toString(), "修改积分");
    EXPECT_EQ(r.value("客户编号").toString(), "0001");
    EXPECT_EQ(r.value("客户名称").toString(), "张三");
    EXPECT_EQ(r.value("操作员").toString(), "小王");
    EXPECT_EQ(r.value("仓库").toString(), "总店");
    EXPECT_TRUE(r.value("操作日期").toString().startsWith("2026-04-01"));
    EXPECT_EQ(w.Label3->text(), "当前积分余额：0");
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "0001"), 0);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='客户积分操作，客户名：张三，操作积分：-107'"), 1);
}

TEST_F(KehuJFTest, OnlyManualRowsAreDeletedAndTheLabelKeepsTheFormerTotal) {
    TKehuJF_Form& w = open();
    // Finds the grid row for a remark and document number, or −1. The grid may show rows in
    // another order than the table, so sourceRow translates before reading, while the returned
    // index is the grid's, as setCurrentRow expects.
    auto rowOf = [&](const QString& remark, const QString& number) {
        for (int r = 0; r < w.DBGrideh1->rowCount(); ++r) {
            const int s = w.DBGrideh1->sourceRow(r);
            if (w.ADOQuery1->value(s, "备注").toString() == remark && w.ADOQuery1->value(s, "单号").toString() == number)
                return r;
        }
        return -1;
    };
    for (const auto& [remark, number] : {std::pair{"", "XS1"}, {"期初", ""}}) {
        w.DBGrideh1->setCurrentRow(rowOf(remark, number));
        msg->clear();
        w.RzBitBtn3Click();
        EXPECT_EQ(msg->texts(), QStringList({"这个积分记录不能删除"})) << number;
    }
    w.DBGrideh1->setCurrentRow(rowOf("修改积分", ""));
    msg->answer(Msg::Answer::Cancel);
    w.RzBitBtn3Click();
    EXPECT_EQ(count("select count(*) from 积分明细账 where 客户编号='0001'"), 1);
    w.DBGrideh1->setCurrentRow(rowOf("修改积分", ""));
    msg->answer(Msg::Answer::Ok);
    w.RzBitBtn3Click();
    EXPECT_EQ(msg->lastText(), "操作完毕");
    EXPECT_EQ(count("select count(*) from 积分明细账 where 客户编号='0001'"), 0);
    EXPECT_EQ(count("select count(*) from 积分明细账"), 1);  // 李四's stays
    EXPECT_EQ(listed(w), QStringList({"XS1||35", "XS2||50", "XS3||5", "|期初|10"}));
    // The rows now add up to 35 + 50 + 5 + 10 = 100, but deleting does not recount the label.
    EXPECT_EQ(w.Label3->text(), "当前积分余额：107");
}

TEST_F(KehuJFTest, TheRegisterOpensItForTheSelectedCustomer) {
    TKeHuForm& k = KeHuForm();
    k.show();
    setText(k.RzComboBox2, "0002");
    k.RzBitBtn1Click();
    k.FlatButton4Click();
    TKehuJF_Form& w = KehuJF_Form();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.PartnerCode, "0002");
    EXPECT_EQ(listed(w), QStringList({"XS4||60", "|修改积分|9", "|期初|40"}));
}

TEST_F(KehuJFTest, TheLedgerKeepsItsLayoutInTheGridSettings) {
    TKehuJF_Form& w = open();
    const int points = w.DBGrideh1->columnIndex("操作积分");
    w.DBGrideh1->moveColumn(points, 0);
    w.close();
    QFile ini(DataGrid::layoutFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[KehuJF1]"));
    // Moved to the far end first, so that finding it at position 0 after reopening proves the
    // saved layout was read back. points is the column's fixed index; visualIndex gives where it
    // is shown.
    w.DBGrideh1->moveColumn(points, w.DBGrideh1->columnCount() - 1);
    open();
    EXPECT_EQ(w.DBGrideh1->visualIndex(points), 0);
}

}  // namespace
