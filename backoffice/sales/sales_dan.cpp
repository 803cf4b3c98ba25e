#include "backoffice/sales/sales_dan.h"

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
#include "backoffice/sales/salespricing.h"
#include "common/db.h"
#include "common/docnumber.h"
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
#include "platform/windowlife.h"

using SalesPricing::shortText;

namespace {
QPointer<TSales_Dan> g_dan;
const QString kTable = QStringLiteral("销售记录表");
const QString kMarker = QStringLiteral("运费");
const QString kDateColumn = QStringLiteral("日期");
const QString kKind = QStringLiteral("新建销售单");
const QString kTemplates = QStringLiteral("销售单格式");

MainState& state() { return Form1().state(); }

QComboBox* box(QWidget* parent, bool editable = true) {
    auto* b = new QComboBox(parent);
    b->setEditable(editable);
    b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}
void fill(QComboBox* b, const PickList& list) {
    b->clear();
    b->addItems(list.items);
    b->setEditText(list.text);
}
QStringList pickItems(const QString& kind) {
    QStringList out;
    for (const QVariant& v : Db::main().column(QStringLiteral("select 下拉值 from 属性设置表 where 类别 = :k order by rowid"),
                                               {{QStringLiteral("k"), kind}}))
        out << v.toString();
    return out;
}
double number(const QVariant& v) { return v.toDouble(); }
}  // namespace

bool SalesLines::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (index.isValid() && role == Qt::EditRole) editedField = field(index.column()).name;
    const bool ok = MemTable::setData(index, value, role);
    editedField.clear();
    return ok;
}

TSales_Dan& Sales_Dan() { return onceWindow(g_dan); }
bool hasSales_Dan() { return !g_dan.isNull(); }
void destroySales_Dan() { delete g_dan.data(); }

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
    Panel7->hide();

    auto* g = new QGridLayout;
    auto cell = [&](int r, int c, const char* caption, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        g->addWidget(w, r, c * 2 + 1);
    };
    auto* customerRow = new QHBoxLayout;
    customerRow->setContentsMargins(0, 0, 0, 0);
    customerRow->addWidget(RzButtonEdit1, 1);
    customerRow->addWidget(customerButton);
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
    ToolButton6 = tool(QStringLiteral("销售提示"));
    ToolButton7 = tool(QStringLiteral("退货换货"));
    ToolButton8 = tool({});
    ToolButton9 = tool({});
    ToolButton10 = tool({});
    ToolButton11 = tool(QStringLiteral("使用上次单价(F5)"));
    SpeedButton1 = new QPushButton(QStringLiteral("确  定(&S)"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    PrintMenu = new QMenu(this);
    N_print = PrintMenu->addAction(QStringLiteral("打印此单(&P)"), this, &TSales_Dan::printOrder);
    N_preview = PrintMenu->addAction(QStringLiteral("打印预览(&D)"), this, &TSales_Dan::previewOrder);
    // The text imports and 转进货单 are wired with the line import.
    N_import = PrintMenu->addAction(QStringLiteral("导入文本"));
    N_importComma = PrintMenu->addAction(QStringLiteral("导入文本(逗号间隔)"));
    ToolButton4->setMenu(PrintMenu);
    ToolButton4->setPopupMode(QToolButton::MenuButtonPopup);

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ToolButton2, ToolButton1, ToolButton3, ToolButton4, ToolButton5,
                                                      ToolButton6, ToolButton7, ToolButton8, ToolButton9, ToolButton10,
                                                      ToolButton11})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);

    // ---- lines ----
    MemTableEh1 = new SalesLines(this);
    MemTable* t = MemTableEh1;
    const auto S = QMetaType::QString;
    const auto D = QMetaType::Double;
    const auto B = QMetaType::Bool;
    auto calc = [this](const char* priceField, bool costOnly) {
        const QString f = QString::fromUtf8(priceField);
        return [this, f, costOnly](const MemTable& m, int r) -> QVariant {
            const QVariant price = m.value(r, f), qty = m.value(r, QStringLiteral("shuliang"));
            if (m.value(r, QStringLiteral("shijia")).isNull() || qty.isNull() || price.isNull()) return {};
            const bool cost = state().hasRight(3);
            if (cost && m.value(r, QStringLiteral("jinjia")).isNull()) return {};
            if (costOnly && !cost) return {};
            return SalesPricing::subtotal(price.toDouble(), qty.toDouble(), !costOnly && state().opt.OptFourDecimals);
        };
    };
    t->addField(QStringLiteral("商品编号"), S, 55);
    t->addField(QStringLiteral("pinming"), S, 55);
    t->addField(QStringLiteral("cangku"), S, 55);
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
    t->addCalcField(QStringLiteral("xiaoji"), D, calc("shijia", false));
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
    t->setPostHook([this](MemTable& m, int r) { beforePost(m, r); });

    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setModel(MemTableEh1);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setToolTip(QStringLiteral("蓝色列 表示 可以更改"));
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
    static const char* hidden[] = {"cangku", "Xuhao", "pici", "scdate", "zhekou", "Beizhu2", "yuanxiaoji", "pinpai",
                                   "tejia", "bujifen", "SPbeizhu", "leibie", "yuanjia", "pifajia", "huiyuanjia",
                                   "danjia", "pifaxiaoji", "huiyuanxiaoji", "kcshuliang", "fandian", "jinjia",
                                   "jinjiaxiaoji", "ID", "zjma", "diaoyong", "fzdanwei", "fzxishu", "jinhuodanhao",
                                   "gybianhao", "SHday", "posted"};
    for (const char* h : hidden) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(h)), false);
    static const QStringList editable = {"shijia", "shuliang", "zhekou", "beizhu", "fzshuliang", "fandian", "Beizhu2"};
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        if (!editable.contains(DBGridEh1->fieldName(c))) DBGridEh1->setColumnReadOnly(c, true);
    DBGridEh1->setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
    for (const char* f : {"shuliang", "xiaoji", "yuanxiaoji", "pifaxiaoji", "huiyuanxiaoji", "jinjiaxiaoji"})
        DBGridEh1->setFooter(DBGridEh1->columnIndex(QString::fromUtf8(f)), DataGrid::Footer::Sum);

    // ---- customer search panel ----
    SearchKehu = new QWidget(this);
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
    SearchKehu->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(g);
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
    N_export = PopupMenu1->addAction(QStringLiteral("导出列表到EXCEL"), this,
                                     [this] { ExportGrid(*DBGridEh1, RzEdit1->text()); });
    PopupMenu1->addAction(QStringLiteral("列表商品使用上次单价"), this, &TSales_Dan::lastPriceToAll);
    PopupMenu1->addAction(QStringLiteral("列表商品实价取整数"), this, &TSales_Dan::wholePrices);
    PopupMenu1->addAction(QStringLiteral("列表商品原价改为会员价"), this, [this] { listPriceTo(2); });
    PopupMenu1->addAction(QStringLiteral("列表商品原价改为批发价"), this, [this] { listPriceTo(1); });
    PopupMenu1->addAction(QStringLiteral("所选商品使用原价"), this, &TSales_Dan::retailForCurrent);
    PopupMenu1->addAction(QStringLiteral("取消"));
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
    connect(ToolButton8, &QToolButton::clicked, this, [this] { usePrice(0); });
    connect(ToolButton9, &QToolButton::clicked, this, [this] { usePrice(1); });
    connect(ToolButton10, &QToolButton::clicked, this, [this] { usePrice(2); });
    connect(ToolButton11, &QToolButton::clicked, this, &TSales_Dan::useLastPrice);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, &TSales_Dan::SpeedButton2Click);
    connect(customerButton, &QToolButton::clicked, this, &TSales_Dan::RzButtonEdit1ButtonClick);
    connect(RzButtonEdit1, &QLineEdit::textEdited, this, [this] { Label9->clear(); });
    connect(RzButtonEdit1, &QLineEdit::returnPressed, this, &TSales_Dan::RzButtonEdit1ButtonClick);
    connect(all, &QPushButton::clicked, this, [this] {
        RzButtonEdit1->clear();
        RzButtonEdit1ButtonClick();
    });
    connect(refresh, &QPushButton::clicked, this, &TSales_Dan::RzButtonEdit1ButtonClick);
    connect(RzComboBox2, &QComboBox::activated, this, &TSales_Dan::RzButtonEdit1ButtonClick);
    connect(closeSearch, &QPushButton::clicked, this, &TSales_Dan::FlatButton2Click);
    connect(newCustomer, &QPushButton::clicked, this, &TSales_Dan::FlatButton3Click);
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, &TSales_Dan::DBGridEh2DblClick);
    connect(RzEdit1, &QLineEdit::textEdited, this, [this] { numberChanged = true; });
    connect(RzEdit1, &QLineEdit::editingFinished, this, &TSales_Dan::numberLeft);
    connect(RzNumericEdit2, &QLineEdit::textEdited, this, &TSales_Dan::discountAmountChanged);
    // The total follows the lines and the discount: a typed total goes back to them.
    connect(RzNumericEdit1, &QLineEdit::textEdited, this, [this] {
        if (num(RzNumericEdit2) >= 0) RzNumericEdit1->setText(shortText(lineSum() - num(RzNumericEdit2)));
    });
    connect(FlatComboBox2, &QComboBox::activated, this, [this] {
        TSales_SelectPro* c = hasSales_SelectPro() ? &Sales_SelectPro() : nullptr;
        if (c && c->isVisible() && c->DocKind == kKind) c->FlatButton7Click();
    });
    connect(MemTableEh1, &QAbstractItemModel::dataChanged, this, [this] {
        if (!writing_) recompute();
    });
    connect(MemTableEh1, &QAbstractItemModel::rowsRemoved, this, &TSales_Dan::recompute);
    for (QWidget* w : std::initializer_list<QWidget*>{RzButtonEdit2, FlatEdit4, text2, RzDateTimeEdit1, DBGridEh1->view(),
                                                      DBGridEh2->view()})
        w->installEventFilter(this);
}

