/*
 * Runs the opening, the header and the supplier choice of the purchase entry window. ShowWith
 * shows the window, which makes FormShow load lists, rights and a fresh number, and takeArgs then
 * lays the caller's header, lines and supplier over that state. Supplier choice takes two steps:
 * FlatComboBox1ButtonClick fills ADOQuery1, and DBGridEh2DblClick copies one of its rows into the
 * header. ToolButton2Click resets the entry, and eventFilter turns focus changes and keys of the
 * boxes and grids into calls of these methods.
 */
#include "backoffice/purchasing/purchaseheader.h"
#include "backoffice/purchasing/jinhuodan.h"
#include "backoffice/purchasing/jinhuodan_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "backoffice/core/linegrid.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/purchasing/jinhuo_selectproduct.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/listvalues.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/checkedcell.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"


using namespace JinHuoDanParts;

namespace {
QPointer<TJinHuoDan> g_window;
}  // namespace

namespace JinHuoDanParts {
QComboBox* listBox(QWidget* parent) {
    auto* b = new QComboBox(parent);
    b->setEditable(true);
    // By default Enter in an editable box adds the typed text to its list. NoInsert allows free
    // text and leaves the choices as they were loaded.
    b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}
void fill(QComboBox* box, const QStringList& items, const QString& text) {
    box->clear();
    box->addItems(items);
    // Adding items to an empty box selects the first one. The selection is removed before the text
    // is set, because index -1 also clears the edit text. The text may be one that is not in the
    // list.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}
// A failed query gives an empty list without a message, so the column merely offers no choices and
// the window still opens.
QStringList pickList(const QString& category) {
    QStringList out;
    try {
        out = ListValues::texts(Db::main(), category);
    } catch (const DbError&) {
    }
    return out;
}
QString dbErrorText(const DbError& e) {
    return QStringLiteral("数据库操作失败，本单据没有保存。\n") + e.message();
}
DocNumberUser numberUser() { return Form1().state().numberUser(); }
double boxValue(const QLineEdit* e) { return PurchaseHeader::amount(e); }
}  // namespace JinHuoDanParts

TJinHuoDan& JinHuoDan() { return onceWindow(g_window); }
void destroyJinHuoDan() { delete g_window.data(); }

// ---- Showing -------------------------------------------------------------------------------------

void TJinHuoDan::ShowWith(const QVariantMap& args) {
    // Showing comes first because FormShow refills the combo boxes and reserves a number, which
    // would overwrite header values set earlier. If the window is already visible, FormShow does
    // not run again and the arguments go onto the entry as it stands.
    WindowFit::showRestored(this);
    takeArgs(args);
}

void TJinHuoDan::takeArgs(const QVariantMap& args) {
    // A return or a copy of a stored order starts from an empty entry with the order's header.
    if (args.value(QStringLiteral("clear")).toBool()) {
        // Has to run before the header values are set, since it empties lines, supplier and
        // amounts and fetches a new number.
        ToolButton2Click();
        auto text = [&](const char* k) { return args.value(QString::fromUtf8(k)).toString(); };
        // The default of six digits would turn 1234567.89 into 1.23457e+06. With 15 significant
        // digits it stays 1234567.89.
        DBNumberEditEh1->setText(QString::number(args.value(QStringLiteral("paid")).toDouble(), 'g', 15));
        FlatComboBox6->setCurrentText(text("account"));
        FlatComboBox5->setCurrentText(text("handler"));
        FlatComboBox4->setCurrentText(text("note"));
        edit1->setCurrentText(text("summary"));
        DBNumberEditEh2->setText(text("freight"));
        FlatComboBox2->setCurrentText(text("warehouse"));
    }
    const QString code = args.value(QStringLiteral("商品编号")).toString().trimmed();
    if (!code.isEmpty()) {
        const Purchase::ProductList products = Purchase::findProducts(Db::main(), code, true);
        // A code that matches no product adds nothing. A product with three variants gives three
        // lines, and one without variants gives a single line with empty variant data.
        if (!products.isEmpty()) {
            const QList<Row> variants = Purchase::variantsOf(Db::main(), code);
            if (variants.isEmpty())
                Purchase::appendLine(*MemTableEh1, products.first(), {});
            else
                for (const Row& v : variants) Purchase::appendLine(*MemTableEh1, products.first(), v);
        }
    }
    // The sales order's 转进货单 sends its warehouse.
    if (args.contains(QStringLiteral("FlatComboBox2"))) FlatComboBox2->setCurrentText(args.value(QStringLiteral("FlatComboBox2")).toString());
    QStringList refused;
    for (const QVariant& l : args.value(QStringLiteral("lines")).toList()) {
        QVariantMap row = l.toMap();
        // Lines from callers that do not know this field get 0, and a value the caller did send is
        // kept.
        if (!row.contains(QStringLiteral("gybianhao"))) row.insert(QStringLiteral("gybianhao"), QStringLiteral("0"));
        // Values the table cannot take are collected over all lines, so the user gets one message
        // at the end and not one for each line.
        MemTableEh1->appendByFieldName(row, &refused);
    }
    if (!refused.isEmpty())
        Msg::warn(QStringLiteral("以下内容格式不正确，没有添加：") + refused.join(QStringLiteral("、")));
    const QString supplier = args.value(QStringLiteral("supplier")).toString();
    if (!supplier.isEmpty()) {
        FlatComboBox1->setText(supplier);
        // Runs the same two steps as a user would: search by the name, then take the row the
        // search made current, which is the first match. If nothing matches, the second step
        // returns at once, the name stays in the box and the search panel stays open.
        FlatComboBox1ButtonClick();
        DBGridEh2DblClick();
    }
    // Runs last so that the lines from both sources above are in the table.
    recalcTotal();
}

void TJinHuoDan::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Restoring a minimised window also sends a show event, but a spontaneous one. Running
    // FormShow then would reserve another number and reset the header boxes in the middle of an
    // entry.
    if (!e->spontaneous()) FormShow();
    RzButtonEdit2->setFocus();
}

