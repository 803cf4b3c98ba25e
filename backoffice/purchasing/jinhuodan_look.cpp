// 查看进货单: the form, opening an order, locking and edit mode, the line rules and totals, the
// supplier lookup and paging. Re-saving, payments, copies and printing: jinhuodan_look_actions.cpp.
#include "backoffice/purchasing/purchaseheader.h"
#include "backoffice/purchasing/jinhuodan_look.h"
#include "backoffice/purchasing/jinhuodan_look_p.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/formgrid.h"
#include "backoffice/core/linegrid.h"
#include "backoffice/purchasing/jinhuo_selectproduct.h"
#include "backoffice/purchasing/jinhuodan.h"
#include "common/db.h"
#include "common/listvalues.h"
#include "common/search/partnersearch.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/listbox.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace JinHuoDanLookParts;

namespace {
// A QPointer turns null by itself when the window is deleted, so hasJinHuoDan_Look can report
// whether a window exists without going through onceWindow.
QPointer<TJinHuoDan_Look> g_look;

// The view's lines: a changed 实价, 批发价 or 会员价 marks the prices as edited.
class LookLines : public PurchaseLines {
public:
    using PurchaseLines::PurchaseLines;
    // May stay empty: setData tests it before calling. It runs before the new value is stored, so
    // a handler that reads the cell still sees the old price.
    std::function<void()> priceChanged;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override {
        // Old and new value are compared as text. Writing 12.5 over the number 12.5 leaves no
        // mark, while the text 12.50 over the same number counts as a change.
        if (index.isValid() && role == Qt::EditRole && priceChanged) {
            const QString f = field(index.column()).name;
            if ((f == QLatin1String("shijia") || f == QLatin1String("pifajia") || f == QLatin1String("huiyuanjia")) &&
                this->value(index.row(), index.column()).toString() != value.toString())
                priceChanged();
        }
        return PurchaseLines::setData(index, value, role);
    }
};

// The pattern takes up to two leading characters out of minus and ￥, then digits with at most one
// point: "-￥12.50" passes, "1,200" and "12-" do not. An empty box and a lone "￥" match too, so
// code that reads such a box has to cope with text that holds no number.
QLineEdit* amountEdit(QWidget* parent) {
    auto* e = new QLineEdit(QStringLiteral("0"), parent);
    // Amounts only, with or without the currency sign.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[-￥]{0,2}[0-9]*\\.?[0-9]*$")), e));
    return e;
}
}  // namespace

TJinHuoDan_Look& JinHuoDan_Look() { return onceWindow(g_look); }
bool hasJinHuoDan_Look() { return !g_look.isNull(); }

// buildForm has to come first. The widget pointers in the header have no initial value, so
// anything that touches a box earlier, as setEditable does, would follow a wild pointer.
TJinHuoDan_Look::TJinHuoDan_Look() : DocViewWindow(kTemplates) {
    setWindowTitle(QStringLiteral("查看进货单"));
    buildForm();
    WindowFit::fit(this, 1100, 680);
    lock();
}

