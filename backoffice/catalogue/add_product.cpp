/*
 * Drives the window for entering one new product with its variant rows and opening stock. Prepare
 * resets the boxes when the window is shown and after a save; choosing a category runs
 * CategoryStep, which generates the product code and refills the name list. Typing a purchase
 * price derives the selling prices, and posting a variant row completes its opening cost.
 * FlatButton6Click checks the input, hands the record and rows to Catalogue::saveNew and reloads
 * the shared lists. Two members carry state between these steps: CodeTypedByHand protects a typed
 * code, and PendingPictureCode holds the code under which a picture was chosen.
 */
#include "backoffice/catalogue/add_product.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backoffice/catalogue/catalogue.h"
#include "backoffice/catalogue/categories.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "backoffice/core/picklists.h"
#include "backoffice/core/windowregistry.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/pinyin.h"
#include "common/utils.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace CatalogueWin;

namespace {
// QPointer turns null when the form is deleted, so no stale pointer stays behind for the accessor
// below.
QPointer<TAdd_product_Form> g_form;
}

TAdd_product_Form& Add_product_Form() { return onceWindow(g_form); }

// Deleting a null pointer does nothing, so this may be called even if the window was never
// created.
void destroyAdd_product_Form() { delete g_form.data(); }

TAdd_product_Form::TAdd_product_Form() {
    setWindowTitle(QStringLiteral("新建一种商品"));
    // The layout, the menu entries and the connections below use the widgets of p, so they must be
    // built first.
    p.build(this, false);
    FlatButton5 = new QPushButton(QStringLiteral("批量新建商品"), this);
    FlatButton6 = new QPushButton(QStringLiteral("保存到商品档案(&S)"), this);
    StatusLabel = new QLabel(QStringLiteral("提示：如果要按实际批次来计算成本，需填好正确的批次，"), this);
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral(" 新建商品"), this));
    title->addStretch();
    title->addWidget(FlatButton5);
    title->addWidget(FlatButton6);
    auto* v = new QVBoxLayout(this);
    v->addLayout(title);
    v->addWidget(p.RzPageControl1, 1);
    v->addWidget(StatusLabel);
    WindowFit::fit(this, 760, 620);

    N2 = p.ExtMenu->addAction(QStringLiteral("款式设定"));
    N3 = p.ExtMenu->addAction(QStringLiteral("款式不读取颜色"));
    N3->setCheckable(true);
    p.ExtMenu->addAction(QStringLiteral("此商品的颜色/尺码等清空"));
    p.ExtMenu->addAction(QStringLiteral("取消"));
    N1 = p.ExtMenu->addAction(QStringLiteral("商品价格标签打印"));

    // Posting a row runs the opening-stock defaults, whether the post comes from this form's
    // methods or from the grid.
    p.MemTableEh1->setPostHook([this](MemTable&, int row) { MemTableEh1BeforePost(row); });

    connect(FlatButton6, &QPushButton::clicked, this, &TAdd_product_Form::FlatButton6Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TAdd_product_Form::FlatButton5Click);
    connect(N1, &QAction::triggered, this, &TAdd_product_Form::N1Click);
    connect(N2, &QAction::triggered, this, [] { WindowRegistry::open(QStringLiteral("TKuanshiForm")); });
    connect(p.FlatButton9, &QPushButton::clicked, this, &TAdd_product_Form::FlatButton9Click);
    connect(p.TreeView1, &QTreeWidget::itemClicked, this, &TAdd_product_Form::TreeView1Click);
    // Enter in the tree runs the category step with the box's text as it stands.
    connect(p.TreeView1, &QTreeWidget::itemActivated, this, &TAdd_product_Form::CategoryStep);
    connect(p.FlatComboBox8, &QLineEdit::returnPressed, this, &TAdd_product_Form::CategoryStep);
    // textEdited fires for typing but not for setText. With textChanged, the code that
    // CategoryStep writes would count as typed by hand, and no further code would be generated.
    connect(p.FlatEdit3, &QLineEdit::textEdited, this, &TAdd_product_Form::FlatEdit3KeyPress);
    connect(p.FlatEdit3, &QLineEdit::editingFinished, this, &TAdd_product_Form::FlatEdit3Exit);
    connect(p.FlatEdit1, &QComboBox::editTextChanged, this, [this] {
        FlatEdit1KeyUp();
        FlatEdit1Change();
    });
    // textChanged also fires for setText, so a price put in by takeValues runs the formulas just
    // as typing does.
    connect(p.RzNumericEdit1, &QLineEdit::textChanged, this, &TAdd_product_Form::RzNumericEdit1Change);
    connect(p.AddRowButton, &QPushButton::clicked, this, &TAdd_product_Form::FlatButton14Click);
    connect(p.DeleteRowButton, &QPushButton::clicked, this, &TAdd_product_Form::FlatButton15Click);
    connect(p.RefreshButton, &QPushButton::clicked, this, &TAdd_product_Form::FlatButton17Click);
    connect(p.ClearButton, &QPushButton::clicked, this, &TAdd_product_Form::FlatButton7Click);
    // textActivated reports only a choice made by the user; the caption that FormClose writes into
    // this box therefore appends no style.
    connect(p.FlatComboBox5, &QComboBox::textActivated, this, &TAdd_product_Form::FlatComboBox5Select);
    connect(p.ChoosePictureButton, &QPushButton::clicked, this, &TAdd_product_Form::FlatButton2Click);
    connect(p.ClearPictureButton, &QPushButton::clicked, this, &TAdd_product_Form::FlatButton11Click);
    connect(p.RzPageControl1, &QTabWidget::tabBarClicked, this, [this](int i) {
        if (i == 0) p.TreeView1->setVisible(false);
    });
    // A line edit has no clicked signal, so the mouse press is caught in eventFilter.
    p.FlatComboBox8->installEventFilter(this);
    p.FlatEdit1->lineEdit()->installEventFilter(this);
}

