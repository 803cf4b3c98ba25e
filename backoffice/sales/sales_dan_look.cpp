/*
 * Builds and runs a window that shows one stored sales order and, for a user holding right 23,
 * opens it for editing. openOrder loads the order first, calls lock(), fills the header boxes and
 * then the line table, and shows the window; ToolButton1Click later enables the boxes. An edited
 * line passes through beforePost, which brings price, discount and quantities into agreement, and
 * recompute then carries the line subtotals into the total box. The flag writing_ holds recompute
 * back while lines are written in bulk, so whoever sets it must clear it and settle the totals
 * afterwards. Closing empties the table and locks the window again.
 */
#include "backoffice/sales/sales_dan_look.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/formgrid.h"
#include "backoffice/core/linegrid.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/saleslist.h"
#include "backoffice/sales/sales_selectpro.h"
#include "common/db.h"
#include "common/documents/sales.h"
#include "common/documents/salespayments.h"
#include "common/documents/salespricing.h"
#include "common/listvalues.h"
#include "common/search/partnersearch.h"
#include "common/devices.h"
#include "common/documents/salesprint.h"
#include "common/partners.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/report.h"
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"
#include "platform/ui/listbox.h"
#include "backoffice/sales/sales_dan_look_p.h"
#include "backoffice/sales/salesheader.h"

using SalesPricing::shortText;

namespace {
// A QPointer turns null by itself when the window is destroyed, so a stale address is not kept
// here. hasSales_Dan_Look just tests it, which lets a caller ask about the window without going
// through onceWindow.
QPointer<TSales_Dan_Look> g_look;
// Handed to the product chooser as DocKind in ToolButton2Click, so it is a value passed between
// windows as well as a caption.
const QString kKind = QStringLiteral("查看销售单");
QComboBox* box(QWidget* parent, bool editable = true) { return ListBox::create(parent, editable); }
}  // namespace

using namespace SalesDanLookParts;

TSales_Dan_Look& Sales_Dan_Look() { return onceWindow(g_look); }
bool hasSales_Dan_Look() { return !g_look.isNull(); }