// ---------------------------------------------------------------- opening, closing, hand-over

void TSales_Dan::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TSales_Dan::FormShow() {
    const MainState& s = state();
    const bool print = s.hasRight(26);
    for (QAction* a : {N_print, N_preview, N_gridPreview, N_export}) a->setEnabled(print);
    ToolButton4->setEnabled(print);
    RzComboBox2->clear();
    RzComboBox2->addItem(QStringLiteral("全部区域"));
    RzComboBox2->addItems(pickItems(QStringLiteral("客户区域")));
    if (RzButtonEdit1->text().trimmed().isEmpty()) JiaLabel->setText(s.RetailPriceCaption);
    ToolButton8->setText(QStringLiteral("使用") + s.RetailPriceCaption + QStringLiteral("(F2)"));
    ToolButton9->setText(QStringLiteral("使用") + s.WholesalePriceCaption + QStringLiteral("(F3)"));
    ToolButton10->setText(QStringLiteral("使用") + s.MemberPriceCaption + QStringLiteral("(F4)"));
    auto caption = [this](const char* field, const QString& text) {
        if (!text.isEmpty()) DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromUtf8(field)), text);
    };
    caption("danjia", s.RetailPriceCaption);
    caption("pifajia", s.WholesalePriceCaption);
    caption("huiyuanjia", s.MemberPriceCaption);
    caption("pinming", s.NameCaption);
    caption("guige", s.SpecCaption);
    caption("SPbeizhu", s.RemarkCaption);
    caption("yanse", s.ColourCaption);
    caption("chima", s.SizeCaption);
    caption("tiaoma", s.BarcodeCaption);
    caption("Beizhu2", s.Remark2Caption);
    caption("pici", s.BatchCaption);
    caption("pinpai", s.BrandCaption);
    DBGridEh1->restoreLayout(QStringLiteral("Dingdan3"));
    DBGridEh2->restoreLayout(QStringLiteral("Dingdankehu"));
    if (s.opt.OptHideColourSize)
        for (const char* f : {"yanse", "chima"}) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);
    if (s.opt.OptHideBatch) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("pici")), false);
    const bool cost = s.hasRight(3);
    for (const char* f : {"jinjia", "jinjiaxiaoji"}) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), cost);
    RzNumericEdit2->setEnabled(s.hasRight(39));
    FlatComboBox2->setEnabled(s.hasRight(38));
    RzDateTimeEdit1->setDate(Clock::today());
    reserveNumber();
    FlatComboBox2->clear();
    FlatComboBox2->addItems(s.warehouses.items);
    FlatComboBox2->setCurrentIndex(FlatComboBox2->findText(s.UserDepartment));
    fill(FlatComboBox5, s.salesmen);
    fill(FlatComboBox6, s.accounts);
    fill(FlatComboBox4, s.salesNotes);
    fill(edit1, s.salesSummaries);
    ComboBox1->clear();
    ComboBox1->addItems(templates());
    ComboBox1->setCurrentIndex(ComboBox1->findText(s.SalesDocTemplate));
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("beizhu")), pickItems(QStringLiteral("销售单备注行")));
    RzComboBox1->clear();
    RzComboBox1->addItems(pickItems(QStringLiteral("发运方式")));
    RzComboBox1->setCurrentIndex(RzComboBox1->count() ? 0 : -1);
    if (QFileInfo::exists(appPath(QStringLiteral("data/yingzhang.ini")))) {
        DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("danwei")), pickItems(QStringLiteral("单位")));
        DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("pinming")), s.productNames.items);
        QStringList categories;
        for (const QVariant& c : Db::main().column(QStringLiteral("select 类别名 from 类别表"))) categories << c.toString();
        DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("leibie")), categories);
        for (const char* f : {"leibie", "pinming", "guige"})
            DBGridEh1->setColumnReadOnly(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);
    }
    if (s.opt.OptNoGridHints) DBGridEh1->setToolTip({});
    QTimer::singleShot(300, this, [this] {
        if (!isVisible() || state().opt.OptNoGridHints || !RzButtonEdit1->text().trimmed().isEmpty()) return;
        QToolTip::showText(mapToGlobal(QPoint(190, 130)),
                           QStringLiteral("提示：点击这里可选择一个客户。\r还可在这里输入客户姓名\r或手机号后按回车键自动查询。"), this);
    });
    RzButtonEdit2->setFocus();
}

