// Every window of the back office opens inside a 1366x768 screen with its buttons and labels whole.
#include <QApplication>
#include <QPushButton>
#include <QMap>
#include <QSet>

#include "backoffice/catalogue/add_product3.h"
#include "backoffice/catalogue/cangku.h"
#include "backoffice/catalogue/cangku_add.h"
#include "backoffice/catalogue/jiage_edit.h"
#include "backoffice/catalogue/kucunform.h"
#include "backoffice/catalogue/leibie_add.h"
#include "backoffice/catalogue/leibie_edit.h"
#include "backoffice/catalogue/register_products.h"
#include "backoffice/catalogue/register_stock.h"
#include "backoffice/core/balloon.h"
#include "backoffice/core/changepwsform.h"
#include "backoffice/core/clearhistory.h"
#include "backoffice/core/commands.h"
#include "backoffice/core/humanmanger.h"
#include "backoffice/core/logform.h"
#include "backoffice/core/lookmemoform.h"
#include "backoffice/core/quanxianform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/syssetform.h"
#include "backoffice/core/tixingorm.h"
#include "backoffice/core/typeform.h"
#include "backoffice/finance/gudingform.h"
#include "backoffice/finance/jyform.h"
#include "backoffice/finance/lirunform.h"
#include "backoffice/finance/moneyatm.h"
#include "backoffice/finance/recordforms.h"
#include "backoffice/finance/shouzhi_add.h"
#include "backoffice/finance/shouzhi_look.h"
#include "backoffice/finance/shouzhimanger.h"
#include "backoffice/partners/kehu_edit.h"
#include "backoffice/partners/kehuform.h"
#include "backoffice/partners/register_partners.h"
#include "backoffice/partners/smsform.h"
#include "backoffice/purchasing/jinhuodan_look.h"
#include "backoffice/purchasing/jinhuo_selectproduct.h"
#include "backoffice/purchasing/jinhuomanger.h"
#include "backoffice/stockops/caizhuang_look.h"
#include "backoffice/stockops/diaobo_add.h"
#include "backoffice/stockops/diaobo_look.h"
#include "backoffice/stockops/diaobomanger.h"
#include "backoffice/stockops/pandian_look.h"
#include "backoffice/purchasing/register_purchasing.h"
#include "backoffice/sales/register_sales.h"
#include "backoffice/sales/sales_manger.h"
#include "core/backoffice_fixture.h"
#include "platform/ui/grid.h"
#include <QHeaderView>
#include <QTableView>
#include "screenfit.h"
#include "shop.h"

