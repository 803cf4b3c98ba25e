#include <random>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "backoffice/partners/customerstatement.h"
#include "backoffice/partners/kehujz_form.h"
#include "common/partners.h"
#include "partners_fixture.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"

namespace {

using namespace Shop;

// 0001 张三: opening -50; XS1 a sale of 200 with discount 10 (dated 2026-03-01); a payment of 100.
// Balance -50 - 190 + 100 = -140.
class StatementTest : public PartnersWindowTest {
protected:
    void SetUp() override {
        PartnersWindowTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
        partner("0001", "张三", "客户", -50);
        db().exec("update 客户表 set 时间='2026-01-05 08:00:00' where 客户编号='0001'");
        saleHeader("XS1", "0001", "张三", 10);
        saleLine("XS1", "0001", "张三", 100, 2);
        customerPayment("0001", "张三", 100, "FK1");
        db().exec("update 客户余额明细账 set 付款日期='2026-03-05', 时间='2026-03-05 10:00:00'");
    }
    void TearDown() override {
        Report::setPreviewHookForTests(nullptr);
        Clock::reset();
        PartnersWindowTest::TearDown();
    }
    CustomerStatement::Range range() { return {"0001", "张三", QDate(2026, 1, 1), QDate(2026, 4, 1)}; }
    QStringList amounts(CustomerStatement::Page page) {
        QStringList out;
        for (const Row& r : CustomerStatement::rows(db(), page, range()))
            out << r.value("单号").toString() + ":" + QString::number(r.value("付款金额").toDouble());
        return out;
    }
    TKehuJZ_Form& open() {
        EXPECT_TRUE(WindowRegistry::open("TKehuJZ_Form", {{"Panel1", " 张三"}, {"Label15", "0001"}, {"Label12", "张三"}}));
        TKehuJZ_Form& w = KehuJZ_Form();
        w.cxDateEdit1->setDate(QDate(2026, 1, 1));
        w.grab();
        return w;
    }
};

TEST_F(StatementTest, TheRunningStatementAddsUpToTheBalance) {
    EXPECT_EQ(amounts(CustomerStatement::Page::Running), QStringList({":-50", "XS1:-190", "FK1:100"}));
    EXPECT_DOUBLE_EQ(CustomerStatement::total(CustomerStatement::rows(db(), CustomerStatement::Page::Running, range())), -140);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "0001"), -140);
    EXPECT_EQ(amounts(CustomerStatement::Page::Payments), QStringList({":-50", "FK1:100"}));
    EXPECT_EQ(amounts(CustomerStatement::Page::Sales), QStringList({"XS1:190"}));
    EXPECT_TRUE(amounts(CustomerStatement::Page::Returns).isEmpty());

    TKehuJZ_Form& w = open();
    msg->clear();
    w.TogglePaymentsClick();
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join("|").toStdString();
    EXPECT_EQ(w.TogglePayments->text(), "未清款销售单");
    EXPECT_EQ(w.PageRows[0]->count(), 3);
    EXPECT_DOUBLE_EQ(w.PageGrid[0]->footerValue(w.PageGrid[0]->columnIndex("付款金额")).toDouble(), -140);
    w.RzPageControl1->setCurrentIndex(3);
    EXPECT_EQ(w.PageRows[3]->count(), 0);
    w.TogglePaymentsClick();
    EXPECT_EQ(w.TogglePayments->text(), "查看付款记录");
}

TEST_F(StatementTest, ARangeThatMissesADocumentSaysTheTotalsDiffer) {
    TKehuJZ_Form& w = open();
    w.cxDateEdit1->setDate(QDate(2026, 3, 2));
    w.TogglePaymentsClick();
    EXPECT_EQ(msg->lastText(), "往来余额的明细和付款记录明细不一样，请尝试在往来单位里面找到这个客户资料，然后按保存修改。");
}