void TJinHuoDan_Look::buildForm() {
    FlatPanel2 = new QLineEdit(this);
    FlatPanel2->setReadOnly(true);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox3 = ListBox::create(this);
    FlatComboBox3->lineEdit()->setPlaceholderText(QStringLiteral("双击选择供应商"));
    // Holds the supplier's code behind the visible name in FlatComboBox3. openOrder and
    // supplierLeft write the two boxes, and a name that supplierLeft cannot find leaves the code
    // as it was.
    FlatComboBox1 = new QLineEdit(this);
    FlatComboBox1->hide();
    RzComboBox1 = ListBox::create(this);
    FlatDBEdit2 = new QLineEdit(this);
    RzEdit1 = new QLineEdit(this);
    FlatComboBox2 = ListBox::create(this, false);
    FlatComboBox2->setObjectName(QStringLiteral("FlatComboBox2"));
    RzNumericEdit1 = amountEdit(this);
    RzNumericEdit3 = amountEdit(this);
    DBNumberEditEh2 = amountEdit(this);
    FlatEdit1 = amountEdit(this);
    Label8 = ListBox::create(this);
    edit1 = ListBox::create(this);
    FlatComboBox5 = ListBox::create(this);
    FlatEdit7 = ListBox::create(this, false);
    RzComboBox2 = ListBox::create(this);
    RzCheckBox1 = new QCheckBox(QStringLiteral("有效"), this);
    // Display only: openOrder ticks it from the stored order, and setEditable does not list it, so
    // it stays disabled in edit mode as well.
    RzCheckBox1->setEnabled(false);
    NoteLabel = new QLabel(QStringLiteral("附加说明："), this);

    auto* g = new QGridLayout;
    FormGrid::put(*g, this, 4,
                  {{"单    号：", FlatPanel2}, {"日    期：", RzDateTimeEdit1}, {"供货单位：", FlatComboBox3},
                   {"收货仓库：", FlatComboBox2}, {"供货地址：", RzComboBox1}, {"联系方式：", FlatDBEdit2},
                   {"联 系 人：", RzEdit1}, {"经 手 人：", FlatComboBox5}, {"优惠金额：", RzNumericEdit1},
                   {"已付金额：", RzNumericEdit3}, {"本次总额：", DBNumberEditEh2}, {"运    费：", FlatEdit1},
                   {NoteLabel, Label8}, {"摘    要：", edit1}, {"付款方式：", FlatEdit7}, {"操 作 员：", RzComboBox2}});
    g->addWidget(RzCheckBox1, 4, 7);

    auto tool = [this](const char* caption, void (TJinHuoDan_Look::*slot)(), const char* hint = nullptr) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(caption));
        if (hint) b->setToolTip(QString::fromUtf8(hint));
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    ToolButton1 = tool("上  页", &TJinHuoDan_Look::ToolButton1Click);
    ToolButton2 = tool("下  页", &TJinHuoDan_Look::ToolButton2Click);
    ToolButton3 = tool("编  辑", &TJinHuoDan_Look::ToolButton3Click);
    ToolButton4 = tool("添  加", &TJinHuoDan_Look::ToolButton4Click);
    ToolButton5 = tool("删  除", &TJinHuoDan_Look::ToolButton5Click);
    ToolButton6 = tool("打  印", &TJinHuoDan_Look::ToolButton6Click);
    ToolButton7 = tool("预  览", &TJinHuoDan_Look::ToolButton7Click);
    ToolButton8 = tool("退  货", &TJinHuoDan_Look::ToolButton8Click, "把数据复制到新建进货单来退货。");
    ToolButton9 = tool("转进货", &TJinHuoDan_Look::ToolButton9Click, "复制到新建进货单");
    ToolButton10 = tool("转销售", &TJinHuoDan_Look::ToolButton10Click);
    ComboBox1 = ListBox::create(this, false);
    ComboBox1->setMinimumWidth(150);
    RzBitBtn1 = new QPushButton(QStringLiteral("查看付款记录"), this);
    RzBitBtn1->setToolTip(QStringLiteral("只是做个标记"));
    FlatButton2 = new QPushButton(QStringLiteral("保存修改(&S)"), this);
    FlatButton1 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton5,
                                                      ToolButton6, ToolButton7, ToolButton8, ToolButton9, ToolButton10})
        bar->addWidget(w);
    bar->addWidget(new QLabel(QStringLiteral("  打印格式："), this));
    bar->addWidget(ComboBox1);
    bar->addStretch();

    // ---- lines ----
    auto* lines = new LookLines(this);
    // openOrder fills the lines with loading_ set, so stored prices arriving in the table can
    // never pass for prices the user changed.
    lines->priceChanged = [this] {
        if (!loading_) PricesEdited = true;
    };
    MemTableEh1 = lines;
    Purchase::defineLineTable(*MemTableEh1, {[] { return true; }, [] { return state().opt.OptFourDecimals; }});
    MemTableEh1->addField(QStringLiteral("cangku"), QMetaType::QString, 20);
    MemTableEh1->addField(QStringLiteral("zhekou"), QMetaType::Double);
    MemTableEh1->addField(QStringLiteral("zhekoulv"), QMetaType::Double);
    MemTableEh1->addField(QStringLiteral("ticheng"), QMetaType::Double);
    MemTableEh1->setPostHook([this](MemTable& t, int r) { lineRules(t, r); });
    connect(MemTableEh1, &QAbstractItemModel::rowsInserted, this, [this] {
        // A line added in edit mode brings its prices with it.
        if (!loading_ && editing_) PricesEdited = true;
    });
    // lineRules works on a line that is still there, so a deleted line needs its own way to the
    // total. ToolButton5Click relies on this handler and does not recompute itself.
    connect(MemTableEh1, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!loading_) recompute();
    });

    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);
    DBGridEh1->setModel(MemTableEh1);
    static const char* captions[][2] = {
        {"Xuhao", "序号"},       {"商品编号", "商品编号"}, {"leibie", "商品类别"}, {"pinming", "品名"},
        {"guige", "规格"},       {"danwei", "单位"},       {"tiaoma", "条码"},     {"yanse", "颜色"},
        {"chima", "尺码"},       {"pici", "批次"},         {"scjinjia", "上次进价"}, {"jinjia", "进货原价"},
        {"shijia", "进货实价"},  {"shuliang", "数量"},     {"xiaoji", "进价小计"}, {"danjia", "单价"},
        {"pifajia", "批发价"},   {"huiyuanjia", "会员价"}, {"SPbeizhu", "商品备注"}, {"beizhu", "备注行"},
        {"Beizhu2", "备注行二"}, {"pinpai", "品牌"},       {"fzshuliang", "辅助数量"}, {"fandian", "返点"},
        {"c1", "自定义1"},       {"c2", "自定义2"},        {"c3", "自定义3"},      {"cangku", "仓库"},
        {"ticheng", "提成率"},   {"junjia", "进货均价"},   {"kcshuliang", "库存数"}};
    for (const auto& c : captions) DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromUtf8(c[0])), QString::fromUtf8(c[1]));
    static const QStringList shown = {"Xuhao", "商品编号", "pinming", "guige", "danwei", "tiaoma",
                                      "scjinjia", "shijia", "shuliang", "xiaoji", "beizhu"};
    // Only the starting set of columns: showEvent applies the saved layout and the options over it
    // each time the window is shown.
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) DBGridEh1->setColumnVisible(c, shown.contains(DBGridEh1->fieldName(c)));
    DBGridEh1->moveColumn(DBGridEh1->columnIndex(QStringLiteral("Xuhao")), 0);
    DBGridEh1->setFooter(DBGridEh1->columnIndex(QStringLiteral("商品编号")), DataGrid::Footer::Text, QStringLiteral("合计："));
    DBGridEh1->setFooter(DBGridEh1->columnIndex(QStringLiteral("shuliang")), DataGrid::Footer::Sum);
    DBGridEh1->setFooter(DBGridEh1->columnIndex(QStringLiteral("xiaoji")), DataGrid::Footer::Sum);
    DBGridEh1->setToolTip(kGridHint);
    DBGridEh1->view()->installEventFilter(this);
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, &TJinHuoDan_Look::loadVariantLists);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("导出到EXCEL"), this, &TJinHuoDan_Look::N1Click);
    // Has no handler, so choosing it just closes the menu.
    N2 = PopupMenu1->addAction(QStringLiteral("取消."));
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates. Mapping it through the view
    // itself would shift the menu by the size of the headers.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    // ---- payments ----
    buildPayments({3, QStringLiteral("您没有3号权限!"), 17, QStringLiteral("单位名称"), QStringLiteral("单位编号"), true, true},
                  FlatEdit7);
    // These members are further names for buttons that belong to PaymentPanel, so they can be set
    // only once buildPayments has run.
    FlatButton3 = PaymentPanel->refreshButton;
    FlatButton5 = PaymentPanel->closeButton;
    FlatButton4 = PaymentPanel->addButton;
    FlatButton6 = PaymentPanel->changeButton;
    FlatButton7 = PaymentPanel->deleteButton;
    connectPayments();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(RzBitBtn1);
    bottom->addStretch();
    bottom->addWidget(FlatButton2);
    bottom->addWidget(FlatButton1);

    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(g);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(PaymentPanel);
    v->addLayout(bottom);

    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, &QWidget::close);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TJinHuoDan_Look::RzBitBtn1Click);
    // Two signals lead to supplierLeft: editingFinished for a typed name confirmed with Enter or
    // by leaving the box, activated for one picked from the list. Both may fire for one choice,
    // which merely repeats the lookup.
    connect(FlatComboBox3->lineEdit(), &QLineEdit::editingFinished, this, &TJinHuoDan_Look::supplierLeft);
    connect(FlatComboBox3, &QComboBox::activated, this, &TJinHuoDan_Look::supplierLeft);
    FlatComboBox3->lineEdit()->installEventFilter(this);
    RzNumericEdit3->installEventFilter(this);
    // textEdited fires for the user's typing and not for setText. That lets openOrder fill the
    // discount without starting discountEdited, and lets the handler below rewrite its own box
    // without calling itself again.
    connect(RzNumericEdit1, &QLineEdit::textEdited, this, &TJinHuoDan_Look::discountEdited);
    connect(DBNumberEditEh2, &QLineEdit::textEdited, this, [this] {
        // The total follows the lines: typing into it puts it back (the lines' sum as its hint).
        if (amountOf(RzNumericEdit1) < 0) return;
        DBNumberEditEh2->setToolTip(shortText(lineSum()));
        // With lines adding up to 500 and a discount of 20, whatever was typed is replaced by 480,
        // and the hint shows 500.
        DBNumberEditEh2->setText(money4(lineSum() - amountOf(RzNumericEdit1)));
    });
}

