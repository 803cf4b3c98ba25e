/*
 * Builds three tab pages of product boxes with a variant grid, fills them from cached settings,
 * lists and records, and reads them back as a record, variants or label texts. build has to run
 * before the other methods, which use the widgets it creates. Variants live in MemTableEh1, which
 * DBGridEh2 displays: addVariant and appendStyle add rows and variant reads one. Captions, cached
 * lists and the warehouse names come from CatalogueWin::state(), while colours, sizes, styles and
 * the name check go to the main database.
 */
#include "backoffice/catalogue/productpages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backoffice/catalogue/catalogue.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "common/listvalues.h"
#include "common/db.h"
#include "platform/numberinput.h"
#include "common/pinyin.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/listbox.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/gridfit.h"

namespace {
// Replaces the choices without losing what was typed. clear() and addItems() both change the edit
// text, so it is saved first and put back last. Signals stay blocked meanwhile, so handlers
// connected to the box do not take the passing texts for user input.
void setItemsKeepText(QComboBox* box, const QStringList& items) {
    const QString t = box->currentText();
    box->blockSignals(true);
    box->clear();
    box->addItems(items);
    box->setEditText(t);
    box->blockSignals(false);
}
}  // namespace

// The save checked each box through the same reader; a blank box is 0.
double boxNumber(const QLineEdit* box) { return NumberInput::read(box->text()).value_or(0); }