// The order of the sections matters: the boxes come first because the form grid and buildPayments
// take their pointers, and the line table must have its fields before the grid looks up columns by
// field name.
TSales_Dan_Look::TSales_Dan_Look() : DocViewWindow(QStringLiteral("销售单格式")) {
    setWindowTitle(QStringLiteral("查看销售单"));
    WindowFit::fit(this, 1100, 680);

    FlatPanel2 = new QLineEdit(this);
    FlatPanel2->setReadOnly(true);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox3 = box(this);
    // Stays hidden and carries the customer number that belongs to the name in FlatComboBox3.
    // openOrder fills it from the order and customerLeft from the partner record, so name and
    // number have to change together.
    FlatComboBox1 = new QLineEdit(this);
    FlatComboBox1->hide();
    FlatComboBox2 = box(this, false);
    FlatComboBox2->setObjectName(QStringLiteral("FlatComboBox2"));  // the chooser reads the warehouse
    RzEdit1 = new QLineEdit(this);
    FlatDBEdit2 = new QLineEdit(this);
    RzEdit2 = new QLineEdit(this);
    JiaLabel = new QLabel(this);
    JiaLabel->setObjectName(QStringLiteral("JiaLabel"));
    JiaLabel->setEnabled(false);
    RzNumericEdit4 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit3 = new QLineEdit(QStringLiteral("0"), this);
    DBNumberEditEh2 = new QLineEdit(QStringLiteral("0"), this);
    text2 = new QLineEdit(this);
    text2->hide();
    FlatEdit1 = new QLineEdit(QStringLiteral("0"), this);
    RzComboBox1 = box(this);
    edit1 = box(this);
    RzComboBox2 = box(this);
    RzComboBox4 = box(this);
    FlatEdit7 = box(this, false);
    RzComboBox3 = new QLabel(this);
    RzCheckBox2 = new QCheckBox(QStringLiteral("已清款"), this);
    RzCheckBox2->setEnabled(false);
    RzCheckBox1 = new QCheckBox(QStringLiteral("有效"), this);
    RzCheckBox1->setEnabled(false);
    HintPanel = new QLabel(QStringLiteral(" 提示：还要修改付款记录"), this);
    HintPanel->hide();

    auto* g = new QGridLayout;
    FormGrid::put(*g, this, 4,
                  {{"单    号：", FlatPanel2}, {"日    期：", RzDateTimeEdit1}, {"购货单位：", FlatComboBox3},
                   {"发货仓库：", FlatComboBox2}, {"购货地址：", RzEdit1}, {"联系方式：", FlatDBEdit2},
                   {"联 系 人：", RzEdit2}, {"价格类型：", JiaLabel}, {"优惠金额：", RzNumericEdit4},
                   {"已付金额：", RzNumericEdit3}, {"本次总额：", DBNumberEditEh2}, {"运    费：", FlatEdit1},
                   {"附加说明：", RzComboBox1}, {"摘    要：", edit1}, {"业 务 员：", RzComboBox2},
                   {"发运方式：", RzComboBox4}, {"付款方式：", FlatEdit7}, {"操作员：", RzComboBox3}});
    // Eighteen caption and field pairs at four to a row leave two on row 4, so the check boxes and
    // the hint use the free columns 4 to 7 of that row.
    g->addWidget(RzCheckBox2, 4, 4);
    g->addWidget(RzCheckBox1, 4, 5);
    g->addWidget(HintPanel, 4, 6, 1, 2);

    auto tool = [this](const char* caption, const char* hint = nullptr) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(caption));
        if (hint) b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    ToolButton8 = tool("上  页");
    ToolButton9 = tool("下  页");
    ToolButton1 = tool("编  辑");
    ToolButton2 = tool("添  加");
    ToolButton3 = tool("删  除");
    ToolButton11 = tool("退  货", "把数据复制到新建销售单来退货。");
    ToolButton10 = tool("转  入", "复制到新建销售单");
    ToolButton6 = tool("提 示");
    ToolButton4 = tool("打  印");
    auto* printMenu = new QMenu(this);
    printMenu->addAction(QStringLiteral("打  印"), this, &TSales_Dan_Look::printOrder);
    printMenu->addAction(QStringLiteral("预  览"), this, &TSales_Dan_Look::previewOrder);
    ToolButton4->setMenu(printMenu);
    // With MenuButtonPopup the button face still emits clicked, which goes straight to printOrder,
    // while the arrow beside it opens the menu with the preview.
    ToolButton4->setPopupMode(QToolButton::MenuButtonPopup);
    ComboBox1 = box(this, false);
    FlatButton1 = new QPushButton(QStringLiteral("打印小票(&N)"), this);
    RzBitBtn1 = new QPushButton(QStringLiteral("查看付款记录"), this);
    RzBitBtn1->setToolTip(QStringLiteral("只是做个标记"));
    FlatButton2 = new QPushButton(QStringLiteral("保存修改(&S)"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ToolButton8, ToolButton9, ToolButton1, ToolButton2, ToolButton3, ToolButton11, ToolButton10,
                                                      ToolButton6, RzBitBtn1, ToolButton4, ComboBox1, FlatButton1})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(FlatButton2);
    bar->addWidget(SpeedButton2);

    // ---- lines ----
    auto* lines = new SalesLines(this);
    // The table must be a SalesLines, because beforePost casts it back to that type to read
    // editedField.
    MemTableEh1 = lines;
    const auto S = QMetaType::QString;
    const auto D = QMetaType::Double;
    // Makes the function behind a subtotal column: field a, less field b when one is given, times
    // the quantity. For lirunxiaoji with shijia 10, jinjia 6 and shuliang 3 it hands 10 - 6 = 4
    // and 3 to SalesPricing::subtotal.
    auto calc = [](const char* a, const char* b, bool costOnly) {
        const QString fa = QString::fromUtf8(a), fb = b ? QString::fromUtf8(b) : QString();
        // The field names are captured by value since the function lives on in the table after the
        // constructor returns. Rights and the four-decimals option are read at each evaluation,
        // not fixed when the column is made.
        return [fa, fb, costOnly](const MemTable& m, int r) -> QVariant {
            const QVariant price = m.value(r, fa), qty = m.value(r, QStringLiteral("shuliang"));
            const bool cost = state().hasRight(3);
            // An empty result keeps an unfinished line from showing a zero subtotal. The real
            // price is required even where another price is multiplied, so yuanxiaoji is also
            // empty while shijia is null.
            if (m.value(r, QStringLiteral("shijia")).isNull() || qty.isNull() || price.isNull()) return {};
            if (cost && m.value(r, QStringLiteral("jinjia")).isNull()) return {};
            // Profit and cost subtotals yield nothing without right 3, so the figures are withheld
            // at the source and not just by hiding the columns.
            if (costOnly && !cost) return {};
            const double p = price.toDouble() - (fb.isEmpty() ? 0 : m.value(r, fb).toDouble());
            return SalesPricing::subtotal(p, qty.toDouble(), state().opt.OptFourDecimals);
        };
    };
    MemTable* t = MemTableEh1;
    // The number is the row's position plus one and is not stored, so the lines renumber
    // themselves after a deletion.
    t->addCalcField(QStringLiteral("Xuhao"), S, [](const MemTable&, int r) { return QString::number(r + 1); });
    for (const char* f : {"商品编号", "pinming", "guige", "danwei", "tiaoma", "yanse", "chima", "pici"}) t->addField(QString::fromUtf8(f), S, 55);
    t->addField(QStringLiteral("danjia"), D);
    t->addField(QStringLiteral("shijia"), D);
    t->addField(QStringLiteral("shuliang"), D);
    t->addField(QStringLiteral("beizhu"), S, 200);
    t->addCalcField(QStringLiteral("xiaoji"), D, calc("shijia", nullptr, false));
    for (const char* f : {"leibie", "cangku"}) t->addField(QString::fromUtf8(f), S, 55);
    t->addField(QStringLiteral("zhekou"), D);
    t->addField(QStringLiteral("pifajia"), D);
    t->addField(QStringLiteral("tejia"), QMetaType::Bool);
    t->addField(QStringLiteral("huiyuanjia"), D);
    t->addField(QStringLiteral("SPbeizhu"), S, 55);
    t->addField(QStringLiteral("beizhu2"), S, 55);
    t->addField(QStringLiteral("pinpai"), S, 55);
    t->addField(QStringLiteral("fzshuliang"), S, 55);
    t->addField(QStringLiteral("fandian"), D);
    t->addField(QStringLiteral("jinjia"), D);
    t->addCalcField(QStringLiteral("lirunxiaoji"), D, calc("shijia", "jinjia", true));
    t->addField(QStringLiteral("junjiajinjia"), D);
    t->addCalcField(QStringLiteral("junjialirun"), D, calc("shijia", "junjiajinjia", true));
    t->addCalcField(QStringLiteral("yuanxiaoji"), D, calc("danjia", nullptr, false));
    t->addCalcField(QStringLiteral("jinjiaxiaoji"), D, calc("jinjia", nullptr, true));
    t->addField(QStringLiteral("yuanjia"), D);
    t->addField(QStringLiteral("ID"), QMetaType::Int);
    for (const char* f : {"zjma", "fzdanwei", "zhibao", "jinhuodanhao", "gybianhao"}) t->addField(QString::fromUtf8(f), S, 55);
    t->addField(QStringLiteral("fzxishu"), D);
    t->addField(QStringLiteral("kcshuliang"), D);
    t->addField(QStringLiteral("bujifen"), QMetaType::Bool);
    t->addField(QStringLiteral("SHday"), QMetaType::Int);
    // Runs beforePost on a row being posted, including the rows that listPrice posts from code.
    t->setPostHook([this](MemTable& m, int r) { beforePost(m, r); });

    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);
    DBGridEh1->setModel(MemTableEh1);
    DBGridEh1->setEnterMovesToNextCell(true);
    DBGridEh1->setToolTip(QStringLiteral("蓝色列 表示 可以更改"));
    LineGrid::markSalesEditable(*DBGridEh1);
    static const char* captions[][2] = {
        {"Xuhao", "序号"}, {"商品编号", "商品编号"}, {"pinming", "品名"}, {"guige", "规格"}, {"danwei", "单位"},
        {"tiaoma", "条码"}, {"yanse", "颜色"}, {"chima", "尺码"}, {"pici", "批次"}, {"danjia", "销售原价"},
        {"shijia", "销售实价"}, {"shuliang", "数量"}, {"beizhu", "备注行"}, {"xiaoji", "小计"}, {"leibie", "商品类别"},
        {"cangku", "仓库"}, {"zhekou", "折扣"}, {"pifajia", "批发价"}, {"tejia", "不积分"}, {"huiyuanjia", "会员价"},
        {"SPbeizhu", "商品备注"}, {"beizhu2", "备注行二"}, {"pinpai", "品牌"}, {"fzshuliang", "辅助数量"},
        {"fandian", "返点"}, {"jinjia", "当时进价"}, {"lirunxiaoji", "当时利润"}, {"junjiajinjia", "均价进价"},
        {"junjialirun", "均价利润小计"}, {"yuanxiaoji", "原价小计"}};
    // Columns are found by field name here and below, so adding a field in the middle of the table
    // does not shift captions, hidden columns or footers. The footer on column 0 is the exception
    // and counts on Xuhao coming first.
    for (const auto& c : captions) DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromUtf8(c[0])), QString::fromUtf8(c[1]));
    static const char* hidden[] = {"leibie", "cangku", "zhekou", "pifajia", "tejia", "huiyuanjia", "SPbeizhu", "beizhu2",
                                   "pinpai", "fzshuliang", "fandian", "jinjia", "lirunxiaoji", "junjiajinjia",
                                   "junjialirun", "yuanxiaoji", "jinjiaxiaoji", "yuanjia", "ID", "zjma", "fzdanwei",
                                   "zhibao", "jinhuodanhao", "gybianhao", "fzxishu", "kcshuliang", "bujifen", "SHday"};
    for (const char* h : hidden) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(h)), false);
    // These are the fields a user may type into; the others become read-only column by column, and
    // that holds after setEditable opens the grid as a whole. Some of them start hidden and can be
    // typed into once their column is shown.
    static const QStringList editable = {"shuliang", "shijia", "beizhu", "beizhu2", "zhekou", "fzshuliang", "fandian"};
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        if (!editable.contains(DBGridEh1->fieldName(c))) DBGridEh1->setColumnReadOnly(c, true);
    DBGridEh1->setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
    for (const char* f : {"shuliang", "xiaoji", "lirunxiaoji", "junjialirun", "yuanxiaoji"})
        DBGridEh1->setFooter(DBGridEh1->columnIndex(QString::fromUtf8(f)), DataGrid::Footer::Sum);
    // A title sorts the lines shown; unsaved edits stay.
    for (const char* f : {"商品编号", "pinming", "guige", "leibie", "shuliang"})
        DBGridEh1->setSortable(DBGridEh1->columnIndex(QString::fromUtf8(f)), true);

    // ---- payment panel ----
    buildPayments({23, QStringLiteral("您没有权限!"), 13, QStringLiteral("客户名称"), QStringLiteral("客户编号"), false, false},
                  FlatEdit7);
    connectPayments();

    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(g);
    // Stretch 1 against 3 gives the payment panel a quarter of the spare height. While the panel
    // is hidden the layout skips it and the lines take that space too.
    v->addWidget(PaymentPanel, 1);
    v->addWidget(DBGridEh1, 3);

    PopupMenu1 = new QMenu(this);
    // Must remain the first action, because showEvent enables or disables the export through
    // actions().at(0).
    PopupMenu1->addAction(QStringLiteral("导出列表到EXCEL"), this, [this] { ExportGrid(*DBGridEh1, QStringLiteral("销售单")); });
    PopupMenu1->addAction(QStringLiteral("列表改为单价"), this, [this] { listPrice(0); });
    PopupMenu1->addAction(QStringLiteral("列表改为批发价"), this, [this] { listPrice(1); });
    PopupMenu1->addAction(QStringLiteral("列表改为会员价"), this, [this] { listPrice(2); });
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view is a scroll area and reports the click in viewport coordinates, so the point is
    // mapped from the viewport. Mapping from the view itself would misplace the menu by the height
    // of the headers.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    connect(ToolButton8, &QToolButton::clicked, this, &TSales_Dan_Look::ToolButton8Click);
    connect(ToolButton9, &QToolButton::clicked, this, &TSales_Dan_Look::ToolButton9Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TSales_Dan_Look::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TSales_Dan_Look::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TSales_Dan_Look::ToolButton3Click);
    connect(ToolButton11, &QToolButton::clicked, this, &TSales_Dan_Look::ToolButton11Click);
    connect(ToolButton10, &QToolButton::clicked, this, &TSales_Dan_Look::ToolButton10Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TSales_Dan_Look::ToolButton6Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TSales_Dan_Look::RzBitBtn1Click);
    RzNumericEdit3->installEventFilter(this);
    connect(ToolButton4, &QToolButton::clicked, this, &TSales_Dan_Look::printOrder);
    connect(FlatButton1, &QPushButton::clicked, this, &TSales_Dan_Look::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QWidget::close);
    connect(FlatComboBox3->lineEdit(), &QLineEdit::editingFinished, this, &TSales_Dan_Look::customerLeft);
    // textEdited fires for typing and not for setText, so this handler and the next one can write
    // to the total box without setting each other off. With lines of 200, typing a discount of 15
    // gives 185; negative or unreadable text leaves the total as it was.
    connect(RzNumericEdit4, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto d = NumberInput::read(text);
        if (RzNumericEdit4->isEnabled() && d && *d >= 0) DBNumberEditEh2->setText(shortText(lineSum() - *d));
    });
    // The total follows from lines and discount, so typing over it puts the calculated figure
    // back: with lines of 200 and a discount of 15, typing 150 returns to 185. The tooltip shows
    // the sum before discount.
    connect(DBNumberEditEh2, &QLineEdit::textEdited, this, [this] {
        if (num(RzNumericEdit4) >= 0) DBNumberEditEh2->setText(shortText(lineSum() - num(RzNumericEdit4)));
        DBNumberEditEh2->setToolTip(shortText(lineSum()));
    });
    // Deleting a line does not post a row, so beforePost never sees it; this is what brings the
    // totals up to date. The flag keeps the clearing in closeEvent from recalculating.
    connect(MemTableEh1, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!writing_) recompute();
    });
    // The window starts out in the same locked state that openOrder and closeEvent go back to.
    lock();
}