// ---- opening --------------------------------------------------------------------------------------

void TJinHuoDan_Look::ShowWith(const QVariantMap& a) {
    // Each opening brings its own list; a list handed earlier is not paged over again.
    moveList = a.value(QStringLiteral("moveList")).value<std::function<bool(int)>>();
    listNumber = a.value(QStringLiteral("listNumber")).value<std::function<QString()>>();
    numbers_ = a.value(QStringLiteral("numbers")).toStringList();
    QString n = a.value(QStringLiteral("单号")).toString().trimmed();
    // A row from the caller is taken first, otherwise the number is looked up in the list. indexOf
    // gives -1 for a number that is not listed.
    row_ = a.contains(QStringLiteral("row")) ? a.value(QStringLiteral("row")).toInt() : int(numbers_.indexOf(n));
    // A caller may hand just the list and a row; the number then comes from that row.
    if (n.isEmpty() && row_ >= 0 && row_ < numbers_.size()) n = numbers_.at(row_);
    // When number and row disagree, the number wins. With the list A, B, C, number B and row 0,
    // the entry at 0 is A, so row_ becomes 1. If the list lacks the number, row_ ends as -1 and
    // the built-in paging refuses to move.
    if (!numbers_.isEmpty() && (row_ < 0 || row_ >= numbers_.size() || numbers_.at(row_) != n))
        row_ = int(numbers_.indexOf(n));
    // The two functions are replaced as a pair even if just one is missing. A moveList from the
    // caller and a listNumber from here would otherwise follow different cursors.
    if (!moveList || !listNumber) {
        // Paging over the numbers handed; at either end the window stays on the order it shows.
        moveList = [this](int by) {
            const int next = row_ + by;
            // row_ changes only after the check: with three numbers and row_ 2, a step of 1 gives
            // 3 and is refused, and row_ stays 2. The test for row_ < 0 is needed because a step
            // of 1 from -1 would give 0 and jump to the first order of the list.
            if (row_ < 0 || next < 0 || next >= numbers_.size()) return false;
            row_ = next;
            return true;
        };
        // at() needs a valid index, so this may be called only after moveList has returned true.
        listNumber = [this] { return numbers_.at(row_); };
    }
    // An empty list opens nothing.
    if (n.isEmpty()) return;
    openOrder(n);
}

