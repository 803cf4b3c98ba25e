/*
 * Two grid windows for bulk entry, one for partners and one for regions, each an editable grid
 * over an in-memory table. Rows arrive by button, by paste or by generation, and are written to
 * the database only when a save handler passes them to PartnerImport. Handlers that read or extend
 * the table first call postPending, so that the table rather than an open editor holds the latest
 * text. The partner window hands over all its rows in one call and then sorts out the outcomes;
 * the region window hands over one value at a time and stops at the first failure.
 */
#include "backoffice/partners/kehu_excel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/partnerimport.h"
#include "backoffice/partners/partnerui.h"
#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
// A QPointer turns null by itself when its window is destroyed, so no stale address is left here
// for the accessors below.
QPointer<TKehu_EXCEL_Form> g_excel;
QPointer<TKehuQuyuEXCEL> g_quyu;

// Ends an edit still open in the grid so its text reaches the table.
void endEdit(DataGrid* grid) {
    // A cell editor commits its text when it loses focus. The ancestor test leaves focus elsewhere
    // in the application alone, and since a widget is not its own ancestor, a focused grid with no
    // editor open keeps its focus.
    if (QWidget* f = QApplication::focusWidget(); f && grid->view()->isAncestorOf(f)) f->clearFocus();
}

QPushButton* button(QWidget* parent, const char* text, QHBoxLayout* row) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    row->addWidget(b);
    return b;
}
}  // namespace

TKehu_EXCEL_Form& Kehu_EXCEL_Form() { return onceWindow(g_excel); }
TKehuQuyuEXCEL& KehuQuyuEXCEL() { return onceWindow(g_quyu); }

// ---- 批量新增往来单位 ----------------------------------------------------------------------------

