/*
 * Re-saves an opened sales order, serves its payments panel, copies it into the new order window
 * and prints it. Saving checks the grid lines, then the boxes, stops at the first bad one with a
 * message, and hands both to Sales::resave under number_. Copying drives the new order window
 * through that window's own handlers, so the order of the steps matters. Printing takes the grid
 * as its model and asks printValue for named values, or builds plain receipt bytes for a port. All
 * of it works on the lines and boxes as they stand on screen.
 */
#include "backoffice/sales/sales_dan_look.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_selectpro.h"
#include "common/db.h"
#include "common/documents/sales.h"
#include "common/documents/salespayments.h"
#include "common/documents/salespricing.h"
#include "common/listvalues.h"
#include "common/search/partnersearch.h"
#include "common/devices.h"
#include "common/documents/salesprint.h"
#include "common/partners.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/report.h"
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "backoffice/sales/sales_dan_look_p.h"
#include "backoffice/sales/salesheader.h"

using SalesPricing::shortText;
using namespace SalesDanLookParts;

// ---- re-saving, payments, returns and copies, printing ----

bool TSales_Dan_Look::FlatButton2Click() {
    if (!editing_) return false;
    recompute();
    // Pairs of field and message, tried in this order on each line, so the first blank field of
    // the first incomplete line decides what the user reads.
    static const char* required[][2] = {{"shuliang", "数量不能为空！"},    {"zhekou", "折扣不能为空！"},
                                        {"jinjia", "进价不能为空！"},      {"danjia", "单价不能为空！"},
                                        {"shijia", "实收单价不能为空！"},  {"pifajia", "批发价不能为空！"},
                                        {"huiyuanjia", "会员价不能为空！"}, {"fzxishu", "单位系数不能为空！"}};
    QList<Sales::LineRow> rows;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const QVariantMap row = MemTableEh1->rowMap(r);
        // A row left entirely empty is not a line.
        if (row.value(QStringLiteral("商品编号")).toString().trimmed().isEmpty() &&
            row.value(QStringLiteral("shuliang")).toDouble() == 0)
            continue;
        // Only blank text is refused; a quantity or price of 0 reads as "0" and passes. A line
        // with a quantity but no 商品编号 also passes here and is answered by BlankProduct from
        // Sales::resave.
        for (const auto& f : required)
            if (row.value(QString::fromUtf8(f[0])).toString().trimmed().isEmpty()) {
                Msg::warn(QString::fromUtf8(f[1]));
                return false;
            }
        rows << row;
    }
    // Blank amounts are stopped before the boxes are read as numbers, so the user has to type a 0
    // on purpose.
    if (DBNumberEditEh2->text().trimmed().isEmpty()) {
        Msg::warn(QStringLiteral("本次总额不能为空，请输入为0"));
        return false;
    }
    if (RzNumericEdit3->text().trimmed().isEmpty()) {
        Msg::warn(QStringLiteral("已付金额不能为空，请输入为0"));
        return false;
    }
    if (!RzDateTimeEdit1->date().isValid()) {
        Msg::warn(QStringLiteral("日期错误，请重新选择！"));
        return false;
    }
    if (FlatEdit1->text().trimmed().isEmpty()) {
        Msg::warn(QStringLiteral("运费不能为空，请输入为0"));
        return false;
    }
    // Tells the shared SalesHeader code which box of this window holds which header value; the new
    // order window fills the same struct with its own boxes. Designated initializers must stay in
    // the order in which the struct declares its members.
    const SalesHeader::Boxes boxes{
        .date = RzDateTimeEdit1, .customerName = FlatComboBox3, .customerCode = FlatComboBox1, .address = RzEdit1,
        .phone = FlatDBEdit2, .contact = RzEdit2, .salesman = RzComboBox2, .warehouse = FlatComboBox2,
        .account = FlatEdit7, .note = RzComboBox1, .summary = edit1, .shipping = RzComboBox4, .priceType = JiaLabel,
        .freight = FlatEdit1, .discount = RzNumericEdit4, .paid = RzNumericEdit3, .valid = RzCheckBox1};
    if (const QString bad = SalesHeader::amountRefusal(boxes); !bad.isEmpty()) {
        Msg::warn(bad);
        return false;
    }
    if (!Msg::okCancel(QStringLiteral("本次总额为：") + DBNumberEditEh2->text() + QStringLiteral(" ,确认修改吗？"),
                       QStringLiteral("提示")))
        return false;

    Sales::Header h = SalesHeader::read(boxes);
    // Boxes carries neither number nor total, so both are set here. The number is that of the
    // opened order, not something typed.
    h.number = number_;
    h.total = total();
    const MainState& s = state();
    Sales::ResaveOutcome out;
    try {
        out = Sales::resave(Db::main(), h, rows, {s.CurrentUser, s.RetailPriceCaption, 4, 0});
    } catch (const DbError& e) {
        // Returning before close() keeps the window and the edits, so the user can try again.
        Msg::error(QStringLiteral("修改销售单失败，销售单没有改变，请重试。\n") + e.message());
        return false;
    }
    // Each refusal also leaves the window open for a correction; only Saved goes on to close it
    // and return true.
    switch (out.result) {
    case Sales::ResaveResult::UnknownCustomer:
        Msg::warn(QStringLiteral("查不到这个客户名称，请更改。"));
        return false;
    case Sales::ResaveResult::BlankProduct:
        Msg::warn(QStringLiteral("商品编号不能为空，请选择商品。"));
        return false;
    case Sales::ResaveResult::NoOrder:
        Msg::warn(QStringLiteral("找不到这张销售单，单号：") + number_);
        return false;
    case Sales::ResaveResult::Saved: break;
    }
    Msg::info(QStringLiteral("修改销售单成功，请稍候3-5秒再刷新查看"));
    close();
    return true;
}