// Whatever can fail (the read, a missing order, a bad date) is checked before the first box is
// touched. On false the window therefore still holds the order it had before, complete, and is not
// brought to the front.
bool TJinHuoDan_Look::openOrder(const QString& number) {
    std::optional<Purchase::StoredOrder> o;
    try {
        o = Purchase::load(Db::main(), number, state().opt.OptPaidFromPayments);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取进货单失败，请确认数据库连接。\n") + e.message());
        return false;
    }
    if (!o) {
        Msg::warn(QStringLiteral("找不到这张进货单，单号：") + number);
        return false;
    }
    const Purchase::Header& h = o->header;
    // The whole text has to fit the format. 2024-02-30, or a date with a time behind it, gives an
    // invalid QDate and the order is not opened.
    const QDate date = QDate::fromString(h.date, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        Msg::warn(QStringLiteral("此进货单的日期不正确：") + h.date);
        return false;
    }
    // While this is set, adding and removing lines neither marks prices as edited nor recomputes
    // the total. It has to be cleared again before the user can reach the lines, or their changes
    // would go unnoticed.
    loading_ = true;
    MemTableEh1->clear();
    lock();
    number_ = h.number;
    FlatPanel2->setText(number_);
    FlatComboBox1->setText(h.supplierCode);
    setBox(FlatComboBox3, h.supplierName);
    setBox(RzComboBox1, h.address);
    FlatDBEdit2->setText(h.phone);
    RzEdit1->setText(h.contact);
    setBox(FlatComboBox5, h.handler);
    // Set before the lines are added, because lineRules copies this box's text into a line whose
    // cangku is blank. Filled later, such lines could pick up the previous order's warehouse.
    setBox(FlatComboBox2, h.warehouse);
    RzDateTimeEdit1->setDate(date);
    setBox(Label8, h.note);
    setBox(edit1, h.summary);
    setBox(FlatEdit7, h.account);
    RzNumericEdit3->setText(money2(h.paid));
    RzNumericEdit1->setText(money4(h.discount));
    FlatEdit1->setText(shortText(h.freight));
    setBox(RzComboBox2, o->operatorName);
    RzCheckBox1->setChecked(h.valid);
    for (const QVariantMap& l : o->lines) MemTableEh1->appendByFieldName(l);
    loading_ = false;
    // One pass for the whole order in place of one per line. It needs the lines and the discount
    // box filled already, and it means the total shown is worked out from them rather than read
    // from the stored header.
    recompute();
    // show() alone does not bring back a minimized window. Only the minimized flag is removed, so
    // a maximized window stays maximized.
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    return true;
}