TKehu_EXCEL_Form::TKehu_EXCEL_Form() {
    setWindowTitle(QStringLiteral("批量新增往来单位"));
    ADOQuery1 = new MemTable(this);
    // The number is worked out from the row's index, so row 0 shows "1" and the numbering closes
    // up after a removal. This field is added before the imported ones and therefore takes column
    // 0.
    ADOQuery1->addCalcField(QStringLiteral("Xuhao"), QMetaType::QString,
                            [](const MemTable&, int r) { return QString::number(r + 1); });
    for (const auto& c : PartnerImport::columns()) {
        const QString f = QString::fromUtf8(c.field);
        QMetaType::Type type = QMetaType::QString;
        // The birthday is tested first, so it becomes a date whatever its width. For the rest, a
        // width of 0 in the column list marks a number, and any other width makes a text field of
        // that width.
        if (f == QStringLiteral("kehubirthday")) type = QMetaType::QDate;
        else if (c.width == 0) type = QMetaType::Double;
        ADOQuery1->addField(f, type, c.width);
    }
    // When a row is posted, PartnerImport works out its defaults from the whole row, but just the
    // six fields named here are written back; the others stay as typed. The retail price caption
    // is read at each post, so a caption changed while the window exists is picked up.
    ADOQuery1->setPostHook([this](MemTable& t, int row) {
        const QVariantMap done = PartnerImport::withDefaults(t.rowMap(row), Form1().state().RetailPriceCaption);
        for (const char* f : {"pricetype", "kehutype", "qcmoney", "qcjifen", "kehuzhekou", "name"})
            t.setValue(row, QString::fromUtf8(f), done.value(QString::fromUtf8(f)));
    });
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setModel(ADOQuery1);
    DBGridEh1->setCaption(0, QStringLiteral("序号"));
    DBGridEh1->setColumnVisible(0, false);
    // Column 0 is Xuhao, so the first import column is grid column 1. This loop and the one that
    // added the fields walk columns() in the same order, which is what keeps titles and fields
    // together.
    int i = 1;
    for (const auto& c : PartnerImport::columns()) {
        DBGridEh1->setCaption(i, QString::fromUtf8(c.title));
        DBGridEh1->setColumnVisible(i, c.shown);
        ++i;
    }
    FlatButton1 = nullptr;
    auto* row = new QHBoxLayout;
    FlatButton1 = button(this, "新增(&A)", row);
    FlatButton2 = button(this, "删除(&D)", row);
    FlatButton3 = button(this, "确定保存", row);
    FlatButton4 = button(this, "刷新", row);
    FlatButton5 = button(this, "清空", row);
    FlatButton6 = button(this, "批量新增500个会员", row);
    FlatButton7 = button(this, "批量新增500个批发", row);
    row->addStretch();
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("复制数据(&C)")), &QAction::triggered, this, &TKehu_EXCEL_Form::MenuItem1Click);
    connect(menu->addAction(QStringLiteral("粘贴数据(&V)")), &QAction::triggered, this, [this] { MenuItem2Click(); });
    connect(menu->addAction(QStringLiteral("查找(&F)")), &QAction::triggered, this, [this] { DBGridEh1->findDialog(); });
    // No handler is connected to this entry; choosing it just closes the menu.
    menu->addAction(QStringLiteral("取消."));
    // The custom policy makes the view emit a signal instead of handling the click itself. A
    // scroll area reports that position in viewport coordinates, so it is mapped through the
    // viewport; mapping through the view would be off by the size of the headers.
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
    Label1 = new QLabel(QStringLiteral("提示：单位编号和名称不能重复，是唯一的，如：第1个编号是1001，第2个编号是1002...以此类推。\n"
                                       "客户类型可填：供应商/会员/经销商等，价格类型一般为：零售价，会员价，批发价。"),
                        this);
    auto* status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("您可以直接粘贴EXCEL数据到这里，请先对应好表格的顺序，然后点新增按钮，"
                                                "选中第一列的方格，即可准确粘贴。"),
                                 this));
    auto* v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(Label1);
    v->addWidget(status);
    WindowFit::fit(this, 1000, 560);
    connect(FlatButton1, &QPushButton::clicked, this, &TKehu_EXCEL_Form::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TKehu_EXCEL_Form::FlatButton2Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TKehu_EXCEL_Form::FlatButton3Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TKehu_EXCEL_Form::FlatButton4Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TKehu_EXCEL_Form::FlatButton5Click);
    connect(FlatButton6, &QPushButton::clicked, this, &TKehu_EXCEL_Form::FlatButton6Click);
    connect(FlatButton7, &QPushButton::clicked, this, &TKehu_EXCEL_Form::FlatButton7Click);
}

void TKehu_EXCEL_Form::open() { WindowFit::showRestored(this); }

void TKehu_EXCEL_Form::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow for them would set counter_ anew and rebuild the pick lists in
    // the middle of the user's work.
    if (!e->spontaneous()) FormShow();
}

