#include "backoffice/partners/kehu_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/kehuform.h"
#include "backoffice/partners/partnerservice.h"
#include "backoffice/partners/partnerui.h"
#include "common/partners.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/listbox.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TKehu_EDIT> g_edit;

// Filling a list keeps the text the box shows.
void refill(QComboBox* box, QStringList items, bool sorted = true) {
    const QString text = box->currentText();
    if (sorted) items.sort();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

QString figure(double v) { return QString::number(v, 'g', 15); }

QDateEdit* dateBox(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

const QString kDate = QStringLiteral("yyyy-MM-dd");
}  // namespace

TKehu_EDIT& Kehu_EDIT() { return onceWindow(g_edit); }
void destroyKehu_EDIT() { delete g_edit.data(); }

TKehu_EDIT::TKehu_EDIT() {
    setWindowTitle(QStringLiteral("查看客户资料"));
    WindowFit::fit(this, 760, 560);
    RzPanel1 = new QLabel(this);
    QFont tf = RzPanel1->font();
    tf.setPointSize(14);
    tf.setBold(true);
    RzPanel1->setFont(tf);
    FlatButton1 = new QPushButton(QStringLiteral("上个"), this);
    FlatButton2 = new QPushButton(QStringLiteral("下个"), this);
    FlatButton4 = new QPushButton(QStringLiteral("清 空"), this);
    FlatButton6 = new QPushButton(QStringLiteral("保存修改"), this);
    FlatButton5 = new QPushButton(QStringLiteral("关  闭"), this);
    auto* title = new QHBoxLayout;
    title->addWidget(RzPanel1, 1);
    for (QPushButton* b : {FlatButton1, FlatButton2, FlatButton4, FlatButton6, FlatButton5}) title->addWidget(b);

    RzPageControl1 = new QTabWidget(this);
    auto* basic = new QWidget;
    auto* more = new QWidget;
    auto* sales = new QWidget;
    auto* returns = new QWidget;
    auto* service = new QWidget;
    RzPageControl1->addTab(basic, QStringLiteral("基本信息"));
    RzPageControl1->addTab(more, QStringLiteral("附加资料"));
    RzPageControl1->addTab(sales, QStringLiteral("销售明细"));
    RzPageControl1->addTab(returns, QStringLiteral("退货明细"));
    RzPageControl1->addTab(service, QStringLiteral("售后服务"));

    // 基本信息
    FlatEdit3 = new QLineEdit(basic);
    FlatEdit6 = new QLineEdit(basic);
    Label15 = new QLabel(QStringLiteral("客户名称已存在"), basic);
    Label15->setStyleSheet(QStringLiteral("color: red"));
    Label15->hide();
    FlatComboBox7 = ListBox::create(basic);
    FlatComboBox8 = ListBox::create(basic);
    FlatComboBox4 = ListBox::create(basic);
    FlatComboBox1 = ListBox::create(basic);
    FlatEdit7 = new QLineEdit(basic);
    FlatEdit5 = new QLineEdit(basic);
    FlatComboBox2 = new QLineEdit(basic);
    RzNumericEdit1 = new QLineEdit(basic);
    FlatEdit2 = new QLineEdit(basic);
    FlatEdit4 = new QLineEdit(basic);
    DBNumberEditEh2 = new QLineEdit(QStringLiteral("1"), basic);
    DBNumberEditEh2->setToolTip(QStringLiteral("不能为空"));
    FlatComboBox6 = ListBox::create(basic);
    FlatEdit8 = new QLineEdit(basic);
    FlatEdit9 = new QLineEdit(basic);
    FlatEdit1 = new QLineEdit(basic);
    FlatEdit1->setReadOnly(true);
    FlatEdit11 = new QLineEdit(basic);
    FlatEdit11->setReadOnly(true);
    auto row = [](QWidget* parent, QWidget* w, const char* note) {
        auto* h = new QHBoxLayout;
        h->addWidget(w);
        h->addWidget(new QLabel(QString::fromUtf8(note), parent));
        return h;
    };
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(FlatEdit6);
    nameRow->addWidget(Label15);
    auto* f1 = new QFormLayout(basic);
    f1->addRow(QStringLiteral("单位编号："), row(basic, FlatEdit3, "必填"));
    f1->addRow(QStringLiteral("单位名称："), nameRow);
    f1->addRow(QStringLiteral("价格类型："), FlatComboBox7);
    f1->addRow(QStringLiteral("单位类型："), FlatComboBox8);
    f1->addRow(QStringLiteral("区域："), FlatComboBox4);
    f1->addRow(QStringLiteral("地址："), FlatComboBox1);
    f1->addRow(QStringLiteral("联系人："), FlatEdit7);
    f1->addRow(QStringLiteral("传真："), FlatEdit5);
    f1->addRow(QStringLiteral("联系方式："), row(basic, FlatComboBox2, "手机电话都填写在这里"));
    f1->addRow(QStringLiteral("电子邮箱："), RzNumericEdit1);
    f1->addRow(QStringLiteral("QQ号码："), FlatEdit2);
    f1->addRow(QStringLiteral("MSN号码："), FlatEdit4);
    f1->addRow(QStringLiteral("默认折扣："), row(basic, DBNumberEditEh2, "1为不打折"));
    f1->addRow(QStringLiteral("备注："), FlatComboBox6);
    f1->addRow(QStringLiteral("期初余额："), FlatEdit8);
    f1->addRow(QStringLiteral("期初积分："), FlatEdit9);
    f1->addRow(QStringLiteral("往来余额："), FlatEdit1);
    f1->addRow(QStringLiteral("往来积分："), FlatEdit11);

    // 附加资料
    FlatComboBox5 = ListBox::create(more);
    FlatComboBox3 = ListBox::create(more);
    DBNumberEditEh1 = new QLineEdit(more);
    FlatEdit10 = new QLineEdit(more);
    RzDateTimeEdit1 = new QLineEdit(more);
    RzDateTimeEdit1->setPlaceholderText(kDate);
    FlatComboBox9 = ListBox::create(more);
    FlatEdit12 = new QLineEdit(more);
    FlatEdit12->setReadOnly(true);
    FlatDBMemo1 = new QPlainTextEdit(QStringLiteral("暂无"), more);
    Label9 = new QLabel(QStringLiteral("无密码"), more);
    FlatButton11 = new QPushButton(QStringLiteral("修改客户密码"), more);
    RzPanel2 = new QWidget(more);
    FlatEdit13 = new QLineEdit(RzPanel2);
    Edit2 = new QLineEdit(RzPanel2);
    FlatEdit14 = new QLineEdit(RzPanel2);
    for (QLineEdit* e : {FlatEdit13, Edit2, FlatEdit14}) e->setEchoMode(QLineEdit::Password);
    FlatButton12 = new QPushButton(QStringLiteral("保存修改"), RzPanel2);
    FlatButton13 = new QPushButton(QStringLiteral("取  消"), RzPanel2);
    FlatButton14 = new QPushButton(QStringLiteral("重置密码"), RzPanel2);
    auto* pw = new QFormLayout(RzPanel2);
    pw->addRow(new QLabel(QStringLiteral("提示：请输入客户密码"), RzPanel2));
    pw->addRow(QStringLiteral("原密码："), FlatEdit13);
    pw->addRow(QStringLiteral("新密码："), Edit2);
    pw->addRow(QStringLiteral("新密码："), FlatEdit14);
    auto* pwButtons = new QHBoxLayout;
    for (QPushButton* b : {FlatButton12, FlatButton13, FlatButton14}) pwButtons->addWidget(b);
    pw->addRow(pwButtons);
    RzPanel2->hide();
    auto* f2 = new QFormLayout(more);
    f2->addRow(QStringLiteral("兴趣爱好："), FlatComboBox5);
    f2->addRow(QStringLiteral("消费品牌："), FlatComboBox3);
    f2->addRow(QStringLiteral("银行帐号："), DBNumberEditEh1);
    f2->addRow(QStringLiteral("助记码："), FlatEdit10);
    f2->addRow(QStringLiteral("生日："), RzDateTimeEdit1);
    f2->addRow(QStringLiteral("业务员："), FlatComboBox9);
    f2->addRow(QStringLiteral("录入员："), FlatEdit12);
    f2->addRow(FlatDBMemo1);
    auto* pwRow = new QHBoxLayout;
    pwRow->addWidget(Label9);
    pwRow->addWidget(FlatButton11);
    pwRow->addStretch();
    f2->addRow(pwRow);
    f2->addRow(RzPanel2);

    // 销售明细
    RzDateTimeEdit2 = dateBox(sales);
    RzDateTimeEdit3 = dateBox(sales);
    RzCheckBox1 = new QCheckBox(QStringLiteral("查询销售数量汇总"), sales);
    FlatButton7 = new QPushButton(QStringLiteral(" 开 始 统 计"), sales);
    RecentQuery = new MemTable(this);
    RecentQuery->setReadOnly(true);
    FavouriteQuery = new MemTable(this);
    FavouriteQuery->setReadOnly(true);
    DBGridEh1 = new DataGrid(sales);
    DBGridEh1->setModel(RecentQuery);
    DBGridEh2 = new DataGrid(sales);
    DBGridEh2->setModel(FavouriteQuery);
    auto* sq = new QHBoxLayout;
    sq->addWidget(new QLabel(QStringLiteral("开始时间"), sales));
    sq->addWidget(RzDateTimeEdit2);
    sq->addWidget(new QLabel(QStringLiteral("结束时间"), sales));
    sq->addWidget(RzDateTimeEdit3);
    sq->addWidget(RzCheckBox1);
    sq->addWidget(FlatButton7);
    sq->addStretch();
    auto* sl = new QVBoxLayout(sales);
    sl->addLayout(sq);
    sl->addWidget(new QLabel(QStringLiteral("客户最近交易商品清单"), sales));
    sl->addWidget(DBGridEh1, 2);
    sl->addWidget(new QLabel(QStringLiteral("客户热衷商品排名"), sales));
    sl->addWidget(DBGridEh2, 1);

    // 退货明细
    RzDateTimeEdit4 = dateBox(returns);
    RzDateTimeEdit5 = dateBox(returns);
    RzCheckBox2 = new QCheckBox(QStringLiteral("显示商品明细数据"), returns);
    FlatButton8 = new QPushButton(QStringLiteral(" 开 始 统 计"), returns);
    auto* rq = new QHBoxLayout;
    rq->addWidget(new QLabel(QStringLiteral("开始时间"), returns));
    rq->addWidget(RzDateTimeEdit4);
    rq->addWidget(new QLabel(QStringLiteral("结束时间"), returns));
    rq->addWidget(RzDateTimeEdit5);
    rq->addWidget(RzCheckBox2);
    rq->addWidget(FlatButton8);
    rq->addStretch();
    auto* rl = new QVBoxLayout(returns);
    rl->addLayout(rq);
    rl->addStretch();

    // 售后服务
    AfterSalesQuery = new MemTable(this);
    AfterSalesQuery->setReadOnly(true);
    DBGridEh3 = new DataGrid(service);
    DBGridEh3->setModel(AfterSalesQuery);
    DBGridEh3->setReadOnly(true);
    DBGridEh3->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlatButton15 = new QPushButton(QStringLiteral("添加记录"), service);
    FlatButton22 = new QPushButton(QStringLiteral("刷新"), service);
    FlatButton21 = new QPushButton(QStringLiteral("导出"), service);
    FlatButton18 = new QPushButton(QStringLiteral("删除"), service);
    FlatButton19 = new QPushButton(QStringLiteral("全部提醒取消"), service);
    FlatButton20 = new QPushButton(QStringLiteral("取消所选提醒"), service);
    RzPanel4 = new QWidget(service);
    cxDateEdit1 = dateBox(RzPanel4);
    FlatEdit17 = new QLineEdit(RzPanel4);
    FlatComboBox10 = ListBox::create(RzPanel4);
    FlatComboBox11 = ListBox::create(RzPanel4);
    FlatComboBox13 = ListBox::create(RzPanel4);
    FlatEdit15 = new QLineEdit(QStringLiteral("3"), RzPanel4);
    FlatEdit15->setMaxLength(2);
    FlatButton16 = new QPushButton(QStringLiteral("保存添加"), RzPanel4);
    FlatButton17 = new QPushButton(QStringLiteral("取  消"), RzPanel4);
    auto* entry = new QFormLayout(RzPanel4);
    entry->addRow(QStringLiteral("服务日期："), cxDateEdit1);
    entry->addRow(QStringLiteral("单号："), FlatEdit17);
    entry->addRow(QStringLiteral("服务内容："), FlatComboBox10);
    entry->addRow(QStringLiteral("服务结果："), FlatComboBox11);
    entry->addRow(QStringLiteral("业务员："), FlatComboBox13);
    entry->addRow(QStringLiteral("提前几天提醒："), FlatEdit15);
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addWidget(FlatButton16);
    entryButtons->addWidget(FlatButton17);
    entry->addRow(entryButtons);
    RzPanel4->hide();
    auto* svcButtons = new QHBoxLayout;
    svcButtons->addWidget(new QLabel(QStringLiteral("售后明细"), service));
    svcButtons->addStretch();
    for (QPushButton* b : {FlatButton15, FlatButton22, FlatButton21, FlatButton18, FlatButton19, FlatButton20})
        svcButtons->addWidget(b);
    auto* svl = new QVBoxLayout(service);
    svl->addLayout(svcButtons);
    svl->addWidget(DBGridEh3, 1);
    svl->addWidget(RzPanel4);

    auto* status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("提示：客户类型为【会员】的话。将可以在会员管理里面看到。"), status), 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(title);
    v->addWidget(RzPageControl1, 1);
    v->addWidget(status);

    FlatEdit6->installEventFilter(this);
    FlatEdit8->installEventFilter(this);
    connect(FlatEdit6, &QLineEdit::textChanged, this, &TKehu_EDIT::NameChanged);
    connect(FlatEdit8, &QLineEdit::textChanged, this, [this] { openingMarked_ = true; });
    connect(RzPageControl1, &QTabWidget::currentChanged, this, &TKehu_EDIT::tabChanged);
    connect(FlatButton1, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton2Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton4Click);
    connect(FlatButton6, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton6Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton5Click);
    connect(FlatButton11, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton11Click);
    connect(FlatButton12, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton12Click);
    connect(FlatButton13, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton13Click);
    connect(FlatButton14, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton14Click);
    connect(FlatButton7, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton7Click);
    connect(FlatButton8, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton8Click);
    connect(FlatButton15, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton15Click);
    connect(FlatButton16, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton16Click);
    connect(FlatButton17, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton17Click);
    connect(FlatButton18, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton18Click);
    connect(FlatButton19, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton19Click);
    connect(FlatButton20, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton20Click);
    connect(FlatButton21, &QPushButton::clicked, this, &TKehu_EDIT::FlatButton21Click);
    connect(FlatButton22, &QPushButton::clicked, this, &TKehu_EDIT::LoadAfterSales);
}

