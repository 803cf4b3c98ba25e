/*
 * Builds the entry part for taking a stocked product apart or assembling one, and converts between
 * its widgets and an Assembly::Doc. Two tabs, one per direction, have their own product boxes and
 * grid, but both grids show the same table of lines. The visible tab decides the direction: doc
 * reads the boxes of the active tab, show selects the tab from the document and hides the other.
 * build must run before any other AssemblyUi method, as it creates the widgets they use. A
 * blinking label serves as a hint until a line is posted.
 */
#include "backoffice/stockops/assemblyui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "backoffice/core/mainstate.h"
#include "backoffice/stockops/stockopsui.h"
#include "common/auxquantity.h"
#include "common/db.h"
#include "platform/numberformat.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"

// The timer is created stopped; blinking begins only when setVisible(true) is called.
BlinkLabel::BlinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent), timer_(new QTimer(this)) {
    // The colour changes every 400 ms, so a full cycle of red and transparent takes 800 ms.
    timer_->setInterval(400);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { toggle(); });
    setStyleSheet(QStringLiteral("color: red"));
}

// QWidget's show() and hide() end up here too, so either way of showing the label controls the
// timer. The colour is reset to red each time; otherwise a label hidden in its transparent phase
// would come back invisible at first.
void BlinkLabel::setVisible(bool visible) {
    QLabel::setVisible(visible);
    lit_ = true;
    setStyleSheet(QStringLiteral("color: red"));
    if (visible) timer_->start();
    else timer_->stop();
}

// Tells whether the timer runs, not whether the text is red at this moment. It stays true while
// the label sits on a tab that isn't in front.
bool BlinkLabel::blinking() const { return timer_->isActive(); }

void BlinkLabel::toggle() {
    lit_ = !lit_;
    // The text keeps its place; only its colour comes and goes.
    setStyleSheet(lit_ ? QStringLiteral("color: red") : QStringLiteral("color: transparent"));
}