// Payments of the order under the customer's code; paying what is still owed settles the order.
void TSales_Dan_Look::connectPayments() {
    // The callbacks read number_ and the boxes when they are called, not when they are connected,
    // so opening another order in this window needs no new connection.
    DocPaymentsPanel& p = *PaymentPanel;
    p.read = [this] { return SalesPayments::list(Db::main(), FlatComboBox1->text(), number_); };
    // The order's total and paid amount go along as they are on screen at this moment, next to the
    // amount of the new payment.
    p.add = [this](double amount) {
        const MainState& s = state();
        SalesPayments::add(Db::main(), {number_, FlatComboBox1->text(), FlatComboBox3->currentText(), FlatEdit7->currentText(),
                                        total(), num(RzNumericEdit3)},
                           amount, s.CurrentUser, s.UserDepartment);
    };
    p.change = [this](qint64 id, double amount) { SalesPayments::change(Db::main(), id, amount, number_, state().CurrentUser); };
    p.remove = [this](qint64 id) { SalesPayments::remove(Db::main(), id, number_, state().CurrentUser); };
}

void TSales_Dan_Look::ToolButton11Click() { copyInto(true); }
void TSales_Dan_Look::ToolButton10Click() { copyInto(false); }

void TSales_Dan_Look::copyInto(bool asReturn) {
    // A return needs the posted box checked; a plain copy is allowed either way.
    if (asReturn && !RzCheckBox1->isChecked()) {
        Msg::warn(QStringLiteral("未过账的销售单不能退货！"));
        return;
    }
    if (MemTableEh1->isEmpty()) return;
    QList<QVariantMap> rows;
    for (int r = 0; r < MemTableEh1->count(); ++r) rows << MemTableEh1->rowMap(r);
    TSales_Dan& d = Sales_Dan();
    // A return first runs the handler that finishSaved also ends with, so it starts from the state
    // the window has after a save. A copy skips this and adds its lines to the window as it
    // stands.
    if (asReturn) d.ToolButton2Click();
    WindowFit::showRestored(&d);
    // The same box name can mean different things in the two windows: account is FlatEdit7 here
    // and FlatComboBox6 there, and DBNumberEditEh2 is the order total here but the freight there.
    // Compare the two Boxes lists before changing a pair.
    setBox(d.FlatComboBox6, FlatEdit7->currentText());
    setBox(d.FlatComboBox4, RzComboBox1->currentText());
    setBox(d.edit1, edit1->currentText());
    d.DBNumberEditEh2->setText(FlatEdit1->text());
    setBox(d.FlatComboBox5, RzComboBox2->currentText());
    setBox(d.FlatComboBox2, FlatComboBox2->currentText());
    for (const QVariantMap& l : SalesView::copiedLines(rows, asReturn)) d.MemTableEh1->appendByFieldName(l);
    d.RzButtonEdit1->setText(FlatComboBox3->currentText());
    // The flag is set on both windows before the customer lookup and cleared on both after it, so
    // a later lookup by the user is not taken for part of a copy.
    CopyFlag = QStringLiteral("已点击");
    d.CopyFlag = CopyFlag;
    d.RzButtonEdit1ButtonClick();
    // The customer is taken without asking only when the name finds exactly one. With none, or
    // with two of the same name, nothing is picked.
    const bool picked = d.customers->count() == 1;
    if (picked) d.DBGridEh2DblClick();
    d.CopyFlag.clear();
    CopyFlag.clear();
    // A return starts with nothing paid: the returned order's payment is money already taken.
    if (asReturn) d.text2->setText(QStringLiteral("0"));
    if (!asReturn && !picked) {
        // Label6 is the balance that the new order's header() reads, so an order without a picked
        // customer starts from 0. Label1, the points, is filled only when blank.
        d.Label6->setText(QStringLiteral("0"));
        if (d.Label1->text().isEmpty()) d.Label1->setText(QStringLiteral("0"));
        Msg::warn(QStringLiteral("找不到此客户资料，请重新选择购货单位"));
    }
    // Called last, when lines, freight, customer and paid amount are all in place.
    d.linesChanged();
    close();
}