namespace {

// Measures back office windows for layout problems while they are open and gathers the findings of
// one long walk into a single report. SetUp seeds a small shop and logs in, so the windows have
// data behind them. The large test goes through the main window's areas, its commands and a table
// of further openers; after the openings lookAtShownWindows notes class names in seen_ and
// findings in problems_. Both are judged at the end, so one bad window does not hide the next.
// Measuring happens only on the small screen; elsewhere a test hands over to
// ScreenFit::runOnSmallScreen and returns.
class ScreenFitTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        Commands::setShell({[](const QString&) { return true; }, [](const QString&, const QStringList&) { return true; },
                            [](const QString&) { return QString(); }});
        Shop::warehouse(db(), "总店");
        db().exec("update 员工资料表 set 部门='总店' where ID=1");
        Shop::category(db(), "饮料", "A");
        Shop::product(db(), "A001", "农夫山泉天然饮用水550毫升整箱装");
        // This single variant with 24 pieces in 总店 is what the stock window test reads back: one
        // row, with 24 under 库存数. Changing the quantity or adding variants here changes that
        // test's expectations too.
        Shop::variant(db(), "A001", "", "", "6921168509256", "总店", 24);
        Shop::partner(db(), "K001", "城东便利店有限公司", "客户");
        Shop::partner(db(), "G001", "杭州娃哈哈集团有限公司", "供应商");
        // A fatal failure inside SetUp makes GoogleTest skip the test body, so nothing is measured
        // without a logged-in user. The messages left by the login are dropped afterwards, so that
        // they are not mixed with those of the test.
        ASSERT_TRUE(loginAs(QStringLiteral("管理员"), QStringLiteral("594")));
        msg->clear();
    }
    void TearDown() override {
        Commands::resetShell();
        BackofficeTest::TearDown();
    }

    // Looks at every window now showing; each problem is told once, with what first showed it.
    void lookAtShownWindows(const QString& how) {
        // Qt delivers part of the layout and resize work through the event loop, so pending events
        // run first; otherwise a window could be measured before it has its final size.
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // topLevelWidgets also returns windows that exist but are hidden, and those have not
            // been opened by the current step. Modal windows are left out as well and do not count
            // as seen.
            if (!w->isVisible() || w->isModal()) continue;
            const QString name = QString::fromLatin1(w->metaObject()->className());
            // The main window stays open during the whole walk, so it is measured here only the
            // first time. Its later states, one for each area button, are measured directly by the
            // test instead.
            if (w == &Form1() && seen_.contains(name)) continue;
            seen_.insert(name);
            for (const QString& p : ScreenFit::problems(w)) {
                const QString text = name + QStringLiteral(": ") + p;
                // The text is the key, so a problem that turns up again under another opener keeps
                // the first opener as its note. QMap sorts by key, which also groups the report by
                // window class.
                if (!problems_.contains(text)) problems_.insert(text, how);
            }
        }
    }
    QString problemText() const {
        QStringList out;
        for (auto it = problems_.begin(); it != problems_.end(); ++it) out << it.key() + QStringLiteral("  [") + it.value() + QLatin1Char(']');
        return out.join(QLatin1Char('\n'));
    }
    void hideAllButTheMainWindow() {
        // Windows are hidden between steps so that the next look finds only what the next opener
        // showed, and a problem is credited to the right one. The main window is spared because
        // the commands belong to it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &Form1()) w->hide();
        QCoreApplication::processEvents();
    }

    QSet<QString> seen_;
    QMap<QString, QString> problems_;
};