// Every widget gets a parent under owner, so Qt deletes them with it and this struct deletes
// nothing. SyncCostButton and StockBox are created only when view is true and are null otherwise,
// so test them before use.
void ProductPages::build(QWidget* owner, bool view) {
    RzPageControl1 = new QTabWidget(owner);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    // The pages were created without a parent; addTab hands them to the tab widget.
    RzPageControl1->addTab(TabSheet1, QStringLiteral("基础资料"));
    RzPageControl1->addTab(TabSheet2, QStringLiteral("附加资料"));
    RzPageControl1->addTab(TabSheet3, QStringLiteral("商品图片"));

    FlatEdit3 = new QLineEdit(TabSheet1);
    FlatEdit3->setMaxLength(250);
    FlatEdit1 = ListBox::create(TabSheet1);
    FlatEdit1->setMaxVisibleItems(22);
    FlatEdit1->lineEdit()->setMaxLength(250);
    NameExistsLabel = new QLabel(QStringLiteral("品名已存在"), TabSheet1);
    NameExistsLabel->setVisible(false);
    FlatEdit2 = new QLineEdit(TabSheet1);
    UnitBox = ListBox::create(TabSheet1);
    SpecBox = ListBox::create(TabSheet1);
    BrandBox = ListBox::create(TabSheet1);
    RemarkBox = ListBox::create(TabSheet1);
    RemarkBox->lineEdit()->setMaxLength(250);
    RzNumericEdit1 = new QLineEdit(QStringLiteral("0"), TabSheet1);
    RetailEdit = new QLineEdit(QStringLiteral("0"), TabSheet1);
    WholesaleEdit = new QLineEdit(QStringLiteral("0"), TabSheet1);
    MemberEdit = new QLineEdit(QStringLiteral("0"), TabSheet1);
    SpecialBox = new QCheckBox(view ? QStringLiteral("特价商品(不积分)") : QStringLiteral("特价商品(不打折,不积分)"), TabSheet1);
    FlatComboBox8 = new QLineEdit(TabSheet1);
    FlatButton9 = new QPushButton(QStringLiteral("↓"), TabSheet1);
    TreeView1 = new QTreeWidget(TabSheet1);
    // A hidden widget takes no room in a layout, so the boxes use the full width until the tree is
    // shown.
    TreeView1->setVisible(false);
    NameLabel = new QLabel(TabSheet1);
    SpecLabel = new QLabel(TabSheet1);
    BrandLabel = new QLabel(TabSheet1);
    RemarkLabel = new QLabel(TabSheet1);
    RetailLabel = new QLabel(TabSheet1);
    WholesaleLabel = new QLabel(TabSheet1);
    MemberLabel = new QLabel(TabSheet1);

    auto* g = new QGridLayout;
    int r = 0;
    // Puts a label, a box and an optional extra in columns 0 to 2. r is captured by reference and
    // moves on with each call, so the order of the calls is the order on the page.
    auto row = [&](QWidget* label, QWidget* box, QWidget* extra = nullptr) {
        g->addWidget(label, r, 0);
        g->addWidget(box, r, 1);
        if (extra) g->addWidget(extra, r, 2);
        ++r;
    };
    auto* catRow = new QHBoxLayout;
    catRow->addWidget(FlatComboBox8, 1);
    catRow->addWidget(FlatButton9);
    g->addWidget(new QLabel(QStringLiteral("商品类别："), TabSheet1), r, 0);
    // The label took row r in the statement before; the increment belongs here, after both share
    // that row.
    g->addLayout(catRow, r++, 1);
    row(new QLabel(QStringLiteral("商品编号："), TabSheet1), FlatEdit3);
    row(NameLabel, FlatEdit1, NameExistsLabel);
    row(new QLabel(QStringLiteral("助记码："), TabSheet1), FlatEdit2);
    row(new QLabel(QStringLiteral("单位："), TabSheet1), UnitBox, new QLabel(QStringLiteral("小单位"), TabSheet1));
    row(SpecLabel, SpecBox);
    row(BrandLabel, BrandBox);
    row(RemarkLabel, RemarkBox);
    if (view) {
        SyncCostButton = new QPushButton(QStringLiteral("同步进价"), TabSheet1);
        row(new QLabel(QStringLiteral("进价："), TabSheet1), RzNumericEdit1, SyncCostButton);
    } else {
        row(new QLabel(QStringLiteral("进价："), TabSheet1), RzNumericEdit1);
    }
    row(RetailLabel, RetailEdit);
    row(WholesaleLabel, WholesaleEdit);
    row(MemberLabel, MemberEdit);
    g->addWidget(SpecialBox, r++, 1);
    if (view) {
        StockBox = new QLineEdit(TabSheet1);
        StockBox->setReadOnly(true);
        row(new QLabel(QStringLiteral("库存数："), TabSheet1), StockBox);
    }

    MemTableEh1 = new MemTable(owner);
    // ID, the old_ fields and edit exist only when view is true. Methods that serve both kinds of
    // window keep to the other fields, as addVariant, appendStyle and variant do.
    if (view) MemTableEh1->addField(QStringLiteral("ID"), QMetaType::QString, 20);
    MemTableEh1->addField(QStringLiteral("商品编号"), QMetaType::QString, 50);
    MemTableEh1->addField(QStringLiteral("yanse"), QMetaType::QString, 20);
    MemTableEh1->addField(QStringLiteral("chima"), QMetaType::QString, 20);
    MemTableEh1->addField(QStringLiteral("tiaoma"), QMetaType::QString, view ? 50 : 20);
    MemTableEh1->addField(QStringLiteral("pici"), QMetaType::QString, 20);
    MemTableEh1->addField(QStringLiteral("QCnumber"), QMetaType::Double);
    MemTableEh1->addField(QStringLiteral("QCcangku"), QMetaType::QString, 20);
    MemTableEh1->addField(QStringLiteral("QCjinjia"), QMetaType::Double);
    if (view) {
        MemTableEh1->addField(QStringLiteral("old_yanse"), QMetaType::QString, 20);
        MemTableEh1->addField(QStringLiteral("old_chima"), QMetaType::QString, 20);
        MemTableEh1->addField(QStringLiteral("old_tiaoma"), QMetaType::QString, 50);
        MemTableEh1->addField(QStringLiteral("old_pici"), QMetaType::QString, 20);
        MemTableEh1->addField(QStringLiteral("edit"), QMetaType::Bool);
    }
    DBGridEh2 = new DataGrid(TabSheet1);
    GridFit::follow(*DBGridEh2);  // cut texts take the spare width
    DBGridEh2->setModel(MemTableEh1);
    DBGridEh2->setReadOnly(false);
    // Without view only 商品编号 of these is in the table. The others give a negative index and are
    // skipped, so one list serves both windows.
    for (const char* hidden : {"ID", "商品编号", "old_yanse", "old_chima", "old_tiaoma", "old_pici", "edit"}) {
        const int c = DBGridEh2->columnIndex(QString::fromUtf8(hidden));
        if (c >= 0) DBGridEh2->setColumnVisible(c, false);
    }
    DBGridEh2->setCaption(DBGridEh2->columnIndex(QStringLiteral("QCnumber")), QStringLiteral("期初数量"));
    // Opening quantities of 3 and 5 show 8 in the footer.
    DBGridEh2->setFooter(DBGridEh2->columnIndex(QStringLiteral("QCnumber")), DataGrid::Footer::Sum);
    DBGridEh2->setCaption(DBGridEh2->columnIndex(QStringLiteral("QCcangku")), QStringLiteral("期初仓库"));
    DBGridEh2->setCaption(DBGridEh2->columnIndex(QStringLiteral("QCjinjia")), QStringLiteral("期初进价"));
    RefreshButton = new QPushButton(QStringLiteral("刷新"), TabSheet1);
    DeleteRowButton = new QPushButton(QStringLiteral("删除"), TabSheet1);
    AddRowButton = new QPushButton(QStringLiteral("添加"), TabSheet1);
    ClearButton = new QPushButton(QStringLiteral("清空"), TabSheet1);
    FlatComboBox5 = new QComboBox(TabSheet1);
    FlatComboBox5->setEditable(true);
    FlatComboBox5->setEditText(QStringLiteral("款式"));
    ExtButton = new QPushButton(QStringLiteral("扩展↓"), TabSheet1);
    // The menu starts empty; its entries have to be added after build.
    ExtMenu = new QMenu(ExtButton);
    ExtButton->setMenu(ExtMenu);
    auto* variantBar = new QHBoxLayout;
    variantBar->addWidget(new QLabel(QStringLiteral("颜色/尺码/条码/期初数量"), TabSheet1));
    // The casts give the braced list one element type. Buttons and a combo box together would not
    // compile here without them.
    for (QWidget* w : {static_cast<QWidget*>(RefreshButton), static_cast<QWidget*>(DeleteRowButton),
                       static_cast<QWidget*>(AddRowButton), static_cast<QWidget*>(ClearButton),
                       static_cast<QWidget*>(FlatComboBox5), static_cast<QWidget*>(ExtButton)})
        variantBar->addWidget(w);
    auto* v1 = new QVBoxLayout(TabSheet1);
    auto* top = new QHBoxLayout;
    top->addLayout(g, 1);
    top->addWidget(TreeView1, 1);
    v1->addLayout(top);
    v1->addLayout(variantBar);
    v1->addWidget(DBGridEh2, 1);

    UpperEdit = new QLineEdit(TabSheet2);
    LowerEdit = new QLineEdit(TabSheet2);
    // 1 stands for no discount, as the hint beside the box says, so this box does not start at 0
    // like the factor and the reminder days.
    DiscountEdit = new QLineEdit(QStringLiteral("1"), TabSheet2);
    FactorEdit = new QLineEdit(QStringLiteral("0"), TabSheet2);
    AuxUnitBox = ListBox::create(TabSheet2);
    Memo1 = new QPlainTextEdit(TabSheet2);
    WarehouseLabel = new QLabel(TabSheet2);
    ReminderEdit = new QLineEdit(QStringLiteral("0"), TabSheet2);
    auto* g2 = new QGridLayout(TabSheet2);
    int r2 = 0;
    // Works like row above, but makes the label itself and adds a hint in column 2 only when one
    // is given.
    auto row2 = [&](const QString& label, QWidget* box, const QString& hint = {}) {
        g2->addWidget(new QLabel(label, TabSheet2), r2, 0);
        g2->addWidget(box, r2, 1);
        if (!hint.isEmpty()) g2->addWidget(new QLabel(hint, TabSheet2), r2, 2);
        ++r2;
    };
    row2(QStringLiteral("库存上限："), UpperEdit);
    row2(QStringLiteral("库存下限："), LowerEdit);
    row2(QStringLiteral("默认折扣："), DiscountEdit, QStringLiteral("1为不打折"));
    row2(QStringLiteral("单位系数："), FactorEdit);
    row2(QStringLiteral("辅助单位："), AuxUnitBox, QStringLiteral("大单位"));
    row2(QStringLiteral("售后提醒天数："), ReminderEdit);
    g2->addWidget(WarehouseLabel, r2, 0);
    // Memo1 spans columns 1 and 2 beside the warehouse label, and r2 moves on only once both are
    // placed.
    g2->addWidget(Memo1, r2++, 1, 1, 2);
    g2->addWidget(new QLabel(QStringLiteral("提示:辅助单位和系数用于统计大单位的数量，\n如一条烟里面有10小包，单位系数填10。\n"
                                            "辅助单位则填条。如有新建进货单有20包烟，\n那么新建进货单的辅助数量会显示2条。"),
                             TabSheet2),
                  r2, 0, 1, 3);

    Image1 = new QLabel(TabSheet3);
    // showPicture uses the same 240 by 240 as the smallest size it scales to; keep the two in
    // step.
    Image1->setMinimumSize(240, 240);
    Image1->setAlignment(Qt::AlignCenter);
    PictureLabel = new QLabel(QStringLiteral("图片以商品编号来命名,保存在PIC文件夹里面"), TabSheet3);
    ChoosePictureButton = new QPushButton(QStringLiteral("选择商品图片"), TabSheet3);
    ClearPictureButton = new QPushButton(QStringLiteral("清空图片"), TabSheet3);
    auto* v3 = new QVBoxLayout(TabSheet3);
    v3->addWidget(PictureLabel);
    v3->addWidget(Image1, 1);
    auto* pb = new QHBoxLayout;
    pb->addWidget(ChoosePictureButton);
    pb->addWidget(ClearPictureButton);
    v3->addLayout(pb);
}

