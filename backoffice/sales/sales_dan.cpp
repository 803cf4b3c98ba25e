/*
 * Opens, fills, resets and closes the sales order window, and handles its customer search and its
 * keys. A show made by the program runs FormShow, which applies rights and options, fills the
 * lists and reserves an order number; takeArgs shows the window first and then lays the caller's
 * values over that state. A customer comes in through the search grid and chooseCustomer, which
 * fills the contact fields, price type, discount, balance and points. Numbers are reserved on
 * show, on reset and on leaving the date, while a number typed by hand has to be claimed. Closing
 * saves the grid layouts and calls ClearEmptyDan for the same table and marker.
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

#include "backoffice/core/linegrid.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/chooserservice.h"
#include "backoffice/sales/sales_selectpro.h"
#include "common/product.h"
#include "common/documents/salespricing.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/listvalues.h"
#include "common/search/partnersearch.h"
#include "common/documents/salescheck.h"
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
#include "platform/windowlife.h"

using SalesPricing::shortText;
using namespace SalesDanParts;

namespace {
QPointer<TSales_Dan> g_dan;
}  // namespace

namespace SalesDanParts {

MainState& state() { return Form1().state(); }

QComboBox* box(QWidget* parent, bool editable) {
    auto* b = new QComboBox(parent);
    b->setEditable(editable);
    b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}
// clear() empties the edit text and addItems selects the first entry, so the list's own text has
// to go in last. setEditText has no effect on a box that is not editable.
void fill(QComboBox* b, const PickList& list) {
    b->clear();
    b->addItems(list.items);
    b->setEditText(list.text);
}
QStringList pickItems(const QString& kind) { return ListValues::texts(Db::main(), kind); }

}  // namespace SalesDanParts

TSales_Dan& Sales_Dan() { return onceWindow(g_dan); }
bool hasSales_Dan() { return !g_dan.isNull(); }
// Deleting a null pointer does nothing, and the QPointer turns null by itself, so hasSales_Dan()
// is false afterwards.
void destroySales_Dan() { delete g_dan.data(); }

// ---------------------------------------------------------------- opening, closing, hand-over

void TSales_Dan::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A restore from minimised is a spontaneous show; running FormShow then would reserve another
    // number and refill the boxes in the middle of an order.
    if (!e->spontaneous()) FormShow();
}

void TSales_Dan::FormShow() {
    const MainState& s = state();
    const bool print = s.hasRight(26);
    for (QAction* a : {N_print, N_preview, N_gridPreview, N_export}) a->setEnabled(print);
    ToolButton4->setEnabled(print);
    RzComboBox2->clear();
    RzComboBox2->addItem(QStringLiteral("全部区域"));
    RzComboBox2->addItems(pickItems(QStringLiteral("客户区域")));
    // Only an order without a customer falls back to the retail price; a chosen customer keeps the
    // price type that came with it.
    if (RzButtonEdit1->text().trimmed().isEmpty()) JiaLabel->setText(s.RetailPriceCaption);
    ToolButton8->setText(QStringLiteral("使用") + s.RetailPriceCaption + QStringLiteral("(F2)"));
    ToolButton9->setText(QStringLiteral("使用") + s.WholesalePriceCaption + QStringLiteral("(F3)"));
    ToolButton10->setText(QStringLiteral("使用") + s.MemberPriceCaption + QStringLiteral("(F4)"));
    LineGrid::productCaptions(*DBGridEh1, s, "Beizhu2");
    LineGrid::captions(*DBGridEh1, {{"pifajia", s.WholesalePriceCaption}});
    // Restored before the columns are hidden below, so that options and rights have the last word
    // over a saved layout.
    DBGridEh1->restoreLayout(QStringLiteral("Dingdan3"));
    DBGridEh2->restoreLayout(QStringLiteral("Dingdankehu"));
    if (s.opt.OptHideColourSize)
        for (const char* f : {"yanse", "chima"}) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);
    if (s.opt.OptHideBatch) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("pici")), false);
    const bool cost = s.hasRight(3);
    // Set in both directions, unlike the options above, which only hide: right 3 shows the two
    // cost columns again if a layout had them hidden.
    for (const char* f : {"jinjia", "jinjiaxiaoji"}) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), cost);
    RzNumericEdit2->setEnabled(s.hasRight(39));
    FlatComboBox2->setEnabled(s.hasRight(38));
    RzDateTimeEdit1->setDate(Clock::today());
    // Needs the date set just before, because reserveNumber reads it from RzDateTimeEdit1.
    reserveNumber();
    FlatComboBox2->clear();
    FlatComboBox2->addItems(s.warehouses.items);
    // A department that is not among the warehouses gives -1, which leaves no warehouse selected.
    FlatComboBox2->setCurrentIndex(FlatComboBox2->findText(s.UserDepartment));
    fill(FlatComboBox5, s.salesmen);
    fill(FlatComboBox6, s.accounts);
    fill(FlatComboBox4, s.salesNotes);
    fill(edit1, s.salesSummaries);
    ComboBox1->clear();
    ComboBox1->addItems(templates());
    ComboBox1->setCurrentIndex(ComboBox1->findText(s.SalesDocTemplate));
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("beizhu")), pickItems(QStringLiteral("销售单备注行")));
    RzComboBox1->clear();
    RzComboBox1->addItems(pickItems(QStringLiteral("发运方式")));
    RzComboBox1->setCurrentIndex(RzComboBox1->count() ? 0 : -1);
    // The mere presence of this file switches the mode; its content is not read here. Category,
    // name and specification then become editable in the lines, with pick lists for unit, name and
    // category.
    if (QFileInfo::exists(appPath(QStringLiteral("data/yingzhang.ini")))) {
        DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("danwei")), pickItems(QStringLiteral("单位")));
        DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("pinming")), s.productNames.items);
        DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("leibie")), Product::categoryNames(Db::main()));
        for (const char* f : {"leibie", "pinming", "guige"})
            DBGridEh1->setColumnReadOnly(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);
    }
    if (s.opt.OptNoGridHints) DBGridEh1->setToolTip({});
    // The conditions are tested when the timer fires, not when it is set, because takeArgs may
    // fill in the customer right after the show. With this as context the call is dropped if the
    // window is destroyed first.
    QTimer::singleShot(300, this, [this] {
        if (!isVisible() || state().opt.OptNoGridHints || !RzButtonEdit1->text().trimmed().isEmpty()) return;
        QToolTip::showText(mapToGlobal(QPoint(190, 130)),
                           QStringLiteral("提示：点击这里可选择一个客户。\r还可在这里输入客户姓名\r或手机号后按回车键自动查询。"), this);
    });
    RzButtonEdit2->setFocus();
}

// Gives bare file names in sorted order; FormShow looks up the remembered template among them by
// exactly such a name.
QStringList TSales_Dan::templates() const {
    QStringList names;
    for (const QString& f : GetAllFile(appPath(QStringLiteral("data/销售单格式/")), QStringLiteral(".fr3")))
        names << QFileInfo(f).fileName();
    names.sort();
    return names;
}

// The flag is cleared last, so that a change made to RzEdit1 here does not count as a typed number
// that numberLeft would have to claim.
void TSales_Dan::reserveNumber() {
    Form1().Makenewdanhao(kTable, RzEdit1, RzDateTimeEdit1->date(), kMarker, kDateColumn);
    numberChanged = false;
}

void TSales_Dan::closeEvent(QCloseEvent* e) {
    Form1().ClearEmptyDan(kTable, kMarker);
    RzCheckBox1->setChecked(true);
    // These two keys must match the ones FormShow restores from, or the saved layouts are no
    // longer found.
    DBGridEh1->saveLayout(QStringLiteral("Dingdan3"));
    DBGridEh2->saveLayout(QStringLiteral("Dingdankehu"));
    QToolTip::hideText();
    QWidget::closeEvent(e);
}

// Showing comes first because FormShow refills the warehouse box and, with no customer entered,
// resets the price type; values set earlier would be lost. A key absent from the map leaves its
// field as it is.
void TSales_Dan::takeArgs(const QVariantMap& a) {
    WindowFit::showRestored(this);
    auto text = [&](const char* key, QLineEdit* e) {
        if (a.contains(QString::fromUtf8(key))) e->setText(a.value(QString::fromUtf8(key)).toString());
    };
    auto label = [&](const char* key, QLabel* l) {
        if (a.contains(QString::fromUtf8(key))) l->setText(a.value(QString::fromUtf8(key)).toString());
    };
    text("RzButtonEdit1", RzButtonEdit1);
    text("FlatEdit1", FlatEdit1);
    text("FlatEdit2", FlatEdit2);
    text("FlatDBEdit3", FlatDBEdit3);
    label("JiaLabel", JiaLabel);
    if (a.contains(QStringLiteral("FlatEdit4"))) {
        const QVariant d = a.value(QStringLiteral("FlatEdit4"));
        // The discount may arrive as a number or as text; only a Double goes through shortText.
        FlatEdit4->setText(d.typeId() == QMetaType::Double ? shortText(d.toDouble()) : d.toString());
    }
    label("Label9", Label9);
    label("Label6", Label6);
    label("Label1", Label1);
    if (a.value(QStringLiteral("dozhekou")).toBool()) dozhekou();
    if (a.value(QStringLiteral("FlatButton2Click")).toBool()) FlatButton2Click();
    // A purchase order's 转销售: its warehouse, and its lines added to what the order holds.
    if (a.contains(QStringLiteral("FlatComboBox2"))) {
        const QString w = a.value(QStringLiteral("FlatComboBox2")).toString();
        if (FlatComboBox2->isEditable()) FlatComboBox2->setEditText(w);
        else {
            // On a box that is not editable, setCurrentText can only select an existing entry, so
            // an unknown warehouse is added first.
            if (FlatComboBox2->findText(w) < 0) FlatComboBox2->addItem(w);
            FlatComboBox2->setCurrentText(w);
        }
    }
    if (a.contains(QStringLiteral("lines"))) {
        for (const QVariant& l : a.value(QStringLiteral("lines")).toList()) MemTableEh1->appendByFieldName(l.toMap());
        // Called once after the whole batch, not for each line.
        linesChanged();
    }
}

// ---------------------------------------------------------------- new order

void TSales_Dan::ToolButton2Click() {
    // Emptied before the lines are cleared, so that a pending save does not outlive the order it
    // belongs to.
    pendingSave_.reset();
    DBGridEh1->setUpdatesEnabled(true);
    MemTableEh1->clear();
    reserveNumber();
    DBNumberEditEh2->setText(QStringLiteral("0"));
    RzNumericEdit2->setText(QStringLiteral("0"));
    RzNumericEdit1->setText(QStringLiteral("0"));
    qtyPhase = false;
    Label1->setText(QStringLiteral("0"));
    FlatEdit4->setText(QStringLiteral("1"));
    text2->setText(QStringLiteral("0"));
    numberChanged = false;
    JiaLabel->setText(state().RetailPriceCaption);
    for (QLineEdit* e : {RzButtonEdit1, FlatEdit1, FlatEdit2, FlatDBEdit3}) e->clear();
    Label6->setText(QStringLiteral("0"));
    FlatComboBox4->setEditText(FlatComboBox4->count() ? FlatComboBox4->itemText(0) : QString());
    edit1->setEditText(edit1->count() ? edit1->itemText(0) : QString());
}

void TSales_Dan::SpeedButton2Click() {
    // The reset reserves another number, so it has to come before the close, whose ClearEmptyDan
    // then runs after that reservation.
    ToolButton2Click();
    close();
}

// Acts only on a number changed since the last reservation. The flag is cleared before the claim
// and its messages, so a second call while a message is open returns at once. A failed claim and a
// taken number both end in a fresh reservation; otherwise the typed number stays.
void TSales_Dan::numberLeft() {
    if (!numberChanged) return;
    numberChanged = false;
    const QString n = RzEdit1->text().trimmed();
    // A number a saved order (or another user's reservation) carries is not taken again.
    DocNumber::Claim claim = DocNumber::Claim::Taken;
    try {
        claim = DocNumber::claim(Db::main(), kTable, kMarker, kDateColumn, n, RzDateTimeEdit1->date(),
                                 state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("单号保留失败，请重新获取单号。\n") + e.message());
        reserveNumber();
        return;
    }
    if (claim == DocNumber::Claim::Taken) {
        Msg::warn(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
        reserveNumber();
    }
}

// The number is requested for a given date, so leaving the date field reserves one for the date
// now shown, even if it was not changed.
void TSales_Dan::dateLeft() { reserveNumber(); }

// ---------------------------------------------------------------- customers

void TSales_Dan::RzButtonEdit1ButtonClick() {
    // The panel opens before the query runs, so after a failed search it stays open with the rows
    // of the previous one.
    SearchKehu->show();
    QSqlQuery q;
    try {
        q = PartnerSearch::exec(Db::main(), PartnerSearch::salesCustomerPick(RzButtonEdit1->text(), CopyFlag == QStringLiteral("已点击"),
                                                                             RzComboBox2->currentText()));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("查询客户资料失败，请确认数据库连接。\n") + e.message());
        return;
    }
    customers->loadQuery(q);
    DBGridEh2->setModel(customers);
    // Hidden but still loaded: chooseCustomer reads both values from the chosen row.
    for (const char* f : {"价格类型", "会员折扣"}) DBGridEh2->setColumnVisible(DBGridEh2->columnIndex(QString::fromUtf8(f)), false);
    if (customers->count() > 0) {
        // With the first row current and the focus in the grid, Enter reaches DBGridEh2DblClick
        // through eventFilter and takes that customer. Without a match the focus stays where it
        // was.
        DBGridEh2->setCurrentRow(0);
        DBGridEh2->view()->setFocus();
    }
}

void TSales_Dan::DBGridEh2DblClick() {
    if (customers->count() == 0) return;
    int r = DBGridEh2->currentRow();
    // The grid's row is translated to the row in customers, since the two orders may differ. With
    // no current row (-1), row 0 of customers is taken.
    r = r < 0 ? 0 : DBGridEh2->sourceRow(r);
    chooseCustomer(customers->rowMap(r));
}

void TSales_Dan::chooseCustomer(const QVariantMap& r) {
    const QString code = r.value(QStringLiteral("单位编号")).toString();
    RzButtonEdit1->setText(r.value(QStringLiteral("单位名称")).toString());
    FlatEdit1->setText(r.value(QStringLiteral("单位地址")).toString());
    FlatEdit2->setText(r.value(QStringLiteral("联系方式")).toString());
    FlatDBEdit3->setText(r.value(QStringLiteral("联系人")).toString());
    Label9->setText(code);
    RzButtonEdit1->setToolTip(QStringLiteral("提示:输入关键字后请按回车键。客户编号：") + code);
    JiaLabel->setText(r.value(QStringLiteral("价格类型")).toString());
    FlatEdit4->setText(shortText(r.value(QStringLiteral("会员折扣")).toDouble()));
    // Comes after FlatEdit4 is filled, because dozhekou applies that discount to the lines. While
    // CopyFlag is "已点击" the discount is only shown and the lines are left alone.
    if (CopyFlag != QStringLiteral("已点击")) dozhekou();
    const Db& db = Db::main();
    try {
        const QList<Row> balance = PartnerBalance::customerRows(db, code);
        // No balance row counts as "0", which differs from the empty label a failed read leaves.
        // Balance and points share one try, so a failure in the points also empties the balance.
        Label6->setText(balance.isEmpty() ? QStringLiteral("0") : shortText(balance.first().value(QStringLiteral("余额")).toDouble()));
        const QList<Row> points = PartnerPoints::rows(db, code);
        // The label shows points times the member rate: 120 points at a rate of 0.5 show as 60.
        Label1->setText(points.isEmpty() ? QStringLiteral("0")
                                         : shortText(points.first().value(QStringLiteral("积分")).toDouble() * state().MemberPointsRate));
    } catch (const DbError& e) {
        // An empty balance stops the save until the customer is chosen again.
        Label6->clear();
        Msg::error(QStringLiteral("读取客户往来余额失败，请重新选择客户。\n") + e.message());
    }
    FlatButton2Click();
    RzButtonEdit2->setFocus();
    if (!state().opt.OptNoGridHints && isVisible())
        QToolTip::showText(mapToGlobal(QPoint(173, 368)),
                           QStringLiteral("提示：在这里扫描条码,或输入品名\r,或商品编号,助记码后按回车键\r就会自动调出商品资料。"), this);
}

void TSales_Dan::FlatButton2Click() { SearchKehu->hide(); }

void TSales_Dan::FlatButton3Click() {
    // Tested before the registry is asked, so without right 29 no window opens.
    if (!state().hasRight(29)) {
        Msg::warn(QStringLiteral("您没有权限!"));
        return;
    }
    WindowRegistry::open(QStringLiteral("TKehu_ADD"), {{QStringLiteral("FlatComboBox8"), QStringLiteral("客户")}});
}

// ---------------------------------------------------------------- keys

bool TSales_Dan::eventFilter(QObject* w, QEvent* e) {
    // Enter, on either key, is consumed with true, so the field or grid does not handle it a
    // second time. Double clicks and focus changes only trigger their action and then go on to
    // normal handling.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (w == RzButtonEdit2 && enter) {
            // In the product box plain Enter starts the lookup and Ctrl+Enter stands for
            // SpeedButton1.
            if (k->modifiers() & Qt::ControlModifier) SpeedButton1Click();
            else RzButtonEdit2ButtonClick();
            return true;
        }
        if (w == FlatEdit4 && enter) {
            dozhekou();
            return true;
        }
        if (w == DBGridEh2->view() && enter) {
            DBGridEh2DblClick();
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonDblClick) {
        if (w == FlatEdit4) dozhekou();
        if (w == text2) text2->setText(RzNumericEdit1->text());
    } else if (e->type() == QEvent::FocusIn) {
        if (w == text2) paidEntered();
        // Moving into the order lines closes the customer search panel.
        if (w == DBGridEh1->view()) FlatButton2Click();
    } else if (e->type() == QEvent::FocusOut) {
        if (w == text2) paidLeft();
        if (w == RzDateTimeEdit1) dateLeft();
    }
    return QWidget::eventFilter(w, e);
}

void TSales_Dan::keyReleaseEvent(QKeyEvent* e) {
    switch (e->key()) {
    // The indexes follow the captions FormShow gives the buttons: 0 retail (F2), 1 wholesale (F3),
    // 2 member price (F4). A change to one side must be made on the other too.
    case Qt::Key_F2: usePrice(0); break;
    case Qt::Key_F3: usePrice(1); break;
    case Qt::Key_F4: usePrice(2); break;
    case Qt::Key_F5: useLastPrice(); break;
    default: break;
    }
    QWidget::keyReleaseEvent(e);
}
