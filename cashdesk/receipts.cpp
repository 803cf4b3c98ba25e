/*
 * Prints and previews receipts, opens the cash drawer and drives the customer display.
 * installDevices hangs these actions on the checkout window's hooks; N4Click then picks the plain
 * slip or the printed template. A template takes its lines from the cart and its variables from
 * receiptValues, a snapshot of the window, the payment dialog and the database that receiptValue
 * answers by name. The payment dialog's fields are shared state: settlePreview and RzBitBtn13Click
 * fill them, and the printing reads them back, so they must be set first.
 */
#include "cashdesk/receipts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <memory>

#include "cashdesk/cashdevices.h"
#include "cashdesk/mainform.h"
#include "cashdesk/showprice.h"
#include "common/db.h"
#include "common/devices.h"
#include "common/partners.h"
#include "common/utils.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/numberformat.h"
#include "platform/ui/report.h"

namespace Cash {
namespace {

const QString kTemplateFolder = QStringLiteral("销售单格式");

// Text that is empty or no number counts as 0, so a blank field does not stop a calculation.
double num(const QString& text) { return text.trimmed().toDouble(); }
// Rounding to four places first removes binary remainders: 0.1 + 0.2 shows as 0.3.
QString plain(double v) { return CartTable::plain(CartTable::round(v, 4)); }

Report::Document receiptDocument(Tform1& main) {
    Report::Document doc = Report::Document::open(kTemplateFolder, main.FlatComboBox3->currentText());
    doc.setModel(main.MemTableEh1);
    // Taken once and copied into the lambda, so the variables keep these values for the document's
    // whole life and do not depend on this function's locals. The model, in contrast, is the cart
    // itself.
    const ReceiptValues values = receiptValues(main);
    doc.setVariables([values](const QString& name) { return receiptValue(values, name); });
    return doc;
}

// The payment dialog as the preview needs it: nothing paid yet means the whole total is paid.
void settlePreview(Tform1& main) {
    main.cartChanged();
    TShowPrice& d = PriceForm();
    const QString paid = d.kehuEdit1->text().trimmed();
    // Compared as text: an empty field or a plain 0 means nothing was entered, while 0.00 counts
    // as an entry and leaves the dialog's amounts as they are.
    if (paid.isEmpty() || paid == QLatin1String("0")) {
        const CartTable::Totals t = main.MemTableEh1->totals(num(d.FlatEdit25->text()));
        d.RzEdit2->setText(CartTable::plain(t.original));
        d.RzEdit1->setText(CartTable::plain(t.total));
        d.kehuEdit1->setText(d.RzEdit1->text());
    }
    // Comes last, so that it works on the amounts just filled in.
    d.jisuanprice();
}

QString drawerLog(const Tform1& main, bool reached) {
    return (reached ? QStringLiteral("开钱箱,") : QStringLiteral("钱箱没有打开,")) + main.state().CurrentUser +
           QStringLiteral(",单号:") + main.RzEdit1->text();
}

}  // namespace

// Shows the text for 15 seconds and logs it, without a dialog that would hold up the sale. Callers
// add a message box of their own where the cashier has to notice.
void deviceTrouble(Tform1& main, const QString& text) {
    main.statusBar()->showMessage(text, 15000);
    main.AddLog(QStringLiteral("收银台,") + text);
}

// Needs MemTableEh1 to exist. The hooks belong to the window and its cart table and capture the
// window as a plain pointer, so they must not be copied to anything that outlives it.
void installDevices(Tform1& main) {
    Tform1* m = &main;
    main.printReceipt = [m] { N4Click(*m); };
    main.openDrawer = [m] { RzBitBtn12Click(*m); };
    // A display that stays away is told once, not at every line; told again after it came back.
    // The sale goes on without it: a pole display never stops a line or a receipt.
    auto displayAway = std::make_shared<bool>(false);
    // std::function copies its lambda, so the flag sits behind a shared_ptr: copies of the hook
    // then share one state.
    main.showOnDisplay = [m, displayAway](double amount) {
        QString why;
        const QString port = m->state().DisplayPort;
        const bool shown = CashDevices::showMoney(port, amount, &why);
        // Failed, failed, shown, failed is told at the first and the fourth call. Line breaks in
        // the reason become spaces, which keeps the status bar and log text on one line.
        if (!shown && !*displayAway) {
            deviceTrouble(*m, QStringLiteral("顾客显示屏%1：%2").arg(port, QString(why).replace(QLatin1Char('\n'), QLatin1Char(' '))));
            Msg::error(why);
        }
        *displayAway = !shown;
    };
    // HasDisplay is read at every price, so a changed setting takes effect without installing the
    // hooks again.
    main.MemTableEh1->showPrice = [m](double price) {
        if (m->state().HasDisplay && m->showOnDisplay) m->showOnDisplay(price);
    };
}

// Sends the plain slip to the receipt printer's port. The number, the amount paid and the change
// are copied from the fields as they stand and not worked out again, so the dialog has to be
// filled before the call.
void PrintPiao(Tform1& main) {
    const CashState& s = main.state();
    TShowPrice& d = PriceForm();
    if (s.HasDisplay && main.showOnDisplay) main.showOnDisplay(num(d.RzEdit1->text()));
    CashDevices::Receipt r;
    r.header = s.ReceiptHeaderText;
    r.footer = s.ReceiptFooterText;
    r.number = main.RzEdit1->text();
    r.paid = d.kehuEdit1->text();
    r.change = d.FlatEdit27->text();
    r.printedAt = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const CartTable& cart = *main.MemTableEh1;
    for (int row = 0; row < cart.count(); ++row)
        r.lines << CashDevices::ReceiptLine{cart.value(row, QStringLiteral("pinming")).toString(),
                                            cart.value(row, QStringLiteral("guige")).toString(),
                                            cart.value(row, QStringLiteral("danwei")).toString(),
                                            cart.value(row, QStringLiteral("shuliang")).toDouble(),
                                            cart.value(row, QStringLiteral("shijia")).toDouble(),
                                            cart.value(row, QStringLiteral("xiaoji")).toDouble()};
    int step = 0;
    QString why;
    // step and why come back from the printing call; step appears to the cashier as the error
    // number.
    if (!CashDevices::printReceipt(s.ReceiptPrinterPort, r, &step, &why)) {
        deviceTrouble(main, QStringLiteral("打印小票出错，错误号：%1 %2").arg(step).arg(why));
        // The customer is waiting for the slip: the cashier must see that none came out.
        Msg::warn(QStringLiteral("打印小票出错，错误号：%1\n%2").arg(step).arg(why));
    }
}

void PrintPiao22(Tform1& main) {
    const CashState& s = main.state();
    Report::Document doc = receiptDocument(main);
    Report::PrintOptions first;
    // The printer is asked for just when the option is on and no duplicate printer is set; with
    // two printouts the first one goes out unasked. A printer name of nothing but spaces counts as
    // not set.
    first.askPrinter = s.OptAskPrinter && s.DuplicateReceiptPrinter.trimmed().isEmpty();
    doc.prepare();
    doc.print(first);
    if (!s.DuplicateReceiptPrinter.trimmed().isEmpty()) {
        Report::PrintOptions copy;
        copy.printerName = s.DuplicateReceiptPrinter.trimmed();
        // The document is prepared anew for the second printout, as it was before the first.
        doc.prepare();
        doc.print(copy);
    }
}

// Without right 26 nothing happens and nothing is said. The cart is brought up to date before
// either way of printing reads it.
void N4Click(Tform1& main) {
    if (!main.state().hasRight(26)) return;
    main.cartChanged();
    if (main.state().OptDefaultPrinter) PrintPiao22(main);
    else PrintPiao(main);
}

void N17Click(Tform1& main) {
    if (!main.state().hasRight(26)) return;
    settlePreview(main);
    // A preview exists for templates alone. By now settlePreview has already run, so the payment
    // dialog may be filled even when this message ends the call.
    if (!main.state().OptDefaultPrinter) {
        Msg::info(QStringLiteral("此打印方式无法打印预览，只能直接打印。"));
        return;
    }
    Report::Document doc = receiptDocument(main);
    doc.preview(&main);
}

// Reprints by loading the last sale into the cart and the payment dialog, printing it through
// N4Click like a current sale, and clearing the cart afterwards. What was in the cart before is
// not put back.
void RzBitBtn13Click(Tform1& main) {
    if (!main.state().hasRight(26)) return;
    // The last sale takes the cart's place: a cart whose sale may have landed is found out first.
    if (!main.mayLeaveCart()) return;
    std::optional<LastSale> last;
    // The sale is read completely before the cart is touched: with no sale, or on an error, the
    // cart stays as it was.
    try {
        last = lastSale(Db::main(), main.state().CurrentUser);
        if (!last) {
            Msg::info(QStringLiteral("没有上一单数据。"));
            return;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取上一单出错。\n") + e.message());
        return;
    }
    const Row& head = last->head;
    const QList<Row>& lines = last->lines;
    const auto h = [&head](const char* c) { return head.value(QString::fromUtf8(c)).toString(); };
    // Must be read here, before the old sale's number overwrites the field.
    const QString reserved = main.RzEdit1->text();
    main.MemTableEh1->clear();
    main.FlatEdit1->setText(h("客户编号"));
    main.Label12->setText(h("客户名称"));
    main.Label14->setText(h("客户联系人"));
    main.Label8->setText(h("客户地址"));
    main.Label5->setText(h("联系方式"));
    main.edit1->setEditText(h("收款账户"));
    main.RzEdit1->setText(h("单号"));
    main.FlatComboBox4->setEditText(h("附加说明"));
    main.FlatComboBox1->setEditText(h("摘要"));
    main.FlatEdit3->setEditText(h("业务员"));
    const QString discount = CartTable::plain(head.value(QStringLiteral("优惠金额")).toDouble());
    // An empty payment becomes 0 and any other goes through a number, so the dialog gets the
    // amount in the same plain form as the discount.
    const QString paid = h("客户支付").trimmed().isEmpty()
                             ? QStringLiteral("0")
                             : CartTable::plain(head.value(QStringLiteral("客户支付")).toDouble());
    // Left the cart's field, right the column of the sale's line. A column missing from the row
    // gives an empty value, so a misspelt name shows up as a blank and not as an error.
    static const char* const kFields[][2] = {
        {"商品编号", "商品编号"}, {"pinming", "品名"},   {"guige", "规格"},       {"danwei", "单位"},
        {"tiaoma", "条码"},       {"danjia", "单价"},    {"jinjia", "进价"},      {"shuliang", "数量"},
        {"shijia", "实价"},       {"pifajia", "批发价"}, {"huiyuanjia", "会员价"}, {"leibie", "商品类别"},
        {"zjma", "助记码"},       {"pinpai", "品牌"},    {"SPbeizhu", "商品备注"}, {"beizhu", "备注"},
        {"cangku", "发货仓库"},   {"zhekou", "折扣"},    {"tejia", "特价"},       {"yanse", "颜色"},
        {"chima", "尺码"},        {"beizhu2", "备注行二"}, {"pici", "批次"},
    };
    for (const Row& line : lines) {
        QVariantMap v;
        for (const auto& f : kFields) v.insert(QString::fromUtf8(f[0]), line.value(QString::fromUtf8(f[1])));
        // These two have no counterpart in the table above and are set empty explicitly.
        v.insert(QStringLiteral("gybianhao"), QString());
        v.insert(QStringLiteral("jinhuodanhao"), QString());
        main.MemTableEh1->addLine(v);
    }
    main.cartChanged();
    TShowPrice& d = PriceForm();
    d.FlatEdit25->setText(discount);
    // The total is worked out from the reloaded lines and the stored discount, not read from the
    // header.
    const CartTable::Totals t = main.MemTableEh1->withDiscount(num(discount));
    d.RzEdit2->setText(CartTable::plain(t.original));
    d.RzEdit1->setText(CartTable::plain(t.total));
    d.kehuEdit1->setText(paid);
    // Change is paid minus total: 100 paid on 87.5 gives 12.5. A payment recorded as 0 gives a
    // negative amount here.
    d.FlatEdit27->setText(plain(num(paid) - t.total));
    N4Click(main);
    // The number reserved for the next sale goes back on screen, so clearing replaces it and leaves
    // no placeholder behind.
    main.RzEdit1->setText(reserved);
    main.FlatButton1Click();
    main.AddLog(QStringLiteral("收银台,打印上单"));
}

// Both outcomes are logged, with the reason added on failure. A failure shows in the status bar
// without a message box, so the cashier can go on.
void RzBitBtn12Click(Tform1& main) {
    QString why;
    const bool reached = CashDevices::openMoneyBox(main.state().ReceiptPrinterPort, main.state().DrawerCommand, &why);
    if (!reached) main.statusBar()->showMessage(QStringLiteral("钱箱没有打开：") + why, 15000);
    main.AddLog(drawerLog(main, reached) + (reached ? QString() : QStringLiteral(",") + why));
}

void N5Click(Tform1& main) {
    // Printers that open the drawer for a job get the drawer command as a raw job of their own.
    QString why;
    const QByteArray bytes = CashDevices::drawerBytes(main.state().DrawerCommand);
    bool reached = false;
    // With no command bytes nothing is sent to the printer; reached stays false and this reason is
    // shown and logged.
    if (bytes.isEmpty()) why = QStringLiteral("没有设置开钱箱指令");
    else reached = Devices::writeToPrinter(Devices::defaultPrinterName(), bytes, &why);
    if (!reached) main.statusBar()->showMessage(QStringLiteral("钱箱没有打开：") + why, 15000);
    main.AddLog(drawerLog(main, reached) + (reached ? QString() : QStringLiteral(",") + why));
}

// Gathers everything a template can ask for in one pass. Amounts are taken as the text shown on
// screen and turned into numbers later, in receiptValue.
ReceiptValues receiptValues(Tform1& main) {
    const CashState& s = main.state();
    TShowPrice& d = PriceForm();
    ReceiptValues v;
    v.number = main.RzEdit1->text();
    v.date = main.RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    v.user = s.CurrentUser;
    v.salesman = main.FlatEdit3->currentText();
    v.customerCode = main.FlatEdit1->text();
    v.warehouse = main.FlatComboBox2->currentText();
    v.account = main.edit1->currentText();
    v.header = s.ReceiptHeaderText;
    v.footer = s.ReceiptFooterText;
    v.note = main.FlatComboBox4->currentText();
    v.summary = main.FlatComboBox1->currentText();
    v.priceType = main.JiaLabel->text();
    v.uniformDiscount = main.RzEdit2->text();
    v.total = d.RzEdit1->text();
    v.paid = d.kehuEdit1->text();
    v.change = d.FlatEdit27->text();
    v.original = d.RzEdit2->text();
    v.discountAmount = d.FlatEdit25->text();
    v.points = main.Label4->text();
    v.balance = main.Label7->text();
    v.customerName = main.Label12->text();
    v.contact = main.Label14->text();
    v.address = main.Label8->text();
    v.phone = main.Label5->text();
    v.companyName = s.CompanyName;
    v.companyUrl = s.CompanyUrl;
    v.companyPhone = s.CompanyPhone;
    v.shiftStart = s.ShiftStart;
    v.now = Clock::nowText();
    v.pointsRate = s.MemberPointsRate;
    const CartTable& cart = *main.MemTableEh1;
    v.quantitySum = cart.quantity();
    // The two sums are kept apart because 优惠 is the difference between them.
    for (int row = 0; row < cart.count(); ++row) {
        v.subtotalSum += cart.subtotal(row);
        v.originalSubtotalSum += cart.originalSubtotal(row);
    }
    const Db& db = Db::main();
    // A database error does not stop the receipt. Values read before it are kept and the later
    // ones stay at their defaults: if the stock query fails, the customer type is there, but the
    // shift count and the spending are not.
    try {
        v.customerType = customerType(db, v.customerCode);
        v.totalStock = NumberFormat::fixed(totalStock(db), 2);
        v.shiftCount = shiftSales(db, s.CurrentUser);
        v.accumulated = QString::number(accumulatedSpending(db, v.customerCode));
    } catch (const DbError& e) {
        deviceTrouble(main, QStringLiteral("读取小票数据出错：") + e.message());
    }
    return v;
}

// Looks the name up in a table and switches on its position. An unknown name gives an invalid
// QVariant.
QVariant receiptValue(const ReceiptValues& v, const QString& name) {
    // A balance above 0 counts as prepaid money. Several variables then show 有预存 or nothing
    // instead of an amount.
    const bool prepaid = num(v.balance) > 0;
    const double total = num(v.total);
    // Built at the first call and then reused. A name's position in the list is its case number
    // below, so a new name belongs at the end with a case of its own; one inserted in the middle
    // would shift every later name to the wrong value.
    static const QHash<QString, int> kIndex = [] {
        const char* const names[] = {
            "单号",     "库存数",   "实收总额", "应收总额", "应收金额", "本次总额", "发运方式", "价格类型",
            "当班单数", "日期",     "付款日期", "操作员",   "业务员",   "会员卡",   "卡号",     "客户编号",
            "发货仓库", "收款账户", "付款方式", "顶部文字", "底部文字", "实收金额", "客户支付", "应找金额",
            "找零",     "原价总额", "已付金额", "附加说明", "备注",     "摘要",     "桌号",     "积分",
            "累计积分", "本次积分", "客户类型", "件数",     "数量",     "余额",     "剩余余额", "往来余额",
            "欠款总额", "优惠",     "实际优惠", "优惠金额", "折扣",     "总折",     "购买单位", "客户名称",
            "联系人",   "客户地址", "联系方式", "大写金额", "公司名称", "公司地址", "公司电话", "公司备注",
            "单价小计", "运费",     "上班时间", "下班时间", "欠款余额", "累计消费"};
        QHash<QString, int> h;
        int i = 0;
        for (const char* n : names) h.insert(QString::fromUtf8(n), i++);
        return h;
    }();
    const auto it = kIndex.constFind(name);
    if (it == kIndex.constEnd()) return {};
    switch (*it) {
    case 0: return v.number;
    case 1: return v.totalStock;
    case 2: case 3: case 4: case 5: return v.total;
    case 6: return QStringLiteral(" ");
    case 7: return v.priceType;
    // Outside an open shift the variable has no value, which differs from a count of 0.
    case 8: return v.shiftCount ? QVariant(*v.shiftCount) : QVariant();
    case 9: case 10: return v.date;
    case 11: return v.user;
    case 12: return v.salesman;
    case 13: case 14: case 15: return v.customerCode;
    case 16: return v.warehouse;
    case 17: case 18: return v.account;
    case 19: return v.header;
    case 20: return v.footer;
    case 21: case 22: return v.paid;
    case 23: case 24: return prepaid ? QString() : v.change;
    case 25: return v.original;
    case 26: return prepaid ? QStringLiteral("有预存") : v.paid;
    case 27: case 28: return v.note;
    case 29: case 30: return v.summary;
    case 31: return v.points;
    // Points so far plus those of this sale: 120 points, a total of 50 and a rate of 0.1 give 125.
    case 32: return plain(num(v.points) + total * v.pointsRate);
    case 33: return plain(total * v.pointsRate);
    case 34: return v.customerType;
    case 35: case 36: return plain(v.quantitySum);
    case 37: return v.balance;
    // A balance of 200 with 50 paid leaves 150. A balance written as 0 stays 0, where subtracting
    // the payment would show -50.
    case 38: return v.balance.trimmed() == QLatin1String("0") ? QStringLiteral("0") : plain(num(v.balance) - num(v.paid));
    case 39: return prepaid ? QStringLiteral("有预存") : v.balance;
    // A negative balance counts as debt, and the unpaid part of this sale is added: balance -30,
    // total 100 and paid 80 give 30 + 20 = 50.
    case 40: return plain(-num(v.balance) + (total - num(v.paid)));
    // Negative when the lines were sold below the original price: 90 against 100 gives -10.
    case 41: return plain(v.subtotalSum - v.originalSubtotalSum);
    case 42: case 43: return v.discountAmount;
    case 44: case 45: return v.uniformDiscount;
    case 46: case 47: return v.customerName;
    case 48: return v.contact;
    case 49: return v.address;
    case 50: return v.phone;
    case 51: return MaxtoMin(total);
    case 52: return v.companyName;
    case 53: return v.companyUrl;
    case 54: return v.companyPhone;
    case 55: return QString();
    case 56: return plain(v.subtotalSum);
    case 57: return QStringLiteral("0");
    case 58: return v.shiftStart;
    // The time at which the snapshot was taken, not one read from the shift's record.
    case 59: return v.now;
    // The total has its discount deducted already: it is taken off once.
    case 60: return prepaid ? QStringLiteral("有预存") : plain(total - num(v.paid));
    case 61: return v.accumulated;
    }
    return {};
}

}  // namespace Cash
