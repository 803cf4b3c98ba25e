/*
 * Builds the sales order window: the boxes, the command bar, the line table with its grid, the
 * customer search panel and the menus, and then connects them to the handlers. The line table does
 * most of the work: its calculated fields give the subtotals, its post hook runs beforePost, and
 * its change signals lead to recompute, which writes the total box. The flag writing_ is shared
 * with the pricing methods and holds recompute back while they change many cells. Order matters
 * here, because the grid looks its columns up by field name and so needs the fields and the model
 * in place first.
 */
#include "backoffice/core/linegrid.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_dan_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/chooserservice.h"
#include "backoffice/sales/sales_selectpro.h"
#include "common/documents/salespricing.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/documents/salescheck.h"
#include "common/partners.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/report.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"

using SalesPricing::shortText;
using namespace SalesDanParts;

// Creates the child widgets and fills the public pointers, so the other methods can use the
// pointers without null checks. Qt parents own the widgets, the tables and the menus, and nothing
// here needs deleting by hand.
TSales_Dan::TSales_Dan() {
    setWindowTitle(QStringLiteral("新建销售单"));
    WindowFit::fit(this, 1100, 680);

    // ---- header ----
    RzEdit1 = new QLineEdit(this);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    RzButtonEdit1 = new QLineEdit(this);
    RzButtonEdit1->setToolTip(QStringLiteral("提示:输入关键字后请按回车键。"));
    auto* customerButton = new QToolButton(this);
    customerButton->setText(QStringLiteral("…"));
    // Hidden for good as far as this constructor goes: it carries a value, not a display. Typing
    // in RzButtonEdit1 empties it, so the value can't outlive the customer name it was set with.
    Label9 = new QLabel(this);
    Label9->hide();
    FlatEdit1 = new QLineEdit(this);
    FlatEdit2 = new QLineEdit(this);
    FlatDBEdit3 = new QLineEdit(this);
    FlatDBEdit3->setObjectName(QStringLiteral("FlatDBEdit3"));
    FlatComboBox2 = box(this, false);
    FlatComboBox2->setObjectName(QStringLiteral("FlatComboBox2"));
    Label6 = new QLabel(QStringLiteral("0"), this);
    Label1 = new QLabel(QStringLiteral("0"), this);
    JiaLabel = new QLabel(this);
    JiaLabel->setObjectName(QStringLiteral("JiaLabel"));
    RzNumericEdit1 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit2 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit2->setToolTip(QStringLiteral("提示：表示优惠给客户的总额"));
    text2 = new QLineEdit(QStringLiteral("0"), this);
    text2->setToolTip(QStringLiteral("付款金额大于本次总额会自动预存"));
    DBNumberEditEh2 = new QLineEdit(QStringLiteral("0"), this);
    // The overall discount is a factor, and 1 means full price. dozhekou lifts a smaller entry to
    // the minimum discount before it uses it.
    FlatEdit4 = new QLineEdit(QStringLiteral("1"), this);
    FlatEdit4->setObjectName(QStringLiteral("FlatEdit4"));
    FlatEdit4->setToolTip(QStringLiteral("更改后按回车键"));
    RzButtonEdit2 = new QLineEdit(this);
    RzButtonEdit2->setToolTip(QStringLiteral("请输入商品编号后回车，或者直接用条码枪扫描商品条码，相同条码或助记码的会弹出提示。"));
    FlatComboBox5 = box(this);
    FlatComboBox4 = box(this);
    edit1 = box(this);
    FlatComboBox6 = box(this, false);
    RzComboBox1 = box(this);
    RzComboBox1->setToolTip(QStringLiteral(" 提示：即发货方式或运输方式"));
    RzCheckBox1 = new QCheckBox(QStringLiteral("有效"), this);
    RzCheckBox1->setChecked(true);
    ComboBox1 = box(this, false);
    Panel7 = new QLabel(QStringLiteral("提示：0表示不退款给客户"), this);
    // Shown by paidEntered when the total is negative, and hidden again by paidLeft.
    Panel7->hide();

    auto* g = new QGridLayout;
    // Places a caption and its widget as one pair. Pair c takes the grid columns c * 2 and c * 2 +
    // 1, so pair 3 lands in columns 6 and 7. The captions are UTF-8 literals, hence fromUtf8.
    auto cell = [&](int r, int c, const char* caption, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        g->addWidget(w, r, c * 2 + 1);
    };
    auto* customerRow = new QHBoxLayout;
    customerRow->setContentsMargins(0, 0, 0, 0);
    customerRow->addWidget(RzButtonEdit1, 1);
    customerRow->addWidget(customerButton);
    // cell() takes a single widget, so the customer box and its search button are wrapped in one.
    auto* customerCell = new QWidget(this);
    customerCell->setLayout(customerRow);
    cell(0, 0, "单    号：", RzEdit1);
    cell(0, 1, "日    期：", RzDateTimeEdit1);
    cell(0, 2, "购货单位：", customerCell);
    cell(0, 3, "发货仓库：", FlatComboBox2);
    cell(1, 0, "购货地址：", FlatEdit1);
    cell(1, 1, "联系方式：", FlatEdit2);
    cell(1, 2, "联 系 人：", FlatDBEdit3);
    cell(1, 3, "往来余额：", Label6);
    cell(2, 0, "业 务 员：", FlatComboBox5);
    cell(2, 1, "付款方式：", FlatComboBox6);
    cell(2, 2, "发运方式：", RzComboBox1);
    cell(2, 3, "积分：", Label1);
    cell(3, 0, "附加说明：", FlatComboBox4);
    cell(3, 1, "摘    要：", edit1);
    cell(3, 2, "打印格式：", ComboBox1);
    cell(3, 3, "价格类型：", JiaLabel);
    cell(4, 0, "条码录入：", RzButtonEdit2);
    cell(4, 1, "总折：", FlatEdit4);
    cell(4, 2, "运费：", DBNumberEditEh2);
    // Placed directly, without a caption: column 6 is where the caption of pair 3 would stand.
    // Panel7 one row below spans columns 6 and 7, the whole width of that pair.
    g->addWidget(RzCheckBox1, 4, 6);
    cell(5, 0, "本次总额：￥", RzNumericEdit1);
    cell(5, 1, "优惠金额：", RzNumericEdit2);
    cell(5, 2, "已付金额：", text2);
    g->addWidget(Panel7, 5, 6, 1, 2);

    // ---- commands ----
    auto tool = [this](const QString& caption) {
        auto* b = new QToolButton(this);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    ToolButton2 = tool(QStringLiteral("清空(&C)"));
    ToolButton1 = tool(QStringLiteral("添加(&A)"));
    ToolButton3 = tool(QStringLiteral("删除(&D)"));
    ToolButton4 = tool(QStringLiteral("打印(&P)"));
    ToolButton5 = tool(QStringLiteral("转进货单"));
    // Connected here and not in the wiring block at the end. A second connect there would run the
    // slot twice for one click.
    connect(ToolButton5, &QToolButton::clicked, this, &TSales_Dan::ToolButton5Click);
    ToolButton6 = tool(QStringLiteral("销售提示"));
    ToolButton7 = tool(QStringLiteral("退货换货"));
    // These three get no text in the constructor. Their clicks call usePrice with 0, 1 and 2.
    ToolButton8 = tool({});
    ToolButton9 = tool({});
    ToolButton10 = tool({});
    ToolButton11 = tool(QStringLiteral("使用上次单价(F5)"));
    SpeedButton1 = new QPushButton(QStringLiteral("确  定(&S)"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    PrintMenu = new QMenu(this);
    N_print = PrintMenu->addAction(QStringLiteral("打印此单(&P)"), this, &TSales_Dan::printOrder);
    N_preview = PrintMenu->addAction(QStringLiteral("打印预览(&D)"), this, &TSales_Dan::previewOrder);
    N_import = PrintMenu->addAction(QStringLiteral("导入文本"), this, [this] { importText(false); });
    N_importComma = PrintMenu->addAction(QStringLiteral("导入文本(逗号间隔)"), this, [this] { importText(true); });
    ToolButton4->setMenu(PrintMenu);
    // With MenuButtonPopup the button has two parts: a click on the button itself prints the
    // order, and the arrow beside it opens PrintMenu.
    ToolButton4->setPopupMode(QToolButton::MenuButtonPopup);

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ToolButton2, ToolButton1, ToolButton3, ToolButton4, ToolButton5,
                                                      ToolButton6, ToolButton7, ToolButton8, ToolButton9, ToolButton10,
                                                      ToolButton11})
        bar->addWidget(w);
    // The stretch takes the spare width, which pushes the save and cancel buttons to the right end
    // of the bar.
    bar->addStretch();
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);

    // ---- lines ----
    MemTableEh1 = new SalesLines(this);
    // The field names added below are the keys the pricing methods pass to value() and setValue()
    // as plain strings. The compiler doesn't check them, so a renamed field has to be changed in
    // each of those places too.
    MemTable* t = MemTableEh1;
    const auto S = QMetaType::QString;
    const auto D = QMetaType::Double;
    const auto B = QMetaType::Bool;
    // Makes the function behind a calculated subtotal: the named price field times shuliang. An
    // empty result, not 0, is returned while the line is incomplete, so a half-filled line shows a
    // blank cell. costOnly marks the purchase-price subtotal, which is restricted by right 3.
    auto calc = [this](const char* priceField, bool costOnly) {
        const QString f = QString::fromUtf8(priceField);
        // The returned function lives on in the table after calc has gone, so f and costOnly are
        // captured by value. Capturing them by reference would leave it reading dead variables.
        return [this, f, costOnly](const MemTable& m, int r) -> QVariant {
            const QVariant price = m.value(r, f), qty = m.value(r, QStringLiteral("shuliang"));
            // shijia is tested whichever price field is asked for, so the wholesale and member
            // subtotals stay blank too until the line has a selling price.
            if (m.value(r, QStringLiteral("shijia")).isNull() || qty.isNull() || price.isNull()) return {};
            // Right 3 decides whether cost figures count. Without it jinjiaxiaoji is empty on each
            // line, and so its footer sum shows no cost either. With it, the line also needs a
            // jinjia before a subtotal appears.
            const bool cost = state().hasRight(3);
            if (cost && m.value(r, QStringLiteral("jinjia")).isNull()) return {};
            if (costOnly && !cost) return {};
            // The four-decimals option reaches the selling subtotals alone; for the cost subtotal
            // the flag is false whatever the option says.
            return SalesPricing::subtotal(price.toDouble(), qty.toDouble(), !costOnly && state().opt.OptFourDecimals);
        };
    };
    t->addField(QStringLiteral("商品编号"), S, 55);
    t->addField(QStringLiteral("pinming"), S, 55);
    t->addField(QStringLiteral("cangku"), S, 55);
    // Worked out from the row position and not stored, so the numbers close up after a line is
    // removed: row 0 shows 1, row 1 shows 2.
    t->addCalcField(QStringLiteral("Xuhao"), S, [](const MemTable&, int r) { return QString::number(r + 1); });
    t->addField(QStringLiteral("guige"), S, 55);
    t->addField(QStringLiteral("danwei"), S, 33);
    t->addField(QStringLiteral("tiaoma"), S, 50);
    t->addField(QStringLiteral("yanse"), S, 55);
    t->addField(QStringLiteral("pici"), S, 55);
    t->addField(QStringLiteral("chima"), S, 55);
    t->addField(QStringLiteral("scdanjia"), D);
    t->addField(QStringLiteral("scdate"), S, 55);
    t->addField(QStringLiteral("shijia"), D);
    t->addField(QStringLiteral("shuliang"), D);
    t->addField(QStringLiteral("zhekou"), D);
    t->addField(QStringLiteral("beizhu"), S, 200);
    t->addField(QStringLiteral("Beizhu2"), S, 55);
    // This is the subtotal lineSum adds up, so the order total rests on shijia and shuliang.
    t->addCalcField(QStringLiteral("xiaoji"), D, calc("shijia", false));
    // Multiplies danjia, not yuanjia. usePrice and retailForCurrent write danjia together with
    // shijia, while listPriceTo changes shijia and yuanjia and leaves danjia as it was.
    t->addCalcField(QStringLiteral("yuanxiaoji"), D, calc("danjia", false));
    t->addField(QStringLiteral("pinpai"), S, 50);
    t->addField(QStringLiteral("tejia"), B);
    t->addField(QStringLiteral("bujifen"), B);
    t->addField(QStringLiteral("SPbeizhu"), S, 50);
    t->addField(QStringLiteral("leibie"), S, 55);
    t->addField(QStringLiteral("yuanjia"), D);
    t->addField(QStringLiteral("pifajia"), D);
    t->addField(QStringLiteral("huiyuanjia"), D);
    t->addField(QStringLiteral("danjia"), D);
    t->addCalcField(QStringLiteral("pifaxiaoji"), D, calc("pifajia", false));
    t->addCalcField(QStringLiteral("huiyuanxiaoji"), D, calc("huiyuanjia", false));
    // Text, not a number, because it holds mixed units such as 2箱1瓶. beforePost turns a typed
    // value into shuliang and then writes this field again from shuliang.
    t->addField(QStringLiteral("fzshuliang"), S, 55);
    t->addField(QStringLiteral("kcshuliang"), D);
    t->addField(QStringLiteral("fandian"), D);
    t->addField(QStringLiteral("jinjia"), D);
    t->addCalcField(QStringLiteral("jinjiaxiaoji"), D, calc("jinjia", true));
    t->addField(QStringLiteral("ID"), QMetaType::Int);
    t->addField(QStringLiteral("zjma"), S, 50);
    t->addField(QStringLiteral("diaoyong"), B);
    t->addField(QStringLiteral("fzdanwei"), S, 55);
    t->addField(QStringLiteral("fzxishu"), D);
    t->addField(QStringLiteral("jinhuodanhao"), S, 55);
    t->addField(QStringLiteral("gybianhao"), S, 55);
    t->addField(QStringLiteral("SHday"), QMetaType::Int);
    t->addField(QStringLiteral("posted"), B);  // the line's first post has run (its last price looked up)
    // Posting a row runs beforePost, which brings price, discount and quantities into line with
    // each other. Code that sets cells directly therefore has to call post(row) afterwards, as the
    // pricing methods do.
    t->setPostHook([this](MemTable& m, int r) { beforePost(m, r); });

    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    // The model is set after the last addField and before the first columnIndex call, since
    // captions, visibility, read-only state and footers below are found by field name.
    DBGridEh1->setModel(MemTableEh1);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setToolTip(QStringLiteral("蓝色列 表示 可以更改"));
    LineGrid::markSalesEditable(*DBGridEh1);
    static const char* captions[][2] = {
        {"商品编号", "商品编号"}, {"pinming", "品名"}, {"cangku", "仓库"}, {"Xuhao", "序号"}, {"guige", "规格"},
        {"danwei", "单位"}, {"tiaoma", "条码"}, {"yanse", "颜色"}, {"pici", "批次"}, {"chima", "尺码"},
        {"scdanjia", "上次单价"}, {"scdate", "上次日期"}, {"shijia", "销售实价"}, {"shuliang", "数量"},
        {"zhekou", "折扣"}, {"beizhu", "备注行"}, {"Beizhu2", "备注行二"}, {"xiaoji", "小计"},
        {"yuanxiaoji", "原价小计"}, {"pinpai", "品牌"}, {"tejia", "特价"}, {"bujifen", "不积分"},
        {"SPbeizhu", "商品备注"}, {"leibie", "商品类别"}, {"yuanjia", "原价"}, {"pifajia", "批发价"},
        {"huiyuanjia", "会员价"}, {"danjia", "单价"}, {"pifaxiaoji", "批发价小计"}, {"huiyuanxiaoji", "会员价小计"},
        {"fzshuliang", "辅助数量"}, {"kcshuliang", "库存数"}, {"fandian", "返点"}, {"jinjia", "最新进价"},
        {"jinjiaxiaoji", "进价小计"}};
    for (const auto& c : captions) DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromUtf8(c[0])), QString::fromUtf8(c[1]));
    // Hiding affects the display alone. beforePost still reads yuanjia, jinjia, tejia and diaoyong
    // from these columns, and posted remembers whether the last-price lookup has run, so the
    // fields must stay in the table.
    static const char* hidden[] = {"cangku", "Xuhao", "pici", "scdate", "zhekou", "Beizhu2", "yuanxiaoji", "pinpai",
                                   "tejia", "bujifen", "SPbeizhu", "leibie", "yuanjia", "pifajia", "huiyuanjia",
                                   "danjia", "pifaxiaoji", "huiyuanxiaoji", "kcshuliang", "fandian", "jinjia",
                                   "jinjiaxiaoji", "ID", "zjma", "diaoyong", "fzdanwei", "fzxishu", "jinhuodanhao",
                                   "gybianhao", "SHday", "posted"};
    for (const char* h : hidden) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(h)), false);
    // A list of what may be typed into: a field added later is read-only until it is named here.
    // zhekou, Beizhu2 and fandian are hidden at first but stay editable if their columns are made
    // visible.
    static const QStringList editable = {"shijia", "shuliang", "zhekou", "beizhu", "fzshuliang", "fandian", "Beizhu2"};
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        if (!editable.contains(DBGridEh1->fieldName(c))) DBGridEh1->setColumnReadOnly(c, true);
    DBGridEh1->setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
    // recompute calls refreshFooter to bring these sums up to date after the lines change.
    for (const char* f : {"shuliang", "xiaoji", "yuanxiaoji", "pifaxiaoji", "huiyuanxiaoji", "jinjiaxiaoji"})
        DBGridEh1->setFooter(DBGridEh1->columnIndex(QString::fromUtf8(f)), DataGrid::Footer::Sum);

    // ---- customer search panel ----
    SearchKehu = new QWidget(this);
    // Children of SearchKehu, so the region box, the grid and the buttons appear and disappear
    // with the panel.
    RzComboBox2 = box(SearchKehu, false);
    customers = new MemTable(this);
    customers->setReadOnly(true);
    DBGridEh2 = new DataGrid(SearchKehu);
    GridFit::follow(*DBGridEh2);  // cut texts take the spare width
    DBGridEh2->setModel(customers);
    auto* all = new QPushButton(QStringLiteral("全 部"), SearchKehu);
    auto* refresh = new QPushButton(QStringLiteral("刷 新"), SearchKehu);
    auto* closeSearch = new QPushButton(QStringLiteral("关闭(&C)"), SearchKehu);
    auto* newCustomer = new QPushButton(QStringLiteral("新增客户"), SearchKehu);
    auto* sv = new QVBoxLayout(SearchKehu);
    auto* sb = new QHBoxLayout;
    sb->addWidget(new QLabel(QStringLiteral("区域："), SearchKehu));
    sb->addWidget(RzComboBox2);
    sb->addWidget(all);
    sb->addWidget(refresh);
    sb->addWidget(newCustomer);
    sb->addStretch();
    sb->addWidget(closeSearch);
    sv->addLayout(sb);
    sv->addWidget(DBGridEh2);
    // A hidden widget takes no room in a Qt layout, so the line grid has the whole height until a
    // customer search shows the panel.
    SearchKehu->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(g);
    // The stretch factors share out the spare height 1 to 3 while the panel is visible: of 400
    // spare pixels about 100 go to the search and 300 to the lines, as far as minimum sizes allow.
    v->addWidget(SearchKehu, 1);
    v->addWidget(DBGridEh1, 3);

    // ---- grid menu ----
    PopupMenu1 = new QMenu(this);
    N_showProduct = PopupMenu1->addAction(QStringLiteral("查看所选商品资料"), this, &TSales_Dan::showProduct);
    PopupMenu1->addAction(QStringLiteral("商品售价查询"), this, [this] { priceQuery(false); });
    PopupMenu1->addAction(QStringLiteral("所选客户商品售价查询"), this, [this] { priceQuery(true); });
    PopupMenu1->addAction(QStringLiteral("修改销售实价的小计(分摊)"), this, &TSales_Dan::splitSubtotal);
    PopupMenu1->addAction(QStringLiteral("数量全部改为第一行的值"), this, &TSales_Dan::firstQuantityToAll);
    N_gridPreview = PopupMenu1->addAction(QStringLiteral("打印预览"), this, &TSales_Dan::previewOrder);
    PopupMenu1->addAction(QStringLiteral("删除所选行(&D)"), this, &TSales_Dan::ToolButton3Click);
    // The order number is read when the menu item is chosen, so the export gets the number as it
    // stands then and not the empty text of construction time.
    N_export = PopupMenu1->addAction(QStringLiteral("导出列表到EXCEL"), this,
                                     [this] { ExportGrid(*DBGridEh1, RzEdit1->text()); });
    PopupMenu1->addAction(QStringLiteral("列表商品使用上次单价"), this, &TSales_Dan::lastPriceToAll);
    PopupMenu1->addAction(QStringLiteral("列表商品实价取整数"), this, &TSales_Dan::wholePrices);
    PopupMenu1->addAction(QStringLiteral("列表商品原价改为会员价"), this, [this] { listPriceTo(2); });
    PopupMenu1->addAction(QStringLiteral("列表商品原价改为批发价"), this, [this] { listPriceTo(1); });
    PopupMenu1->addAction(QStringLiteral("所选商品使用原价"), this, &TSales_Dan::retailForCurrent);
    // Has no handler on purpose of its own: choosing it closes the menu, and nothing else happens.
    PopupMenu1->addAction(QStringLiteral("取消"));
    // The custom policy makes Qt emit the signal instead of handling the click itself. For a
    // scroll area such as a table view the point is relative to the viewport, so it is mapped
    // through viewport(); mapping from the view would shift the menu by the size of the headers.
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    // ---- wiring ----
    connect(ToolButton2, &QToolButton::clicked, this, &TSales_Dan::ToolButton2Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TSales_Dan::ToolButton1Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TSales_Dan::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TSales_Dan::printOrder);
    connect(ToolButton6, &QToolButton::clicked, this, &TSales_Dan::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TSales_Dan::ToolButton7Click);
    // Wrapped in lambdas because clicked carries a bool. Connected directly, usePrice would take
    // that bool as its level, and the three buttons could not be told apart. The import and price
    // menu items are wrapped to pass their own arguments too.
    connect(ToolButton8, &QToolButton::clicked, this, [this] { usePrice(0); });
    connect(ToolButton9, &QToolButton::clicked, this, [this] { usePrice(1); });
    connect(ToolButton10, &QToolButton::clicked, this, [this] { usePrice(2); });
    connect(ToolButton11, &QToolButton::clicked, this, &TSales_Dan::useLastPrice);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, &TSales_Dan::SpeedButton2Click);
    connect(customerButton, &QToolButton::clicked, this, &TSales_Dan::RzButtonEdit1ButtonClick);
    // textEdited fires for typing and not for setText, so a customer filled in by code keeps its
    // Label9 value while a name changed by hand loses it.
    connect(RzButtonEdit1, &QLineEdit::textEdited, this, [this] { Label9->clear(); });
    connect(RzButtonEdit1, &QLineEdit::returnPressed, this, &TSales_Dan::RzButtonEdit1ButtonClick);
    // The search works from the text in the box, so emptying it first is what widens the search;
    // the region filter stays as chosen.
    connect(all, &QPushButton::clicked, this, [this] {
        RzButtonEdit1->clear();
        RzButtonEdit1ButtonClick();
    });
    connect(refresh, &QPushButton::clicked, this, &TSales_Dan::RzButtonEdit1ButtonClick);
    // activated fires when the user picks an entry, not when code changes the selection, so
    // filling the region list starts no search.
    connect(RzComboBox2, &QComboBox::activated, this, &TSales_Dan::RzButtonEdit1ButtonClick);
    connect(closeSearch, &QPushButton::clicked, this, &TSales_Dan::FlatButton2Click);
    connect(newCustomer, &QPushButton::clicked, this, &TSales_Dan::FlatButton3Click);
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, &TSales_Dan::DBGridEh2DblClick);
    // Set by typing alone. A number put in the box with setText leaves the flag as it was, which
    // keeps a typed number apart from one filled in by code.
    connect(RzEdit1, &QLineEdit::textEdited, this, [this] { numberChanged = true; });
    // editingFinished comes on Enter as well as on losing the focus, so numberLeft can run while
    // the cursor is still in the box.
    connect(RzEdit1, &QLineEdit::editingFinished, this, &TSales_Dan::numberLeft);
    connect(RzNumericEdit2, &QLineEdit::textEdited, this, &TSales_Dan::discountAmountChanged);
    // The total follows the lines and the discount: a typed total goes back to them.
    connect(RzNumericEdit1, &QLineEdit::textEdited, this, [this] {
        // With lines of 100 and a discount of 5, typing 90 puts 95 back. setText doesn't emit
        // textEdited, so this can't call itself. While the discount box reads below 0 the typed
        // total is left alone.
        if (num(RzNumericEdit2) >= 0) RzNumericEdit1->setText(shortText(lineSum() - num(RzNumericEdit2)));
    });
    // A visible chooser repeats its search for the newly picked warehouse. The chooser is shared,
    // so DocKind is compared first: one that is open for another kind of document is left alone.
    // hasSales_SelectPro is asked before the accessor is used.
    connect(FlatComboBox2, &QComboBox::activated, this, [this] {
        TSales_SelectPro* c = hasSales_SelectPro() ? &Sales_SelectPro() : nullptr;
        if (c && c->isVisible() && c->DocKind == kKind) c->FlatButton7Click();
    });
    // beforePost and the list-wide price methods set writing_ while they change cells. Without
    // this test each cell they touch would start a full recompute on half-changed lines.
    connect(MemTableEh1, &QAbstractItemModel::dataChanged, this, [this] {
        if (!writing_) recompute();
    });
    // Removing rows doesn't emit dataChanged, so the total needs this second signal.
    connect(MemTableEh1, &QAbstractItemModel::rowsRemoved, this, &TSales_Dan::recompute);
    // The element type is spelled out because the list mixes line edits, a date edit and views,
    // from which the compiler can't deduce one type. The filter sits on the views and not on their
    // viewports: it sees the keys sent to a view, while mouse events go to the viewport.
    for (QWidget* w : std::initializer_list<QWidget*>{RzButtonEdit2, FlatEdit4, text2, RzDateTimeEdit1, DBGridEh1->view(),
                                                      DBGridEh2->view()})
        w->installEventFilter(this);
}