namespace {
// A null or non-numeric cell counts as 0, so the calculated columns need no check for empty cells.
// Field names go through UTF-8 because some, such as 商品编号, are not Latin.
double num(const MemTable& t, int r, const char* f) { return t.value(r, QString::fromUtf8(f)).toDouble(); }
QString str(const MemTable& t, int r, const char* f) { return t.value(r, QString::fromUtf8(f)).toString(); }

// Boxes are read-only unless asked otherwise, and the object name makes each one findable by name.
QLineEdit* edit(QWidget* parent, const char* name, bool readOnly = true) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

// The boxes of one tab: names as Chooser::boxValues fills them.
AssemblyProductBoxes productBoxes(QWidget* tab, bool apart, bool view) {
    // The name tables and the list of members below run in parallel, 17 entries each, and must
    // keep the same order. Index 13, for example, is the price: RzEdit7 on the apart tab and
    // RzEdit12 on the assembly tab.
    const char* const* n;
    static const char* a[] = {"FlatComboBox6", "RzNumericEdit1", "FlatEdit10", "FlatEdit12", "FlatEdit18", "RzButtonEdit1",
                              "FlatEdit5", "FlatEdit4", "FlatEdit1", "FlatEdit13", "RzEdit4", "RzEdit5", "RzEdit6",
                              "RzEdit7", "RzEdit8", "RzEdit9", "RzEdit16"};
    static const char* m[] = {"RzButtonEdit2", "DBNumberEditEh1", "FlatEdit6", "RzEdit2", "FlatEdit16", "FlatEdit2",
                              "FlatEdit9", "FlatEdit8", "FlatEdit3", "RzEdit3", "RzEdit15", "RzEdit10", "RzEdit11",
                              "RzEdit12", "RzEdit13", "RzEdit14", "RzEdit17"};
    n = apart ? a : m;
    AssemblyProductBoxes b;
    QLineEdit** all[] = {&b.code, &b.count, &b.stock, &b.category, &b.remark, &b.name, &b.unit, &b.spec, &b.brand,
                         &b.mnemonic, &b.barcode, &b.colour, &b.size, &b.price, &b.auxUnit, &b.auxFactor, &b.batch};
    for (int i = 0; i < 17; ++i) *all[i] = edit(tab, n[i]);
    // Viewing locks the product code, whereas the count can be edited in both modes. The other
    // boxes keep the read-only state that edit() gave them.
    b.code->setReadOnly(view);
    b.count->setReadOnly(false);
    b.count->setText(QStringLiteral("1"));
    b.hint = new BlinkLabel(QStringLiteral("提示：该商品没有历史拆装记录，请点击顶部的[添加]按钮"), tab);
    // Starts hidden, which also keeps its timer stopped. The table's post hook in build hides it
    // again once a line is posted.
    b.hint->hide();
    auto* g = new QGridLayout;
    // Each pair of caption and box takes two grid columns: position 3 puts the caption in column 6
    // and the box in column 7.
    auto put = [&](int r, int c, const QString& caption, QWidget* w) {
        g->addWidget(new QLabel(caption, tab), r, c * 2);
        g->addWidget(w, r, c * 2 + 1);
    };
    put(0, 0, apart ? QStringLiteral("拆开商品：") : QStringLiteral("组装成品："), b.code);
    put(0, 1, apart ? QStringLiteral("拆开几个：") : QStringLiteral("组装几个："), b.count);
    put(0, 2, QStringLiteral("库存数："), b.stock);
    put(0, 3, QStringLiteral("品名："), b.name);
    put(1, 0, QStringLiteral("商品类别："), b.category);
    put(1, 1, QStringLiteral("规格："), b.spec);
    put(1, 2, QStringLiteral("单位："), b.unit);
    put(1, 3, QStringLiteral("品牌："), b.brand);
    put(2, 0, QStringLiteral("助记码："), b.mnemonic);
    put(2, 1, QStringLiteral("备注："), b.remark);
    // These boxes aren't laid out but still carry values: show fills them and doc reads them back,
    // so barcode, price or batch survive the round trip without being seen.
    for (QLineEdit* e : {b.barcode, b.colour, b.size, b.price, b.auxUnit, b.auxFactor, b.batch}) e->hide();
    // Row 2 has boxes in columns 0 to 3 only, so the hint takes the remaining four, 4 to 7.
    g->addWidget(b.hint, 2, 4, 1, 4);
    // build later fetches this layout from the tab as a QVBoxLayout and adds the grid below the
    // boxes, so its type must not change without changing the cast there.
    auto* v = new QVBoxLayout(tab);
    v->addLayout(g);
    return b;
}

// Expects a table whose fields are complete, because every column is looked up by field name.
// Direction and view mode change only captions and editing rights; the data behind both grids is
// the same.
void setupGrid(DataGrid& g, MemTable& t, const MainState& s, bool apart, bool view) {
    g.setModel(&t);
    auto col = [&](const char* f) { return g.columnIndex(QString::fromUtf8(f)); };
    // A caption configured in the main state wins, and the built-in text is used when that one is
    // empty. Columns passed {} always get the built-in text.
    auto cap = [&](const char* f, const QString& configured, const char* fallback) {
        g.setCaption(col(f), configured.isEmpty() ? QString::fromUtf8(fallback) : configured);
    };
    cap("pinming", s.NameCaption, "品名");
    cap("guige", s.SpecCaption, "规格");
    cap("danwei", {}, "单位");
    cap("danjia", s.RetailPriceCaption, "销售单价");
    // View mode is tested first: a viewed document says 数量 on either tab, and only entry
    // distinguishes generated from material quantities.
    cap("shuliang", {}, view ? "数量" : apart ? "生成数量" : "材料数量");
    cap("pinpai", s.BrandCaption, "品牌");
    cap("SPbeizhu", s.RemarkCaption, apart ? "备注" : "商品备注");
    cap("tiaoma", s.BarcodeCaption, "条码");
    cap("xiaoji", {}, "单价小计");
    cap("yanse", s.ColourCaption, "颜色");
    cap("chima", s.SizeCaption, "尺码");
    cap("pici", s.BatchCaption, "批次");
    cap("fzshuliang", {}, "辅助数量");
    cap("kcshuliang", {}, "库存数");
    g.setFooter(col("商品编号"), DataGrid::Footer::Text, QStringLiteral("合计："));
    g.setFooter(col("shuliang"), DataGrid::Footer::Sum);
    g.setFooter(col("xiaoji"), DataGrid::Footer::Sum);
    // Locks every column first and then opens the listed ones, so a field added to the table later
    // is read-only until it is named here.
    for (int c = 0; c < g.columnCount(); ++c) g.setColumnReadOnly(c, true);
    QStringList editable = {"shuliang", "yanse", "chima", "pici", "fzshuliang", "kcshuliang"};
    // When assembling a new product the unit price of the materials stays locked. In view mode it
    // is opened as a column, but build sets the whole grid read-only then.
    if (apart || view) editable << "danjia";
    for (const QString& f : editable) g.setColumnReadOnly(g.columnIndex(f), false);
    const QStringList shown = {"商品编号", "pinming", "guige", "danwei", "danjia", "shuliang", "xiaoji", "yanse", "chima",
                               "fzshuliang", "kcshuliang"};
    // Fields not listed stay in the table and are merely not shown. Cost, barcode and batch, for
    // instance, still reach doc() from hidden columns.
    for (int c = 0; c < g.columnCount(); ++c) g.setColumnVisible(c, shown.contains(g.fieldName(c)));
    // Has to follow the loop above, which would otherwise show the two columns again.
    if (s.opt.OptHideColourSize) {
        g.setColumnVisible(col("yanse"), false);
        g.setColumnVisible(col("chima"), false);
    }
}
}  // namespace