// ---- printing ----

void TSales_Dan_Look::printOrder() {
    if (!state().hasRight(26)) return;
    DBGridEh1->refreshFooter();
    Report::Document doc = Report::Document::open(QStringLiteral("销售单格式"), ComboBox1->currentText());
    doc.setModel(MemTableEh1);
    // The template asks for its values by name, and each name is answered by printValue from the
    // boxes of this window.
    doc.setVariables([this](const QString& n) { return printValue(n); });
    Report::PrintOptions o;
    o.askPrinter = state().opt.OptAskPrinter;
    doc.print(o);
}

void TSales_Dan_Look::previewOrder() {
    if (!state().hasRight(26)) return;
    DBGridEh1->refreshFooter();
    Report::Document doc = Report::Document::open(QStringLiteral("销售单格式"), ComboBox1->currentText());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return printValue(n); });
    doc.preview(this);
}

void TSales_Dan_Look::FlatButton1Click() {
    const MainState& s = state();
    if (!s.hasRight(26)) return;
    // The receipt has two routes: a report template like the full order, or plain bytes written
    // straight to the receipt port.
    if (s.opt.OptDefaultPrinter) {
        Report::Document doc = Report::Document::open(QStringLiteral("销售单格式"), s.PosReceiptTemplate);
        doc.setModel(MemTableEh1);
        doc.setVariables([this](const QString& n) { return printValue(n); });
        Report::PrintOptions o;
        o.askPrinter = s.opt.OptAskPrinter;
        doc.print(o);
    } else {
        SalesView::Receipt r;
        r.date = RzDateTimeEdit1->text();
        r.number = number_;
        r.totalText = QStringLiteral("￥") + shortText(total());
        r.printedAt = Clock::nowText();
        for (int i = 0; i < MemTableEh1->count(); ++i) {
            const auto v = [&](const char* f) { return MemTableEh1->value(i, QString::fromUtf8(f)); };
            r.lines << SalesView::ReceiptLine{v("pinming").toString(), v("guige").toString(), v("danwei").toString(),
                                              v("shuliang").toDouble(), v("shijia").toDouble(), v("xiaoji").toDouble()};
        }
        const QByteArray bytes = SalesView::receiptBytes(r);
        // The tests run left to right and stop at the first failure: an empty path is never
        // opened, and a partial write counts as a failure too. All three give the same message.
        QFile port(Devices::devicePath(s.ReceiptPrinterPort));
        if (Devices::devicePath(s.ReceiptPrinterPort).isEmpty() || !Devices::openPort(port) ||
            port.write(bytes) != bytes.size())
            Msg::warn(QStringLiteral("打印出错，无法打印小票!"));
        port.close();
    }
    // Runs after either route, and also when the receipt could not be written. The port has been
    // closed by then, which matters because the drawer is opened through the same port setting.
    if (s.opt.OptDrawerAfterReceipt) Devices::openMoneyBox(s.ReceiptPrinterPort, s.DrawerCommand);
}