QStringList TSales_Dan::templates() const {
    QStringList names;
    for (const QString& f : GetAllFile(appPath(QStringLiteral("data/销售单格式/")), QStringLiteral(".fr3")))
        names << QFileInfo(f).fileName();
    names.sort();
    return names;
}

void TSales_Dan::reserveNumber() {
    Form1().Makenewdanhao(kTable, RzEdit1, RzDateTimeEdit1->date(), kMarker, kDateColumn);
    numberChanged = false;
}

void TSales_Dan::closeEvent(QCloseEvent* e) {
    Form1().ClearEmptyDan(kTable, kMarker);
    RzCheckBox1->setChecked(true);
    DBGridEh1->saveLayout(QStringLiteral("Dingdan3"));
    DBGridEh2->saveLayout(QStringLiteral("Dingdankehu"));
    QToolTip::hideText();
    QWidget::closeEvent(e);
}

void TSales_Dan::takeArgs(const QVariantMap& a) {
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    auto text = [&](const char* key, QLineEdit* e) {
        if (a.contains(QString::fromUtf8(key))) e->setText(a.value(QString::fromUtf8(key)).toString());
    };
    auto label = [&](const char* key, QLabel* l) {
        if (a.contains(QString::fromUtf8(key))) l->setText(a.value(QString::fromUtf8(key)).toString());
    };
    text("RzButtonEdit1", RzButtonEdit1);
    text("FlatEdit1", FlatEdit1);
    text("FlatEdit2", FlatEdit2);
    text("FlatDBEdit3", FlatDBEdit3);
    label("JiaLabel", JiaLabel);
    if (a.contains(QStringLiteral("FlatEdit4"))) {
        const QVariant d = a.value(QStringLiteral("FlatEdit4"));
        FlatEdit4->setText(d.typeId() == QMetaType::Double ? shortText(d.toDouble()) : d.toString());
    }
    label("Label9", Label9);
    label("Label6", Label6);
    label("Label1", Label1);
    if (a.value(QStringLiteral("dozhekou")).toBool()) dozhekou();
    if (a.value(QStringLiteral("FlatButton2Click")).toBool()) FlatButton2Click();
}

// ---------------------------------------------------------------- new order

void TSales_Dan::ToolButton2Click() {
    DBGridEh1->setUpdatesEnabled(true);
    MemTableEh1->clear();
    reserveNumber();
    DBNumberEditEh2->setText(QStringLiteral("0"));
    RzNumericEdit2->setText(QStringLiteral("0"));
    RzNumericEdit1->setText(QStringLiteral("0"));
    qtyPhase = false;
    Label1->setText(QStringLiteral("0"));
    FlatEdit4->setText(QStringLiteral("1"));
    text2->setText(QStringLiteral("0"));
    numberChanged = false;
    JiaLabel->setText(state().RetailPriceCaption);
    for (QLineEdit* e : {RzButtonEdit1, FlatEdit1, FlatEdit2, FlatDBEdit3}) e->clear();
    Label6->setText(QStringLiteral("0"));
    FlatComboBox4->setEditText(FlatComboBox4->count() ? FlatComboBox4->itemText(0) : QString());
    edit1->setEditText(edit1->count() ? edit1->itemText(0) : QString());
}

void TSales_Dan::SpeedButton2Click() {
    ToolButton2Click();
    close();
}

void TSales_Dan::numberLeft() {
    if (!numberChanged) return;
    numberChanged = false;
    const QString n = RzEdit1->text().trimmed();
    Form1().ClearEmptyDan(kTable, kMarker);
    // A number a saved order (or another user's reservation) carries is not taken again.
    bool taken = true;
    try {
        taken = n.isEmpty() || Db::main().exists(QStringLiteral("select 1 from 销售记录表 where 单号 = :n"), {{QStringLiteral("n"), n}});
    } catch (const DbError&) {
    }
    if (taken) {
        Msg::warn(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
        reserveNumber();
        return;
    }
    try {
        Db::main().exec(QStringLiteral("insert into 销售记录表(日期,单号,操作员) values(:d,:n,:u)"),
                        {{QStringLiteral("d"), Clock::dateText(RzDateTimeEdit1->date())},
                         {QStringLiteral("n"), n},
                         {QStringLiteral("u"), state().CurrentUser}});
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("单号保留失败，请重新获取单号。\n") + e.message());
        reserveNumber();
    }
}

void TSales_Dan::dateLeft() { reserveNumber(); }

// ---------------------------------------------------------------- customers

void TSales_Dan::RzButtonEdit1ButtonClick() {
    SearchKehu->show();
    const QString name = RzButtonEdit1->text().trimmed();
    const QString cols = QStringLiteral(
        "select 客户编号 as 单位编号, 客户名称 as 单位名称, 客户地址 as 单位地址, 联系人, 联系方式, 客户备注, 价格类型, 会员折扣 "
        "from 客户表 ");
    QSqlQuery q;
    try {
        if (CopyFlag == QStringLiteral("已点击"))
            q = Db::main().exec(cols + QStringLiteral("where 客户名称 = :n order by 客户编号"), {{QStringLiteral("n"), name}});
        else if (name.isEmpty() && RzComboBox2->currentText() != QStringLiteral("全部区域") && !RzComboBox2->currentText().isEmpty())
            q = Db::main().exec(cols + QStringLiteral("where coalesce(客户类型,'') <> '供应商' and 客户区域 = :r order by 客户编号"),
                                {{QStringLiteral("r"), RzComboBox2->currentText()}});
        else if (name.isEmpty())
            q = Db::main().exec(cols + QStringLiteral("where coalesce(客户类型,'') <> '供应商' order by 客户编号"));
        else
            q = Db::main().exec(cols + QStringLiteral("where 客户名称 like :t escape '\\' or 客户编号 like :t escape '\\' "
                                                      "or 联系人 like :t escape '\\' or 联系方式 like :t escape '\\' "
                                                      "or 助记码 like :t escape '\\' or 客户地址 like :t escape '\\' "
                                                      "or 客户备注 like :t escape '\\' order by 客户编号"),
                                {{QStringLiteral("t"), likeContains(name)}});
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("查询客户资料失败，请确认数据库连接。\n") + e.message());
        return;
    }
    customers->loadQuery(q);
    DBGridEh2->setModel(customers);
    for (const char* f : {"价格类型", "会员折扣"}) DBGridEh2->setColumnVisible(DBGridEh2->columnIndex(QString::fromUtf8(f)), false);
    if (customers->count() > 0) {
        DBGridEh2->setCurrentRow(0);
        DBGridEh2->view()->setFocus();
    }
}

