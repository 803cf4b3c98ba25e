/*
 * Holds the table of the back office's commands and runs them by id. build() writes tool buttons,
 * list entries, menu items and tray items as rows; install() makes the menus from them and
 * connects buttons, lists and the banner to run(). run() finds the row, asks for its right if it
 * has one, and then calls the row's action or opens its target through WindowRegistry. A row made
 * by call() runs another row, whose own right is asked as well. install() needs a main window
 * whose buttons and lists already exist.
 */
#include "backoffice/core/commands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "backoffice/core/changepwsform.h"
#include "backoffice/core/clearhistory.h"
#include "backoffice/core/dataini.h"
#include "backoffice/core/humanmanger.h"
#include "backoffice/core/login.h"
#include "backoffice/core/logform.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/quanxianform.h"
#include "backoffice/core/rights.h"
#include "backoffice/core/startupjobs.h"
#include "backoffice/core/syssettings.h"
#include "backoffice/core/summarypanel.h"
#include "backoffice/core/typeform.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/stock.h"
#include "common/dbini.h"
#include "common/oplog.h"
#include "common/settings.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"

namespace Commands {
namespace {

// ---- the desktop -------------------------------------------------------------------------------

Shell defaultShell() {
    // The hooks stand in the field order of Shell: open, start, findProgram. A change of that
    // order has to be followed here.
    return {[](const QString& t) { return openUrlOrFolder(t); },
            [](const QString& p, const QStringList& a) { return startProgram(p, a); },
            [](const QString& n) { return QStandardPaths::findExecutable(n); }};
}
// The one instance behind the desktop commands below: web addresses, the picture folder, the
// calculator and the restore tool go through it, so setShell() redirects them together.
Shell& shell() {
    static Shell s = defaultShell();
    return s;
}

// Accepts http and https with a host. "calc.exe" has no scheme and "http:" has no host, so both
// are refused, and so is an empty text. QUrl puts the scheme in lower case, so "HTTP" passes too.
bool isWebAddress(const QString& text) {
    const QUrl u(text.trimmed());
    return u.isValid() && (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https")) &&
           !u.host().isEmpty();
}
// Only web addresses go to the desktop's browser: a value of the database never names a program.
void openWeb(const QString& address) {
    if (isWebAddress(address)) shell().open(address.trimmed());
}
// Trimmed here because the help command appends a path to it; a blank at the end would land in the
// middle of the address.
QString vendorAddress() { return DbIni::value(DbIni::kVendorUrl).trimmed(); }

// ---- windows of the core -----------------------------------------------------------------------

MainState& st() { return Form1().state(); }

// ---- caption renames ---------------------------------------------------------------------------

struct Rename {
    // Command id of the menu item, also the id that run() is called with.
    const char* id;
    const char* caption;
    // Key handed to SysSettings::renameCaption() for the stored caption.
    const char* key;
    // A pointer to member names the field without naming an object, so the table can be built once
    // and applied to the live MainState when the command runs.
    QString MainState::*field;
    const char* prompt;
    // True for the three price names (单价, 批发价, 会员价) and handed on to SysSettings::renameCaption().
    bool priceType;
};

// Cancelling and a blank entry both leave without a change. The blank test trims, but the name
// goes on as typed, with its outer blanks. The database is written first and the field in memory
// afterwards, so a failed save keeps the old caption in use.
void renameCaption(const Rename& r) {
    MainState& s = st();
    // A reference, so that the assignment after the save changes MainState itself; until then it
    // supplies the old name for the prompt and the save.
    QString& field = s.*(r.field);
    // The blanks widen the input box, as the prompt has always had them.
    const auto typed = Msg::input(QStringLiteral("提示 原名称：") + field,
                                  QString::fromUtf8(r.prompt) + QString(30, QLatin1Char(' ')));
    if (!typed || typed->trimmed().isEmpty()) return;
    try {
        SysSettings::renameCaption(Db::main(), QString::fromUtf8(r.key), field, *typed, r.priceType, s.CurrentUser);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("改名失败，名称没有改变。\n") + e.message());
        return;
    }
    field = *typed;
    Msg::info(QStringLiteral("操作完毕!"));
}

// ---- sign-off, banner --------------------------------------------------------------------------

void signOff() {
    // The stamp comes before the close, and the close is reached only when the stamp went through.
    try {
        signOffStamp(Db::main(), st().CurrentUser);
    } catch (const DbError&) {
        return;  // the window stays open
    }
    Form1().close();
}

// Does nothing while OemCompanyName is set. A cancelled dialog, a missing file and an unreadable
// picture all return before anything changes, so the earlier banner and its path stay.
void chooseBanner() {
    MainState& s = st();
    if (!s.OemCompanyName.isEmpty()) return;
    const QString file = Msg::openFile(QStringLiteral("请选择JPG图片文件"), appPath(QStringLiteral("data/")),
                                       QStringLiteral("*.jpg (*.jpg)"));
    if (file.isEmpty() || !QFileInfo::exists(file)) return;
    const QPixmap pic(file);
    if (pic.isNull()) return;
    // Scaled to a height of 64 with the proportions kept: a picture of 400 by 128 becomes 200 by
    // 64.
    Form1().Image2->setPixmap(pic.scaledToHeight(64));
    // The absolute path keeps the saved setting independent of the working directory.
    s.BannerPicturePath = QFileInfo(file).absoluteFilePath();
    SaveDataIni(s);
}

// Has the same OemCompanyName condition as chooseBanner(). The shown picture, the path in
// MainState and the saved settings are cleared together, so that no path outlives its picture.
void clearBanner() {
    MainState& s = st();
    if (!s.OemCompanyName.isEmpty()) return;
    if (Msg::ask(QStringLiteral("确定清空标题广告栏的自定义图片吗？"), QStringLiteral("提示"), Msg::Buttons::YesNo,
                 Msg::Icon::Question) != Msg::Answer::Yes)
        return;
    Form1().Image2->clear();
    s.BannerPicturePath.clear();
    SaveDataIni(s);
}

// ---- other desktop commands ----------------------------------------------------------------------

void openPictureFolder() {
    const QString pic = appPath(QStringLiteral("PIC"));
    // mkpath() also succeeds when the folder is already there, so first and later uses take the
    // same way.
    QDir().mkpath(pic);
    shell().open(pic);
}

void startCalculator() {
    // Tried in this order: the first program found is started and the loop ends. The message below
    // appears when none of the four names is found.
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString path = shell().findProgram(QString::fromLatin1(name));
        if (!path.isEmpty()) {
            shell().start(path, {});
            return;
        }
    }
    Msg::info(QStringLiteral("没有找到计算器程序。"));
}

// The restore tool runs beside the back office and asks it to close before it replaces the database.
void startRestoreTool() {
    // Logged before the file is looked for, so the log shows the attempt even when the tool is
    // missing.
    AddLog(Db::main(), st().CurrentUser, QStringLiteral("使用Rewinna库"));
    const QString tool = appPath(QStringLiteral("Rewinna"));
    if (!QFileInfo(tool).isFile()) {
        Msg::warn(QStringLiteral("Rewinna程序文件不存在，请运行【Renwold】，可以通过更新来修复。"));
        return;
    }
    if (!shell().start(tool, {})) Msg::warn(QStringLiteral("Rewinna程序无法启动，请检查程序文件。"));
}

// ---- the table ---------------------------------------------------------------------------------

const QString A = QStringLiteral("menu:期初设定(&A)");
// The prefix "menu:" marks a place that install() turns into a menu. Its five characters are cut
// off for the caption: "menu:帮助(&E)" shows as "帮助(&E)". A submenu is added to the place after a
// slash.
const QString C = QStringLiteral("menu:常用功能(&C)");
const QString D = QStringLiteral("menu:常用报表(&D)");
const QString E = QStringLiteral("menu:帮助(&E)");

// Makes a row that opens something registered. The target may be a window class, a
// "TClass.Handler" or a plain handler name, and args carries the presets for it. The action stays
// empty, and that is what sends run() to the target.
Command win(const char* id, const char* caption, const QString& place, int right, const char* refusal,
            const char* target, const QVariantMap& args = {}) {
    return {QString::fromUtf8(id), QString::fromUtf8(caption), place, right, QString::fromUtf8(refusal),
            QString::fromUtf8(target), args, {}};
}
// Makes a row with code of its own. The target stays empty, since run() looks at it only when
// there is no action.
Command act(const char* id, const char* caption, const QString& place, int right, const char* refusal,
            std::function<void()> action) {
    return {QString::fromUtf8(id), QString::fromUtf8(caption), place, right, QString::fromUtf8(refusal), {}, {},
            std::move(action)};
}
// Makes a row that stands for another command, found by its id at the time of the click, so the
// other row may come later in the table. Both rights count: "会员管理" asks for 30 here, and N146Click
// asks for 30 again. The lambda holds its own QString, independent of the pointer passed in.
Command call(const char* id, const char* caption, const QString& place, int right, const char* refusal,
             const char* other) {
    const QString o = QString::fromUtf8(other);
    return act(id, caption, place, right, refusal, [o] { run(o); });
}
// An empty id is the mark of a separator: install() draws a line for it and find() leaves it out
// of its index.
Command separator(const QString& place) { return {{}, {}, place, 0, {}, {}, {}, {}}; }

// Refusal text of rows with right 0. run() does not ask for a right there, so the text is not
// used.
const char* const kNoRight = "";
const QString kEmpty;

// The order of the rows is the order on the menus, because install() walks the list from front to
// back. A submenu appears where its first row stands, so moving a row can move a whole submenu.
QList<Command> build() {
    QList<Command> t;
    // Tool buttons of the five areas. Keys of args are the fields of the opened window that the
    // command sets; "visible" flags are panels, empty texts are filter boxes emptied.
    t << win("FlatButton6Click", "新建进货单", "tool", 1, "您没有1权限!", "TJinHuoDan")
      << act("FlatButton23Click", "新建商品", "tool", 0, kNoRight,
             [] {
                 // Without a warehouse no product can be stocked: said before the permission.
                 if (st().warehouses.items.isEmpty()) {
                     Msg::info(QStringLiteral("请先创建一个仓库，目前软件系统没仓库，无法进行下一步操作!"));
                     return;
                 }
                 // Right 9 is asked here and the row carries 0; with 9 in the row, run() would ask
                 // before the warehouse message could appear.
                 if (checkRight(9, QStringLiteral("您没有9权限!"))) openWindow(QStringLiteral("TAdd_product_Form"));
             })
      << win("FlatButton8Click", "商品档案", "tool", 10, "您没有10权限!", "TJiaGeForm")
      << win("FlatButton14Click", "新建销售单", "tool", 21, "您没有21权限!", "TSales_Dan")
      // Starts the cash desk for the logged-in user and closes the back office (registered by the
      // cash-desk start under this handler name).
      << win("FlatButton30Click", "收 银 台", "tool", 0, kNoRight, "FlatButton30Click")
      // TKeHuForm: RzPanel4 (supplier buttons) and RzPanel3 (customer buttons) visible or not; the
      // RzComboBox* filter boxes get the texts given; no query runs.
      << win("FlatButton16Click", "往来单位", "tool", 30, "您没有30号权限!", "TKeHuForm",
             {{"RzPanel4", false}, {"RzPanel3", true}, {"RzComboBox2", kEmpty}, {"RzComboBox7", kEmpty},
              {"RzComboBox6", kEmpty}, {"RzComboBox1", kEmpty}, {"RzComboBox8", kEmpty}, {"RzComboBox9", kEmpty},
              {"RzComboBox10", kEmpty}})
      << win("FlatButton11Click", "库存信息", "tool", 51, "您没有51权限!", "TKuCunForm")
      // "TClass.Handler": runs that handler of the window without showing the window first.
      << win("FlatButton12Click", "新建盘点单", "tool", 57, "您没有57权限!", "TPandianManger.ToolButton3Click")
      << win("FlatButton9Click", "新建拆装单", "tool", 53, "您没有53权限!", "TCaiZhuangForm")
      << win("FlatButton18Click", "新建调拨单", "tool", 59, "您没有59权限!", "TDiaobo_ADD")
      << win("FlatButton19Click", "新建收支单", "tool", 71, "您没有71权限!", "TShouZhiManger.ToolButton3Click")
      << win("FlatButton20Click", "资金银行", "tool", 77, "您没有77权限!", "TMoneyATMForm")
      << win("FlatButton7Click", "营业分析", "tool", 75, "您没有75权限!", "TJYForm")
      << win("FlatButton17Click", "基础设置", "tool", 91, "您没有91权限!", "TSysSetForm")
      << act("FlatButton15Click", "权限设置", "tool", 92, "您没有92权限!", [] { WindowFit::showRestored(&QuanXianForm()); });

    // Status area and banner.
    t << win("SpeedButton1Click", "库存不足商品", "status", 0, kNoRight, "TTiXingorm")
      << act("RzPanel3Click", "销 售 信 息", "status", 0, kNoRight, [] { Form1().RzPanel3Click(); })
      << act("RzBitBtn1Click", "点击了解", "banner", 0, kNoRight, [] { openWeb(vendorAddress()); })
      << act("Image1DblClick", "标题广告栏图片", "banner", 0, kNoRight, chooseBanner)
      << act("Image1MouseUp", "清空标题广告栏图片", "banner", 0, kNoRight, clearBanner);

    // Navigation lists.
    t << win("JinhuoList1:进货明细", "进货明细", "JinhuoList1", 2, "您没有权限!", "TJinHuoManger")
      // TKeHuForm as above, with RzComboBox6 (客户类型) "供应商"; "run": the handler that runs the
      // query after the presets.
      << win("JinhuoList1:供应商管理", "供应商管理", "JinhuoList1", 7, "您没有7权限!", "TKeHuForm",
             {{"RzPanel4", true}, {"RzPanel3", false}, {"RzComboBox2", kEmpty}, {"RzComboBox7", kEmpty},
              {"RzComboBox1", kEmpty}, {"RzComboBox8", kEmpty}, {"RzComboBox9", kEmpty}, {"RzComboBox10", kEmpty},
              {"RzComboBox6", QStringLiteral("供应商")}, {"run", QStringLiteral("RzBitBtn1Click")}})
      << win("JinhuoList1:进货汇总", "进货汇总", "JinhuoList1", 13, "您没有权限!", "TJinhuohuizong")
      << win("JinhuoList1:进货月报", "进货月报", "JinhuoList1", 12, "您没有权限!", "TJinhuoReport")
      << win("SalesList1:销售明细", "销售明细", "SalesList1", 22, "您没有权限!", "TSales_Manger")
      << call("SalesList1:会员管理", "会员管理", "SalesList1", 30, "您没有30号权限!", "N146Click")
      << win("SalesList1:销售日报", "销售日报", "SalesList1", 25, "您没有权限!", "TSalesDayReport")
      << win("SalesList1:销量查询", "销量查询", "SalesList1", 24, "您没有权限!", "TSaleHuizong")
      << win("KucunList1:调拨明细", "调拨明细", "KucunList1", 60, "您没有60号权限!", "TDiaoboManger")
      << win("KucunList1:拆装明细", "拆装明细", "KucunList1", 54, "您没有54号权限!", "TCaiZhuangMange")
      << win("KucunList1:盘点明细", "盘点明细", "KucunList1", 57, "您没有57号权限!", "TPandianManger")
      << win("CaiwuList1:收支明细", "收支明细", "CaiwuList1", 72, "您没有权限!", "TShouZhiManger")
      << win("CaiwuList1:固定资产", "固定资产", "CaiwuList1", 81, "您没有权限!", "TGudingForm")
      << call("Qitalist1:员工资料", "员工资料", "Qitalist1", 98, "您没有98号权限!", "N56Click")
      << act("Qitalist1:操作日志", "操作日志", "Qitalist1", 94, "您没有权限!", [] { WindowFit::showRestored(&LogForm()); })
      << act("Qitalist1:自动提醒", "自动提醒", "Qitalist1", 0, kNoRight, [] {
             // The list is out of reach while the reminders open, and usable again afterwards
             // whatever came of it.
             QListWidget* l = Form1().Qitalist1;
             l->setEnabled(false);
             // Right 93 is asked inside the action, so a refusal also passes the line that enables
             // the list again. With 93 in the row a refusal would end in run().
             if (checkRight(93)) openWindow(QStringLiteral("TTiXingorm"));
             l->setEnabled(true);
         });

    // Quick list. The presets name the filter boxes of the opened window; "run" is its query handler.
    const QVariantMap purchasePreset = {
        {"RzDateTimeEdit1", QStringLiteral("2001-01-01")}, {"RzDateTimeEdit2", QStringLiteral("2079-01-01")},
        {"RzComboBox2", kEmpty}, {"RzButtonEdit2", kEmpty}, {"RzComboBox3", kEmpty}, {"RzComboBox4", kEmpty},
        {"RzComboBox5", kEmpty}, {"RzComboBox1", kEmpty}, {"RzComboBox6", QStringLiteral("未清款")},
        {"run", QStringLiteral("SpeedButton1Click")}};
    // Sets the same fields as the purchase preset and YouxiaoCheck besides. The dates lie far
    // apart, from 2001 to 2079, so the period does not narrow the unpaid documents in everyday
    // use.
    const QVariantMap salesPreset = {
        {"RzComboBox6", QStringLiteral("未清款")}, {"RzComboBox1", kEmpty}, {"YouxiaoCheck", true},
        {"RzDateTimeEdit1", QStringLiteral("2001-01-01")}, {"RzDateTimeEdit2", QStringLiteral("2079-01-01")},
        {"RzComboBox2", kEmpty}, {"RzButtonEdit2", kEmpty}, {"RzComboBox3", kEmpty}, {"RzComboBox4", kEmpty},
        {"RzComboBox5", kEmpty}, {"run", QStringLiteral("SpeedButton1Click")}};
    // The settlement windows: "caption" is the window's title, Panel1 and Label15 captions, Label12
    // the keyword box.
    t << win("ListView1:未清款进货单列表", "未清款进货单列表", "ListView1", 2, "您没有权限!", "TJinHuoManger", purchasePreset)
      << win("ListView1:未清款进货单付款", "未清款进货单付款", "ListView1", 2, "您没有2权限!", "TGongyingJZ",
             {{"caption", QStringLiteral("供应商批量结帐")}, {"Panel1", QStringLiteral(" 供应商批量结帐")},
              {"Label15", QStringLiteral("0")}, {"Label12", kEmpty}})
      << win("ListView1:未清款销售单列表", "未清款销售单列表", "ListView1", 22, "您没有权限!", "TSales_Manger", salesPreset)
      << win("ListView1:未清款客户回款", "未清款客户回款", "ListView1", 24, "您没有权限!", "TKehuJZ_Form",
             {{"caption", QStringLiteral("往来客户批量结帐")}, {"Panel1", QStringLiteral(" 客户批量结帐")},
              {"Label15", QStringLiteral("0")}, {"Label12", kEmpty}})
      << win("ListView1:其他收支汇总表", "其他收支汇总表", "ListView1", 72, "您没有权限!", "TShouZhiManger.FlatButton11Click")
      << win("ListView1:其他收支明细表", "其他收支明细表", "ListView1", 72, "您没有权限!", "TShouZhiManger.FlatButton1Click")
      << call("ListView1:员工管理", "员工管理", "ListView1", 98, "您没有98号权限!", "N56Click")
      << call("ListView1:在线帮助", "在线帮助", "ListView1", 0, kNoRight, "N36Click")
      << call("ListView1:Renwold", "Renwold", "ListView1", 0, kNoRight, "N21Click");
    // Pairs of the caption in the quick list and the id of the report command behind it. The
    // shortcuts carry right 0 because the report rows ask for their own: "进货每月成本表" leads to
    // N126Click, which asks for 12.
    const std::pair<const char*, const char*> quickReports[] = {
        {"进货每月成本表", "N126Click"}, {"商品进货汇总表", "N124Click"}, {"商品进货排行榜", "N127Click"},
        {"供货单位汇总表", "N131Click"}, {"销售每日利润表", "N134Click"}, {"销售每月利润表", "N141Click"},
        {"销售明细利润表", "N31Click"},  {"销售单据利润表", "N42Click"},  {"商品销售汇总表", "N132Click"},
        {"热销商品排行榜", "N142Click"}, {"销售业绩排行榜", "N143Click"}, {"盘点明细汇总表", "N147Click"},
        {"调拨明细汇总表", "N153Click"}, {"拆装明细汇总表", "N135Click"}};
    for (const auto& [caption, handler] : quickReports) {
        // List name, colon and caption, the same form that runEntry() builds from a clicked item.
        // The QByteArray must live until call() has copied the text from its pointer.
        const QByteArray id = QByteArray("ListView1:") + caption;
        t << call(id.constData(), caption, QStringLiteral("ListView1"), 0, kNoRight, handler);
    }

    // Menu 期初设定(&A).
    t << call("N28Click", "【基础设置】", A, 91, "您没有91权限!", "FlatButton17Click")
      << win("N71Click", "【仓库名称设定】", A, 97, "您没有权限!", "TCangku")
      << act("N56Click", "【员工资料管理】", A, 98, "您没有98号权限!", [] { WindowFit::showRestored(&HumanManger()); })
      << call("N136Click", "【期初-批量新建商品】", A, 9, "您没有新建商品权限!", "N15Click")
      << act("N163Click", "【清空历史数据】", A, 91, "您没有91号权限!", [] { WindowFit::showRestored(&ClearHistory()); })
      << separator(A);
    // In these places the text after the last slash becomes the caption of the submenu, and the
    // text before it must be a menu that install() already has, here the top menu.
    const QString goods = A + QStringLiteral("/【商品资料类】下拉选项");
    const QString partners = A + QStringLiteral("/【往来单位类】下拉选项");
    const QString purchase = A + QStringLiteral("/【进货管理类】下拉选项");
    const QString sales = A + QStringLiteral("/【销售管理类】下拉选项");
    const QString stock = A + QStringLiteral("/【库存管理类】下拉选项");
    const QString money = A + QStringLiteral("/【财务管理类】下拉选项");
    const QString other = A + QStringLiteral("/【其他设定】");
    t << win("N49Click", "商品类别设定(重要)", goods, 97, "您没有权限!", "TLeibie_Form")
      << win("N50Click", "品名设定", goods, 91, "您没有91权限!", "TPinMing_Form")
      << win("N62Click", "款式设定", goods, 91, "您没有91权限!", "TKuanshiForm");
    // The list editor on one category of 属性设置表.
    const struct {
        // Points at one of the place strings above; those are locals of build() and outlive the
        // loop that reads them.
        const QString* place;
        const char* id;
        const char* caption;
        // The category handed to TypeForm. It can differ from the caption: "客户批量结帐备注" opens
        // "客户余额明细账备注", so a change of caption must not be carried over to it.
        const char* category;
    } lists[] = {
        {&goods, "N53Click", "规格设定", "规格"},           {&goods, "N74Click", "单位设定", "单位"},
        {&goods, "N75Click", "质保期设定", "质保期"},       {&goods, "N78Click", "品牌设定", "品牌"},
        {&goods, "N77Click", "产地设定", "产地"},           {&goods, "N76Click", "商品备注设定", "备注"},
        {&goods, "N156Click", "颜色设定", "颜色"},          {&goods, "N158Click", "尺码设定", "尺码"},
        {&partners, "N87Click", "客户类型", "客户类型"},    {&partners, "N88Click", "客户区域", "客户区域"},
        {&partners, "N89Click", "客户地址", "客户地址"},    {&partners, "N90Click", "客户备注", "客户备注"},
        {&partners, "N91Click", "客户兴趣爱好", "客户兴趣爱好"},
        {&purchase, "N80Click", "进货单附加说明", "进货单附加说明"}, {&purchase, "N81Click", "进货单摘要", "进货单摘要"},
        {&purchase, "N25Click", "进货单备注行", "进货单备注行"},
        {&purchase, "N14Click", "供应商余额明细账备注", "供应商余额明细账备注"},
        {&sales, "N82Click", "销售单附加说明", "销售单附加说明"}, {&sales, "N83Click", "销售单摘要", "销售单摘要"},
        {&sales, "N84Click", "销售单备注行", "销售单备注行"},     {&sales, "N22Click", "客户批量结帐备注", "客户余额明细账备注"},
        {&sales, "N92Click", "积分备注说明", "积分明细备注"},     {&sales, "N149Click", "发运方式", "发运方式"},
        {&sales, "N166Click", "售后服务内容", "服务内容"},        {&sales, "N167Click", "售后服务结果", "服务结果"},
        {&stock, "N97Click", "拆装说明", "拆装说明"},            {&stock, "N43Click", "调拨单调拨原因", "调拨原因"},
        {&stock, "N44Click", "调拨单附加说明", "调拨单附加说明"}, {&stock, "N98Click", "盘点类别", "盘点类别"},
        {&stock, "N99Click", "盘点概况", "盘点概况"},            {&stock, "N100Click", "盘点方法", "盘点方法"},
        {&money, "N102Click", "收支单类别", "收支单类别"},        {&money, "N103Click", "收支单单位", "收支单位"},
        {&money, "N104Click", "收支单费用名称", "收支单费用名称"}, {&money, "N105Click", "收支单附加说明", "收支单附加说明"},
        {&money, "N107Click", "收支单摘要", "收支单摘要"},        {&money, "N106Click", "收支单费用备注", "收支单费用备注"},
        {&money, "N108Click", "固定资产名称", "资产名称"},        {&money, "N110Click", "固定资产保修信息", "保修信息"},
        {&money, "N111Click", "固定资产厂家名称", "厂家名称"},    {&money, "N112Click", "固定资产单位", "资产单位"},
        {&money, "N113Click", "固定资产备注", "资产备注"},
    };
    for (const auto& l : lists) {
        // Captured by value, because the command runs long after this local array has gone.
        const QString category = QString::fromUtf8(l.category);
        t << act(l.id, l.caption, *l.place, 91, "您没有91权限!", [category] { TypeForm().open(category); });
    }
    // Static, unlike the list above: the actions keep pointers into this array, which must stay
    // valid as long as the command table does.
    static const Rename renames[] = {
        {"N161Click", "进货单自定义1", "进货单自定义名称1", &MainState::PurchaseField1Caption, "请输入新的进货单自定义名称1", false},
        {"N211Click", "进货单自定义2", "进货单自定义名称2", &MainState::PurchaseField2Caption, "请输入新的进货单自定义名称2", false},
        {"N310Click", "进货单自定义3", "进货单自定义名称3", &MainState::PurchaseField3Caption, "请输入新的进货单自定义名称3", false},
        {"N162Click", "进货单附加说明改名称", "进货单附加说明名称", &MainState::NoteCaption, "请输入新的进货单附加说明名称", false},
        {"N109Click", "设定单价名称", "单价设定", &MainState::RetailPriceCaption, "请输入新的单价名称", true},
        {"N116Click", "设定批发价名称", "批发价设定", &MainState::WholesalePriceCaption, "请输入新的批发价名称", true},
        {"N118Click", "设定会员价名称", "会员价设定", &MainState::MemberPriceCaption, "请输入新的会员价名称", true},
        {"N120Click", "设定品名名称", "品名设定", &MainState::NameCaption, "请输入新的品名名称", false},
        {"N121Click", "设定规格名称", "规格设定", &MainState::SpecCaption, "请输入新的规格名称", false},
        {"N168Click", "设定品牌名称", "品牌设定", &MainState::BrandCaption, "请输入新的品牌名称", false},
        {"N122Click", "设定商品备注名称", "备注设定", &MainState::RemarkCaption, "请输入新的商品备注名称", false},
        {"N65Click", "设定颜色名称", "颜色设定", &MainState::ColourCaption, "请输入新的颜色名称", false},
        {"N66Click", "设定尺码名称", "尺码设定", &MainState::SizeCaption, "请输入新的尺码名称", false},
        {"N67Click", "设定条码名称", "条码设定", &MainState::BarcodeCaption, "请输入新的条码名称", false},
        {"N68Click", "设定备注行二名称", "备注行二设定", &MainState::Remark2Caption, "请输入新的备注行二名称", false},
        {"N69Click", "设定批次名称", "批次设定", &MainState::BatchCaption, "请输入新的批次名称", false},
    };
    // The first four sit in the purchase submenu, the others under 【其他设定】.
    for (int i = 0; i < int(std::size(renames)); ++i) {
        // The submenu follows from the position. A row inserted before index 4 would push
        // N162Click from index 3 to 4, and so out of the purchase submenu, unless the limit below
        // changes with it.
        const Rename* rp = &renames[i];
        t << act(rp->id, rp->caption, i < 4 ? purchase : other, 91, "您没有91权限!", [rp] { renameCaption(*rp); });
    }
    const QString attendance = A + QStringLiteral("/考勤功能");
    t << separator(A) << act("N210", "客户账号", A, 0, kNoRight, [] {})
      << act("N26Click", "已登记上班(&B)", attendance, 0, kNoRight, [] { StartupJobs::clockIn(Db::main(), st().CurrentUser); })
      // Reports are registered under the handler that launches them.
      << win("N35Click", "下班结算记录(&S)", attendance, 75, "您没有75号权限!", "N35Click")
      << win("N4Click", "上班记录", attendance, 0, kNoRight, "N4Click")
      << act("N2Click", "更改用户密码", A, 0, kNoRight, [] { WindowFit::showRestored(&ChangePWSForm()); })
      << separator(A) << act("N9Click", "退出系统(&O)", A, 0, kNoRight, signOff);

    // Menu 常用功能(&C).
    const QString excel = C + QStringLiteral("/批量粘贴EXCEL数据");
    // Where a menu item repeats a tool button it calls that button's command, so target and
    // presets are kept in one row. "往来单位管理(&W)" gets its emptied filter boxes from
    // FlatButton16Click in this way.
    t << call("N55Click", "营业分析(&Y)", C, 75, "您没有75权限!", "FlatButton7Click")
      << win("N146Click", "会员管理(H)", C, 30, "您没有30号权限!", "TMemberForm")
      << call("N30Click", "往来单位管理(&W)", C, 30, "您没有30号权限!", "FlatButton16Click")
      << call("N164Click", "查看库存不足商品", C, 0, kNoRight, "SpeedButton1Click")
      << act("N29Click", "查看商品图片文件夹(&L)", C, 0, kNoRight, openPictureFolder)
      << win("N15Click", "批量新建商品", excel, 9, "您没有新建商品权限!", "TAdd_product3")
      << win("N16Click", "批量新增往来单位", excel, 29, "您没有29号权限!", "TKehu_EXCEL_Form")
      << win("N24Click", "批量新建固定资产", excel, 91, "您没有91权限!", "TQCGuDing")
      << win("N169Click", "批量粘贴客户区域", excel, 91, "您没有91权限!", "TKehuQuyuEXCEL")
      << separator(C)
      // The settings window's "手动 备份".
      << win("N72Click", "手动备份数据库(&B)", C, 0, kNoRight, "TSysSetForm.FlatButton4Click")
      << act("N70Click", "Rewinna库(&K)", C, 91, "您没有权限!", startRestoreTool)
      << act("N54Click", "计算器", C, 0, kNoRight, startCalculator);
    // The online shop's order import.
    t << win("TaobaoClick", "淘宝网店数据管理", C, 21, "您没有权限!", "TTaobao_Form");

    // Menu 常用报表(&D): each report is registered under its handler name.
    const QString profit = D + QStringLiteral("/销售利润相关报表");
    const QString monthly = D + QStringLiteral("/月度分析类报表");
    // The row data of a report. The pointers need not outlive build(), since win() turns the texts
    // into QStrings at once.
    struct Report {
        const QString* place;
        // Serves twice: as the command id and as the key under which openWindow() looks for the
        // report.
        const char* id;
        const char* caption;
        // Number of the right that run() asks for before the report opens; 0 asks for none.
        int right;
        const char* refusal;
    };
    const Report reports[] = {
        {&D, "N126Click", "进货每月成本表", 12, "没有12号权限"},   {&D, "N129Click", "进货每日成本表", 12, "没有12号权限"},
        {&D, "N124Click", "商品进货汇总表", 12, "没有12号权限"},   {&D, "N127Click", "商品进货排行榜", 12, "没有12号权限"},
        {&D, "N130Click", "进货品牌汇总表", 12, "没有12号权限"},   {&D, "N131Click", "供货单位汇总表", 12, "没有12号权限"},
        {&D, "N37Click", "进货返点汇总表", 12, "没有12号权限"},    {&D, "N142Click", "热销商品排行榜", 36, ""},
        {&D, "N143Click", "销售业绩排行榜", 35, ""},
        {&profit, "N134Click", "销售每日利润表", 35, "没有35号权限"}, {&profit, "N141Click", "销售每月利润表", 35, "没有35号权限"},
        {&profit, "N31Click", "销售明细利润表", 35, "没有35号权限"},  {&profit, "N42Click", "销售单据利润表", 35, "没有35号权限"},
        {&D, "N132Click", "商品销售汇总表", 36, ""},              {&D, "N137Click", "收银付款方式汇总表", 36, ""},
    };
    // The id is passed again as the target. Renaming an id therefore also changes the key under
    // which the report has to be registered.
    for (const auto& r : reports) t << win(r.id, r.caption, *r.place, r.right, r.refusal, r.id);
    // Leads to the row in the attendance submenu. Right 36 is asked here and 75 there, so the user
    // needs both for this item. It stands between the two loops to keep its place on the menu.
    t << call("N138Click", "收银下班结算记录表", D, 36, "", "N35Click");
    // Rows that follow the settlement item. The first of them creates the monthly submenu, which
    // therefore sits below the items added so far.
    const Report reports2[] = {
        {&monthly, "N46Click", "月度新增客户表", 36, ""},        {&monthly, "N160Click", "月度销售情况表", 35, "没有35号权限"},
        {&monthly, "N61Click", "月度消费单数统计表", 36, ""},    {&monthly, "N48Click", "客户类型人数汇总表", 36, ""},
        {&monthly, "N52Click", "客户区域人数汇总表", 36, ""},    {&D, "N154Click", "销售赠品明细表", 36, ""},
        {&D, "N145Click", "销售类别汇总表", 36, ""},             {&D, "N144Click", "销售品牌汇总表", 36, ""},
        {&D, "N139Click", "销售品名汇总表", 36, ""},             {&D, "N155Click", "盘盈盘亏汇总表", 57, "您没有57号权限!"},
        {&D, "N147Click", "盘点明细汇总表", 57, "您没有57号权限!"}, {&D, "N153Click", "调拨明细汇总表", 60, "您没有60号权限!"},
        {&D, "N135Click", "拆装明细汇总表", 54, "您没有54号权限!"}, {&D, "N150Click", "其他收支汇总表", 0, ""},
        {&D, "N152Click", "其他收支明细表", 0, ""},
    };
    for (const auto& r : reports2) t << win(r.id, r.caption, *r.place, r.right, r.refusal, r.id);

    // Menu 帮助(&E).
    t << act("N47", "如何开始第一步(&H)", E, 0, kNoRight, [] {})
      << act("N23Click", "访问官方网站(&F)", E, 0, kNoRight,
             [] { openWeb(st().OemWebAddress.isEmpty() ? vendorAddress() : st().OemWebAddress); })
      // Starts the updater (registered by the program starts under this handler name).
      << win("N21Click", "更新软件主程序(&C)", E, 0, kNoRight, "N21Click")
      << act("N41Click", "更新调整数据库", E, 91, "您没有91权限!", [] { Form1().N41Click(); })
      // The technician's check of the kept stock figures against the documents.
      << act("StockCheckClick", "核对库存数", E, 91, "您没有91权限!", [] {
             // The action runs from a Qt signal, and an exception must not travel out through Qt's
             // event handling, so the DbError ends here as a message.
             try {
                 const Stock::CheckResult r = Stock::checkKept(Db::main(), st().CurrentUser);
                 Msg::info(r.text);
             } catch (const DbError& e) {
                 Msg::error(QStringLiteral("核对库存数出错。\n") + e.message());
             }
         })
      << act("N36Click", "查看在线帮助", E, 0, kNoRight, [] {
             const QString v = vendorAddress();
             // With an empty address only the bare path would be left, so nothing is opened.
             // Otherwise the path is joined straight to the address, which must therefore not end
             // in a slash if a double one is to be avoided.
             if (!v.isEmpty()) openWeb(v + QStringLiteral("/ambqvm_help"));
         })
      << separator(E) << act("N8Cancel", "取消(&Q)", E, 0, kNoRight, [] {});

    // Tray menu (built by the main window with its own handlers).
    t << act("MenuItem3Click", "显示软件界面", "tray", 0, kNoRight, [] { Form1().MenuItem3Click(); })
      << act("N58Click", "最小化", "tray", 0, kNoRight, [] { Form1().N58Click(); })
      << act("MenuItem7Click", "退出软件", "tray", 0, kNoRight, [] { Form1().MenuItem7Click(); });
    return t;
}

// Menu items by command id, filled by install(). The QPointer turns null when the menu bar deletes
// an item, so action() then gives null and not a stale pointer.
QHash<QString, QPointer<QAction>>& actions() {
    static QHash<QString, QPointer<QAction>> a;
    return a;
}

// Double click and right-button release on the banner picture.
class BannerFilter : public QObject {
public:
    using QObject::QObject;
    // A double click leads to choosing the picture and the release of the right button to clearing
    // it. The event is watched but not consumed: QObject::eventFilter() returns false, so the
    // picture still receives it.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick) run(QStringLiteral("Image1DblClick"));
        else if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
            run(QStringLiteral("Image1MouseUp"));
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

// Built at the first call and constant afterwards, so pointers from find() and references taken
// from the list stay valid for the rest of the run.
const QList<Command>& all() {
    static const QList<Command> t = build();
    return t;
}

// Gives null for an unknown id. The index is made once from the finished table and holds
// positions. Ids have to be unique: of two rows with the same id, insert() would keep the later
// one.
const Command* find(const QString& id) {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < all().size(); ++i)
            if (!all().at(i).id.isEmpty()) h.insert(all().at(i).id, i);
        return h;
    }();
    const auto it = index.constFind(id);
    return it == index.constEnd() ? nullptr : &all().at(*it);
}

