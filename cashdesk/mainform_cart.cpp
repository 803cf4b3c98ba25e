// The checkout window's cart, barcode entry and key map.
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
#include "common/utils.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"

namespace Cash {

namespace {
QString fld(const char* n) { return QString::fromUtf8(n); }
}  // namespace

void Tform1::setUpCartGrid() {
    CashState& s = state_;
    CartTable& cart = *MemTableEh1;
    cart.rules.minDiscount = s.MinDiscount;
    cart.rules.lastDealPrice = s.OptLastDealPrice;
    cart.rules.specialPriceTiers = s.OptSpecialPriceTiers;
    cart.rules.posPriceTiers = s.OptPosPriceTiers;
    cart.rules.roundTotal = s.OptRoundTotal;
    cart.rules.fourDecimals = s.OptFourDecimals;
    cart.lastPrice = [this](const QString& code) { return lastPrice(code); };
    DataGrid& g = *DBGridEh1;
    const auto col = [&cart](const char* n) { return cart.fieldIndex(fld(n)); };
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
    for (int c = 0; c < cart.fieldCount(); ++c) g.setColumnVisible(c, shown.contains(cart.field(c).name));
    if (s.OptPosPriceTiers) {
        g.setColumnVisible(col("pifajia"), true);
        g.setColumnVisible(col("huiyuanjia"), true);
    }
    // Pick lists of the columns the cashier may type into.
    const auto list = [](const char* category) {
        QStringList values;
        for (const QVariant& v : Db::main().column(
                 QStringLiteral("select 下拉值 from 属性设置表 where 类别=:c order by 编号"), {{QStringLiteral("c"), QString::fromUtf8(category)}}))
            values << v.toString();
        return values;
    };
    g.setPickList(col("SPbeizhu"), list("备注"));
    g.setPickList(col("danwei"), list("单位"));
    g.setPickList(col("beizhu"), list("销售单备注行"));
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
    entryMode(RadioButton2->isChecked() ? 2 : RadioButton3->isChecked() ? 3 : 1);
}

std::optional<double> Tform1::lastPrice(const QString& productCode) const {
    const QVariant v = Db::main().scalar(
        QStringLiteral("select 实价 from 销售记录明细表 where 客户编号=:s1 and 商品编号=:s2 and 实价>0 "
                       "order by 编号 desc limit 1"),
        {{QStringLiteral("s1"), FlatEdit1->text()}, {QStringLiteral("s2"), productCode}});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toDouble();
}

void Tform1::lineInserted(int row) {
    if (ScaleMarker == QStringLiteral("条码称") && pendingScaleValue_) {
        // The scale's value goes to the line the cashier picked for it, not to whatever line is current.
        MemTableEh1->setValue(row, state_.ScaleMode == QStringLiteral("重量") ? fld("shuliang") : fld("shijia"),
                              *pendingScaleValue_);
        MemTableEh1->post(row);
        pendingScaleValue_.reset();
    }
    if (state_.OptBarcodeQtyMode) BarcodeTag = 1;
    DBGridEh1->setCurrentRow(row);
    cartChanged(row);
}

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

void Tform1::SpeedButton2Click() {
    QString text = RzButtonEdit2->text().trimmed();
    if (text.isEmpty()) return;
    // A quick-pick entry is a product code with its name in the hint, never a scanned barcode:
    // neither a scale code nor cut to 8 characters.
    const bool fromList = QuickPickTag == 1;
    QString hint = fromList ? RzButtonEdit2->toolTip() : text;
    RzButtonEdit2->setToolTip({});
    const CashState& s = state_;
    const int n = s.ProductCodeDigits.toInt() > 0 ? s.ProductCodeDigits.toInt() : 3;
    std::optional<double> scaleValue;
    if (!fromList && hint.left(2) == s.ScaleCode && hint.size() == n + 8) {
        text = hint.mid(2, n);
        const QString digits = hint.mid(n + 2, 5);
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
    if (!fromList && s.OptBarcodeTruncate8 && text.size() > 8) {
        text = text.left(8);
        hint = text;
    }
    if (s.OptBarcodeQtyMode && BarcodeTag == 1) {
        if (!Is_Number(hint)) {
            Msg::info(QStringLiteral("第二次输入的数量必须为数字。"));
            return;
        }
        bool ok = false;
        const double q = hint.toDouble(&ok);
        if (!ok) {
            Msg::info(QStringLiteral("数量“%1”不是有效的数字。").arg(hint));
            return;
        }
        const int last = MemTableEh1->count() - 1;
        if (last >= 0) {
            MemTableEh1->setValue(last, fld("shuliang"), q);
            MemTableEh1->post(last);
            cartChanged(last);
        }
        RzButtonEdit2->clear();
        BarcodeTag = 0;
        return;
    }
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
    picker.mode.clear();
    if (picker.resultCount() == 0) {
        picker.RzEdit1->clear();
        picker.FlatButton7Click();
    }
    if (picker.resultCount() == 1) {
        picker.DBGrideh1->setCurrentRow(0);
        picker.SpeedButton1Click();
    } else {
        QApplication::beep();
        picker.FormShow();
        picker.showNormal();
        picker.raise();
        picker.DBGrideh1->view()->setFocus();
    }
    if (!picker.isVisible()) {
        ScaleMarker.clear();
        pendingScaleValue_.reset();
    }
    RzButtonEdit2->clear();
    if (s.OptBarcodeQtyMode) {
        BarcodeTag = 1;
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
    picker.showNormal();
    picker.raise();
}

void Tform1::SpeedButton1Click() {
    cartChanged();
    PriceForm().open();
    if (state_.OptDrawerAfterReceipt && openDrawer) openDrawer();
}

void Tform1::entryMode(int which) {
    if (!state_.OptPosPriceTiers) which = 1;
    const QString caption = which == 2 ? state_.WholesalePriceCaption
                            : which == 3 ? state_.MemberPriceCaption
                                         : state_.RetailPriceCaption;
    JiaLabel->setText(caption);
    (which == 2 ? RadioButton2 : which == 3 ? RadioButton3 : RadioButton1)->setChecked(true);
    for (int i = 0; i < 3; ++i)
        if (PriceTypeItems[i]) PriceTypeItems[i]->setChecked(i + 1 == which);
    cartChanged();
}

void Tform1::RadioButton1Click() { entryMode(1); }
void Tform1::RadioButton2Click() { entryMode(2); }
void Tform1::RadioButton3Click() { entryMode(3); }

void Tform1::N8Click() {
    MemTableEh1->usePriceType(CartTable::PriceType::Retail);
    entryMode(1);
}
void Tform1::N9Click() {
    if (MemTableEh1->usePriceType(CartTable::PriceType::Wholesale)) entryMode(2);
}
void Tform1::N10Click() {
    if (MemTableEh1->usePriceType(CartTable::PriceType::Member)) entryMode(3);
}

void Tform1::N2Click() {
    const int row = DBGridEh1->sourceRow(DBGridEh1->currentRow());
    MemTableEh1->addQuantity(row, 1);
    cartChanged(row);
}

void Tform1::N3Click() {
    const int row = DBGridEh1->sourceRow(DBGridEh1->currentRow());
    MemTableEh1->addQuantity(row, -1);
    cartChanged(row);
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
    bool ok = false;
    const double v = RzEdit2->text().trimmed().toDouble(&ok);
    if (!ok) {
        Msg::info(QStringLiteral("统一折扣“%1”不是有效的数字。").arg(RzEdit2->text()));
        return;
    }
    const double used = MemTableEh1->changeAllDiscount(v);
    if (used != v) RzEdit2->setText(state_.MinDiscount);
    DBGridEh1->setCurrentRow(0);
    cartChanged();
}

void Tform1::FlatComboBox2Exit() {
    if (MemTableEh1->count() == 0) return;
    if (MemTableEh1->value(0, fld("cangku")).toString() == FlatComboBox2->currentText()) return;
    FlatButton1Click();
    Msg::info(QStringLiteral("仓库被改变，请重新添加商品，建议先选择发货仓库。"));
}

void Tform1::FlatButton1Click() {
    MemTableEh1->clear();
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
    JiaLabel->setText(JiaLabel->toolTip());
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3})
        if (b->text() == JiaLabel->toolTip()) b->setChecked(true);
    Makenewdanhao();
    RzEdit2->setText(QStringLiteral("1"));
    FlatComboBox4->setEditText({});
    FlatComboBox1->setEditText({});
    TShowPrice& dialog = PriceForm();
    for (QLineEdit* e : {dialog.kehuEdit1, dialog.FlatEdit25, dialog.FlatEdit27, dialog.RzEdit2})
        e->setText(QStringLiteral("0"));
    dialog.discountTyped = false;
    cartChanged();
    RzButtonEdit2->clear();
    RzButtonEdit2->setFocus();
}

double Tform1::customerBalance() const { return Label7->text().trimmed().toDouble(); }

void Tform1::N18Click() {
    TShowPrice& dialog = PriceForm();
    // The total is the cart's as it is now, never what the dialog showed when it opened.
    dialog.showTotals();
    dialog.jisuanprice();
    const double T = dialog.total();
    const double P = dialog.kehuEdit1->text().trimmed().toDouble();
    // The customer's password guards prepaid money on every way into the commit.
    if (Checkout::confirm(customerBalance(), T, P, dialog.passwordState) == Checkout::Confirm::AskPassword) {
        if (!dialog.isVisible()) dialog.open();
        dialog.RzPanel2->show();
        dialog.Edit2->setFocus();
        return;
    }
    Checkout::Sale sale;
    sale.number = RzEdit1->text();
    sale.date = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    sale.customerName = Label12->text();
    sale.customerCode = FlatEdit1->text();
    sale.address = Label8->text();
    sale.phone = Label5->text();
    sale.contact = Label14->text();
    sale.priceType = JiaLabel->text();
    sale.balance = customerBalance();
    sale.salesman = FlatEdit3->currentText();
    sale.warehouse = FlatComboBox2->currentText();
    sale.account = edit1->currentText();
    sale.summary = FlatComboBox1->currentText();
    sale.uniformDiscount = RzEdit2->text();
    sale.paidText = dialog.kehuEdit1->text();
    sale.total = T;
    sale.discountAmount = dialog.discountAmount();
    sale.currentUser = state_.CurrentUser;
    sale.heldOrderLoading = state_.HeldOrderLoading;
    for (int row = 0; row < MemTableEh1->count(); ++row) sale.lines << MemTableEh1->rowMap(row);

    const Checkout::Check c = Checkout::check(sale, {state_.OptNoLossWarning, state_.OptQtyWarning});
    if (!c.error.isEmpty()) {
        Msg::info(c.error);
        return;
    }
    if (const QString bad = dialog.discountError(); !bad.isEmpty()) {
        Msg::info(bad);
        return;
    }
    // No payment row may land without the account that receives it.
    if (P != 0 && sale.account.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("收银台的付款方式，有错误。"));
        return;
    }
    const auto numberLost = [this] {
        Msg::info(QStringLiteral("单号被改变了，点击[确认]将重新获取单号。"));
        // A held order whose header went away meanwhile: the cart gets a number of its own.
        state_.HeldOrderLoading = false;
        Makenewdanhao();
    };
    if (!state_.HeldOrderLoading && !Checkout::reservationHeld(Db::main(), sale.number)) {
        numberLost();
        return;
    }
    for (const QString& w : c.warnings) Msg::info(w);
    if (state_.HasDisplay && showOnDisplay) showOnDisplay(T);
    if (Label7->text().trimmed().isEmpty()) Label7->setText(QStringLiteral("0"));
    if (P < T &&
        !Msg::okCancel(QStringLiteral("提示：客户的付款金额不足，请确认，如果有预存余额将会从预存金额中扣除？。")))
        return;
    const QString change = dialog.FlatEdit27->text();
    StatusBar1[3]->setText(QStringLiteral("上次应找：") + change);
    StatusBar1[4]->setText(QStringLiteral("上次总额：") + dialog.RzEdit1->text());
    StatusBar1[5]->setText(QStringLiteral("上次件数：") + CartTable::plain(c.itemCount));
    if (!Msg::okCancel(QStringLiteral("客户名称：") + sale.customerName + QStringLiteral("，本次总额为：") +
                       dialog.RzEdit1->text() + QStringLiteral(" 应找：") + change + QStringLiteral(" ，确定吗?")))
        return;
    dialog.passwordState = Checkout::PasswordState::None;
    dialog.resetPrompt();
    QString why;
    switch (Checkout::commit(Db::main(), sale, &why)) {
    case Checkout::Result::NumberLost: numberLost(); return;
    case Checkout::Result::Failed:
        Msg::error(QStringLiteral("保存失败，本单没有保存，请重新结帐。\n") + why);
        return;
    case Checkout::Result::Ok: break;
    }
    if (sale.heldOrderLoading && refreshHeldCount) refreshHeldCount();
    dialog.hide();
    const bool mayPrint = state_.hasRight(26) && printReceipt;
    if (!state_.OptPosNoPrinting && mayPrint &&
        (state_.OptAutoPrint || Msg::okCancel(QStringLiteral("操作完毕，是否打印小票吗？"))))
        printReceipt();
    FlatButton1Click();
}