void TSales_Dan::DBGridEh2DblClick() {
    if (customers->count() == 0) return;
    int r = DBGridEh2->currentRow();
    r = r < 0 ? 0 : DBGridEh2->sourceRow(r);
    chooseCustomer(customers->rowMap(r));
}

void TSales_Dan::chooseCustomer(const QVariantMap& r) {
    const QString code = r.value(QStringLiteral("单位编号")).toString();
    RzButtonEdit1->setText(r.value(QStringLiteral("单位名称")).toString());
    FlatEdit1->setText(r.value(QStringLiteral("单位地址")).toString());
    FlatEdit2->setText(r.value(QStringLiteral("联系方式")).toString());
    FlatDBEdit3->setText(r.value(QStringLiteral("联系人")).toString());
    Label9->setText(code);
    RzButtonEdit1->setToolTip(QStringLiteral("提示:输入关键字后请按回车键。客户编号：") + code);
    JiaLabel->setText(r.value(QStringLiteral("价格类型")).toString());
    FlatEdit4->setText(shortText(r.value(QStringLiteral("会员折扣")).toDouble()));
    if (CopyFlag != QStringLiteral("已点击")) dozhekou();
    const Db& db = Db::main();
    try {
        const QList<Row> balance = PartnerBalance::customerRows(db, code);
        Label6->setText(balance.isEmpty() ? QStringLiteral("0") : shortText(balance.first().value(QStringLiteral("余额")).toDouble()));
        const QList<Row> points = PartnerPoints::rows(db, code);
        Label1->setText(points.isEmpty() ? QStringLiteral("0")
                                         : shortText(points.first().value(QStringLiteral("积分")).toDouble() * state().MemberPointsRate));
    } catch (const DbError& e) {
        // An empty balance stops the save until the customer is chosen again.
        Label6->clear();
        Msg::error(QStringLiteral("读取客户往来余额失败，请重新选择客户。\n") + e.message());
    }
    FlatButton2Click();
    RzButtonEdit2->setFocus();
    if (!state().opt.OptNoGridHints && isVisible())
        QToolTip::showText(mapToGlobal(QPoint(173, 368)),
                           QStringLiteral("提示：在这里扫描条码,或输入品名\r,或商品编号,助记码后按回车键\r就会自动调出商品资料。"), this);
}

void TSales_Dan::FlatButton2Click() { SearchKehu->hide(); }

void TSales_Dan::FlatButton3Click() {
    if (!state().hasRight(29)) {
        Msg::warn(QStringLiteral("您没有权限!"));
        return;
    }
    WindowRegistry::open(QStringLiteral("TKehu_ADD"), {{QStringLiteral("FlatComboBox8"), QStringLiteral("客户")}});
}

// ---------------------------------------------------------------- lines and pricing

int TSales_Dan::level() const {
    const QString p = JiaLabel->text();
    if (p == state().WholesalePriceCaption) return 1;
    if (p == state().MemberPriceCaption) return 2;
    return 0;
}

double TSales_Dan::num(QLineEdit* e) const { return e->text().trimmed().toDouble(); }

void TSales_Dan::applyDiscount(int row, double zhekou) {
    MemTable& t = *MemTableEh1;
    if (t.value(row, QStringLiteral("yuanjia")).isNull()) {
        t.setValue(row, QStringLiteral("zhekou"), zhekou);
        return;
    }
    const auto p = SalesPricing::discountEdited(zhekou, number(t.value(row, QStringLiteral("yuanjia"))),
                                                number(t.value(row, QStringLiteral("pifajia"))),
                                                number(t.value(row, QStringLiteral("huiyuanjia"))),
                                                SalesPricing::Level(level()), state().MinDiscount.toDouble());
    t.setValue(row, QStringLiteral("zhekou"), p.zhekou);
    t.setValue(row, QStringLiteral("shijia"), p.shijia);
}

QString TSales_Dan::lastPrice(const QString& code, QString* date) const {
    QList<Row> r;
    try {
        r = Db::main().rows(
        QStringLiteral("select 实价, 短日期 from 销售记录明细表 where 客户名 = :c and 实价 > 0 and 商品编号 = :p COLLATE NOCASE "
                       "order by 编号 desc limit 1"),
        {{QStringLiteral("c"), RzButtonEdit1->text()}, {QStringLiteral("p"), code}});
    } catch (const DbError&) {
        return {};  // no last price shown; the line keeps its own
    }
    if (r.isEmpty()) return {};
    if (date) *date = r.first().value(QStringLiteral("短日期")).toString();
    return shortText(r.first().value(QStringLiteral("实价")).toDouble());
}

void TSales_Dan::beforePost(MemTable& t, int row) {
    const bool outer = !writing_;
    writing_ = true;
    const QString edited = MemTableEh1->editedField;
    MemTableEh1->editedField.clear();
    const double minDiscount = state().MinDiscount.toDouble();
    if (edited == QLatin1String("zhekou") && !t.value(row, QStringLiteral("zhekou")).isNull()) {
        applyDiscount(row, number(t.value(row, QStringLiteral("zhekou"))));
    } else if (edited == QLatin1String("shijia") && !t.value(row, QStringLiteral("shijia")).isNull() &&
               !t.value(row, QStringLiteral("yuanjia")).isNull()) {
        const auto p = SalesPricing::priceEdited(number(t.value(row, QStringLiteral("shijia"))),
                                                 number(t.value(row, QStringLiteral("yuanjia"))),
                                                 number(t.value(row, QStringLiteral("zhekou"))), minDiscount);
        t.setValue(row, QStringLiteral("zhekou"), p.zhekou);
        t.setValue(row, QStringLiteral("shijia"), p.shijia);
    } else if (edited == QLatin1String("fzshuliang")) {
        // The column shows "2箱1瓶"; staff type it back the same way, or a bare number of boxes.
        const QString typed = t.value(row, QStringLiteral("fzshuliang")).toString();
        if (Is_Number(typed)) {
            const auto units = SalesPricing::typedAuxQuantity(typed, number(t.value(row, QStringLiteral("fzxishu"))),
                                                              t.value(row, QStringLiteral("fzdanwei")).toString(),
                                                              t.value(row, QStringLiteral("danwei")).toString());
            if (units) t.setValue(row, QStringLiteral("shuliang"), *units);
            else Msg::warn(QStringLiteral("辅助数量的格式不正确，请输入数字，或者按“2") +
                           t.value(row, QStringLiteral("fzdanwei")).toString().trimmed() + QStringLiteral("1") +
                           t.value(row, QStringLiteral("danwei")).toString().trimmed() + QStringLiteral("”的格式输入。"));
        }
    }
    if (t.value(row, QStringLiteral("fandian")).isNull()) t.setValue(row, QStringLiteral("fandian"), 0);
    if (!t.value(row, QStringLiteral("posted")).toBool()) {
        t.setValue(row, QStringLiteral("posted"), true);
        QString date;
        const QString last = lastPrice(t.value(row, QStringLiteral("商品编号")).toString(), &date);
        if (!last.isEmpty()) {
            t.setValue(row, QStringLiteral("scdanjia"), last.toDouble());
            t.setValue(row, QStringLiteral("scdate"), date);
            if (state().opt.OptLastDealPrice)
                t.setValue(row, QStringLiteral("shijia"), std::max(last.toDouble(), number(t.value(row, QStringLiteral("jinjia")))));
        }
    }
    if (t.value(row, QStringLiteral("tejia")).toBool() && !t.value(row, QStringLiteral("diaoyong")).toBool() &&
        number(t.value(row, QStringLiteral("shijia"))) != number(t.value(row, QStringLiteral("yuanjia")))) {
        t.setValue(row, QStringLiteral("shijia"), t.value(row, QStringLiteral("yuanjia")));
        t.setValue(row, QStringLiteral("zhekou"), 1);
    }
    t.setValue(row, QStringLiteral("fzshuliang"),
               SalesPricing::auxQuantity(number(t.value(row, QStringLiteral("shuliang"))),
                                         number(t.value(row, QStringLiteral("fzxishu"))),
                                         t.value(row, QStringLiteral("fzdanwei")).toString(),
                                         t.value(row, QStringLiteral("danwei")).toString()));
    if (outer) writing_ = false;
}

