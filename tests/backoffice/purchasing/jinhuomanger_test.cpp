// 进货明细 driven as a buyer uses it: filters, ranges, totals, the supplier search, and every
// command over the listed orders with its permission, question, data effect and log row.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "backoffice/core/commands.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/purchasing/jinhuomanger.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "purchasing_fixture.h"

namespace {

using Shop::PurchaseLineRow;
using Shop::PurchaseRow;

// Today is 2026-03-16 (the fixture's clock). Suppliers G01 宏达批发 (opening 100) and G02 新华贸易
// (opening -30); K01 城东便利店 is a customer (opening 50, never counted).
//   JH001 03-02 G01 总店 小王  discount 1, paid 20, freight 5, note 急用: P001 10 × 2.5 + P003 4 × 3
//         = 37 → 本次总额 36, 件数 14, 欠款 16
//   JH002 03-10 G02 分店 小李  settled, paid 0: P002 2 × 18 + an invalid line P001 3 × 2
//         = 42 (lines counted valid or not), 件数 5, 欠款 42
//   JH003 03-15 G01 总店 a return, paid -5: P001 -2 × 2.5 = -5, 件数 -2, 欠款 0
//   JH004 03-12 G01 总店 invalid: P003 1 × 3, P001 -1 × 2 (a return line) = 1
//   JH005 02-20 G02 分店 paid 20, settled: P002 1 × 20
//   JH006 03-16 a reserved number (运费 empty): never listed
// Payments: JH001 20 (03-02), JH003 -5 (03-15), JH005 20 (02-20), FK001 10 naming JH001 (03-16).
class JinHuoMangerTest : public PurchasingTest {
protected:
    void SetUp() override {
        PurchasingTest::SetUp();
        Shop::PartnerRow g1;
        g1.code = "G01", g1.name = "宏达批发", g1.kind = "供应商", g1.contact = "王经理", g1.openingBalance = 100.0;
        Shop::partner(db(), g1);
        Shop::PartnerRow g2;
        g2.code = "G02", g2.name = "新华贸易", g2.kind = "供应商", g2.address = "解放路 8 号", g2.openingBalance = -30.0;
        Shop::partner(db(), g2);
        Shop::PartnerRow k1;
        k1.code = "K01", k1.name = "城东便利店", k1.kind = "客户", k1.remark = "宏达介绍", k1.openingBalance = 50.0;
        Shop::partner(db(), k1);

        PurchaseRow h1;
        h1.number = "JH001", h1.date = "2026-03-02", h1.supplierCode = "G01", h1.supplierName = "宏达批发";
        h1.buyer = "小王", h1.warehouse = "总店", h1.discount = 1.0, h1.paid = 20.0, h1.freight = 5.0;
        h1.note = "急用", h1.summary = "春季";
        Shop::purchase(db(), h1, {line("P001", 10, 2.5), line("P003", 4, 3)});
        PurchaseRow h2;
        h2.number = "JH002", h2.date = "2026-03-10", h2.supplierCode = "G02", h2.supplierName = "新华贸易";
        h2.buyer = "小李", h2.warehouse = "分店", h2.settled = Shop::yes, h2.note = "补货";
        PurchaseLineRow off = line("P001", 3, 2);
        off.valid = Shop::no;
        Shop::purchase(db(), h2, {line("P002", 2, 18), off});
        PurchaseRow h3;
        h3.number = "JH003", h3.date = "2026-03-15", h3.supplierCode = "G01", h3.supplierName = "宏达批发";
        h3.paid = -5.0, h3.remark = "进货退货";
        Shop::purchase(db(), h3, {line("P001", -2, 2.5)});
        PurchaseRow h4;
        h4.number = "JH004", h4.date = "2026-03-12", h4.supplierCode = "G01", h4.supplierName = "宏达批发";
        h4.valid = Shop::no;
        PurchaseLineRow l41 = line("P003", 1, 3);
        l41.list = 4.2, l41.wholesale = 4.0, l41.member = 3.8;
        Shop::purchase(db(), h4, {l41, line("P001", -1, 2)});
        PurchaseRow h5;
        h5.number = "JH005", h5.date = "2026-02-20", h5.supplierCode = "G02", h5.supplierName = "新华贸易";
        h5.warehouse = "分店", h5.paid = 20.0, h5.settled = Shop::yes;
        Shop::purchase(db(), h5, {line("P002", 1, 20)});
        db().exec("insert into 采购明细表(单号,日期,操作员) values('JH006','2026-03-16','小王')");

        pay("JH001", "JH001", 20, "2026-03-02", "G01", "宏达批发");
        pay("JH003", "JH003", -5, "2026-03-15", "G01", "宏达批发");
        pay("JH005", "JH005", 20, "2026-02-20", "G02", "新华贸易");
        pay("FK001", "JH001", 10, "2026-03-16", "G01", "宏达批发");

        viewed.clear();
        WindowRegistry::add("TJinHuoDan_Look", [this](const QVariantMap& args) { viewed << args; });
    }

