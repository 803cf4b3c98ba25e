/*
 * Shows one product for viewing and editing, with its colour, size and batch rows and its sales.
 * openProduct fills the window and remembers the code, cost and row keys as loaded;
 * SpeedButton1Click checks the fields and hands the edited values with those remembered ones to
 * Catalogue::saveEdit. Stepping to another product goes through JiaGeForm. Several menu commands
 * write to the database at once, without waiting for a save; they ask first, then check the right,
 * and the ones that reach many products also need a backup.
 */
#include "backoffice/catalogue/jiage_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "backoffice/catalogue/add_product.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "backoffice/catalogue/jiageform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "common/db.h"
#include "common/pinyin.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace CatalogueWin;

namespace {
QPointer<TJiaGe_Edit> g_form;
const QString kNoRight11 = QStringLiteral("您没有11号权限!");
}  // namespace

TJiaGe_Edit& JiaGe_Edit() { return onceWindow(g_form); }

void destroyJiaGe_Edit() { delete g_form.data(); }

TJiaGe_Edit::TJiaGe_Edit() {
    setWindowTitle(QStringLiteral("查看商品资料"));
    p.build(this, true);
    p.PictureLabel->setText(QStringLiteral("图片文件名："));

    TabSheet4 = new QWidget;
    p.RzPageControl1->addTab(TabSheet4, QStringLiteral("销售明细"));
    RecentSales = new MemTable(this);
    RecentSales->setReadOnly(true);
    RecentGrid = new DataGrid(TabSheet4);
    RecentGrid->setModel(RecentSales);
    RecentGrid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    StartDate = new QDateEdit(TabSheet4);
    EndDate = new QDateEdit(TabSheet4);
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    FlatButton7 = new QPushButton(QStringLiteral("开始统计"), TabSheet4);
    auto* v4 = new QVBoxLayout(TabSheet4);
    v4->addWidget(new QLabel(QStringLiteral("最近销售情况"), TabSheet4));
    v4->addWidget(RecentGrid, 1);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("开始："), TabSheet4));
    dates->addWidget(StartDate);
    dates->addWidget(new QLabel(QStringLiteral("结束："), TabSheet4));
    dates->addWidget(EndDate);
    dates->addWidget(FlatButton7);
    dates->addStretch();
    v4->addLayout(dates);

    SpeedButton1 = new QPushButton(QStringLiteral("保存修改(&A)"), this);
    FlatButton4 = new QPushButton(QStringLiteral("上个"), this);
    FlatButton6 = new QPushButton(QStringLiteral("下个"), this);
    FlatButton5 = new QPushButton(QStringLiteral("复制到新建"), this);
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral(" 查看商品资料"), this));
    title->addStretch();
    for (QPushButton* b : {SpeedButton1, FlatButton4, FlatButton6, FlatButton5}) title->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(title);
    v->addWidget(p.RzPageControl1, 1);
    v->addWidget(new QLabel(QStringLiteral("提示：如果要区分不同批次来计算成本，需填好正确的批次，"), this));
    WindowFit::fit(this, 760, 640);

    N8 = p.ExtMenu->addAction(QStringLiteral("款式设定"));
    N7 = p.ExtMenu->addAction(QStringLiteral("此商品的颜色/尺码等清空"));
    N10 = p.ExtMenu->addAction(QStringLiteral("全部商品颜色/尺码等清空"));
    N2 = p.ExtMenu->addAction(QStringLiteral("全部商品用一样的颜色尺码"));
    N3 = p.ExtMenu->addAction(QStringLiteral("商品档案列表商品用一样的颜色尺码"));
    N1 = p.ExtMenu->addAction(QStringLiteral("商品价格标签打印"));
    p.ExtMenu->addAction(QStringLiteral("取消"));

    // Flags an edited row that has an ID, meaning it is already stored, so that SpeedButton1Click
    // passes on the key it was loaded with. A new row has no ID and stays unflagged. Null opening
    // quantity and cost become 0.
    p.MemTableEh1->setPostHook([](MemTable& t, int row) {
        if (!t.value(row, QStringLiteral("ID")).toString().isEmpty()) t.setValue(row, QStringLiteral("edit"), true);
        if (t.value(row, QStringLiteral("QCnumber")).isNull()) t.setValue(row, QStringLiteral("QCnumber"), 0.0);
        if (t.value(row, QStringLiteral("QCjinjia")).isNull()) t.setValue(row, QStringLiteral("QCjinjia"), 0.0);
    });

    connect(SpeedButton1, &QPushButton::clicked, this, &TJiaGe_Edit::SpeedButton1Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TJiaGe_Edit::FlatButton4Click);
    connect(FlatButton6, &QPushButton::clicked, this, &TJiaGe_Edit::FlatButton6Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TJiaGe_Edit::FlatButton5Click);
    connect(p.SyncCostButton, &QPushButton::clicked, this, &TJiaGe_Edit::FlatButton8Click);
    connect(p.FlatButton9, &QPushButton::clicked, this, [this] {
        p.TreeView1->setVisible(!p.TreeView1->isVisible());
        if (p.TreeView1->isVisible()) p.TreeView1->setFocus();
    });
    connect(p.TreeView1, &QTreeWidget::itemClicked, this, &TJiaGe_Edit::TreeView1Click);
    // The mnemonic follows what the user types or picks, never the name the archive loads.
    connect(p.FlatEdit1->lineEdit(), &QLineEdit::textEdited, this, [this] { p.nameMnemonic(); });
    connect(p.FlatEdit1, &QComboBox::textActivated, this, [this] { p.nameMnemonic(); });
    // This signal also fires when code changes the text, not just on typing. TreeView1Click blocks
    // signals while it refills the list, so that refill does not end up here.
    connect(p.FlatEdit1, &QComboBox::editTextChanged, this, [this] { p.markName(false); });
    connect(p.AddRowButton, &QPushButton::clicked, this, &TJiaGe_Edit::FlatButton14Click);
    connect(p.DeleteRowButton, &QPushButton::clicked, this, &TJiaGe_Edit::FlatButton15Click);
    connect(p.RefreshButton, &QPushButton::clicked, this, [this] { p.DBGridEh2->refreshFooter(); });
    connect(p.ClearButton, &QPushButton::clicked, this, &TJiaGe_Edit::FlatButton3Click);
    connect(p.FlatComboBox5, &QComboBox::textActivated, this, &TJiaGe_Edit::FlatComboBox5Select);
    connect(N8, &QAction::triggered, this, [] { WindowRegistry::open(QStringLiteral("TKuanshiForm")); });
    connect(N7, &QAction::triggered, this, &TJiaGe_Edit::N7Click);
    connect(N10, &QAction::triggered, this, &TJiaGe_Edit::N10Click);
    connect(N2, &QAction::triggered, this, &TJiaGe_Edit::N2Click);
    connect(N3, &QAction::triggered, this, &TJiaGe_Edit::N3Click);
    connect(N1, &QAction::triggered, this, &TJiaGe_Edit::N1Click);
    connect(p.ChoosePictureButton, &QPushButton::clicked, this, &TJiaGe_Edit::FlatButton2Click);
    connect(p.ClearPictureButton, &QPushButton::clicked, this, &TJiaGe_Edit::FlatButton11Click);
    connect(FlatButton7, &QPushButton::clicked, this, &TJiaGe_Edit::FlatButton7Click);
    connect(p.RzPageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (p.RzPageControl1->widget(i) == TabSheet4 && !RecentLoaded) LoadRecentSales();
    });
    // tabBarClicked also comes when the clicked tab is already the current one, where
    // currentChanged stays silent; a click on the first tab can thus put the tree away.
    connect(p.RzPageControl1, &QTabWidget::tabBarClicked, this, [this](int i) {
        if (i == 0) p.TreeView1->setVisible(false);
    });
    p.Image1->installEventFilter(this);
}