double TSales_Dan::lineSum() const {
    double sum = 0;
    for (int r = 0; r < MemTableEh1->count(); ++r) sum += number(MemTableEh1->value(r, QStringLiteral("xiaoji")));
    return SalesPricing::rounded(sum, 4);
}

double TSales_Dan::total() const { return num(RzNumericEdit1); }

void TSales_Dan::recompute() {
    const double sum = lineSum();
    if (state().opt.OptRoundTotal) RzNumericEdit2->setText(shortText(SalesPricing::roundedTotal(sum).discountAmount));
    RzNumericEdit1->setText(shortText(sum - num(RzNumericEdit2)));
    DBGridEh1->refreshFooter();
    RzNumericEdit1->setToolTip(shortText(sum));
}

void TSales_Dan::linesChanged() { recompute(); }

void TSales_Dan::discountAmountChanged() {
    const QString t = RzNumericEdit2->text().trimmed();
    if (t.isEmpty() || t == QStringLiteral("￥")) return;
    const double d = t.toDouble();
    if (d >= 0) {
        RzNumericEdit1->setText(shortText(lineSum() - d));
        if (num(text2) > 0) text2->setText(RzNumericEdit1->text());
    } else if (total() > 0) {
        Msg::warn(QStringLiteral("优惠金额不能小于0"));
        RzNumericEdit2->setText(QStringLiteral("0"));
        RzNumericEdit1->setText(shortText(lineSum()));
    }
}

void TSales_Dan::paidEntered() {
    if (total() < 0) Panel7->show();
}

void TSales_Dan::paidLeft() {
    Panel7->hide();
    if (total() < 0 && num(text2) > 0) text2->setText(shortText(-num(text2)));
}

void TSales_Dan::dozhekou() {
    const double min = state().MinDiscount.toDouble();
    if (num(FlatEdit4) < min) FlatEdit4->setText(shortText(min));
    const double z = num(FlatEdit4);
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        applyDiscount(r, z);
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

bool TSales_Dan::refuseNoWarehouseOrCustomer() {
    if (FlatComboBox2->currentText().trimmed().isEmpty()) {
        Msg::warn(QStringLiteral("请选择发货仓库！"));
        FlatComboBox2->setFocus();
        return true;
    }
    if (RzButtonEdit1->text().trimmed().isEmpty()) {
        Msg::warn(QStringLiteral("请先选择一个客户！"));
        RzButtonEdit1->setFocus();
        return true;
    }
    const MainState& s = state();
    const QString p = JiaLabel->text();
    if (p != s.RetailPriceCaption && p != s.WholesalePriceCaption && p != s.MemberPriceCaption) {
        Msg::warn(QStringLiteral("客户价格类型有误，请更改客户资料里面的价格类型，或者改选择其他客户。"));
        return true;
    }
    return false;
}

bool TSales_Dan::openChooser() {
    if (refuseNoWarehouseOrCustomer()) return false;
    TSales_SelectPro& c = Sales_SelectPro();
    c.DocKind = kKind;
    c.TargetDataSet = MemTableEh1;
    c.ReturnForm = this;
    if (c.windowState() & Qt::WindowMinimized) c.setWindowState(c.windowState() & ~Qt::WindowMinimized);
    c.show();
    c.raise();
    if (c.isVisible()) c.FlatButton7Click();
    return true;
}

void TSales_Dan::ToolButton1Click() { openChooser(); }

void TSales_Dan::ToolButton3Click() {
    const int r = DBGridEh1->currentRow();
    if (r < 0 || MemTableEh1->isEmpty()) return;
    MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
    recompute();
}

void TSales_Dan::ToolButton7Click() {
    int r = DBGridEh1->currentRow();
    if (r < 0) return;
    r = DBGridEh1->sourceRow(r);
    MemTableEh1->setValue(r, QStringLiteral("shuliang"), -1);
    MemTableEh1->post(r);
    RzButtonEdit2->setFocus();
}

void TSales_Dan::usePrice(int lvl) {
    static const char* fields[] = {"yuanjia", "pifajia", "huiyuanjia"};
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const QVariant p = MemTableEh1->value(r, QString::fromUtf8(fields[lvl]));
        MemTableEh1->setValue(r, QStringLiteral("danjia"), p);
        MemTableEh1->setValue(r, QStringLiteral("shijia"), p);
        if (state().opt.OptSpecialPriceTiers) MemTableEh1->setValue(r, QStringLiteral("diaoyong"), true);
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

void TSales_Dan::useLastPrice() {
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const QString code = MemTableEh1->value(r, QStringLiteral("商品编号")).toString();
        const double last = lastPrice(code).toDouble();
        if (last <= 0) continue;
        if (number(MemTableEh1->value(r, QStringLiteral("jinjia"))) >= last)
            Msg::warn(QStringLiteral("注意：商品编号:") + code + QStringLiteral("的售价低于进价!"));
        MemTableEh1->setValue(r, QStringLiteral("shijia"), last);
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

void TSales_Dan::lastPriceToAll() {
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("shijia"), MemTableEh1->value(r, QStringLiteral("scdanjia")));
        if (state().opt.OptSpecialPriceTiers) MemTableEh1->setValue(r, QStringLiteral("diaoyong"), true);
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

void TSales_Dan::wholePrices() {
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("shijia"), SalesPricing::rounded(number(MemTableEh1->value(r, QStringLiteral("shijia"))), 0));
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

void TSales_Dan::listPriceTo(int lvl) {
    const QString f = lvl == 2 ? QStringLiteral("huiyuanjia") : QStringLiteral("pifajia");
    writing_ = true;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const QVariant p = MemTableEh1->value(r, f);
        MemTableEh1->setValue(r, QStringLiteral("shijia"), p);
        MemTableEh1->setValue(r, QStringLiteral("yuanjia"), p);
        MemTableEh1->post(r);
    }
    writing_ = false;
    recompute();
}

void TSales_Dan::retailForCurrent() {
    int r = DBGridEh1->currentRow();
    if (r < 0) return;
    r = DBGridEh1->sourceRow(r);
    const QVariant p = MemTableEh1->value(r, QStringLiteral("yuanjia"));
    MemTableEh1->setValue(r, QStringLiteral("danjia"), p);
    MemTableEh1->setValue(r, QStringLiteral("shijia"), p);
    MemTableEh1->post(r);
}

void TSales_Dan::splitSubtotal() {
    int r = DBGridEh1->currentRow();
    if (r < 0) return;
    r = DBGridEh1->sourceRow(r);
    const auto answer = Msg::input(QStringLiteral("请输入小计总额"), QStringLiteral("如：100，"));
    if (!answer || answer->trimmed().isEmpty()) return;
    const double qty = number(MemTableEh1->value(r, QStringLiteral("shuliang")));
    if (qty == 0) return;
    MemTableEh1->setValue(r, QStringLiteral("shijia"), SalesPricing::rounded(answer->trimmed().toDouble() / qty, 2));
    MemTableEh1->post(r);
}

void TSales_Dan::firstQuantityToAll() {
    if (MemTableEh1->isEmpty()) return;
    const QVariant q = MemTableEh1->value(0, QStringLiteral("shuliang"));
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("shuliang"), q);
        MemTableEh1->post(r);
    }
}