// The paid box reminds that payments are rows of their own; a double click takes the total.
bool TSales_Dan_Look::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees a mouse event before the box discards it for being disabled, hence the
    // explicit isEnabled test on the double click. Nothing is consumed here, so the box still does
    // its own focus and selection handling afterwards.
    if (watched == RzNumericEdit3) {
        if (event->type() == QEvent::FocusIn) HintPanel->show();
        else if (event->type() == QEvent::FocusOut) HintPanel->hide();
        else if (event->type() == QEvent::MouseButtonDblClick && RzNumericEdit3->isEnabled())
            RzNumericEdit3->setText(DBNumberEditEh2->text());
    }
    return QWidget::eventFilter(watched, event);
}

double TSales_Dan_Look::num(const QLineEdit* e) const { return SalesHeader::amount(e); }

// Adds up the calculated xiaoji column. A line whose subtotal is empty counts as zero, so lines of
// 12, empty and 30 give 42.
double TSales_Dan_Look::lineSum() const {
    double sum = 0;
    for (int r = 0; r < MemTableEh1->count(); ++r) sum += MemTableEh1->value(r, QStringLiteral("xiaoji")).toDouble();
    return sum;
}

// Reads the box, not the lines, so the discount or rounding already taken off is included.
double TSales_Dan_Look::total() const { return num(DBNumberEditEh2); }

