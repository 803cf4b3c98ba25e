/*
 * Assembles the purchase order window and wires it up, all in one constructor. The input boxes,
 * the supplier search panel, the line grid, the toolbar, the grid menu and the money row are
 * created first, then laid out, and last connected to handlers of the same class. The grid edits
 * MemTableEh1: a typed number first passes the cell check, a posted row runs checkLine through the
 * table's post hook, and the grid's rowsChanged signal leads to recalcTotal. Supplier search has
 * its own read-only table and a panel that starts hidden.
 */
#include "backoffice/purchasing/jinhuodan.h"
#include "backoffice/purchasing/jinhuodan_parts.h"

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


using namespace JinHuoDanParts;

// The order of the blocks counts: layouts and connections use the pointers directly, so each
// widget has to exist before the block that places or connects it. Widgets get the window or
// SearchKehu as parent, so Qt deletes them along with the window and no destructor has to.
TJinHuoDan::TJinHuoDan() {
    setWindowTitle(QStringLiteral("新建进货单"));
    RzEdit1 = new QLineEdit(this);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    // A plain line edit for the supplier's name. The code that belongs to the name is kept apart,
    // in the string FlatComboBox3, so changing one by code does not change the other.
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
    // The amount boxes are text boxes that start at "0"; their numbers are read back through
    // boxValue and written through amount.
    DBNumberEditEh2 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit2 = new QLineEdit(QStringLiteral("0"), this);
    DBNumberEditEh1 = new QLineEdit(QStringLiteral("0"), this);
    DBNumberEditEh1->setToolTip(QStringLiteral("付款金额大于本次总额会自动预存"));
    RzNumericEdit1 = new QLineEdit(QStringLiteral("0"), this);
    // Not typed into, because recalcTotal and DiscountChanged overwrite this box with the computed
    // total.
    RzNumericEdit1->setReadOnly(true);
    RzButtonEdit2 = new QLineEdit(this);
    RzButtonEdit2->setToolTip(
        QStringLiteral("请在这里扫描条码，或者这里输入部分品名或者其他信息，输入后按回车键，软件会自动查询。"));
    RzCheckBox1 = new QCheckBox(QStringLiteral("有效"), this);
    RzCheckBox1->setChecked(true);
    ComboBox1 = listBox(this);
    ComboBox1->setMinimumWidth(170);
    // Both hints start hidden. Panel7 is hidden again by PaidLeft, when the paid amount is left.
    Panel7 = new QLabel(QStringLiteral("提示：0表示不退款"), this);
    Panel7->hide();
    Panel8 = new QLabel(QStringLiteral("提示：表示从本次总额减少的金额"), this);
    Panel8->hide();
    NoteLabel = new QLabel(QStringLiteral("附加说明："), this);

    auto* supplier = new QHBoxLayout;
    supplier->addWidget(FlatComboBox1, 1);
    supplier->addWidget(SearchButton);
    auto* head = new QGridLayout;
    // Each logical column takes two grid columns, the caption at c * 2 and the box at c * 2 + 1; c
    // = 3 therefore lands in grid columns 6 and 7. The captions are narrow UTF-8 literals, which
    // is why they go through fromUtf8.
    auto put = [&](int r, int c, const char* caption, QWidget* w) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        head->addWidget(w, r, c * 2 + 1);
    };
    put(0, 0, "单    号：", RzEdit1);
    put(0, 1, "日    期：", RzDateTimeEdit1);
    // Logical column 2 placed by hand, in grid columns 4 and 5: the field is a layout of box and
    // button, and put takes only a single widget.
    head->addWidget(new QLabel(QStringLiteral("供货单位："), this), 0, 4);
    head->addLayout(supplier, 0, 5);
    put(0, 3, "往来余额：", Label21);
    put(1, 0, "供货地址：", FlatDBEdit1);
    put(1, 1, "联系方式：", FlatDBEdit2);
    put(1, 2, "联 系 人：", FlatDBEdit3);
    put(1, 3, "收货仓库：", FlatComboBox2);
    put(2, 0, "付款方式：", FlatComboBox6);
    put(2, 1, "经 手 人：", FlatComboBox5);
    // Placed by hand because put would create an unnamed label, while this one is a member that
    // other code can reach. Row 2, grid columns 4 and 5 is the slot that put(2, 2, ...) would
    // fill.
    head->addWidget(NoteLabel, 2, 4);
    head->addWidget(FlatComboBox4, 2, 5);
    put(2, 3, "摘    要：", edit1);

    // Supplier search panel.
    SearchKehu = new QWidget(this);
    // An in-memory table that holds the suppliers found. It belongs to the window, not to the
    // panel that shows it.
    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    // The first three fields get their headings by position below, so a field inserted ahead of
    // them would shift the headings 单位编号, 单位名称 and 单位地址 onto the wrong columns.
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
    // The cost right and the four-decimals option are passed as functions, not as values, so they
    // can be asked at the time of use instead of being fixed when the window is built. The fields
    // have to be defined before the grid's columns are looked up by name below.
    Purchase::defineLineTable(*MemTableEh1, {[] { return Form1().state().hasRight(3); },
                                             [] { return Form1().state().opt.OptFourDecimals; }});
    // Handlers that set a value by code and then call post go through the same checkLine as cells
    // typed in the grid. A setValue without a post does not ask for that check.
    MemTableEh1->setPostHook([this](MemTable& t, int row) { checkLine(t, row); });
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setModel(MemTableEh1);
    // Headings are tied to field names, so the order of the fields in the line table can change
    // without touching this list. Note the two cost columns: jinjia is the original price and
    // shijia the price actually paid, which N4Click and N2Click work with.
    const std::pair<const char*, const char*> captions[] = {
        {"pinming", "品名"},      {"guige", "规格"},         {"leibie", "商品类别"},   {"danwei", "单位"},
        {"tiaoma", "条码"},       {"yanse", "颜色"},         {"chima", "尺码"},        {"pici", "批次"},
        {"scjinjia", "上次进价"}, {"jinjia", "进货原价"},    {"shijia", "进货实价"},   {"shuliang", "数量"},
        {"xiaoji", "进价小计"},   {"danjia", "销售单价"},    {"pifajia", "批发价"},    {"huiyuanjia", "会员价"},
        {"SPbeizhu", "商品备注"}, {"beizhu", "备注行"},      {"Beizhu2", "备注行二"},  {"pinpai", "品牌"},
        {"fzshuliang", "辅助数量"}, {"fandian", "返点"},     {"c1", "自定义1"},        {"c2", "自定义2"},
        {"c3", "自定义3"},        {"Xuhao", "序号"},         {"junjia", "进货均价"}};
    for (const auto& [f, c] : captions) DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromUtf8(f)), QString::fromUtf8(c));
    // Hiding concerns the view only. The fields stay in the table and are still written: N7Click
    // fills pici, N2Click fills pifajia and huiyuanjia, and N5Click copies several of the others.
    for (const char* f : {"leibie", "pici", "jinjia", "pifajia", "huiyuanjia", "SPbeizhu", "Beizhu2", "pinpai", "fandian",
                          "c1", "c2", "c3", "Xuhao", "zjma", "fzdanwei", "fzxishu", "ID", "kcshuliang", "gybianhao",
                          "jinhuodanhao", "zhibao", "junjia", "guoqidate"})
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);
    // Locked against typing. A wanted subtotal in xiaoji is entered through N4Click instead, which
    // turns it into a unit price in shijia.
    for (const char* f : {"商品编号", "pinming", "guige", "leibie", "danwei", "tiaoma", "scjinjia", "jinjia", "SPbeizhu",
                          "pinpai", "zjma", "xiaoji", "Xuhao"})
        DBGridEh1->setColumnReadOnly(DBGridEh1->columnIndex(QString::fromUtf8(f)), true);
    // Typed numbers are checked before they reach the line: a text that is no number, or out of
    // range, is told and stays in its cell until corrected.
    auto* checked = new CheckedCellDelegate(DBGridEh1->view(), [this](const QModelIndex& i, const QString& text) {
        // The returned text is the refusal shown to the user, so an empty string lets the input
        // through; without a valid cell there is nothing to check.
        if (!i.isValid()) return QString();
        // The grid may show the rows in another order than the table holds them. Without this
        // translation the check would be given the values of a different line.
        const int row = DBGridEh1->sourceRow(i.row());
        return Purchase::cellRefusal(MemTableEh1->rowMap(row), DBGridEh1->fieldName(i.column()),
                                     DBGridEh1->caption(i.column()), text);
    });
    // One delegate object serves all of these columns; it finds the field and the heading for its
    // message from the cell's column. A numeric column added to the grid needs an entry here to
    // get the same check.
    for (const char* f : {"shijia", "shuliang", "danjia", "pifajia", "huiyuanjia", "fandian", "fzshuliang"})
        DBGridEh1->view()->setItemDelegateForColumn(DBGridEh1->columnIndex(QString::fromUtf8(f)), checked);
    // The sums below stand in the footer beside this caption; recalcTotal calls refreshFooter to
    // bring them up to date after changes made by code.
    DBGridEh1->setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
    DBGridEh1->setFooter(DBGridEh1->columnIndex(QStringLiteral("shuliang")), DataGrid::Footer::Sum);
    DBGridEh1->setFooter(DBGridEh1->columnIndex(QStringLiteral("xiaoji")), DataGrid::Footer::Sum);

    // Commands.
    auto* bar = new QToolBar(this);
    // Creates a button, puts it at the end of the bar and connects it, so the order of the calls
    // below is the order on the screen. The & in a caption makes the next letter its Alt shortcut.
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
    // A null slot gives an entry without a connection. N10 (取消) uses this: choosing it just closes
    // the menu.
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
    // The signal comes only under the CustomContextMenu policy. For a scrolling view its position
    // is relative to the viewport, so it is mapped from there; mapped from the view itself, the
    // menu would open shifted by the size of the headers.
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

    // The search panel sits between header and lines, so showing it pushes the grid down instead
    // of covering it. The grid has the only stretch factor here and takes the height that is left.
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
    // Enter in the box and the button beside it run the same search.
    connect(FlatComboBox1, &QLineEdit::returnPressed, this, &TJinHuoDan::FlatComboBox1ButtonClick);
    // Every key typed into the name forgets the chosen supplier.
    connect(FlatComboBox1, &QLineEdit::textEdited, this, [this] { FlatComboBox3.clear(); });
    // Closing the panel puts the cursor in the barcode box, so scanning can go on without a click.
    connect(SearchClose, &QPushButton::clicked, this, [this] {
        SearchKehu->hide();
        RzButtonEdit2->setFocus();
    });
    connect(SearchNew, &QPushButton::clicked, this, &TJinHuoDan::NewSupplierClick);
    connect(SearchRefresh, &QPushButton::clicked, this, [this] {
        // Repeats the search with the text kept in lastSearch_, whatever the box holds now.
        // setText does not emit textEdited, so this leaves the chosen supplier's code alone.
        FlatComboBox1->setText(lastSearch_);
        FlatComboBox1ButtonClick();
    });
    connect(SearchAll, &QPushButton::clicked, this, [this] {
        // clear() called from code does not emit textEdited either, so the supplier's code has to
        // be forgotten explicitly on the next line; otherwise an empty name would keep the old
        // code.
        FlatComboBox1->clear();
        FlatComboBox3.clear();
        FlatComboBox1ButtonClick();
    });
    connect(DBGridEh2->view(), &QAbstractItemView::doubleClicked, this, &TJinHuoDan::DBGridEh2DblClick);
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, &TJinHuoDan::BarcodeEnter);
    // textEdited comes from the user's typing and not from setText, so a number put in by the
    // program does not count as marked.
    connect(RzEdit1, &QLineEdit::textEdited, this, [this] { numberMarked_ = true; });
    connect(RzEdit1, &QLineEdit::editingFinished, this, &TJinHuoDan::NumberLeft);
    // textChanged, unlike textEdited, also fires when the program sets the discount, so the total
    // follows in both cases.
    connect(RzNumericEdit2, &QLineEdit::textChanged, this, &TJinHuoDan::DiscountChanged);
    connect(DBGridEh1, &DataGrid::rowsChanged, this, &TJinHuoDan::linesChanged);
    // Colours and sizes belong to the product on the line, so the two drop-downs are loaded again
    // each time another line becomes current.
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, &TJinHuoDan::loadVariantLists);
    // A double-click on the code or name (cells that are not typed into) or on an empty list opens the picker.
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        const QString f = DBGridEh1->fieldName(i.column());
        if (MemTableEh1->isEmpty() || !i.isValid() || f == QStringLiteral("商品编号") || f == QStringLiteral("pinming"))
            ToolButton9Click();
    });
    // One shot, 300 ms after it is started. The conditions are tested when it fires, not when it
    // starts, so the hint is dropped if a supplier was entered or the window hidden in the
    // meantime.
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
        // Both conditions must hold: with the window hidden, or the save button disabled, nothing
        // is cleared on exit.
        if (isVisible() && SpeedButton1->isEnabled())
            ClearEmptyDan(Db::main(), kTable, kMarker, Form1().state().CurrentUser);
    });
    // The grids are watched through their inner views, not the DataGrid around them, because the
    // view is the widget that receives the events. The casts give the braced list a single element
    // type; without them the loop does not compile.
    for (QWidget* w : {static_cast<QWidget*>(RzDateTimeEdit1), static_cast<QWidget*>(DBNumberEditEh1),
                       static_cast<QWidget*>(RzNumericEdit2), static_cast<QWidget*>(RzButtonEdit2),
                       static_cast<QWidget*>(DBGridEh2->view()), static_cast<QWidget*>(DBGridEh1->view())})
        w->installEventFilter(this);
}