void TKehu_EDIT::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TKehu_EDIT::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void TKehu_EDIT::FormShow() {
    const MainState& s = Form1().state();
    RzPageControl1->setCurrentIndex(0);
    const QDate today = Clock::today();
    const QDate first(today.year(), today.month(), 1);
    RzDateTimeEdit2->setDate(first);
    RzDateTimeEdit4->setDate(first);
    RzDateTimeEdit3->setDate(today.addDays(1));
    RzDateTimeEdit5->setDate(today.addDays(1));
    // After-sales defaults.
    cxDateEdit1->setDate(today.addDays(90));
    FlatComboBox13->setEditText(s.CurrentUser);
    refill(FlatComboBox7, {s.RetailPriceCaption, s.WholesalePriceCaption, s.MemberPriceCaption});
    refill(FlatComboBox3, PartnerUi::pickList(QStringLiteral("品牌")));
    refill(FlatComboBox8, PartnerUi::pickList(QStringLiteral("客户类型")));
    refill(FlatComboBox1, PartnerUi::pickList(QStringLiteral("客户地址")));
    refill(FlatComboBox4, PartnerUi::pickList(QStringLiteral("客户区域")));
    refill(FlatComboBox6, PartnerUi::pickList(QStringLiteral("客户备注")));
    refill(FlatComboBox9, s.salesmen.items);
    FlatEdit8->setEnabled(s.hasRight(30));
}