// Has two modes. With OptRoundTotal the rounding decides the discount and overwrites whatever
// stood in that box; otherwise the discount is kept and subtracted, so lines of 103.4 with a
// discount of 3.4 give 100.
void TSales_Dan_Look::recompute() {
    const double sum = lineSum();
    if (state().opt.OptRoundTotal) {
        const SalesPricing::Totals t = SalesPricing::roundedTotal(sum);
        RzNumericEdit4->setText(shortText(t.discountAmount));
        DBNumberEditEh2->setText(shortText(t.total));
    } else {
        DBNumberEditEh2->setText(shortText(sum - num(RzNumericEdit4)));
    }
    DBGridEh1->refreshFooter();
}

void TSales_Dan_Look::linesChanged() { recompute(); }

// Settles a line before it is stored. Just one branch runs, chosen by the field the user edited,
// so a price derived from a discount is not turned back into a new discount in the same pass. val
// reads the table on each call, so later steps see what earlier ones wrote.
void TSales_Dan_Look::beforePost(MemTable& m, int r) {
    const double minDiscount = state().MinDiscount.toDouble();
    const QString edited = static_cast<SalesLines&>(m).editedField;
    const auto val = [&](const char* f) { return m.value(r, QString::fromUtf8(f)); };
    if (val("fandian").isNull()) m.setValue(r, QStringLiteral("fandian"), 0);
    // Without an original price in yuanjia there is nothing to apply the discount to, so discount
    // and price then stay as they are.
    if (edited == QStringLiteral("zhekou") && !val("zhekou").isNull() && !val("yuanjia").isNull()) {
        const SalesPricing::Price p = SalesPricing::discountEdited(val("zhekou").toDouble(), val("yuanjia").toDouble(),
                                                                   val("pifajia").toDouble(), val("huiyuanjia").toDouble(),
                                                                   SalesPricing::Level::Retail, minDiscount);
        // Both results are written back, since the calculation also receives the minimum discount
        // and its zhekou can differ from the one typed.
        m.setValue(r, QStringLiteral("zhekou"), p.zhekou);
        m.setValue(r, QStringLiteral("shijia"), p.shijia);
    } else if (edited == QStringLiteral("shijia") && !val("shijia").isNull() && !val("yuanjia").isNull()) {
        const SalesPricing::Price p = SalesPricing::priceEdited(val("shijia").toDouble(), val("yuanjia").toDouble(),
                                                                val("zhekou").toDouble(), minDiscount);
        m.setValue(r, QStringLiteral("zhekou"), p.zhekou);
        m.setValue(r, QStringLiteral("shijia"), p.shijia);
    } else if (edited == QStringLiteral("fzshuliang")) {
        // A number typed as auxiliary units sets the quantity; other text is ignored.
        const std::optional<double> q = SalesPricing::typedAuxQuantity(val("fzshuliang").toString(), val("fzxishu").toDouble(),
                                                                       val("fzdanwei").toString(), val("danwei").toString());
        if (q) m.setValue(r, QStringLiteral("shuliang"), *q);
    }
    // Comes last because it depends on the final quantity. It rewrites the auxiliary text
    // whichever field was edited, so typed text that gave no quantity is replaced by the text for
    // the quantity that stands.
    m.setValue(r, QStringLiteral("fzshuliang"),
               SalesPricing::auxQuantity(val("shuliang").toDouble(), val("fzxishu").toDouble(), val("fzdanwei").toString(),
                                         val("danwei").toString()));
    if (!writing_) recompute();
}