TEST_F(StatementTest, AnOrderInTwoGroupsTakesItsDiscountOnceAndReturnsArePositive) {
    saleHeader("XS2", "0001", "张三", 10);
    saleLine("XS2", "0001", "张三", 100, 1, true, false, "P1");
    saleLine("XS2", "0001", "张三", 50, 1, true, false, "P2");
    db().exec("update 销售记录明细表 set 付款方式='现金' where 单号='XS2' and 商品编号='P1'");
    db().exec("update 销售记录明细表 set 付款方式='银行' where 单号='XS2' and 商品编号='P2'");
    saleHeader("XS3", "0001", "张三");
    saleLine("XS3", "0001", "张三", 30, -2);
    QStringList sales = amounts(CustomerStatement::Page::Sales);
    sales.sort();
    // XS2: 150 less 10 once, over its two groups.
    EXPECT_EQ(sales.size(), 3);
    double xs2 = 0;
    for (const Row& r : CustomerStatement::rows(db(), CustomerStatement::Page::Sales, range()))
        if (r.value("单号").toString() == "XS2") xs2 += r.value("付款金额").toDouble();
    EXPECT_DOUBLE_EQ(xs2, 140);
    EXPECT_EQ(amounts(CustomerStatement::Page::Returns), QStringList({"XS3:60"}));
    // The running statement still adds up to the balance: -50 -190 -140 +60 +100.
    EXPECT_DOUBLE_EQ(CustomerStatement::total(CustomerStatement::rows(db(), CustomerStatement::Page::Running, range())), -220);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "0001"), -220);
}

// XS2 (discount 10) has three groups: 50 on 03-02, 20 on 03-02 paid "现金", 100 on 03-03, stored
// latest first, and an invalid line dated before them all. The discount goes with the 03-02 group
// without a payment method (first by date, then by the texts), on the running statement and on the
// sales page. XS3 is a return of 60 with a discount of 5: the returns page shows it without the
// discount, the running statement with it (65).
TEST_F(StatementTest, AnOrdersDiscountGoesWithItsFirstGroupAndOnlyValidLinesCount) {
    saleHeader("XS2", "0001", "张三", 10);
    saleLine("XS2", "0001", "张三", 100, 1, true, false, "P1", "2026-03-03");
    saleLine("XS2", "0001", "张三", 20, 1, true, false, "P3", "2026-03-02");
    saleLine("XS2", "0001", "张三", 50, 1, true, false, "P2", "2026-03-02");
    saleLine("XS2", "0001", "张三", 999, 1, false, false, "P4", "2026-02-01");
    db().exec("update 销售记录明细表 set 付款方式='现金' where 单号='XS2' and 商品编号='P3'");
    saleHeader("XS3", "0001", "张三", 5);
    saleLine("XS3", "0001", "张三", 30, -2, true, false, "P1", "2026-03-04");
    auto page = [&](CustomerStatement::Page p) {
        QStringList out;
        for (const Row& r : CustomerStatement::rows(db(), p, range()))
            out << QStringList{r.value("单号").toString(), r.value("日期").toString(), r.value("付款方式").toString(),
                               QString::number(r.value("付款金额").toDouble())}
                       .join(":");
        out.sort();
        return out;
    };
    EXPECT_EQ(page(CustomerStatement::Page::Sales),
              QStringList({"XS1:2026-03-01::190", "XS2:2026-03-02::40", "XS2:2026-03-02:现金:20", "XS2:2026-03-03::100"}));
    EXPECT_EQ(page(CustomerStatement::Page::Returns), QStringList({"XS3:2026-03-04::60"}));
    EXPECT_EQ(page(CustomerStatement::Page::Running),
              QStringList({":2026-01-05::-50", "FK1:2026-03-05:现金:100", "XS1:2026-03-01::-190", "XS2:2026-03-02::-40",
                           "XS2:2026-03-02:现金:-20", "XS2:2026-03-03::-100", "XS3:2026-03-04::65"}));
    // -50 - 190 - 160 + 65 + 100: the balance.
    EXPECT_DOUBLE_EQ(CustomerStatement::total(CustomerStatement::rows(db(), CustomerStatement::Page::Running, range())), -235);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "0001"), -235);
    // No helper column reaches the window.
    for (const Row& r : CustomerStatement::rows(db(), CustomerStatement::Page::Running, range()))
        EXPECT_EQ(r.size(), 11) << r.keys().join(",").toStdString();
}