// Image1 is watched from here for its double click. The event is passed on to the base class
// afterwards and not swallowed.
bool TJiaGe_Edit::eventFilter(QObject* o, QEvent* e) {
    if (o == p.Image1 && e->type() == QEvent::MouseButtonDblClick) Image1DblClick();
    return QWidget::eventFilter(o, e);
}

void TJiaGe_Edit::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only a show asked for by the program resets the window. Restoring it from minimised is
    // spontaneous and must not throw the user back to the first tab or reset the dates.
    if (!e->spontaneous()) FormShow();
}

void TJiaGe_Edit::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void TJiaGe_Edit::FormShow() {
    p.RzPageControl1->setCurrentIndex(0);
    p.applyCaptions();
    const QDate today = Clock::today();
    // From the first of the month to tomorrow: on 17 March the boxes show 1 March and 18 March.
    StartDate->setDate(QDate(today.year(), today.month(), 1));
    EndDate->setDate(today.addDays(1));
    fillTree(p.TreeView1);
    p.TreeView1->setVisible(false);
    p.fillLists();
    p.fillPickListsOnce();
}

// OpenedProductCode keeps the code the product was opened under, while the text in FlatEdit3 may
// be changed by the user. Saving, deleting rows and syncing the cost all go by the kept code, so
// they reach the stored product even when the box says something else.
void TJiaGe_Edit::openProduct(const Product::Record& r, const QList<Product::Variant>& variants, double stock) {
    OpenedProductCode = r.code;
    setWindowTitle(QStringLiteral("查看商品资料，商品编号：") + r.code);
    p.FlatEdit3->setText(r.code);
    StoredCost = r.jinjia;
    // Without right 3 the cost box shows "*" and is read-only. The real figure stays in
    // StoredCost, and each place that needs the cost must take it from there while CostMasked is
    // true.
    CostMasked = !state().hasRight(3);
    p.showRecord(r, CostMasked ? QStringLiteral("*") : QString::number(r.jinjia));
    p.RzNumericEdit1->setToolTip(CostMasked ? QString() : QString::number(r.jinjia));
    p.RzNumericEdit1->setReadOnly(CostMasked);
    p.ReminderEdit->setText(QString::number(r.SHday));
    p.FlatComboBox5->setEditText(QStringLiteral("款式"));
    p.PictureLabel->setText(QStringLiteral("图片文件名：") + r.code + QStringLiteral(".jpg"));
    p.showPicture(Product::hasPicture(r.code) ? Product::picturePath(r.code) : QString());
    p.StockBox->setText(QString::number(stock));
    MemTable& t = *p.MemTableEh1;
    t.clear();
    for (const Product::Variant& v : variants) {
        const int i = t.append();
        t.setValue(i, QStringLiteral("ID"), QString::number(v.ID));
        t.setValue(i, QStringLiteral("商品编号"), v.code);
        t.setValue(i, QStringLiteral("yanse"), v.yanse);
        t.setValue(i, QStringLiteral("chima"), v.chima);
        t.setValue(i, QStringLiteral("tiaoma"), v.tiaoma);
        t.setValue(i, QStringLiteral("pici"), v.pici);
        t.setValue(i, QStringLiteral("QCjinjia"), v.QCjinjia);
        t.setValue(i, QStringLiteral("QCnumber"), v.QCnumber);
        t.setValue(i, QStringLiteral("QCcangku"), v.QCcangku);
        // The old_ columns hold the row's key as loaded. They must not follow the user's edits,
        // because saving uses them to find the stored row that is being changed.
        t.setValue(i, QStringLiteral("old_yanse"), v.yanse);
        t.setValue(i, QStringLiteral("old_chima"), v.chima);
        t.setValue(i, QStringLiteral("old_tiaoma"), v.tiaoma);
        t.setValue(i, QStringLiteral("old_pici"), v.pici);
        // Set after the other columns, so that a flag raised while the row was being filled does
        // not remain and mark an untouched row as edited.
        t.setValue(i, QStringLiteral("edit"), false);
    }
    p.DBGridEh2->refreshFooter();
}