// Returns false if the read fails or the number is not found. Both exits come before the window is
// touched, so an order already on view stays there.
bool TSales_Dan_Look::openOrder(const QString& number, SalesView::LineOrder order, bool averageCost) {
    SalesView::Stored s;
    try {
        s = SalesView::load(Db::main(), number, order, averageCost);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取销售单失败，请确认数据库连接。\n") + e.message());
        return false;
    }
    if (s.header.isEmpty()) {
        Msg::warn(QStringLiteral("找不到这张销售单，单号：") + number);
        return false;
    }
    // Average cost is an extra: if it cannot be worked out the user is told and the order opens
    // all the same.
    if (s.averageCostFailed) Msg::error(QStringLiteral("计算均价进价出错。"));
    setWindowTitle(QStringLiteral("读取中..."));
    // The window may still hold an earlier order. If clearing its lines triggers a recompute, the
    // discount and total left behind are overwritten further down.
    MemTableEh1->clear();
    lock();
    const QVariantMap& h = s.header;
    const auto text = [&](const char* c) { return h.value(QString::fromUtf8(c)).toString(); };
    number_ = text("单号");
    FlatPanel2->setText(number_);
    FlatPanel2->setToolTip(number_);
    FlatComboBox1->setText(text("客户编号"));
    setBox(FlatComboBox3, text("客户名称"));
    RzEdit1->setText(text("客户地址"));
    FlatDBEdit2->setText(text("联系方式"));
    RzEdit2->setText(text("客户联系人"));
    setBox(RzComboBox2, text("业务员"));
    setBox(FlatComboBox2, text("仓库"));
    RzNumericEdit4->setText(shortText(h.value(QStringLiteral("优惠金额")).toDouble()));
    // Keeps the first ten characters, the date part, because a time of day after it would make
    // fromString fail on this format.
    RzDateTimeEdit1->setDate(QDate::fromString(text("日期").left(10), QStringLiteral("yyyy-MM-dd")));
    setBox(RzComboBox1, text("附加说明"));
    setBox(edit1, text("摘要"));
    setBox(RzComboBox4, text("发运方式"));
    setBox(FlatEdit7, text("收款账户"));
    RzNumericEdit3->setText(shortText(h.value(QStringLiteral("已付金额")).toDouble()));
    FlatEdit1->setText(shortText(h.value(QStringLiteral("运费")).toDouble()));
    RzComboBox3->setText(text("操作员"));
    JiaLabel->setText(text("价格类型"));
    text2->setText(text("客户支付"));
    // A missing or null column converts to 0, so the box ends up unchecked.
    RzCheckBox1->setChecked(h.value(QStringLiteral("有效")).toInt() != 0);
    RzCheckBox2->setChecked(h.value(QStringLiteral("已清款")).toInt() != 0);
    if (state().opt.OptPaidFromPayments) {
        // The paid amount is what the order's payment rows under its customer's name add up to.
        try {
            RzNumericEdit3->setText(shortText(SalesList::paidFromPayments(Db::main(), number_, text("客户名称"))));
        } catch (const DbError& e) {
            // The stored paid amount was put in the box a few lines earlier, so it remains as the
            // fallback when the payment rows cannot be read.
            Msg::error(QStringLiteral("读取付款记录失败，请确认数据库连接。\n") + e.message());
        }
    }
    if (JiaLabel->text().trimmed().isEmpty())
        Msg::warn(QStringLiteral("此销售单的价格类型为空，请注意往来客户编号是否正确。"));
    // The flag does more than save work. With OptRoundTotal on, a recompute during loading would
    // replace the order's stored discount with a freshly rounded one.
    writing_ = true;
    for (const QVariantMap& l : s.lines) MemTableEh1->appendByFieldName(l);
    writing_ = false;
    // Worked out directly and not through recompute, so the stored discount is respected: lines of
    // 200 with a stored 15 show 185 even when rounding is switched on.
    DBNumberEditEh2->setText(shortText(lineSum() - num(RzNumericEdit4)));
    DBGridEh1->refreshFooter();
    // If the window was hidden this runs showEvent, which refills the drop-down lists after the
    // order's values have been set. Those values therefore depend on fillList keeping the current
    // text.
    show();
    raise();
    setWindowTitle(QStringLiteral("查看销售单"));
    return true;
}