// Each group's amount is rounded to four decimals as the database in use rounds it. 5.00055, 1.66665
// and 3.96665 are halves whose doubles (or whose sum of doubles) fall a unit or two in the last
// place short of the half: both databases still round them up (the file nudges its rounder up by
// 3e-16 of the value, the server reads the double to 15 significant digits first), where rounding
// the double itself would go down. XS6 sells 0.5 × 3.3333 and takes back 1 × 1.55 in one group:
// 0.11665, whose sum of doubles is 0.11664999999999992, eight units in the 17th place short, more
// than the file's nudge (0.35 of them): the file rounds it down, the server (0.116650000000000) up.
TEST_F(StatementTest, AmountsAreRoundedAsTheDatabaseRoundsThem) {
    db().exec("delete from 销售记录明细表");
    db().exec("delete from 销售记录表");
    db().exec("delete from 客户余额明细账");
    db().exec("update 客户表 set 期初余额=0 where 客户编号='0001'");
    const bool server = db().isServer();
    struct Case {
        const char* number;
        std::vector<std::pair<double, double>> lines;  // 实价, 数量, one group
        const char *running, *sales, *returns;         // amounts to 12 significant digits
    };
    const Case cases[] = {
        {"XS4", {{10.0011, 0.5}}, "-5.0006", "5.0006", nullptr},
        {"XS5", {{2.3, 1}, {3.3333, 0.5}}, "-3.9667", "3.9667", nullptr},
        {"XS6", {{3.3333, 0.5}, {1.55, -1}}, server ? "-0.1167" : "-0.1166", "1.6667", "1.55"},
    };
    for (const Case& c : cases) {
        saleHeader(c.number, "0001", "张三");
        int i = 0;
        for (const auto& [price, qty] : c.lines)
            saleLine(c.number, "0001", "张三", price, qty, true, false, QString("P%1").arg(++i));
    }
    const auto amounts = [&](CustomerStatement::Page page) {
        QMap<QString, QString> out;
        for (const Row& r : CustomerStatement::rows(db(), page, range()))
            if (!r.value("单号").toString().isEmpty())
                out.insert(r.value("单号").toString(), QString::number(r.value("付款金额").toDouble(), 'g', 12));
        return out;
    };
    const auto running = amounts(CustomerStatement::Page::Running), sales = amounts(CustomerStatement::Page::Sales),
               returns = amounts(CustomerStatement::Page::Returns);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(running.value(c.number), c.running);
        EXPECT_EQ(sales.value(c.number), c.sales);
        EXPECT_EQ(returns.value(c.number), c.returns ? QString(c.returns) : QString());
    }
}

// The program rounds as the engine it runs on: for a spread of amounts whose fifth decimal is a
// half or near one, each order's amount on the sales and running pages is the engine's own
// ROUND(实价 × 数量, 4) of its one line (an engine of other rounding shows here first).
TEST_F(StatementTest, AmountsRoundAsTheEngineItselfRounds) {
    db().exec("delete from 销售记录明细表");
    db().exec("delete from 销售记录表");
    db().exec("delete from 客户余额明细账");
    std::mt19937 random(20261218);
    const double quantities[] = {0.5, 1.5, 2.5, 0.25, 0.75, 3, 0.3, 7.5};
    {
        Db::Transaction t(db());
        for (int i = 0; i < 240; ++i) {
            const QString number = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
            const double price = double(std::uniform_int_distribution<int>(1, 9999999)(random)) / 10000.0;
            saleHeader(number, "0001", "张三");
            saleLine(number, "0001", "张三", price, quantities[i % 8]);
        }
        t.commit();
    }
    QMap<QString, QString> engine;
    for (const Row& r : db().rows("SELECT 单号, ROUND(实价 * 数量, 4) AS a FROM 销售记录明细表"))
        engine.insert(r.value("单号").toString(), QString::number(r.value("a").toDouble(), 'g', 17));
    ASSERT_EQ(engine.size(), 240);
    for (auto page : {CustomerStatement::Page::Sales, CustomerStatement::Page::Running}) {
        int seen = 0;
        for (const Row& r : CustomerStatement::rows(db(), page, range())) {
            const QString number = r.value("单号").toString();
            if (!engine.contains(number)) continue;
            ++seen;
            const double amount = r.value("付款金额").toDouble();
            EXPECT_EQ(QString::number(page == CustomerStatement::Page::Sales ? amount : -amount, 'g', 17), engine.value(number))
                << number.toStdString();
        }
        EXPECT_EQ(seen, 240);
    }
}