// Returns the finished part, owned by owner; the caller places it. The table belongs to owner
// directly and not to the part, and must be complete before the grids are set up on it.
QWidget* AssemblyUi::build(QWidget* owner, const MainState& s, bool view) {
    auto* part = new QWidget(owner);
    RzEdit1 = new QLineEdit(part);
    RzEdit1->setReadOnly(true);
    RzDateTimeEdit1 = new QDateEdit(part);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox2 = StockOpsUi::listBox(part, QStringLiteral("FlatComboBox2"));
    FlatComboBox4 = StockOpsUi::listBox(part, QStringLiteral("FlatComboBox4"));
    ComboBox1 = StockOpsUi::listBox(part, QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(150);
    auto* head = new QHBoxLayout;
    for (auto [caption, w] : {std::pair<const char*, QWidget*>{"单    号：", RzEdit1}, {"日    期：", RzDateTimeEdit1},
                              {"仓    库：", FlatComboBox2}, {"拆装说明：", FlatComboBox4}}) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), part));
        head->addWidget(w, 1);
    }
    RzPageControl1 = new QTabWidget(part);
    auto* apartTab = new QWidget(RzPageControl1);
    auto* madeTab = new QWidget(RzPageControl1);
    apart = productBoxes(apartTab, true, view);
    made = productBoxes(madeTab, false, view);
    // The order matters: apartActive and show take index 0 as the apart tab and index 1 as the
    // assembly tab.
    RzPageControl1->addTab(apartTab, QStringLiteral("拆开库存商品"));
    RzPageControl1->addTab(madeTab, QStringLiteral("组装生成商品"));

    MemTableEh1 = new MemTable(owner);
    using T = QMetaType;
    for (const char* f : {"商品编号", "pinming", "guige", "danwei"}) MemTableEh1->addField(QString::fromUtf8(f), T::QString, 50);
    MemTableEh1->addField(QStringLiteral("danjia"), T::Double);
    MemTableEh1->addField(QStringLiteral("shuliang"), T::Double);
    for (const char* f : {"pinpai", "SPbeizhu", "tiaoma"}) MemTableEh1->addField(QString::fromUtf8(f), T::QString, 50);
    // The line total is computed from quantity and unit price and is never stored by appendLine: 3
    // pieces at 2.5 give 7.5. An empty quantity or price gives 0.
    MemTableEh1->addCalcField(QStringLiteral("xiaoji"), T::Double, [](const MemTable& m, int r) {
        return QVariant(DbValue::money(num(m, r, "shuliang") * num(m, r, "danjia")));
    });
    for (const char* f : {"yanse", "chima", "pici"}) MemTableEh1->addField(QString::fromUtf8(f), T::QString, 20);
    MemTableEh1->addField(QStringLiteral("fzshuliang"), T::QString, 50);
    MemTableEh1->addField(QStringLiteral("kcshuliang"), T::Double);
    MemTableEh1->addField(QStringLiteral("jinjia"), T::Double);
    // The same calculation with the cost jinjia in place of the price. setupGrid doesn't list this
    // column among the shown ones.
    MemTableEh1->addCalcField(QStringLiteral("jinjiaxiaoji"), T::Double, [](const MemTable& m, int r) {
        return QVariant(DbValue::money(num(m, r, "shuliang") * num(m, r, "jinjia")));
    });
    MemTableEh1->addField(QStringLiteral("ID"), T::Int);
    for (const char* f : {"leibie", "zjma", "fzdanwei", "jinhuodanhao"}) MemTableEh1->addField(QString::fromUtf8(f), T::QString, 50);
    MemTableEh1->addField(QStringLiteral("fzxishu"), T::Double);
    MemTableEh1->addField(QStringLiteral("tejia"), T::Bool);
    for (const char* f : {"pifajia", "huiyuanjia", "yuanjia", "zhekou"}) MemTableEh1->addField(QString::fromUtf8(f), T::Double);
    // Rewrites the auxiliary quantity text from quantity, factor and both units when a row is
    // posted, so the text follows the quantity. The hook captures this, so the AssemblyUi object
    // must stay in place for as long as the table is used.
    MemTableEh1->setPostHook([this](MemTable& t, int r) {
        t.setValue(r, QStringLiteral("fzshuliang"),
                   AuxQuantity::text(num(t, r, "shuliang"), num(t, r, "fzxishu"), str(t, r, "fzdanwei"), str(t, r, "danwei")));
        apart.hint->hide();
        made.hint->hide();
    });
    // Both grids are set on the one table, so lines entered on one tab also appear on the other.
    C_DBGridEh = new DataGrid(apartTab);
    Z_DBGridEh = new DataGrid(madeTab);
    for (auto [g, isApart] : {std::pair{C_DBGridEh, true}, {Z_DBGridEh, false}}) {
        GridFit::follow(*g);
        setupGrid(*g, *MemTableEh1, s, isApart, view);
        // Overrules the column rights from setupGrid: in view mode no cell can be edited, even in
        // columns opened there.
        g->setReadOnly(view);
    }
    C_DBGridEh->setToolTip(QStringLiteral("提示：点击放大镜会自动导入商品到列表。"));
    static_cast<QVBoxLayout*>(apartTab->layout())->addWidget(C_DBGridEh, 1);
    static_cast<QVBoxLayout*>(madeTab->layout())->addWidget(Z_DBGridEh, 1);

    auto* v = new QVBoxLayout(part);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(head);
    v->addWidget(RzPageControl1, 1);
    return part;
}

