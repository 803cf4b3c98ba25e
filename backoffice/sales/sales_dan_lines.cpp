/*
 * Keeps the prices, discounts, quantities and total of the order's lines in step, and adds lines
 * through the product chooser or the barcode box. A change to a line is set in MemTableEh1 and
 * then posted; the post runs beforePost, which settles the fields that depend on each other. The
 * list-wide price commands switch writing_ on, change and post the rows one by one, switch it off
 * and call recompute once. recompute writes the total box, and total() reads that box back, so the
 * box and not a variable holds the order's total.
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
#include "common/partners.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/report.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"

using SalesPricing::shortText;
using namespace SalesDanParts;

// ---------------------------------------------------------------- lines and pricing

int TSales_Dan::level() const {
    // The price level comes from the caption shown in JiaLabel: 1 for wholesale, 2 for member.
    // Other text, even an unknown caption, gives 0; refuseNoWarehouseOrCustomer is what turns
    // unknown captions away before the chooser opens.
    const QString p = JiaLabel->text();
    if (p == state().WholesalePriceCaption) return 1;
    if (p == state().MemberPriceCaption) return 2;
    return 0;
}

double TSales_Dan::num(QLineEdit* e) const { return SalesHeader::amount(e); }

// Sets a line's discount and the selling price that follows from it. The caller deals with
// posting: dozhekou posts after the call, while beforePost calls it during a post.
void TSales_Dan::applyDiscount(int row, double zhekou) {
    MemTable& t = *MemTableEh1;
    // Without a yuanjia there is nothing to take the discount from, so the factor is stored and
    // shijia stays as it is.
    if (t.value(row, QStringLiteral("yuanjia")).isNull()) {
        t.setValue(row, QStringLiteral("zhekou"), zhekou);
        return;
    }
    const auto p = SalesPricing::discountEdited(zhekou, number(t.value(row, QStringLiteral("yuanjia"))),
                                                number(t.value(row, QStringLiteral("pifajia"))),
                                                number(t.value(row, QStringLiteral("huiyuanjia"))),
                                                SalesPricing::Level(level()), state().MinDiscount.toDouble());
    // The discount is written back from the result and not from the argument, because
    // discountEdited is also given the minimum discount and the stored pair has to match.
    t.setValue(row, QStringLiteral("zhekou"), p.zhekou);
    t.setValue(row, QStringLiteral("shijia"), p.shijia);
}

// Looks up the last price by the customer name in the box and the product code. No earlier sale
// and a failed query both give an empty string, and date is written on success alone, so callers
// test the returned text first.
QString TSales_Dan::lastPrice(const QString& code, QString* date) const {
    std::optional<Sales::LastPrice> last;
    try {
        last = Sales::lastPrice(Db::main(), RzButtonEdit1->text(), code);
    } catch (const DbError&) {
        return {};  // no last price shown; the line keeps its own
    }
    if (!last) return {};
    if (date) *date = last->date;
    return shortText(last->price);
}

// The post hook of the line table. The steps build on each other: the field the user typed, then
// the last price on the first post, then the special-price rule, which overrides both, and finally
// the auxiliary quantity, which needs the final shuliang.
void TSales_Dan::beforePost(MemTable& t, int row) {
    // Remembers whether this call switched writing_ on. When dozhekou posts three lines, the flag
    // is already on and must survive the first post; clearing it there would let the other two
    // lines start recompute halfway.
    const bool outer = !writing_;
    writing_ = true;
    // Taken and cleared at once, so a typed edit counts for one post. Left standing, it would make
    // a later post from code look like typing in the same field.
    const QString edited = MemTableEh1->editedField;
    MemTableEh1->editedField.clear();
    const double minDiscount = state().MinDiscount.toDouble();
    if (edited == QLatin1String("zhekou") && !t.value(row, QStringLiteral("zhekou")).isNull()) {
        applyDiscount(row, number(t.value(row, QStringLiteral("zhekou"))));
    } else if (edited == QLatin1String("shijia") && !t.value(row, QStringLiteral("shijia")).isNull() &&
               !t.value(row, QStringLiteral("yuanjia")).isNull()) {
        // A typed price works the other way round from a typed discount: the discount follows from
        // shijia and yuanjia. Both values are written back, since the minimum discount is part of
        // the calculation. Without a yuanjia the typed price simply stands.
        const auto p = SalesPricing::priceEdited(number(t.value(row, QStringLiteral("shijia"))),
                                                 number(t.value(row, QStringLiteral("yuanjia"))),
                                                 number(t.value(row, QStringLiteral("zhekou"))), minDiscount);
        t.setValue(row, QStringLiteral("zhekou"), p.zhekou);
        t.setValue(row, QStringLiteral("shijia"), p.shijia);
    } else if (edited == QLatin1String("fzshuliang")) {
        // The column shows "2箱1瓶"; staff type it back the same way, or a bare number of boxes.
        const QString typed = t.value(row, QStringLiteral("fzshuliang")).toString();
        if (Is_Number(typed)) {
            const auto units = SalesPricing::typedAuxQuantity(typed, number(t.value(row, QStringLiteral("fzxishu"))),
                                                              t.value(row, QStringLiteral("fzdanwei")).toString(),
                                                              t.value(row, QStringLiteral("danwei")).toString());
            // Text that can't be read leaves shuliang unchanged. The bad text doesn't stay in the
            // cell either, because the last step of this method writes fzshuliang again from
            // shuliang.
            if (units) t.setValue(row, QStringLiteral("shuliang"), *units);
            else Msg::warn(QStringLiteral("辅助数量的格式不正确，请输入数字，或者按“2") +
                           t.value(row, QStringLiteral("fzdanwei")).toString().trimmed() + QStringLiteral("1") +
                           t.value(row, QStringLiteral("danwei")).toString().trimmed() + QStringLiteral("”的格式输入。"));
        }
    }
    if (t.value(row, QStringLiteral("fandian")).isNull()) t.setValue(row, QStringLiteral("fandian"), 0);
    // Looks the last price up once per line. The flag is set before the query, so later posts of
    // the line skip the database, also when the query found nothing or failed.
    if (!t.value(row, QStringLiteral("posted")).toBool()) {
        t.setValue(row, QStringLiteral("posted"), true);
        QString date;
        const QString last = lastPrice(t.value(row, QStringLiteral("商品编号")).toString(), &date);
        if (!last.isEmpty()) {
            t.setValue(row, QStringLiteral("scdanjia"), last.toDouble());
            t.setValue(row, QStringLiteral("scdate"), date);
            // The last price is used, but not below the purchase price: last 12 with jinjia 15
            // gives 15, last 18 with jinjia 15 gives 18.
            if (state().opt.OptLastDealPrice)
                t.setValue(row, QStringLiteral("shijia"), std::max(last.toDouble(), number(t.value(row, QStringLiteral("jinjia")))));
        }
    }
    // A special-price line sells at yuanjia with discount 1: with yuanjia 20, a typed 18 goes back
    // to 20. diaoyong lifts this rule for the line; usePrice and lastPriceToAll set it when
    // OptSpecialPriceTiers is on.
    if (t.value(row, QStringLiteral("tejia")).toBool() && !t.value(row, QStringLiteral("diaoyong")).toBool() &&
        number(t.value(row, QStringLiteral("shijia"))) != number(t.value(row, QStringLiteral("yuanjia")))) {
        t.setValue(row, QStringLiteral("shijia"), t.value(row, QStringLiteral("yuanjia")));
        t.setValue(row, QStringLiteral("zhekou"), 1);
    }
    t.setValue(row, QStringLiteral("fzshuliang"),
               SalesPricing::auxQuantity(number(t.value(row, QStringLiteral("shuliang"))),
                                         number(t.value(row, QStringLiteral("fzxishu"))),
                                         t.value(row, QStringLiteral("fzdanwei")).toString(),
                                         t.value(row, QStringLiteral("danwei")).toString()));
    if (outer) writing_ = false;
}

// Adds up the xiaoji of the lines; an empty order gives 0. Rounding to four places removes binary
// noise, such as 0.1 + 0.2 coming out slightly above 0.3.
double TSales_Dan::lineSum() const {
    double sum = 0;
    for (int r = 0; r < MemTableEh1->count(); ++r) sum += number(MemTableEh1->value(r, QStringLiteral("xiaoji")));
    return SalesPricing::rounded(sum, 4);
}

// The amount after the discount, read from the box. lineSum is the amount before it.
double TSales_Dan::total() const { return num(RzNumericEdit1); }

// Total = line sum less discount: lines of 100 and a discount of 5 show 95, with 100 in the
// tooltip. With OptRoundTotal the discount is worked out from the sum first and replaces a typed
// one, so it has to be written before the subtraction. setText emits no textEdited, so no box
// handler runs in turn.
void TSales_Dan::recompute() {
    const double sum = lineSum();
    if (state().opt.OptRoundTotal) RzNumericEdit2->setText(shortText(SalesPricing::roundedTotal(sum).discountAmount));
    RzNumericEdit1->setText(shortText(sum - num(RzNumericEdit2)));
    DBGridEh1->refreshFooter();
    RzNumericEdit1->setToolTip(shortText(sum));
}

void TSales_Dan::linesChanged() { recompute(); }

void TSales_Dan::discountAmountChanged() {
    const QString t = RzNumericEdit2->text().trimmed();
    // An empty box or a lone currency sign is an entry still being typed; the total waits for a
    // number.
    if (t.isEmpty() || t == QStringLiteral("￥")) return;
    const double d = t.toDouble();
    if (d >= 0) {
        RzNumericEdit1->setText(shortText(lineSum() - d));
        if (num(text2) > 0) text2->setText(RzNumericEdit1->text());
    } else if (total() > 0) {
        // A negative discount is refused while the total is above 0: the discount goes back to 0
        // and the total to the plain line sum.
        Msg::warn(QStringLiteral("优惠金额不能小于0"));
        RzNumericEdit2->setText(QStringLiteral("0"));
        RzNumericEdit1->setText(shortText(lineSum()));
    }
}

void TSales_Dan::paidEntered() {
    if (total() < 0) Panel7->show();
}

void TSales_Dan::paidLeft() {
    Panel7->hide();
    // On a return the money goes out, so a positive amount gets its sign turned: with a total of
    // -50, a typed 50 becomes -50. 0 stays 0 and means no refund.
    if (total() < 0 && num(text2) > 0) text2->setText(shortText(-num(text2)));
}

// Gives the overall discount to each line. A factor under the minimum is raised in the box itself,
// so staff see what was used: with a minimum of 0.8, a typed 0.5 becomes 0.8.
void TSales_Dan::dozhekou() {
    const double min = state().MinDiscount.toDouble();
    if (num(FlatEdit4) < min) FlatEdit4->setText(shortText(min));
    const double z = num(FlatEdit4);
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        applyDiscount(r, z);
        // The post applies the remaining rules of beforePost, so a special-price line without
        // diaoyong ends at its yuanjia and discount 1 despite the overall discount.
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

// Returns true when the order is not ready for products, after telling the user why. The checks
// stop at the first failure and, for the warehouse and the customer, put the cursor in the box to
// fill.
bool TSales_Dan::refuseNoWarehouseOrCustomer() {
    if (FlatComboBox2->currentText().trimmed().isEmpty()) {
        Msg::warn(QStringLiteral("请选择发货仓库！"));
        FlatComboBox2->setFocus();
        return true;
    }
    if (RzButtonEdit1->text().trimmed().isEmpty()) {
        Msg::warn(QStringLiteral("请先选择一个客户！"));
        RzButtonEdit1->setFocus();
        return true;
    }
    const MainState& s = state();
    const QString p = JiaLabel->text();
    // level() would quietly take an unknown price type as 0, so it is stopped here, before lines
    // are priced with it.
    if (p != s.RetailPriceCaption && p != s.WholesalePriceCaption && p != s.MemberPriceCaption) {
        Msg::warn(QStringLiteral("客户价格类型有误，请更改客户资料里面的价格类型，或者改选择其他客户。"));
        return true;
    }
    return false;
}

bool TSales_Dan::openChooser() {
    if (refuseNoWarehouseOrCustomer()) return false;
    // The chooser is shared between documents, so its kind, target table and return window are set
    // before it is shown and searched. Otherwise its choices could go to the document that used it
    // last.
    TSales_SelectPro& c = Sales_SelectPro();
    c.DocKind = kKind;
    c.TargetDataSet = MemTableEh1;
    c.ReturnForm = this;
    WindowFit::showRestored(&c);
    if (c.isVisible()) c.FlatButton7Click();
    return true;
}

void TSales_Dan::ToolButton1Click() { openChooser(); }

void TSales_Dan::ToolButton3Click() {
    const int r = DBGridEh1->currentRow();
    if (r < 0 || MemTableEh1->isEmpty()) return;
    // currentRow counts rows as the grid shows them, and sourceRow turns that into the table's
    // row. Using the grid row directly could remove a different line.
    MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
    recompute();
}

void TSales_Dan::ToolButton7Click() {
    int r = DBGridEh1->currentRow();
    if (r < 0) return;
    r = DBGridEh1->sourceRow(r);
    // Sets the quantity to -1 and doesn't negate it: a line of 3 also becomes -1. The focus then
    // moves to the barcode box for the next product.
    MemTableEh1->setValue(r, QStringLiteral("shuliang"), -1);
    MemTableEh1->post(r);
    RzButtonEdit2->setFocus();
}

// Puts one price column into danjia and shijia of each line. lvl indexes the array below without a
// check, so it must be 0, 1 or 2.
void TSales_Dan::usePrice(int lvl) {
    static const char* fields[] = {"yuanjia", "pifajia", "huiyuanjia"};
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const QVariant p = MemTableEh1->value(r, QString::fromUtf8(fields[lvl]));
        MemTableEh1->setValue(r, QStringLiteral("danjia"), p);
        MemTableEh1->setValue(r, QStringLiteral("shijia"), p);
        // Has to come before the post: without diaoyong, beforePost would set a special-price line
        // back to its yuanjia.
        if (state().opt.OptSpecialPriceTiers) MemTableEh1->setValue(r, QStringLiteral("diaoyong"), true);
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

// Asks the database again for each line, so it follows the customer now in the box. lastPriceToAll
// instead copies the scdanjia stored at the line's first post and needs no query.
void TSales_Dan::useLastPrice() {
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const QString code = MemTableEh1->value(r, QStringLiteral("商品编号")).toString();
        const double last = lastPrice(code).toDouble();
        // A missing price arrives as empty text, which converts to 0, so the line keeps the price
        // it has.
        if (last <= 0) continue;
        if (number(MemTableEh1->value(r, QStringLiteral("jinjia"))) >= last)
            Msg::warn(QStringLiteral("注意：商品编号:") + code + QStringLiteral("的售价低于进价!"));
        MemTableEh1->setValue(r, QStringLiteral("shijia"), last);
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

void TSales_Dan::lastPriceToAll() {
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("shijia"), MemTableEh1->value(r, QStringLiteral("scdanjia")));
        if (state().opt.OptSpecialPriceTiers) MemTableEh1->setValue(r, QStringLiteral("diaoyong"), true);
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

void TSales_Dan::wholePrices() {
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        // Rounds to no decimals: 12.6 becomes 13.
        MemTableEh1->setValue(r, QStringLiteral("shijia"), SalesPricing::rounded(number(MemTableEh1->value(r, QStringLiteral("shijia"))), 0));
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

// 2 takes the member price; another value takes the wholesale price.
void TSales_Dan::listPriceTo(int lvl) {
    const QString f = lvl == 2 ? QStringLiteral("huiyuanjia") : QStringLiteral("pifajia");
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const QVariant p = MemTableEh1->value(r, f);
        MemTableEh1->setValue(r, QStringLiteral("shijia"), p);
        // yuanjia is replaced as well, so later discounts start from the new price. It also lets a
        // special-price line keep it, since beforePost compares shijia with yuanjia and finds them
        // equal.
        MemTableEh1->setValue(r, QStringLiteral("yuanjia"), p);
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

void TSales_Dan::retailForCurrent() {
    int r = DBGridEh1->currentRow();
    if (r < 0) return;
    r = DBGridEh1->sourceRow(r);
    const QVariant p = MemTableEh1->value(r, QStringLiteral("yuanjia"));
    MemTableEh1->setValue(r, QStringLiteral("danjia"), p);
    MemTableEh1->setValue(r, QStringLiteral("shijia"), p);
    MemTableEh1->post(r);
}

// Works the unit price back from a subtotal typed by the user. The price is kept to two decimals,
// so the new subtotal can differ slightly: 100 over a quantity of 3 gives 33.33, which makes
// 99.99.
void TSales_Dan::splitSubtotal() {
    int r = DBGridEh1->currentRow();
    if (r < 0) return;
    r = DBGridEh1->sourceRow(r);
    const auto answer = Msg::input(QStringLiteral("请输入小计总额"), QStringLiteral("如：100，"));
    if (!answer || answer->trimmed().isEmpty()) return;
    const double qty = number(MemTableEh1->value(r, QStringLiteral("shuliang")));
    const auto sum = NumberInput::read(*answer);
    // The quantity is tested here because it is the divisor below.
    if (!sum || qty == 0) {
        Msg::info(QStringLiteral("数量为0或小计总额不是数字，无法分摊。"));
        return;
    }
    MemTableEh1->setValue(r, QStringLiteral("shijia"), SalesPricing::rounded(*sum / qty, 2));
    MemTableEh1->post(r);
}

void TSales_Dan::firstQuantityToAll() {
    if (MemTableEh1->isEmpty()) return;
    // Row 0 of the table, not translated through sourceRow as the current-line commands do.
    const QVariant q = MemTableEh1->value(0, QStringLiteral("shuliang"));
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("shuliang"), q);
        MemTableEh1->post(r);
    }
}

void TSales_Dan::priceQuery(bool thisCustomer) {
    int r = DBGridEh1->currentRow();
    if (r < 0) return;
    const QString code = MemTableEh1->value(DBGridEh1->sourceRow(r), QStringLiteral("商品编号")).toString();
    // Both queries take valid records alone, newest 编号 first. The product code matches without
    // regard to ASCII case, while the customer name has to match exactly.
    QString sql = thisCustomer ? QStringLiteral("select 短日期 as 日期, 客户名, 商品编号, 品名, 规格, 单位, 品牌, 数量, 实价 as 售价, 备注 "
                                                "from 销售记录明细表 where 有效 <> 0 and 商品编号 = :p COLLATE NOCASE and 客户名 = :c order by 编号 desc")
                               : QStringLiteral("select 短日期 as 日期, 客户名, 发货仓库, 商品编号, 品名, 规格, 单位, 品牌, 数量, 实价 as 售价, "
                                                "备注 from 销售记录明细表 where 有效 <> 0 and 商品编号 = :p COLLATE NOCASE order by 编号 desc");
    Params p{{QStringLiteral("p"), code}};
    // Bound only when the chosen statement contains :c; the code and the name go in as parameters,
    // so quotes in them can't break the SQL.
    if (thisCustomer) p.insert(QStringLiteral("c"), RzButtonEdit1->text());
    ShowSQLTable().ShowQuery(QStringLiteral(" 商品售价查询：") + code, sql, p);
}

void TSales_Dan::showProduct() {
    if (!state().hasRight(4)) {
        Msg::warn(QStringLiteral("抱歉，您没有商品档案权限！"));
        return;
    }
    const int r = DBGridEh1->currentRow();
    if (r < 0) return;
    WindowRegistry::open(QStringLiteral("TJiaGeForm"),
                         {{QStringLiteral("RzComboBox2"), MemTableEh1->value(DBGridEh1->sourceRow(r), QStringLiteral("商品编号"))},
                          {QStringLiteral("RzBitBtn1Click"), true},
                          {QStringLiteral("FlatButton2Click"), true}});
}

void TSales_Dan::ToolButton6Click() {
    if (!state().hasRight(35)) {
        Msg::warn(QStringLiteral("没有35号权限"));
        return;
    }
    // Brings the total box up to date with the discount box before the profit is worked out from
    // it.
    discountAmountChanged();
    double cost = 0;
    for (int r = 0; r < MemTableEh1->count(); ++r)
        cost += number(MemTableEh1->value(r, QStringLiteral("jinjia"))) * number(MemTableEh1->value(r, QStringLiteral("shuliang")));
    // With a total of 95 and ten pieces at jinjia 8, the cost is 80 and the profit shown is 15.00.
    // Returned lines have a negative quantity and lower the cost.
    Msg::info(QStringLiteral("参考最新进价总额为：") + shortText(cost) + QStringLiteral("，参考利润为：") +
              QString::number(SalesPricing::rounded(total() - cost, 2), 'f', 2));
}

// ---------------------------------------------------------------- barcode entry

void TSales_Dan::RzButtonEdit2ButtonClick() {
    // Handles one entry of the barcode box. An empty box opens the chooser. Otherwise the text is
    // a product code or, in OptBarcodeQtyMode, by turns a product and its quantity, with qtyPhase
    // telling which is due.
    const MainState& s = state();
    const QString raw = RzButtonEdit2->text();
    if (raw.trimmed().isEmpty()) {
        openChooser();
        return;
    }
    const SalesPricing::BarcodeText b = SalesPricing::splitBarcode(raw, s.opt.OptBarcodeTruncate8);
    if (s.opt.OptBarcodeQtyMode && qtyPhase) {
        // Reads the raw text and not the split code, as this entry is a quantity. After a bad
        // number qtyPhase stays on and the text stays in the box, so the user can correct it.
        const auto typed = NumberInput::read(raw, NumberInput::kLineQuantity);
        if (!typed) {
            Msg::warn(QStringLiteral("第二次输入的数量必须为数字。"));
            return;
        }
        const int last = MemTableEh1->count() - 1;
        if (last >= 0) {
            MemTableEh1->setValue(last, QStringLiteral("shuliang"), *typed);
            MemTableEh1->post(last);
        }
        RzButtonEdit2->clear();
        qtyPhase = false;
        return;
    }
    TSales_SelectPro& c = Sales_SelectPro();
    // The chooser does the lookup even when it isn't shown. Its target has to be set before
    // SpeedButton1Click, which adds the found product.
    c.DocKind = kKind;
    c.TargetDataSet = MemTableEh1;
    c.ReturnForm = this;
    c.FlatComboBox4->setEditText(b.code);
    c.RzEdit5->clear();
    c.RzEdit6->clear();
    c.RzEdit1->setText(b.code);
    c.SearchMode = QStringLiteral("条码查询");
    c.FlatButton7Click();
    // The barcode search comes first; if it finds nothing, the same text is searched again without
    // that mode. The mode is cleared afterwards in both cases, so a search staff start in the
    // chooser isn't limited to barcodes.
    if (c.resultCount() == 0) {
        c.SearchMode.clear();
        c.FlatButton7Click();
    }
    c.SearchMode.clear();
    bool added = false;
    if (c.resultCount() == 1) {
        c.SpeedButton1Click();
        added = true;
    } else {
        // Nothing found, or more than one: staff choose (or search again) in the chooser.
        c.show();
        c.raise();
        c.DBGridEh1->view()->setFocus();
    }
    RzButtonEdit2->clear();
    // A quantity carried in the barcode counts when the product was added directly and the number
    // is readable. If the chooser had to open, it is dropped.
    const auto scannedQty = NumberInput::read(b.quantity, NumberInput::kLineQuantity);
    if (added && b.hasQuantity && scannedQty && !MemTableEh1->isEmpty()) {
        const int last = MemTableEh1->count() - 1;
        MemTableEh1->setValue(last, QStringLiteral("shuliang"), *scannedQty);
        MemTableEh1->post(last);
    }
    if (s.opt.OptBarcodeQtyMode) {
        // The next entry is taken as the quantity. The box offers 1 already selected: Enter
        // accepts it, and typing replaces it.
        qtyPhase = true;
        RzButtonEdit2->setText(QStringLiteral("1"));
        RzButtonEdit2->selectAll();
    }
}

