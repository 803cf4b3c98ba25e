#include "backoffice/purchasing/jinhuodan.h"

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

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/purchasing/jinhuo_selectproduct.h"
#include "common/db.h"
#include "common/docnumber.h"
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

namespace {
QPointer<TJinHuoDan> g_window;
const QString kTable = QStringLiteral("采购明细表");
const QString kMarker = QStringLiteral("运费");
const QString kTemplates = QStringLiteral("进货单格式");

QComboBox* listBox(QWidget* parent) {
    auto* b = new QComboBox(parent);
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}
void fill(QComboBox* box, const QStringList& items, const QString& text) {
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}
QStringList pickList(const QString& category) {
    QStringList out;
    try {
        for (const QVariant& v : Db::main().column(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别 = :c ORDER BY rowid"),
                                                   {{"c", category}}))
            out << v.toString();
    } catch (const DbError&) {
    }
    return out;
}
QString dbErrorText(const DbError& e) {
    return QStringLiteral("数据库操作失败，本单据没有保存。\n") + e.message();
}
DocNumberUser numberUser() {
    const MainState& s = Form1().state();
    DocNumberUser u;
    u.currentUser = s.CurrentUser;
    u.jobNumber = s.UserJobNumber;  // prefix, 工号, date, counter: as the sales order's
    u.dailyNumbers = s.opt.OptDailyDocNumbers;
    const int w = s.DocNumberWidth.toInt();
    u.width = w > 0 ? std::min(w, 8) : 6;
    return u;
}
// Amounts as the boxes show them: the shortest form.
QString amount(double v) { return QString::number(DbValue::money(v), 'g', 15); }
double boxValue(const QLineEdit* e) {
    QString t = e->text().trimmed();
    t.remove(QChar(0xFFE5));  // ￥
    return t.toDouble();
}
}  // namespace

bool PurchaseLines::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return MemTable::setData(index, value, role);
    const QString f = field(index.column()).name;
    // Committing 辅助数量 unchanged is no typing: the shown text is the quantity itself.
    if (f == QLatin1String("fzshuliang") && value.toString() == this->value(index.row(), index.column()).toString())
        return true;
    editedField = f;
    const bool ok = MemTable::setData(index, value, role);
    editedField.clear();
    return ok;
}

TJinHuoDan& JinHuoDan() { return onceWindow(g_window); }
void destroyJinHuoDan() { delete g_window.data(); }