bool AssemblyUi::apartActive() const { return RzPageControl1->currentIndex() == 0; }
// Returns a reference into this object that depends on the tab in front at the time of the call,
// so it should be asked for again after a tab change.
AssemblyProductBoxes& AssemblyUi::active() { return apartActive() ? apart : made; }

// Collects the document from the active tab only; whatever the other tab's boxes hold is ignored.
// Code and count are trimmed, the remaining texts are taken as they stand.
Assembly::Doc AssemblyUi::doc() const {
    Assembly::Doc d;
    d.number = RzEdit1->text();
    d.date = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    d.warehouse = FlatComboBox2->currentText();
    d.note = FlatComboBox4->currentText();
    d.apart = apartActive();
    const AssemblyProductBoxes& b = d.apart ? apart : made;
    Assembly::Item& p = d.product;
    p.code = b.code->text().trimmed();
    p.category = b.category->text();
    p.remark = b.remark->text();
    p.name = b.name->text();
    p.unit = b.unit->text();
    p.spec = b.spec->text();
    p.brand = b.brand->text();
    p.mnemonic = b.mnemonic->text();
    p.barcode = b.barcode->text();
    p.colour = b.colour->text();
    p.size = b.size->text();
    p.batch = b.batch->text();
    p.auxUnit = b.auxUnit->text();
    // Stock, price and factor of the product are stored as the text of their boxes, whereas the
    // lines below keep the table's own values. The lambda in show therefore accepts both kinds.
    p.stock = b.stock->text();
    p.price = b.price->text();
    p.auxFactor = b.auxFactor->text();
    d.count = b.count->text().trimmed();
    // Every row becomes a line, in table order. The two subtotals and the auxiliary quantity text
    // are left out because the table derives them from other fields.
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        Assembly::Item it;
        const MemTable& t = *MemTableEh1;
        it.code = str(t, r, "商品编号");
        it.name = str(t, r, "pinming");
        it.spec = str(t, r, "guige");
        it.unit = str(t, r, "danwei");
        it.barcode = str(t, r, "tiaoma");
        it.colour = str(t, r, "yanse");
        it.size = str(t, r, "chima");
        it.batch = str(t, r, "pici");
        // An empty quantity becomes 0 here, while price, cost, factor and stock are passed on as
        // variants, so an empty cell remains recognisable as empty.
        it.quantity = num(t, r, "shuliang");
        it.price = t.value(r, QStringLiteral("danjia"));
        it.cost = t.value(r, QStringLiteral("jinjia"));
        it.category = str(t, r, "leibie");
        it.brand = str(t, r, "pinpai");
        it.remark = str(t, r, "SPbeizhu");
        it.mnemonic = str(t, r, "zjma");
        it.auxUnit = str(t, r, "fzdanwei");
        it.auxFactor = t.value(r, QStringLiteral("fzxishu"));
        it.stock = t.value(r, QStringLiteral("kcshuliang"));
        d.lines << it;
    }
    return d;
}

