/*
 * Runs a grid in which many new products are entered at once, by hand, by copying a row or by
 * pasting a table. The rows live in MemTableEh1: the add methods fill a row and post it, and the
 * post hook lets BatchProduct::complete finish it with the settings gathered by context().
 * FormShow has to run before rows are added, since it sets the pick lists and NextBatchCode, the
 * number from which free codes are searched. SaveClick checks the whole table before it stores it
 * through BatchProduct::save. While the grid is empty, a balloon with a hint appears shortly after
 * the window is shown.
 */
#include "backoffice/catalogue/add_product3.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "backoffice/catalogue/catalogue.h"
#include "backoffice/core/balloon.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/listvalues.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TAdd_product3> g_form;
// Returns the main form's own state, not a copy, so settings changed there apply here at the next
// use.
MainState& state() { return Form1().state(); }
const QString kCode = QStringLiteral("商品编号");
}  // namespace

TAdd_product3& Add_product3() { return onceWindow(g_form); }

void destroyAdd_product3() { delete g_form.data(); }

TAdd_product3::TAdd_product3() {
    setWindowTitle(QStringLiteral("批量新建商品 支持粘贴EXCEL数据表格"));
    WindowFit::fit(this, 1000, 600);
    auto* tools = new QHBoxLayout;
    AddButton = new QPushButton(QStringLiteral("新增(&A)"), this);
    CopyAddButton = new QPushButton(QStringLiteral("复制新增(&S)"), this);
    Add100Button = new QPushButton(QStringLiteral("新增100个商品"), this);
    DeleteButton = new QPushButton(QStringLiteral("删除(&D)"), this);
    ClearButton = new QPushButton(QStringLiteral("清空"), this);
    RefreshButton = new QPushButton(QStringLiteral("刷新"), this);
    SaveButton = new QPushButton(QStringLiteral("确定保存"), this);
    NoRepeatCheck = new QCheckBox(QStringLiteral("重复商品不提醒"), this);
    MnemonicCheck = new QCheckBox(QStringLiteral("自动生成助记码"), this);
    MnemonicCheck->setChecked(true);
    // The list type is spelled out because the buttons and check boxes have different pointer
    // types, from which the compiler cannot deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{AddButton, CopyAddButton, Add100Button, DeleteButton, ClearButton,
                                                      RefreshButton, SaveButton, NoRepeatCheck, MnemonicCheck})
        tools->addWidget(w);
    tools->addStretch(1);

    auto* help = new QLabel(
        QStringLiteral("提示： 不同商品要使用不同的商品编号， 如果一个商品有多个条码，或者不同的颜色尺码，可以用一样的商品编号。\n"
                       "       期初进价就是商品进价，请填好进价和期初数量，期初数量在期初的时候等于库存数量。\n"
                       "导入EXCEL方法：先在EXCEL里面复制整个表，对应好列顺序。然后在这里第一个单元格按右键选择粘贴。\n"
                       "其他仓库的期初库存方法：新建进货单，仓库选择 备用仓，附加说明写 期初，添加商品 或者粘贴 保存即可。"),
        this);
    auto* note = new QLabel(QStringLiteral("提示：保存后在【商品档案】里面修改管理。"), this);

    MemTableEh1 = new MemTable(this);
    // The fields must exist before the captions and visibility below are set, since those look up
    // columns by field name.
    BatchProduct::addFields(*MemTableEh1);
    // The context is built anew at each post, so a tick just changed in the mnemonic box or a
    // changed price formula applies to the next posted row.
    MemTableEh1->setPostHook([this](MemTable& m, int row) { BatchProduct::complete(Db::main(), m, row, context()); });
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setModel(MemTableEh1);
    DBGridEh1->setReadOnly(false);
    // Makes the view emit customContextMenuRequested, on which the pop-up menu below depends.
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // These titles are fixed. The columns whose names come from the settings get theirs in
    // FormShow.
    const std::pair<const char*, const char*> titles[] = {
        {"xuhao", "序号"},     {"leibie", "商品类别"},   {"zjma", "助记码"},       {"danwei", "单位"},
        {"jinjia", "进价"},    {"pinpai", "品牌"},       {"kucun_top", "库存上限"}, {"kucun_bottom", "库存下限"},
        {"QCnumber", "期初数量"}, {"QCcangku", "期初仓库"}, {"zhekou", "默认折扣"},  {"fzdanwei", "辅助单位"},
        {"fzxishu", "辅助系数"}};
    for (const auto& [field, title] : titles)
        DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromUtf8(field)), QString::fromUtf8(title));
    // Hidden columns stay fields of the table: the add methods still fill the discount and the
    // auxiliary factor, for example.
    for (const char* f : {"xuhao", "zjma", "pici", "huiyuanjia", "pifajia", "kucun_top", "kucun_bottom", "zhekou", "fzdanwei",
                          "fzxishu"})
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);

    PopupMenu1 = new QMenu(this);
    CopyAction = PopupMenu1->addAction(QStringLiteral("复制数据(&C)"));
    PasteAction = PopupMenu1->addAction(QStringLiteral("粘贴数据(&V)"));
    FindAction = PopupMenu1->addAction(QStringLiteral("查找(&F)"));

    auto* status = new QStatusBar(this);
    StatusPanel0 = new QLabel(QStringLiteral("记录数："), status);
    StatusPanel1 = new QLabel(QStringLiteral("您可以直接粘贴EXCEL数据到这里，请先对应好表格的顺序，然后点新增按钮，选中第一列的方格，即可准确粘贴。"),
                              status);
    status->addWidget(StatusPanel0);
    status->addWidget(StatusPanel1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->addLayout(tools);
    layout->addWidget(help);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(note);
    layout->addWidget(status);

    HintTimer = new QTimer(this);
    // One shot per start: FormShow starts the timer again at each showing.
    HintTimer->setSingleShot(true);
    HintTimer->setInterval(300);
    connect(HintTimer, &QTimer::timeout, this, &TAdd_product3::ShowHint);

    connect(AddButton, &QPushButton::clicked, this, &TAdd_product3::AddClick);
    connect(CopyAddButton, &QPushButton::clicked, this, &TAdd_product3::CopyAddClick);
    connect(Add100Button, &QPushButton::clicked, this, &TAdd_product3::Add100Click);
    connect(DeleteButton, &QPushButton::clicked, this, &TAdd_product3::DeleteClick);
    connect(ClearButton, &QPushButton::clicked, this, &TAdd_product3::ClearClick);
    connect(RefreshButton, &QPushButton::clicked, this, &TAdd_product3::RefreshClick);
    connect(SaveButton, &QPushButton::clicked, this, &TAdd_product3::SaveClick);
    connect(CopyAction, &QAction::triggered, this, &TAdd_product3::CopyClick);
    connect(PasteAction, &QAction::triggered, this, &TAdd_product3::PasteClick);
    connect(FindAction, &QAction::triggered, DBGridEh1, &DataGrid::findDialog);
    // For a scrolling view Qt gives the position relative to the viewport, so the viewport has to
    // do the mapping; using the view itself would shift the menu by the height of the header.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
    connect(DBGridEh1, &DataGrid::rowsChanged, this, &TAdd_product3::updateStatus);
}