    static PurchaseLineRow line(const char* code, double qty, double price) {
        PurchaseLineRow l;
        l.code = code, l.qty = qty, l.cost = price, l.price = price;
        return l;
    }
    void pay(const char* number, const char* order, double amount, const char* day, const char* code, const char* name) {
        Shop::PaymentRow p;
        p.number = number, p.document = order, p.amount = amount, p.date = day, p.partnerCode = code, p.partnerName = name;
        Shop::supplierPayment(db(), p);
    }

    TJinHuoManger& open(const QVariantMap& args = {}) {
        EXPECT_TRUE(WindowRegistry::open("TJinHuoManger", args));
        TJinHuoManger& w = JinHuoManger();
        w.grab();
        return w;
    }
    static QStringList numbers(TJinHuoManger& w) {
        QStringList out;
        for (int r = 0; r < w.DBGridEh1->rowCount(); ++r) out << w.DBGridEh1->value(r, w.DBGridEh1->columnIndex("单号")).toString();
        out.sort();
        return out;
    }
    static QVariant cell(TJinHuoManger& w, const QString& number, const QString& field) {
        DataGrid& g = *w.DBGridEh1;
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.value(r, g.columnIndex("单号")).toString() == number) return g.value(r, g.columnIndex(field));
        return {};
    }
    static void select(TJinHuoManger& w, const QString& number) {
        DataGrid& g = *w.DBGridEh1;
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.value(r, g.columnIndex("单号")).toString() == number) g.setCurrentRow(r);
        ASSERT_EQ(w.currentRow().value("单号").toString(), number);
    }
    static void click(QLabel* l) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(l, &press);
        QCoreApplication::sendEvent(l, &release);
    }
    // Everything a command may touch, to see that a refusal changes nothing.
    QString snapshot() {
        QString s;
        for (const char* t : {"采购明细表", "采购明细记录表", "供应商余额明细账", "商品表", "日志表"})
            for (const Row& r : db().rows(QStringLiteral("select * from %1 order by rowid").arg(QString::fromUtf8(t))))
                for (auto it = r.begin(); it != r.end(); ++it) s += it.key() + '=' + it.value().toString() + ';';
        return s;
    }
    int logs(const QString& text) { return count("select count(*) from 日志表 where 操作=:t", {{"t", text}}); }
    QVariant header(const QString& number, const QString& column) {
        return db().scalar(QStringLiteral("select %1 from 采购明细表 where 单号=:n").arg(column), {{"n", number}});
    }
    double productPrice(const char* code, const char* column) {
        return db().scalar(QStringLiteral("select %1 from 商品表 where 商品编号=:p").arg(QString::fromUtf8(column)),
                           {{"p", QString::fromUtf8(code)}}).toDouble();
    }

    QList<QVariantMap> viewed;  // what the view was asked to open
};