// False means an unknown id or a refused right. True says that the row was found and permitted,
// not that its work succeeded: a rename the user cancels still gives true.
bool run(const QString& id) {
    const Command* c = find(id);
    if (!c) return false;
    // The order of the test matters: with right 0 checkRight() is not called at all.
    if (c->right > 0 && !checkRight(c->right, c->refusal)) return false;
    // An action takes precedence; the target is looked at only when there is none.
    if (c->action) c->action();
    else if (!c->target.isEmpty()) openWindow(c->target, c->args);
    return true;
}

// "KucunList1" and "调拨明细" give the id "KucunList1:调拨明细". The list's object name and the item's
// text must match the table exactly; otherwise run() finds nothing and returns false.
bool runEntry(const QString& list, const QString& caption) { return run(list + QLatin1Char(':') + caption); }

QString notAvailableText() { return QStringLiteral("此功能在本版本中暂未提供。"); }

// When the registry reports that it could not open the key, the user gets a message, so the click
// does not end in silence.
void openWindow(const QString& key, const QVariantMap& args) {
    if (!WindowRegistry::open(key, args)) Msg::info(notAvailableText());
}

// Gives null before install() and for commands without a menu item, such as the tool buttons, so
// the result has to be tested before use.
QAction* action(const QString& id) { return actions().value(id).data(); }