// Packs the current settings for the BatchProduct functions, which thus need no access to the main
// form. The code base and digit count are stored as text, and a blank one becomes 0.
BatchProduct::Context TAdd_product3::context() const {
    const MainState& s = state();
    BatchProduct::Context c;
    c.department = s.UserDepartment;
    c.stockTop = s.StockUpperLimit;
    c.stockBottom = s.StockLowerLimit;
    c.priceFormula = s.opt.OptPurchasePriceFormula;
    c.retailFormula = s.RetailPriceFormula;
    c.wholesaleFormula = s.WholesalePriceFormula;
    c.memberFormula = s.MemberPriceFormula;
    c.autoMnemonic = MnemonicCheck->isChecked();
    c.codeBase = s.ProductCodeBase.toLongLong();
    c.codeDigits = s.ProductCodeDigits.toInt();
    return c;
}

void TAdd_product3::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

// Prepares captions, code counter and pick lists at each showing. Rows are not cleared, so those
// left from an earlier showing are still there, and the next code is worked out with them in view.
void TAdd_product3::FormShow() {
    const MainState& s = state();
    // The stored layout is restored first, so that the captions and the columns hidden by the
    // options below win over it.
    DBGridEh1->restoreLayout(QStringLiteral("ADD_Product"));
    // Paired by position with the default titles below: both arrays must keep the same order and
    // length. If the retail price caption at index 0 is empty, for example, the column gets the
    // default at index 0, 单价.
    const std::pair<const char*, QString> captions[] = {
        {"danjia", s.RetailPriceCaption}, {"pifajia", s.WholesalePriceCaption}, {"huiyuanjia", s.MemberPriceCaption},
        {"pinming", s.NameCaption},       {"guige", s.SpecCaption},             {"beizhu", s.RemarkCaption},
        {"yanse", s.ColourCaption},       {"chima", s.SizeCaption},             {"tiaoma", s.BarcodeCaption},
        {"pici", s.BatchCaption}};
    const std::pair<const char*, const char*> plain[] = {{"danjia", "单价"}, {"pifajia", "批发价"}, {"huiyuanjia", "会员价"},
                                                         {"pinming", "品名"}, {"guige", "规格"},    {"beizhu", "备注"},
                                                         {"yanse", "颜色"},   {"chima", "尺码"},    {"tiaoma", "条码"},
                                                         {"pici", "批次"}};
    for (size_t i = 0; i < std::size(captions); ++i)
        DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromUtf8(captions[i].first)),
                              captions[i].second.isEmpty() ? QString::fromUtf8(plain[i].second) : captions[i].second);
    DBGridEh1->setCaption(DBGridEh1->columnIndex(kCode), kCode);
    try {
        // On a database error NextBatchCode keeps its former value and the window still opens.
        NextBatchCode = BatchProduct::nextCode(Db::main(), *MemTableEh1, context()).toLongLong();
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取商品编号失败。\n") + e.message());
    }
    if (s.opt.OptHideColourSize) {
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("yanse")), false);
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("chima")), false);
    }
    if (s.opt.OptHideBatch) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("pici")), false);
    // The category tree is flattened with each parent ahead of its children: a parent A with
    // children B and C gives A, B, C. The first entry is what AddClick proposes.
    QStringList categories;
    for (const CategoryNode& n : s.categoryTree) {
        categories << n.name;
        categories << n.children;
    }
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("leibie")), categories);
    // Without a category the method ends here, so the remaining pick lists are not filled and the
    // hint is not started.
    if (categories.isEmpty()) {
        Msg::info(QStringLiteral("请先在顶部【基础设定】菜单下的【商品类别设定】里至少添加一个商品类别。"));
        return;
    }
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("QCcangku")), s.warehouses.items);
    // The lists only help with typing. If reading one fails, those already set stay, the rest are
    // skipped and the window remains open.
    try {
        const Db& db = Db::main();
        DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("pinming")), Catalogue::allNames(db));
        const std::pair<const char*, const char*> lists[] = {{"guige", "规格"}, {"danwei", "单位"}, {"pinpai", "品牌"},
                                                             {"yanse", "颜色"}, {"chima", "尺码"}, {"beizhu", "备注"}};
        for (const auto& [field, category] : lists) {
            const QStringList items = ListValues::texts(db, QString::fromUtf8(category));
            DBGridEh1->setPickList(DBGridEh1->columnIndex(QString::fromUtf8(field)), items);
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取下拉列表失败。\n") + e.message());
    }
    updateStatus();
    HintTimer->start();
}