// The counterpart of doc: selects the tab by direction, fills that tab's boxes and replaces all
// lines. The boxes of the hidden tab are not cleared.
void AssemblyUi::show(const Assembly::Doc& d) {
    RzEdit1->setText(d.number);
    RzDateTimeEdit1->setDate(QDate::fromString(d.date, QStringLiteral("yyyy-MM-dd")));
    FlatComboBox2->setEditText(d.warehouse);
    FlatComboBox4->setEditText(d.note);
    // The tab of the other direction is hidden, so the user can't switch it while this document is
    // shown, and apartActive keeps matching d.apart.
    RzPageControl1->setTabVisible(0, d.apart);
    RzPageControl1->setTabVisible(1, !d.apart);
    RzPageControl1->setCurrentIndex(d.apart ? 0 : 1);
    AssemblyProductBoxes& b = d.apart ? apart : made;
    const Assembly::Item& p = d.product;
    // Numbers held as double are formatted with a setting of 4 decimals; anything else, including
    // text that came from doc, is shown unchanged.
    auto text = [](const QVariant& v) {
        return v.typeId() == QMetaType::Double ? NumberFormat::trimmed(v.toDouble(), 4) : v.toString();
    };
    b.code->setText(p.code);
    b.count->setText(d.count);
    b.stock->setText(text(p.stock));
    b.category->setText(p.category);
    b.remark->setText(p.remark);
    b.name->setText(p.name);
    b.unit->setText(p.unit);
    b.spec->setText(p.spec);
    b.brand->setText(p.brand);
    b.mnemonic->setText(p.mnemonic);
    b.colour->setText(p.colour);
    b.size->setText(p.size);
    b.price->setText(text(p.price));
    b.auxUnit->setText(p.auxUnit);
    b.auxFactor->setText(text(p.auxFactor));
    b.barcode->setText(p.barcode);
    b.batch->setText(p.batch);
    // appendLine only adds, so the lines of the previous document have to go first.
    MemTableEh1->clear();
    for (const Assembly::Item& it : d.lines) appendLine(it);
}

// Adds one line without looking for an equal one, so a product given twice gets two rows. Values
// are assigned by field name and don't depend on the column order in build. The auxiliary quantity
// text isn't passed, as the post hook derives it.
void AssemblyUi::appendLine(const Assembly::Item& it) {
    MemTableEh1->appendByFieldName({{QStringLiteral("ID"), 0},
                                    {QStringLiteral("商品编号"), it.code},
                                    {QStringLiteral("pinming"), it.name},
                                    {QStringLiteral("guige"), it.spec},
                                    {QStringLiteral("tiaoma"), it.barcode},
                                    {QStringLiteral("jinjia"), it.cost},
                                    {QStringLiteral("danwei"), it.unit},
                                    {QStringLiteral("shuliang"), it.quantity},
                                    {QStringLiteral("danjia"), it.price},
                                    {QStringLiteral("leibie"), it.category},
                                    {QStringLiteral("zjma"), it.mnemonic},
                                    {QStringLiteral("pinpai"), it.brand},
                                    {QStringLiteral("SPbeizhu"), it.remark},
                                    {QStringLiteral("yanse"), it.colour},
                                    {QStringLiteral("chima"), it.size},
                                    {QStringLiteral("fzdanwei"), it.auxUnit},
                                    {QStringLiteral("fzxishu"), it.auxFactor},
                                    {QStringLiteral("kcshuliang"), it.stock},
                                    {QStringLiteral("pici"), it.batch}});
}