// ---- locking and edit mode ------------------------------------------------------------------------

void TJinHuoDan_Look::setEditable(bool on) {
    // editing_ is what the add and delete buttons, supplierLeft, loadVariantLists and the
    // rowsInserted handler test, so it has to change together with the enabled state of the boxes.
    editing_ = on;
    DBGridEh1->setReadOnly(!on);
    for (QWidget* w : std::initializer_list<QWidget*>{RzDateTimeEdit1, FlatComboBox3, RzComboBox1, FlatDBEdit2, RzEdit1,
                                                      FlatComboBox5, FlatComboBox2, ToolButton4, DBNumberEditEh2,
                                                      RzNumericEdit3, Label8, edit1, FlatEdit1, FlatButton2, ToolButton5})
        w->setEnabled(on);
    // Never typed into: who saved it and from which account it was paid.
    FlatEdit7->setEnabled(false);
    RzComboBox2->setEnabled(false);
    // The discount can be typed in the locked view too, and the total follows it there, but
    // FlatButton2 is enabled in edit mode only.
    RzNumericEdit1->setEnabled(true);
    // Has to follow the loop, which has just enabled the warehouse box along with the others.
    // Without right 13 the warehouse stays fixed while the rest is edited.
    if (on && !state().hasRight(13)) FlatComboBox2->setEnabled(false);
}