TEST_F(JinHuoMangerTest, ShowsThisMonthsOrdersWithTheirTotalsAndThePanel) {
    TJinHuoManger& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.RzDateTimeEdit1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w.RzDateTimeEdit2->date(), QDate(2026, 3, 16));
    EXPECT_EQ(numbers(w), (QStringList{"JH001", "JH002", "JH003"}));
    EXPECT_EQ(logs("查看进货明细"), 1);

    struct Expect {
        const char* number;
        double total, pieces, paid, owed;
    } rows[] = {{"JH001", 36, 14, 20, 16}, {"JH002", 42, 5, 0, 42}, {"JH003", -5, -2, -5, 0}};
    for (const Expect& e : rows) {
        EXPECT_DOUBLE_EQ(cell(w, e.number, "本次总额").toDouble(), e.total) << e.number;
        EXPECT_DOUBLE_EQ(cell(w, e.number, "件数").toDouble(), e.pieces) << e.number;
        EXPECT_DOUBLE_EQ(cell(w, e.number, "已付金额").toDouble(), e.paid) << e.number;
        EXPECT_DOUBLE_EQ(cell(w, e.number, "欠款余额").toDouble(), e.owed) << e.number;
    }
    DataGrid& g = *w.DBGridEh1;
    struct Footer {
        const char* field;
        double sum;
    } footers[] = {{"优惠金额", 1}, {"本次总额", 73}, {"欠款余额", 58}, {"已付金额", 15}, {"运费", 5}, {"件数", 17}};
    for (const Footer& f : footers) EXPECT_DOUBLE_EQ(g.footerValue(g.columnIndex(f.field)).toDouble(), f.sum) << f.field;
    EXPECT_EQ(g.footerText(g.columnIndex("单号")), "合计：");
    EXPECT_EQ(g.caption(g.columnIndex("商名")), "供货单位");
    EXPECT_FALSE(g.isColumnVisible(g.columnIndex("商号")));
    EXPECT_TRUE(g.isColumnVisible(g.columnIndex("附加说明")));
    EXPECT_FALSE(g.isColumnVisible(g.columnIndex("摘要")));

    EXPECT_EQ(w.PeriodDiscount->text(), "本期优惠金额：1");
    EXPECT_EQ(w.PeriodTotal->text(), "73");
    EXPECT_EQ(w.PeriodCount->text(), "本期进货单数：3");
    EXPECT_EQ(w.PeriodPaid->text(), "25");                    // 20 - 5 + 10, dated in March
    EXPECT_EQ(w.PeriodReturns->text(), "本期退货总额：-7");    // JH003 -5 and the invalid JH004's -2
    EXPECT_EQ(w.AllDiscount->text(), "全部优惠金额：1");
    EXPECT_EQ(w.AllCount->text(), "全部进货单数：4");          // valid orders; not JH004, not JH006
    EXPECT_EQ(w.AllTotal->text(), "87");                      // 37 + 36 - 5 + 20 valid lines, - 1
    EXPECT_EQ(w.AllPaid->text(), "45");
    EXPECT_EQ(w.AllReturns->text(), "全部退货总额：-5");
    EXPECT_EQ(w.AllOpening->text(), "70");                    // suppliers only
}

TEST_F(JinHuoMangerTest, PaidFromPaymentsTakesTheOrdersPaymentRows) {
    Form1().state().opt.OptPaidFromPayments = true;
    TJinHuoManger& w = open();
    EXPECT_DOUBLE_EQ(cell(w, "JH001", "已付金额").toDouble(), 30);  // its own 20 and the settlement's 10
    EXPECT_DOUBLE_EQ(cell(w, "JH001", "欠款余额").toDouble(), 6);
    EXPECT_DOUBLE_EQ(cell(w, "JH002", "已付金额").toDouble(), 0);
}