// Reads the settings afresh on each call, so calling it again after they change updates the
// labels, grid titles and hidden columns together.
void ProductPages::applyCaptions() {
    const MainState& s = CatalogueWin::state();
    // An empty setting falls back to the built-in word: with no RetailPriceCaption the label reads
    // 单价：, the colon being added by the caller.
    auto cap = [](const QString& c, const char* fallback) { return (c.isEmpty() ? QString::fromUtf8(fallback) : c); };
    RetailLabel->setText(cap(s.RetailPriceCaption, "单价") + QStringLiteral("："));
    WholesaleLabel->setText(cap(s.WholesalePriceCaption, "批发价") + QStringLiteral("："));
    MemberLabel->setText(cap(s.MemberPriceCaption, "会员价") + QStringLiteral("："));
    NameLabel->setText(cap(s.NameCaption, "品名") + QStringLiteral("："));
    SpecLabel->setText(cap(s.SpecCaption, "规格") + QStringLiteral("："));
    BrandLabel->setText(cap(s.BrandCaption, "品牌") + QStringLiteral("："));
    RemarkLabel->setText(cap(s.RemarkCaption, "备注") + QStringLiteral("："));
    // Only the displayed title changes. The field names stay fixed, so look-ups by field go on
    // working whatever the settings say. Titles take no colon, unlike the labels.
    const struct {
        const char* field;
        QString caption;
    } titles[] = {{"yanse", cap(s.ColourCaption, "颜色")},
                  {"chima", cap(s.SizeCaption, "尺码")},
                  {"tiaoma", cap(s.BarcodeCaption, "条码")},
                  {"pici", cap(s.BatchCaption, "批次")}};
    for (const auto& t : titles) DBGridEh2->setCaption(DBGridEh2->columnIndex(QString::fromUtf8(t.field)), t.caption);
    // One option hides colour and size together. Hiding affects the grid only: the fields stay in
    // the table and variant still reads them.
    DBGridEh2->setColumnVisible(DBGridEh2->columnIndex(QStringLiteral("yanse")), !s.opt.OptHideColourSize);
    DBGridEh2->setColumnVisible(DBGridEh2->columnIndex(QStringLiteral("chima")), !s.opt.OptHideColourSize);
    DBGridEh2->setColumnVisible(DBGridEh2->columnIndex(QStringLiteral("pici")), !s.opt.OptHideBatch);
    WarehouseLabel->setText(QStringLiteral("默认仓库：") + s.UserDepartment);
}