// Switches the whole form first and applies the exceptions after it, since the loop would
// otherwise enable them again. Keep new exceptions below the loop.
void TSales_Dan_Look::setEditable(bool on) {
    editing_ = on;
    DBGridEh1->setReadOnly(!on);
    for (QWidget* w : std::initializer_list<QWidget*>{RzDateTimeEdit1, FlatComboBox3, RzEdit1, FlatDBEdit2, RzEdit2,
                                                      RzNumericEdit4, RzNumericEdit3, RzComboBox2, FlatComboBox2,
                                                      DBNumberEditEh2, RzComboBox1, FlatEdit7, edit1, FlatEdit1, RzComboBox4,
                                                      ToolButton2, ToolButton3, FlatButton2})
        w->setEnabled(on);
    // Changing the warehouse takes right 38 on top of the right to edit.
    if (on && !state().hasRight(38)) FlatComboBox2->setEnabled(false);
    // In this mode the paid amount is the sum of the payment rows, so it is not typed even while
    // the order is being edited.
    if (state().opt.OptPaidFromPayments) RzNumericEdit3->setEnabled(false);
}

void TSales_Dan_Look::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window. Going on would hide an open payment panel, reload the saved columns and reset the
    // chosen print template.
    if (e->spontaneous()) return;
    const MainState& s = state();
    if (s.opt.OptNoGridHints) DBGridEh1->setToolTip({});
    PaymentPanel->hide();
    HintPanel->hide();
    // Right 3 is applied on both sides of restoreLayout: before it as the default for a user
    // without a saved layout, and after it because a layout saved earlier could bring cost columns
    // back.
    const bool cost = s.hasRight(3);
    for (const char* f : {"jinjia", "lirunxiaoji", "junjiajinjia", "junjialirun"})
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), cost);
    DBGridEh1->restoreLayout(QStringLiteral("Dingdan6"));
    if (!cost)  // not even from a saved layout
        for (const char* f : {"jinjia", "lirunxiaoji", "junjiajinjia", "junjialirun", "jinjiaxiaoji"})
            DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);
    // Placed after the saved layout so that columns switched off in the options stay off whatever
    // the layout says.
    LineGrid::hideByOptions(*DBGridEh1, s.opt);
    LineGrid::productCaptions(*DBGridEh1, s, "beizhu2");
    fillList(FlatComboBox2, s.warehouses.items);
    fillList(FlatEdit7, s.accounts.items);
    fillList(RzComboBox2, s.salesmen.items);
    try {
        fillList(RzComboBox1, ListValues::texts(Db::main(), QStringLiteral("销售单附加说明")));
        fillList(edit1, ListValues::texts(Db::main(), QStringLiteral("销售单摘要")));
    } catch (const DbError&) {
        // The lists only help typing; the boxes keep the order's values.
    }
    // Printing, preview, receipt and export: permission 26, as the order's printing everywhere.
    const bool print = s.hasRight(26);
    PopupMenu1->actions().at(0)->setEnabled(print);
    ToolButton4->setEnabled(print);
    FlatButton1->setEnabled(print);
    ComboBox1->clear();
    ComboBox1->addItems(templates());
    // If no entry matches the configured template, a non-editable box ignores the call and the
    // first template stays selected.
    ComboBox1->setCurrentText(s.SalesDocTemplate);
}