// Rows of one 时间 keep their order: the opening row, the sales groups by number and then by their
// texts (现金 U+73B0 before 银行 U+94F6), the ledger rows. A line written with its time of day
// counts on its day; one dated after the range is left out.
TEST_F(StatementTest, TheRunningStatementKeepsRowsOfOneTimeInOrder) {
    db().exec("update 客户表 set 时间='2026-03-01' where 客户编号='0001'");
    db().exec("update 客户余额明细账 set 时间='2026-03-01', 付款日期='2026-03-01'");
    saleHeader("XS0", "0001", "张三", 5);
    saleLine("XS0", "0001", "张三", 30, 1, true, false, "P1", "2026-03-01 18:30:00");
    saleLine("XS0", "0001", "张三", 70, 1, true, false, "P2", "2026-04-02");
    saleLine("XS1", "0001", "张三", 10, 1, true, false, "P2");
    db().exec("update 销售记录明细表 set 付款方式='银行' where 单号='XS1' and 商品编号='P001'");
    db().exec("update 销售记录明细表 set 付款方式='现金' where 单号='XS1' and 商品编号='P2'");
    QStringList order;
    for (const Row& r : CustomerStatement::rows(db(), CustomerStatement::Page::Running, range()))
        order << QStringList{r.value("时间").toString(), r.value("类型").toString(), r.value("单号").toString(),
                             r.value("付款方式").toString(), QString::number(r.value("付款金额").toDouble())}
                     .join(":");
    EXPECT_EQ(order, QStringList({"2026-03-01:期初:::-50", "2026-03-01:销售:XS0::-25", "2026-03-01:销售:XS1:现金:0",
                                  "2026-03-01:销售:XS1:银行:-200", "2026-03-01:付款:FK1:现金:100"}));
    // The sales page: by day, then number; XS1's discount (10) with its first group.
    QStringList sales;
    for (const Row& r : CustomerStatement::rows(db(), CustomerStatement::Page::Sales, range()))
        sales << r.value("单号").toString() + ":" + r.value("付款方式").toString() + ":" +
                     QString::number(r.value("付款金额").toDouble());
    EXPECT_EQ(sales, QStringList({"XS0::25", "XS1:现金:0", "XS1:银行:200"}));
}

// An order's discount comes from its header by number, also when the header names another customer
// code than its lines; a number written twice in the header table still makes one row per group,
// with the discount once.
TEST_F(StatementTest, AnOrdersHeaderIsFoundByItsNumberOnce) {
    saleHeader("XS2", "0009", "别人", 15);
    saleLine("XS2", "0001", "张三", 100, 1);
    saleHeader("XS1", "0001", "张三", 10);
    QStringList running;
    for (const Row& r : CustomerStatement::rows(db(), CustomerStatement::Page::Running, range()))
        running << r.value("单号").toString() + ":" + QString::number(r.value("付款金额").toDouble());
    EXPECT_EQ(running, QStringList({":-50", "XS1:-190", "XS2:-85", "FK1:100"}));
    EXPECT_DOUBLE_EQ(CustomerStatement::total(CustomerStatement::rows(db(), CustomerStatement::Page::Running, range())), -225);
    QStringList sales;
    for (const Row& r : CustomerStatement::rows(db(), CustomerStatement::Page::Sales, range()))
        sales << r.value("单号").toString() + ":" + QString::number(r.value("付款金额").toDouble());
    EXPECT_EQ(sales, QStringList({"XS1:190", "XS2:85"}));
}