// Works from the cached lists without a query. The main and the auxiliary unit box share one list.
void ProductPages::fillLists() {
    const MainState& s = CatalogueWin::state();
    setItemsKeepText(FlatEdit1, s.productNames.items);
    setItemsKeepText(SpecBox, s.specs.items);
    setItemsKeepText(RemarkBox, s.remarks.items);
    setItemsKeepText(BrandBox, s.brands.items);
    setItemsKeepText(UnitBox, s.units.items);
    setItemsKeepText(AuxUnitBox, s.units.items);
}

// Lets a DbError through to the caller; fillPickListsOnce catches it and tells the user. Columns
// set before the error keep their new lists.
void ProductPages::fillPickLists() {
    const Db& db = Db::main();
    auto values = [&](const char* kind) {
        return ListValues::texts(db, QString::fromUtf8(kind));
    };
    DBGridEh2->setPickList(DBGridEh2->columnIndex(QStringLiteral("yanse")), values("颜色"));
    DBGridEh2->setPickList(DBGridEh2->columnIndex(QStringLiteral("chima")), values("尺码"));
    DBGridEh2->setPickList(DBGridEh2->columnIndex(QStringLiteral("QCcangku")), CatalogueWin::state().warehouses.items);
    FlatComboBox5->clear();
    FlatComboBox5->addItems(Catalogue::styles(db));
    // Adding items to an emptied combo box selects the first one, so the 款式 prompt is written back
    // afterwards.
    FlatComboBox5->setEditText(QStringLiteral("款式"));
}