bool TAdd_product_Form::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        if (o == p.FlatComboBox8) CategoryStep();
        if (o == p.FlatEdit1->lineEdit()) FlatEdit1Click();
    }
    // The press is passed on after the step has run, so the box still takes the focus and places
    // its cursor as usual.
    return QWidget::eventFilter(o, e);
}

void TAdd_product_Form::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Running Prepare then would wipe a half-entered product.
    if (!e->spontaneous()) FormShow();
}

void TAdd_product_Form::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void TAdd_product_Form::FormShow() { Prepare(); }

// Brings the form to the state for a new product. While no code has been typed by hand, the
// category step may run twice: first for the category left in the box, then for the first
// top-level category of the refilled tree, whose code is the one that stays. The variant table is
// emptied only after that and gets one fresh row.
void TAdd_product_Form::Prepare() {
    const MainState& s = state();
    // 1
    p.RzPageControl1->setCurrentIndex(0);
    p.applyCaptions();
    p.showPicture({});
    PendingPictureCode.clear();
    p.ReminderEdit->setText(QStringLiteral("0"));
    // 2
    if (!p.FlatComboBox8->text().isEmpty()) {
        CategoryStep();
        if (p.FlatEdit3->text().trimmed().isEmpty())
            Msg::info(QStringLiteral("请至少设定一个商品类别才会自动生成商品编号。"));
    }
    // 3
    p.UpperEdit->setText(QString::number(s.StockUpperLimit));
    p.LowerEdit->setText(QString::number(s.StockLowerLimit));
    p.Memo1->clear();
    p.fillLists();
    // 4
    fillTree(p.TreeView1);
    if (p.TreeView1->topLevelItemCount() > 0) {
        p.FlatComboBox8->setText(itemName(p.TreeView1->topLevelItem(0)));
        CategoryStep();
    } else {
        Msg::info(QStringLiteral("没有商品类别，无法自动生成商品编号，请先创建商品类别。"));
    }
    // 5
    p.MemTableEh1->clear();
    // Starts the emptied table with one row, which takes the purchase price now in the box and the
    // user's department.
    FlatButton14Click();
    // 6
    if (p.fillPickListsOnce()) p.FlatEdit1->setFocus();
}