TJinHuoDan::TJinHuoDan() {
    setWindowTitle(QStringLiteral("新建进货单"));
    RzEdit1 = new QLineEdit(this);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox1 = new QLineEdit(this);
    FlatComboBox1->setToolTip(QStringLiteral("提示：输入关键字后请按回车键，点击放大镜可以新增供应商。"));
    SearchButton = new QToolButton(this);
    SearchButton->setText(QStringLiteral("…"));
    Label21 = new QLabel(QStringLiteral("0"), this);
    FlatDBEdit1 = new QLineEdit(this);
    FlatDBEdit2 = new QLineEdit(this);
    FlatDBEdit3 = new QLineEdit(this);
    FlatComboBox2 = listBox(this);
    FlatComboBox6 = listBox(this);
    FlatComboBox5 = listBox(this);
    FlatComboBox4 = listBox(this);
    edit1 = listBox(this);
    DBNumberEditEh2 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit2 = new QLineEdit(QStringLiteral("0"), this);
    DBNumberEditEh1 = new QLineEdit(QStringLiteral("0"), this);
    DBNumberEditEh1->setToolTip(QStringLiteral("付款金额大于本次总额会自动预存"));
    RzNumericEdit1 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit1->setReadOnly(true);
    RzButtonEdit2 = new QLineEdit(this);
    RzButtonEdit2->setToolTip(
        QStringLiteral("请在这里扫描条码，或者这里输入部分品名或者其他信息，输入后按回车键，软件会自动查询。"));
    RzCheckBox1 = new QCheckBox(QStringLiteral("有效"), this);
    RzCheckBox1->setChecked(true);
    ComboBox1 = listBox(this);
    ComboBox1->setMinimumWidth(170);
    Panel7 = new QLabel(QStringLiteral("提示：0表示不退款"), this);
    Panel7->hide();
    Panel8 = new QLabel(QStringLiteral("提示：表示从本次总额减少的金额"), this);
    Panel8->hide();
    NoteLabel = new QLabel(QStringLiteral("附加说明："), this);

    auto* supplier = new QHBoxLayout;
    supplier->addWidget(FlatComboBox1, 1);
    supplier->addWidget(SearchButton);
    auto* head = new QGridLayout;
    auto put = [&](int r, int c, const char* caption, QWidget* w) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        head->addWidget(w, r, c * 2 + 1);
    };
    put(0, 0, "单    号：", RzEdit1);
    put(0, 1, "日    期：", RzDateTimeEdit1);
    head->addWidget(new QLabel(QStringLiteral("供货单位："), this), 0, 4);
    head->addLayout(supplier, 0, 5);
    put(0, 3, "往来余额：", Label21);
    put(1, 0, "供货地址：", FlatDBEdit1);
    put(1, 1, "联系方式：", FlatDBEdit2);
    put(1, 2, "联 系 人：", FlatDBEdit3);
    put(1, 3, "收货仓库：", FlatComboBox2);
    put(2, 0, "付款方式：", FlatComboBox6);
    put(2, 1, "经 手 人：", FlatComboBox5);
    head->addWidget(NoteLabel, 2, 4);
    head->addWidget(FlatComboBox4, 2, 5);
    put(2, 3, "摘    要：", edit1);

    // Supplier search panel.
    SearchKehu = new QWidget(this);
    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    for (const char* f : {"客户编号", "客户名称", "客户地址", "联系人", "联系方式", "客户备注"})
        ADOQuery1->addField(QString::fromUtf8(f), QMetaType::QString);
    DBGridEh2 = new DataGrid(SearchKehu);
    GridFit::follow(*DBGridEh2);  // cut texts take the spare width
    DBGridEh2->setModel(ADOQuery1);
    DBGridEh2->setCaption(0, QStringLiteral("单位编号"));
    DBGridEh2->setCaption(1, QStringLiteral("单位名称"));
    DBGridEh2->setCaption(2, QStringLiteral("单位地址"));
    SearchClose = new QPushButton(QStringLiteral("关闭(&C)"), SearchKehu);
    SearchNew = new QPushButton(QStringLiteral("新增供应商"), SearchKehu);
    SearchRefresh = new QPushButton(QStringLiteral("刷 新"), SearchKehu);
    SearchAll = new QPushButton(QStringLiteral("全 部"), SearchKehu);
    auto* sb = new QHBoxLayout;
    for (QPushButton* b : {SearchClose, SearchNew, SearchRefresh, SearchAll}) sb->addWidget(b);
    sb->addStretch();
    auto* sv = new QVBoxLayout(SearchKehu);
    sv->addWidget(DBGridEh2, 1);
    sv->addLayout(sb);
    SearchKehu->hide();

    // Lines.
    MemTableEh1 = new PurchaseLines(this);
    Purchase::defineLineTable(*MemTableEh1, {[] { return Form1().state().hasRight(3); },
                                             [] { return Form1().state().opt.OptFourDecimals; }});
    MemTableEh1->setPostHook([this](MemTable& t, int row) { checkLine(t, row); });
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setModel(MemTableEh1);
    const std::pair<const char*, const char*> captions[] = {
        {"pinming", "品名"},      {"guige", "规格"},         {"leibie", "商品类别"},   {"danwei", "单位"},
        {"tiaoma", "条码"},       {"yanse", "颜色"},         {"chima", "尺码"},        {"pici", "批次"},
        {"scjinjia", "上次进价"}, {"jinjia", "进货原价"},    {"shijia", "进货实价"},   {"shuliang", "数量"},
        {"xiaoji", "进价小计"},   {"danjia", "销售单价"},    {"pifajia", "批发价"},    {"huiyuanjia", "会员价"},
        {"SPbeizhu", "商品备注"}, {"beizhu", "备注行"},      {"Beizhu2", "备注行二"},  {"pinpai", "品牌"},
        {"fzshuliang", "辅助数量"}, {"fandian", "返点"},     {"c1", "自定义1"},        {"c2", "自定义2"},
        {"c3", "自定义3"},        {"Xuhao", "序号"},         {"junjia", "进货均价"}};
    for (const auto& [f, c] : captions) DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromUtf8(f)), QString::fromUtf8(c));
    for (const char* f : {"leibie", "pici", "jinjia", "pifajia", "huiyuanjia", "SPbeizhu", "Beizhu2", "pinpai", "fandian",
                          "c1", "c2", "c3", "Xuhao", "zjma", "fzdanwei", "fzxishu", "ID", "kcshuliang", "gybianhao",
                          "jinhuodanhao", "zhibao", "junjia", "guoqidate"})
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);
    for (const char* f : {"商品编号", "pinming", "guige", "leibie", "danwei", "tiaoma", "scjinjia", "jinjia", "SPbeizhu",
                          "pinpai", "zjma", "xiaoji", "Xuhao"})
        DBGridEh1->setColumnReadOnly(DBGridEh1->columnIndex(QString::fromUtf8(f)), true);
    // Typed numbers are checked before they reach the line: a text that is no number, or out of
    // range, is told and stays in its cell until corrected.
    auto* checked = new CheckedCellDelegate(DBGridEh1->view(), [this](const QModelIndex& i, const QString& text) {
        if (!i.isValid()) return QString();
        const int row = DBGridEh1->sourceRow(i.row());
        return Purchase::cellRefusal(MemTableEh1->rowMap(row), DBGridEh1->fieldName(i.column()),
                                     DBGridEh1->caption(i.column()), text);
    });
    for (const char* f : {"shijia", "shuliang", "danjia", "pifajia", "huiyuanjia", "fandian", "fzshuliang"})
        DBGridEh1->view()->setItemDelegateForColumn(DBGridEh1->columnIndex(QString::fromUtf8(f)), checked);
    DBGridEh1->setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
    DBGridEh1->setFooter(DBGridEh1->columnIndex(QStringLiteral("shuliang")), DataGrid::Footer::Sum);
    DBGridEh1->setFooter(DBGridEh1->columnIndex(QStringLiteral("xiaoji")), DataGrid::Footer::Sum);

    // Commands.
    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TJinHuoDan::*slot)()) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(caption));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    ToolButton6 = tool("新建商品", &TJinHuoDan::ToolButton6Click);
    ToolButton6->setToolTip(QStringLiteral("点击这里创建一个新的商品，然后就添加到进货单。"));
    ToolButton2 = tool("清空(&C)", &TJinHuoDan::ToolButton2Click);
    ToolButton9 = tool("添加(&A)", &TJinHuoDan::ToolButton9Click);
    ToolButton8 = tool("删除(&D)", &TJinHuoDan::ToolButton8Click);
    ToolButton8->setToolTip(QStringLiteral("删除所选行"));
    ToolButton3 = tool("打印(&P)", &TJinHuoDan::ToolButton3Click);
    ToolButton1 = tool("预览(&V)", &TJinHuoDan::ToolButton1Click);
    ToolButton5 = tool("导入文本", &TJinHuoDan::ToolButton5Click);
    ToolButton10 = tool("所选退货", &TJinHuoDan::ToolButton10Click);
    bar->addWidget(new QLabel(QStringLiteral("  打印格式："), this));
    bar->addWidget(ComboBox1);

    PopupMenu1 = new QMenu(this);
    auto item = [&](const char* caption, void (TJinHuoDan::*slot)()) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(caption));
        if (slot) connect(a, &QAction::triggered, this, slot);
        return a;
    };
    N1 = item("查看所选商品资料", &TJinHuoDan::N1Click);
    N2 = item("列表商品售价按公式计算", &TJinHuoDan::N2Click);
    N3 = item("所选商品进货历史记录", &TJinHuoDan::N3Click);
    N4 = item("修改进货实价的小计(分摊)", &TJinHuoDan::N4Click);
    N5 = item("复制最后一行数据粘贴到下一行", &TJinHuoDan::N5Click);
    N6 = item("全部数量改为和第一行一样", &TJinHuoDan::N6Click);
    N7 = item("全部批次改为", &TJinHuoDan::N7Click);
    N8 = item("粘贴EXCEL数据", &TJinHuoDan::N8Click);
    N9 = item("导出到EXCEL", &TJinHuoDan::N9Click);
    N10 = item("取消", nullptr);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    SpeedButton1 = new QPushButton(QStringLiteral("确  定(&S)"), this);
    FlatButton1 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    auto* money = new QHBoxLayout;
    auto addMoney = [&](const char* caption, QWidget* w) {
        money->addWidget(new QLabel(QString::fromUtf8(caption), this));
        money->addWidget(w);
    };
    addMoney("条码录入：", RzButtonEdit2);
    addMoney("运    费：", DBNumberEditEh2);
    addMoney("优惠金额：", RzNumericEdit2);
    addMoney("已付金额：", DBNumberEditEh1);
    addMoney("本次总额：", RzNumericEdit1);
    money->addWidget(RzCheckBox1);
    money->addWidget(SpeedButton1);
    money->addWidget(FlatButton1);
    auto* hints = new QHBoxLayout;
    hints->addWidget(Panel7);
    hints->addWidget(Panel8);
    hints->addWidget(new QLabel(QStringLiteral("提示:有多种单位的商品，使用最小单位来进货会更方便。"), this));
    hints->addStretch();

    auto* v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addLayout(head);
    v->addWidget(SearchKehu);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(money);
    v->addLayout(hints);
    WindowFit::fit(this, 1000, 640);

    connect(SpeedButton1, &QPushButton::clicked, this, &TJinHuoDan::SpeedButton1Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TJinHuoDan::FlatButton1Click);
    connect(SearchButton, &QToolButton::clicked, this, &TJinHuoDan::FlatComboBox1ButtonClick);
    connect(FlatComboBox1, &QLineEdit::returnPressed, this, &TJinHuoDan::FlatComboBox1ButtonClick);
    // Every key typed into the name forgets the chosen supplier.
    connect(FlatComboBox1, &QLineEdit::textEdited, this, [this] { FlatComboBox3.clear(); });
    connect(SearchClose, &QPushButton::clicked, this, [this] {
        SearchKehu->hide();
        RzButtonEdit2->setFocus();
    });
    connect(SearchNew, &QPushButton::clicked, this, &TJinHuoDan::NewSupplierClick);
    connect(SearchRefresh, &QPushButton::clicked, this, [this] {
        FlatComboBox1->setText(lastSearch_);
        FlatComboBox1ButtonClick();
    });
    connect(SearchAll, &QPushButton::clicked, this, [this] {
        FlatComboBox1->clear();
        FlatComboBox3.clear();
        FlatComboBox1ButtonClick();
    });
    connect(DBGridEh2->view(), &QAbstractItemView::doubleClicked, this, &TJinHuoDan::DBGridEh2DblClick);
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, &TJinHuoDan::BarcodeEnter);
    connect(RzEdit1, &QLineEdit::textEdited, this, [this] { numberMarked_ = true; });
    connect(RzEdit1, &QLineEdit::editingFinished, this, &TJinHuoDan::NumberLeft);
    connect(RzNumericEdit2, &QLineEdit::textChanged, this, &TJinHuoDan::DiscountChanged);
    connect(DBGridEh1, &DataGrid::rowsChanged, this, &TJinHuoDan::linesChanged);
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, &TJinHuoDan::loadVariantLists);
    // A double-click on the code or name (cells that are not typed into) or on an empty list opens the picker.
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        const QString f = DBGridEh1->fieldName(i.column());
        if (MemTableEh1->isEmpty() || !i.isValid() || f == QStringLiteral("商品编号") || f == QStringLiteral("pinming"))
            ToolButton9Click();
    });
    hintTimer_ = new QTimer(this);
    hintTimer_->setSingleShot(true);
    hintTimer_->setInterval(300);
    connect(hintTimer_, &QTimer::timeout, this, [this] {
        if (!Form1().state().opt.OptNoGridHints && FlatComboBox1->text().isEmpty() && isVisible())
            QToolTip::showText(mapToGlobal(QPoint(190, 130)),
                               QStringLiteral("提示：点击这里可选择一个供货商。\r还可在这里输入部分供应商名称\r或手机号后按回车键自动查询。")
                                   .replace(QStringLiteral("\r"), QStringLiteral("\n")),
                               this, {}, 5000);
    });
    // The program ending while an order is open leaves no reserved number behind.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible() && SpeedButton1->isEnabled())
            ClearEmptyDan(Db::main(), kTable, kMarker, Form1().state().CurrentUser);
    });
    for (QWidget* w : {static_cast<QWidget*>(RzDateTimeEdit1), static_cast<QWidget*>(DBNumberEditEh1),
                       static_cast<QWidget*>(RzNumericEdit2), static_cast<QWidget*>(RzButtonEdit2),
                       static_cast<QWidget*>(DBGridEh2->view()), static_cast<QWidget*>(DBGridEh1->view())})
        w->installEventFilter(this);
}