// The flag is set only after a load succeeds, so a failed one is tried again on the next call.
// True therefore means that a load was attempted, not that it worked; false means the lists were
// already there.
bool ProductPages::fillPickListsOnce() {
    if (pickListsLoaded) return false;
    try {
        fillPickLists();
        pickListsLoaded = true;
    } catch (const DbError& e) {
        CatalogueWin::dbFailed(e, QStringLiteral("读取颜色尺码列表失败。"));
    }
    return true;
}

bool ProductPages::choosePicture() {
    const QString code = FlatEdit3->text().trimmed();
    // An empty path means the code cannot name a file. Testing this first tells the user before
    // the file dialog opens.
    if (Product::picturePath(code).isEmpty()) {
        Msg::warn(QStringLiteral("商品编号不能用作图片文件名，请先修改商品编号。"));
        return false;
    }
    const QString file = Msg::openFile(QStringLiteral("选择商品图片"), QString(), QStringLiteral("JPG (*.jpg)"));
    // Cancelling the dialog ends quietly, with no message and the picture unchanged.
    if (file.isEmpty()) return false;
    if (!Product::storePicture(code, file)) {
        Msg::warn(QStringLiteral("图片文件已存在或无法复制，没有替换：") + Product::picturePath(code));
        return false;
    }
    // The chosen file itself is displayed; by now storePicture has reported success.
    showPicture(file);
    Msg::info(QStringLiteral("更换图片成功"));
    return true;
}

// The length is counted in GBK bytes, where a Chinese character takes two. 茶 gives 2 and leaves
// the box alone, 红茶 gives 4 and fills it; in Latin letters abc does nothing and abcd does. Text
// already in 助记码 is overwritten.
void ProductPages::nameMnemonic() {
    const QString name = FlatEdit1->currentText();
    if (Gbk::byteLength(name) > 3) FlatEdit2->setText(get_pymX(name).toLower());
}

// A blank name leaves the label as it was. When the look-up fails and hideOnError is false, the
// label keeps its earlier answer; in neither case is an error shown.
void ProductPages::markName(bool hideOnError) {
    const QString name = FlatEdit1->currentText();
    if (name.trimmed().isEmpty()) return;
    try {
        NameExistsLabel->setVisible(Catalogue::nameUsed(Db::main(), name));
    } catch (const DbError&) {
        if (hideOnError) NameExistsLabel->setVisible(false);
    }
}