void TKehu_EDIT::FormClose() {
    openingMarked_ = false;
    RecentQuery->reset();
    FavouriteQuery->reset();
    AfterSalesQuery->reset();
    salesLoaded_ = afterSalesLoaded_ = false;
    RzPanel2->hide();
    RzPanel4->hide();
}

void TKehu_EDIT::LoadPartner(const Row& r) {
    const MainState& s = Form1().state();
    auto text = [&r](const char* column) { return r.value(QString::fromUtf8(column)).toString(); };
    auto number = [&r](const char* column) {
        const QVariant v = r.value(QString::fromUtf8(column));
        return v.isNull() || v.toString().isEmpty() ? QStringLiteral("0") : figure(v.toDouble());
    };
    RzPanel1->setText(QLatin1Char(' ') + text("客户名称"));
    LoadedCode = text("客户编号");
    FlatEdit3->setText(LoadedCode);
    FlatEdit6->setText(text("客户名称"));
    FlatComboBox8->setEditText(text("客户类型"));
    FlatComboBox4->setEditText(text("客户区域"));
    FlatComboBox1->setEditText(text("客户地址"));
    FlatEdit7->setText(text("联系人"));
    FlatEdit5->setText(text("客户传真"));
    FlatComboBox2->setText(text("联系方式"));
    RzNumericEdit1->setText(text("客户邮箱"));
    FlatEdit2->setText(text("QQ号码"));
    FlatEdit4->setText(text("MSN号码"));
    FlatComboBox6->setEditText(text("客户备注"));
    FlatComboBox5->setEditText(text("兴趣爱好"));
    RzDateTimeEdit1->setText(text("客户生日").left(10));
    FlatComboBox3->setEditText(text("消费品牌"));
    FlatEdit10->setText(text("助记码"));
    FlatComboBox9->setEditText(text("业务员"));
    FlatEdit12->setText(text("录入员"));
    FlatComboBox7->setEditText(text("价格类型").isEmpty() ? s.RetailPriceCaption : text("价格类型"));
    const QVariant discount = r.value(QStringLiteral("会员折扣"));
    DBNumberEditEh2->setText(discount.isNull() ? QString() : figure(discount.toDouble()));
    DBNumberEditEh1->setText(text("其它资料"));
    FlatDBMemo1->setPlainText(text("客户简介"));
    FlatEdit8->setText(number("期初余额"));
    FlatEdit9->setText(number("期初积分"));
    StoredPasswordDigest = text("客户密码");
    Label9->setText(StoredPasswordDigest.isEmpty() ? QStringLiteral("无密码") : QStringLiteral("有密码"));
    const QString code = FlatEdit3->text();
    try {
        const QList<Row> balance = PartnerBalance::customerRows(Db::main(), code);
        FlatEdit1->setText(balance.isEmpty() ? QStringLiteral("0") : figure(balance.first().value("余额").toDouble()));
        if (Partners::rowsWithCode(Db::main(), code) > 1)
            Msg::warn(QStringLiteral("客户资料里面有多个一样的客户编号，会导致客户余额或者积分错误，请修改客户编号，客户编号：") + code);
        const QList<Row> points = PartnerPoints::rows(Db::main(), code);
        FlatEdit11->setText(points.isEmpty() ? QStringLiteral("0")
                                             : figure(DbValue::money(points.first().value("积分").toDouble() * s.MemberPointsRate)));
        if (points.size() > 1)
            Msg::warn(QStringLiteral("该客户的积分有问题，[销售明细]里面有不对应的客户编号和客户名称。请点击[所选客户积分明细]来看出是哪个单号，然后修改下。\n"
                                     "解决方法2：在[往来单位]按右键再选择[同步客户名称和编号的销售记录]可解决问题。"));
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    // The loaded partner's lists are read again when their tabs are entered.
    salesLoaded_ = afterSalesLoaded_ = false;
    RecentQuery->reset();
    FavouriteQuery->reset();
    AfterSalesQuery->reset();
}

void TKehu_EDIT::NameChanged() {
    if (FlatEdit6->text().trimmed().isEmpty()) return;
    try {
        Label15->setVisible(Partners::nameExists(Db::main(), FlatEdit6->text()));
    } catch (const DbError&) {
    }
}

void TKehu_EDIT::OpeningBalanceExit() {
    if (!openingMarked_) return;
    Form1().AddLog(QStringLiteral("修改客户期初金额，客户名称：") + FlatEdit6->text() + QStringLiteral(",客户编号：") +
                   FlatEdit3->text());
    openingMarked_ = false;
}

bool TKehu_EDIT::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == FlatEdit6) NameChanged();
        if (watched == FlatEdit8) OpeningBalanceExit();
    }
    return QWidget::eventFilter(watched, event);
}

