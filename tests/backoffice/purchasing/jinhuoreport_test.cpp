/*
 * Seeds purchase orders of March and April in two warehouses and checks which of their lines the
 * monthly report returns. One test asks PurchaseSummary::reportRows directly for the joined header
 * and line rows. The other sends the same seeds through the window, a template and the preview,
 * then reads the text of the first page. Both rest on SetUp, so a changed seed moves the row lists
 * and the sums together.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFile>

#include "backoffice/purchasing/jinhuoreport.h"
#include "backoffice/purchasing/purchasesummary.h"
#include "platform/ui/report.h"
#include "purchasing_fixture.h"

namespace {

// JH1 valid in 总仓 with two lines (one of them invalid itself), JH2 invalid with a valid line, JH3
// valid without lines, JH4 valid in 分店 with a line booked to 总仓, JH5 of April.
class JinhuoReportTest : public PurchasingTest {
protected:
    void header(const QString& n, const QString& day, const QString& wh, int valid) {
        db().exec("insert into 采购明细表(单号,日期,商号,商名,仓库,运费,有效) values(:n,:d,'G01','宏达批发',:w,0,:v)",
                  {{"n", n}, {"d", day}, {"w", wh}, {"v", valid}});
    }
    // Gives every line the same March date, JH5's included, so JH5 stays out of the result only
    // because its header is dated in April.
    void line(const QString& n, const QString& code, double price, double qty, const QString& wh, int valid = -1) {
        db().exec("insert into 采购明细记录表(单号,商品编号,品名,实价,数量,仓库,商号,商名,有效,短日期) "
                  "values(:n,:c,:name,:p,:q,:w,'G01','宏达批发',:v,'2026-03-02')",
                  {{"n", n}, {"c", code}, {"name", "品" + code}, {"p", price}, {"q", qty}, {"w", wh}, {"v", valid}});
    }
    void SetUp() override {
        PurchasingTest::SetUp();
        header("JH1", "2026-03-02", "总仓", -1);
        line("JH1", "P001", 2, 10, "总仓");
        line("JH1", "P003", 2.5, 4, "总仓", 0);
        header("JH2", "2026-03-03", "总仓", 0);
        line("JH2", "P001", 2, 7, "总仓");
        header("JH3", "2026-03-04", "总仓", -1);
        header("JH4", "2026-03-05", "分店", -1);
        line("JH4", "P002", 20, 3, "总仓");
        header("JH5", "2026-04-01", "总仓", -1);
        line("JH5", "P001", 2, 1, "总仓");
    }
    QStringList numbers(const QString& wh) {
        QStringList out;
        for (const auto& r : PurchaseSummary::reportRows(db(), QDate(2026, 3, 1), QDate(2026, 3, 31), wh))
            out << r.value("采购明细表.单号").toString() + ":" + r.value("商品编号").toString();
        return out;
    }
};

TEST_F(JinhuoReportTest, RowsFollowTheHeader) {
    // The header alone decides: JH1:P003 is listed though the line itself is invalid, and JH2:P001
    // is not though its line is valid. JH3 has no lines and so yields no row.
    EXPECT_EQ(numbers("所有仓库"), (QStringList{"JH1:P001", "JH1:P003", "JH4:P002"}));
    EXPECT_EQ(numbers("总仓"), (QStringList{"JH1:P001", "JH1:P003"}));
    EXPECT_EQ(numbers("分店"), (QStringList{"JH4:P002"}));
    // An empty warehouse name selects the same three rows as 所有仓库.
    const auto rows = PurchaseSummary::reportRows(db(), QDate(2026, 3, 1), QDate(2026, 3, 31), "");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].value("采购明细记录表.仓库").toString(), "总仓");
    EXPECT_EQ(rows[2].value("采购明细表.仓库").toString(), "分店");
    // 20 × 3 pieces of P002.
    EXPECT_DOUBLE_EQ(rows[2].value("金额").toDouble(), 60);
    EXPECT_EQ(rows[2].value("日期").toString().left(10), "2026-03-05");
}

TEST_F(JinhuoReportTest, PreviewsThroughTheShippedTemplate) {
    QFile src(QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/../data/进货月报表格式/进货月报表.fr3");
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray xml = src.readAll();
    QString error;
    ASSERT_TRUE(Report::parseTemplate(xml, &error).has_value()) << error.toStdString();
    // Copied in before the window opens, because the combo box is expected to show this file
    // without further action.
    folder->write("data/进货月报表格式/进货月报表.fr3", xml);
    Form1().state().CompanyName = "好邻居";

    ASSERT_TRUE(WindowRegistry::open("TJinhuoReport"));
    TJinhuoReport& w = JinhuoReport();
    w.grab();
    EXPECT_EQ(w.FlatComboBox1->currentText(), "进货月报表.fr3");
    EXPECT_EQ(w.ComboBox1->currentText(), "所有仓库");
    w.RzDateTimeEdit1->setDate(QDate(2026, 3, 1));
    w.RzDateTimeEdit2->setDate(QDate(2026, 3, 31));
    QStringList texts;
    // Starts as true so that the check below fails if the hook never runs.
    bool builtin = true;
    Report::setPreviewHookForTests([&](Report::Document& d, bool) {
        builtin = d.isBuiltin();
        texts = d.pageTexts(0);
    });
    w.FlatButton1Click();
    // The hook holds references to locals of this test, so it must be removed before they go out
    // of scope.
    Report::setPreviewHookForTests(nullptr);
    EXPECT_FALSE(builtin);
    const QString all = texts.join('|');
    EXPECT_TRUE(texts.contains("好邻居进货月报表")) << all.toStdString();
    EXPECT_TRUE(texts.contains("JH4")) << all.toStdString();
    EXPECT_TRUE(texts.contains("60.00")) << all.toStdString();
    EXPECT_TRUE(texts.contains("90.00")) << all.toStdString();  // Σ 金额: 20 + 10 + 60
    EXPECT_FALSE(texts.contains("JH2")) << all.toStdString();
}

}  // namespace