namespace {
// Keys that act whatever modifier is held with them: Delete and the keys acted on at key up.
bool actsWithAnyModifier(int key) {
    switch (key) {
    case Qt::Key_Delete: case Qt::Key_End: case Qt::Key_Escape: case Qt::Key_Insert: case Qt::Key_PageDown:
    case Qt::Key_Home: case Qt::Key_Pause:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

// Sees every key of the application before the focused box takes it (Shift+Delete would cut the
// barcode box's text): with a modifier held, such a key runs its action of the window's key map.
// Without one the key map's own shortcut takes it.
class AnyModifierKeys : public QObject {
public:
    explicit AnyModifierKeys(Tform1* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        auto* w = qobject_cast<QWidget*>(o);
        // Ctrl+Pause reaches us as Break: X11's keysym Break, Cancel where the system names it so.
        constexpr quint32 kX11Break = 0xff6b;
        const int key = k->key() == Qt::Key_Cancel || k->nativeVirtualKey() == kX11Break ? int(Qt::Key_Pause) : k->key();
        if (k->modifiers() == Qt::NoModifier || !actsWithAnyModifier(key) || !w || w->window() != window_ ||
            !window_->isEnabled())
            return false;
        const QString name = QKeySequence(key).toString();
        if (!window_->keyMap.contains(name)) return false;
        window_->runKey(name);
        return true;
    }

private:
    Tform1* window_;
};
}  // namespace

bool Tform1::eventFilter(QObject* o, QEvent* e) {
    if (o == RzButtonEdit2 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && k->modifiers() == Qt::ControlModifier) {
            SpeedButton1Click();
            return true;
        }
        if (enter) {
            if (RzButtonEdit2->text().trimmed().isEmpty()) SpeedButton1Click();
            else SpeedButton2Click();
            return true;
        }
        if (k->key() == Qt::Key_Down) {
            DBGridEh1->view()->setFocus();
            return true;
        }
    }
    // The window sees every key first, edit boxes included: Delete and End act on the sale even
    // while the cashier types in the barcode box.
    if (o == RzButtonEdit2 && e->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_End) {
            e->ignore();
            return true;
        }
    }
    if (o == RzButtonEdit2 && e->type() == QEvent::FocusOut) BarcodeTag = 0;
    if (o == FlatComboBox2 && e->type() == QEvent::FocusOut) FlatComboBox2Exit();
    // Enter or Esc in the payment account box, Esc in the template box close their panels.
    if ((o == edit1 || o == FlatComboBox3) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (key == Qt::Key_Escape || (o == edit1 && enter)) {
            QFrame* panel = o == edit1 ? Panel5 : Panel8;
            panel->lower();
            panel->hide();
            RzButtonEdit2->setFocus();
            return true;
        }
    }
    if (o == RzEdit2 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CHangeAllZhekou();
            return true;
        }
        if (key == Qt::Key_Escape) {
            Panel3->hide();
            RzButtonEdit2->setFocus();
            return true;
        }
    }
    if (o == DBGridEh1->view() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->text() == QLatin1String("+")) {
            N2Click();
            return true;
        }
        if (k->key() == Qt::Key_Up && DBGridEh1->currentRow() <= 0) {
            RzButtonEdit2->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void Tform1::setUpKeys() {
    RzButtonEdit2->installEventFilter(this);
    FlatComboBox2->installEventFilter(this);
    edit1->installEventFilter(this);
    FlatComboBox3->installEventFilter(this);
    RzEdit2->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    connect(SpeedButton1, &QPushButton::clicked, this, &Tform1::SpeedButton1Click);
    // A price or quantity typed into the grid is a post too: the totals follow.
    connect(MemTableEh1, &QAbstractItemModel::dataChanged, this, [this] { cartChanged(); });
    qApp->installEventFilter(new AnyModifierKeys(this));
    connect(RadioButton1, &QRadioButton::clicked, this, &Tform1::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tform1::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &Tform1::RadioButton3Click);
    const auto key = [this](const char* seq, std::function<void()> f) {
        auto* sc = new QShortcut(QKeySequence(QString::fromLatin1(seq)), this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, std::move(f));
        keyMap.insert(QString::fromLatin1(seq), sc);
    };
    const auto toggle = [this](QFrame* panel, QWidget* focus) {
        if (panel->isVisible()) {
            panel->hide();
            RzButtonEdit2->setFocus();
        } else {
            panel->show();
            panel->raise();
            if (focus->isEnabled()) focus->setFocus();
        }
    };
    key("F1", [this] { RzButtonEdit2AltBtnClick(); });
    key("F2", [this, toggle] { toggle(KehuPanel, FlatEdit1); });
    key("F3", [this] { FlatEdit3->setFocus(); });
    key("F4", [this, toggle] { toggle(Panel3, RzEdit2); });
    key("F5", [this] { editLastQuantity(); });
    key("F6", [this, toggle] { toggle(Panel5, edit1); });
    key("F9", [this] { N3Click(); });
    key("F11", [this] { FlatButton1Click(); });
    key("F12", [this] { SpeedButton1Click(); });
    key("End", [this] {
        if (Msg::okCancel(QStringLiteral("确认清空此单吗?"))) FlatButton1Click();
    });
    key("Esc", [this] { RzButtonEdit2->setFocus(); });
    key("Del", [this] { N011Click(); });
    key("Alt+C", [this, toggle] { toggle(Panel7, FlatComboBox2); });
    key("Alt+A", [this] { toggleProductPage(); });
    key("Alt+1", [this] { N8Click(); });
    key("Alt+2", [this] { N9Click(); });
    key("Alt+3", [this] { N10Click(); });
    key("Alt+Q", [this] { RadioButton2Click(); });
    key("Alt+W", [this] { RadioButton1Click(); });
    key("Alt+E", [this] { RadioButton3Click(); });
    key("Alt+P", [this] { N17Click(*this); });
    key("Alt+B", [] {
        TQRV_KehuADD& add = KehuAddForm();
        add.show();
        add.raise();
    });
    key("Ctrl+Return", [this] { N4Click(*this); });
    key("Ctrl+Enter", [this] { N4Click(*this); });
    key("F10", [this] { RzBitBtn13Click(*this); });
    key("Home", [this] { N5Click(*this); });
    key("Pause", [this] { RzBitBtn12Click(*this); });
}

}  // namespace Cash
