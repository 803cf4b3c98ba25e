/*
 * Checks the daily sales report at two levels: the queries DailySales::rows and
 * DailySales::variables, and the window TSalesDayReport, which puts their results through a report
 * template. One hand-summed data set, written in SetUp, serves both, so changing an order, a
 * payment or a shift moves expected numbers in several tests. The query tests fill a Filter and
 * compare rows and totals directly. The window tests write template files before opening the
 * window, set its boxes, and read the page texts through a preview hook that must be installed
 * before the query button is pressed and removed afterwards.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "backoffice/core/commands.h"
#include "backoffice/sales/dailysales.h"
#include "backoffice/sales/salesdayreport.h"
#include "platform/ui/report.h"
#include "sales_fixture.h"

namespace {

using namespace Shop;

// March 2026, summed by hand below.
//   XS1 03-02 总店, 业务员 小王, 操作员 小王, 张三(K01), 已付 40, 优惠 5:
//       P001 10 × 3 by 小王; P002 4 × 6 by 小李; P003 1 × 8 with no 录入员
//   XS2 03-05 分店, 业务员 小李, 操作员 小李, 李四商行(K02), 已付 0: P001 2 × 3; P002 1 × 6 (line invalid)
//   XS0 03-20 总店, 业务员 小王, 操作员 小王, 王五(K03), 已付 9: P002 1 × 6
//   XS3 03-06 (invalid, K01): P001 5 × 3.   XS4 04-01 (K01): P001 1 × 3.
// 张三's balance: −(30 + 24 + 8 + 3) + 5 + 40 paid + 100 opening = 80.
class DailySalesTest : public SalesWindowTest {
protected:
    // XS0 has the lowest number but the latest March date, so sorting by number and sorting by
    // date give different lists. XS3 and XS4 fall just outside the March rows: one order is
    // invalid, the other is dated one day after the range.
    void SetUp() override {
        SalesWindowTest::SetUp();
        partner(db(), {.code = "K01", .name = "张三", .openingBalance = 100.0});
        partner(db(), {.code = "K02", .name = "李四商行", .openingBalance = 7.0});
        sale(db(), {.number = "XS1", .date = "2026-03-02", .customerCode = "K01", .customerName = "张三", .salesman = "小王",
                    .discount = 5.0, .paid = 40.0, .clerk = "小王"},
             {{.code = "P001", .name = "可乐", .qty = 10.0, .price = 3.0},
              {.code = "P002", .name = "饼干", .qty = 4.0, .price = 6.0, .clerk = "小李"},
              {.code = "P003", .name = "薯片", .qty = 1.0, .price = 8.0, .clerk = ""}});
        // The update makes this field a real NULL, whatever the insert stored for the empty clerk.
        // The operator case depends on it: a line with NULL belongs to nobody and must stay in the
        // list.
        db().exec("update 销售记录明细表 set 录入员=NULL where 单号='XS1' and 商品编号='P003'");
        sale(db(), {.number = "XS2", .date = "2026-03-05", .customerCode = "K02", .customerName = "李四商行",
                    .salesman = "小李", .warehouse = "分店", .clerk = "小李"},
             {{.code = "P001", .name = "可乐", .qty = 2.0, .price = 3.0},
              {.code = "P002", .name = "饼干", .qty = 1.0, .price = 6.0, .valid = no}});
        sale(db(), {.number = "XS0", .date = "2026-03-20", .customerCode = "K03", .customerName = "王五", .salesman = "小王",
                    .paid = 9.0, .clerk = "小王"},
             {{.code = "P002", .name = "饼干", .qty = 1.0, .price = 6.0}});
        sale(db(), {.number = "XS3", .date = "2026-03-06", .customerCode = "K01", .customerName = "张三", .valid = no},
             {{.code = "P001", .name = "可乐", .qty = 5.0, .price = 3.0}});
        sale(db(), {.number = "XS4", .date = "2026-04-01", .customerCode = "K01", .customerName = "张三"},
             {{.code = "P001", .name = "可乐", .qty = 1.0, .price = 3.0}});
        payment(db(), {.number = "XS1", .amount = 40.0, .date = "2026-03-02", .partnerCode = "K01", .partnerName = "张三",
                       .document = "XS1"});
        // Only the first element names std::tuple; it fixes the element type and the other braces
        // convert to it. An empty QVariant is bound as SQL NULL, which marks a shift still open.
        // 小王 has one closed and one open shift, so a query that took the earlier one would be
        // caught.
        for (auto [who, in, out] : {std::tuple{"小王", "2026-03-31 08:00:00", QVariant("2026-03-31 17:00:00")},
                                    {"小王", "2026-04-01 08:30:00", QVariant()},
                                    {"小李", "2026-04-01 09:00:00", QVariant()}})
            db().exec("insert into 上班表(上班时间,下班时间,操作员) values(:i,:o,:u)",
                      {{"i", QString::fromUtf8(in)}, {"o", out}, {"u", QString::fromUtf8(who)}});
    }
    // Both ends belong to the range. Tests change the returned copy, so one test's filter never
    // leaks into another.
    DailySales::Filter march() {
        DailySales::Filter f;
        f.from = QDate(2026, 3, 1);
        f.to = QDate(2026, 3, 31);
        return f;
    }
    // Reduces each row to "order:product" and keeps the order the query returned, so comparing the
    // lists tests sorting as well as selection.
    QStringList lines(const DailySales::Filter& f) {
        QStringList out;
        for (const QVariantMap& r : DailySales::rows(db(), f))
            out << r.value("销售记录表.单号").toString() + ":" + r.value("商品编号").toString();
        return out;
    }
    // Filled by position, and most neighbours are plain strings: swapping two of them still
    // compiles and only shows up as a wrong variable. The last value is the moment of printing,
    // 18:05 on 1 April, which comes back as 下班时间.
    DailySales::Context context(const QString& user) {
        return {"小店", "东街1号", "12345", user, "所有仓库", "所有员工", "所有员工", "2026-03-01", "2026-03-31",
                QDateTime(QDate(2026, 4, 1), QTime(18, 5, 0))};
    }
};

// Every case starts from a new March filter and changes it through its own function, so the cases
// don't depend on each other. Without byDate the rows come by order number, XS0 first; with it XS0
// of 20 March moves to the end. The salesman is matched on the order, so XS1:P002 stays for 小王
// although 小李 entered that line, while the operator is matched on the line and drops it.
TEST_F(DailySalesTest, RowsFollowTheFilters) {
    struct Case {
        const char* what;
        std::function<void(DailySales::Filter&)> set;
        // Expected rows in exact order. The last case is empty because the typed text is compared
        // as a whole and no warehouse has that name; pasted into the SQL, its quote would end the
        // string and the OR would hold for each row.
        QStringList rows;
    } cases[] = {
        // The invalid line of a valid order is still a row.
        {"all", [](DailySales::Filter&) {}, {"XS0:P002", "XS1:P001", "XS1:P002", "XS1:P003", "XS2:P001", "XS2:P002"}},
        {"by date", [](DailySales::Filter& f) { f.byDate = true; },
         {"XS1:P001", "XS1:P002", "XS1:P003", "XS2:P001", "XS2:P002", "XS0:P002"}},
        {"warehouse", [](DailySales::Filter& f) { f.warehouse = "分店"; }, {"XS2:P001", "XS2:P002"}},
        {"salesman", [](DailySales::Filter& f) { f.salesman = "小王"; }, {"XS0:P002", "XS1:P001", "XS1:P002", "XS1:P003"}},
        // Another operator's line of the same order is left out; a line with no 录入员 stays.
        {"operator", [](DailySales::Filter& f) { f.clerk = "小王"; }, {"XS0:P002", "XS1:P001", "XS1:P003"}},
        {"customer", [](DailySales::Filter& f) { f.customerCode = "K01"; }, {"XS1:P001", "XS1:P002", "XS1:P003"}},
        {"one day", [](DailySales::Filter& f) { f.from = f.to = QDate(2026, 3, 5); }, {"XS2:P001", "XS2:P002"}},
        {"typed text is a value", [](DailySales::Filter& f) { f.warehouse = "总店' OR '1'='1"; }, {}},
    };
    for (const Case& c : cases) {
        DailySales::Filter f = march();
        c.set(f);
        EXPECT_EQ(lines(f), c.rows) << c.what;
    }
}

TEST_F(DailySalesTest, RowsCarryBothTablesAndTheOrderTotalWithoutACustomer) {
    QList<QVariantMap> rows = DailySales::rows(db(), march());
    // Stops the test here if the count is off, since the fixed indexes below would otherwise run
    // past the list. By order number, index 1 is XS1:P001 and index 4 is XS2:P001.
    ASSERT_EQ(rows.size(), 6);
    const QVariantMap& xs2 = rows[4];
    // Both tables have a 单号 column, so it is stored under its table name; columns such as 仓库 go by
    // their bare name.
    EXPECT_EQ(xs2.value("销售记录表.单号").toString(), "XS2");
    EXPECT_EQ(xs2.value("销售记录明细表.单号").toString(), "XS2");
    EXPECT_EQ(xs2.value("仓库").toString(), "分店");
    EXPECT_EQ(xs2.value("客户名称").toString(), "李四商行");
    EXPECT_DOUBLE_EQ(xs2.value("金额").toDouble(), 6);
    // 2 × 3 + 1 × 6 = 12: the invalid line counts in the order total, although 销售总额 leaves it out.
    EXPECT_DOUBLE_EQ(xs2.value("本次总额").toDouble(), 12);  // all its lines
    EXPECT_DOUBLE_EQ(rows[1].value("本次总额").toDouble(), 62);

    DailySales::Filter f = march();
    f.customerCode = "K01";
    rows = DailySales::rows(db(), f);
    ASSERT_EQ(rows.size(), 3);
    // Narrowing to one customer removes the key itself rather than setting it to zero, so contains
    // is the right check.
    EXPECT_FALSE(rows[0].contains("本次总额"));
}

// An order's total counts every line of the order, also those the operator filter leaves out.
TEST_F(DailySalesTest, TheOrderTotalCountsLinesTheOperatorFilterLeavesOut) {
    DailySales::Filter f = march();
    f.clerk = "小王";
    // Runs once without a field list and once with one, because the total must come out the same
    // either way. For XS1 the operator filter keeps lines of 30 and 8, yet each shows 62, not 38.
    for (const QStringList& fields : {QStringList(), QStringList{"销售记录表.单号", "本次总额"}}) {
        QStringList got;
        for (const QVariantMap& r : DailySales::rows(db(), f, fields))
            got << r.value("销售记录表.单号").toString() + "=" + QString::number(r.value("本次总额").toDouble());
        EXPECT_EQ(got, QStringList({"XS0=6", "XS1=62", "XS1=62"})) << fields.join(',').toStdString();
    }
}

// Asked for the fields a template shows, each row carries those and nothing else; a name neither
// table has is left out, the totals come as without the list.
TEST_F(DailySalesTest, RowsCarryOnlyTheFieldsAsked) {
    // The list holds one name that neither table has and 品名 twice; the eight entries must shrink
    // to six keys.
    const QStringList fields{"销售记录表.单号", "品名", "金额", "本次总额", "客户名称", "销售记录明细表.单号", "没有这一列", "品名"};
    const QList<QVariantMap> rows = DailySales::rows(db(), march(), fields);
    ASSERT_EQ(rows.size(), 6);
    QStringList keys = rows.first().keys();
    keys.sort();
    QStringList want{"销售记录表.单号", "品名", "金额", "本次总额", "客户名称", "销售记录明细表.单号"};
    // QVariantMap returns its keys sorted, not in the order asked for, so the expected names are
    // sorted as well before comparing.
    want.sort();
    EXPECT_EQ(keys, want);
    QStringList got;
    for (const QVariantMap& r : rows)
        got << QStringList{r.value("销售记录表.单号").toString(), r.value("品名").toString(),
                           QString::number(r.value("金额").toDouble()), QString::number(r.value("本次总额").toDouble()),
                           r.value("客户名称").toString()}
                   .join(':');
    EXPECT_EQ(got, QStringList({"XS0:饼干:6:6:王五", "XS1:可乐:30:62:张三", "XS1:饼干:24:62:张三", "XS1:薯片:8:62:张三",
                                "XS2:可乐:6:12:李四商行", "XS2:饼干:6:12:李四商行"}));

    DailySales::Filter f = march();
    f.customerCode = "K01";
    // 本次总额 is asked for by name here and still left out, so the customer filter outweighs the
    // field list.
    const QList<QVariantMap> one = DailySales::rows(db(), f, {"本次总额", "数量"});
    ASSERT_EQ(one.size(), 3);
    EXPECT_FALSE(one.first().contains("本次总额"));  // with a customer there is none
    EXPECT_DOUBLE_EQ(one.first().value("数量").toDouble(), 10);
    // A template showing no field still has a row per line.
    EXPECT_EQ(DailySales::rows(db(), march(), {"没有这一列"}).size(), 6);
}

TEST_F(DailySalesTest, VariablesAgainstHandSums) {
    QVariantMap v = DailySales::variables(db(), march(), context("小王"));
    EXPECT_DOUBLE_EQ(v.value("销售总额").toDouble(), 74);  // 30 + 24 + 8 + 6 + 6: not the invalid line
    EXPECT_DOUBLE_EQ(v.value("已收总额").toDouble(), 49);  // 40 + 0 + 9
    EXPECT_EQ(v.value("上班时间").toString(), "2026-04-01 08:30:00");  // the open shift
    EXPECT_EQ(v.value("下班时间").toString(), "2026-04-01 18:05:00");
    EXPECT_EQ(v.value("收银员").toString(), "小王");
    EXPECT_EQ(v.value("制表").toString(), "小王");
    EXPECT_EQ(v.value("公司地址").toString(), "东街1号");
    EXPECT_EQ(v.value("公司备注").toString(), "无");
    // value() gives an empty string for a missing key too, so only contains shows that the
    // variable is set but empty.
    EXPECT_TRUE(v.contains("汇总信息"));
    EXPECT_EQ(v.value("汇总信息").toString(), "");
    EXPECT_FALSE(v.contains("往来余额"));  // no customer, no balance
    EXPECT_FALSE(v.contains("没有这个变量"));

    DailySales::Filter f = march();
    f.customerCode = "K01";
    v = DailySales::variables(db(), f, context("小张"));
    // 30 + 24 + 8 = 62: the discount of 5 is not taken off this total, while the balance below
    // does count it.
    EXPECT_DOUBLE_EQ(v.value("销售总额").toDouble(), 62);
    EXPECT_DOUBLE_EQ(v.value("已收总额").toDouble(), 40);
    // The balance ignores the filter's dates. XS4 of 1 April lowers it by 3; summed over March
    // alone it would be 83.
    EXPECT_DOUBLE_EQ(v.value("往来余额").toDouble(), 80);
    EXPECT_DOUBLE_EQ(v.value("欠款总额").toDouble(), 80);
    EXPECT_EQ(v.value("上班时间").toString(), "");  // no open shift

    // A code with no partner behind it yields no balance variable at all, the same as having no
    // customer.
    f.customerCode = "K99";
    v = DailySales::variables(db(), f, context("小王"));
    EXPECT_FALSE(v.contains("往来余额"));
}

// Inherits the orders, payment and shifts of the query tests, so the numbers printed on a page can
// be traced to the same hand sums.
class SalesDayReportWindowTest : public DailySalesTest {
protected:
    // Uses EXPECT because the ASSERT macros need a function returning void. If the file can't be
    // opened the result is empty bytes, and the test goes on with an empty template.
    QByteArray shippedTemplate() {
        QFile src(QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/../data/销售日报表格式/销售日报表.fr3");
        EXPECT_TRUE(src.open(QIODevice::ReadOnly));
        return src.readAll();
    }
    // "查 询 预 览" with the preview standing in: every page's texts.
    static QStringList preview(TSalesDayReport& w) {
        // The hook writes into this local list by reference, so it must be taken out before
        // returning. The list is complete once the click handler returns, because the preview runs
        // inside that call.
        QStringList texts;
        Report::setPreviewHookForTests([&](Report::Document& d, bool) {
            for (int p = 0; p < d.pageCount(); ++p) texts << d.pageTexts(p);
        });
        w.FlatButton89Click();
        Report::setPreviewHookForTests(nullptr);
        return texts;
    }
};

TEST_F(SalesDayReportWindowTest, PreviewsOneCustomerThroughTheShippedTemplate) {
    const QByteArray xml = shippedTemplate();
    QString error;
    ASSERT_TRUE(Report::parseTemplate(xml, &error).has_value()) << error.toStdString();
    // Both files must exist before the window opens, since its template box lists the folder. The
    // second has an upper-case extension and is still expected to count, giving two entries.
    folder->write("data/销售日报表格式/销售日报表.fr3", xml);
    folder->write("data/销售日报表格式/另一个.FR3", xml);

    // The register hands over the code and a name kept from earlier; the balance follows the code.
    ASSERT_TRUE(WindowRegistry::open("TSalesDayReport", {{"Label3", "K01"}, {"Label3.HelpKeyword", "李四商行"}}));
    TSalesDayReport& w = SalesDayReport();
    w.grab();
    // Both dates start on the fixture's today, which would miss XS1 of 2 March; the test widens
    // the range before querying.
    EXPECT_EQ(w.RzDateTimeEdit1->date(), QDate(2026, 3, 16));
    EXPECT_EQ(w.RzDateTimeEdit2->date(), QDate(2026, 3, 16));
    EXPECT_EQ(w.FlatComboBox1->count(), 2);
    EXPECT_EQ(w.FlatComboBox1->currentText(), "销售日报表.fr3");
    EXPECT_EQ(w.ComboBox1->currentText(), "所有仓库");
    EXPECT_EQ(w.FlatComboBox2->itemText(w.FlatComboBox2->count() - 1), "所有员工");
    EXPECT_EQ(w.FlatComboBox3->currentText(), "所有员工");
    EXPECT_EQ(w.Label3->text(), "K01");

    w.RzDateTimeEdit1->setDate(QDate(2026, 3, 1));
    w.RzDateTimeEdit2->setDate(QDate(2026, 3, 31));
    QStringList texts;
    // Starts as true so that a hook that never runs fails the check below instead of passing
    // unnoticed.
    bool builtin = true;
    Report::setPreviewHookForTests([&](Report::Document& d, bool) {
        builtin = d.isBuiltin();
        for (int p = 0; p < d.pageCount(); ++p) texts << d.pageTexts(p);
    });
    w.FlatButton89->click();
    Report::setPreviewHookForTests(nullptr);
    EXPECT_FALSE(builtin);
    const std::string all = texts.join('|').toStdString();
    // contains on a string list compares whole texts, so each value must fill a text of its own on
    // the page, label and number format included.
    EXPECT_TRUE(texts.contains("小店销售日报表")) << all;
    EXPECT_TRUE(texts.contains("XS1")) << all;
    EXPECT_FALSE(texts.contains("XS2")) << all;
    EXPECT_TRUE(texts.contains("62.00")) << all;  // Σ 金额 of 张三's lines
    EXPECT_TRUE(texts.contains("往来余额：80.00")) << all;
    EXPECT_TRUE(texts.contains("已收总额：40.00")) << all;

    // Closing lets go of the customer; the warehouse is back to all.
    w.ComboBox1->setCurrentText("分店");
    w.close();
    EXPECT_EQ(w.Label3->text(), "客户编号");
    EXPECT_EQ(w.ComboBox1->currentText(), "所有仓库");
}

// A shop's own template may show any column of either table; the report reads what it shows.
TEST_F(SalesDayReportWindowTest, AShopsOwnTemplateShowsTheColumnsItNames) {
    folder->write("data/销售日报表格式/销售日报表.fr3", shippedTemplate());
    // The format after the bar shapes the value: 12 becomes 12.00 with 0.00 and 3 stays 3 with
    // 0.##. A doubled opening bracket prints as a single one, so [[x] comes out as [x].
    folder->write("data/销售日报表格式/业务员.fr3", R"(<report name="业务员" dataset="SalesMainDB">
  <band type="data" height="7">
    <text left="0" top="0" width="60" height="7">[SalesMainDB."销售记录明细表.单号"]/[SalesMainDB."业务员"]/[SalesMainDB."仓库"]/[SalesMainDB."本次总额"|0.00]/[[x]</text>
  </band>
  <band type="summary" height="7">
    <text left="0" top="0" width="60" height="7">[SUM(SalesMainDB."数量")|0.##]</text>
  </band>
</report>)");
    ASSERT_TRUE(Commands::run("SalesList1:销售日报"));
    TSalesDayReport& w = SalesDayReport();
    w.RzDateTimeEdit1->setDate(QDate(2026, 3, 1));
    w.RzDateTimeEdit2->setDate(QDate(2026, 3, 31));
    w.FlatComboBox1->setCurrentText("业务员.fr3");
    w.ComboBox1->setCurrentText("分店");
    const QStringList texts = preview(w);
    // One text per XS2 line, the invalid one included, each showing the order total 12. The
    // summary adds the quantities 2 + 1 = 3.
    EXPECT_EQ(texts, QStringList({"XS2/小李/分店/12.00/[x]", "XS2/小李/分店/12.00/[x]", "3"}));
}

TEST_F(SalesDayReportWindowTest, FromTheMainWindowEveryCustomerAndNoBalance) {
    folder->write("data/销售日报表格式/销售日报表.fr3", shippedTemplate());
    ASSERT_TRUE(Commands::run("SalesList1:销售日报"));
    TSalesDayReport& w = SalesDayReport();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.Label3->text(), "客户编号");
    w.RzDateTimeEdit1->setDate(QDate(2026, 3, 1));
    w.RzDateTimeEdit2->setDate(QDate(2026, 3, 31));
    w.FlatComboBox2->setCurrentText("小王");
    const QStringList texts = preview(w);
    const std::string all = texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("XS0")) << all;
    EXPECT_FALSE(texts.contains("XS2")) << all;
    // Without a customer the balance variable is missing, so the template's label prints with
    // nothing after it.
    EXPECT_TRUE(texts.contains("往来余额：")) << all;
    // 62 + 6 + 6 = 74 still holds XS2's valid line although the chosen employee hides XS2 from the
    // rows: this total doesn't follow the employee box.
    EXPECT_TRUE(texts.contains("销售总额：74.00")) << all;

    denyRight(25);
    // The window is closed and the messages cleared first, so what is seen afterwards can only
    // come from the refused command.
    w.close();
    msg->clear();
    Commands::run("SalesList1:销售日报");
    EXPECT_TRUE(msg->saw("您没有权限!"));
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
