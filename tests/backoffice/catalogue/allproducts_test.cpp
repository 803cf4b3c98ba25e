// The archive's commands on every product, each against the one column it names: every product
// changes, listed or not, and no other of the columns these commands write moves.
#include "backoffice/catalogue/jiageform.h"
#include "catalogue_fixture.h"

namespace {

class AllProductsTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Shop::product(db(), "A1", "可乐", "饮料", 10, 20);
        Shop::product(db(), "Z9", "薯片", "零食", 6, 12);
        // A value of its own in every column a command writes, so a command that writes the wrong
        // one shows.
        db().exec("update 商品表 set 会员价=1, 批发价=2, 库存上限=3, 库存下限=4, 提成率=0.3, 特价=-1");
        st().StockUpperLimit = 99;
        st().StockLowerLimit = 7;
        TJiaGeForm& f = JiaGeForm();
        f.show();
        f.FlatComboBox1->setText("饮料");  // only A1 listed
        f.RzBitBtn1Click();
        msg->clear();
    }
    // column → expected value on both products after the command (单价 is 20 and 12).
    QMap<QString, QList<double>> values() {
        QMap<QString, QList<double>> out;
        for (const char* c : {"会员价", "批发价", "库存上限", "库存下限", "提成率", "特价"})
            for (const char* code : {"A1", "Z9"})
                out[c] << db().scalar(QString("select %1 from 商品表 where 商品编号=:c").arg(c), {{"c", code}}).toDouble();
        return out;
    }
};

TEST_F(AllProductsTest, EachCommandWritesItsColumnOnEveryProduct) {
    struct Case {
        const char* command;
        const char* column;
        QList<double> expected;  // A1, Z9
        Msg::Answer confirm;     // the command's question
    } cases[] = {
        {"全部会员价等于单价", "会员价", {20, 12}, Msg::Answer::Ok},
        {"全部批发价等于单价", "批发价", {20, 12}, Msg::Answer::Ok},
        {"全部库存上限修改为默认", "库存上限", {99, 99}, Msg::Answer::Ok},
        {"全部库存下限修改为默认", "库存下限", {7, 7}, Msg::Answer::Ok},
        {"全部商品提成率改为0", "提成率", {0, 0}, Msg::Answer::Ok},
        {"全部商品取消特价", "特价", {0, 0}, Msg::Answer::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        db().exec("update 商品表 set 会员价=1, 批发价=2, 库存上限=3, 库存下限=4, 提成率=0.3, 特价=-1");
        auto expected = values();
        expected[c.column] = c.expected;
        msg->setDefaultAnswer(c.confirm);
        JiaGeForm().BatchBox->setEditText(c.command);
        JiaGeForm().FlatButton1Click();
        EXPECT_EQ(values(), expected);
        EXPECT_TRUE(logged(c.command));
    }
}

}  // namespace