TEST_F(StatementTest, PaymentRowsAreCorrectedAndDeletedOnlyWithPermission23) {
    db().exec("update 销售记录表 set 已清款=-1, 已付金额=190 where 单号='XS1'");
    TKehuJZ_Form& w = open();
    w.TogglePaymentsClick();
    auto rowOf = [&](const QString& number) {
        for (int r = 0; r < w.PageGrid[0]->rowCount(); ++r)
            if (w.PageRows[0]->value(w.PageGrid[0]->sourceRow(r), "单号").toString() == number) return r;
        return -1;
    };
    w.PageGrid[0]->setCurrentRow(rowOf("XS1"));
    w.ChangePaymentClick();
    EXPECT_EQ(msg->lastText(), "这个付款记录不能删除");
    w.PageGrid[0]->setCurrentRow(rowOf("FK1"));
    denyRight(23);
    w.ChangePaymentClick();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    w.DeletePaymentClick();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    Form1().state().UserRights[22] = '1';
    msg->answerInput("120");
    w.ChangePaymentClick();
    EXPECT_EQ(msg->lastText(), "操作完毕!");
    EXPECT_DOUBLE_EQ(db().scalar("select 付款金额 from 客户余额明细账 where 单号='FK1'").toDouble(), 120);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作 like '修改付款记录,编号:%'"), 1);

    w.PageGrid[0]->setCurrentRow(rowOf("FK1"));
    msg->answer(Msg::Answer::Cancel);
    w.DeletePaymentClick();
    EXPECT_EQ(msg->lastText(), "确定删除这个付款记录吗？注意：已清款的勾不会改回，单号：FK1");
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 付款金额 is not null"), 1);
    msg->answer(Msg::Answer::Ok);
    w.DeletePaymentClick();
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 0);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='删除付款记录,编号:FK1'"), 1);
    EXPECT_NE(db().scalar("select 已清款 from 销售记录表 where 单号='XS1'").toInt(), 0);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(StatementTest, TheStatementPrintShowsTheOpenOrdersLines) {
    QStringList texts;
    Report::setPreviewHookForTests([&](Report::Document& doc, bool) {
        EXPECT_FALSE(doc.isBuiltin());
        doc.prepare();
        texts = doc.pageTexts(0);
    });
    // The shipped template, in the program folder the test runs in.
    const QString dir = appPath("data/销售对账单格式");
    QDir().mkpath(dir);
    QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/../data/销售对账单格式/客户对账单.fr3", dir + "/客户对账单.fr3");
    Form1().state().CustomerStatementTemplate = "客户对账单.fr3";
    Form1().state().CompanyName = "小店";
    TKehuJZ_Form& w = open();
    EXPECT_EQ(w.ComboBox1->currentText(), "客户对账单.fr3");
    w.PreviewClick();
    const QString page = texts.join("|");
    for (const char* s : {"小店客户对账单", "单位名称：张三+的对账清单", "客户编号：0001", "XS1", "品P001", "200.00",
                          "当前往来余额：-140.00"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(s))) << s << " in " << page.toStdString();

    w.OneRowMode->trigger();
    EXPECT_EQ(msg->lastText(), "切换成功，请再进行【打印预览】");
    texts.clear();
    w.PreviewClick();
    EXPECT_TRUE(texts.join("|").contains("XS1"));
}

// One order per row: each listed order with the header columns the statement prints beside it.
TEST_F(StatementTest, TheOneOrderPerRowStatementCarriesTheHeaderColumns) {
    db().exec("update 销售记录表 set 收款账户='银行', 联系方式='13900001111', 业务员='小李', 客户地址='东街1号' "
              "where 单号='XS1'");
    const QString dir = appPath("data/销售对账单格式");
    QDir().mkpath(dir);
    QFile t(dir + "/一单一行.fr3");
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="一单一行" dataset="SalesMainDB">
  <page paper="A4" left="10" top="10" right="10" bottom="10"/>
  <band type="data" height="7">
    <text left="0" top="0" width="30" height="7">[SalesMainDB."单号"]</text>
    <text left="30" top="0" width="30" height="7">[SalesMainDB."收款账户"]</text>
    <text left="60" top="0" width="30" height="7">[SalesMainDB."联系方式"]</text>
    <text left="90" top="0" width="30" height="7">[SalesMainDB."业务员"]</text>
    <text left="120" top="0" width="30" height="7">[SalesMainDB."客户地址"]</text>
    <text left="150" top="0" width="30" height="7">[SalesMainDB."本次总额"]</text>
  </band>
</report>
)");
    t.close();
    TKehuJZ_Form& w = open();
    w.ComboBox1->setCurrentText("一单一行.fr3");
    ASSERT_EQ(w.ComboBox1->currentText(), "一单一行.fr3");
    QStringList texts;
    Report::setPreviewHookForTests([&](Report::Document& doc, bool) {
        EXPECT_FALSE(doc.isBuiltin());
        doc.prepare();
        texts = doc.pageTexts(0);
    });
    w.OneRowMode->setChecked(true);
    w.PreviewClick();
    w.OneRowMode->setChecked(false);
    const QString page = texts.join("|");
    for (const char* s : {"XS1", "银行", "13900001111", "小李", "东街1号", "190"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(s))) << s << " in " << page.toStdString();
}

}  // namespace