void TKehu_EXCEL_Form::FormShow() {
    const MainState& s = Form1().state();
    try {
        // If this throws, the assignment does not take place: counter_ keeps its last value, which
        // is 1 in a fresh window, and the pick lists below are still set after the message.
        counter_ = PartnerImport::nextCounter(Db::main(), s.CustomerCodeDigits.toInt(), s.ProductCodeBase.toLongLong());
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    // Columns are found by field name, so the lists stay with the right fields if the order of
    // PartnerImport::columns() changes.
    auto col = [this](const char* f) { return DBGridEh1->columnIndex(QString::fromUtf8(f)); };
    DBGridEh1->setPickList(col("kehutype"), PartnerUi::pickList(QStringLiteral("客户类型")));
    // These choices are the captions held in the main state, not a stored pick list. They must
    // agree with the retail caption used in the post hook and the captions given to generate.
    DBGridEh1->setPickList(col("pricetype"), {s.RetailPriceCaption, s.WholesalePriceCaption, s.MemberPriceCaption});
    DBGridEh1->setPickList(col("address"), PartnerUi::pickList(QStringLiteral("客户地址")));
    DBGridEh1->setPickList(col("kehuquyu"), PartnerUi::pickList(QStringLiteral("客户区域")));
    DBGridEh1->setPickList(col("kehubeizhu"), PartnerUi::pickList(QStringLiteral("客户备注")));
    DBGridEh1->setPickList(col("kehuxingqu"), PartnerUi::pickList(QStringLiteral("客户兴趣爱好")));
    DBGridEh1->setPickList(col("kehupinpai"), PartnerUi::pickList(QStringLiteral("品牌")));
}

// Brings the table up to date before a handler reads or changes it. The editor is closed first, so
// the typed text is already in the row when posting runs the hook that fills the defaults. The
// grid's current row is translated with sourceRow because the table has its own row numbers; a
// negative row means nothing is current and nothing is posted.
void TKehu_EXCEL_Form::postPending() {
    endEdit(DBGridEh1);
    const int r = DBGridEh1->currentRow();
    if (r >= 0) ADOQuery1->post(DBGridEh1->sourceRow(r));
}

// Adds one row whose code and name both start as the next number. With counter_ at 1001 the row
// gets "1001" twice and counter_ moves to 1002; the number is used up even if the row is deleted
// later. Posting at once lets the hook fill in the defaults before the user starts typing.
void TKehu_EXCEL_Form::FlatButton1Click() {
    postPending();
    const int r = ADOQuery1->append();
    const QString code = QString::number(counter_++);
    ADOQuery1->setValue(r, QStringLiteral("bianhao"), code);
    ADOQuery1->setValue(r, QStringLiteral("name"), code);
    ADOQuery1->post(r);
    DBGridEh1->setCurrentRow(r);
    DBGridEh1->setFocus();
}

// Removes the current row from the grid's table without asking; the database is not touched. The
// row is looked up after postPending, so the index belongs to the table as it stands once the edit
// is closed.
void TKehu_EXCEL_Form::FlatButton2Click() {
    postPending();
    const int r = DBGridEh1->currentRow();
    if (r < 0) return;
    ADOQuery1->removeAt(DBGridEh1->sourceRow(r));
}

// Saves the whole grid in one call, then matches the outcomes to the rows by position. The pending
// edit has to be posted first, or the last typed cell would be missing from the copies.
void TKehu_EXCEL_Form::FlatButton3Click() {
    postPending();
    QList<QVariantMap> rows;
    // Rows are copied in table order, and the loop over the outcomes relies on that: outcome i
    // speaks of the row that was at index i before any removal.
    for (int i = 0; i < ADOQuery1->count(); ++i) rows << ADOQuery1->rowMap(i);
    QList<PartnerImport::Outcome> outcomes;
    try {
        outcomes = PartnerImport::saveRows(Db::main(), rows);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));  // nothing saved: every row stays
        return;
    }
    // Saved rows leave the grid; each refused one stays and is told, in order.
    int saved = 0;
    // Here i walks the outcomes while at points to the same row in the shrinking table. With
    // Saved, Duplicate, Saved: row 0 is removed and at stays 0; the duplicate is now row 0, is
    // reported and moves at to 1; the third row is now row 1 and is removed. The duplicate is left
    // alone at row 0.
    for (int i = 0, at = 0; i < outcomes.size(); ++i) {
        switch (outcomes.at(i)) {
        case PartnerImport::Outcome::Saved:
            ADOQuery1->removeAt(at);
            ++saved;
            // This continues the for loop and so skips ++at, because the next row has just moved
            // into this position. The breaks below leave only the switch and do reach ++at.
            continue;
        case PartnerImport::Outcome::NoCode: Msg::info(QStringLiteral("客户编号不能为空")); break;
        case PartnerImport::Outcome::NoName: Msg::info(QStringLiteral("客户名称不能为空")); break;
        case PartnerImport::Outcome::Duplicate: Msg::info(QStringLiteral("客户编号有重复")); break;
        }
        ++at;
    }
    // The log and the announcement depend on the number of rows really saved, so a run in which
    // every row was refused leaves no log entry and does not stir the listeners.
    if (saved > 0) {
        AddLog(Db::main(), Form1().state().CurrentUser, QStringLiteral("批量新增往来单位%1个").arg(saved));
        Notifier::announce(Notifier::Partners);
    }
    Msg::info(QStringLiteral("保存操作完毕。"));
    FlatButton4Click();
}