// Each check warns about one field and returns, so the user meets the first problem only and
// nothing is written until all have passed. After a good save the window moves on to the next
// product.
void TJiaGe_Edit::SpeedButton1Click() {
    if (!state().hasRight(11)) return Msg::warn(kNoRight11);
    auto refuse = [](const char* text) { Msg::warn(QString::fromUtf8(text)); };
    auto isNum = [](const QLineEdit* e) { return Catalogue::number(e->text()).has_value(); };
    if (p.FlatEdit1->currentText().trimmed().isEmpty()) return refuse("品名不能为空。");
    if (p.FlatEdit3->text().trimmed().isEmpty()) return refuse("商品编号不能为空。");
    if (!Product::validCode(p.FlatEdit3->text())) return refuse("商品编号不能含有特殊符号，请修改。");
    if (p.WholesaleEdit->text().trimmed().isEmpty()) return refuse("批发价不能为空。");
    if (p.DiscountEdit->text().trimmed().isEmpty()) return refuse("默认折扣不能为空。");
    if (p.FactorEdit->text().isEmpty()) return refuse("单位系数不能为空。");
    if (!isNum(p.WholesaleEdit)) return refuse("批发价必须为数字。");
    if (!isNum(p.RetailEdit)) return refuse("单价必须为数字。");
    if (!isNum(p.UpperEdit)) return refuse("库存上限必须为数字。");
    if (!isNum(p.LowerEdit)) return refuse("库存下限必须为数字。");
    if (!isNum(p.MemberEdit)) return refuse("会员价必须为数字。");
    if (!isNum(p.DiscountEdit)) return refuse("默认折扣必须为数字。");
    // A blank here is taken as 0 instead of being refused.
    if (p.FlatEdit2->text().trimmed().isEmpty()) p.FlatEdit2->setText(QStringLiteral("0"));
    if (p.FactorEdit->text().trimmed().isEmpty()) p.FactorEdit->setText(QStringLiteral("0"));
    if (!isNum(p.FactorEdit)) return refuse("单位系数必须为数字。");
    // A masked box holds "*", which is not a number, so testing it would stop every save by a user
    // without the cost right.
    if (!CostMasked && !isNum(p.RzNumericEdit1)) return refuse("进价必须为数字。");
    if (!p.reminderDaysValid()) return refuse("售后提醒天数必须为整数。");

    Product::Record product = p.record();
    // Puts the real cost back in place of what was read from the masked box; without it, saving an
    // unrelated change would lose the cost.
    if (CostMasked) product.jinjia = StoredCost;
    QList<Product::VariantEdit> rows;
    const MemTable& t = *p.MemTableEh1;
    for (int i = 0; i < t.count(); ++i) {
        Product::VariantEdit e;
        e.row = p.variant(i);
        // Example: a row loaded as red, L and changed to red, XL goes out with XL in e.row and L
        // in renamedFrom. Rows that are new or untouched carry no earlier key.
        if (t.value(i, QStringLiteral("edit")).toBool())
            e.renamedFrom = Product::VariantKey{OpenedProductCode, t.value(i, QStringLiteral("old_yanse")).toString(),
                                                t.value(i, QStringLiteral("old_chima")).toString(),
                                                t.value(i, QStringLiteral("old_tiaoma")).toString(),
                                                t.value(i, QStringLiteral("old_pici")).toString()};
        rows << e;
    }
    Product::SaveResult r;
    try {
        r = Catalogue::saveEdit(Db::main(), actor(), OpenedProductCode, product, rows);
    } catch (const DbError& e) {
        // The window keeps what the user typed, so the save can be tried again.
        dbFailed(e, QStringLiteral("保存修改失败，商品资料没有改变。"));
        return;
    }
    // A refused code also returns before the success message and the step to the next product,
    // leaving the input in place.
    if (r == Product::SaveResult::CodeTaken) return refuse("该商品编号已经存在");
    if (r == Product::SaveResult::InvalidCode) return refuse("商品编号不能含有特殊符号，请修改。");
    Msg::info(QStringLiteral("修改商品资料成功，修改后的资料需刷新后才能看到，确定后跳到下一个商品。"));
    // At the end of the list the last row opens again, as the archive lists it before a refresh.
    if (!JiaGeForm().moveBy(1)) JiaGeForm().FlatButton2Click();
}