void TJinHuoDan_Look::ToolButton3Click() {
    if (!state().hasRight(3)) {
        Msg::warn(QStringLiteral("您没有权限!"));
        return;
    }
    // Each edit starts with a clean mark, so prices changed in an earlier edit or in another order
    // do not count for this one.
    PricesEdited = false;
    setEditable(true);
    // Of the three prices that LookLines watches, only shijia can be typed in the grid; pifajia
    // and huiyuanjia are read-only here.
    static const QStringList fixed = {"商品编号", "pinming", "guige", "danwei", "leibie",
                                      "jinjia", "danjia", "pifajia", "huiyuanjia", "pinpai"};
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        DBGridEh1->setColumnReadOnly(c, fixed.contains(DBGridEh1->fieldName(c)));
    PartnerSearch::Query q;
    q.kind = PartnerSearch::Kind::Suppliers;
    q.select = QStringLiteral("客户名称");
    q.orderBy = QStringLiteral("ID");
    try {
        QStringList names;
        for (const QVariantMap& r : PartnerSearch::rows(Db::main(), q)) names << r.value(QStringLiteral("客户名称")).toString();
        fillList(FlatComboBox3, names);
    } catch (const DbError&) {
        // Without the list the name is typed.
    }
    // Gives both columns a list with a single blank entry. loadVariantLists returns early when
    // there is no current line, and the blank list then stands instead of one left from an earlier
    // product.
    for (const char* f : {"yanse", "chima"}) DBGridEh1->setPickList(DBGridEh1->columnIndex(QString::fromUtf8(f)), {QString()});
    loadVariantLists();
}

// The colour drop-down offers the colours of the current line's product, the size drop-down its
// sizes in the line's colour (blank sizes left out).
void TJinHuoDan_Look::loadVariantLists() {
    if (!editing_) return;
    // A grid row is not necessarily the same row in the table, so it is translated before
    // MemTableEh1 is read. The range check also covers an empty table, where no row number is
    // valid.
    const int r = DBGridEh1->sourceRow(DBGridEh1->currentRow());
    if (r < 0 || r >= MemTableEh1->count()) return;
    const QString code = MemTableEh1->value(r, QStringLiteral("商品编号")).toString();
    try {
        DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("yanse")), Purchase::variantColours(Db::main(), code));
        DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("chima")),
                               Purchase::variantSizes(Db::main(), code, MemTableEh1->value(r, QStringLiteral("yanse")).toString()));
    } catch (const DbError&) {
        // The lists only help typing.
    }
}

void TJinHuoDan_Look::ToolButton4Click() {
    if (!editing_) return;
    TJinhuo_SelectProduct& p = Jinhuo_SelectProduct();
    if (p.windowState() & Qt::WindowMinimized) p.setWindowState(p.windowState() & ~Qt::WindowMinimized);
    // The picker gets the table itself. Lines it adds come back through the table's rowsInserted
    // signal, which marks the prices as edited.
    p.ShowFor(this, MemTableEh1);
}

void TJinHuoDan_Look::ToolButton5Click() {
    if (!editing_) return;
    const int r = DBGridEh1->currentRow();
    if (r < 0 || MemTableEh1->isEmpty()) return;
    MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
}

// ---- lines and totals --------------------------------------------------------------------------------

double TJinHuoDan_Look::amountOf(const QLineEdit* e) const { return PurchaseHeader::amount(e); }