// Runs after a category was picked, confirmed with Enter or clicked. It hides the tree, generates
// the next product code for the category and narrows the name list to it. Both parts read the
// database, so a failure in the first also skips the second.
void TAdd_product_Form::CategoryStep() {
    p.TreeView1->setVisible(false);
    const MainState& s = state();
    const Db& db = Db::main();
    const QString category = p.FlatComboBox8->text();
    try {
        // A typed code survives a change of category. The flag falls back to false only after a
        // successful save.
        if (!CodeTypedByHand) {
            const QString code = Categories::codeOf(db, category);
            p.FlatComboBox8->setToolTip(code);
            // A blank setting means 3 digits; a setting of \"5\" gives 5.
            const int digits = s.ProductCodeDigits.trimmed().isEmpty() ? 3 : s.ProductCodeDigits.trimmed().toInt();
            p.FlatEdit3->setText(GetNewProBianhao(db, QStringLiteral("商品表"), code, QStringLiteral("商品编号"), category,
                                                  digits, s.ProductCodeBase.trimmed().toLongLong()));
        }
        // With OptAllProductNames set, the name list is not tied to the category and stays as it
        // is.
        if (!s.opt.OptAllProductNames) {
            const QStringList names = Catalogue::namesOfCategory(db, category);
            // Signals are blocked so that clearing and refilling the list does not run the
            // mnemonic and name-marking handlers on each interim text.
            p.FlatEdit1->blockSignals(true);
            p.FlatEdit1->clear();
            p.FlatEdit1->addItems(names);
            p.FlatEdit1->blockSignals(false);
            p.FlatEdit1->setEditText(names.isEmpty() ? QString() : names.first());
        }
    } catch (const DbError& e) {
        dbFailed(e, QStringLiteral("读取商品类别失败。"));
    }
}

// Without a current item the text in the category box is kept, and the step runs for that.
void TAdd_product_Form::TreeView1Click() {
    if (QTreeWidgetItem* it = p.TreeView1->currentItem()) p.FlatComboBox8->setText(itemName(it));
    CategoryStep();
}

// Works as a toggle. The tree is filled again at each opening instead of being kept from the last
// one, and it takes the focus so that the arrow keys and Enter work at once.
void TAdd_product_Form::FlatButton9Click() {
    if (p.TreeView1->isVisible()) {
        p.TreeView1->setVisible(false);
        return;
    }
    fillTree(p.TreeView1);
    p.TreeView1->setVisible(true);
    p.TreeView1->setFocus();
}

void TAdd_product_Form::FlatEdit3KeyPress() { CodeTypedByHand = true; }

// Copies the finished code into the barcode of the current variant row; the other rows keep
// theirs. A code with a quote mark is reported and not copied, and the save refuses invalid codes
// once more.
void TAdd_product_Form::FlatEdit3Exit() {
    const QString code = p.FlatEdit3->text();
    if (code.contains(QLatin1Char('"')) || code.contains(QLatin1Char('\''))) {
        Msg::warn(QStringLiteral("商品编号不能含有特殊符号，请修改。"));
        return;
    }
    // The grid's row number is mapped to the table's, because the two can differ. With no current
    // row the result is -1 and nothing is copied.
    const int row = p.DBGridEh2->currentRow() >= 0 ? p.DBGridEh2->sourceRow(p.DBGridEh2->currentRow()) : -1;
    if (row >= 0) {
        p.MemTableEh1->setValue(row, QStringLiteral("tiaoma"), code);
        p.MemTableEh1->post(row);
    }
}

void TAdd_product_Form::FlatEdit1Click() { p.FlatEdit2->setText(get_pymX(p.FlatEdit1->currentText()).toLower()); }

void TAdd_product_Form::FlatEdit1KeyUp() { p.nameMnemonic(); }

void TAdd_product_Form::FlatEdit1Change() { p.markName(true); }