// Reads nothing from the database: it posts the current row and has the footer worked out again
// from the table.
void TKehu_EXCEL_Form::FlatButton4Click() {
    postPending();
    DBGridEh1->refreshFooter();
}

// No edit is posted first, since the rows are thrown away anyway. counter_ is left as it is, so
// the next added row goes on with the numbering instead of starting over.
void TKehu_EXCEL_Form::FlatButton5Click() {
    if (!Msg::yes(QStringLiteral("确定要清空这里的数据吗?"))) return;
    ADOQuery1->clear();
}

// Asks for a first number and appends 500 rows of the given kind and price type behind those
// already in the grid. counter_ is neither read nor moved, so these codes are independent of the
// ones the add button hands out.
void TKehu_EXCEL_Form::generate(const QString& kind, const QString& priceType) {
    const auto answer = Msg::input(QStringLiteral("请输入一个开始的数字编号"),
                                   QStringLiteral("如：1000即自动生成从1000开始到1500") + QString(14, QLatin1Char(' ')));
    // A dismissed dialog and a blank answer both end quietly; only text that is there but is no
    // number gets the error message.
    if (!answer || answer->trimmed().isEmpty()) return;
    bool ok = false;
    // The ok flag is needed because a failed conversion returns 0, which would look like a valid
    // start. Text such as "12a" or "10.5", and numbers too large for 64 bits, are refused here.
    const qint64 start = answer->trimmed().toLongLong(&ok);
    if (!ok) {
        Msg::error(QStringLiteral("“%1”不是一个有效的整数。").arg(answer->trimmed()));
        return;
    }
    postPending();
    for (const QVariantMap& r : PartnerImport::generated(start, 500, kind, priceType)) ADOQuery1->appendByFieldName(r);
}

// Both handlers share generate and differ in the kind and in the price caption, which is read at
// the moment of the click.
void TKehu_EXCEL_Form::FlatButton6Click() { generate(QStringLiteral("会员"), Form1().state().MemberPriceCaption); }
void TKehu_EXCEL_Form::FlatButton7Click() { generate(QStringLiteral("批发"), Form1().state().WholesalePriceCaption); }

void TKehu_EXCEL_Form::MenuItem1Click() {
    // An open cell editor holds the focus in place of the view, so the grid's selection is not
    // copied while a cell is being edited.
    if (DBGridEh1->view()->hasFocus()) DBGridEh1->copySelection();
}

// Splitting the text into cells is left to the grid, whose result is passed on. The variant below
// takes its text as an argument and so works without the clipboard.
bool TKehu_EXCEL_Form::MenuItem2Click() { return DBGridEh1->pasteFromClipboard(); }
bool TKehu_EXCEL_Form::pasteText(const QString& text) { return DBGridEh1->pasteText(text); }

// ---- 批量粘贴客户区域 ----------------------------------------------------------------------------