void TAdd_product3::ShowHint() {
    // The window may have been closed, or rows added, in the 300 ms since the timer was started.
    if (!isVisible() || MemTableEh1->count() > 0) return;
    balloon_ = &showBalloon(*this, kGridColumnsHint, -8, 90);
}

void TAdd_product3::closeHint() {
    if (balloon_) balloon_->close();
    // Resetting the pointer lets closeHint be called again, from activation or from closing,
    // without touching a balloon that is already closed.
    balloon_ = nullptr;
}

void TAdd_product3::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // The event arrives when the window gains activation and when it loses it; only gaining it, as
    // when the user returns to the window, closes the hint.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) closeHint();
}

QString TAdd_product3::padded(qint64 n) const { return DocNumber::pad(n, state().ProductCodeDigits.toInt()); }

int TAdd_product3::appendRow() {
    const int r = MemTableEh1->append();
    return r;
}

// Adds one row with default values and makes it current. Values are set first and the row is
// posted last, because the post hook completes the row from what it finds there.
void TAdd_product3::AddClick() {
    const int r = appendRow();
    const QStringList categories = DBGridEh1->pickList(DBGridEh1->columnIndex(QStringLiteral("leibie")));
    if (!categories.isEmpty()) MemTableEh1->setValue(r, QStringLiteral("leibie"), categories.first());
    // Generated codes never repeat a code of the grid or of the products.
    const QString code = BatchProduct::freeCode(Db::main(), *MemTableEh1, NextBatchCode, state().ProductCodeDigits.toInt(), r);
    // Moves the start of the next search past the code just used: if 1007 was free, the next
    // search begins at 1008.
    NextBatchCode = code.toLongLong() + 1;
    MemTableEh1->setValue(r, kCode, code);
    // The code serves as the product name until the user types another.
    MemTableEh1->setValue(r, QStringLiteral("pinming"), code);
    for (const char* f : {"jinjia", "danjia", "pifajia", "huiyuanjia", "QCnumber", "fzxishu"})
        MemTableEh1->setValue(r, QString::fromUtf8(f), 0.0);
    MemTableEh1->setValue(r, QStringLiteral("QCcangku"), state().UserDepartment);
    MemTableEh1->setValue(r, QStringLiteral("pici"), QString::fromLatin1(""));
    MemTableEh1->setValue(r, QStringLiteral("zhekou"), 1.0);
    MemTableEh1->post(r);
    DBGridEh1->setCurrentRow(r);
    DBGridEh1->view()->setFocus();
    updateStatus();
}