// Leaves the window ready for another openOrder: panels hidden, edit button enabled, lines and
// copy flag cleared, form locked. The column layout is saved under the same key that showEvent
// restores from.
void TSales_Dan_Look::closeEvent(QCloseEvent* e) {
    PaymentPanel->hide();
    HintPanel->hide();
    ToolButton1->setEnabled(true);
    writing_ = true;
    MemTableEh1->clear();
    writing_ = false;
    CopyFlag.clear();
    lock();
    DBGridEh1->saveLayout(QStringLiteral("Dingdan6"));
    QWidget::closeEvent(e);
}

// Opens the order for editing and then fetches customer names. The boxes are enabled first, so a
// failed fetch costs the suggestions but not the editing.
void TSales_Dan_Look::ToolButton1Click() {
    if (!state().hasRight(23)) {
        Msg::warn(QStringLiteral("您没有权限!"));
        return;
    }
    setEditable(true);
    PartnerSearch::Query q;
    q.select = QStringLiteral("客户名称");
    q.orderBy = QStringLiteral("ID");
    try {
        QStringList names;
        for (const QVariantMap& r : PartnerSearch::rows(Db::main(), q)) {
            names << r.value(QStringLiteral("客户名称")).toString();
            // Limits the drop-down to fifty names. Another customer can still be typed, and
            // customerLeft looks it up by name.
            if (names.size() == 50) break;
        }
        fillList(FlatComboBox3, names);
    } catch (const DbError&) {
        // Without the list the name is typed.
    }
}

