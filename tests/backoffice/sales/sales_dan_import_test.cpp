/*
 * Checks how a text file of codes and quantities becomes lines of a new sales order, and how such
 * an order is handed on to a purchase order. The parser is tested alone on strings; the other
 * import tests go through the window. There, file writes the text into the test folder,
 * msg->answerFile queues its path and importText picks it up, so the answer has to be queued
 * before the import starts. Results are read from the window's line table and from the last
 * message shown.
 */
#include <cmath>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include "backoffice/core/windowregistry.h"
#include "backoffice/purchasing/jinhuodan.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/salesimport.h"
#include "platform/gbk.h"
#include "sales_fixture.h"

namespace {

using namespace Shop;

class SalesImportTest : public SalesWindowTest {
protected:
    void SetUp() override {
        SalesWindowTest::SetUp();
        partner("C1", "张三", "客户", 0, 0, {{"价格类型", "零售价"}, {"会员折扣", 1}});
        catalogueProduct("P1", "可乐", 100, 60, 80, 70);
        openingStock("P1", "总店", 10, "6901");
        catalogueProduct("P2", "雪碧", 10, 6);
        openingStock("P2", "总店", 500, "6902");
    }
    TSales_Dan& open() {
        EXPECT_TRUE(WindowRegistry::open("TSales_Dan"));
        return Sales_Dan();
    }
    QString file(const QString& name, const QStringList& lines) {
        const QString path = folder->file("data/" + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // GBK with CRLF line ends; the full-width comma and the Chinese text are two bytes each in
        // the file.
        f.write(Gbk::encode(lines.join("\r\n") + "\r\n"));
        return path;
    }
    double qty(TSales_Dan& w, int row) { return w.MemTableEh1->value(row, "shuliang").toDouble(); }
    QString code(TSales_Dan& w, int row) { return w.MemTableEh1->value(row, "商品编号").toString(); }
};

TEST(SalesImportParse, PairsOfAFile) {
    const auto pairs = SalesImport::parse({"6901\t3", "", "12\t100", "6902", " 6903 \t 2 "}, '\t');
    ASSERT_EQ(pairs.size(), 4);
    EXPECT_EQ(pairs[0].code, "6901");
    EXPECT_EQ(pairs[0].quantity, "3");
    // The quantity is read whole, however short the code.
    EXPECT_EQ(pairs[1].code, "12");
    EXPECT_EQ(pairs[1].quantity, "100");
    EXPECT_EQ(pairs[1].lineNo, 3);
    EXPECT_EQ(pairs[2].code, "6902");
    // A line without a separator is kept as a pair with an empty quantity, so the parser itself
    // rejects nothing here.
    EXPECT_TRUE(pairs[2].quantity.isEmpty());
    EXPECT_EQ(pairs[3].code, "6903");
    EXPECT_EQ(pairs[3].quantity, "2");
    const auto comma = SalesImport::parse({"6901，5"}, QChar(0xFF0C));
    ASSERT_EQ(comma.size(), 1);
    EXPECT_EQ(comma[0].quantity, "5");
}

TEST_F(SalesImportTest, TabAndCommaFilesFillANewOrder) {
    struct Case {
        bool comma;
        QString sep;
    } cases[] = {{false, "\t"}, {true, "，"}};
    for (const Case& c : cases) {
        TSales_Dan& w = open();
        w.RzButtonEdit1->setText("张三");  // cleared by the import
        msg->answerFile(file("scan.txt", {"6901" + c.sep + "3", "P2" + c.sep + "100", "没有" + c.sep + "1",
                                          "6902" + c.sep + "abc", "6901" + c.sep + "2"}));
        w.importText(c.comma);
        ASSERT_EQ(w.MemTableEh1->count(), 2) << c.comma;
        EXPECT_EQ(code(w, 0), "P1");
        EXPECT_DOUBLE_EQ(qty(w, 0), 5);  // found again: the file's 2 adds to its 3
        EXPECT_EQ(code(w, 1), "P2");
        EXPECT_DOUBLE_EQ(qty(w, 1), 100);
        EXPECT_TRUE(w.RzButtonEdit1->text().isEmpty());
        EXPECT_EQ(msg->lastText(), "以下行的条码没有找到或格式不正确，没有导入：第3、4行。");
        w.ToolButton2Click();
    }
}

// Quantities that are no number a line holds make no line: toDouble would read "nan" and "inf".
TEST_F(SalesImportTest, QuantitiesThatAreNoNumberOrTooLargeAreBadLines) {
    TSales_Dan& w = open();
    msg->answerFile(file("scan.txt", {"6901\tnan", "6902\tinf", "6901\t-INF", "6902\t100000000", "6901\t1e400",
                                      "6902\t99999999", "6901\t-99999"}));
    w.importText(false);
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    EXPECT_EQ(code(w, 0), "P2");
    EXPECT_DOUBLE_EQ(qty(w, 0), 99999999);
    EXPECT_EQ(code(w, 1), "P1");
    EXPECT_DOUBLE_EQ(qty(w, 1), -99999);
    for (int r = 0; r < w.MemTableEh1->count(); ++r) EXPECT_TRUE(std::isfinite(qty(w, r)));
    EXPECT_EQ(msg->lastText(), "以下行的条码没有找到或格式不正确，没有导入：第1、2、3、4、5行。");
}

TEST_F(SalesImportTest, CancellingTheFileKeepsTheOrder) {
    TSales_Dan& w = open();
    w.RzButtonEdit1->setText("张三");
    // An empty path stands for a cancelled file dialog. The customer box is the witness, since an
    // import that goes ahead clears it.
    msg->answerFile({});
    w.importText(false);
    EXPECT_EQ(w.RzButtonEdit1->text(), "张三");
}

TEST_F(SalesImportTest, TransferToPurchaseBuysAtCost) {
    TSales_Dan& w = open();
    w.FlatComboBox2->setCurrentText("分店");
    w.MemTableEh1->appendByFieldName({{"商品编号", "P1"}, {"pinming", "可乐"}, {"guige", "罐"}, {"tiaoma", "6901"},
                                      {"danwei", "瓶"}, {"shuliang", 4}, {"jinjia", 60}, {"shijia", 95}, {"danjia", 100},
                                      {"yuanjia", 100}, {"pifajia", 80}, {"huiyuanjia", 70}, {"beizhu", "赠品"},
                                      {"yanse", "红"}, {"cangku", "分店"}, {"zhekou", 0.95}});
    denyRight(1);
    w.ToolButton5Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_TRUE(w.isVisible());
    // Rights are numbered from 1 but the string is indexed from 0, so right 1 is character 0.
    Form1().state().UserRights[0] = '1';
    w.ToolButton5Click();
    EXPECT_FALSE(w.isVisible());
    TJinHuoDan& p = JinHuoDan();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.FlatComboBox2->currentText(), "分店");
    ASSERT_EQ(p.MemTableEh1->count(), 1);
    EXPECT_EQ(p.MemTableEh1->value(0, "商品编号").toString(), "P1");
    EXPECT_DOUBLE_EQ(p.MemTableEh1->value(0, "shuliang").toDouble(), 4);
    // The purchase price is the sales line's cost of 60, not the 95 charged or the 100 on the
    // list.
    EXPECT_DOUBLE_EQ(p.MemTableEh1->value(0, "shijia").toDouble(), 60);
    EXPECT_DOUBLE_EQ(p.MemTableEh1->value(0, "jinjia").toDouble(), 60);
    EXPECT_DOUBLE_EQ(p.MemTableEh1->value(0, "pifajia").toDouble(), 80);
    EXPECT_EQ(p.MemTableEh1->value(0, "yanse").toString(), "红");
    // The colour travels with the goods, but the note 赠品 belongs to the sale and is left behind.
    EXPECT_TRUE(p.MemTableEh1->value(0, "beizhu").toString().isEmpty());
    // The sales lines stay until the order is cleared.
    EXPECT_EQ(w.MemTableEh1->count(), 1);
}

}  // namespace