TKehuQuyuEXCEL::TKehuQuyuEXCEL() {
    setWindowTitle(QStringLiteral("批量粘贴客户区域"));
    ADOQuery1 = new MemTable(this);
    // The only field, at column 0. There is no calculated number column in front of it here, which
    // is why the caption goes to column 0 and the save handler reads value(0, 0).
    ADOQuery1->addField(QStringLiteral("value"), QMetaType::QString, 50);
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setModel(ADOQuery1);
    DBGridEh1->setCaption(0, QStringLiteral("数据值"));
    auto* row = new QHBoxLayout;
    FlatButton1 = button(this, "添加", row);
    FlatButton2 = button(this, "清空", row);
    FlatButton3 = button(this, "删除", row);
    FlatButton4 = button(this, "保存", row);
    FlatButton5 = button(this, "刷新", row);
    row->addStretch();
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("粘贴数据(&V)")), &QAction::triggered, this, [this] { MenuItem1Click(); });
    menu->addAction(QStringLiteral("取消."));
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
    auto* v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(DBGridEh1, 1);
    WindowFit::fit(this, 420, 480);
    connect(FlatButton1, &QPushButton::clicked, this, &TKehuQuyuEXCEL::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TKehuQuyuEXCEL::FlatButton2Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TKehuQuyuEXCEL::FlatButton3Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TKehuQuyuEXCEL::FlatButton4Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TKehuQuyuEXCEL::FlatButton5Click);
}

void TKehuQuyuEXCEL::open() { WindowFit::showRestored(this); }

// Takes the same steps as in the partner window, but this table has no post hook, so posting fills
// in no defaults.
void TKehuQuyuEXCEL::postPending() {
    endEdit(DBGridEh1);
    const int r = DBGridEh1->currentRow();
    if (r >= 0) ADOQuery1->post(DBGridEh1->sourceRow(r));
}

// The row being edited is posted before the current row moves to the new one; afterwards
// postPending would act on the new row instead.
void TKehuQuyuEXCEL::FlatButton1Click() {
    postPending();
    const int r = ADOQuery1->append();
    DBGridEh1->setCurrentRow(r);
    DBGridEh1->setFocus();
}

void TKehuQuyuEXCEL::FlatButton2Click() {
    if (!Msg::yes(QStringLiteral("确定要清空这里的数据吗?"))) return;
    ADOQuery1->clear();
}

void TKehuQuyuEXCEL::FlatButton3Click() {
    const int r = DBGridEh1->currentRow();
    // Tested before the question, so the user is not asked to confirm a deletion when no row is
    // current.
    if (r < 0) return;
    if (!Msg::yes(QStringLiteral("确定删除所选行的记录吗?"))) return;
    ADOQuery1->removeAt(DBGridEh1->sourceRow(r));
}

// Saves the values from the top down, each in its own call. With A, B and C and a failure at B, A
// is stored, removed and logged as 1, while B and C stay in the grid; the next click starts again
// at B.
void TKehuQuyuEXCEL::FlatButton4Click() {
    postPending();
    int saved = 0;
    QString failure;
    // Row 0 is always the next one, because removing a saved row moves the others up. The loop
    // ends when the table is empty or a DbError breaks out; a row is removed only after its call
    // has returned.
    while (!ADOQuery1->isEmpty()) {
        try {
            PartnerImport::addRegion(Db::main(), ADOQuery1->value(0, 0).toString());
        } catch (const DbError& e) {
            failure = PartnerUi::dbErrorText(e);
            break;
        }
        ADOQuery1->removeAt(0);
        ++saved;
    }
    // Logged before the failure is shown, so the values stored ahead of a failing one are recorded
    // too.
    if (saved > 0) AddLog(Db::main(), Form1().state().CurrentUser, QStringLiteral("批量粘贴客户区域%1个").arg(saved));
    if (!failure.isEmpty()) {
        Msg::error(failure);
        return;
    }
    Msg::info(QStringLiteral("保存操作完毕。"));
    FlatButton5Click();
}

void TKehuQuyuEXCEL::FlatButton5Click() { postPending(); }

bool TKehuQuyuEXCEL::MenuItem1Click() { return DBGridEh1->pasteFromClipboard(); }
bool TKehuQuyuEXCEL::pasteText(const QString& text) { return DBGridEh1->pasteText(text); }
