/*
 * Drives the purchase summary window through the grouping that asks for a supplier number.
 * Cancelling the question leaves the result window hidden although the query is already logged; an
 * answer is trimmed and narrows the result to that supplier.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

#include "backoffice/purchasing/jinhuohuizong.h"
#include "purchasing_fixture.h"

namespace {

class JinhuohuizongTest : public PurchasingTest {
protected:
    void SetUp() override {
        PurchasingTest::SetUp();
        registerPurchasingWindows();
        // The two lines differ in 商号 alone, so a result of one row shows the filter at work;
        // grouping by supplier without it would give two.
        for (const char* s : {"G01", "G02"})
            db().exec("insert into 采购明细记录表(单号,商品编号,品名,实价,数量,仓库,商号,短日期,有效) "
                      "values('JH1','P001','可乐',2,5,'总仓',:s,:d,-1)",
                      {{"s", QString::fromUtf8(s)}, {"d", QDate::currentDate().toString(Qt::ISODate)}});
    }
};

TEST_F(JinhuohuizongTest, AsksForTheSupplierAndShowsTheResult) {
    ASSERT_TRUE(WindowRegistry::open("TJinhuohuizong"));
    TJinhuohuizong& w = Jinhuohuizong();
    w.grab();
    EXPECT_EQ(w.ComboBox1->currentText(), "所有仓库");
    EXPECT_EQ(w.FlatComboBox10->currentText(), "按进货量排名");
    EXPECT_EQ(w.RzDateTimeEdit1->date().day(), 1);

    w.FlatComboBox10->setCurrentText("按供应商编号汇总");
    msg->answerInputCancel();
    w.FlatButton1Click();
    EXPECT_FALSE(ShowSQLTable().isVisible());
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='进货汇总查询'"), 1);  // written before the question

    // The blanks around the number must go before it is compared with the stored G02.
    msg->answerInput(" G02 ");
    w.FlatButton1Click();
    ASSERT_TRUE(ShowSQLTable().isVisible());
    EXPECT_EQ(ShowSQLTable().RzPanel1->text().trimmed(), "按供应商编号汇总");
    ASSERT_EQ(ShowSQLTable().ADOQuery1->count(), 1);
    EXPECT_EQ(ShowSQLTable().ADOQuery1->value(0, "商号").toString(), "G02");
}

}  // namespace
