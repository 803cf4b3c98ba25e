/*
 * Checks, saves and prints the order typed into the new order window. A click on save recomputes,
 * tests header, amounts and lines, looks up customer and number in the database, asks once more,
 * and hands everything to Sales::save; finishSaved then prints if set up to and moves the window
 * on. When the database cannot tell whether a save landed, pendingSave_ remembers it, and the next
 * click asks for its outcome before anything can be saved again. header() and lines() collect the
 * input from the widgets, and printValue collects much the same for the templates.
 */
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_dan_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/chooserservice.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/sales/salesheader.h"
#include "common/documents/salespricing.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/documents/salescheck.h"
#include "common/documents/salesprint.h"
#include "common/partners.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/report.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"

using SalesPricing::shortText;
using namespace SalesDanParts;

namespace {

QString headerRefusalText(Sales::HeaderRefusal r) {
    using R = Sales::HeaderRefusal;
    // The switch has no default, so a compiler that checks enum switches can point out a refusal
    // added without a text. None ends in an empty string.
    switch (r) {
    case R::NoCustomer: return QStringLiteral("销售单需要选择一个客户，客户名称不能为空!");
    case R::BadDate: return QStringLiteral("下单日期时间格式不正确!");
    case R::NoFreight: return QStringLiteral("运费不能为空，可以填写为0");
    case R::NoPaid: return QStringLiteral("已付金额不能为空，可以填写为0");
    case R::NoUniformDiscount: return QStringLiteral("折扣不能为空，填写为1即不折扣");
    case R::NoteTooLong: return QStringLiteral("附加说明的长度过长!");
    case R::SummaryTooLong: return QStringLiteral("摘要的长度过长!");
    case R::NullDate: return QStringLiteral("日期错误，请重新选择！");
    case R::NoBalance: return QStringLiteral("请重新选择客户，往来余额不能为空");
    case R::None: break;
    }
    return {};
}

// Turns the field name reported by Sales::checkLines into its message. A field missing from the
// table gives an empty text, so a newly required field needs a row here.
QString blankFieldText(const QString& field) {
    static const char* const texts[][2] = {{"商品编号", "商品编号不能为空，请选择商品。"}, {"shuliang", "数量不能为空！"},
                                           {"zhekou", "折扣不能为空！"},              {"jinjia", "进价不能为空！"},
                                           {"danjia", "单价不能为空！"},              {"shijia", "实收单价不能为空！"},
                                           {"yuanjia", "原价不能为空！"},             {"pifajia", "批发价不能为空！"},
                                           {"huiyuanjia", "会员价不能为空！"}};
    for (const auto& t : texts)
        if (field == QString::fromUtf8(t[0])) return QString::fromUtf8(t[1]);
    return {};
}

QString lineWarningText(const Sales::LineWarning& w) {
    // A loss warning names the product code; the other kind names the product with the quantity to
    // be sold and the quantity in stock.
    if (w.kind == Sales::LineWarning::Kind::Loss) return QStringLiteral("提醒：") + w.productCode + QStringLiteral(" 是亏本销售。");
    return QStringLiteral("注意：") + w.name + QStringLiteral(" 的库存数量不足，将要销售：") + shortText(w.quantity) +
           QStringLiteral("，所选商品的库存为：") + shortText(w.stock);
}

}  // namespace

// ---------------------------------------------------------------- save

SalesHeader::Boxes TSales_Dan::boxes() const {
    // Maps this window's boxes to the struct that the order view fills too, so both read and
    // refuse header values through the same code. The customer code lives in a label, Label9, and
    // is empty until a customer is known.
    return {.date = RzDateTimeEdit1, .customerName = RzButtonEdit1, .customerCode = Label9, .address = FlatEdit1,
         .phone = FlatEdit2, .contact = FlatDBEdit3, .salesman = FlatComboBox5, .warehouse = FlatComboBox2,
         .account = FlatComboBox6, .note = FlatComboBox4, .summary = edit1, .shipping = RzComboBox1,
         .priceType = JiaLabel, .freight = DBNumberEditEh2, .discount = RzNumericEdit2, .paid = text2,
         .valid = RzCheckBox1};
}