void TSales_Dan::priceQuery(bool thisCustomer) {
    int r = DBGridEh1->currentRow();
    if (r < 0) return;
    const QString code = MemTableEh1->value(DBGridEh1->sourceRow(r), QStringLiteral("商品编号")).toString();
    QString sql = thisCustomer ? QStringLiteral("select 短日期 as 日期, 客户名, 商品编号, 品名, 规格, 单位, 品牌, 数量, 实价 as 售价, 备注 "
                                                "from 销售记录明细表 where 有效 <> 0 and 商品编号 = :p COLLATE NOCASE and 客户名 = :c order by 编号 desc")
                               : QStringLiteral("select 短日期 as 日期, 客户名, 发货仓库, 商品编号, 品名, 规格, 单位, 品牌, 数量, 实价 as 售价, "
                                                "备注 from 销售记录明细表 where 有效 <> 0 and 商品编号 = :p COLLATE NOCASE order by 编号 desc");
    Params p{{QStringLiteral("p"), code}};
    if (thisCustomer) p.insert(QStringLiteral("c"), RzButtonEdit1->text());
    ShowSQLTable().ShowQuery(QStringLiteral(" 商品售价查询：") + code, sql, p);
}

void TSales_Dan::showProduct() {
    if (!state().hasRight(4)) {
        Msg::warn(QStringLiteral("抱歉，您没有商品档案权限！"));
        return;
    }
    const int r = DBGridEh1->currentRow();
    if (r < 0) return;
    WindowRegistry::open(QStringLiteral("TJiaGeForm"),
                         {{QStringLiteral("RzComboBox2"), MemTableEh1->value(DBGridEh1->sourceRow(r), QStringLiteral("商品编号"))},
                          {QStringLiteral("RzBitBtn1Click"), true},
                          {QStringLiteral("FlatButton2Click"), true}});
}

void TSales_Dan::ToolButton6Click() {
    if (!state().hasRight(35)) {
        Msg::warn(QStringLiteral("没有35号权限"));
        return;
    }
    discountAmountChanged();
    double cost = 0;
    for (int r = 0; r < MemTableEh1->count(); ++r)
        cost += number(MemTableEh1->value(r, QStringLiteral("jinjia"))) * number(MemTableEh1->value(r, QStringLiteral("shuliang")));
    Msg::info(QStringLiteral("参考最新进价总额为：") + shortText(cost) + QStringLiteral("，参考利润为：") +
              QString::number(SalesPricing::rounded(total() - cost, 2), 'f', 2));
}

// ---------------------------------------------------------------- barcode entry

void TSales_Dan::RzButtonEdit2ButtonClick() {
    const MainState& s = state();
    const QString raw = RzButtonEdit2->text();
    if (raw.trimmed().isEmpty()) {
        openChooser();
        return;
    }
    const SalesPricing::BarcodeText b = SalesPricing::splitBarcode(raw, s.opt.OptBarcodeTruncate8);
    if (s.opt.OptBarcodeQtyMode && qtyPhase) {
        if (!Is_Number(raw)) {
            Msg::warn(QStringLiteral("第二次输入的数量必须为数字。"));
            return;
        }
        const int last = MemTableEh1->count() - 1;
        if (last >= 0) {
            MemTableEh1->setValue(last, QStringLiteral("shuliang"), raw.trimmed().toDouble());
            MemTableEh1->post(last);
        }
        RzButtonEdit2->clear();
        qtyPhase = false;
        return;
    }
    TSales_SelectPro& c = Sales_SelectPro();
    c.DocKind = kKind;
    c.TargetDataSet = MemTableEh1;
    c.ReturnForm = this;
    c.FlatComboBox4->setEditText(b.code);
    c.RzEdit5->clear();
    c.RzEdit6->clear();
    c.RzEdit1->setText(b.code);
    c.SearchMode = QStringLiteral("条码查询");
    c.FlatButton7Click();
    if (c.resultCount() == 0) {
        c.SearchMode.clear();
        c.FlatButton7Click();
    }
    c.SearchMode.clear();
    bool added = false;
    if (c.resultCount() == 1) {
        c.SpeedButton1Click();
        added = true;
    } else {
        // Nothing found, or more than one: staff choose (or search again) in the chooser.
        c.show();
        c.raise();
        c.DBGridEh1->view()->setFocus();
    }
    RzButtonEdit2->clear();
    if (added && b.hasQuantity && Is_Number(b.quantity) && !MemTableEh1->isEmpty()) {
        const int last = MemTableEh1->count() - 1;
        MemTableEh1->setValue(last, QStringLiteral("shuliang"), b.quantity.toDouble());
        MemTableEh1->post(last);
    }
    if (s.opt.OptBarcodeQtyMode) {
        qtyPhase = true;
        RzButtonEdit2->setText(QStringLiteral("1"));
        RzButtonEdit2->selectAll();
    }
}

// ---------------------------------------------------------------- save

