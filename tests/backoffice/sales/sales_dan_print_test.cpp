// The new sales order window's printing and print values.
#include "sales_dan_fixture.h"

namespace {

TEST_F(SalesDanTest, AutoPrintNeedsThePrintRight) {
    int printed = 0;
    // The hook counts each print and turns the printer to a PDF in the test folder, so no real
    // printer is needed. It refers to the local counter, so it has to be removed before the test
    // ends.
    Report::setPrinterHookForTests([&](QPrinter& p, const QString&) {
        ++printed;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(folder->file("printed.pdf"));
    });
    Form1().state().opt.OptAutoPrint = true;
    denyRight(26);
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6902");
    ASSERT_TRUE(w.SpeedButton1Click());
    EXPECT_EQ(printed, 0);
    // Right 26 is character 25, because rights count from 1 and the string from 0. The window has
    // stayed open since the right was denied, so a count of 1 after the next save shows that the
    // right is looked up at saving.
    Form1().state().UserRights[25] = '1';
    choose(w, "张三");
    scan(w, "6902");
    ASSERT_TRUE(w.SpeedButton1Click());
    EXPECT_EQ(printed, 1);
    Report::setPrinterHookForTests(nullptr);
}

TEST_F(SalesDanTest, PrintValues) {
    customerPayment("C2", "李四", 20);
    saleHeader("XS8", "C2", "李四", 5);
    saleLine("XS8", "C2", "李四", 10, 3);
    TSales_Dan& w = open();
    choose(w, "李四");  // balance 30 + 20 - 25 = 25
    scan(w, "6901");
    // usePrice(0) puts the line on its list price of 100. The 50 typed next makes the total 50 and
    // 优惠 50 - 100 = -50.
    w.usePrice(0);
    type(w, 0, "shijia", 50);
    w.text2->setText("20");
    w.DBNumberEditEh2->setText("5");
    // Several rows follow from this total: 未付金额 is 50 - 20 = 30, 总额运费 is 50 + 5 = 55, and 欠款总额 is
    // the unpaid 30 less the balance of 25, so 5.
    const double T = w.total();
    EXPECT_DOUBLE_EQ(T, 50);
    struct Case {
        const char* name;
        QVariant value;
    } cases[] = {
        {"单号", "XS000002"},        {"发货仓库", "总店"},       {"卡号", "C2"},          {"客户编号", "C2"},
        {"价格类型", "批发价"},      {"客户类型", "批发价"},     {"客户名称", "李四"},    {"购买单位", "李四"},
        {"应收金额", ""},            {"实收金额", "50"},         {"本次总额", "50"},      {"已付金额", "20"},
        {"未付金额", "30.000"},      {"本单欠款", "30.000"},     {"找零", "0"},           {"优惠", -50.0},
        {"总折", "0.9"},             {"总额运费", 55.0},         {"大写金额", "伍拾元整"}, {"公司名称", "小店"},
        {"公司地址", "东街1号"},     {"公司备注", "无"},         {"欠款余额", 30.0},      {"往来余额", "25"},
        {"欠款总额", 5.0},           {"运费", "5"},              {"操作员", "小王"},      {"数量", "1"},
        {"单价小计", "50"},          {"原价小计", "100"},        {"本次积分", 40.0},      {"累计消费", 75.0},
    };
    // Both sides are compared as text. A double such as 30.0 becomes "30", while 未付金额 has to
    // arrive with its three decimals as "30.000".
    for (const Case& c : cases)
        EXPECT_EQ(w.printValue(QString::fromUtf8(c.name)).toString(), c.value.toString()) << c.name;
    // An unknown name must give an invalid variant. As text it would look the same as a known
    // value that is blank, so validity is checked directly.
    EXPECT_FALSE(w.printValue("没有这个").isValid());
}

TEST_F(SalesDanTest, PrintsWithTheShippedTemplate) {
    const QByteArray shipped = shippedTemplate();
    ASSERT_FALSE(shipped.isEmpty());
    folder->write("data/销售单格式/销售单-简单.fr3", shipped);
    Form1().state().SalesDocTemplate = "销售单-简单.fr3";
    TSales_Dan& w = open();
    EXPECT_EQ(w.ComboBox1->currentText(), "销售单-简单.fr3");
    choose(w, "张三");
    scan(w, "6901");
    Report::Document doc = Report::Document::open("销售单格式", w.ComboBox1->currentText());
    EXPECT_FALSE(doc.isBuiltin());
    doc.setModel(w.MemTableEh1);
    // The template asks for its variables by name through this function, which refers to the
    // window, so the window must stay open until the export is done.
    doc.setVariables([&w](const QString& n) { return w.printValue(n); });
    ASSERT_TRUE(doc.exportPdf(folder->file("order.pdf")));
    EXPECT_GT(QFileInfo(folder->file("order.pdf")).size(), 1000);
    const QString page = doc.pageTexts(0).join("|");
    EXPECT_TRUE(page.contains("单号：XS000001")) << page.toStdString();
    EXPECT_TRUE(page.contains("客户：张三"));
    EXPECT_TRUE(page.contains("可乐"));
    EXPECT_TRUE(page.contains("壹佰元整"));
    QString printedTo;
    Report::setPrinterHookForTests([&](QPrinter& p, const QString&) {
        // The path is set only inside the hook, so the final check also fails when printOrder()
        // never reaches a printer.
        printedTo = folder->file("printed.pdf");
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(printedTo);
    });
    w.printOrder();
    Report::setPrinterHookForTests(nullptr);
    EXPECT_TRUE(QFileInfo::exists(printedTo));
}

TEST_F(SalesDanTest, TheShippedTemplatePrintsEachLinesColourAndSize) {
    const QByteArray shipped = shippedTemplate();
    ASSERT_FALSE(shipped.isEmpty());
    folder->write("data/销售单格式/销售单-简单.fr3", shipped);
    catalogueProduct("P5", "衬衫", 50, 30);
    // The two variants have different barcodes, so each scan finds exactly one and adds its own
    // line.
    variant("P5", "6915", "酒红", "XL", "总店", 3);
    variant("P5", "6925", "藏青", "XXS", "总店", 2);
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6915");
    scan(w, "6925");
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    Report::Document doc = Report::Document::open("销售单格式", "销售单-简单.fr3");
    ASSERT_FALSE(doc.isBuiltin());
    doc.setModel(w.MemTableEh1);
    doc.setVariables([&w](const QString& n) { return w.printValue(n); });
    ASSERT_TRUE(doc.exportPdf(folder->file("order.pdf")));
    const QString page = doc.pageTexts(0).join("|");
    for (const char* t : {"颜色", "尺码", "酒红", "XL", "藏青", "XXS"}) EXPECT_TRUE(page.contains(QString::fromUtf8(t))) << t;
}

}  // namespace