// Completes what SalesHeader::read takes from the boxes with the number, total and balance, which
// Boxes does not carry. A blank balance label becomes 0 here, so the blank case has to be detected
// from the label's text.
Sales::Header TSales_Dan::header() const {
    Sales::Header h = SalesHeader::read(boxes());
    h.number = RzEdit1->text().trimmed();
    h.customerName = h.customerName.trimmed();
    h.customerCode = h.customerCode.trimmed();
    h.total = total();
    h.balance = Label6->text().trimmed().toDouble();
    return h;
}

// Hands over each row as it is, empty ones included; the view's re-save, by contrast, drops empty
// rows itself.
QList<Sales::LineRow> TSales_Dan::lines() const {
    QList<Sales::LineRow> out;
    for (int r = 0; r < MemTableEh1->count(); ++r) out << MemTableEh1->rowMap(r);
    return out;
}

// The order's earlier save whose answer was lost, asked again: true when it landed (and the window
// went on as after a save); false when it did not (the order may be saved now) or is still unknown.
bool TSales_Dan::settlePendingSave() {
    QString code;
    // Needs pendingSave_ to be set, as it is dereferenced. The outcome call also fills in the
    // customer code, which finishSaved needs because the lost answer would have carried it.
    switch (Sales::outcome(Db::main(), *pendingSave_, RzEdit1->text(), &code)) {
    case CommitOutcome::Landed:
        // Cleared before finishSaved, so the next order in this window starts with no save
        // pending.
        pendingSave_.reset();
        finishSaved(code);
        return true;
    case CommitOutcome::NotLanded:
        pendingSave_.reset();
        Msg::error(QStringLiteral("保存销售单失败，单据没有保存，请重试。"));
        return false;
    // pendingSave_ stays set, so the next click asks again instead of saving.
    case CommitOutcome::Unknown: break;
    }
    Msg::error(DbError::stillUnknownText() + QLatin1Char('\n') + DbError::keepDocumentText());
    return false;
}