void TJinHuoDan::FormShow() {
    MainState& s = Form1().state();
    LineGrid::productCaptions(*DBGridEh1, s, "Beizhu2");
    LineGrid::captions(*DBGridEh1, {{"pifajia", s.WholesalePriceCaption},
                                    {"c1", s.PurchaseField1Caption},
                                    {"c2", s.PurchaseField2Caption},
                                    {"c3", s.PurchaseField3Caption}});
    ToolButton3->setEnabled(s.hasRight(4));
    N9->setEnabled(s.hasRight(4));
    DBGridEh1->restoreLayout(QStringLiteral("jinhuo2"));
    // Without permission 3 the costs stay out of sight.
    costHidden_ = !s.hasRight(3);
    for (const char* f : {"shijia", "jinjia", "scjinjia"})
        if (costHidden_) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);
    // Only shijia is forced back into view. For jinjia and scjinjia the restored layout decides.
    if (!costHidden_) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("shijia")), true);
    if (s.opt.OptHideColourSize) {
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("yanse")), false);
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("chima")), false);
    }
    if (s.opt.OptHideBatch) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("pici")), false);

    // The warehouse starts as the user's own department. Without permission 13 the box is locked
    // below, so the user cannot change it, though takeArgs can still set another one.
    fill(FlatComboBox2, s.warehouses.items, s.UserDepartment);
    fill(FlatComboBox5, s.salesmen.items, s.salesmen.text);
    fill(FlatComboBox6, s.accounts.items, s.accounts.text);
    fill(FlatComboBox4, s.purchaseNotes.items, s.purchaseNotes.text);
    fill(edit1, s.purchaseSummaries.items, s.purchaseSummaries.text);
    NoteLabel->setText((s.NoteCaption.isEmpty() ? QStringLiteral("附加说明") : s.NoteCaption) + QStringLiteral("："));
    FlatComboBox2->setEnabled(s.hasRight(13));

    // The date must be set before the reservation, because reserveNumber reads it from this box.
    RzDateTimeEdit1->setDate(Clock::today());
    reserveNumber();

    QStringList templates;
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + kTemplates + QLatin1Char('/'), QStringLiteral(".fr3")))
        templates << QFileInfo(f).fileName();
    fill(ComboBox1, templates, s.PurchaseDocTemplate.isEmpty() ? QStringLiteral("进货单-简单.fr3") : s.PurchaseDocTemplate);
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("beizhu")), pickList(QStringLiteral("进货单备注行")));
    hintTimer_->start();
    try {
        // Only a hint for a first start. If the check fails, it is skipped without a message and
        // the entry stays usable.
        if (Purchase::catalogueEmpty(Db::main()))
            Msg::info(QStringLiteral("商品表中还没有商品，请先【新建商品】再点击【添加】按钮。"));
    } catch (const DbError&) {
    }
}