// Derives the retail, wholesale and member prices from the purchase price at each change of its
// text. A formula that yields no value leaves its box untouched, and a result is written with two
// decimals, so 18.756 appears as 18.76.
void TAdd_product_Form::RzNumericEdit1Change() {
    const MainState& s = state();
    const QString text = p.RzNumericEdit1->text().trimmed();
    // Tested before the formula, so that emptying the box does not bring up the message below.
    if (text.isEmpty()) return;
    // This one setting gates all three prices, not just the retail price.
    if (s.RetailPriceFormulaTail.isEmpty()) {
        Msg::info(QStringLiteral("单价公式为空，不能自动计算单价。"));
        return;
    }
    const auto cost = Catalogue::number(text);
    if (!cost || *cost <= 0) return;  // a price being typed is no error
    const std::pair<const QString*, QLineEdit*> targets[] = {{&s.RetailPriceFormula, p.RetailEdit},
                                                             {&s.WholesalePriceFormula, p.WholesaleEdit},
                                                             {&s.MemberPriceFormula, p.MemberEdit}};
    for (const auto& [formula, box] : targets)
        if (const auto v = Catalogue::formulaPrice(*formula, *cost)) box->setText(QString::number(*v, 'f', 2));
}

// Replaces missing opening figures with 0 and gives a row that has stock but no cost the purchase
// price from the box. With a quantity of 10, a cost of 0 and a purchase price of 8.5, the cost
// becomes 8.5; with a quantity of 0 it stays 0.
void TAdd_product_Form::MemTableEh1BeforePost(int row) {
    MemTable& t = *p.MemTableEh1;
    if (t.value(row, QStringLiteral("QCnumber")).isNull()) t.setValue(row, QStringLiteral("QCnumber"), 0.0);
    if (t.value(row, QStringLiteral("QCjinjia")).isNull()) t.setValue(row, QStringLiteral("QCjinjia"), 0.0);
    if (t.value(row, QStringLiteral("QCnumber")).toDouble() > 0 && t.value(row, QStringLiteral("QCjinjia")).toDouble() == 0)
        t.setValue(row, QStringLiteral("QCjinjia"), boxNumber(p.RzNumericEdit1));
}

void TAdd_product_Form::FlatButton14Click() { p.addVariant(boxNumber(p.RzNumericEdit1), state().UserDepartment); }

void TAdd_product_Form::FlatButton15Click() {
    const int shown = p.DBGridEh2->currentRow();
    if (shown >= 0) p.MemTableEh1->removeAt(p.DBGridEh2->sourceRow(shown));
}

void TAdd_product_Form::FlatButton17Click() { p.DBGridEh2->refreshFooter(); }

void TAdd_product_Form::FlatButton7Click() { p.MemTableEh1->clear(); }

void TAdd_product_Form::FlatComboBox5Select(const QString& style) {
    // The third argument is the reverse of the menu tick: it is true while N3 is unchecked, which
    // is how the form starts.
    p.appendStyle(style, state().UserDepartment, !N3->isChecked(), true);
}

void TAdd_product_Form::FlatButton2Click() {
    // The code is read before the picture dialog and remembered only if a picture was chosen. The
    // save needs it to find the file when the code is changed afterwards.
    const QString code = p.FlatEdit3->text().trimmed();
    if (p.choosePicture()) PendingPictureCode = code;
}

void TAdd_product_Form::FlatButton11Click() {
    p.showPicture({});
    // Only the picture chosen here: a typed code of another product must not lose that one's file.
    const QString code = p.FlatEdit3->text().trimmed();
    if (!PendingPictureCode.isEmpty() && PendingPictureCode == code) {
        Product::deletePicture(code);
        PendingPictureCode.clear();
    }
}

