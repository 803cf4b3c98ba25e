// The checkout window's cart and barcode entry (its commit: mainform_commit.cpp; its keys: mainform_keys.cpp).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableView>

#include "cashdesk/cart.h"
#include "cashdesk/mainform.h"
#include "cashdesk/checkout.h"
#include "cashdesk/kehuadd.h"
#include "cashdesk/receipts.h"
#include "cashdesk/selectpro.h"
#include "cashdesk/showprice.h"
#include "common/db.h"
#include "common/documents/sales.h"
#include "common/listvalues.h"
#include "common/utils.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/windowfit.h"

namespace Cash {

namespace {
// Some field names are Chinese, such as 商品编号, so the literals must be read as UTF-8; Latin-1 would
// garble them and the column lookup would miss.
QString fld(const char* n) { return QString::fromUtf8(n); }
}  // namespace

// Copies the options into the cart's rules, then dresses the grid. The order matters: default
// columns first, then the layout restored by restoreLayout(), then the columns that options hide,
// so a stored layout cannot bring those back. Editing rights and the entry mode come last.
void Tform1::setUpCartGrid() {
    CashState& s = state_;
    CartTable& cart = *MemTableEh1;
    cart.rules.minDiscount = s.MinDiscount;
    cart.rules.lastDealPrice = s.OptLastDealPrice;
    cart.rules.specialPriceTiers = s.OptSpecialPriceTiers;
    cart.rules.posPriceTiers = s.OptPosPriceTiers;
    cart.rules.roundTotal = s.OptRoundTotal;
    cart.rules.fourDecimals = s.OptFourDecimals;
    // The cart asks through this callback for a product's last price. It captures the window,
    // because the answer depends on the customer entered there.
    cart.lastPrice = [this](const QString& code) { return lastPrice(code); };
    DataGrid& g = *DBGridEh1;
    const auto col = [&cart](const char* n) { return cart.fieldIndex(fld(n)); };
    // A caption from the settings wins unless it is blank or only spaces; then the built-in text
    // is used. Columns passed {} have no setting and always get the built-in text.
    const auto caption = [&](const char* n, const QString& text, const QString& fallback) {
        g.setCaption(col(n), text.trimmed().isEmpty() ? fallback : text);
    };
    caption("商品编号", {}, QStringLiteral("商品编号"));
    caption("pinming", s.NameCaption, QStringLiteral("品名"));
    caption("guige", s.SpecCaption, QStringLiteral("规格"));
    caption("tiaoma", s.BarcodeCaption, QStringLiteral("条码"));
    caption("yanse", s.ColourCaption, QStringLiteral("颜色"));
    caption("chima", s.SizeCaption, QStringLiteral("尺码"));
    caption("pici", s.BatchCaption, QStringLiteral("批次"));
    caption("danwei", {}, QStringLiteral("单位"));
    caption("danjia", s.RetailPriceCaption, QStringLiteral("单价"));
    caption("yuanjia", {}, QStringLiteral("原价"));
    caption("shijia", {}, QStringLiteral("销售实价"));
    caption("zhekou", {}, QStringLiteral("折扣"));
    caption("shuliang", {}, QStringLiteral("数量"));
    caption("xiaoji", {}, QStringLiteral("小计"));
    caption("yuanxiaoji", {}, QStringLiteral("原价小计"));
    caption("Xuhao", {}, QStringLiteral("序号"));
    caption("pifajia", s.WholesalePriceCaption, QStringLiteral("批发价"));
    caption("huiyuanjia", s.MemberPriceCaption, QStringLiteral("会员价"));
    caption("scdanjia", {}, QStringLiteral("上次单价"));
    caption("tejia", {}, QStringLiteral("特价"));
    caption("bujifen", {}, QStringLiteral("不积分"));
    caption("kcshuliang", {}, QStringLiteral("库存数"));
    caption("cangku", {}, QStringLiteral("仓库"));
    caption("leibie", {}, QStringLiteral("商品类别"));
    caption("pinpai", {}, QStringLiteral("品牌"));
    caption("SPbeizhu", s.RemarkCaption, QStringLiteral("商品备注"));
    caption("beizhu", {}, QStringLiteral("备注行"));
    caption("beizhu2", s.Remark2Caption, QStringLiteral("备注行二"));
    const QStringList shown = {fld("Xuhao"),  fld("商品编号"), fld("tiaoma"), fld("pinming"), fld("guige"),
                               fld("danwei"), fld("shijia"),   fld("shuliang"), fld("xiaoji")};
    // Sets each column explicitly, shown or hidden, so a field added to the cart stays hidden
    // until its name is put in the list above.
    for (int c = 0; c < cart.fieldCount(); ++c) g.setColumnVisible(c, shown.contains(cart.field(c).name));
    if (s.OptPosPriceTiers) {
        g.setColumnVisible(col("pifajia"), true);
        g.setColumnVisible(col("huiyuanjia"), true);
    }
    // Pick lists of the columns the cashier may type into.
    const auto list = [](const char* category) { return ListValues::texts(Db::main(), QString::fromUtf8(category)); };
    g.setPickList(col("SPbeizhu"), list("备注"));
    g.setPickList(col("danwei"), list("单位"));
    g.setPickList(col("beizhu"), list("销售单备注行"));
    // Starts at 1 because entry 0, retail, must stay usable: entryMode() falls back to it when the
    // price tiers are off.
    for (int i = 1; i < 3; ++i)
        if (PriceTypeItems[i]) PriceTypeItems[i]->setEnabled(s.OptPosPriceTiers);
    // Printing needs permission 26.
    for (QAction* a : MiniMenu->actions())
        if (a->text() == QStringLiteral("打印预览") || a->text() == QStringLiteral("直接打印小票"))
            a->setEnabled(s.hasRight(26));
    g.setFooter(col("shuliang"), DataGrid::Footer::Sum);
    g.setFooter(col("xiaoji"), DataGrid::Footer::Sum);
    g.setFooter(col("yuanxiaoji"), DataGrid::Footer::Sum);
    g.restoreLayout(QStringLiteral("QRV-EXE"));
    if (s.OptHideColourSize) {
        g.setColumnVisible(col("yanse"), false);
        g.setColumnVisible(col("chima"), false);
    }
    if (s.OptHideBatch) g.setColumnVisible(col("pici"), false);
    // Prices and quantities are typed only with permission 40.
    for (int c = 0; c < cart.fieldCount(); ++c) g.setColumnReadOnly(c, true);
    const bool edit = s.hasRight(40);
    g.setReadOnly(!edit);
    g.setColumnReadOnly(col("shijia"), !edit);
    g.setColumnReadOnly(col("shuliang"), !edit);
    // Re-applies the checked radio button, which brings label, menu ticks and footer into line
    // with the captions. Without the price tiers option entryMode() turns this into retail.
    entryMode(RadioButton2->isChecked() ? 2 : RadioButton3->isChecked() ? 3 : 1);
}

std::optional<double> Tform1::lastPrice(const QString& productCode) const {
    // Only a hint for the price: without the database the line keeps its list price.
    try {
        // The customer code is read from FlatEdit1 at each call, so after a change of customer the
        // next lookup already uses the new one.
        return Sales::lastPriceByCustomerCode(Db::main(), FlatEdit1->text(), productCode);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// Finishes a line just put in the cart: it takes over a waiting scale value, becomes the grid's
// current row and is counted in the totals.
void Tform1::lineInserted(int row) {
    if (ScaleMarker == QStringLiteral("条码称") && pendingScaleValue_) {
        // The scale's value goes to the line the cashier picked for it, not to whatever line is current.
        MemTableEh1->setValue(row, state_.ScaleMode == QStringLiteral("重量") ? fld("shuliang") : fld("shijia"),
                              *pendingScaleValue_);
        MemTableEh1->post(row);
        // The value is used up by one line. Without the reset, a second line added from the same
        // open picker would get the same weight or price.
        pendingScaleValue_.reset();
    }
    // In quantity mode the next entry in the barcode box is now read as this line's quantity, see
    // SpeedButton2Click().
    if (state_.OptBarcodeQtyMode) BarcodeTag = 1;
    DBGridEh1->setCurrentRow(row);
    cartChanged(row);
}

// The row is not used: totals are taken over the whole cart, so callers may pass a line or
// nothing. The mode shown in the footer comes from the radio buttons, which must therefore be set
// before this is called.
void Tform1::cartChanged(int) {
    const CartTable::Totals t = MemTableEh1->totals();
    const QString mode = RadioButton2->isChecked()   ? state_.WholesalePriceCaption
                         : RadioButton3->isChecked() ? state_.MemberPriceCaption
                                                     : state_.RetailPriceCaption;
    DBGridEh1->setFooter(MemTableEh1->fieldIndex(fld("pinming")), DataGrid::Footer::Text,
                         QLatin1Char('[') + mode + QStringLiteral("]模式"));
    lastTotals = t;
    // An open payment dialog follows the cart: a line scanned meanwhile is paid for too.
    PriceForm().cartPosted();
}

// Handles one entry of the barcode box. It is either split as a scale code, taken as the quantity
// of the last line, or looked up through the picker, which adds the line when exactly one product
// matches.
void Tform1::SpeedButton2Click() {
    QString text = RzButtonEdit2->text().trimmed();
    if (text.isEmpty()) return;
    // A quick-pick entry is a product code with its name in the hint, never a scanned barcode:
    // neither a scale code nor cut to 8 characters.
    const bool fromList = QuickPickTag == 1;
    // The hint must be read before the next statement empties it, otherwise the name of a
    // quick-pick entry would be lost.
    QString hint = fromList ? RzButtonEdit2->toolTip() : text;
    RzButtonEdit2->setToolTip({});
    const CashState& s = state_;
    // toInt() gives 0 for blank or non-numeric text, so a missing setting means 3 digits.
    const int n = s.ProductCodeDigits.toInt() > 0 ? s.ProductCodeDigits.toInt() : 3;
    std::optional<double> scaleValue;
    // Layout is 2 characters of prefix, n of product code, 5 of value and one more that is not
    // read. With n = 5 the code has 13 characters: product at 2 to 6, value at 7 to 11.
    if (!fromList && hint.left(2) == s.ScaleCode && hint.size() == n + 8) {
        text = hint.mid(2, n);
        const QString digits = hint.mid(n + 2, 5);
        // In weight mode the point goes after two digits, otherwise after three: 01250 becomes
        // 01.250, a quantity of 1.25, or 012.50, a price of 12.5.
        const QString value = s.ScaleMode == QStringLiteral("重量") ? digits.left(2) + QLatin1Char('.') + digits.mid(2)
                                                                   : digits.left(3) + QLatin1Char('.') + digits.mid(3);
        // A misread label must not sell the item at 0: five digits or nothing is added.
        static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
        if (!fiveDigits.match(digits).hasMatch()) {
            RzButtonEdit2->clear();
            Msg::info(QStringLiteral("条码称的数值“%1”不是有效的数字，请重新扫描。").arg(value));
            return;
        }
        scaleValue = value.toDouble();
        ScaleMarker = QStringLiteral("条码称");
    }
    // The hint is cut together with the text because the quantity step below reads the hint.
    if (!fromList && s.OptBarcodeTruncate8 && text.size() > 8) {
        text = text.left(8);
        hint = text;
    }
    // Tag 1 means a product was entered just before, so this text is its quantity: scan an item,
    // type 3, and the last line gets 3. The tag then returns to 0 and the next entry is a product
    // again. Bad input returns with the tag unchanged, so the cashier can retype the quantity.
    if (s.OptBarcodeQtyMode && BarcodeTag == 1) {
        if (!Is_Number(hint)) {
            Msg::info(QStringLiteral("第二次输入的数量必须为数字。"));
            return;
        }
        const auto typed = NumberInput::read(hint);
        if (!typed) {
            Msg::info(QStringLiteral("数量“%1”不是有效的数字。").arg(hint));
            return;
        }
        const double q = *typed;
        const int last = MemTableEh1->count() - 1;
        // With an empty cart there is no line to change; the entry is dropped, but the tag still
        // goes back to 0.
        if (last >= 0) {
            MemTableEh1->setValue(last, fld("shuliang"), q);
            MemTableEh1->post(last);
            cartChanged(last);
        }
        RzButtonEdit2->clear();
        BarcodeTag = 0;
        return;
    }
    // Stored before the picker runs, since lineInserted() takes it from here. An ordinary entry
    // stores no value and so overwrites a leftover one.
    pendingScaleValue_ = scaleValue;
    TSales_SelectPro& picker = PickerForm();
    picker.FlatComboBox4->setEditText(text);
    picker.RzEdit5->clear();
    picker.RzEdit6->clear();
    picker.RzEdit1->setText(text);
    if (fromList) {
        // The list's product: exactly this code and name.
        picker.RzEdit2->setText(hint);
        picker.mode = QStringLiteral("品名条码");
    } else {
        picker.mode = QStringLiteral("条码查询");
    }
    picker.FlatButton7Click();
    // The mode is meant for this one search; it is cleared so that later searches in the picker do
    // not inherit it.
    picker.mode.clear();
    // Nothing found: the search is repeated with RzEdit1 empty and no mode. The count tested next
    // is that of the second search.
    if (picker.resultCount() == 0) {
        picker.RzEdit1->clear();
        picker.FlatButton7Click();
    }
    if (picker.resultCount() == 1) {
        picker.DBGrideh1->setCurrentRow(0);
        picker.SpeedButton1Click();
    } else {
        // No match or several: the beep tells a cashier who is not watching the screen that the
        // scan added nothing yet, and the picker is opened for a choice.
        QApplication::beep();
        picker.FormShow();
        WindowFit::showRestored(&picker);
        picker.DBGrideh1->view()->setFocus();
    }
    // While the picker is open the scale value must survive for the line still to be picked. Once
    // it is closed the value is dropped, so it cannot land on a later product.
    if (!picker.isVisible()) {
        ScaleMarker.clear();
        pendingScaleValue_.reset();
    }
    RzButtonEdit2->clear();
    if (s.OptBarcodeQtyMode) {
        BarcodeTag = 1;
        // The quantity is preset to 1 and selected: Enter accepts it, and typing replaces it.
        RzButtonEdit2->setText(QStringLiteral("1"));
        RzButtonEdit2->selectAll();
    }
}

void Tform1::RzButtonEdit2AltBtnClick() {
    if (FlatComboBox2->currentText().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("请选择发货仓库！"));
        FlatComboBox2->setFocus();
        return;
    }
    TSales_SelectPro& picker = PickerForm();
    picker.FormShow();
    WindowFit::showRestored(&picker);
}

void Tform1::SpeedButton1Click() {
    // Brings lastTotals and the footer up to date before the payment dialog opens.
    cartChanged();
    PriceForm().open();
    if (state_.OptDrawerAfterReceipt && openDrawer) openDrawer();
}

// Switches label, radio buttons and menu ticks to one price type: 1 retail, 2 wholesale, 3 member.
// It does not reprice lines itself. The label is more than display, as the commit stores its text
// as the sale's price type.
void Tform1::entryMode(int which) {
    if (!state_.OptPosPriceTiers) which = 1;
    const QString caption = which == 2 ? state_.WholesalePriceCaption
                            : which == 3 ? state_.MemberPriceCaption
                                         : state_.RetailPriceCaption;
    JiaLabel->setText(caption);
    (which == 2 ? RadioButton2 : which == 3 ? RadioButton3 : RadioButton1)->setChecked(true);
    // setChecked() does not emit clicked, so syncing the controls here does not call the
    // RadioButton handlers again.
    for (int i = 0; i < 3; ++i)
        if (PriceTypeItems[i]) PriceTypeItems[i]->setChecked(i + 1 == which);
    cartChanged();
}

// The radio buttons change only the entry mode; the N8 to N10 handlers also switch the cart's
// price type.
void Tform1::RadioButton1Click() { entryMode(1); }
void Tform1::RadioButton2Click() { entryMode(2); }
void Tform1::RadioButton3Click() { entryMode(3); }

void Tform1::N8Click() {
    MemTableEh1->usePriceType(CartTable::PriceType::Retail);
    entryMode(1);
}
void Tform1::N9Click() {
    // The mode follows only when the cart accepted the price type, so label and lines do not drift
    // apart.
    if (MemTableEh1->usePriceType(CartTable::PriceType::Wholesale)) entryMode(2);
}
void Tform1::N10Click() {
    if (MemTableEh1->usePriceType(CartTable::PriceType::Member)) entryMode(3);
}

void Tform1::N2Click() {
    // Grid rows and cart rows can differ, so the current row is translated before the cart is
    // touched.
    const int row = DBGridEh1->sourceRow(DBGridEh1->currentRow());
    MemTableEh1->addQuantity(row, 1);
    cartChanged(row);
}

void Tform1::N3Click() {
    const int row = DBGridEh1->sourceRow(DBGridEh1->currentRow());
    MemTableEh1->addQuantity(row, -1);
    cartChanged(row);
    // Back to the barcode box, so the next scan is not typed into the grid.
    RzButtonEdit2->setFocus();
}

void Tform1::N011Click() {
    if (MemTableEh1->count() == 0) return;
    MemTableEh1->removeLine(DBGridEh1->sourceRow(DBGridEh1->currentRow()));
    cartChanged();
    RzButtonEdit2->setFocus();
}

void Tform1::editLastQuantity() {
    const int last = MemTableEh1->count() - 1;
    if (last < 0) return;
    DBGridEh1->setCurrentRow(last);
    const QModelIndex i = DBGridEh1->view()->model()->index(last, MemTableEh1->fieldIndex(fld("shuliang")));
    DBGridEh1->view()->setFocus();
    DBGridEh1->view()->setCurrentIndex(i);
    DBGridEh1->view()->edit(i);
}

void Tform1::CHangeAllZhekou() {
    const auto typed = NumberInput::read(RzEdit2->text());
    const double v = typed.value_or(0);
    if (!typed) {
        Msg::info(QStringLiteral("统一折扣“%1”不是有效的数字。").arg(RzEdit2->text()));
        return;
    }
    const double used = MemTableEh1->changeAllDiscount(v);
    // changeAllDiscount() returns the discount it applied. If that is not the typed one, the box
    // is set to the minimum discount, because the commit later reads the sale's uniform discount
    // from this box.
    if (used != v) RzEdit2->setText(state_.MinDiscount);
    DBGridEh1->setCurrentRow(0);
    cartChanged();
}

// Runs when the warehouse box loses focus. The first line's warehouse stands for the whole cart;
// choosing another one empties the cart.
void Tform1::FlatComboBox2Exit() {
    if (MemTableEh1->count() == 0) return;
    const QString cartWarehouse = MemTableEh1->value(0, fld("cangku")).toString();
    if (cartWarehouse == FlatComboBox2->currentText()) return;
    if (!mayLeaveCart()) {
        // mayLeaveCart() also refuses when the pending sale proved to be saved, and then the cart
        // is already empty and the new warehouse may stay. Only a cart that is still waiting gets
        // its own warehouse back.
        if (MemTableEh1->count() > 0) FlatComboBox2->setCurrentText(cartWarehouse);
        return;
    }
    FlatButton1Click();
    Msg::info(QStringLiteral("仓库被改变，请重新添加商品，建议先选择发货仓库。"));
}

// Resets the window for a new sale, after a commit as well as when a cart is dropped. It asks
// nothing itself: where a commit may be pending, callers go through mayLeaveCart() first. Status
// fields 3 to 5 are left alone, so the last sale's change, total and item count stay readable.
void Tform1::FlatButton1Click() {
    // The cashier gives the cart up: a commit still to be found out is no longer this cart's.
    pendingCommit_.reset();
    MemTableEh1->clear();
    // Remembered before the flag is cleared, since the refresh below must run only for a recalled
    // order and after the flag is down.
    const bool endsRecall = state_.HeldOrderLoading;
    state_.HeldOrderLoading = false;
    // A recalled order that was not sold is held again as it was: it counts again.
    if (endsRecall && refreshHeldCount) refreshHeldCount();
    FlatEdit1->setText(state_.DefaultCustomerCode);
    Label12->setText(state_.DefaultCustomerName);
    StatusBar1[2]->setText(QStringLiteral("客户名称：") + state_.DefaultCustomerName);
    Label14->setText(state_.DefaultCustomerContact);
    Label4->setText(QStringLiteral("0"));
    Label8->setText(state_.DefaultCustomerAddress);
    Label7->setText(QStringLiteral("0"));
    // The label's tooltip holds the default price type's caption; the radio button with the same
    // text is checked to match.
    JiaLabel->setText(JiaLabel->toolTip());
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3})
        if (b->text() == JiaLabel->toolTip()) b->setChecked(true);
    Makenewdanhao();
    RzEdit2->setText(QStringLiteral("1"));
    FlatComboBox4->setEditText({});
    FlatComboBox1->setEditText({});
    TShowPrice& dialog = PriceForm();
    // The payment dialog outlives the sale, so its amounts are zeroed here; otherwise the next
    // customer would start with the previous payment.
    for (QLineEdit* e : {dialog.kehuEdit1, dialog.FlatEdit25, dialog.FlatEdit27, dialog.RzEdit2})
        e->setText(QStringLiteral("0"));
    dialog.discountTyped = false;
    cartChanged();
    RzButtonEdit2->clear();
    RzButtonEdit2->setFocus();
}

}  // namespace Cash
