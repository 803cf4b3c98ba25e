/*
 * Checks the report commands from two sides: the SQL that the dated reports produce, run directly
 * and compared with hand-worked rows, and the windows, messages and log rows that a launched
 * command leaves behind. The fixture writes a few purchase and sale documents and grants the
 * current user a hundred rights. run() finds a report by handler name, lets DateSearch::build join
 * its head, date range, filter and tail, and flatten() turns the result into strings that can be
 * compared exactly. Form1(), PubDateSearch() and ShowSQLTable() are shared windows, so a test that
 * launches several commands meets the state left by the one before.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSqlRecord>

#include "backoffice/core/mainform.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/reportlaunchers.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice_fixture.h"
#include "platform/ui/memtable.h"
#include "shop.h"

using Shop::Doc;
using Shop::Line;

namespace {
QString cell(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("null");
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && v.typeId() != QMetaType::QString) return QString::number(d, 'g', 10);
    return v.toString();
}

// Joins each row's cells with a bar, so February with 45 and 7 becomes "2026-02|45|7". It reads
// from the query's current position to its end, so the query must not have been stepped before; no
// rows give an empty list.
QStringList flatten(QSqlQuery q) {
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) cells << cell(q.value(i));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
}  // namespace

// A small shop whose report totals are worked out by hand below.
class ReportsTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        const Db& d = db();
        for (const char* w : {"总仓", "门店"}) d.exec("insert into 仓库表(仓库) values(:w)", {{"w", QString::fromUtf8(w)}});
        // Purchases: February 35 + 10 with discounts 5 and 2; March 10; an invalid one that never counts.
        Shop::purchaseDoc(d, Doc{"JH1", "2026-02-10", "总仓", "G01", "甲供应", 5, true, {Line{"A", 2, 10}, Line{"B", 3, 5}}});
        Shop::purchaseDoc(d, Doc{"JH2", "2026-02-20", "门店", "G01", "甲供应", 2, true, {Line{"A", 1, 10}}});
        Shop::purchaseDoc(d, Doc{"JH3", "2026-03-01", "总仓", "G02", "乙供应", 0, true, {Line{"C", 4, 2.5}}});
        // If the false flag were ignored, this document would turn the March purchase row from
        // 10|0 into 110|9, so the monthly totals notice it.
        Shop::purchaseDoc(d, Doc{"JH4", "2026-03-02", "总仓", "G02", "乙供应", 9, false, {Line{"A", 100, 1}}});
        // Sales in March: 40 + 10 with a discount of 3; 20 and a gift (2 at list price 8, cost 4).
        Shop::saleDoc(d, Doc{"XS1", "2026-03-05", "总仓", "K01", "张客户", 3, true, {Line{"A", 2, 20, 20}, Line{"B", 1, 10, 10}}});
        Shop::saleDoc(d, Doc{"XS2", "2026-03-10", "门店", "K02", "李客户", 0, true,
                             {Line{"A", 1, 20, 20}, Line{"D", 2, 0, 8, 4}}});
        // Another invalid document: 5 at 20 would lift the March sales from 67 to 167 if it were
        // counted.
        Shop::saleDoc(d, Doc{"XS4", "2026-03-12", "总仓", "K01", "张客户", 0, false, {Line{"A", 5, 20, 20}}});
        // A reserved number: a header with only date, number and operator.
        d.exec("insert into 销售记录表(日期,单号,操作员) values('2026-03-11','XS3','管理员')");
        Form1().state().CurrentUser = QStringLiteral("管理员");
        // Rights are one character each, '1' for granted, counted from one: right 35 is the
        // character at index 34.
        Form1().state().UserRights = QString(100, QLatin1Char('1'));
    }
    void TearDown() override {
        BackofficeTest::TearDown();
    }
    // Returns a reference into the list that datedReports() hands out, so that list must outlive
    // the call. An unknown handler throws, which fails the test with the name instead of running
    // some other report.
    const ReportLaunchers::DatedReport& report(const char* handler) {
        for (const auto& r : ReportLaunchers::datedReports())
            if (QString::fromLatin1(r.handler) == QString::fromLatin1(handler)) return r;
        throw std::runtime_error(handler);
    }
    // Builds and runs a report's statement without the dialog. The fixed range, 1 January to 17
    // March 2026, covers every document of the fixture; a non-empty head replaces the report's
    // own, which the gift test uses for its cost column.
    QStringList run(const char* handler, const QString& filter = {}, const QString& head = {}) {
        const auto& r = report(handler);
        // The first character decides: an empty filterColumn falls back to filterField, so a
        // report needs filterColumn only where the SQL name differs from the field's name.
        const QString column = *r.filterColumn ? QString::fromUtf8(r.filterColumn) : QString::fromUtf8(r.filterField);
        const auto s = DateSearch::build(head.isEmpty() ? QString::fromUtf8(r.head) : head, QString::fromUtf8(r.dateField),
                                         QString::fromUtf8(r.tail), column, filter, QDate(2026, 1, 1), QDate(2026, 3, 17));
        return flatten(db().exec(s.sql, s.params));
    }
};

// Purchase amounts are before discount: February is 2*10 + 3*5 + 1*10 = 45, with 5 + 2 = 7 beside
// it. The monthly sales of N160Click are after discount: 40 + 10 + 20 - 3 = 67. N145Click counts 2
// + 1 + 1 + 2 = 6 pieces and leaves the discount in, giving 70. The gift adds pieces but no money,
// and N154Click values it at list price, 2 * 8 = 16.
TEST_F(ReportsTest, EachStatementAgainstHandWorkedTotals) {
    // Rows are compared in order, so the sorting of each statement is checked as well: N142Click
    // expects A, D, B, by falling quantity 3, 2, 1.
    const struct {
        const char* handler;
        const char* filter;
        QStringList rows;
    } cases[] = {
        // The discount of a document counts once, not once per line.
        {"N126Click", "", {"2026-02|45|7", "2026-03|10|0"}},
        {"N126Click", "总仓", {"2026-02|35|5", "2026-03|10|0"}},
        {"N129Click", "", {"2026-02-10|35|5", "2026-02-20|10|2", "2026-03-01|10|0"}},
        {"N129Click", "门店", {"2026-02-20|10|2"}},
        {"N127Click", "", {"类别|A|商品|规格|个|3", "类别|B|商品|规格|个|3", "类别|C|商品|规格|个|4"}},
        {"N130Click", "", {"品牌|10|55"}},
        {"N131Click", "", {"G01|甲供应|6|45", "G02|乙供应|4|10"}},
        {"N37Click", "", {"A|商品|3|30|0", "B|商品|3|15|0", "C|商品|4|10|0"}},
        {"N145Click", "", {"类别|6|70"}},
        {"N145Click", "门店", {"类别|3|20"}},
        {"N137Click", "门店", {"现金|管理员|20"}},
        {"N142Click", "", {"A|类别|商品|规格|个|3|60", "D|类别|商品|规格|个|2|0", "B|类别|商品|规格|个|1|10"}},
        {"N154Click", "", {"XS2|D|商品|规格|个|管理员|2|16"}},
        {"N160Click", "", {"2026-03|67|3"}},
        {"N160Click", "门店", {"2026-03|20|0"}},
        // Valid, saved documents only: not the invalid one, not the reserved number.
        {"N61Click", "", {"2026-03|2"}},
        {"N61Click", "门店", {"2026-03|1"}},
    };
    // EXPECT lets the loop go on after a mismatch, so the handler and filter are added to tell
    // which case failed.
    for (const auto& c : cases) EXPECT_EQ(run(c.handler, QString::fromUtf8(c.filter)), c.rows) << c.handler << " " << c.filter;
}

TEST_F(ReportsTest, GiftReportShowsCostOnlyWithRight35) {
    // The extra last column is the cost of the gift line, 2 pieces at 4 = 8.
    EXPECT_EQ(run("N154Click", {}, ReportLaunchers::giftHeadWithCost()), QStringList{"XS2|D|商品|规格|个|管理员|2|16|8"});
    // Thirty-four ones put the zero exactly on right 35, so the report still opens and only its
    // cost column depends on the missing right.
    Form1().state().UserRights = QString(34, QLatin1Char('1')) + QLatin1Char('0');
    ReportLaunchers::N154Click();
    EXPECT_FALSE(PubDateSearch().SelectHead.contains("成本小计"));
    Form1().state().UserRights = QString(100, QLatin1Char('1'));
    // The head is chosen at launch from the rights of that moment, so the command has to run again
    // before the change shows.
    ReportLaunchers::N154Click();
    EXPECT_TRUE(PubDateSearch().SelectHead.contains("成本小计"));
}

TEST_F(ReportsTest, RangeIncludesBothDaysAndTodayWithATimeOfDay) {
    db().exec("insert into 上班表(上班时间,操作员) values('2026-03-16 08:00:00','甲'),('2026-03-17 08:00:00','乙'),"
              "('2025-12-31 23:00:00','丙')");
    const auto s = DateSearch::build("select 操作员 FROM 上班表 where  ", "上班时间", "  ", {}, {}, QDate(2026, 1, 1),
                                     QDate(2026, 3, 17));
    EXPECT_EQ(flatten(db().exec(s.sql, s.params)), QStringList{"甲"});
    // A range whose first day lies after its last finds nothing; the two dates are not swapped.
    const auto none = DateSearch::build("select 操作员 FROM 上班表 where  ", "上班时间", "  ", {}, {}, QDate(2026, 3, 17),
                                        QDate(2026, 1, 1));
    EXPECT_TRUE(flatten(db().exec(none.sql, none.params)).isEmpty());
}

// Covers both ways a filter value is treated: an empty value or 全部 adds no condition at all, while
// other text goes in as a parameter. The quoted value therefore names a warehouse that doesn't
// exist and finds nothing; pasted into the SQL, its "or" part would have matched rows.
TEST_F(ReportsTest, FilterValueIsBoundAsTyped) {
    const char* head = "select 单号 FROM 销售记录表 where ";
    for (const char* empty : {"", "全部"}) {
        const auto s = DateSearch::build(head, " 日期", "", "仓库", empty, QDate(2026, 1, 1), QDate(2026, 3, 17));
        EXPECT_FALSE(s.sql.contains("仓库 =")) << empty;
    }
    const auto s = DateSearch::build(head, " 日期", " order by 单号", "仓库", "门店' or '1'='1", QDate(2026, 1, 1),
                                     QDate(2026, 3, 17));
    EXPECT_TRUE(flatten(db().exec(s.sql, s.params)).isEmpty());
}

// Follows one report from command to result: the launcher fills the shared date dialog, the
// dialog's button runs the statement with the chosen warehouse, and the result window opens with
// the same title.
TEST_F(ReportsTest, DialogRunsTheReportIntoTheResultWindowAndForgetsIt) {
    ReportLaunchers::N126Click();
    TPubDateSearch& d = PubDateSearch();
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("进货每月成本表"));
    EXPECT_EQ(d.RzDateTimeEdit1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(d.RzDateTimeEdit2->date(), QDate(2026, 3, 17));
    QStringList items;
    for (int i = 0; i < d.FlatComboBox10->count(); ++i) items << d.FlatComboBox10->itemText(i);
    // 全部 comes first and stands for no filter; the warehouses follow in the order SetUp inserted
    // them.
    EXPECT_EQ(items, (QStringList{"全部", "总仓", "门店"}));
    d.FlatComboBox10->setCurrentText("总仓");
    d.grab();
    d.FlatButton89Click();
    EXPECT_FALSE(d.isVisible());
    // The dialog drops its head and filter once the report has run, so nothing of this report can
    // leak into the next one launched.
    EXPECT_TRUE(d.SelectHead.isEmpty());
    EXPECT_TRUE(d.FilterField.isEmpty());
    TShowSQLTable& r = ShowSQLTable();
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(r.RzPanel1->text(), QStringLiteral("进货每月成本表"));
    EXPECT_EQ(r.ADOQuery1->count(), 2);
    // Row 0 is February and column 1 its amount: 35 for 总仓 alone, where both warehouses together
    // would give 45.
    EXPECT_DOUBLE_EQ(r.ADOQuery1->value(0, 1).toDouble(), 35);
    // Logged before the permission test, and again when run.
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='进货每月成本表'").toInt(), 2);
}

TEST_F(ReportsTest, EveryLauncherSetsItsOwnFilter) {
    ReportLaunchers::N126Click();
    EXPECT_EQ(PubDateSearch().FilterField, QStringLiteral("仓库"));
    // Launched while the dialog still shows the other report: no filter of its own, none kept.
    ReportLaunchers::N130Click();
    TPubDateSearch& d = PubDateSearch();
    EXPECT_TRUE(d.FilterField.isEmpty());
    d.grab();
    EXPECT_FALSE(d.FlatComboBox10->isVisible());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("进货品牌汇总表"));
    // :pds_filter is the placeholder of the filter condition; if the first report's 仓库 field had
    // survived, it would still be in the statement.
    EXPECT_FALSE(d.statement().sql.contains(":pds_filter"));
}

// Without any rights a refused command either names the missing right or returns silently, and the
// expected wording differs from command to command. Neither the date dialog nor the result window
// may open in either case.
TEST_F(ReportsTest, RefusalsFollowTheCommand) {
    Form1().state().UserRights = QString(100, QLatin1Char('0'));
    const struct {
        void (*fn)();
        const char* message;  // empty: silent
    } cases[] = {{ReportLaunchers::N126Click, "没有12号权限"}, {ReportLaunchers::N160Click, "没有35号权限"},
                 {ReportLaunchers::N132Click, ""},             {ReportLaunchers::N138Click, ""},
                 {ReportLaunchers::N35Click, "您没有75号权限!"}, {ReportLaunchers::N155Click, "您没有57号权限!"},
                 {ReportLaunchers::N48Click, ""},              {ReportLaunchers::N134Click, "没有35号权限"},
                 {ReportLaunchers::N143Click, ""},             {ReportLaunchers::N147Click, "您没有57号权限!"}};
    for (const auto& c : cases) {
        // Messages pile up in msg, so they are cleared per case; otherwise the exact list
        // comparison would see the refusals of earlier commands.
        msg->clear();
        c.fn();
        if (*c.message)
            EXPECT_EQ(msg->texts(), QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(msg->texts().isEmpty());
        EXPECT_FALSE(PubDateSearch().isVisible());
        EXPECT_FALSE(ShowSQLTable().isVisible());
    }
    // 36 granted, 75 refused: the shift report says so.
    Form1().state().UserRights = QString(74, QLatin1Char('1')) + QLatin1Char('0');
    msg->clear();
    // N138Click asks for two rights in turn: it was silent in the loop, where 36 was missing too,
    // and speaks only when 36 is there and 75 is not.
    ReportLaunchers::N138Click();
    EXPECT_EQ(msg->texts(), QStringList{"您没有75号权限!"});
}

TEST_F(ReportsTest, DirectReportsOpenTheResultWindow) {
    Shop::partner(db(), "K01", "张客户", "客户");
    Shop::partner(db(), "K02", "李客户", "客户");
    Shop::partner(db(), "G01", "甲供应", "供应商");
    ReportLaunchers::N48Click();
    TShowSQLTable& r = ShowSQLTable();
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(r.RzPanel1->text(), QStringLiteral("客户类型人数汇总表"));
    EXPECT_EQ(r.ADOQuery1->count(), 2);
    // A report without the date dialog is logged once, against twice for one that goes through it.
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='客户类型人数汇总表'").toInt(), 1);
}

TEST_F(ReportsTest, OtherAreasReportsGoToTheirWindows) {
    QVariantMap handed;
    // The lambda holds handed by reference, so this registration may only be opened while the test
    // is running.
    WindowRegistry::add("TLiRun_form", [&](const QVariantMap& a) { handed = a; });
    ReportLaunchers::N141Click();
    // The launcher passes the report to choose as an argument keyed by the name of the target
    // window's combo box.
    EXPECT_EQ(handed.value("FlatComboBox10").toString(), QStringLiteral("销售每月利润表"));
    // Without that area's window the command says so.
    WindowRegistry::add("TShouZhiManger", {});
    // Registering an empty function above makes the target count as not installed, which leads to
    // this message instead of a window.
    ReportLaunchers::N150Click();
    EXPECT_EQ(msg->lastText(), QStringLiteral("本程序没有安装该报表所在的窗口。"));
    // Registered under the handler names for the main window's commands.
    EXPECT_TRUE(WindowRegistry::has("N126Click"));
    EXPECT_TRUE(WindowRegistry::has("N152Click"));
}