bool TSales_Dan::SpeedButton1Click() {
    // While an earlier save is unresolved, no new one is started; otherwise the same order could
    // be stored twice.
    if (pendingSave_) return settlePendingSave();
    const MainState& s = state();
    // 1. totals as after a post
    recompute();
    FlatButton2Click();
    const Sales::Header h = header();
    // 2. checks
    const Sales::Typed typed{RzDateTimeEdit1->text(), DBNumberEditEh2->text(), text2->text(), FlatEdit4->text(),
                             Label6->text()};
    // The typed texts go along with the header because the numbers alone cannot tell a blank box
    // from a 0.
    const Sales::HeaderRefusal refusal = Sales::checkHeader(h, typed);
    if (refusal != Sales::HeaderRefusal::None) {
        Msg::warn(headerRefusalText(refusal));
        if (refusal == Sales::HeaderRefusal::NoCustomer) RzButtonEdit1->setFocus();
        return false;
    }
    if (const QString bad = SalesHeader::amountRefusal(boxes()); !bad.isEmpty()) {
        Msg::warn(bad);
        return false;
    }
    // 3. notices
    const Sales::Notices notice = Sales::notices(h);
    // This notice only informs. The one for a return by a customer who owes money can cancel the
    // save, and the one about the discount again only informs.
    if (notice.prepaidCovers)
        Msg::info(QStringLiteral("注意，客户有预存余额而且足够付清本次款项，已付金额建议填为0，这样就会自动从余额扣款。"));
    // The rule in the message, in numbers: for a customer who owes 30, a return of 100 is entered
    // with 70 paid, and a return of 20 with 0 paid.
    if (notice.owingReturn &&
        !Msg::okCancel(QStringLiteral("注意：该客户有欠款，请注意【已付金额】的填写。\r\r如果不退款，请把【已付金额】填为0，如果是部分退款，"
                                      "有以下两种情况\r\r一：【本次总额】大于【欠款余额】时，【已付金额】应等于【本次总额】减去【欠款余额】。"
                                      "\r\r二：【本次总额】小于【欠款余额】时，即客户欠款大于本单据的金额，不需要退款，【已付金额】应该为0"),
                       QStringLiteral("注意")))
        return false;
    // 4. lines
    if (MemTableEh1->isEmpty() && !Msg::okCancel(QStringLiteral("商品列表为空,是否忽略?"))) return false;
    // 5.
    if (notice.discountIsTotal)
        Msg::info(QStringLiteral("优惠金额等于本次总额，建议把优惠总额改为0，然后列表的商品销售实价也改为0，这样本次总额就为0了"));
    // 6. each line
    const Sales::LineReview review = Sales::checkLines(lines(), {s.opt.OptNoLossWarning, s.opt.OptQtyWarning});
    // Loss and stock warnings are shown one by one and do not stop the save; a blank field does.
    for (const Sales::LineWarning& w : review.warnings) Msg::info(lineWarningText(w));
    if (!review.blankField.isEmpty()) {
        Msg::warn(blankFieldText(review.blankField));
        return false;
    }
    // 7./8. the customer: the one chosen, else a customer of that name, else a new one
    const Db& db = Db::main();
    bool create = false;
    try {
        // A customer counts as new only when no code was chosen and the name finds none either.
        // The lookup by name is skipped when there is a code.
        if (h.customerCode.isEmpty() && Sales::customerCodeByName(db, h.customerName).isEmpty()) {
            // A new customer gets the retail price type, written to the label so that the header
            // read later for the save carries it.
            JiaLabel->setText(s.RetailPriceCaption);
            if (!Msg::yes(QStringLiteral("新客户，是否创建并保存此客户资料？"))) return false;
            create = true;
        }
        // 9. the number is still ours
        if (!Sales::numberReserved(db, h.number)) {
            Msg::warn(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            // The order is not saved under the new number right away; the user sees it and has to
            // click save again.
            reserveNumber();
            return false;
        }
    } catch (const DbError& e) {
        // Sales::save has not been called yet, so a failure here leaves no outcome to settle.
        Msg::error(QStringLiteral("读取数据库失败，销售单没有保存。\n") + e.message());
        return false;
    }
    // 10.
    if (!Msg::okCancel(QStringLiteral("购货单位：") + h.customerName + QStringLiteral("，已付金额：") + text2->text() +
                       QStringLiteral("，本次总额：") + RzNumericEdit1->text() +
                       QStringLiteral("，请确认，单据将保存在[销售明细]。")))
        return false;
    // 11.-13. one transaction
    Sales::Context ctx;
    ctx.user = s.CurrentUser;
    ctx.retailCaption = s.RetailPriceCaption;
    // The digits and the code base are settings kept as text; one that is not a number converts to
    // 0.
    ctx.customerCodeDigits = s.CustomerCodeDigits.toInt();
    ctx.codeBase = s.ProductCodeBase.toLongLong();
    // Read from the boxes again instead of reusing h, because the price type label may have
    // changed since h was taken.
    Sales::Header saved = header();
    Sales::Outcome out;
    // Disabled for the length of the call and enabled again on both the error path and the normal
    // one, before a message is shown.
    SpeedButton1->setEnabled(false);
    try {
        out = Sales::save(db, saved, lines(), ctx, create);
    } catch (const DbError& e) {
        SpeedButton1->setEnabled(true);
        // The connection may fail after the order was stored. The pending save is then kept and
        // the user told to keep the document, and the next click goes to settlePendingSave.
        if (e.outcomeUnknown()) {
            pendingSave_ = e.pending();
            Msg::error(e.message() + QLatin1Char('\n') + DbError::keepDocumentText());
            return false;
        }
        Msg::error(QStringLiteral("保存销售单失败，单据没有保存，请重试。\n") + e.message());
        return false;
    }
    SpeedButton1->setEnabled(true);
    // The number can be taken between the check above and the save, for instance by another
    // workstation, so the save reports it as well.
    if (out.result == Sales::Result::NumberTaken) {
        Msg::warn(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
        reserveNumber();
        return false;
    }
    if (out.result == Sales::Result::NoCustomer) {
        Msg::warn(QStringLiteral("注意：没有此客户编号存在，请先新建客户，再选择这个客户。"));
        RzButtonEdit1->setFocus();
        return false;
    }
    // Uses the code returned by the save, since a customer just created, or found by name only,
    // has no code in Label9 yet.
    finishSaved(out.customerCode);
    return true;
}

void TSales_Dan::finishSaved(const QString& customerCode) {
    const MainState& s = state();
    // Has to come before printing, because printValue takes the customer code from Label9.
    Label9->setText(customerCode);
    // 14. printing on save needs the print right too
    if (s.opt.OptAutoPrint && s.hasRight(26)) printOrder();
    // 15.
    Msg::info(QStringLiteral("保存完毕!"));
    // Comes last, so that printing still finds the saved order in the window.
    ToolButton2Click();
}

// ---------------------------------------------------------------- printing

namespace {
Report::Document openTemplate(const QString& name) { return Report::Document::open(QStringLiteral("销售单格式"), name); }
}  // namespace

void TSales_Dan::printOrder() {
    // Brings the totals up to date first, as the values below are read straight from the boxes.
    recompute();
    Report::Document doc = openTemplate(ComboBox1->currentText());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return printValue(n); });
    Report::PrintOptions o;
    o.askPrinter = state().opt.OptAskPrinter;
    doc.print(o);
}