void ProductPages::addVariant(double openingCost, const QString& warehouse) {
    MemTable& t = *MemTableEh1;
    const QString code = FlatEdit3->text();
    const int r = t.append();
    t.setValue(r, QStringLiteral("商品编号"), code);
    // QString("") is empty but not null. Qt keeps the two apart, and binds a null string to a
    // query as NULL.
    t.setValue(r, QStringLiteral("yanse"), QString(""));
    t.setValue(r, QStringLiteral("chima"), QString(""));
    t.setValue(r, QStringLiteral("pici"), QString(""));
    t.setValue(r, QStringLiteral("tiaoma"), code);
    t.setValue(r, QStringLiteral("QCnumber"), 0.0);
    t.setValue(r, QStringLiteral("QCjinjia"), openingCost);
    t.setValue(r, QStringLiteral("QCcangku"), warehouse);
    // Posted only after the fields are filled, so a post hook would see the complete row.
    t.post(r);
    DBGridEh2->setCurrentRow(r);
    DBGridEh2->setFocus();
}

// Rows are added to those already in the table, so applying a style with 3 rows twice gives 6.
// Quantity and cost start at 0, whereas addVariant takes its cost from the caller.
void ProductPages::appendStyle(const QString& style, const QString& warehouse, bool withColour, bool codeAsBarcode) {
    MemTable& t = *MemTableEh1;
    const QString code = FlatEdit3->text();
    try {
        for (const Row& r : Catalogue::styleRows(Db::main(), style)) {
            const int i = t.append();
            const QString barcode = r.value(QStringLiteral("条码")).toString();
            t.setValue(i, QStringLiteral("商品编号"), code);
            t.setValue(i, QStringLiteral("yanse"), withColour ? r.value(QStringLiteral("颜色")).toString() : QString(""));
            t.setValue(i, QStringLiteral("chima"), r.value(QStringLiteral("尺码")).toString());
            // The condition covers both tests: with code A100, an empty barcode becomes A100 if
            // codeAsBarcode is set and stays empty if not. A barcode the style already has is kept
            // either way.
            t.setValue(i, QStringLiteral("tiaoma"), codeAsBarcode && barcode.isEmpty() ? code : barcode);
            t.setValue(i, QStringLiteral("pici"), r.value(QStringLiteral("批次")).toString());
            t.setValue(i, QStringLiteral("QCnumber"), 0.0);
            t.setValue(i, QStringLiteral("QCcangku"), warehouse);
            t.setValue(i, QStringLiteral("QCjinjia"), 0.0);
            t.post(i);
        }
    } catch (const DbError& e) {
        CatalogueWin::dbFailed(e, QStringLiteral("读取款式失败。"));
    }
}

// Takes a row index of the table, not of the grid. Only the barcode is trimmed; colour, size and
// batch come back exactly as they stand.
Product::Variant ProductPages::variant(int i) const {
    const MemTable& t = *MemTableEh1;
    Product::Variant v;
    v.yanse = t.value(i, QStringLiteral("yanse")).toString();
    v.chima = t.value(i, QStringLiteral("chima")).toString();
    v.tiaoma = t.value(i, QStringLiteral("tiaoma")).toString().trimmed();
    v.pici = t.value(i, QStringLiteral("pici")).toString();
    v.QCnumber = t.value(i, QStringLiteral("QCnumber")).toDouble();
    v.QCcangku = t.value(i, QStringLiteral("QCcangku")).toString();
    v.QCjinjia = t.value(i, QStringLiteral("QCjinjia")).toDouble();
    return v;
}

// The product code, reminder days, stock and picture are not touched here, so a window that shows
// them has to set them itself.
void ProductPages::showRecord(const Product::Record& r, const QString& costText) {
    FlatComboBox8->setText(r.leibie);
    FlatEdit1->setEditText(r.pinming);
    // Comes after the name, so if a handler on the name box ran nameMnemonic, the stored 助记码 would
    // still win.
    FlatEdit2->setText(r.zjma);
    AuxUnitBox->setEditText(r.fzdanwei);
    FactorEdit->setText(QString::number(r.fzxishu));
    UnitBox->setEditText(r.danwei);
    SpecBox->setEditText(r.guige);
    BrandBox->setEditText(r.pinpai);
    RemarkBox->setEditText(r.beizhu);
    // Keep this ahead of the selling prices. Were it set after them, prices worked out from the
    // cost could replace the product's own.
    RzNumericEdit1->setText(costText);
    RetailEdit->setText(QString::number(r.danjia));
    WholesaleEdit->setText(QString::number(r.pifajia));
    MemberEdit->setText(QString::number(r.huiyuanjia));
    SpecialBox->setChecked(r.tejia);
    LowerEdit->setText(QString::number(r.kucun_bottom));
    UpperEdit->setText(QString::number(r.kucun_top));
    DiscountEdit->setText(QString::number(r.zhekou));
    Memo1->setPlainText(r.jianjie);
}