// Takes effect with the next desktop command, because shell() is asked anew at each use. The hooks
// are replaced as a set, so the new Shell should fill all of them.
void setShell(const Shell& s) { shell() = s; }
void resetShell() { shell() = defaultShell(); }

// To be called once for a main window. The menu bar and the action table are emptied first, but
// the connections of buttons and lists and the banner filter are added to what is there, so a
// second call would make one click run a command twice.
void install(TForm1& f) {
    QMenuBar* bar = f.menuBar();
    bar->clear();
    actions().clear();
    QHash<QString, QMenu*> menus;
    // The top menus go in before any row is read, so that they have a fixed order and menuFor()
    // finds them as parents.
    for (const QString& top : {A, C, D, E}) menus.insert(top, bar->addMenu(top.mid(5)));
    // Finds the menu of a place or creates it at its first use. For the place ending in "/考勤功能"
    // the text before the last slash gives the parent and the rest the caption. The parent must
    // already be in menus: a submenu inside a submenu needs an earlier row that sits in the outer
    // one.
    const auto menuFor = [&](const QString& place) {
        if (QMenu* m = menus.value(place)) return m;
        const int slash = place.lastIndexOf(QLatin1Char('/'));
        QMenu* parent = menus.value(place.left(slash));
        QMenu* m = parent->addMenu(place.mid(slash + 1));
        menus.insert(place, m);
        return m;
    };
    for (const Command& c : all()) {
        // Tool, status, banner, tray and list rows are no menu items and are passed over here.
        if (!c.place.startsWith(QLatin1String("menu:"))) continue;
        QMenu* m = menuFor(c.place);
        if (c.id.isEmpty()) {
            m->addSeparator();
            continue;
        }
        QAction* a = m->addAction(c.caption);
        // The lambda keeps the id and not the row, so a click goes through run() with its check of
        // the right.
        const QString id = c.id;
        QObject::connect(a, &QAction::triggered, &f, [id] { run(id); });
        actions().insert(id, a);
    }
    // Clock-in runs from the start-up jobs; the menu only shows it.
    if (QAction* a = action(QStringLiteral("N26Click"))) a->setEnabled(false);
    // Must come after the loop, which fills the table that action() reads.
    f.N36 = action(QStringLiteral("N36Click"));
    f.N41 = action(QStringLiteral("N41Click"));

    for (const Command& c : all()) {
        if (c.place != QLatin1String("tool")) continue;
        // chopped(5) takes "Click" off the id: "FlatButton6Click" looks for the button
        // "FlatButton6". value() gives null for a name the window does not have, and that row then
        // stays unconnected.
        if (QPushButton* b = f.toolButtons.value(c.id.chopped(5))) {
            const QString id = c.id;
            QObject::connect(b, &QPushButton::clicked, &f, [id] { run(id); });
        }
    }
    for (QListWidget* l : {f.JinhuoList1, f.SalesList1, f.KucunList1, f.CaiwuList1, f.Qitalist1, f.ListView1}) {
        // The name is read once here and kept by the lambda, so the object names must be set
        // before install() runs.
        const QString name = l->objectName();
        QObject::connect(l, &QListWidget::itemClicked, &f,
                         [name](QListWidgetItem* item) { if (item) runEntry(name, item->text()); });
    }
    // The summary panel and the banner button are neither in toolButtons nor in the lists above,
    // so they are tied to their commands one by one.
    QObject::connect(f.Panel6, &SummaryPanel::lowStockClicked, &f, [] { run(QStringLiteral("SpeedButton1Click")); });
    QObject::connect(f.RzBitBtn1, &QPushButton::clicked, &f, [] { run(QStringLiteral("RzBitBtn1Click")); });
    // Image2 is the parent of the filter and deletes it when it is destroyed itself.
    f.Image2->installEventFilter(new BannerFilter(f.Image2));
}

}  // namespace Commands