// ---- Showing -------------------------------------------------------------------------------------

void TJinHuoDan::ShowWith(const QVariantMap& args) {
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    takeArgs(args);
}

void TJinHuoDan::takeArgs(const QVariantMap& args) {
    const QString code = args.value(QStringLiteral("商品编号")).toString().trimmed();
    if (!code.isEmpty()) {
        const Purchase::ProductList products = Purchase::findProducts(Db::main(), code, true);
        if (!products.isEmpty()) {
            const QList<Row> variants = Purchase::variantsOf(Db::main(), code);
            if (variants.isEmpty())
                Purchase::appendLine(*MemTableEh1, products.first(), {});
            else
                for (const Row& v : variants) Purchase::appendLine(*MemTableEh1, products.first(), v);
        }
    }
    QStringList refused;
    for (const QVariant& l : args.value(QStringLiteral("lines")).toList()) {
        QVariantMap row = l.toMap();
        if (!row.contains(QStringLiteral("gybianhao"))) row.insert(QStringLiteral("gybianhao"), QStringLiteral("0"));
        MemTableEh1->appendByFieldName(row, &refused);
    }
    if (!refused.isEmpty())
        Msg::warn(QStringLiteral("以下内容格式不正确，没有添加：") + refused.join(QStringLiteral("、")));
    recalcTotal();
}