// Each box narrows by its own column: a swap of two boxes would list other orders.
TEST_F(JinHuoMangerTest, EachFilterBoxNarrowsByItsColumn) {
    TJinHuoManger& w = open();
    struct Case {
        const char* name;
        std::function<void(TJinHuoManger&)> set;
        QStringList want;
    } cases[] = {
        {"收货仓库", [](TJinHuoManger& w) { w.RzComboBox1->setEditText("分店"); }, {"JH002"}},
        {"经手人", [](TJinHuoManger& w) { w.RzComboBox2->setEditText("小王"); }, {"JH001"}},
        {"both must hold", [](TJinHuoManger& w) { w.RzComboBox1->setEditText("分店"); w.RzComboBox2->setEditText("小王"); }, {}},
        {"供货单位 contains", [](TJinHuoManger& w) { w.RzButtonEdit2->setText("华贸"); }, {"JH002"}},
        {"供货单位 with a leading blank is matched as typed", [](TJinHuoManger& w) { w.RzButtonEdit2->setText(" 宏达"); }, {}},
        {"a blank 供货单位 adds nothing", [](TJinHuoManger& w) { w.RzButtonEdit2->setText("   "); }, {"JH001", "JH002", "JH003"}},
        {"附加说明", [](TJinHuoManger& w) { w.RzComboBox3->setEditText(" 补 "); }, {"JH002"}},
        {"摘要", [](TJinHuoManger& w) { w.RzComboBox4->setEditText("春"); }, {"JH001"}},
        {"单号", [](TJinHuoManger& w) { w.RzComboBox5->setEditText("003"); }, {"JH003"}},
        {"已清款", [](TJinHuoManger& w) { w.RzComboBox6->setCurrentText("已清款"); }, {"JH002"}},
        {"未清款", [](TJinHuoManger& w) { w.RzComboBox6->setCurrentText("未清款"); }, {"JH001", "JH003"}},
        {"not valid: only the invalid", [](TJinHuoManger& w) { w.YouxiaoCheck->setChecked(false); }, {"JH004"}},
    };
    for (const Case& c : cases) {
        for (QComboBox* b : {w.RzComboBox1, w.RzComboBox2, w.RzComboBox3, w.RzComboBox4, w.RzComboBox5}) b->setEditText({});
        w.RzButtonEdit2->clear();
        w.RzComboBox6->setCurrentText("全部");
        w.YouxiaoCheck->setChecked(true);
        c.set(w);
        w.SpeedButton1Click();
        EXPECT_EQ(numbers(w), c.want) << c.name;
    }
    // Enter in a box runs the query.
    w.YouxiaoCheck->setChecked(true);
    w.RzComboBox5->setEditText("JH002");
    QTest::keyClick(w.RzComboBox5->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(numbers(w), QStringList{"JH002"});
}

TEST_F(JinHuoMangerTest, RangeButtonsSetTheDaysAndClearTheTextFilters) {
    TJinHuoManger& w = open();
    struct Case {
        const char* name;
        void (TJinHuoManger::*button)();
        QDate from, to;
        QStringList want;
        bool keepsSupplier;
    } cases[] = {
        {"今天", &TJinHuoManger::ToolButton12Click, {2026, 3, 16}, {2026, 3, 16}, {}, false},
        {"本月", &TJinHuoManger::ToolButton13Click, {2026, 3, 1}, {2026, 3, 16}, {"JH001", "JH002", "JH003"}, false},
        {"上月", &TJinHuoManger::ToolButton17Click, {2026, 2, 1}, {2026, 2, 28}, {"JH005"}, false},
        {"今年", &TJinHuoManger::ToolButton18Click, {2026, 1, 1}, {2026, 3, 16}, {"JH001", "JH002", "JH003", "JH005"}, false},
        {"全部", &TJinHuoManger::ToolButton19Click, {2001, 1, 1}, {2079, 1, 1}, {"JH002", "JH005"}, true},
    };
    for (const Case& c : cases) {
        w.RzButtonEdit2->setText("新华");
        w.RzComboBox4->setEditText("春季");
        w.RzComboBox1->setEditText("");
        (w.*c.button)();
        EXPECT_EQ(w.RzDateTimeEdit1->date(), c.from) << c.name;
        EXPECT_EQ(w.RzDateTimeEdit2->date(), c.to) << c.name;
        EXPECT_EQ(w.RzComboBox4->currentText(), "") << c.name;
        EXPECT_EQ(w.RzButtonEdit2->text(), c.keepsSupplier ? "新华" : "") << c.name;
        EXPECT_EQ(numbers(w), c.want) << c.name;
    }
    // In January 上月 is December of last year.
    Clock::setNow(QDateTime(QDate(2026, 1, 9), QTime(9, 0)));
    w.ToolButton17Click();
    EXPECT_EQ(w.RzDateTimeEdit1->date(), QDate(2025, 12, 1));
    EXPECT_EQ(w.RzDateTimeEdit2->date(), QDate(2025, 12, 31));
}

TEST_F(JinHuoMangerTest, TheSettlementsArgumentsListJustThatOrderAndOpenItUnseen) {
    const QString empty;
    ASSERT_TRUE(WindowRegistry::open("TJinHuoManger", {{"RzDateTimeEdit1", "2001-01-01"}, {"RzDateTimeEdit2", "2079-01-01"},
                                                       {"RzComboBox1", empty}, {"RzComboBox2", empty},
                                                       {"RzButtonEdit2", empty}, {"RzComboBox3", empty},
                                                       {"RzComboBox4", empty}, {"RzComboBox5", "JH005"},
                                                       {"hidden", true}, {"run", "SpeedButton1Click"},
                                                       {"then", "FlatButton1Click"}}));
    TJinHuoManger& w = JinHuoManger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(numbers(w), QStringList{"JH005"});
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_EQ(viewed[0].value("单号").toString(), "JH005");
    EXPECT_EQ(logs("查看进货明细"), 0);  // never shown
}

TEST_F(JinHuoMangerTest, TheMainWindowsUnsettledListShowsOpenOrdersOfEveryDay) {
    ASSERT_TRUE(Commands::runEntry("ListView1", "未清款进货单列表"));
    TJinHuoManger& w = JinHuoManger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.RzComboBox6->currentText(), "未清款");
    EXPECT_EQ(numbers(w), (QStringList{"JH001", "JH003"}));
    Form1().state().UserRights[1] = '0';
    msg->clear();
    EXPECT_FALSE(Commands::runEntry("JinhuoList1", "进货明细"));
    EXPECT_TRUE(msg->saw("您没有权限!"));
}