TEST_F(ScreenFitTest, EveryWindowOpensInsideTheScreenWithItsButtonsWhole) {
    // On any other screen the measurements would say nothing about the small one. The test then
    // takes its result from runOnSmallScreen, shows the output of that run on failure, and returns
    // before opening a window.
    if (!ScreenFit::onSmallScreen()) {
        QString output;
        EXPECT_TRUE(ScreenFit::runOnSmallScreen(&output)) << output.toStdString();
        return;
    }
    Form1().show();
    lookAtShownWindows(QStringLiteral("登录后"));
    // Each area's buttons in the main window.
    TForm1& f = Form1();
    // The form is already in seen_ after the first look, so lookAtShownWindows would skip it;
    // problems is therefore called on it directly after each click. insert replaces an existing
    // note, so a problem present in several areas ends up with the caption of the last one.
    for (QPushButton* area : {f.FlatButton1, f.FlatButton3, f.FlatButton2, f.FlatButton5, f.FlatButton4}) {
        area->click();
        for (const QString& p : ScreenFit::problems(&f)) problems_.insert(QStringLiteral("TForm1: ") + p, area->text());
    }

    // Every command of the main window that opens a window by its class name, with its own args.
    const QSet<QString> notWindows = {QStringLiteral("FlatButton30Click"),  // starts the cash desk
                                      QStringLiteral("TSysSetForm.FlatButton4Click")};  // a backup
    QStringList opened;
    // The list of commands drives the walk, so a new command with a target is measured without a
    // change here. A command without a target has nothing to open, and the two in notWindows act
    // instead of showing a window.
    for (const Commands::Command& c : Commands::all()) {
        if (c.target.isEmpty() || notWindows.contains(c.target)) continue;
        hideAllButTheMainWindow();
        msg->clear();
        WindowRegistry::open(c.target, c.args);
        lookAtShownWindows(c.caption);
        opened << c.target;
    }
    // The windows the commands open themselves, and those other windows open.
    const QList<std::pair<const char*, std::function<void()>>> others = {
        {"新建商品", [] { WindowRegistry::open("TAdd_product_Form"); }},
        {"权限设置", [] { QuanXianForm().show(); }},
        {"操作日志", [] { LogForm().show(); }},
        {"员工资料管理", [] { HumanManger().show(); }},
        {"清空历史数据", [] { ClearHistory().show(); }},
        {"更改用户密码", [] { ChangePWSForm().show(); }},
        {"下拉列表", [] { TypeForm().open(QStringLiteral("单位")); }},
        {"自动提醒", [] { TiXingorm().open(); }},
        {"基础设置", [] { SysSetForm().open(); }},
        {"商品资料", [] { WindowRegistry::open("TJiaGeForm", {{"OpenedProductCode", "A001"}}); }},
        {"新增类别", [] { leibie_add().show(); }},
        {"修改类别", [] { leibie_edit().show(); }},
        {"新增仓库", [] { Cangku_Add().show(); }},
        {"批量新建商品", [] { WindowRegistry::open("TAdd_product3"); }},
        {"分析图", [] {
             // The label and value fields have to be columns of the statement: 品名 and 进价 are both
             // named in the select, so the chart gets one name and one price for each product.
             WindowRegistry::open("TChart_Form", {{"ChartStatement", "select 品名, 进价 from 商品表"},
                                                  {"ChartLabelField", "品名"},
                                                  {"ChartValueField", "进价"}});
         }},
        {"往来单位资料", [] {
             // The handler is called on the partner window that was just opened, so the order
             // matters. Both the list and a non-modal window the handler shows are measured in the
             // same look, under the one caption.
             WindowRegistry::open("TKeHuForm", {{"RzBitBtn1Click", true}});
             KeHuForm().FlatButton10Click();
         }},
        {"新增往来单位", [] { WindowRegistry::open("TKehu_ADD"); }},
        {"进货选择商品", [] { Jinhuo_SelectProduct().show(); }},
        {"销售选择商品", [] { WindowRegistry::open("TSales_SelectPro"); }},
        {"查看销售单", [] { WindowRegistry::open("TSales_Dan_Look"); }},
        {"查看进货单", [] { JinHuoDan_Look().show(); }},
        {"查询结果", [] { ShowSQLTable().ShowQuery(QStringLiteral("商品查询"), QStringLiteral("select * from 商品表")); }},
        {"备注", [] { LookMemoForm().show(); }},
        {"群发短信", [] { WindowRegistry::open("TSMSForm"); }},
        {"新建收支单", [] { Shouzhi_Add().show(); }},
        {"查看收支单", [] { shouzhi_Look().show(); }},
        {"其他收支明细", [] { ShouZhiManger().show(); }},
        {"其他收支汇总查询", [] { ShouZhiHuizong().show(); }},
        {"资金银行", [] { MoneyATMForm().show(); }},
        {"资金调拨", [] { MoneyDiaobo().show(); }},
        {"资金银行余额修改", [] { Money_Change_Form().show(); }},
        {"期初金额调整", [] { MoneySetForm().show(); }},
        {"固定资产", [] { GudingForm().show(); }},
        {"营业分析", [] { JYForm().show(); }},
        {"销售利润查询", [] { LiRun_form().openReport(QStringLiteral("销售单据利润表")); }},
        {"批量新建固定资产", [] { QCGuDing().show(); }},
        {"新建调拨单", [] { WindowRegistry::open("TDiaobo_ADD"); }},
        {"查看调拨单", [] { Diaobo_Look().show(); }},
        {"调拨明细", [] { WindowRegistry::open("TDiaoboManger"); }},
        {"新建盘点单", [] { WindowRegistry::open("TPandianManger.ToolButton3Click"); }},
        {"查看盘点单", [] { Pandian_Look().show(); }},
        {"盘点明细", [] { WindowRegistry::open("TPandianManger"); }},
        {"新建拆装单", [] { WindowRegistry::open("TCaiZhuangForm"); }},
        {"查看拆装单", [] { CaiZhuang_LOOK().show(); }},
        {"拆装明细", [] { WindowRegistry::open("TCaiZhuangMange"); }},
        {"进货明细的供应商查找", [] {
             WindowRegistry::open("TJinHuoManger");
             JinHuoManger().RzButtonEdit2ButtonClick();
         }},
        {"批量新增往来单位", [] { WindowRegistry::open("TKehu_EXCEL_Form"); }},
        {"批量粘贴客户区域", [] { WindowRegistry::open("TKehuQuyuEXCEL"); }},
        {"会员管理", [] { WindowRegistry::open("TMemberForm"); }},
        {"客户批量结帐", [] { WindowRegistry::open("TKehuJZ_Form", {{"Label15", "0"}}); }},
        {"客户积分明细账", [] { WindowRegistry::open("TKehuJF_Form", {{"PartnerCode", "0001"}, {"PartnerName", "张三"}}); }},
        {"新建固定资产", [] {
             // This form is generic: the fields and the table decide what it shows, so they are
             // set before show. Measured without them it would not be the fixed asset window.
             Add_Data_Form().FieldList = Assets::addFields();
             Add_Data_Form().DataTable = QStringLiteral("固定资产表");
             Add_Data_Form().setWindowTitle(QStringLiteral("新建固定资产"));
             Add_Data_Form().show();
         }},
        {"固定资产信息", [] {
             LOOK_DataForm().FieldList = Assets::viewFields();
             LOOK_DataForm().DataTable = QStringLiteral("固定资产表");
             LOOK_DataForm().setWindowTitle(QStringLiteral("固定资产信息"));
             LOOK_DataForm().show();
         }},
        {"销量查询选择商品", [] { WindowRegistry::open("TSelectProForm"); }},
        {"销量查询选择单位", [] { WindowRegistry::open("TSelectGongYingShang"); }},
        {"销售明细 客户查询", [] {
             WindowRegistry::open("TSales_Manger");
             Sales_Manger().RzButtonEdit2ButtonClick();
         }},
    };
    // Each entry starts from hidden windows and an empty message list, just as the commands do.
    // The caption beside the opener is only a note for the report; what counts as visited is the
    // class name found on screen.
    for (const auto& [how, open] : others) {
        hideAllButTheMainWindow();
        msg->clear();
        open();
        lookAtShownWindows(QString::fromUtf8(how));
    }
    // Every window the program registers was looked at.
    for (const char* w : {"TSales_Dan", "TSales_SelectPro", "TSales_Dan_Look", "TKeHuForm", "TKehu_ADD", "TKehu_EDIT", "TAdd_product_Form",
                          "TJiaGeForm", "TJiaGe_Edit", "TLeibie_Form", "Tleibie_add", "Tleibie_edit", "TPinMing_Form",
                          "TKuanshiForm", "TKuCunForm", "TCangku", "TCangku_Add", "TAdd_product3", "TChart_Form",
                          "TSysSetForm", "TClearHistory", "TTiXingorm", "TPubDateSearch", "TShowSQLTable", "TJinHuoDan",
                          "TJinhuo_SelectProduct", "TQuanXianForm", "TLogForm", "THumanManger", "TChangePWSForm",
                          "TTypeForm", "TLookMemoForm", "TSMSForm", "TForm1", "TShouzhi_Add", "Tshouzhi_Look",
                          "TShouZhiManger", "TShouZhiHuizong", "TMoneyATMForm", "TMoneyDiaobo", "TMoney_Change_Form",
                          "TMoneySetForm", "TGudingForm", "TQCGuDing", "TAdd_Data_Form", "TLOOK_DataForm",
                          "TLiRun_form", "TJYForm", "TDiaobo_ADD", "TDiaobo_Look", "TDiaoboManger",
                          "TPandian_add", "TPandian_Look", "TPandianManger", "TCaiZhuangForm", "TCaiZhuang_LOOK",
                          "TCaiZhuangMange", "TGongyingJZ", "TJinhuohuizong", "TJinhuoReport",
                          "TKehu_EXCEL_Form", "TKehuQuyuEXCEL", "TKehuJF_Form", "TMemberForm", "TKehuJZ_Form",
                          "TSaleHuizong", "TSalesDayReport", "TSelectProForm", "TSelectGongYingShang"})
        EXPECT_TRUE(seen_.contains(QString::fromLatin1(w))) << w << " was never shown";
    // A window that never opened would yield no problem and pass unnoticed, hence these checks on
    // seen_. The table of openers has no entry for TTaobao_Form, so it has to come up through a
    // command or along with another window.
    EXPECT_TRUE(seen_.contains(QStringLiteral("TTaobao_Form"))) << "TTaobao_Form was never shown";
    EXPECT_TRUE(seen_.contains(QStringLiteral("TSales_Manger")));
    // The expectation comes last and prints the whole collection, one problem on each line with
    // its opener in brackets, so a single run shows what is wrong across the windows.
    EXPECT_TRUE(problems_.isEmpty()) << problemText().toStdString();
}