Sales::Header TSales_Dan::header() const {
    Sales::Header h;
    h.number = RzEdit1->text().trimmed();
    h.date = Clock::dateText(RzDateTimeEdit1->date());
    h.customerName = RzButtonEdit1->text().trimmed();
    h.customerCode = Label9->text().trimmed();
    h.address = FlatEdit1->text();
    h.phone = FlatEdit2->text();
    h.contact = FlatDBEdit3->text();
    h.salesman = FlatComboBox5->currentText();
    h.warehouse = FlatComboBox2->currentText();
    h.account = FlatComboBox6->currentText();
    h.note = FlatComboBox4->currentText();
    h.summary = edit1->currentText();
    h.shipping = RzComboBox1->currentText();
    h.priceType = JiaLabel->text();
    h.valid = RzCheckBox1->isChecked();
    h.freight = num(DBNumberEditEh2);
    h.discountAmount = num(RzNumericEdit2);
    h.total = total();
    h.paid = num(text2);
    h.balance = Label6->text().trimmed().toDouble();
    return h;
}

QList<Sales::Line> TSales_Dan::lines() const {
    QList<Sales::Line> out;
    for (int r = 0; r < MemTableEh1->count(); ++r) out << MemTableEh1->rowMap(r);
    return out;
}

bool TSales_Dan::SpeedButton1Click() {
    const MainState& s = state();
    // 1. totals as after a post
    recompute();
    FlatButton2Click();
    const Sales::Header h = header();
    const double T = h.total, D = h.discountAmount, B = h.balance;
    // 2. checks
    const QString dateText = RzDateTimeEdit1->text();
    if (h.customerName.isEmpty()) {
        Msg::warn(QStringLiteral("销售单需要选择一个客户，客户名称不能为空!"));
        RzButtonEdit1->setFocus();
        return false;
    }
    struct Check {
        bool fails;
        const char* text;
    } checks[] = {
        {!IsDateText(dateText), "下单日期时间格式不正确!"},
        {DBNumberEditEh2->text().trimmed().isEmpty(), "运费不能为空，可以填写为0"},
        {text2->text().trimmed().isEmpty(), "已付金额不能为空，可以填写为0"},
        {FlatEdit4->text().trimmed().isEmpty(), "折扣不能为空，填写为1即不折扣"},
        {Gbk::byteLength(h.note) > 200, "附加说明的长度过长!"},
        {Gbk::byteLength(h.summary) > 200, "摘要的长度过长!"},
        {dateText == QLatin1String("1899-12-31"), "日期错误，请重新选择！"},
        {Label6->text().trimmed().isEmpty(), "请重新选择客户，往来余额不能为空"},
    };
    for (const Check& c : checks)
        if (c.fails) {
            Msg::warn(QString::fromUtf8(c.text));
            return false;
        }
    // 3. notices
    if (B > 0 && T < B)
        Msg::info(QStringLiteral("注意，客户有预存余额而且足够付清本次款项，已付金额建议填为0，这样就会自动从余额扣款。"));
    if (B < 0 && T < 0 &&
        !Msg::okCancel(QStringLiteral("注意：该客户有欠款，请注意【已付金额】的填写。\r\r如果不退款，请把【已付金额】填为0，如果是部分退款，"
                                      "有以下两种情况\r\r一：【本次总额】大于【欠款余额】时，【已付金额】应等于【本次总额】减去【欠款余额】。"
                                      "\r\r二：【本次总额】小于【欠款余额】时，即客户欠款大于本单据的金额，不需要退款，【已付金额】应该为0"),
                       QStringLiteral("注意")))
        return false;
    // 4. lines
    if (MemTableEh1->isEmpty() && !Msg::okCancel(QStringLiteral("商品列表为空,是否忽略?"))) return false;
    // 5.
    if (SalesPricing::rounded(T, 4) == SalesPricing::rounded(D, 4))
        Msg::info(QStringLiteral("优惠金额等于本次总额，建议把优惠总额改为0，然后列表的商品销售实价也改为0，这样本次总额就为0了"));
    // 6. each line
    static const char* required[][2] = {{"商品编号", "商品编号不能为空，请选择商品。"}, {"shuliang", "数量不能为空！"},
                                        {"zhekou", "折扣不能为空！"},              {"jinjia", "进价不能为空！"},
                                        {"danjia", "单价不能为空！"},              {"shijia", "实收单价不能为空！"},
                                        {"yuanjia", "原价不能为空！"},             {"pifajia", "批发价不能为空！"},
                                        {"huiyuanjia", "会员价不能为空！"}};
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const MemTable& t = *MemTableEh1;
        const QString code = t.value(r, QStringLiteral("商品编号")).toString();
        if (!t.value(r, QStringLiteral("shijia")).isNull() && !t.value(r, QStringLiteral("jinjia")).isNull() &&
            number(t.value(r, QStringLiteral("shijia"))) < number(t.value(r, QStringLiteral("jinjia"))) &&
            !s.opt.OptNoLossWarning)
            Msg::info(QStringLiteral("提醒：") + code + QStringLiteral(" 是亏本销售。"));
        for (const auto& req : required)
            if (t.value(r, QString::fromUtf8(req[0])).toString().trimmed().isEmpty()) {
                Msg::warn(QString::fromUtf8(req[1]));
                return false;
            }
        const double qty = number(t.value(r, QStringLiteral("shuliang"))), stock = number(t.value(r, QStringLiteral("kcshuliang")));
        if (s.opt.OptQtyWarning && qty > stock)
            Msg::info(QStringLiteral("注意：") + t.value(r, QStringLiteral("pinming")).toString() +
                      QStringLiteral(" 的库存数量不足，将要销售：") + shortText(qty) + QStringLiteral("，所选商品的库存为：") +
                      shortText(stock));
    }
    // 7./8. the customer: the one chosen, else a customer of that name, else a new one
    const Db& db = Db::main();
    bool create = false;
    try {
        if (h.customerCode.isEmpty() && Sales::customerCodeByName(db, h.customerName).isEmpty()) {
            JiaLabel->setText(s.RetailPriceCaption);
            if (!Msg::yes(QStringLiteral("新客户，是否创建并保存此客户资料？"))) return false;
            create = true;
        }
        // 9. the number is still ours
        if (!Sales::numberReserved(db, h.number)) {
            Msg::warn(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return false;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取数据库失败，销售单没有保存。\n") + e.message());
        return false;
    }
    // 10.
    if (!Msg::okCancel(QStringLiteral("购货单位：") + h.customerName + QStringLiteral("，已付金额：") + text2->text() +
                       QStringLiteral("，本次总额：") + RzNumericEdit1->text() +
                       QStringLiteral("，请确认，单据将保存在[销售明细]。")))
        return false;
    // 11.-13. one transaction
    Sales::Context ctx;
    ctx.user = s.CurrentUser;
    ctx.retailCaption = s.RetailPriceCaption;
    ctx.customerCodeDigits = s.CustomerCodeDigits.toInt();
    ctx.codeBase = s.ProductCodeBase.toLongLong();
    Sales::Header saved = header();
    Sales::Outcome out;
    SpeedButton1->setEnabled(false);
    try {
        out = Sales::save(db, saved, lines(), ctx, create);
    } catch (const DbError& e) {
        SpeedButton1->setEnabled(true);
        Msg::error(QStringLiteral("保存销售单失败，单据没有保存，请重试。\n") + e.message());
        return false;
    }
    SpeedButton1->setEnabled(true);
    if (out.result == Sales::Result::NumberTaken) {
        Msg::warn(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
        reserveNumber();
        return false;
    }
    if (out.result == Sales::Result::NoCustomer) {
        Msg::warn(QStringLiteral("注意：没有此客户编号存在，请先新建客户，再选择这个客户。"));
        RzButtonEdit1->setFocus();
        return false;
    }
    Label9->setText(out.customerCode);
    // 14. printing on save needs the print right too
    if (s.opt.OptAutoPrint && s.hasRight(26)) printOrder();
    // 15.
    Msg::info(QStringLiteral("保存完毕!"));
    ToolButton2Click();
    return true;
}

// ---------------------------------------------------------------- printing

namespace {
Report::Document openTemplate(const QString& name) { return Report::Document::open(QStringLiteral("销售单格式"), name); }
}  // namespace

void TSales_Dan::printOrder() {
    recompute();
    Report::Document doc = openTemplate(ComboBox1->currentText());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return printValue(n); });
    Report::PrintOptions o;
    o.askPrinter = state().opt.OptAskPrinter;
    doc.print(o);
}