// Adds the subtotals as the lines hold them; a blank one counts as 0, so 120, blank and 80.5 give
// 200.5. DbValue::money is applied once, to the finished sum and not to each line.
double TJinHuoDan_Look::lineSum() const {
    double sum = 0;
    for (int r = 0; r < MemTableEh1->count(); ++r) sum += MemTableEh1->value(r, QStringLiteral("xiaoji")).toDouble();
    return DbValue::money(sum);
}

// Reads the box, not the lines, so after a change to a line it is up to date only once recompute
// has run.
double TJinHuoDan_Look::total() const { return amountOf(DBNumberEditEh2); }

void TJinHuoDan_Look::recompute() {
    DBNumberEditEh2->setText(money4(lineSum() - amountOf(RzNumericEdit1)));
    DBGridEh1->refreshFooter();
}

// The lines do not change here, so the footer needs no refresh. With lines of 300, typing 1 and
// then 5 shows 299 and then 285. An emptied box, a lone ￥ or a negative amount leaves the last
// total standing until a usable number is there.
void TJinHuoDan_Look::discountEdited() {
    const QString t = RzNumericEdit1->text().trimmed();
    if (t.isEmpty() || t == QStringLiteral("￥") || amountOf(RzNumericEdit1) < 0) return;
    DBNumberEditEh2->setText(money4(lineSum() - amountOf(RzNumericEdit1)));
}

void TJinHuoDan_Look::lineRules(MemTable& m, int r) {
    const auto val = [&](const char* f) { return m.value(r, QString::fromUtf8(f)); };
    if (val("fandian").isNull()) m.setValue(r, QStringLiteral("fandian"), 0);
    const double factor = val("fzxishu").toDouble();
    // The cast holds because this hook is set on MemTableEh1 alone, which is a LookLines.
    // editedField tells which cell was typed into; without that test, a newly typed quantity would
    // be overwritten from the old fzshuliang text.
    if (static_cast<PurchaseLines&>(m).editedField == QLatin1String("fzshuliang")) {
        // Boxes typed: the quantity follows; a text without a number changes nothing.
        const std::optional<double> q = Purchase::auxQuantityTyped(val("fzshuliang").toString(), factor,
                                                                    val("fzdanwei").toString(), val("danwei").toString());
        if (q) m.setValue(r, QStringLiteral("shuliang"), *q);
    }
    // Rebuilt from the quantity every time, after any typed text has been read. Doing this first
    // would wipe out what the user typed before it could set the quantity.
    m.setValue(r, QStringLiteral("fzshuliang"),
               Purchase::auxQuantityText(val("shuliang").toDouble(), factor, val("fzdanwei").toString(), val("danwei").toString()));
    if (val("cangku").toString().trimmed().isEmpty()) m.setValue(r, QStringLiteral("cangku"), FlatComboBox2->currentText());
    if (!loading_) recompute();
}

// ---- supplier --------------------------------------------------------------------------------------

void TJinHuoDan_Look::supplierLeft() {
    if (!editing_ || !FlatComboBox3->isEnabled()) return;
    PartnerSearch::Query q;
    // Wider than the drop-down, which ToolButton3Click fills with suppliers only: a typed name is
    // looked up among partners of every kind.
    q.kind = PartnerSearch::Kind::All;
    q.select = QStringLiteral("客户编号, 客户地址, 联系方式, 联系人");
    q.equals = {{QStringLiteral("客户名称"), FlatComboBox3->currentText()}};
    q.orderBy = QStringLiteral("ID");
    QList<QVariantMap> rows;
    try {
        rows = PartnerSearch::rows(Db::main(), q);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("查询供应商资料失败，请确认数据库连接。\n") + e.message());
        return;
    }
    // An unknown name keeps the previous supplier's code.
    if (rows.isEmpty()) return;
    // Names need not be unique; the order by ID decides which partner is taken. Its address, phone
    // and contact replace what the boxes hold, including text typed by hand.
    const QVariantMap& s = rows.first();
    FlatComboBox1->setText(s.value(QStringLiteral("客户编号")).toString());
    setBox(RzComboBox1, s.value(QStringLiteral("客户地址")).toString());
    FlatDBEdit2->setText(s.value(QStringLiteral("联系方式")).toString());
    RzEdit1->setText(s.value(QStringLiteral("联系人")).toString());
}