TEST_F(JinHuoMangerTest, OpensTheCurrentRowInTheViewAndPagesThroughTheList) {
    TJinHuoManger& w = open();
    select(w, "JH001");
    QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Return);
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_EQ(viewed[0].value("单号").toString(), "JH001");

    // The view's 上页/下页 move the list's cursor and read the number it stands on.
    const auto move = viewed[0].value("moveList").value<std::function<bool(int)>>();
    const auto number = viewed[0].value("listNumber").value<std::function<QString()>>();
    ASSERT_TRUE(move && number);
    auto at = [&](int r) { return w.DBGridEh1->value(r, w.DBGridEh1->columnIndex("单号")).toString(); };
    w.DBGridEh1->setCurrentRow(0);
    EXPECT_FALSE(move(-1));  // before the first row: stays
    EXPECT_EQ(number(), at(0));
    EXPECT_TRUE(move(1));
    EXPECT_TRUE(move(1));
    EXPECT_EQ(number(), at(2));
    EXPECT_FALSE(move(1));  // past the last: stays
    EXPECT_EQ(w.DBGridEh1->currentRow(), 2);

    // Paging by name does the same and opens the row it stands on.
    viewed.clear();
    WindowRegistry::open("TJinHuoManger", {{"move", -1}});
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_EQ(viewed[0].value("单号").toString(), at(1));

    // An empty list opens nothing.
    w.RzComboBox5->setEditText("没有这张单");
    w.SpeedButton1Click();
    viewed.clear();
    w.FlatButton1Click();
    EXPECT_TRUE(viewed.isEmpty());
}

TEST_F(JinHuoMangerTest, CommandsWithoutTheirRightAreRefusedAndChangeNothing) {
    TJinHuoManger& w = open();
    select(w, "JH001");
    QVariantMap settlement;
    WindowRegistry::add("TGongyingJZ", [&](const QVariantMap& a) { settlement = a; });
    struct Case {
        const char* name;
        int right;
        void (TJinHuoManger::*command)();
        const char* refusal;
    } cases[] = {
        {"删除", 3, &TJinHuoManger::ToolButton5Click, "您没有权限!"},
        {"列表单据都改为已清款", 3, &TJinHuoManger::N3Click, "您没有权限!"},
        {"列表单据都改为未清款", 3, &TJinHuoManger::N4Click, "您没有权限!"},
        {"所有进货单仓库不对应问题修复", 3, &TJinHuoManger::N5Click, "您没有权限!"},
        {"所选供应商编号不一致批量处理", 3, &TJinHuoManger::N6Click, "您没有权限!"},
        {"所选供应商批量结帐", 2, &TJinHuoManger::FlatButton3Click, "您没有2权限!"},
        {"全部往来供应商余额", 2, &TJinHuoManger::FlatButton4Click, "您没有2权限!"},
        {"新增", 1, &TJinHuoManger::ToolButton3Click, "您没有权限!"},
        {"新增供应商", 29, &TJinHuoManger::SearchNewClick, "您没有权限!"},
    };
    const QString before = snapshot();
    for (const Case& c : cases) {
        Form1().state().UserRights = QString(60, '1');
        denyRight(c.right);
        msg->clear();
        (w.*c.command)();
        EXPECT_EQ(msg->texts(), QStringList{c.refusal}) << c.name;  // no question first
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(settlement.isEmpty());
    EXPECT_FALSE(ShowSQLTable().isVisible());
}

TEST_F(JinHuoMangerTest, DeleteTakesTheOrderItsLinesAndEveryPaymentNamingIt) {
    TJinHuoManger& w = open();
    select(w, "JH001");
    const QString before = snapshot();
    msg->answer(Msg::Answer::Cancel);
    w.ToolButton5Click();
    EXPECT_EQ(snapshot(), before);

    struct Case {
        Msg::Answer restore;
        double p001Cost;
    } cases[] = {{Msg::Answer::No, 2}, {Msg::Answer::Yes, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.restore));
        select(w, "JH001");
        msg->clear();
        msg->answer(Msg::Answer::Ok);
        msg->answer(c.restore);
        QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Delete);
        EXPECT_EQ(msg->texts(), (QStringList{"确认删除这张进货单吗?单号：JH001", "是否要恢复商品档案里面的商品进价为此之前的进价？",
                                             "操作完成，请稍候3-5秒再刷新，如果需要全部删除，请在[基础设置]中清空。"}));
        EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH001'"), 0);
        EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH001'"), 0);
        EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 单号 in ('JH001','FK001')"), 0);
        EXPECT_EQ(count("select count(*) from 供应商余额明细账"), 2);
        EXPECT_DOUBLE_EQ(productPrice("P001", "进价"), c.p001Cost);
        EXPECT_EQ(logs("删除进货单,单号:JH001"), 1);
        EXPECT_EQ(numbers(w), (QStringList{"JH002", "JH003"}));  // listed again
        // Put the order back for the next case.
        db().exec("delete from 日志表 where 操作 like '删除进货单%'");
        db().exec("update 商品表 set 进价=2 where 商品编号='P001'");
        PurchaseRow h1;
        h1.number = "JH001", h1.date = "2026-03-02", h1.supplierCode = "G01", h1.supplierName = "宏达批发";
        Shop::purchase(db(), h1, {line("P001", 10, 2.5)});
        w.ToolButton14Click();
    }
}