// Fetches a new number for the date in the box and shows it. If none comes back, the box keeps its
// old text.
void TJinHuoDan::reserveNumber() {
    const MainState& s = Form1().state();
    Q_UNUSED(s);
    // While this is set NumberLeft returns at once, so a focus change during the reservation does
    // not claim a half-finished number.
    settingNumber_ = true;
    if (auto n = Makenewdanhao(Db::main(), kTable, RzDateTimeEdit1->date(), kMarker, QStringLiteral("日期"), numberUser()))
        RzEdit1->setText(*n);
    // Cleared after setText, so a mark set while the text changed does not survive. The new number
    // is already reserved and needs no claim.
    numberMarked_ = false;
    settingNumber_ = false;
}

void TJinHuoDan::closeEvent(QCloseEvent* e) {
    pasting_ = false;
    ClearEmptyDan(Db::main(), kTable, kMarker, Form1().state().CurrentUser);
    // Must use the same key as the restoreLayout in FormShow, or the user's column layout is lost
    // between showings.
    DBGridEh1->saveLayout(QStringLiteral("jinhuo2"));
    QWidget::closeEvent(e);
}

// ---- Number and date -------------------------------------------------------------------------------

void TJinHuoDan::NumberLeft() {
    // Only a number marked as changed is claimed. Passing through the box without editing costs no
    // query.
    if (!numberMarked_ || settingNumber_) return;
    // Cleared before the claim and the message, because the message takes the focus and could
    // otherwise start the same check again.
    numberMarked_ = false;
    try {
        // A number a stored document (or another user's reservation) carries is never taken again.
        if (DocNumber::claim(Db::main(), kTable, kMarker, QStringLiteral("日期"), RzEdit1->text().trimmed(),
                             RzDateTimeEdit1->date(), Form1().state().CurrentUser) == DocNumber::Claim::Taken) {
            Msg::warn(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
        }
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
    }
}

// The number is made for a date, so leaving the date box fetches a new one, even when the date is
// unchanged.
void TJinHuoDan::DateLeft() { reserveNumber(); }

// ---- Supplier ------------------------------------------------------------------------------------

void TJinHuoDan::FlatComboBox1ButtonClick() {
    SearchKehu->show();
    lastSearch_ = FlatComboBox1->text();
    // Emptied before the query, so after a failure the panel shows no suppliers from the previous
    // search that could be picked by mistake.
    ADOQuery1->clear();
    try {
        for (const Row& r : Purchase::searchSuppliers(Db::main(), lastSearch_)) {
            const int i = ADOQuery1->append();
            for (auto it = r.cbegin(); it != r.cend(); ++it) ADOQuery1->setValue(i, it.key(), it.value().toString());
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，无法查询供应商。\n") + e.message());
    }
    if (!ADOQuery1->isEmpty()) {
        DBGridEh2->setCurrentRow(0);
        // With the focus in the result grid, Enter takes the first match through eventFilter. An
        // empty result leaves the focus where it was.
        DBGridEh2->view()->setFocus();
    }
}

void TJinHuoDan::DBGridEh2DblClick() {
    if (ADOQuery1->isEmpty()) return;
    int r = DBGridEh2->currentRow();
    // Without a current row the first match is used. Otherwise the grid row is mapped to its table
    // row, since sorting can make them differ.
    r = r < 0 ? 0 : DBGridEh2->sourceRow(r);
    FlatComboBox1->setText(ADOQuery1->value(r, QStringLiteral("客户名称")).toString());
    FlatDBEdit1->setText(ADOQuery1->value(r, QStringLiteral("客户地址")).toString());
    FlatDBEdit2->setText(ADOQuery1->value(r, QStringLiteral("联系方式")).toString());
    FlatDBEdit3->setText(ADOQuery1->value(r, QStringLiteral("联系人")).toString());
    // In spite of its name this is a plain string, not a widget. It holds the supplier's code, and
    // the balance is looked up by it and not by the name.
    FlatComboBox3 = ADOQuery1->value(r, QStringLiteral("客户编号")).toString();
    try {
        Label21->setText(Purchase::balanceText(Db::main(), FlatComboBox3));
    } catch (const DbError& e) {
        // A failed balance query does not undo the choice: the supplier stays selected, 0 is shown
        // and the user is told.
        Label21->setText(QStringLiteral("0"));
        Msg::error(QStringLiteral("数据库操作失败，无法计算往来余额。\n") + e.message());
    }
    SearchKehu->hide();
    RzButtonEdit2->setFocus();
    if (!Form1().state().opt.OptNoGridHints && isVisible())
        QToolTip::showText(mapToGlobal(QPoint(173, 368)),
                           QStringLiteral("提示：在这里扫描条码,或输入品名\n,或商品编号,助记码后按回车键\n就会自动调出商品资料。"), this,
                           {}, 5000);
}

void TJinHuoDan::NewSupplierClick() {
    // Permission 29 is checked before the registry is asked. The argument presets the new
    // partner's kind to 供应商.
    if (!Form1().state().hasRight(29)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    if (!WindowRegistry::open(QStringLiteral("TKehu_ADD"), {{QStringLiteral("FlatComboBox8"), QStringLiteral("供应商")}}))
        Msg::info(QStringLiteral("该功能在本程序中还不能使用。"));
}

// ---- Clear, cancel --------------------------------------------------------------------------------

void TJinHuoDan::ToolButton2Click() {
    pendingSave_.reset();
    reserveNumber();
    DBNumberEditEh2->setText(QStringLiteral("0"));
    RzButtonEdit2->clear();
    qtyPending_ = false;
    MemTableEh1->clear();
    // The remembered quantities and gross_ belong to the lines just removed and have to go with
    // them, or they would carry over into the next entry.
    lastQty_.clear();
    gross_ = 0;
    RzNumericEdit1->setText(QStringLiteral("0"));
    DBNumberEditEh1->setText(QStringLiteral("0"));
    RzNumericEdit2->setText(QStringLiteral("0"));
    SpeedButton1->setEnabled(true);
    FlatComboBox1->clear();
    FlatComboBox3.clear();
    FlatDBEdit1->clear();
    FlatDBEdit2->clear();
    FlatDBEdit3->clear();
    Label21->setText(QStringLiteral("0"));
    FlatComboBox4->setEditText(FlatComboBox4->count() > 0 ? FlatComboBox4->itemText(0) : QString());
    edit1->setEditText(edit1->count() > 0 ? edit1->itemText(0) : QString());
    DBGridEh1->refreshFooter();
}

void TJinHuoDan::FlatButton1Click() {
    // closeEvent leaves the lines and the supplier alone, so cancelling has to empty the entry
    // first.
    ToolButton2Click();
    close();
}

// ---- Keys and focus --------------------------------------------------------------------------------

bool TJinHuoDan::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == RzButtonEdit2 && t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Ctrl+Enter in the search box acts like the add button. Enter alone is passed on to the
        // box's own handling.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            SpeedButton1Click();
            return true;
        }
    }
    if (watched == RzDateTimeEdit1 && t == QEvent::FocusOut) DateLeft();
    // The focus and double click branches do not return true, so the box still handles these
    // events itself. Swallowing a focus event would leave its cursor in the wrong state.
    if (watched == DBNumberEditEh1) {
        // Panel7 appears only for a negative total, for instance -50, and stays hidden here for
        // zero or more.
        if (t == QEvent::FocusIn && total() < 0) Panel7->show();
        if (t == QEvent::FocusOut) PaidLeft();
        if (t == QEvent::MouseButtonDblClick) PaidDblClick();
    }
    if (watched == RzNumericEdit2) {
        if (t == QEvent::FocusIn) Panel8->show();
        if (t == QEvent::FocusOut) Panel8->hide();
    }
    if (watched == DBGridEh2->view() && t == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter picks the supplier like a double click. Returning true keeps the grid from
            // acting on the key as well.
            DBGridEh2DblClick();
            return true;
        }
    }
    // Going to the purchase lines closes the supplier search without a choice, and the header
    // keeps what it had.
    if (watched == DBGridEh1->view() && t == QEvent::FocusIn) SearchKehu->hide();
    return QWidget::eventFilter(watched, event);
}