QVariant TSales_Dan_Look::printValue(const QString& n) const {
    const MainState& s = state();
    const QString code = FlatComboBox1->text();
    // True when the requested name is one of those listed; several template names can share one
    // value, and the first matching group below wins.
    const auto is = [&n](std::initializer_list<const char*> names) {
        for (const char* x : names)
            if (n == QString::fromUtf8(x)) return true;
        return false;
    };
    // Adds up one column over all lines and rounds the sum to 4 decimals.
    const auto footer = [this](const char* f) {
        double sum = 0;
        for (int r = 0; r < MemTableEh1->count(); ++r) sum += MemTableEh1->value(r, QString::fromUtf8(f)).toDouble();
        return SalesPricing::rounded(sum, 4);
    };
    const double T = total(), P = num(RzNumericEdit3);
    // The customer's figures, as the register and the entry window show them; 0 when unreadable.
    const auto figure = [](const std::function<double()>& f) {
        try {
            return f();
        } catch (const DbError&) {
            return 0.0;
        }
    };
    if (is({"单号"})) return number_;
    if (is({"日期"})) return RzDateTimeEdit1->text();
    if (is({"卡号", "客户编号", "会员卡"})) return code;
    if (is({"积分"}))
        return shortText(figure([&] { return PartnerPoints::shown(Db::main(), code, s.MemberPointsRate); }));
    if (is({"发运方式"})) return RzComboBox4->currentText();
    // Names that have no figure in this window print as empty text, unlike an unknown name, which
    // falls through to the invalid value at the end.
    if (is({"顶部文字", "底部文字", "总折", "折扣", "付款日期", "原价总额", "累计积分", "余额", "剩余余额"})) return QString();
    if (is({"购买单位", "客户名称"})) return FlatComboBox3->currentText();
    if (is({"发货仓库"})) return FlatComboBox2->currentText();
    if (is({"客户地址"})) return RzEdit1->text();
    if (is({"联系方式"})) return FlatDBEdit2->text();
    if (is({"联系人"})) return RzEdit2->text();
    if (is({"业务员"})) return RzComboBox2->currentText();
    if (is({"收款账户", "付款方式"})) return FlatEdit7->currentText();
    if (is({"已付金额", "本次支付"})) return P;
    if (is({"应付总额", "应找金额", "客户支付", "找零"})) return QStringLiteral("0");
    // Subtracts text2, while 欠款余额 below subtracts the paid box. With a total of 100, a text2 of 30
    // gives 70 here whatever the paid box holds.
    if (is({"未付金额"})) return SalesPricing::rounded(T - num(text2), 4);
    if (is({"大写金额"})) return MaxtoMin(T);
    if (is({"公司名称"})) return s.CompanyName;
    if (is({"公司地址"})) return s.CompanyUrl;
    if (is({"公司电话"})) return s.CompanyPhone;
    if (is({"公司备注"})) return QStringLiteral("无");
    // Line subtotals minus list price subtotals, so goods listed at 100 and sold for 90 give -10.
    if (is({"优惠"})) return SalesPricing::rounded(footer("xiaoji") - footer("yuanxiaoji"), 4);
    if (is({"实际优惠", "优惠金额"})) return num(RzNumericEdit4);
    if (is({"本次总额", "实收总额", "应收金额"})) return DBNumberEditEh2->text();
    if (is({"欠款余额"})) return SalesPricing::rounded(T - P, 4);
    if (is({"往来余额", "欠款总额"}))
        return shortText(figure([&] { return PartnerBalance::customer(Db::main(), code); }));
    if (is({"附加说明"})) return RzComboBox1->currentText();
    if (is({"摘要"})) return edit1->currentText();
    if (is({"运费"})) return FlatEdit1->text();
    if (is({"操作员"})) return RzComboBox3->text();
    if (is({"数量", "件数"})) return shortText(footer("shuliang"));
    if (is({"单价小计"})) return shortText(footer("xiaoji"));
    if (is({"原价小计"})) return shortText(footer("yuanxiaoji"));
    // Total times the member rate: 100 at a rate of 0.5 gives 50.
    if (is({"本次积分"})) return SalesPricing::rounded(T * s.MemberPointsRate, 4);
    if (is({"客户类型"})) return JiaLabel->text();
    if (is({"累计消费"})) return std::round(figure([&] { return Sales::customerSpent(Db::main(), code); }));
    return {};
}

void TSales_Dan_Look::ToolButton6Click() {
    if (!state().hasRight(35)) {
        Msg::warn(QStringLiteral("没有35号权限"));
        return;
    }
    const double d = num(RzNumericEdit4);
    // Rewrites the total box as line sum less discount, so 200 with a discount of 20 shows 180. A
    // negative discount leaves the box alone.
    if (d >= 0) DBNumberEditEh2->setText(shortText(lineSum() - d));
    // Cost is purchase price times quantity for each line: 10 pieces at 3 and 5 at 2 make 40, and
    // an order total of 60 then shows a profit of 20.00.
    double cost = 0;
    for (int r = 0; r < MemTableEh1->count(); ++r)
        cost += MemTableEh1->value(r, QStringLiteral("jinjia")).toDouble() * MemTableEh1->value(r, QStringLiteral("shuliang")).toDouble();
    Msg::info(QStringLiteral("参考最新进价总额为：") + shortText(cost) + QStringLiteral("，参考利润为：") +
              QString::number(total() - cost, 'f', 2));
}

// 上页/下页: the list moves and opens the order; at its end the lines and the mode stay.
void TSales_Dan_Look::ToolButton8Click() { page(-1); }
void TSales_Dan_Look::ToolButton9Click() { page(1); }