TEST_F(JinHuoMangerTest, MakeValidWritesTheLinesPricesAndValidatesTheOrder) {
    TJinHuoManger& w = open();
    select(w, "JH001");
    w.FlatButton2Click();
    EXPECT_EQ(msg->texts(), QStringList{"该进货单已是有效状态！"});

    w.YouxiaoCheck->setChecked(false);
    w.SpeedButton1Click();
    select(w, "JH004");
    msg->clear();
    msg->answer(Msg::Answer::No);
    w.FlatButton2Click();
    EXPECT_EQ(header("JH004", "有效").toInt(), 0);
    msg->answer(Msg::Answer::Yes);
    w.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "操作完毕，单机版有3-5秒的延迟，请稍后刷新。");
    EXPECT_EQ(header("JH004", "有效").toInt(), -1);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH004' and 有效=-1"), 2);
    EXPECT_DOUBLE_EQ(productPrice("P003", "单价"), 4.2);
    EXPECT_DOUBLE_EQ(productPrice("P003", "批发价"), 4.0);
    EXPECT_DOUBLE_EQ(productPrice("P003", "会员价"), 3.8);
    EXPECT_DOUBLE_EQ(productPrice("P003", "进价"), 3);
    EXPECT_EQ(logs("进货单确认为有效，单号：JH004"), 1);
    EXPECT_TRUE(numbers(w).isEmpty());  // no invalid order left
}

TEST_F(JinHuoMangerTest, MarksOneOrderSettledOrOpen) {
    TJinHuoManger& w = open();
    select(w, "JH001");
    msg->answer(Msg::Answer::Cancel);
    w.N1Click();
    EXPECT_EQ(header("JH001", "已清款").toInt(), 0);

    msg->clear();
    msg->answer(Msg::Answer::Ok);
    w.N1Click();
    EXPECT_EQ(msg->texts(), (QStringList{"确认改为已清款?单号：JH001", "操作完毕,请刷新。"}));
    EXPECT_EQ(header("JH001", "已清款").toInt(), -1);
    EXPECT_DOUBLE_EQ(header("JH001", "已付金额").toDouble(), 36);  // the listed 本次总额
    EXPECT_EQ(logs("进货单改为已清款状态，单号：JH001"), 1);

    // Open again: no question, no permission, 已付金额 kept.
    Form1().state().UserRights = QString(60, '0');
    select(w, "JH001");
    msg->clear();
    w.N2Click();
    EXPECT_EQ(msg->texts(), QStringList{"操作完毕,请刷新。"});
    EXPECT_EQ(header("JH001", "已清款").toInt(), 0);
    EXPECT_DOUBLE_EQ(header("JH001", "已付金额").toDouble(), 36);
    EXPECT_EQ(logs("进货单改为未清款,单号:JH001"), 1);
}