// Works in a fixed order: check the boxes, collect the record and rows, store them, reload the
// shared lists, move the picture, offer a purchase order and prepare the form for the next
// product. A refusal or a database error while storing leaves before the reset, so the entered
// values stay for correction.
void TAdd_product_Form::FlatButton6Click() {
    const Db& db = Db::main();
    // Returns nothing, so that \"return refuse(...)\" can show the message and leave the handler
    // in one statement.
    auto refuse = [](const char* text) {
        Msg::warn(QString::fromUtf8(text));
        return;
    };
    auto isNum = [](const QLineEdit* e) { return Catalogue::number(e->text()).has_value(); };
    if (p.FlatEdit1->currentText().trimmed().isEmpty()) return refuse("请输入品名。");
    if (p.FlatEdit3->text().trimmed().isEmpty()) return refuse("商品编号不能为空。");
    if (!Product::validCode(p.FlatEdit3->text())) return refuse("商品编号不能含有特殊符号，请修改。");
    if (p.FlatComboBox8->text().trimmed().isEmpty()) return refuse("商品类别不能为空，有商品类别才能方便查询和选择。");
    // Emptiness has its own message with advice; whether the text is a number is tested separately
    // further down.
    if (p.RzNumericEdit1->text().isEmpty()) return refuse("进价不能为空。");
    if (p.WholesaleEdit->text().isEmpty()) return refuse("批发价不能为空，如果用不上，请改为和单价一样。");
    if (p.MemberEdit->text().isEmpty()) return refuse("会员价不能为空，如果用不上，请改为和单价一样。");
    if (p.DiscountEdit->text().isEmpty()) return refuse("默认折扣不能为空，如果用不上，请改为1。");
    if (!isNum(p.UpperEdit)) return refuse("库存上限必须为数字。");
    if (!isNum(p.LowerEdit)) return refuse("库存下限必须为数字。");
    if (p.FactorEdit->text().isEmpty()) return refuse("单位系数不能为空。");
    if (!isNum(p.FactorEdit)) return refuse("单位系数必须为数字。");
    // Every number is checked before anything is written.
    if (!isNum(p.RzNumericEdit1)) return refuse("进价必须为数字。");
    // The retail price is the one price that may be left blank; if filled in, it must be a number.
    if (!p.RetailEdit->text().trimmed().isEmpty() && !isNum(p.RetailEdit)) return refuse("单价必须为数字。");
    if (!isNum(p.WholesaleEdit)) return refuse("批发价必须为数字。");
    if (!isNum(p.MemberEdit)) return refuse("会员价必须为数字。");
    if (!isNum(p.DiscountEdit)) return refuse("默认折扣必须为数字。");
    // A blank auxiliary unit becomes \"0\". This has to happen before p.record() reads the boxes.
    if (p.AuxUnitBox->currentText().trimmed().isEmpty()) p.AuxUnitBox->setEditText(QStringLiteral("0"));
    if (!p.reminderDaysValid()) return refuse("售后提醒天数必须为整数。");

    Product::Record product = p.record();
    QList<Product::Variant> rows;
    const MemTable& t = *p.MemTableEh1;
    for (int i = 0; i < t.count(); ++i) {
        const Product::Variant v = p.variant(i);
        // Stock under no warehouse is shown by no chooser, no stock filter and no till: a new
        // installation's first user has no 部门, so the default row comes with an empty warehouse.
        if (v.QCnumber != 0 && v.QCcangku.trimmed().isEmpty()) {
            p.DBGridEh2->setCurrentRow(i);
            return refuse("有期初数量的行必须填写期初仓库。如果还没有仓库，请先在[仓库设定]里新建仓库，"
                          "并在[人员管理]里设定默认仓库。");
        }
        rows << v;
    }
    Catalogue::NewProductResult r;
    try {
        // saveNew reports a refused code through its result and a database failure through the
        // exception, so both have to be handled.
        r = Catalogue::saveNew(db, actor(), product, rows);
    } catch (const DbError& e) {
        dbFailed(e, QStringLiteral("保存商品失败，没有保存任何资料。"));
        return;
    }
    switch (r.result) {
    case Product::SaveResult::Saved:
        break;
    case Product::SaveResult::InvalidCode:
        return refuse("商品编号不能含有特殊符号，请修改。");
    case Product::SaveResult::CodeTaken:
        p.FlatEdit3->setFocus();
        return refuse("该商品在[商品档案]已存在，请更改商品编号。");
    case Product::SaveResult::CodeInSaleLines:
        p.FlatEdit3->setFocus();
        return refuse("该商品编号已在销售明细使用，重复使用会导致库存不正确，请更改商品编号。");
    }
    // Must be cleared before Prepare runs below, or its category step would keep the old code
    // instead of generating the next one.
    CodeTypedByHand = false;
    // The caches the other windows copy.
    MainState& s = state();
    // Only lists that gained an entry are loaded again. A failure here is not reported as a failed
    // save, because the product is already stored by then.
    try {
        if (r.addedCategory) LoadCategoryTree(db, s);
        if (r.addedName) LoadList_pinming(db, s);
        if (r.addedLists.contains(QStringLiteral("规格"))) LoadList_guige(db, s);
        if (r.addedLists.contains(QStringLiteral("单位"))) LoadList_danwei(db, s);
        if (r.addedLists.contains(QStringLiteral("品牌"))) LoadList_pinpai(db, s);
        if (r.addedLists.contains(QStringLiteral("备注"))) LoadList_other(db, s);
    } catch (const DbError&) {
    }
    // The code may have changed since the picture was chosen. If it was chosen under 001 and the
    // product saved as 002, the file is stored for 002 and the one for 001 is deleted, but only if
    // storing succeeded, so that a failed copy does not lose the picture.
    if (!PendingPictureCode.isEmpty() && PendingPictureCode != product.code) {
        if (Product::storePicture(product.code, Product::picturePath(PendingPictureCode)))
            Product::deletePicture(PendingPictureCode);
    }
    PendingPictureCode.clear();
    // The product is stored whichever answer is given; the question only decides whether its code
    // is also passed to the purchase order window.
    if (Msg::ask(QStringLiteral("已保存成功,是否同时添加到新建进货单。"), Msg::kTitle, Msg::Buttons::YesNo,
                 Msg::Icon::Question) == Msg::Answer::Yes) {
        // The purchase order takes the product's variants as lines.
        if (!WindowRegistry::has(QStringLiteral("TJinHuoDan")))
            Msg::info(QStringLiteral("新建进货单暂不可用，商品已保存，没有添加到进货单。"));
        else
            WindowRegistry::open(QStringLiteral("TJinHuoDan"), {{QStringLiteral("商品编号"), product.code}});
    }
    Prepare();
}