void TSales_Dan::previewOrder() {
    recompute();
    Report::Document doc = openTemplate(ComboBox1->currentText());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return printValue(n); });
    doc.preview(this);
}

QVariant TSales_Dan::printValue(const QString& n) const {
    const MainState& s = state();
    // Sum of one column over all lines, rounded to 4 decimals.
    auto footer = [this](const char* f) {
        double sum = 0;
        for (int r = 0; r < MemTableEh1->count(); ++r) sum += number(MemTableEh1->value(r, QString::fromUtf8(f)));
        return SalesPricing::rounded(sum, 4);
    };
    // The whole form is filled again for each name the template asks for, and Sales::printValue
    // picks the one value out of it. Amounts go in both as typed text and as numbers, so one can
    // be printed as shown and the other used in sums.
    Sales::PrintForm f;
    f.number = RzEdit1->text();
    f.date = RzDateTimeEdit1->text();
    f.warehouse = FlatComboBox2->currentText();
    f.shipping = RzComboBox1->currentText();
    f.salesman = FlatComboBox5->currentText();
    f.account = FlatComboBox6->currentText();
    f.customerCode = Label9->text();
    f.points = Label1->text();
    f.priceType = JiaLabel->text();
    f.customerName = RzButtonEdit1->text();
    f.contact = FlatDBEdit3->text();
    f.address = FlatEdit1->text();
    f.phone = FlatEdit2->text();
    f.note = FlatComboBox4->currentText();
    f.summary = edit1->currentText();
    f.totalText = RzNumericEdit1->text();
    f.discountText = RzNumericEdit2->text();
    f.paidText = text2->text();
    f.uniformDiscountText = FlatEdit4->text();
    f.balanceText = Label6->text();
    f.freightText = DBNumberEditEh2->text();
    f.total = total();
    f.paid = num(text2);
    f.balance = Label6->text().toDouble();
    f.freight = num(DBNumberEditEh2);
    f.quantitySum = footer("shuliang");
    f.subtotalSum = footer("xiaoji");
    f.listSubtotalSum = footer("yuanxiaoji");
    const Sales::PrintCompany company{s.CompanyName, s.CompanyUrl, s.CompanyPhone, s.CurrentUser, s.MemberPointsRate};
    // The customer's spending is passed as a function, so the database is not read here for names
    // that do not need it. A failed read counts as 0 and does not break the printout.
    return Sales::printValue(f, company, n, [this] {
        try {
            return Sales::customerSpent(Db::main(), Label9->text());
        } catch (const DbError&) {
            return 0.0;
        }
    });
}