TEST_F(JinHuoMangerTest, AnOrderWithoutLinesCannotBeMarkedSettled) {
    PurchaseRow h;
    h.number = "JH007", h.date = "2026-03-11", h.supplierCode = "G01", h.supplierName = "宏达批发", h.paid = 3.0;
    Shop::purchase(db(), h);
    TJinHuoManger& w = open();
    select(w, "JH007");
    EXPECT_TRUE(cell(w, "JH007", "本次总额").isNull());
    const QString before = snapshot();
    msg->answer(Msg::Answer::Ok);
    w.N1Click();
    EXPECT_EQ(msg->lastText(), "这张进货单没有商品，本次总额为空，不能改为已清款。");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(JinHuoMangerTest, MarksEveryListedOrderKeepingWhatWasPaid) {
    TJinHuoManger& w = open();
    msg->answer(Msg::Answer::Cancel);
    w.N3Click();
    EXPECT_EQ(count("select count(*) from 采购明细表 where 已清款<>0"), 2);  // JH002, JH005 as before

    msg->clear();
    msg->answer(Msg::Answer::Ok);
    w.N3Click();
    EXPECT_EQ(msg->texts(), (QStringList{"确认把列表进货单都改为已清款状态吗?", "操作完成，请稍候3-5秒再刷新。"}));
    EXPECT_EQ(w.StatusPanel1->text(), "操作进度：3/3");
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号 in ('JH001','JH002','JH003') and 已清款=-1"), 3);
    EXPECT_DOUBLE_EQ(header("JH001", "已付金额").toDouble(), 20);
    EXPECT_EQ(header("JH004", "已清款").toInt(), 0);  // not listed
    for (const char* n : {"JH001", "JH002", "JH003"}) EXPECT_EQ(logs(QStringLiteral("进货单改为已清款,单号:") + n), 1);

    w.RzComboBox1->setEditText("分店");
    w.SpeedButton1Click();
    msg->answer(Msg::Answer::Ok);
    w.N4Click();
    EXPECT_EQ(header("JH002", "已清款").toInt(), 0);
    EXPECT_EQ(header("JH001", "已清款").toInt(), -1);
    EXPECT_EQ(logs("进货单改为未清款,单号:JH002"), 1);
}

TEST_F(JinHuoMangerTest, RepairsLineWarehousesAndUnifiesSupplierCodes) {
    db().exec("update 采购明细记录表 set 仓库='总店' where 单号='JH002'");
    db().exec("update 采购明细表 set 商号='G09' where 单号='JH003'");
    db().exec("update 供应商余额明细账 set 单位编号='G09' where 单号='FK001'");
    TJinHuoManger& w = open();
    w.RzComboBox5->setEditText("JH001");
    w.SpeedButton1Click();
    msg->answer(Msg::Answer::Ok);
    w.N5Click();
    EXPECT_EQ(msg->lastText(), "更新调整完毕。");
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH002' and 仓库='分店'"), 2);  // not listed, repaired

    // A refused statement is said, not taken for success.
    db().exec("update 采购明细记录表 set 仓库='总店' where 单号='JH002'");
    db().exec("create trigger refuse before update of 仓库 on 采购明细记录表 begin select raise(abort, 'locked'); end");
    msg->clear();
    msg->answer(Msg::Answer::Ok);
    w.N5Click();
    EXPECT_FALSE(msg->saw("更新调整完毕。"));
    EXPECT_TRUE(msg->lastText().startsWith("修复失败，进货单没有改变。"));
    db().exec("drop trigger refuse");

    select(w, "JH001");
    msg->clear();
    msg->answer(Msg::Answer::Ok);
    w.N6Click();
    EXPECT_EQ(msg->texts(), (QStringList{"所选供应商编号不一致批量处理?所选供应商名称的所有进货单将统一为所选的供应商编号。建议先备份数据库",
                                         "更新调整完毕。"}));
    EXPECT_EQ(header("JH003", "商号").toString(), "G01");
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 单位名称='宏达批发' and 单位编号<>'G01'"), 0);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 商号='G02'"), 2);  // another supplier's orders stay
}