void TSales_Dan::previewOrder() {
    recompute();
    Report::Document doc = openTemplate(ComboBox1->currentText());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return printValue(n); });
    doc.preview(this);
}

QVariant TSales_Dan::printValue(const QString& n) const {
    const MainState& s = state();
    const double T = total(), P = num(text2), B = Label6->text().toDouble();
    auto is = [&n](std::initializer_list<const char*> names) {
        for (const char* x : names)
            if (n == QString::fromUtf8(x)) return true;
        return false;
    };
    auto footer = [this](const char* f) {
        double sum = 0;
        for (int r = 0; r < MemTableEh1->count(); ++r) sum += number(MemTableEh1->value(r, QString::fromUtf8(f)));
        return SalesPricing::rounded(sum, 4);
    };
    if (is({"单号"})) return RzEdit1->text();
    if (is({"日期"})) return RzDateTimeEdit1->text();
    if (is({"发货仓库"})) return FlatComboBox2->currentText();
    if (is({"发运方式"})) return RzComboBox1->currentText();
    if (is({"业务员"})) return FlatComboBox5->currentText();
    if (is({"收款账户", "付款方式"})) return FlatComboBox6->currentText();
    if (is({"卡号", "客户编号"})) return Label9->text();
    if (is({"积分"})) return Label1->text();
    if (is({"价格类型", "客户类型"})) return JiaLabel->text();
    if (is({"购买单位", "客户名称"})) return RzButtonEdit1->text();
    if (is({"联系人"})) return FlatDBEdit3->text();
    if (is({"客户地址"})) return FlatEdit1->text();
    if (is({"联系方式"})) return FlatEdit2->text();
    if (is({"应收金额", "原价总额", "累计积分", "付款日期"})) return QString();
    if (is({"实收金额", "客户支付", "应付总额", "应付金额", "本次总额", "实收总额"})) return RzNumericEdit1->text();
    if (is({"优惠金额", "实际优惠"})) return RzNumericEdit2->text();
    if (is({"已付金额", "本次支付"})) return text2->text();
    if (is({"未付金额", "本单欠款"})) return QString::number(SalesPricing::rounded(T - P, 3), 'f', 3);
    if (is({"应找金额", "找零", "剩余余额"})) return QStringLiteral("0");
    if (is({"优惠"})) return SalesPricing::rounded(footer("xiaoji") - footer("yuanxiaoji"), 4);
    if (is({"折扣", "总折"})) return FlatEdit4->text();
    if (is({"总额运费"})) return SalesPricing::rounded(T + num(DBNumberEditEh2), 4);
    if (is({"大写金额"})) return MaxtoMin(T);
    if (is({"公司名称"})) return s.CompanyName;
    if (is({"公司地址"})) return s.CompanyUrl;
    if (is({"公司电话"})) return s.CompanyPhone;
    if (is({"公司备注"})) return QStringLiteral("无");
    if (is({"欠款余额"})) return SalesPricing::rounded(T - P, 4);
    if (is({"往来余额", "余额"})) return Label6->text();
    if (is({"欠款总额"})) return SalesPricing::rounded(T - P - B, 4);
    if (is({"附加说明"})) return FlatComboBox4->currentText();
    if (is({"摘要"})) return edit1->currentText();
    if (is({"运费"})) return DBNumberEditEh2->text();
    if (is({"操作员"})) return s.CurrentUser;
    if (is({"数量", "件数"})) return shortText(footer("shuliang"));
    if (is({"单价小计"})) return shortText(footer("xiaoji"));
    if (is({"原价小计"})) return shortText(footer("yuanxiaoji"));
    if (is({"本次积分"})) return SalesPricing::rounded(P * s.MemberPointsRate, 4);
    if (is({"累计消费"})) {
        double bought = 0;
        try {
            const QList<Row> r = Db::main().rows(
                QStringLiteral("select 客户名, 客户编号, sum(金额) as 金额 from (select l.客户名, l.客户编号, "
                               "sum(l.实价 * l.数量) - h.优惠金额 as 金额 from 销售记录明细表 l left join 销售记录表 h on h.单号 = l.单号 "
                               "where l.有效 <> 0 and l.客户编号 = :k group by l.单号, l.客户名, l.客户编号, h.优惠金额) "
                               "group by 客户名, 客户编号 limit 1"),
                {{QStringLiteral("k"), Label9->text()}});
            if (!r.isEmpty()) bought = r.first().value(QStringLiteral("金额")).toDouble();
        } catch (const DbError&) {
        }
        return SalesPricing::rounded(T + bought, 4);
    }
    return {};
}

// ---------------------------------------------------------------- keys

bool TSales_Dan::eventFilter(QObject* w, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (w == RzButtonEdit2 && enter) {
            if (k->modifiers() & Qt::ControlModifier) SpeedButton1Click();
            else RzButtonEdit2ButtonClick();
            return true;
        }
        if (w == FlatEdit4 && enter) {
            dozhekou();
            return true;
        }
        if (w == DBGridEh2->view() && enter) {
            DBGridEh2DblClick();
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonDblClick) {
        if (w == FlatEdit4) dozhekou();
        if (w == text2) text2->setText(RzNumericEdit1->text());
    } else if (e->type() == QEvent::FocusIn) {
        if (w == text2) paidEntered();
        if (w == DBGridEh1->view()) FlatButton2Click();
    } else if (e->type() == QEvent::FocusOut) {
        if (w == text2) paidLeft();
        if (w == RzDateTimeEdit1) dateLeft();
    }
    return QWidget::eventFilter(w, e);
}

void TSales_Dan::keyReleaseEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: usePrice(0); break;
    case Qt::Key_F3: usePrice(1); break;
    case Qt::Key_F4: usePrice(2); break;
    case Qt::Key_F5: useLastPrice(); break;
    default: break;
    }
    QWidget::keyReleaseEvent(e);
}