TEST_F(ScreenFitTest, TheLoginWindowFits) {
    if (!ScreenFit::onSmallScreen()) {
        QString output;
        EXPECT_TRUE(ScreenFit::runOnSmallScreen(&output)) << output.toStdString();
        return;
    }
    // SetUp has already logged in, so windows exist by now. They are destroyed before LoginForm()
    // is asked for, because a reference taken earlier could point to a destroyed window.
    destroyWindows();
    TLoginForm& login = LoginForm();
    // The form's own start steps are called by hand, creation before showing, and the test stops
    // if creation reports failure. Only then is the window put on screen and measured.
    ASSERT_TRUE(login.FormCreate());
    login.FormShow();
    login.show();
    const QStringList p = ScreenFit::problems(&login);
    EXPECT_TRUE(p.isEmpty()) << p.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScreenFitTest, TheStockWindowShowsTheStockColumnWithoutBeingMaximised) {
    if (!ScreenFit::onSmallScreen()) {
        QString output;
        EXPECT_TRUE(ScreenFit::runOnSmallScreen(&output)) << output.toStdString();
        return;
    }
    WindowRegistry::open("TKuCunForm");
    TKuCunForm& w = KuCunForm();
    // A maximised window would have more room for its columns, and the check on the right edge
    // would then prove nothing about the size the window normally opens with.
    ASSERT_FALSE(w.windowState() & Qt::WindowMaximized);
    w.RzBitBtn1Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.DBGridEh1->rowCount(), 1);
    QHeaderView* h = w.DBGridEh1->view()->horizontalHeader();
    const int c = w.DBGridEh1->columnIndex("库存数");
    ASSERT_GE(c, 0);
    EXPECT_EQ(w.DBGridEh1->text(0, c), "24");
    // sectionViewportPosition gives the column's left edge relative to the visible part of the
    // grid, scrolling included. The column is whole only if that is not negative and the left edge
    // plus the width stays within the viewport: in one 900 wide, a column at 840 with width 80
    // ends at 920 and fails.
    EXPECT_GE(h->sectionViewportPosition(c), 0);
    EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), w.DBGridEh1->view()->viewport()->width())
        << "库存数 lies beyond the grid's right edge";
    const QStringList p = ScreenFit::problems(&w);
    EXPECT_TRUE(p.isEmpty()) << p.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