// The blank box is visibly rewritten to 0 before the test. 7 passes, while 7.5 and abc fail.
bool ProductPages::reminderDaysValid() {
    if (ReminderEdit->text().trimmed().isEmpty()) ReminderEdit->setText(QStringLiteral("0"));
    bool ok = false;
    // Only ok matters here; record converts the text again for the value.
    ReminderEdit->text().trimmed().toInt(&ok);
    return ok;
}

// An empty path, a missing file or an unreadable one all clear the area without a message. The
// picture keeps its proportions: in a 240 by 240 area, 800 by 600 becomes 240 by 180.
void ProductPages::showPicture(const QString& file) {
    QPixmap pm;
    if (!file.isEmpty() && pm.load(file))
        Image1->setPixmap(pm.scaled(Image1->size().expandedTo(QSize(240, 240)), Qt::KeepAspectRatio));
    else
        Image1->clear();
}

// Check the boxes before calling this: boxNumber turns text that is no number into 0, just like a
// blank, so a mistyped price would pass unnoticed. Code, 助记码 and auxiliary unit are trimmed, the
// other texts are taken as typed. Variants are not part of the result; read them row by row with
// variant.
Product::Record ProductPages::record() const {
    Product::Record p;
    p.leibie = FlatComboBox8->text();
    p.code = FlatEdit3->text().trimmed();
    p.pinming = FlatEdit1->currentText();
    p.zjma = FlatEdit2->text().trimmed();
    p.guige = SpecBox->currentText();
    p.danwei = UnitBox->currentText();
    p.pinpai = BrandBox->currentText();
    p.beizhu = RemarkBox->currentText();
    p.jinjia = boxNumber(RzNumericEdit1);
    p.danjia = boxNumber(RetailEdit);
    p.pifajia = boxNumber(WholesaleEdit);
    p.huiyuanjia = boxNumber(MemberEdit);
    p.zhekou = boxNumber(DiscountEdit);
    p.tejia = SpecialBox->isChecked();
    p.kucun_top = boxNumber(UpperEdit);
    p.kucun_bottom = boxNumber(LowerEdit);
    p.fzdanwei = AuxUnitBox->currentText().trimmed();
    p.fzxishu = boxNumber(FactorEdit);
    // toInt gives 0 for text it cannot convert, which is why reminderDaysValid should run first.
    p.SHday = ReminderEdit->text().trimmed().toInt();
    p.jianjie = Memo1->toPlainText();
    return p;
}

// Takes the texts straight from the boxes, so a price typed as 12.50 stays 12.50 instead of
// passing through a number. 产地 has no box here; its name is still present, with an empty value.
QVariantMap ProductPages::labelValues() const {
    return {{QStringLiteral("商品类别"), FlatComboBox8->text()}, {QStringLiteral("商品编号"), FlatEdit3->text().trimmed()},
            {QStringLiteral("品名"), FlatEdit1->currentText()},  {QStringLiteral("助记码"), FlatEdit2->text()},
            {QStringLiteral("规格"), SpecBox->currentText()},     {QStringLiteral("单位"), UnitBox->currentText()},
            {QStringLiteral("进价"), RzNumericEdit1->text()},     {QStringLiteral("批发价"), WholesaleEdit->text()},
            {QStringLiteral("单价"), RetailEdit->text()},         {QStringLiteral("品牌"), BrandBox->currentText()},
            {QStringLiteral("备注"), RemarkBox->currentText()},   {QStringLiteral("会员价"), MemberEdit->text()},
            {QStringLiteral("产地"), QString()}};
}