void TJinHuoDan::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
    RzButtonEdit2->setFocus();
}

void TJinHuoDan::FormShow() {
    MainState& s = Form1().state();
    auto cap = [this](const char* field, const QString& caption) {
        if (!caption.isEmpty()) DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromUtf8(field)), caption);
    };
    cap("danjia", s.RetailPriceCaption);
    cap("pifajia", s.WholesalePriceCaption);
    cap("huiyuanjia", s.MemberPriceCaption);
    cap("pinming", s.NameCaption);
    cap("guige", s.SpecCaption);
    cap("SPbeizhu", s.RemarkCaption);
    cap("pici", s.BatchCaption);
    cap("pinpai", s.BrandCaption);
    cap("yanse", s.ColourCaption);
    cap("chima", s.SizeCaption);
    cap("tiaoma", s.BarcodeCaption);
    cap("Beizhu2", s.Remark2Caption);
    cap("c1", s.PurchaseField1Caption);
    cap("c2", s.PurchaseField2Caption);
    cap("c3", s.PurchaseField3Caption);
    ToolButton3->setEnabled(s.hasRight(4));
    N9->setEnabled(s.hasRight(4));
    DBGridEh1->restoreLayout(QStringLiteral("jinhuo2"));
    // Without permission 3 the costs stay out of sight.
    costHidden_ = !s.hasRight(3);
    for (const char* f : {"shijia", "jinjia", "scjinjia"})
        if (costHidden_) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);
    if (!costHidden_) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("shijia")), true);
    if (s.opt.OptHideColourSize) {
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("yanse")), false);
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("chima")), false);
    }
    if (s.opt.OptHideBatch) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("pici")), false);

    fill(FlatComboBox2, s.warehouses.items, s.UserDepartment);
    fill(FlatComboBox5, s.salesmen.items, s.salesmen.text);
    fill(FlatComboBox6, s.accounts.items, s.accounts.text);
    fill(FlatComboBox4, s.purchaseNotes.items, s.purchaseNotes.text);
    fill(edit1, s.purchaseSummaries.items, s.purchaseSummaries.text);
    NoteLabel->setText((s.NoteCaption.isEmpty() ? QStringLiteral("附加说明") : s.NoteCaption) + QStringLiteral("："));
    FlatComboBox2->setEnabled(s.hasRight(13));

    RzDateTimeEdit1->setDate(Clock::today());
    reserveNumber();

    QStringList templates;
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + kTemplates + QLatin1Char('/'), QStringLiteral(".fr3")))
        templates << QFileInfo(f).fileName();
    fill(ComboBox1, templates, s.PurchaseDocTemplate.isEmpty() ? QStringLiteral("进货单-简单.fr3") : s.PurchaseDocTemplate);
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("beizhu")), pickList(QStringLiteral("进货单备注行")));
    hintTimer_->start();
    try {
        if (!Db::main().exists(QStringLiteral("SELECT 1 FROM 商品表 LIMIT 1")))
            Msg::info(QStringLiteral("商品表中还没有商品，请先【新建商品】再点击【添加】按钮。"));
    } catch (const DbError&) {
    }
}

void TJinHuoDan::reserveNumber() {
    const MainState& s = Form1().state();
    Q_UNUSED(s);
    settingNumber_ = true;
    if (auto n = Makenewdanhao(Db::main(), kTable, RzDateTimeEdit1->date(), kMarker, QStringLiteral("日期"), numberUser()))
        RzEdit1->setText(*n);
    numberMarked_ = false;
    settingNumber_ = false;
}

void TJinHuoDan::closeEvent(QCloseEvent* e) {
    pasting_ = false;
    ClearEmptyDan(Db::main(), kTable, kMarker, Form1().state().CurrentUser);
    DBGridEh1->saveLayout(QStringLiteral("jinhuo2"));
    QWidget::closeEvent(e);
}

// ---- Number and date -------------------------------------------------------------------------------