// The sales are read again only when their tab is in view and the move succeeded. The order
// matters: LoadRecentSales takes the code from FlatEdit3, so it has to run after the move.
void TJiaGe_Edit::FlatButton4Click() {
    if (JiaGeForm().moveBy(-1) && p.RzPageControl1->currentWidget() == TabSheet4) LoadRecentSales();
}

void TJiaGe_Edit::FlatButton6Click() {
    if (JiaGeForm().moveBy(1) && p.RzPageControl1->currentWidget() == TabSheet4) LoadRecentSales();
}

// Carries the product as it stands in the window, unsaved edits included, into the window for new
// products. Needs right 1, not the right 11 that saving here asks for.
void TJiaGe_Edit::FlatButton5Click() {
    if (!state().hasRight(1)) return Msg::warn(QStringLiteral("您没有权限!"));
    TAdd_product_Form& f = Add_product_Form();
    showWindow(&f);
    Product::Record r = p.record();
    // As when saving, the masked box cannot supply the cost.
    if (CostMasked) r.jinjia = StoredCost;
    QList<Product::Variant> rows;
    const MemTable& t = *p.MemTableEh1;
    for (int i = 0; i < t.count(); ++i) {
        // ID, batch and opening cost are left at their defaults, so the copies are not tied to the
        // stored rows of this product.
        Product::Variant v;
        v.code = t.value(i, QStringLiteral("商品编号")).toString();
        v.yanse = t.value(i, QStringLiteral("yanse")).toString();
        v.chima = t.value(i, QStringLiteral("chima")).toString();
        v.tiaoma = t.value(i, QStringLiteral("tiaoma")).toString();
        v.QCnumber = t.value(i, QStringLiteral("QCnumber")).toDouble();
        v.QCcangku = t.value(i, QStringLiteral("QCcangku")).toString();
        rows << v;
    }
    f.takeValues(r, rows);
    if (t.count() > 0) p.DBGridEh2->setCurrentRow(0);
}