// Adds a row copied from the current one, or a plain new row if none is current. Colour and size
// are left out, since they usually tell the copy from its source, and the code is always a new
// one.
void TAdd_product3::CopyAddClick() {
    const int cur = DBGridEh1->currentRow();
    if (cur < 0) {
        AddClick();
        return;
    }
    // Resolved before the new row is appended, while cur still refers to the row the user chose.
    const int src = DBGridEh1->sourceRow(cur);
    const int r = appendRow();
    for (const char* f : {"leibie", "zjma", "pinming", "guige", "danwei", "tiaoma", "jinjia", "danjia", "beizhu", "pinpai",
                          "pifajia", "kucun_top", "kucun_bottom", "huiyuanjia", "fzdanwei"})
        MemTableEh1->setValue(r, QString::fromUtf8(f), MemTableEh1->value(src, QString::fromUtf8(f)));
    // NextBatchCode is not advanced here; the row index keeps the starting points apart instead.
    // With NextBatchCode at 1000 and the new row at index 4, the search begins at 1005.
    MemTableEh1->setValue(r, kCode,
                          BatchProduct::freeCode(Db::main(), *MemTableEh1, NextBatchCode + r + 1,
                                                 state().ProductCodeDigits.toInt(), r));
    MemTableEh1->setValue(r, QStringLiteral("zhekou"), 1.0);
    // The opening stock is not copied, or the same goods would be counted twice.
    MemTableEh1->setValue(r, QStringLiteral("QCnumber"), 0.0);
    MemTableEh1->setValue(r, QStringLiteral("QCcangku"), state().UserDepartment);
    MemTableEh1->setValue(r, QStringLiteral("pici"), QString::fromLatin1(""));
    MemTableEh1->setValue(r, QStringLiteral("fzxishu"), 0.0);
    MemTableEh1->post(r);
    DBGridEh1->setCurrentRow(r);
    updateStatus();
}