void TAdd_product_Form::N1Click() { previewLabel(p.labelValues()); }

void TAdd_product_Form::FlatButton5Click() {
    // Closing first runs FormClose, so this window's prices are back at 0 before the batch window
    // opens.
    close();
    if (!WindowRegistry::open(QStringLiteral("TAdd_product3"))) Msg::info(QStringLiteral("批量新建商品窗口暂不可用。"));
}

void TAdd_product_Form::FormClose() {
    // Setting the purchase price to 0 does not compute new selling prices, since the price step
    // stops at a cost that is not above 0.
    for (QLineEdit* e : {p.RzNumericEdit1, p.RetailEdit, p.WholesaleEdit, p.MemberEdit}) e->setText(QStringLiteral("0"));
    p.FlatComboBox5->setEditText(QStringLiteral("款式"));
}

void TAdd_product_Form::takeValues(const Product::Record& r, const QList<Product::Variant>& rows) {
    // Has to come before the rows: posting a row with stock but no cost takes the cost from the
    // purchase price box that this call fills.
    p.showRecord(r, QString::number(r.jinjia));
    MemTable& t = *p.MemTableEh1;
    for (const Product::Variant& v : rows) {
        // Rows are added behind those already in the table; nothing is cleared here.
        const int i = t.append();
        t.setValue(i, QStringLiteral("商品编号"), v.code);
        t.setValue(i, QStringLiteral("yanse"), v.yanse);
        t.setValue(i, QStringLiteral("chima"), v.chima);
        t.setValue(i, QStringLiteral("tiaoma"), v.tiaoma);
        t.setValue(i, QStringLiteral("QCnumber"), v.QCnumber);
        t.setValue(i, QStringLiteral("QCcangku"), v.QCcangku);
        // The opening cost is not set above, so the post hook supplies it. A variant with a
        // quantity of 10 and a product price of 8.5 gets an opening cost of 8.5.
        t.post(i);
    }
}