TEST_F(JinHuoMangerTest, TheSupplierSearchFillsTheSupplierBoxAndRunsTheList) {
    TJinHuoManger& w = open();
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < w.DBGridEh2->rowCount(); ++r) out << w.DBGridEh2->value(r, w.DBGridEh2->columnIndex("客户名称")).toString();
        return out;
    };
    w.RzButtonEdit2ButtonClick();  // nothing typed: the suppliers
    EXPECT_TRUE(w.SearchPanel->isVisibleTo(&w));
    EXPECT_EQ(names(), (QStringList{"宏达批发", "新华贸易"}));
    w.RzButtonEdit2->setText("宏达");
    QTest::keyClick(w.RzButtonEdit2, Qt::Key_Return);
    EXPECT_EQ(names(), (QStringList{"宏达批发", "城东便利店"}));  // any partner: the customer's remark names it
    EXPECT_EQ(w.DBGridEh2->caption(w.DBGridEh2->columnIndex("客户名称")), "单位名称");
    w.DBGridEh2->setCurrentRow(0);
    QTest::keyClick(w.DBGridEh2->view(), Qt::Key_Return);
    EXPECT_FALSE(w.SearchPanel->isVisibleTo(&w));
    EXPECT_EQ(w.RzButtonEdit2->text(), "宏达批发");
    EXPECT_EQ(numbers(w), (QStringList{"JH001", "JH003"}));

    w.RzButtonEdit2ButtonClick();
    w.SearchAllClick();
    EXPECT_EQ(w.RzButtonEdit2->text(), "");
    EXPECT_EQ(names(), (QStringList{"宏达批发", "新华贸易"}));
    QVariantMap added;
    WindowRegistry::add("TKehu_ADD", [&](const QVariantMap& a) { added = a; });
    w.SearchNewClick();
    EXPECT_EQ(added.value("FlatComboBox8").toString(), "供应商");
}

TEST_F(JinHuoMangerTest, PaymentLabelsShowThePaymentsBehindTheirFigures) {
    TJinHuoManger& w = open();
    click(w.PeriodPaid);
    TShowSQLTable& r = ShowSQLTable();
    EXPECT_TRUE(r.isVisible());
    EXPECT_EQ(r.RzPanel1->text(), "本期付款总额");
    EXPECT_EQ(r.ADOQuery1->count(), 3);
    EXPECT_EQ(r.ADOQuery1->value(0, "单号").toString(), "JH001");  // by date
    EXPECT_EQ(r.ADOQuery1->value(2, "单号").toString(), "FK001");
    EXPECT_EQ(r.ADOQuery1->value(0, "供货单位").toString(), "宏达批发");
    EXPECT_EQ(logs("本期付款总额"), 1);
    click(w.AllPaidCaption);
    EXPECT_EQ(r.RzPanel1->text(), "全部付款总额");
    EXPECT_EQ(r.ADOQuery1->count(), 4);
    EXPECT_EQ(logs("全部付款总额"), 1);
}

TEST_F(JinHuoMangerTest, HandsTheSelectedSupplierToTheSettlement) {
    QVariantMap settlement;
    WindowRegistry::add("TGongyingJZ", [&](const QVariantMap& a) { settlement = a; });
    TJinHuoManger& w = open();
    select(w, "JH002");
    w.FlatButton3Click();
    EXPECT_EQ(settlement.value("Panel1").toString(), " 新华贸易");
    EXPECT_EQ(settlement.value("Label15").toString(), "G02");
    EXPECT_EQ(settlement.value("Label12").toString(), "新华贸易");
}

TEST_F(JinHuoMangerTest, PreviewsTheGridAndKeepsItsLayout) {
    TJinHuoManger& w = open();
    QString title;
    DataGrid::setPreviewHook([&](DataGrid&, const DataGrid::PrintOptions& o) { title = o.title; });
    w.ToolButton8Click();
    DataGrid::setPreviewHook({});
    EXPECT_EQ(title, "进 货 单 明 细 表");

    // Columns hidden by the list stay hidden over later queries; the user's layout comes back.
    w.SpeedButton1Click();
    QTableView* v = w.DBGridEh1->view();
    EXPECT_TRUE(v->isColumnHidden(w.DBGridEh1->columnIndex("商号")));
    w.DBGridEh1->setColumnVisible(w.DBGridEh1->columnIndex("附加说明"), false);
    w.DBGridEh1->setColumnVisible(w.DBGridEh1->columnIndex("摘要"), true);
    w.close();
    destroyWindows();
    TJinHuoManger& again = open();
    QTableView* v2 = again.DBGridEh1->view();
    EXPECT_TRUE(v2->isColumnHidden(again.DBGridEh1->columnIndex("附加说明")));
    EXPECT_FALSE(v2->isColumnHidden(again.DBGridEh1->columnIndex("摘要")));
    EXPECT_TRUE(v2->isColumnHidden(again.DBGridEh1->columnIndex("商号")));
}

}  // namespace