// Shows the warning itself, so callers simply return on false.
bool TJiaGe_Edit::mayRewrite() {
    if (state().hasRight(11)) return true;
    Msg::warn(kNoRight11);
    return false;
}

// Writes this product's cost into the document lines that already exist. The price comes from the
// box, or from StoredCost when the box is masked, and is checked before the user is asked to
// confirm.
void TJiaGe_Edit::FlatButton8Click() {
    if (!mayRewrite()) return;
    double price = StoredCost;
    if (!CostMasked) {
        const auto v = Catalogue::number(p.RzNumericEdit1->text());
        if (!v) return Msg::warn(QStringLiteral("进价必须为数字。"));
        price = *v;
    }
    if (!Msg::yes(QStringLiteral("确定要同步修改全部进货单,销售单,盘点单,调拨单明细里面的进价吗？\n"
                                 "所有该商品编号的进价都会被改变，会影响所有有关销售单的利润")))
        return;
    try {
        Catalogue::syncCost(Db::main(), actor(), OpenedProductCode, price);
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    // Done only after the sync succeeded, so a later masked save or copy uses the cost now in
    // force.
    StoredCost = price;
    Msg::info(QStringLiteral("操作完毕"));
}

// Takes the clicked category and offers the product names filed under it.
void TJiaGe_Edit::TreeView1Click() {
    if (QTreeWidgetItem* it = p.TreeView1->currentItem()) p.FlatComboBox8->setText(itemName(it));
    p.TreeView1->setVisible(false);
    // clear() would also wipe the name being edited, so it is kept here and put back after the
    // refill.
    const QString keep = p.FlatEdit1->currentText();
    QStringList names;
    // A failed read is passed over quietly: the name list is then empty, but the category is
    // chosen and a name can still be typed.
    try {
        names = Catalogue::namesOfCategory(Db::main(), p.FlatComboBox8->text());
    } catch (const DbError&) {
    }
    // Clearing and refilling change the edit text; with signals on, markName(false) would run
    // although the user has not touched the name.
    p.FlatEdit1->blockSignals(true);
    p.FlatEdit1->clear();
    p.FlatEdit1->addItems(names);
    p.FlatEdit1->setEditText(keep);
    p.FlatEdit1->blockSignals(false);
}

void TJiaGe_Edit::FlatButton14Click() { p.addVariant(0.0, state().UserDepartment); }

void TJiaGe_Edit::FlatButton15Click() {
    const int shown = p.DBGridEh2->currentRow();
    if (shown < 0) return;
    if (!Msg::yes(QStringLiteral("真的要删除这种颜色尺码批次记录吗,如该商品有过进货销售记录，会导致库存数量不准确！"))) return;
    if (!mayRewrite()) return;
    // currentRow counts rows as the grid displays them. sourceRow gives the matching row of the
    // table, which value and removeAt below expect.
    const int row = p.DBGridEh2->sourceRow(shown);
    const QString id = p.MemTableEh1->value(row, QStringLiteral("ID")).toString();
    try {
        // A row with an ID exists in the database and is deleted there at once. One without has
        // never been saved, so a log entry is enough.
        if (!id.isEmpty()) Catalogue::deleteVariant(Db::main(), actor(), OpenedProductCode, id.toLongLong());
        else AddLog(QStringLiteral("删除颜色尺码记录,商品编号:") + OpenedProductCode);
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    // Reached only when the database call did not throw, so grid and database lose the row
    // together.
    p.MemTableEh1->removeAt(row);
    Msg::info(QStringLiteral("已删除颜色尺码。无需保存。"));
}

// Empties the grid and logs it, without asking for confirmation. Unlike N7Click it makes no call
// to clear the stored variants.
void TJiaGe_Edit::FlatButton3Click() {
    AddLog(QStringLiteral("清空颜色尺码,商品编号:") + OpenedProductCode);
    p.MemTableEh1->clear();
}

void TJiaGe_Edit::FlatComboBox5Select(const QString& style) { p.appendStyle(style, state().UserDepartment, true, false); }

// Colour, size and batch of each grid row in grid order, with edits not yet saved; quantities and
// barcodes are left out. N2Click and N3Click apply this list to other products.
QList<Catalogue::ColourSize> TJiaGe_Edit::gridColourSizes() const {
    QList<Catalogue::ColourSize> out;
    const MemTable& t = *p.MemTableEh1;
    for (int i = 0; i < t.count(); ++i)
        out.append({t.value(i, QStringLiteral("yanse")).toString(), t.value(i, QStringLiteral("chima")).toString(),
                    t.value(i, QStringLiteral("pici")).toString()});
    return out;
}

// Clears the stored rows of this product directly. The grid follows only after success, so a
// failure leaves it showing what is still stored.
void TJiaGe_Edit::N7Click() {
    if (!Msg::yes(QStringLiteral("确定清空这个商品的颜色尺码吗？此操作直接保存生效。"))) return;
    if (!mayRewrite()) return;
    try {
        Catalogue::clearVariants(Db::main(), actor(), OpenedProductCode);
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    p.MemTableEh1->clear();
    Msg::info(QStringLiteral("清空完毕!"));
}

void TJiaGe_Edit::N10Click() {
    if (!Msg::yes(QStringLiteral("确定清空全部商品的颜色尺码和期初数量吗？注意，清空后，将不能再进货等操作。"))) return;
    // Evaluation stops at the first failure: a user without the right starts no backup, and
    // without a successful backup nothing is cleared.
    if (!mayRewrite() || !backupFirst()) return;
    try {
        Catalogue::clearAllVariants(Db::main(), actor());
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    p.MemTableEh1->clear();
    Msg::info(QStringLiteral("全部清空完成!"));
}

void TJiaGe_Edit::N2Click() {
    if (p.MemTableEh1->isEmpty()) return Msg::warn(QStringLiteral("商品颜色尺码不能为空"));
    if (!Msg::yes(QStringLiteral("确定全部商品使用一样的颜色尺码吗？期初数量也会被清空,此操作直接保存生效。"))) return;
    if (!mayRewrite() || !backupFirst()) return;
    try {
        // The null pointer stands for no restriction, so the whole catalogue gets the grid's rows;
        // N3Click passes a list of codes in its place.
        Catalogue::unifyVariants(Db::main(), actor(), gridColourSizes(), nullptr);
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    Msg::info(QStringLiteral("操作完成"));
}

void TJiaGe_Edit::N3Click() {
    if (p.MemTableEh1->isEmpty()) return;
    if (!Msg::yes(QStringLiteral("确定把商品档案界面的列表商品使用一样的颜色尺码吗？期初数量也会被清空,此操作直接保存生效。")))
        return;
    if (!mayRewrite() || !backupFirst()) return;
    // Taken after the confirmation and the backup, so it reflects the product list as it stands
    // just before the change. The local list outlives the call that receives its address.
    const QStringList codes = JiaGeForm().listedCodes();
    try {
        Catalogue::unifyVariants(Db::main(), actor(), gridColourSizes(), &codes);
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    Msg::info(QStringLiteral("操作完成"));
}

void TJiaGe_Edit::N1Click() {
    QVariantMap v = p.labelValues();
    // insert replaces a value already held under this key, so the label shows the stock from
    // StockBox.
    v.insert(QStringLiteral("库存数"), p.StockBox->text());
    previewLabel(v);
}

void TJiaGe_Edit::FlatButton2Click() { p.choosePicture(); }

void TJiaGe_Edit::FlatButton11Click() {
    if (Msg::ask(QStringLiteral("确定清除此商品的图片吗？"), Msg::kTitle, Msg::Buttons::YesNo, Msg::Icon::Warning) !=
        Msg::Answer::Yes)
        return;
    // Takes effect at once, without a save, and goes by the opened code even if the code box has
    // been edited.
    Product::deletePicture(OpenedProductCode);
    p.showPicture({});
}

// Opens the picture in whatever program the desktop uses for such files. It goes by the code now
// in the box, and does nothing when that code has no picture.
void TJiaGe_Edit::Image1DblClick() {
    const QString code = p.FlatEdit3->text().trimmed();
    if (Product::hasPicture(code)) QDesktopServices::openUrl(QUrl::fromLocalFile(Product::picturePath(code)));
}

void TJiaGe_Edit::LoadRecentSales() {
    try {
        QSqlQuery q = Db::main().exec(Catalogue::recentSalesSql(), {{QStringLiteral("c"), p.FlatEdit3->text()}});
        RecentSales->loadQuery(q);
        RecentGrid->resetColumns();
        // Comes after the query is loaded and the columns are rebuilt, since the index of 数量
        // depends on the columns present.
        RecentGrid->setFooter(RecentGrid->columnIndex(QStringLiteral("数量")), DataGrid::Footer::Sum);
        // Set only after a successful read, so if the first attempt fails, opening the tab again
        // retries it.
        RecentLoaded = true;
    } catch (const DbError& e) {
        dbFailed(e, QStringLiteral("读取销售明细失败。"));
    }
}

// Opens the sales between the two dates in the general query window. Right 35 decides which
// statement is built; the code and dates are bound as parameters and not written into the text.
void TJiaGe_Edit::FlatButton7Click() {
    const QString code = p.FlatEdit3->text();
    AddLog(QStringLiteral("查看商品销售明细，商品编号：") + code);
    const QString sql = Catalogue::salesDetailSql(state().hasRight(35));
    ShowSQLTable().ShowQuery(QStringLiteral("商品销售明细查询"), sql,
                             {{QStringLiteral("code"), code},
                              {QStringLiteral("d1"), Clock::dateText(StartDate->date())},
                              {QStringLiteral("d2"), Clock::dateText(EndDate->date())}});
}

// Called from closeEvent before the base class handles the close. It clears the stock figure,
// enables both step buttons again and puts the caption back into the style box.
void TJiaGe_Edit::FormClose() {
    p.StockBox->clear();
    FlatButton4->setEnabled(true);
    FlatButton6->setEnabled(true);
    p.FlatComboBox5->setEditText(QStringLiteral("款式"));
}