void TKehu_EDIT::FlatButton6Click() {
    using Partners::Check;
    Partners::Partner p;
    p.code = FlatEdit3->text();
    p.name = FlatEdit6->text();
    p.kind = FlatComboBox8->currentText();
    p.region = FlatComboBox4->currentText();
    p.address = FlatComboBox1->currentText();
    p.contact = FlatEdit7->text();
    p.phone = FlatComboBox2->text();
    p.email = RzNumericEdit1->text();
    p.fax = FlatEdit5->text();
    p.remark = FlatComboBox6->currentText();
    p.discount = DBNumberEditEh2->text();
    p.bank = DBNumberEditEh1->text();
    p.hobbies = FlatComboBox5->currentText();
    p.brand = FlatComboBox3->currentText();
    p.qq = FlatEdit2->text();
    p.msn = FlatEdit4->text();
    p.profile = FlatDBMemo1->toPlainText();
    p.priceType = FlatComboBox7->currentText();
    p.pinyin = FlatEdit10->text();
    p.openingPoints = FlatEdit9->text();
    p.openingBalance = FlatEdit8->text();
    p.salesman = FlatComboBox9->currentText();
    p.birthday = RzDateTimeEdit1->text().trimmed();
    if (!p.birthday.isEmpty() && !QDate::fromString(p.birthday, kDate).isValid()) {
        Msg::warn(QStringLiteral("生日的日期格式不对，请按 2000-01-31 的格式填写。"));
        return;
    }
    Check c;
    try {
        c = Partners::save(Db::main(), LoadedCode, p, {Form1().state().CurrentUser});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    static const QMap<Check, QString> texts = {
        {Check::NoCode, "客户编号不能为空。"},
        {Check::NoName, "客户名称不能为空。"},
        {Check::NoDiscount, "会员折扣不能为空。"},
        {Check::CodeTaken, "该客户编号已经存在，请更改！"},
        {Check::DiscountNotNumber, "会员折扣必须是数字。"},
        {Check::OpeningBalanceNotNumber, "期初余额必须是数字。"},
        {Check::OpeningPointsNotNumber, "期初积分必须是数字。"},
    };
    if (c != Check::Ok) {
        Msg::warn(texts.value(c));
        return;
    }
    Msg::info(QStringLiteral("操作成功！"));
    close();
}

void TKehu_EDIT::FlatButton4Click() {
    for (QLineEdit* e : {FlatEdit7, FlatEdit5, FlatComboBox2, RzNumericEdit1, FlatEdit2, FlatEdit4, DBNumberEditEh1})
        e->clear();
    for (QComboBox* b : {FlatComboBox1, FlatComboBox4, FlatComboBox6, FlatComboBox5, FlatComboBox3}) b->setEditText({});
    FlatDBMemo1->clear();
    DBNumberEditEh2->setText(QStringLiteral("1"));
    FlatEdit8->setText(QStringLiteral("0"));
    FlatEdit9->setText(QStringLiteral("0"));
}

void TKehu_EDIT::FlatButton1Click() {
    if (!hasKeHuForm() || !KeHuForm().MoveRow(-1)) return;
    KeHuForm().FlatButton10Click();
    reloadLists();
}

void TKehu_EDIT::FlatButton2Click() {
    if (!hasKeHuForm() || !KeHuForm().MoveRow(1)) return;
    KeHuForm().FlatButton10Click();
    reloadLists();
}

void TKehu_EDIT::FlatButton5Click() { close(); }