void TSales_Dan_Look::ToolButton2Click() {
    if (!state().hasRight(23)) {
        Msg::warn(QStringLiteral("您没有23权限!"));
        return;
    }
    TSales_SelectPro& c = Sales_SelectPro();
    // Kind, target table and return form are set before show(), so the chooser comes up already
    // pointed at this order's lines.
    c.DocKind = kKind;
    c.TargetDataSet = MemTableEh1;
    c.ReturnForm = this;
    c.show();
    c.raise();
}

void TSales_Dan_Look::ToolButton3Click() {
    if (!state().hasRight(23)) {
        Msg::warn(QStringLiteral("您没有23权限!"));
        return;
    }
    const int r = DBGridEh1->currentRow();
    if (r < 0 || MemTableEh1->isEmpty()) return;
    // Sorting by a title changes the order on screen but not in the table, so the grid row has to
    // be translated: the top row on screen may be row 3 of the table. The totals follow through
    // the rowsRemoved connection.
    MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
}

// Puts one price level into both the original and the real price of the lines. The level is
// clamped to the three entries, so 2 picks huiyuanjia and so would 5.
void TSales_Dan_Look::listPrice(int level) {
    static const char* from[] = {"yuanjia", "pifajia", "huiyuanjia"};
    const QString f = QString::fromUtf8(from[qBound(0, level, 2)]);
    // Posting normally recalculates the totals line by line; with the flag set that happens once,
    // after the loop, when the prices are all in place.
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const QVariant v = MemTableEh1->value(r, f);
        MemTableEh1->setValue(r, QStringLiteral("danjia"), v);
        MemTableEh1->setValue(r, QStringLiteral("shijia"), v);
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

void TSales_Dan_Look::customerLeft() {
    // editingFinished also fires when the box merely loses focus. On a locked order the lookup
    // would replace the address and contact stored with the order by those in the partner record.
    if (!FlatComboBox3->isEnabled()) return;
    const QString name = FlatComboBox3->currentText();
    QList<QVariantMap> rows;
    try {
        PartnerSearch::Query q;
        q.kind = PartnerSearch::Kind::All;
        q.select = QStringLiteral("客户编号, 客户地址, 联系方式, 联系人, 价格类型");
        // The name has to match exactly. If several partners share it, the ordering by ID makes
        // the first one the choice each time.
        q.equals = {{QStringLiteral("客户名称"), name}};
        q.orderBy = QStringLiteral("ID");
        rows = PartnerSearch::rows(Db::main(), q);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("查询客户资料失败，请确认数据库连接。\n") + e.message());
        return;
    }
    // Nothing has been written yet at this point, so the former customer number, address and price
    // type remain while the user corrects the name.
    if (rows.isEmpty()) {
        Msg::warn(QStringLiteral("查不到这个客户名称，请更改。"));
        FlatComboBox3->setFocus();
        return;
    }
    const QVariantMap& r = rows.first();
    FlatComboBox1->setText(r.value(QStringLiteral("客户编号")).toString());
    RzEdit1->setText(r.value(QStringLiteral("客户地址")).toString());
    FlatDBEdit2->setText(r.value(QStringLiteral("联系方式")).toString());
    RzEdit2->setText(r.value(QStringLiteral("联系人")).toString());
    // Just the price type shown changes here; prices already on the lines stay as they are until
    // they are edited or listPrice is used.
    JiaLabel->setText(r.value(QStringLiteral("价格类型")).toString());
}
