/*
 * Checks the report engine from template to output. A template comes from parseTemplate or from
 * Document::open, which falls back to a built-in layout when the file is missing or faulty; rows
 * or a model and a variable callback supply the data, and the pages are then read back as texts,
 * pictures, PDF or print. The fixture redirects files to a program folder and boxes to a script.
 * PDFs and barcodes are judged by the external tools pdftotext, pdfinfo and zbarimg, so those must
 * be installed for these tests to pass.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/pdftext.h"
#include "platform/ui/report.h"
#include "platform/ui/reportbarcode.h"

using Report::Document;

namespace {

// Waits up to 60 seconds and returns what the tool wrote to standard output. The exit code is not
// examined: a tool that cannot be started gives empty text, and the caller's comparison with the
// expected content fails.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF's text as an extractor reads it, full-width signs folded to their plain forms.
QString pdfText(const QString& pdf) {
    // The final "-" sends the text to standard output. Normalization also changes the full-width
    // colon and similar signs, so expected strings containing them must be normalized the same way
    // before comparing.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .normalized(QString::NormalizationForm_KC);
}

// One line per symbol: "EAN-13:4006381333931".
QString decode(const QString& picture) {
    // Trimming removes the line end after the last symbol, so a picture with one barcode can be
    // compared with a single string.
    return run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), picture}).trimmed();
}

// Every test gets a fresh folder and a fresh message script, so files and recorded boxes do not
// carry over from one test to the next.
class ReportTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    ScriptedMsg msg;

    void writeTemplate(const QString& relative, const QString& xml) { folder.write(relative, xml.toUtf8()); }
    QString out(const QString& name) const { return folder.file(name); }
};

// A sales order with one band of each kind. On A4 with a 10 mm margin the printable area is 190 ×
// 277 mm, and the columns of 80, 30, 40 and 40 mm fill its width. It mixes the ways to name and
// format a field, and includes one variable nobody supplies. Several tests depend on the band
// heights of 30, 7, 7, 24 and 8 mm, so changing them moves the page breaks.
const char* kOrder = R"(<report name="测试单" dataset="SalesMainDB">
  <page paper="A4" margin="10"/>
  <band type="title" height="30">
    <text left="0" top="0" width="190" height="10" size="16" bold="yes" align="center">[公司名称]销售单</text>
    <text left="0" top="10" width="95" height="6">单号：[单号]</text>
    <text left="95" top="10" width="95" height="6">日期：[日期|date:yyyy年M月d日]</text>
    <text left="0" top="16" width="95" height="6">客户：[客户名称]</text>
    <text left="95" top="16" width="95" height="6">电话：[联系方式]</text>
    <text left="0" top="22" width="95" height="6">地址：[客户地址]</text>
  </band>
  <band type="header" height="7">
    <text left="0" top="0" width="80" height="7" frame="all">品名</text>
    <text left="80" top="0" width="30" height="7" frame="all">数量</text>
    <text left="110" top="0" width="40" height="7" frame="all">单价</text>
    <text left="150" top="0" width="40" height="7" frame="all">小计</text>
  </band>
  <band type="data" height="7">
    <text left="0" top="0" width="80" height="7" frame="all">[Line#]. [SalesMainDB."pinming"]</text>
    <text left="80" top="0" width="30" height="7" frame="all" align="right">[SalesMainDB."shuliang"]</text>
    <text left="110" top="0" width="40" height="7" frame="all" align="right" format="0.00">[SalesMainDB."shijia"]</text>
    <text left="150" top="0" width="40" height="7" frame="all" align="right">[SalesMainDB.xiaoji|#,##0.00]</text>
  </band>
  <band type="summary" height="24">
    <text left="0" top="0" width="190" height="6">合计：[SUM(SalesMainDB."xiaoji")|0.00]  大写：[大写金额]</text>
    <text left="0" top="6" width="95" height="6">本次总额：[本次总额]</text>
    <text left="95" top="6" width="95" height="6">已付金额：[已付金额]</text>
    <text left="0" top="12" width="95" height="6">欠款余额：[欠款余额|0.000]</text>
    <text left="95" top="12" width="95" height="6">操作员：[操作员] [没有这个变量]</text>
    <line x1="0" y1="20" x2="190" y2="20" width="0.3"/>
    <rect left="0" top="0" width="190" height="19"/>
  </band>
  <band type="footer" height="8">
    <text left="0" top="0" width="190" height="8" align="center" size="8">第[Page]页 共[TotalPages]页</text>
  </band>
</report>)";

// The subtotals add up to 7 + 42.5 + 1234.5 = 1284, the figure expected for SUM and matched by the
// order's variables.
QList<QVariantMap> threeLines() {
    return {
        {{"pinming", QStringLiteral("可口可乐")}, {"shuliang", 2.0}, {"shijia", 3.5}, {"xiaoji", 7.0}},
        {{"pinming", QStringLiteral("康师傅方便面")}, {"shuliang", 10.0}, {"shijia", 4.25}, {"xiaoji", 42.5}},
        {{"pinming", QStringLiteral("洗衣粉")}, {"shuliang", 1.0}, {"shijia", 1234.5}, {"xiaoji", 1234.5}},
    };
}

// The balance is a number while the other amounts are text, so number formats are tried on both
// kinds of data. The figures fit each other: 1284 less 1000 paid leaves 284.
QVariantMap tenVariables() {
    return {{QStringLiteral("公司名称"), QStringLiteral("华联超市")},
            {QStringLiteral("单号"), QStringLiteral("XS260316000123")},
            {QStringLiteral("日期"), QStringLiteral("2026-03-16")},
            {QStringLiteral("客户名称"), QStringLiteral("张三")},
            {QStringLiteral("联系方式"), QStringLiteral("13800138000")},
            {QStringLiteral("客户地址"), QStringLiteral("北京市朝阳区")},
            {QStringLiteral("大写金额"), QStringLiteral("壹仟贰佰捌拾肆元整")},
            {QStringLiteral("本次总额"), QStringLiteral("1284")},
            {QStringLiteral("已付金额"), QStringLiteral("1000")},
            {QStringLiteral("欠款余额"), 284.0},
            {QStringLiteral("操作员"), QStringLiteral("管理员")}};
}

}  // namespace

TEST_F(ReportTest, TemplateWithLinesAndVariablesRendersToPdf) {
    // The file has to be in the folder before it is opened; open looks for it under data, in the
    // subfolder named by its first argument.
    writeTemplate(QStringLiteral("data/销售单格式/测试单.fr3"), QString::fromUtf8(kOrder));
    Document r = Document::open(QStringLiteral("销售单格式"), QStringLiteral("测试单.fr3"));
    ASSERT_FALSE(r.isBuiltin());
    r.setRows(threeLines());
    const QVariantMap vars = tenVariables();
    // Counts the requests for each name. The template may use a value in several places and on
    // several pages, but the window should be asked once.
    QMap<QString, int> asked;
    r.setVariables([&](const QString& name) {
        ++asked[name];
        return vars.value(name);
    });
    ASSERT_TRUE(r.exportPdf(out("order.pdf")));
    EXPECT_TRUE(msg.shown().isEmpty());

    const QString text = pdfText(out("order.pdf"));
    // The list covers the sources of text: 2026年3月16日 from a date pattern, 3.50 from the object's
    // own format, 1,234.50 from a format inside the field, 284.000 from a number variable and
    // 1284.00 from the sum.
    for (const QString& s :
         {QStringLiteral("华联超市销售单"), QStringLiteral("XS260316000123"), QStringLiteral("2026年3月16日"),
          QStringLiteral("张三"), QStringLiteral("13800138000"), QStringLiteral("北京市朝阳区"),
          QStringLiteral("壹仟贰佰捌拾肆元整"), QStringLiteral("本次总额：1284"), QStringLiteral("已付金额：1000"),
          QStringLiteral("欠款余额：284.000"), QStringLiteral("操作员：管理员"), QStringLiteral("1. 可口可乐"),
          QStringLiteral("2. 康师傅方便面"), QStringLiteral("3. 洗衣粉"), QStringLiteral("4.25"),
          QStringLiteral("1,234.50"), QStringLiteral("3.50"), QStringLiteral("合计：1284.00"),
          QStringLiteral("第1页 共1页")})
        EXPECT_TRUE(text.contains(s.normalized(QString::NormalizationForm_KC))) << s.toStdString() << "\n" << text.toStdString();
    // An unknown variable must also vanish, leaving empty text and not its name in brackets.
    EXPECT_FALSE(text.contains(u'[')) << "a field was left unexpanded";
    // each value is asked from the window once per preparation, an unknown one included
    for (auto it = asked.begin(); it != asked.end(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(asked.value(QStringLiteral("没有这个变量")), 1);
}

TEST_F(ReportTest, FieldsExpandWithTheirFormats) {
    Document r(*Report::parseTemplate(R"(<report><band type="data" height="5">
        <text width="50" height="5">[[单号]] [SalesMainDB."x"] [salesmaindb."缺少"]/[其他.x]/[Line]</text>
        <text width="50" height="5" format="0.0">[SalesMainDB."x"] [SalesMainDB."x"|0.000] [Page]/[TotalPages#]</text>
        <text width="50" height="5">[ ] [Date] [Time|date:HH时] [未闭合</text>
      </band></report>)"));
    r.setRows({{{"x", 1.25}}});
    // A doubled bracket stands for a literal one, so the rest of [[单号]] is copied as it is. A
    // missing column and a foreign dataset give empty text, which leaves "//1". The format of the
    // object turns 1.25 into 1.3, but a format in the field wins and gives 1.250. An unclosed
    // bracket stays as text. The date and hour are constants, so the report's clock must stand
    // still during the test.
    EXPECT_EQ(r.pageTexts(0),
              QStringList({QStringLiteral("[单号]] 1.25 //1"), QStringLiteral("1.3 1.250 1/1"),
                           QStringLiteral("[] 2026-03-16 09时 [未闭合")}));
}

TEST(ReportFormat, NumbersAndDates) {
    // An empty format asks for the default form of the value: whole numbers without decimals,
    // dates in year-month-day order.
    struct Case {
        QVariant value;
        const char* format;
        const char* expected;
    };
    // A value that does not suit its format is shown unchanged, such as 有预存 under "0.00", so a
    // note in a number column is not lost. Text that reads as a number is formatted like one. In
    // patterns 0 is a fixed digit and # an optional one: 12.5 under "0.##" stays 12.5, and signs
    // around the pattern are kept.
    const Case cases[] = {
        {2.675, "0.00", "2.68"},  // rounds half up despite the binary form
        {-25.5, "0.000", "-25.500"},
        {-0.004, "0.00", "0.00"},  // never "-0.00"
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {999.5, "#,##0", "1,000"},
        {12.5, "0.##", "12.5"},
        {12.0, "0.##", "12"},
        {0.1 + 0.2, "", "0.3"},
        {3.0, "", "3"},
        {1234.5, "￥#,##0.00元", "￥1,234.50元"},
        {QStringLiteral(" 12.3"), "0.00", "12.30"},  // a window's box text is a number too
        {QStringLiteral("有预存"), "0.00", "有预存"},
        {QVariant(), "0.00", ""},
        {QDate(2026, 3, 6), "date:yyyy年M月d日", "2026年3月6日"},
        {QStringLiteral("2026-03-16 09:30:00"), "date:MM/dd HH:mm", "03/16 09:30"},
        {QStringLiteral("2026-03-16"), "", "2026-03-16"},
        {QStringLiteral("不是日期"), "date:yyyy", "不是日期"},
        {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), "", "2026-01-02 03:04:05"},
        {true, "0.00", "是"},
        {QStringLiteral("nan"), "0.00", "nan"},
        // More decimals than a double holds: capped, never "nan".
        {2.5, "0.###############################################################################################"
              "#####################################################################################", "2.5"},
        {1.0 / 3, "0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000000000000000000000", "0.333333333333333"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Report::formatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.value.toString().toStdString() << " " << c.format;
}

TEST(ReportBarcode, Ean13CheckDigit) {
    // Digits are weighted 1 and 3 in turn from the left: 20 + 3 × 23 = 89, and 1 is missing to the
    // next multiple of ten.
    EXPECT_EQ(Report::Barcode::ean13CheckDigit(QStringLiteral("400638133393")), 1);
    EXPECT_EQ(Report::Barcode::ean13CheckDigit(QStringLiteral("978030640615")), 7);
    // Eleven digits are one too few, which gives -1 rather than a check digit for a wrong code.
    EXPECT_EQ(Report::Barcode::ean13CheckDigit(QStringLiteral("69012345678")), -1);
    QString digits;
    // An EAN-13 is 95 modules wide: 3 for the start, 42 for six digits, 5 in the middle, 42 for
    // six more and 3 at the end. The second argument receives the full number with its check
    // digit.
    EXPECT_EQ(Report::Barcode::ean13(QStringLiteral("400638133393"), &digits).size(), 95u);
    EXPECT_EQ(digits, QStringLiteral("4006381333931"));
    // Thirteen digits are accepted when the last one agrees with the computed check digit; the
    // next line changes it and gets an empty result.
    EXPECT_EQ(Report::Barcode::ean13(QStringLiteral("4006381333931")).size(), 95u);
    EXPECT_TRUE(Report::Barcode::ean13(QStringLiteral("4006381333932")).empty());  // wrong check digit
    EXPECT_TRUE(Report::Barcode::ean13(QStringLiteral("40063813339a")).empty());
    // Code 128 has no symbols for Chinese characters, so the whole text is refused instead of
    // being encoded in part; empty text is refused too.
    EXPECT_TRUE(Report::Barcode::code128(QStringLiteral("可乐")).empty());
    EXPECT_TRUE(Report::Barcode::code128(QString()).empty());
}

TEST_F(ReportTest, BarcodesDecodeToTheirContent) {
    struct Case {
        const char* type;
        const char* content;
        const char* decoded;
    };
    // The decoded text starts with the symbol type the scanner recognised, so a barcode of the
    // wrong kind fails even when its digits are right. Mixed letters and digits force changes
    // between the code sets within one symbol.
    const Case cases[] = {
        {"ean13", "690123456789", "EAN-13:6901234567892"},  // check digit added
        {"ean13", "4006381333931", "EAN-13:4006381333931"},
        {"code128", "6901234567892", "CODE-128:6901234567892"},    // set C throughout
        {"code128", "AB-12345678xyz", "CODE-128:AB-12345678xyz"},  // B, C, B
        {"code128", "SP0012a", "CODE-128:SP0012a"},
        {"code128", "Hello World! {|}~`^_@[\\]", "CODE-128:Hello World! {|}~`^_@[\\]"},
        {"code128", "7", "CODE-128:7"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The content is not written into the template but arrives through the variable 码.
        // Brackets, braces and bars in the sample text would otherwise be read as field syntax.
        const QString xml = QStringLiteral(
                                R"(<report><page width="80" height="40" margin="5"/><band type="title" height="30">
                <barcode left="0" top="0" width="70" height="25" type="%1">[码]</barcode></band></report>)")
                                .arg(QString::fromLatin1(c.type));
        auto t = Report::parseTemplate(xml.toUtf8());
        ASSERT_TRUE(t);
        Document r(*t);
        const QString content = QString::fromLatin1(c.content);
        // The lambda holds a reference to content, so the export must happen within the same pass
        // of the loop.
        r.setVariables([&](const QString& name) { return name == u"码" ? QVariant(content) : QVariant(); });
        // The running number gives every case its own file, so a failed export cannot be hidden by
        // the picture of the case before.
        const QString png = out(QStringLiteral("code%1.png").arg(n++));
        ASSERT_TRUE(r.exportImages(png, 300));
        EXPECT_EQ(decode(png), QString::fromLatin1(c.decoded)) << c.content;
    }
}

TEST_F(ReportTest, PdfTextIsTheCharactersPrinted) {
    // Characters whose glyphs CJK fonts share with radicals, from both radical blocks.
    const QString words = QStringLiteral("第1页 角 户 日 毛巾 门 见 车 贝 马 页面 金额");
    const QString xml = QStringLiteral(R"(<report><page paper="A5"/><band type="title" height="20">
        <text left="0" top="0" width="120" height="10">%1</text></band></report>)")
                            .arg(words);
    auto t = Report::parseTemplate(xml.toUtf8());
    ASSERT_TRUE(t);
    Document r(*t);
    const QString pdf = out(QStringLiteral("radicals.pdf"));
    ASSERT_TRUE(r.exportPdf(pdf));
    // Read as it is: no folding of radicals.
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The words are looked up one by one because the extractor may arrange the spaces between them
    // differently.
    for (const QString& w : words.split(QLatin1Char(' '))) EXPECT_TRUE(text.contains(w)) << w.toStdString() << text.toStdString();
    // The range covers both radical blocks, U+2E80 to U+2EFF and U+2F00 to U+2FDF. Such characters
    // look the same on paper, but a search or a copy from the PDF would not match the ordinary
    // ones. pdfText is avoided here because its normalization would hide them.
    for (QChar c : text) EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << text.toStdString();

    EXPECT_EQ(PdfText::ideographFor(0x2EDA), u'页');
    EXPECT_EQ(PdfText::ideographFor(0x2F47), u'日');
    // 0 means that there is nothing to replace: 页 is already the ordinary character.
    EXPECT_EQ(PdfText::ideographFor(u'页'), 0);
}

TEST_F(ReportTest, MissingTemplateFallsBackToTheBuiltInLayoutAndSaysSoOnce) {
    const QString missing = QStringLiteral("打印格式文件不存在：没有的.fr3，将使用默认格式打印。");
    // The second round opens the same missing file again. Both must print with the built-in
    // layout, but the message list at the end may hold one entry, so the engine has to remember
    // what it has already reported.
    for (int i = 0; i < 2; ++i) {
        Document r = Document::open(QStringLiteral("销售单格式"), QStringLiteral("没有的.fr3"));
        EXPECT_TRUE(r.isBuiltin());
        r.setRows(threeLines());
        const QVariantMap vars = tenVariables();
        r.setVariables([&](const QString& name) { return vars.value(name); });
        ASSERT_TRUE(r.exportPdf(out(QStringLiteral("fallback.pdf"))));
        const QString text = pdfText(out(QStringLiteral("fallback.pdf")));
        EXPECT_TRUE(text.contains(QStringLiteral("华联超市销售单"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("康师傅方便面")));
        // The built-in layout shows amounts without a thousands comma, unlike the template used in
        // the tests above.
        EXPECT_TRUE(text.contains(QStringLiteral("1234.50")));
    }
    EXPECT_EQ(msg.texts(), QStringList{missing});
}

TEST_F(ReportTest, FaultyTemplatesFallBackWithoutHarm) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* says;
    };
    // The faults range from broken XML to values that are well formed but impossible: margins of
    // 30 + 30 mm on 50 mm of paper, or a band given twice. The binary case states its length
    // because its data begins with a NUL. The last case is A0 turned on its side and one
    // millimetre too large both ways.
    const Case cases[] = {
        {"cut.fr3", QByteArray(kOrder).left(400), "打印格式文件有错误（第"},
        {"script.fr3", "<report><script>ShowMessage('x')</script></report>", "不认识的元素 <script>"},
        {"number.fr3", "<report><band type=\"data\" height=\"abc\"/></report>", "height=\"abc\" 不是有效的数值"},
        {"band.fr3", "<report><band type=\"detail\" height=\"5\"/></report>", "不认识的区域类型"},
        {"twice.fr3", "<report><band type=\"data\" height=\"5\"/><band type=\"data\" height=\"5\"/></report>",
         "出现了两次"},
        {"margins.fr3", "<report><page width=\"50\" height=\"50\" left=\"30\" right=\"30\"/></report>", "页边距超出了纸张"},
        {"empty.fr3", "", "打印格式文件有错误"},
        {"binary.fr3", QByteArray("\x00\x01\x02\xff\xfe garbage", 14), "打印格式文件有错误"},
        {"other.fr3", "<?xml version=\"1.0\"?><TfrxReport Version=\"4.0\"><TfrxReportPage/></TfrxReport>",
         "缺少 <report>"},
        {"huge.fr3", "<report><page width=\"2000\" height=\"5000\"/><band type=\"data\" height=\"5\"/></report>",
         "纸张 2000×5000 毫米超过了最大的 A0（841×1189 毫米）"},
        {"wide.fr3", "<report><page width=\"1190\" height=\"842\"/><band type=\"data\" height=\"5\"/></report>",
         "超过了最大的 A0"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        folder.write(QStringLiteral("data/进货单格式/") + name, c.bytes);
        // Clearing before the file is opened lets each case expect exactly one message of its own.
        msg.clear();
        Document r = Document::open(QStringLiteral("进货单格式"), name);
        EXPECT_TRUE(r.isBuiltin()) << c.name;
        // The fallback belongs to the kind of document, so a faulty purchase template still gets
        // the purchase layout.
        EXPECT_EQ(r.layout().name, QStringLiteral("进货单")) << c.name;
        ASSERT_EQ(msg.texts().size(), 1) << c.name;
        EXPECT_TRUE(msg.lastText().contains(QString::fromUtf8(c.says))) << msg.lastText().toStdString();
        EXPECT_TRUE(msg.lastText().contains(name));
        // The fallback must also be usable: the three rows are laid out and fit on one page.
        r.setRows(threeLines());
        EXPECT_EQ(r.pageCount(), 1);
    }
}

TEST_F(ReportTest, TemplateNamesNeverLeaveTheirFolder) {
    // A valid template one level above the format folder. If a name with ".." were followed, it
    // would open without trouble and isBuiltin would be false.
    folder.write(QStringLiteral("data/秘密.fr3"), QByteArray(kOrder));
    // Both kinds of slash, an absolute path, an empty name and a drive prefix have to be refused
    // on every platform, since the same data folder may be used on another one.
    for (const char* name : {"../秘密.fr3", "..\\秘密.fr3", "/etc/passwd", "", "C:秘密.fr3"}) {
        msg.clear();
        Document r = Document::open(QStringLiteral("销售单格式"), QString::fromUtf8(name));
        EXPECT_TRUE(r.isBuiltin()) << name;
        EXPECT_EQ(msg.texts().size(), 1) << name;
    }
    EXPECT_TRUE(msg.lastText().contains(QStringLiteral("打印格式文件名无效")));
}

TEST_F(ReportTest, LongDatasetBreaksOverPagesWithHeaderAndFooterRepeated) {
    Document r(*Report::parseTemplate(kOrder));
    QList<QVariantMap> rows;
    // The rows carry no price, so that column stays empty. Every subtotal is 1, which makes the
    // total equal the number of rows.
    for (int i = 1; i <= 100; ++i)
        rows << QVariantMap{{"pinming", QStringLiteral("商品%1").arg(i)}, {"shuliang", i}, {"xiaoji", 1.0}};
    r.setRows(rows);
    const int pages = r.pageCount();
    // 277 mm of page: title 30 + header 7 + footer 8 leave 33 rows on page one, 36 after
    ASSERT_EQ(pages, 3);
    QStringList seen;
    for (int p = 0; p < pages; ++p) {
        const QStringList texts = r.pageTexts(p);
        // Counts entries that equal the text exactly, so the header must appear once on each page
        // and not merely somewhere in the report.
        EXPECT_EQ(texts.count(QStringLiteral("品名")), 1) << "header on page " << p;
        EXPECT_EQ(texts.count(QStringLiteral("第%1页 共3页").arg(p + 1)), 1);
        EXPECT_EQ(texts.filter(QStringLiteral("销售单")).size(), p == 0 ? 1 : 0) << "title only first";
        EXPECT_EQ(texts.filter(QStringLiteral("合计：")).size(), p == pages - 1 ? 1 : 0) << "summary only last";
        // Gathers the data lines over the page breaks in order. Together with the two checks after
        // the loop this proves that no row is lost, repeated or moved at a break.
        for (const QString& t : texts)
            if (t.contains(QStringLiteral(". 商品"))) seen << t;
    }
    ASSERT_EQ(seen.size(), 100);
    // Both markers are filled with the same number, so the line number has to run on across pages
    // and not start again at 1.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], QStringLiteral("%1. 商品%1").arg(i + 1));
    // SUM covers the whole dataset, 100 × 1.00, and not just the rows that ended up on the last
    // page.
    EXPECT_EQ(r.pageTexts(2).filter(QStringLiteral("合计：100.00")).size(), 1);

    // and the PDF has the same pages
    ASSERT_TRUE(r.exportPdf(out("long.pdf")));
    const QString text = pdfText(out("long.pdf"));
    // pdftotext ends every page with a form feed, so three of them mean three pages.
    EXPECT_EQ(text.count(u'\f'), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("第3页 共3页")));
}

TEST_F(ReportTest, SummaryThatDoesNotFitGoesToANewPageAndOversizedBandsEnd) {
    Document r(*Report::parseTemplate(R"(<report><page width="100" height="60" margin="5"/>
        <band type="data" height="10"><text width="90" height="10">[SalesMainDB."n"]</text></band>
        <band type="summary" height="20"><text width="90" height="10">完</text></band></report>)"));
    QList<QVariantMap> rows;
    for (int i = 0; i < 5; ++i) rows << QVariantMap{{"n", i}};
    r.setRows(rows);  // 50 mm of page: five rows fill it
    // The rows use 5 × 10 mm and leave nothing for the 20 mm summary, which moves to page two as a
    // whole instead of being cut.
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.pageTexts(1), QStringList{QStringLiteral("完")});

    Document tall(*Report::parseTemplate(R"(<report><page width="100" height="60" margin="5"/>
        <band type="data" height="500"><text width="90" height="10">[SalesMainDB."n"]</text></band></report>)"));
    tall.setRows(rows);
    // A band of 500 mm never fits on a page 50 mm high. It must be placed anyway once the page is
    // empty, because waiting for enough room would add pages without end.
    EXPECT_EQ(tall.pageCount(), 5);  // one cut-off row per page, never an endless run
}

TEST_F(ReportTest, PdfPagesHaveTheTemplatesPaperSize) {
    struct Case {
        const char* page;
        const char* size;  // as pdfinfo gives it, in points
    };
    // The sizes follow from 72 points to 25.4 mm: 58 mm is 164 and 120 mm is 340. The last two
    // papers are no standard format, so the size has to come from the template and not from the
    // nearest known one.
    const Case cases[] = {{R"(paper="A5" orientation="landscape")", "595 x 420"},
                          {R"(paper="A4")", "595 x 842"},
                          {R"(width="241" height="140")", "683 x 397"},
                          {R"(width="58" height="120" margin="2")", "164 x 340"}};
    for (const Case& c : cases) {
        Document r(*Report::parseTemplate(QStringLiteral(R"(<report><page %1/><band type="title" height="10">
            <text width="20" height="5">纸</text></band></report>)")
                                              .arg(QString::fromLatin1(c.page))
                                              .toUtf8()));
        ASSERT_TRUE(r.exportPdf(out("paper.pdf")));
        const QString info = run(QStringLiteral("pdfinfo"), {out("paper.pdf")});
        // pdfinfo pads the label with several spaces, which the pattern allows for.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +%1 pts").arg(QString::fromLatin1(c.size)))))
            << c.page << info.toStdString();
    }
}

TEST_F(ReportTest, ModelDatasetReadsColumnsByFieldName) {
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("品名"), QStringLiteral("数量")});
    // The field name is stored beside the visible header: the first column shows 品名 but is found
    // as pinming. The second has no such entry and is found by its shown header 数量.
    model.setHeaderData(0, Qt::Horizontal, QStringLiteral("pinming"), Qt::UserRole);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("苹果")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("3")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("香蕉")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("4.5")));
    Document r(*Report::parseTemplate(R"(<report><band type="data" height="5">
        <text width="50" height="5">[SalesMainDB."pinming"]×[SalesMainDB."数量"|0.00]</text></band></report>)"));
    r.setModel(&model);
    // The quantities are text in the model, yet they take the number format, so "3" becomes 3.00.
    EXPECT_EQ(r.pageTexts(0), QStringList({QStringLiteral("苹果×3.00"), QStringLiteral("香蕉×4.50")}));
}

TEST_F(ReportTest, LinesComeFromAMemTableInTheOrderTheGridShows) {
    MemTable lines;
    lines.addField(QStringLiteral("ID"), QMetaType::Int);
    lines.addField(QStringLiteral("pinming"), QMetaType::QString, 55);
    lines.addField(QStringLiteral("shuliang"), QMetaType::Double);
    lines.addField(QStringLiteral("shijia"), QMetaType::Double);
    lines.addCalcField(QStringLiteral("xiaoji"), QMetaType::Double, [](const MemTable& t, int row) {
        return t.value(row, QStringLiteral("shijia")).toDouble() * t.value(row, QStringLiteral("shuliang")).toDouble();
    });
    lines.appendByFieldName({{"ID", 7}, {"pinming", QStringLiteral("乙")}, {"shuliang", 2}, {"shijia", 1.5}});
    lines.appendByFieldName({{"ID", 8}, {"pinming", QStringLiteral("甲")}, {"shuliang", 3}, {"shijia", 2}});
    DataGrid grid;
    grid.setModel(&lines);
    grid.setCaption(1, QStringLiteral("品名"));
    // Sorting changes the order of the view but not that of the table underneath; the two setModel
    // calls below depend on this difference.
    grid.view()->sortByColumn(0, Qt::DescendingOrder);

    Document r(*Report::parseTemplate(R"(<report><band type="data" height="5"><text width="50" height="5">)"
                                      R"([SalesMainDB."id"] [SalesMainDB."pinming"] [SalesMainDB."xiaoji"|0.00]</text>)"
                                      R"(</band></report>)"));
    // The table itself gives the rows in the order they were added, 7 before 8. The template asks
    // for id while the field is called ID, so the lookup must ignore case.
    r.setModel(&lines);
    EXPECT_EQ(r.pageTexts(0), QStringList({QStringLiteral("7 乙 3.00"), QStringLiteral("8 甲 6.00")}));
    // The view's model carries the sort order, so the paper matches the screen: 8 before 7. Giving
    // the report the table instead would lose the user's sorting.
    r.setModel(grid.view()->model());
    EXPECT_EQ(r.pageTexts(0), QStringList({QStringLiteral("8 甲 6.00"), QStringLiteral("7 乙 3.00")}));
}

TEST_F(ReportTest, GenericLayoutShowsTheDatasetForAKindWithoutOne) {
    // Neither a file nor a layout of its own exists for this kind, so a general one is made from
    // the columns of the data.
    Document r = Document::open(QStringLiteral("盘点单格式"), QStringLiteral("盘点单.fr3"));
    r.setRows({{{"ID", 1}, {"pinming", QStringLiteral("毛巾")}, {"zhangmian", 3}}});
    r.setVariables([](const QString& n) { return n == u"单号" ? QVariant(QStringLiteral("PD000001")) : QVariant(); });
    const QStringList texts = r.pageTexts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("单号：PD000001")));
    // Map rows bring no captions, so the field name serves as the heading; the ID column is left
    // out of the layout.
    EXPECT_TRUE(texts.contains(QStringLiteral("pinming")));
    EXPECT_TRUE(texts.contains(QStringLiteral("毛巾")));
    EXPECT_FALSE(texts.contains(QStringLiteral("ID")));

    // a kind registered later is used from then on
    Report::registerBuiltinLayout(QStringLiteral("测试格式"),
                                  QByteArray(R"(<report name="测试"><band type="title" height="5">
        <text width="50" height="5">自定义[单号]</text></band></report>)"));
    // The file does not exist, so open falls back, and the fallback is now the layout registered
    // just before.
    Document k = Document::open(QStringLiteral("测试格式"), QStringLiteral("无.fr3"));
    k.setVariables([](const QString&) { return QVariant(QStringLiteral("1")); });
    EXPECT_EQ(k.pageTexts(0), QStringList{QStringLiteral("自定义1")});
}

TEST_F(ReportTest, PicturesComeFromInsideTheProgramFolderOnly) {
    // A plain red picture allows the test to tell by one pixel whether it was drawn.
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QDir().mkpath(folder.file(QStringLiteral("PIC")));
    ASSERT_TRUE(red.save(folder.file(QStringLiteral("PIC/A01.png"))));
    // The picture really exists outside the folder, so an empty place on the page shows that it
    // was refused and not that it was missing.
    ASSERT_TRUE(red.save(folder.file(QStringLiteral("../outside_report_test.png"))));
    Document r(*Report::parseTemplate(R"(<report><page width="60" height="30" margin="0"/><band type="title" height="30">
        <picture left="0" top="0" width="20" height="20" file="PIC/[编号].png"/>
        <picture left="30" top="0" width="20" height="20" file="../outside_report_test.png"/>
        </band></report>)"));
    r.setVariables([](const QString&) { return QVariant(QStringLiteral("A01")); });
    const QImage page = r.renderPage(0, 100);
    // At 100 dots per inch pixel 40 lies about 10 mm in, the middle of the first picture. Pixel
    // 157 is about 40 mm, the middle of the second at 30 to 50 mm, where the paper must stay
    // white.
    EXPECT_EQ(page.pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(157, 40), QColor(Qt::white));
    // Lies beside the program folder and not in it, so the test removes it itself.
    QFile::remove(folder.file(QStringLiteral("../outside_report_test.png")));
}

TEST_F(ReportTest, PrintGoesToTheDefaultOrTheChosenPrinter) {
    QStringList printers;
    // The hook receives the printer just before use and turns it into a PDF file, so nothing
    // reaches paper. Files are numbered by the length of the list, which already includes the
    // current name: printed1, printed2 and so on.
    Report::setPrinterHookForTests([&](QPrinter& p, const QString& name) {
        printers << name;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(out(QStringLiteral("printed%1.pdf").arg(printers.size())));
    });
    Document r = Document::open(QStringLiteral("销售单格式"), QStringLiteral("销售单-简单.fr3"));
    msg.clear();
    r.setRows(threeLines());

    EXPECT_TRUE(r.print());  // no dialog
    // The printer answer has to be queued before print is called, because the box is answered
    // during that call.
    msg.answerPrinter(QStringLiteral("收银台打印机"));
    EXPECT_TRUE(r.print({.askPrinter = true, .printerName = {}, .copies = 1}));
    msg.answerPrinterCancel();
    // A cancelled choice returns false and prints nothing; the hook must not run, so no name is
    // added to the list.
    EXPECT_FALSE(r.print({.askPrinter = true, .printerName = {}, .copies = 1}));
    EXPECT_TRUE(r.print({.askPrinter = false, .printerName = QStringLiteral("第二台"), .copies = 1}));
    // The hook refers to the local list and has to be removed before that list goes out of scope.
    Report::setPrinterHookForTests(nullptr);

    // An empty name stands for the default printer. Three entries for four calls confirm that the
    // cancelled one never reached a printer.
    EXPECT_EQ(printers, QStringList({QString(), QStringLiteral("收银台打印机"), QStringLiteral("第二台")}));
    int dialogs = 0;
    for (const auto& s : msg.shown()) dialogs += s.kind == u"printer";
    // Only the two calls with askPrinter open the box: the chosen one and the cancelled one.
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(pdfText(out("printed2.pdf")).contains(QStringLiteral("可口可乐")));
    EXPECT_FALSE(QFile::exists(out("printed4.pdf")));
}

TEST_F(ReportTest, PrintingToAPrinterThatIsNotThereSaysSo) {
    Document r;
    // A named printer that does not exist is an error with a message; the job must not quietly go
    // to the default printer instead.
    EXPECT_FALSE(r.print({.askPrinter = false, .printerName = QStringLiteral("没有这台打印机"), .copies = 1}));
    EXPECT_EQ(msg.lastText(), QStringLiteral("找不到打印机：没有这台打印机"));
}

TEST_F(ReportTest, ExportsPicturesPerPageAndReportsFailures) {
    Document r(*Report::parseTemplate(kOrder));
    QList<QVariantMap> rows;
    // Page one has room for 33 rows, so 40 rows need a second page and with it a second picture.
    for (int i = 0; i < 40; ++i) rows << QVariantMap{{"pinming", QStringLiteral("行%1").arg(i)}};
    r.setRows(rows);
    QStringList files;
    ASSERT_TRUE(r.exportImages(out("page.jpg"), 50, &files));
    // The first page keeps the given name; later ones get their page number before the extension.
    EXPECT_EQ(files, QStringList({out("page.jpg"), out("page_2.jpg")}));
    EXPECT_FALSE(QImage(out("page_2.jpg")).isNull());

    // The folder is missing, so nothing can be written: the call returns false and the user is
    // told why.
    EXPECT_FALSE(r.exportPdf(out("没有的文件夹/x.pdf")));
    EXPECT_TRUE(msg.lastText().startsWith(QStringLiteral("导出文件失败：")));
    EXPECT_FALSE(r.exportImages(out("没有的文件夹/x.png")));
    // Exporting over an older file replaces it whole.
    {
        QFile old(out("again.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_TRUE(r.exportPdf(out("again.pdf")));
    QFile again(out("again.pdf"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.read(5).startsWith("%PDF"));
    // No partial file may be left beside the finished one.
    EXPECT_FALSE(QFile::exists(out("again.pdf.part")));

    msg.clear();
    // The chosen name has no extension; the filter picked in the box decides the format and adds
    // .pdf.
    msg.answerFile(out("导出"), QStringLiteral("PDF文件 (*.pdf)"));
    EXPECT_TRUE(r.exportWithDialog(QStringLiteral("销售单")));
    EXPECT_TRUE(QFile::exists(out("导出.pdf")));
    EXPECT_EQ(msg.lastText(), QStringLiteral("导出操作完毕"));
}

TEST_F(ReportTest, PreviewShowsThePages) {
    Document r = Document::open(QStringLiteral("进货单格式"), QStringLiteral("进货单-简单.fr3"));
    r.setRows(threeLines());
    int asked = 0;
    // Returning nothing is enough here, as the counter merely shows that the pages were laid out
    // for the preview.
    r.setVariables([&](const QString&) {
        ++asked;
        return QVariant();
    });
    bool shown = false;
    // preview blocks until its dialog closes, so the check is queued beforehand and runs in the
    // dialog's own event loop. Queued afterwards it would never be reached.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        shown = dlg != nullptr;
        // Closes the dialog so that preview returns; without this the test would hang.
        if (dlg) dlg->reject();
    });
    r.preview(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_GT(asked, 0);  // the pages were painted
}

TEST_F(ReportTest, ShippedTemplatesAreValid) {
    // The source tree's data folder; a compiler cache may hand __FILE__ over relative to the build,
    // so the folders above the test program are tried as well.
    QDir data(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../data"));
    // If the first guess has no README, climbs from the program's folder and tries the data folder
    // at each level. It ends when README is found or the root is reached.
    for (QDir up(QCoreApplication::applicationDirPath()); !data.exists(QStringLiteral("README")) && up.cdUp();)
        data.setPath(up.filePath(QStringLiteral("data")));
    int found = 0;
    for (const QString& sub : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QFileInfo& f : QDir(data.filePath(sub)).entryInfoList({QStringLiteral("*.fr3")})) {
            QFile file(f.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QString why;
            // Expects and does not assert, so one faulty template does not hide others; the
            // parser's reason is printed with the path.
            EXPECT_TRUE(Report::parseTemplate(file.readAll(), &why)) << f.filePath().toStdString() << why.toStdString();
            ++found;
        }
    // Without this the test would pass when the data folder was not found and no template was
    // read.
    EXPECT_GT(found, 0);
}