// ---- paging ------------------------------------------------------------------------------------------

void TJinHuoDan_Look::ToolButton1Click() { page(-1); }
void TJinHuoDan_Look::ToolButton2Click() { page(1); }

// ---- showing and closing ---------------------------------------------------------------------------

void TJinHuoDan_Look::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Going on would close an open payment panel, reset the grid layout and drop the
    // chosen print template.
    if (e->spontaneous()) return;
    const MainState& s = state();
    PaymentPanel->hide();
    DBGridEh1->setToolTip(s.opt.OptNoGridHints ? QString() : kGridHint);
    const bool print = s.hasRight(15);
    ToolButton6->setEnabled(print);
    N1->setEnabled(print);
    // The saved layout goes first so that the options and captions applied after it have the last
    // word.
    DBGridEh1->restoreLayout(kLayout);
    LineGrid::hideByOptions(*DBGridEh1, s.opt);
    LineGrid::productCaptions(*DBGridEh1, s, "Beizhu2");
    LineGrid::captions(*DBGridEh1, {{"pifajia", s.WholesalePriceCaption},
                                    {"c1", s.PurchaseField1Caption},
                                    {"c2", s.PurchaseField2Caption},
                                    {"c3", s.PurchaseField3Caption}});
    NoteLabel->setText((s.NoteCaption.isEmpty() ? QStringLiteral("附加说明") : s.NoteCaption) + QStringLiteral("："));
    // On a first opening this runs inside openOrder's show(), after the boxes were filled, so the
    // lists have to be loaded without losing the text each box already holds.
    fillList(FlatComboBox2, s.warehouses.items);
    fillList(FlatEdit7, s.accounts.items);
    fillList(FlatComboBox5, s.salesmen.items);
    try {
        fillList(Label8, ListValues::texts(Db::main(), QStringLiteral("进货单附加说明")));
        fillList(edit1, ListValues::texts(Db::main(), QStringLiteral("进货单摘要")));
    } catch (const DbError&) {
        // The lists only help typing; the boxes keep the order's values.
    }
    // The event comes each time the window is shown, so without clearing, the templates would be
    // listed again behind the old ones. The default template is chosen last, once the list is
    // there.
    ComboBox1->clear();
    ComboBox1->addItems(templates());
    setBox(ComboBox1, s.PurchaseDocTemplate);
}

void TJinHuoDan_Look::closeEvent(QCloseEvent* e) {
    ToolButton3->setEnabled(true);
    PaymentPanel->hide();
    // Saved under the same key that showEvent restores from, so column changes carry over to the
    // next showing.
    DBGridEh1->saveLayout(kLayout);
    QWidget::closeEvent(e);
}

// The filter only watches: it ends in the base class, which does not consume the event, so the
// boxes and the grid still handle their clicks and keys as usual.
bool TJinHuoDan_Look::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RzNumericEdit3 && event->type() == QEvent::MouseButtonDblClick) {
        PaidDblClick();
    } else if (watched == FlatComboBox3->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        if (FlatComboBox3->isEnabled()) FlatComboBox3->showPopup();
    } else if (watched == DBGridEh1->view()) {
        // Leaving the grid, or Enter in it while lines may be deleted, brings the total up to date.
        if (DBGridEh1->leavesTable(event) && ToolButton6->isEnabled()) recompute();
        if (event->type() == QEvent::KeyPress && ToolButton5->isEnabled()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // After the open cell editor has handed over its text.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                QMetaObject::invokeMethod(this, [this] { recompute(); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Enters the order as paid in full: a total of 480 puts 480 into the paid box. The box is enabled
// in edit mode only, so a locked order is not changed.
void TJinHuoDan_Look::PaidDblClick() {
    if (RzNumericEdit3->isEnabled()) RzNumericEdit3->setText(money4(total()));
}