void TJinHuoDan::NumberLeft() {
    if (!numberMarked_ || settingNumber_) return;
    numberMarked_ = false;
    const QString typed = RzEdit1->text().trimmed();
    const Db& db = Db::main();
    const QString user = Form1().state().CurrentUser;
    try {
        // A number a stored document (or another user's reservation) carries is never taken again.
        if (typed.isEmpty() ||
            db.exists(QStringLiteral("SELECT 1 FROM 采购明细表 WHERE 单号 = :n AND (运费 IS NOT NULL OR 操作员 <> :u)"),
                      {{"n", typed}, {"u", user}})) {
            Msg::warn(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return;
        }
        Db::Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM 采购明细表 WHERE 运费 IS NULL AND 操作员 = :u"), {{"u", user}});
        db.exec(QStringLiteral("INSERT INTO 采购明细表(日期,单号,操作员) VALUES(:d,:n,:u)"),
                {{"d", RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"))}, {"n", typed}, {"u", user}});
        tx.commit();
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
    }
}

void TJinHuoDan::DateLeft() { reserveNumber(); }

// ---- Supplier ------------------------------------------------------------------------------------

void TJinHuoDan::FlatComboBox1ButtonClick() {
    SearchKehu->show();
    lastSearch_ = FlatComboBox1->text();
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
        DBGridEh2->view()->setFocus();
    }
}

void TJinHuoDan::DBGridEh2DblClick() {
    if (ADOQuery1->isEmpty()) return;
    int r = DBGridEh2->currentRow();
    r = r < 0 ? 0 : DBGridEh2->sourceRow(r);
    FlatComboBox1->setText(ADOQuery1->value(r, QStringLiteral("客户名称")).toString());
    FlatDBEdit1->setText(ADOQuery1->value(r, QStringLiteral("客户地址")).toString());
    FlatDBEdit2->setText(ADOQuery1->value(r, QStringLiteral("联系方式")).toString());
    FlatDBEdit3->setText(ADOQuery1->value(r, QStringLiteral("联系人")).toString());
    FlatComboBox3 = ADOQuery1->value(r, QStringLiteral("客户编号")).toString();
    try {
        Label21->setText(Purchase::balanceText(Db::main(), FlatComboBox3));
    } catch (const DbError& e) {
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
    if (!Form1().state().hasRight(29)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    if (!WindowRegistry::open(QStringLiteral("TKehu_ADD"), {{QStringLiteral("FlatComboBox8"), QStringLiteral("供应商")}}))
        Msg::info(QStringLiteral("该功能在本程序中还不能使用。"));
}

// ---- Lines ---------------------------------------------------------------------------------------

void TJinHuoDan::checkLine(MemTable& t, int row) {
    // The line table takes quantities from -99999 to 99999999; another keeps the line's last one.
    const QVariant q = t.value(row, QStringLiteral("shuliang"));
    if (!q.isNull() && (q.toDouble() < Purchase::kMinQuantity || q.toDouble() > Purchase::kMaxQuantity)) {
        Msg::warn(Purchase::cellRefusal({}, QStringLiteral("shuliang"), {}, QString::number(q.toDouble(), 'g', 15)));
        t.setValue(row, QStringLiteral("shuliang"), row < lastQty_.size() ? lastQty_.at(row) : QVariant());
    }
    const MainState& s = Form1().state();
    Purchase::LineCheckContext ctx;
    ctx.priceFormula = s.opt.OptPurchasePriceFormula;
    ctx.retailFormula = s.RetailPriceFormula;
    ctx.wholesaleFormula = s.WholesalePriceFormula;
    ctx.memberFormula = s.MemberPriceFormula;
    ctx.mayReadCost = s.hasRight(3);
    ctx.pasting = pasting_;
    ctx.auxTyped = static_cast<PurchaseLines&>(t).editedField == QLatin1String("fzshuliang");
    ctx.supplierCode = FlatComboBox3;
    try {
        Purchase::checkLine(Db::main(), t, row, ctx);
    } catch (const DbError&) {
        // the last cost is a hint; the line stands without it
    }
    while (lastQty_.size() <= row) lastQty_ << QVariant();
    lastQty_[row] = t.value(row, QStringLiteral("shuliang"));
}

void TJinHuoDan::linesChanged() { recalcTotal(); }

void TJinHuoDan::loadVariantLists() {
    const int r = DBGridEh1->currentRow();
    QStringList colours, sizes;
    if (r >= 0) {
        const int row = DBGridEh1->sourceRow(r);
        const QString code = MemTableEh1->value(row, QStringLiteral("商品编号")).toString();
        const QString colour = MemTableEh1->value(row, QStringLiteral("yanse")).toString();
        try {
            for (const QVariant& v : Db::main().column(QStringLiteral("SELECT 颜色 FROM 颜色尺码表 WHERE 商品编号 = :c ORDER BY 编号"),
                                                       {{"c", code}}))
                colours << v.toString();
            for (const QVariant& v : Db::main().column(
                     QStringLiteral("SELECT 尺码 FROM 颜色尺码表 WHERE 商品编号 = :c AND 颜色 = :y ORDER BY 编号"),
                     {{"c", code}, {"y", colour}}))
                if (!v.toString().trimmed().isEmpty()) sizes << v.toString();
        } catch (const DbError&) {
        }
    }
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("yanse")), colours.isEmpty() ? QStringList{QString()} : colours);
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("chima")), sizes.isEmpty() ? QStringList{QString()} : sizes);
}

double TJinHuoDan::total() const { return DbValue::money(gross_ - boxValue(RzNumericEdit2)); }

void TJinHuoDan::recalcTotal() {
    // From the lines themselves: hidden subtotals still count.
    gross_ = Purchase::grossSum(*MemTableEh1, Form1().state().opt.OptFourDecimals);
    RzNumericEdit1->setText(amount(total()));
    DBGridEh1->refreshFooter();
}

void TJinHuoDan::DiscountChanged() {
    const QString t = RzNumericEdit2->text().trimmed();
    if (t.isEmpty() || t == QStringLiteral("￥") || boxValue(RzNumericEdit2) < 0) return;
    RzNumericEdit1->setText(amount(total()));
    if (boxValue(DBNumberEditEh1) > 0) DBNumberEditEh1->setText(amount(total()));
}

void TJinHuoDan::PaidLeft() {
    Panel7->hide();
    if (total() < 0 && boxValue(DBNumberEditEh1) > 0) DBNumberEditEh1->setText(amount(-boxValue(DBNumberEditEh1)));
}

void TJinHuoDan::PaidDblClick() { DBNumberEditEh1->setText(amount(total())); }

void TJinHuoDan::ToolButton9Click() {
    Jinhuo_SelectProduct().mode = Purchase::AddMode::Plain;
    Jinhuo_SelectProduct().ShowFor(this, MemTableEh1);
}

void TJinHuoDan::ToolButton8Click() {
    const int r = DBGridEh1->currentRow();
    if (r < 0 || MemTableEh1->isEmpty()) return;
    const int row = DBGridEh1->sourceRow(r);
    MemTableEh1->removeAt(row);
    if (row < lastQty_.size()) lastQty_.removeAt(row);
    recalcTotal();
}

void TJinHuoDan::ToolButton10Click() {
    const int r = DBGridEh1->currentRow();
    if (r >= 0) {
        const int row = DBGridEh1->sourceRow(r);
        MemTableEh1->setValue(row, QStringLiteral("shuliang"), -1.0);
        MemTableEh1->post(row);
        recalcTotal();
    }
    RzButtonEdit2->setFocus();
}

void TJinHuoDan::ToolButton6Click() {
    const MainState& s = Form1().state();
    if (s.warehouses.items.isEmpty()) {
        Msg::info(QStringLiteral("请先创建一个仓库，目前软件系统没仓库，无法进行下一步操作!"));
        return;
    }
    if (!s.hasRight(9)) {
        Msg::info(QStringLiteral("您没有新建商品权限!"));
        return;
    }
    if (!WindowRegistry::open(QStringLiteral("TAdd_product_Form")))
        Msg::info(QStringLiteral("该功能在本程序中还不能使用。"));
}

void TJinHuoDan::BarcodeEnter() {
    const MainState& s = Form1().state();
    QString x = RzButtonEdit2->text();
    if (x.trimmed().isEmpty()) {
        ToolButton9Click();
        return;
    }
    if (s.opt.OptBarcodeTruncate8 && x.size() > 8) {
        x = x.left(8);
        RzButtonEdit2->setText(x);
    }
    if (s.opt.OptBarcodeQtyMode && qtyPending_) {
        if (!Is_Number(x)) {
            Msg::info(QStringLiteral("第二次输入的数量必须为数字。"));
            return;
        }
        if (MemTableEh1->isEmpty()) return;
        bool ok = false;
        const double q = x.trimmed().toDouble(&ok);
        if (!ok) {
            Msg::info(QStringLiteral("第二次输入的数量必须为数字。"));
            return;
        }
        const int last = MemTableEh1->count() - 1;
        MemTableEh1->setValue(last, QStringLiteral("shuliang"), q);
        MemTableEh1->post(last);
        recalcTotal();
        RzButtonEdit2->clear();
        qtyPending_ = false;
        return;
    }
    Purchase::EntryResult r = Purchase::EntryResult::OpenPicker;
    try {
        r = Purchase::enterBarcode(Db::main(), *MemTableEh1, x);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，无法查询商品。\n") + e.message());
        return;
    }
    if (r == Purchase::EntryResult::NoVariants)
        Msg::info(QStringLiteral("商品资料里面没有颜色条码资料，不能添加，请修改商品档案。"));
    if (r == Purchase::EntryResult::OpenPicker) {
        TJinhuo_SelectProduct& p = Jinhuo_SelectProduct();
        p.FlatComboBox4->setText(x);
        p.mode = Purchase::AddMode::Plain;
        p.ShowFor(this, MemTableEh1);
        p.FlatButton7Click();
    }
    recalcTotal();
    if (!MemTableEh1->isEmpty()) DBGridEh1->setCurrentRow(MemTableEh1->count() - 1);
    RzButtonEdit2->clear();
    if (s.opt.OptBarcodeQtyMode) {
        qtyPending_ = true;
        RzButtonEdit2->setText(QStringLiteral("1"));
        RzButtonEdit2->selectAll();
    }
}

// ---- Clear, cancel --------------------------------------------------------------------------------

void TJinHuoDan::ToolButton2Click() {
    reserveNumber();
    DBNumberEditEh2->setText(QStringLiteral("0"));
    RzButtonEdit2->clear();
    qtyPending_ = false;
    MemTableEh1->clear();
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
    ToolButton2Click();
    close();
}

// ---- Save ------------------------------------------------------------------------------------------

Purchase::Header TJinHuoDan::header() const {
    Purchase::Header h;
    h.number = RzEdit1->text().trimmed();
    h.date = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.supplierName = FlatComboBox1->text();
    h.supplierCode = FlatComboBox3;
    h.balanceText = Label21->text();
    h.address = FlatDBEdit1->text();
    h.phone = FlatDBEdit2->text();
    h.contact = FlatDBEdit3->text();
    h.handler = FlatComboBox5->currentText();
    h.warehouse = FlatComboBox2->currentText();
    h.account = FlatComboBox6->currentText();
    h.note = FlatComboBox4->currentText();
    h.summary = edit1->currentText();
    h.freightText = DBNumberEditEh2->text();
    h.totalText = RzNumericEdit1->text();
    h.paidText = DBNumberEditEh1->text();
    h.discountText = RzNumericEdit2->text();
    h.freight = boxValue(DBNumberEditEh2);
    h.discount = boxValue(RzNumericEdit2);
    h.paid = boxValue(DBNumberEditEh1);
    h.total = total();
    h.valid = RzCheckBox1->isChecked();
    return h;
}

void TJinHuoDan::SpeedButton1Click() {
    if (!SpeedButton1->isEnabled()) return;
    recalcTotal();
    SearchKehu->hide();
    const MainState& s = Form1().state();
    const Db& db = Db::main();
    Purchase::Header h = header();
    bool focusName = false;
    const QString refusal = Purchase::headerRefusal(h, &focusName);
    if (!refusal.isEmpty()) {
        Msg::info(refusal);
        if (focusName) FlatComboBox1->setFocus();
        return;
    }
    QList<QVariantMap> lines;
    for (int r = 0; r < MemTableEh1->count(); ++r) lines << MemTableEh1->rowMap(r);
    if (lines.isEmpty() && !Msg::okCancel(QStringLiteral("商品列表为空,是否忽略?"))) return;
    const Purchase::LineReview review = Purchase::reviewLines(lines, s.opt.OptNoLossWarning);
    for (const QString& w : review.warnings) Msg::info(w);
    if (!review.refusal.isEmpty()) {
        Msg::info(review.refusal);
        return;
    }
    try {
        bool registerSupplier = false;
        if (Purchase::needsRegistration(db, h.supplierName)) {
            if (!Msg::yes(QStringLiteral("是否自动创建并保存此往来供应商资料？"))) return;
            registerSupplier = true;
        }
        if (!Purchase::numberReserved(db, h.number)) {
            Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return;
        }
        const double B = h.balanceText.trimmed().toDouble();
        if (B < 0 && h.total < 0 &&
            Msg::ask(QStringLiteral("注意：该供应商有欠款，请注意【已付金额】的填写。\r\r"
                                    "如果不退款，请把【已付金额】填为0，如果是部分退款，有以下两种情况\r\r"
                                    "一：【本次总额】大于【欠款余额】时，【已付金额】应等于【本次总额】减去【欠款余额】。\r\r"
                                    "二：【本次总额】小于【欠款余额】时，即客户欠款大于本单据的金额，不需要退款，【已付金额】应该为0"),
                     QStringLiteral("注意"), Msg::Buttons::OkCancel, Msg::Icon::Warning) == Msg::Answer::Cancel)
            return;
        if (!Msg::okCancel(QStringLiteral("供应商：") + h.supplierName + QStringLiteral("，已付金额为：") +
                           DBNumberEditEh1->text() + QStringLiteral("，本次总额为：") + RzNumericEdit1->text() +
                           QStringLiteral("，请确认，单据将保存在[进货明细]。")))
            return;

        Purchase::SaveContext ctx;
        ctx.user = s.CurrentUser;
        ctx.department = s.UserDepartment;
        ctx.retailCaption = s.RetailPriceCaption;
        ctx.stockUpper = s.StockUpperLimit;
        ctx.stockLower = s.StockLowerLimit;
        ctx.keepsPrices = s.opt.OptPurchaseKeepsPrices;
        ctx.codeDigits = s.CustomerCodeDigits.toInt();
        ctx.codeBase = s.ProductCodeBase.toLongLong();
        SpeedButton1->setEnabled(false);
        const Purchase::SaveResult res = Purchase::save(db, h, lines, ctx, registerSupplier);
        SpeedButton1->setEnabled(true);
        if (res.status == Purchase::SaveStatus::NumberLost) {
            Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return;
        }
        FlatComboBox3 = res.supplierCode;
    } catch (const DbError& e) {
        // Nothing was written: the window stays as it was and can save again.
        SpeedButton1->setEnabled(true);
        Msg::error(dbErrorText(e));
        return;
    }
    if (s.opt.OptAutoPrint) ToolButton3Click();
    Msg::info(QStringLiteral("操作完成!"));
    ToolButton2Click();
}

// ---- Printing ------------------------------------------------------------------------------------

QVariantMap TJinHuoDan::printValues() const {
    const MainState& s = Form1().state();
    return Purchase::printVariables(header(), {s.CompanyName, s.CompanyUrl, s.CompanyPhone, s.CurrentUser});
}

void TJinHuoDan::ToolButton3Click() {
    recalcTotal();
    Report::Document doc = Report::Document::open(kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    const QVariantMap values = printValues();
    doc.setVariables([values](const QString& name) { return values.value(name); });
    Report::PrintOptions o;
    o.askPrinter = Form1().state().opt.OptAskPrinter;
    doc.print(o);
}

void TJinHuoDan::ToolButton1Click() {
    recalcTotal();
    Report::Document doc = Report::Document::open(kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    const QVariantMap values = printValues();
    doc.setVariables([values](const QString& name) { return values.value(name); });
    // The preview's own print button asks the same permission as 打印.
    doc.preview(this, QStringLiteral("打印预览"), Form1().state().hasRight(4));
}

// ---- Text import -----------------------------------------------------------------------------------

void TJinHuoDan::ToolButton5Click() {
    const QString path = Msg::openFile(QStringLiteral("请选择文本文件，格式为：条码+TAB键+数量。"),
                                       appDir() + QStringLiteral("/data"), QStringLiteral("*.txt|*.txt"));
    if (path.isEmpty()) return;
    bool ok = false;
    const QStringList fileLines = Gbk::readLines(path, &ok);
    if (!ok) {
        Msg::warn(QStringLiteral("无法读取文件：") + path);
        return;
    }
    ToolButton2Click();
    QStringList bad;
    int n = 0;
    for (const QString& raw : fileLines) {
        ++n;
        if (raw.trimmed().isEmpty()) continue;
        const Purchase::ImportLine l = Purchase::parseImportLine(raw);
        if (l.barcode.isEmpty()) {
            bad << QString::number(n);
            continue;
        }
        // The barcode entry's lookup: a barcode, or a keyword that finds exactly one product.
        // The quantity goes to the line this file line added, or adds to the line it found.
        double q = 0;
        if (!l.quantity.isEmpty()) {
            bool qok = false;
            q = l.quantity.toDouble(&qok);
            if (!qok) {
                bad << QString::number(n);
                continue;
            }
        }
        int row = -1;
        double had = 0;
        Purchase::EntryResult r = Purchase::EntryResult::OpenPicker;
        try {
            const int lines = MemTableEh1->count();
            r = Purchase::enterBarcode(Db::main(), *MemTableEh1, l.barcode, &row);
            // A line found again was raised by one: the file's quantity adds to what it held.
            if (row >= 0 && row < lines) had = MemTableEh1->value(row, QStringLiteral("shuliang")).toDouble() - 1;
        } catch (const DbError& e) {
            Msg::error(QStringLiteral("数据库操作失败，导入停止。\n") + e.message());
            break;
        }
        if (r != Purchase::EntryResult::Added || row < 0) {
            bad << QString::number(n);
            continue;
        }
        if (!l.quantity.isEmpty()) {
            MemTableEh1->setValue(row, QStringLiteral("shuliang"), DbValue::money(had + q));
            MemTableEh1->post(row);
        }
    }
    recalcTotal();
    qtyPending_ = false;
    if (!bad.isEmpty())
        Msg::warn(QStringLiteral("以下行的条码没有找到或格式不正确，没有导入：第") + bad.join(QStringLiteral("、")) +
                  QStringLiteral("行。"));
}

// ---- Grid menu ------------------------------------------------------------------------------------

void TJinHuoDan::N1Click() {
    if (!Form1().state().hasRight(4)) {
        Msg::info(QStringLiteral("抱歉，您没有商品档案权限！"));
        return;
    }
    const int r = DBGridEh1->currentRow();
    if (MemTableEh1->isEmpty()) return;
    const QString code = MemTableEh1->value(r < 0 ? 0 : DBGridEh1->sourceRow(r), QStringLiteral("商品编号")).toString();
    // The archive fills its code box, searches and opens the product.
    if (!WindowRegistry::open(QStringLiteral("TJiaGeForm"), {{QStringLiteral("商品编号"), code}}))
        Msg::info(QStringLiteral("该功能在本程序中还不能使用。"));
}

void TJinHuoDan::N2Click() {
    const MainState& s = Form1().state();
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const double cost = MemTableEh1->value(r, QStringLiteral("shijia")).toDouble();
        if (auto v = Purchase::applyFormula(s.WholesalePriceFormula, cost)) MemTableEh1->setValue(r, QStringLiteral("pifajia"), *v);
        if (auto v = Purchase::applyFormula(s.MemberPriceFormula, cost)) MemTableEh1->setValue(r, QStringLiteral("huiyuanjia"), *v);
        MemTableEh1->post(r);
    }
    if (!MemTableEh1->isEmpty()) DBGridEh1->setCurrentRow(0);
}

void TJinHuoDan::N3Click() {
    if (!Form1().state().hasRight(11)) {
        Msg::info(QStringLiteral("您没有11权限!"));
        return;
    }
    const int r = DBGridEh1->currentRow();
    if (MemTableEh1->isEmpty()) return;
    const QString code = MemTableEh1->value(r < 0 ? 0 : DBGridEh1->sourceRow(r), QStringLiteral("商品编号")).toString();
    TShowSQLTable& w = ShowSQLTable();
    if (w.windowState() & Qt::WindowMinimized) w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
    const bool wasOpen = w.isVisible();
    w.ShowQuery(QStringLiteral(" 进货单进货历史查询：") + code,
                QStringLiteral("SELECT 单号, 短日期, 商名, 商品编号, 品名, 规格, 颜色, 尺码, 批次, 条码, 单位, 数量, 实价 AS 进价 "
                               "FROM 采购明细记录表 WHERE 有效 <> 0 AND 商品编号 = :code COLLATE NOCASE ORDER BY 编号"),
                {{"code", code}});
    if (wasOpen) w.FormShow();
}

void TJinHuoDan::N4Click() {
    const int r = DBGridEh1->currentRow();
    if (r < 0) return;
    const auto text = Msg::input(QStringLiteral("请输入小计总额"), QStringLiteral("如：100，") + QString(12, QLatin1Char(' ')));
    if (!text || text->trimmed().isEmpty()) return;
    const int row = DBGridEh1->sourceRow(r);
    const double qty = MemTableEh1->value(row, QStringLiteral("shuliang")).toDouble();
    bool ok = false;
    const double sum = text->trimmed().toDouble(&ok);
    // A quantity of 0 cannot share a subtotal: nothing changes.
    if (!ok || qty == 0) {
        Msg::info(QStringLiteral("数量为0或小计总额不是数字，无法分摊。"));
        return;
    }
    MemTableEh1->setValue(row, QStringLiteral("shijia"), std::round(sum / qty * 100.0) / 100.0);
    MemTableEh1->post(row);
    recalcTotal();
}

void TJinHuoDan::N5Click() {
    if (MemTableEh1->isEmpty()) return;
    const int last = MemTableEh1->count() - 1;
    QVariantMap row;
    for (const char* f : {"商品编号", "pinming", "guige", "shuliang", "tiaoma", "yanse", "chima", "pici", "danjia", "danwei",
                          "jinjia", "shijia", "zjma", "leibie", "pinpai", "beizhu", "fzdanwei", "fzxishu", "fandian", "pifajia",
                          "huiyuanjia"})
        row.insert(QString::fromUtf8(f), MemTableEh1->value(last, QString::fromUtf8(f)));
    MemTableEh1->appendByFieldName(row);
    recalcTotal();
}

void TJinHuoDan::N6Click() {
    if (MemTableEh1->isEmpty()) return;
    const QVariant q = MemTableEh1->value(0, QStringLiteral("shuliang"));
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("shuliang"), q);
        MemTableEh1->post(r);
    }
    recalcTotal();
}