void TAdd_product3::Add100Click() {
    Add100Button->setEnabled(false);
    const MainState& s = state();
    for (int i = 0; i < 100; ++i) {
        const int r = appendRow();
        // The search start moves with the row index: in an empty grid with NextBatchCode at 1000,
        // the first row searches from 1001 and the hundredth from 1100.
        const QString code = BatchProduct::freeCode(Db::main(), *MemTableEh1, NextBatchCode + r + 1, s.ProductCodeDigits.toInt(), r);
        MemTableEh1->setValue(r, kCode, code);
        MemTableEh1->setValue(r, QStringLiteral("pinming"), code);
        // Here the code also becomes the barcode, which AddClick does not fill in; the category,
        // on the other hand, is left unset here.
        MemTableEh1->setValue(r, QStringLiteral("tiaoma"), code);
        for (const char* f : {"danjia", "jinjia", "pifajia", "huiyuanjia", "QCnumber", "fzxishu"})
            MemTableEh1->setValue(r, QString::fromUtf8(f), 0.0);
        MemTableEh1->setValue(r, QStringLiteral("QCcangku"), s.UserDepartment);
        MemTableEh1->setValue(r, QStringLiteral("kucun_top"), s.StockUpperLimit);
        MemTableEh1->setValue(r, QStringLiteral("kucun_bottom"), s.StockLowerLimit);
        MemTableEh1->setValue(r, QStringLiteral("zhekou"), 1.0);
        MemTableEh1->post(r);
    }
    Add100Button->setEnabled(true);
    updateStatus();
}

void TAdd_product3::DeleteClick() {
    const int cur = DBGridEh1->currentRow();
    if (cur < 0) return;
    // The shown row is mapped to the table's row first, or another product could be removed when
    // the two orders differ.
    MemTableEh1->removeAt(DBGridEh1->sourceRow(cur));
    updateStatus();
}

void TAdd_product3::ClearClick() {
    if (!Msg::yes(QStringLiteral("确定要清空这里的数据吗?"))) return;
    MemTableEh1->clear();
    updateStatus();
}

void TAdd_product3::RefreshClick() {
    // Only repaints the grid and recounts the rows; nothing is read from the database.
    DBGridEh1->view()->viewport()->update();
    updateStatus();
}

// Checks the table, stores it and then reports codes that already exist. A failed check names the
// row and column and stops before the database is touched; a database error ends the method with
// the rows still in the grid.
void TAdd_product3::SaveClick() {
    if (MemTableEh1->isEmpty()) return;
    // Every row is checked before anything is written.
    if (const auto p = BatchProduct::check(*MemTableEh1)) {
        const int column = DBGridEh1->columnIndex(p->field);
        Msg::warn(QStringLiteral("第%1行【%2】：%3，请修改后再保存。").arg(p->row).arg(DBGridEh1->caption(column), p->message));
        // The check counts rows from 1 and the grid from 0, so a fault in row 3 selects index 2.
        DBGridEh1->setCurrentRow(p->row - 1);
        return;
    }
    BatchProduct::SaveResult res;
    // Override cursors are stacked, so this one must be taken off exactly once on both paths. That
    // happens before a message box opens, or the box would show the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        res = BatchProduct::save(Db::main(), *MemTableEh1, state().CurrentUser);
    } catch (const DbError& e) {
        QApplication::restoreOverrideCursor();
        Msg::error(QStringLiteral("保存失败，没有保存任何商品。\n") + e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    // An existing code is not treated as an error. Each one gets its own message, so three
    // duplicates mean three boxes unless the check box silences them.
    if (!NoRepeatCheck->isChecked())
        for (const QString& code : res.duplicates)
            Msg::info(QStringLiteral("该商品编号已存在:") + code + QStringLiteral("，如果要进货请用新建进货单，新建进货单也支持粘贴。"));
    updateStatus();
    Msg::info(QStringLiteral("保存操作完毕。"));
}

void TAdd_product3::CopyClick() { DBGridEh1->copySelection(); }

void TAdd_product3::PasteClick() {
    DBGridEh1->pasteFromClipboard();
    updateStatus();
}

// Pastes text handed in by the caller instead of the clipboard's and returns whether the grid
// accepted it.
bool TAdd_product3::pasteText(const QString& text) {
    const bool ok = DBGridEh1->pasteText(text);
    updateStatus();
    return ok;
}

void TAdd_product3::updateStatus() { StatusPanel0->setText(QStringLiteral("记录数：") + QString::number(MemTableEh1->count())); }

void TAdd_product3::closeEvent(QCloseEvent* e) {
    // The timer is stopped before the hint is closed, so that a pending start cannot bring up a
    // balloon for a window that is going away.
    HintTimer->stop();
    closeHint();
    // Uses the same key as restoreLayout in FormShow; the two must match for the layout to come
    // back.
    DBGridEh1->saveLayout(QStringLiteral("ADD_Product"));
    QWidget::closeEvent(e);
}