void TJinHuoDan::N7Click() {
    const auto text = Msg::input(QStringLiteral("请输入批次号"),
                                 QStringLiteral("如：20130101则列表商品的批次全部都是这个，") + QString(11, QLatin1Char(' ')));
    if (!text || text->trimmed().isEmpty()) return;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("pici"), *text);
        MemTableEh1->post(r);
    }
    if (!MemTableEh1->isEmpty()) DBGridEh1->setCurrentRow(0);
}

bool TJinHuoDan::pasteText(const QString& text) {
    pasting_ = true;
    const bool ok = DBGridEh1->pasteText(text);
    pasting_ = false;
    recalcTotal();
    return ok;
}

void TJinHuoDan::N8Click() {
    pasting_ = true;
    DBGridEh1->pasteFromClipboard();
    pasting_ = false;
    recalcTotal();
}

void TJinHuoDan::N9Click() {
    if (!Form1().state().hasRight(4)) return;
    ExportGrid(*DBGridEh1, QStringLiteral("进货单") + RzEdit1->text());
}

// ---- Keys and focus --------------------------------------------------------------------------------

bool TJinHuoDan::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == RzButtonEdit2 && t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            SpeedButton1Click();
            return true;
        }
    }
    if (watched == RzDateTimeEdit1 && t == QEvent::FocusOut) DateLeft();
    if (watched == DBNumberEditEh1) {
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
            DBGridEh2DblClick();
            return true;
        }
    }
    if (watched == DBGridEh1->view() && t == QEvent::FocusIn) SearchKehu->hide();
    return QWidget::eventFilter(watched, event);
}
