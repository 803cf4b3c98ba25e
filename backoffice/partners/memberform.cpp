#include "backoffice/partners/memberform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/kehuform.h"
#include "backoffice/partners/memberservice.h"
#include "backoffice/partners/partnerui.h"
#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TMemberForm> g_form;

const char* const kListColumns[] = {"ID", "客户编号", "客户名称", "联系人", "联系方式", "期初积分",
                                    "期初余额", "客户备注", "其它资料", "会员折扣", "时间"};

QLineEdit* edit(QWidget* parent, bool readOnly = false, const QString& text = {}) {
    auto* e = new QLineEdit(text, parent);
    e->setReadOnly(readOnly);
    return e;
}
QComboBox* combo(QWidget* parent, const QStringList& items, const QString& text) {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->addItems(items);
    c->setEditText(text);
    return c;
}
QLabel* label(QWidget* parent, const char* text) { return new QLabel(QString::fromUtf8(text), parent); }
QString number(double v) { return QString::number(v, 'g', 15); }
}  // namespace

TMemberForm& MemberForm() { return onceWindow(g_form); }

TMemberForm::TMemberForm() {
    setWindowTitle(QStringLiteral("会员管理"));
    SpeedButton1 = new QPushButton(QStringLiteral("会员列表"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("发会员卡"), this);
    SpeedButton3 = new QPushButton(QStringLiteral("充值消费"), this);
    SpeedButton4 = new QPushButton(QStringLiteral("积分调整"), this);
    auto* title = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4}) title->addWidget(b);
    title->addStretch();
    pages = new QStackedWidget(this);
    buildList();
    buildIssue();
    buildTopUp();
    buildAdjust();
    auto* v = new QVBoxLayout(this);
    v->addLayout(title);
    v->addWidget(pages, 1);
    WindowFit::fit(this, 960, 600);
    connect(SpeedButton1, &QPushButton::clicked, this, &TMemberForm::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TMemberForm::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TMemberForm::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TMemberForm::SpeedButton4Click);
}

void TMemberForm::buildList() {
    Panel2 = new QWidget(pages);
    FlatEdit6 = edit(Panel2);
    FlatEdit6->setPlaceholderText(QStringLiteral("全部"));
    RzBitBtn1 = new QPushButton(QStringLiteral("查询"), Panel2);
    RzBitBtn2 = new QPushButton(QStringLiteral("删  除"), Panel2);
    RzBitBtn3 = new QPushButton(QStringLiteral("导出下表"), Panel2);
    RzBitBtn4 = new QPushButton(QStringLiteral("批量发会员卡"), Panel2);
    RzBitBtn5 = new QPushButton(QStringLiteral("查看客户资料"), Panel2);
    auto* row = new QHBoxLayout;
    row->addWidget(label(Panel2, "模糊查询："));
    row->addWidget(FlatEdit6);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4, RzBitBtn5}) row->addWidget(b);
    row->addStretch();
    ADOQuery1 = new MemTable(this);
    for (const char* c : kListColumns) {
        const QString f = QString::fromUtf8(c);
        QMetaType::Type t = QMetaType::QString;
        if (f == QStringLiteral("ID")) t = QMetaType::LongLong;
        else if (f == QStringLiteral("期初积分") || f == QStringLiteral("期初余额") || f == QStringLiteral("会员折扣"))
            t = QMetaType::Double;
        ADOQuery1->addField(f, t);
    }
    ADOQuery1->setReadOnly(true);
    DBGridEh2 = new DataGrid(Panel2);
    GridFit::follow(*DBGridEh2);
    DBGridEh2->setModel(ADOQuery1);
    DBGridEh2->setColumnVisible(0, false);
    DBGridEh2->setFooter(1, DataGrid::Footer::Text, QStringLiteral("合计："));
    DBGridEh2->setFooter(DBGridEh2->columnIndex(QStringLiteral("期初积分")), DataGrid::Footer::Sum);
    DBGridEh2->setFooter(DBGridEh2->columnIndex(QStringLiteral("期初余额")), DataGrid::Footer::Sum);
    DBGridEh2->setCaption(DBGridEh2->columnIndex(QStringLiteral("客户备注")), QStringLiteral("备注信息"));
    DBGridEh2->setCaption(DBGridEh2->columnIndex(QStringLiteral("时间")), QStringLiteral("注册时间"));
    StatusPanel1 = label(Panel2, "提醒：刷新后才会看到更新后的数据。");
    StatusPanel2 = label(Panel2, "修改会员资料在[销售管理]->[往来单位]里面。");
    auto* status = new QHBoxLayout;
    status->addWidget(StatusPanel1);
    status->addSpacing(30);
    status->addWidget(StatusPanel2);
    status->addStretch();
    auto* v = new QVBoxLayout(Panel2);
    v->addLayout(row);
    v->addWidget(DBGridEh2, 1);
    v->addLayout(status);
    pages->addWidget(Panel2);
    connect(FlatEdit6, &QLineEdit::returnPressed, this, &TMemberForm::RzBitBtn1Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TMemberForm::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TMemberForm::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TMemberForm::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TMemberForm::RzBitBtn4Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TMemberForm::RzBitBtn5Click);
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, &TMemberForm::DBGridEh2DblClick);
}

void TMemberForm::buildIssue() {
    Panel4 = new QWidget(pages);
    FlatEdit21 = edit(Panel4);
    FlatEdit1 = edit(Panel4);
    FlatEdit2 = edit(Panel4);
    FlatEdit10 = edit(Panel4);
    FlatEdit8 = edit(Panel4);
    FlatEdit9 = edit(Panel4);
    FlatEdit12 = edit(Panel4, false, QStringLiteral("1.0"));
    RzDateTimeEdit1 = new QDateEdit(Panel4);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatEdit18 = edit(Panel4, false, QStringLiteral("0"));
    auto* group = new QGroupBox(QStringLiteral("请填写下列资料"), Panel4);
    auto* f = new QFormLayout(group);
    auto withNote = [&](QWidget* w, const char* note) {
        auto* h = new QHBoxLayout;
        h->addWidget(w);
        h->addWidget(label(group, note));
        return h;
    };
    f->addRow(QStringLiteral("客户编号："), withNote(FlatEdit21, "(卡号)"));
    f->addRow(QStringLiteral("客户名称："), FlatEdit1);
    f->addRow(QStringLiteral("联 系 人："), FlatEdit2);
    f->addRow(QStringLiteral("联系方式："), FlatEdit10);
    f->addRow(QStringLiteral("备注信息："), FlatEdit8);
    f->addRow(QStringLiteral("其它资料："), FlatEdit9);
    f->addRow(QStringLiteral("会员折扣："), withNote(FlatEdit12, "例：1为无折扣，0.8为8折"));
    f->addRow(QStringLiteral("客户生日："), RzDateTimeEdit1);
    f->addRow(QStringLiteral("开卡金额："), withNote(FlatEdit18, "即 期初金额"));
    RzBitBtn6 = new QPushButton(QStringLiteral("确  定(&S)"), Panel4);
    RzBitBtn7 = new QPushButton(QStringLiteral("清  空(&N)"), Panel4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzBitBtn6);
    buttons->addWidget(RzBitBtn7);
    auto* v = new QVBoxLayout(Panel4);
    v->addWidget(label(Panel4, "〖发会员卡〗"));
    v->addWidget(label(Panel4, "发行新的会员卡给客户，建议把客户编号看做会员卡上面的号码。"));
    v->addWidget(group);
    v->addLayout(buttons);
    v->addStretch();
    pages->addWidget(Panel4);
    connect(FlatEdit21, &QLineEdit::returnPressed, this, &TMemberForm::FlatEdit21KeyPress);
    connect(FlatEdit1, &QLineEdit::returnPressed, this, &TMemberForm::FlatEdit1KeyPress);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TMemberForm::RzBitBtn6Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &TMemberForm::RzBitBtn7Click);
}

void TMemberForm::buildTopUp() {
    Panel5 = new QWidget(pages);
    FlatEdit14 = edit(Panel5);
    FlatEdit13 = edit(Panel5, true);
    FlatEdit16 = edit(Panel5, true);
    FlatEdit17 = edit(Panel5, true);
    FlatEdit15 = edit(Panel5, true);
    FlatEdit3 = edit(Panel5, true);
    FlatEdit20 = edit(Panel5, true);
    FlatEdit22 = edit(Panel5, true);
    FlatEdit23 = edit(Panel5, true);
    FlatComboBox7 = combo(Panel5,
                          {QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"), QStringLiteral("500"),
                           QStringLiteral("1000"), QStringLiteral("-100"), QStringLiteral("-200"), QStringLiteral("-300"),
                           QStringLiteral("-500"), QStringLiteral("-1000")},
                          QStringLiteral("100"));
    FlatComboBox5 = combo(Panel5, {}, {});
    FlatComboBox1 = combo(Panel5, {}, QStringLiteral("充值"));
    RzCheckBox1 = new QCheckBox(QStringLiteral("确定后打印充值凭证"), Panel5);
    auto* group = new QGroupBox(QStringLiteral("输完客户编号后请按回车"), Panel5);
    auto* f = new QFormLayout(group);
    auto withNote = [&](QWidget* w, const char* note) {
        auto* h = new QHBoxLayout;
        h->addWidget(w);
        h->addWidget(label(group, note));
        return h;
    };
    f->addRow(QStringLiteral("客户编号："), withNote(FlatEdit14, "提示:输入卡号后按回车键"));
    f->addRow(QStringLiteral("会员名称"), FlatEdit13);
    f->addRow(QStringLiteral("联 系 人"), FlatEdit16);
    f->addRow(QStringLiteral("联系方式"), FlatEdit17);
    f->addRow(QStringLiteral("当前余额"), FlatEdit15);
    f->addRow(QStringLiteral("默认折扣"), FlatEdit3);
    f->addRow(QStringLiteral("价格类型"), FlatEdit20);
    f->addRow(QStringLiteral("当前积分"), FlatEdit22);
    f->addRow(QStringLiteral("备    注"), FlatEdit23);
    f->addRow(QStringLiteral("充值金额"), withNote(FlatComboBox7, "提示:负数表示冲减金额"));
    f->addRow(QStringLiteral("付款方式"), FlatComboBox5);
    f->addRow(QStringLiteral("备    注"), withNote(FlatComboBox1, "提示:读卡也可以。"));
    f->addRow(QString(), RzCheckBox1);
    RzBitBtn8 = new QPushButton(QStringLiteral("确  定(&S)"), Panel5);
    RzBitBtn9 = new QPushButton(QStringLiteral("查看客户充值记录"), Panel5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzBitBtn8);
    buttons->addWidget(RzBitBtn9);
    auto* v = new QVBoxLayout(Panel5);
    v->addWidget(label(Panel5, "〖会员充值〗"));
    v->addWidget(label(Panel5, "给客户进行预存充值，以后会自动从余额里面扣除。"));
    v->addWidget(group);
    v->addLayout(buttons);
    v->addStretch();
    pages->addWidget(Panel5);
    connect(FlatEdit14, &QLineEdit::returnPressed, this, &TMemberForm::FlatEdit14KeyPress);
    connect(RzBitBtn8, &QPushButton::clicked, this, &TMemberForm::RzBitBtn8Click);
    connect(RzBitBtn9, &QPushButton::clicked, this, &TMemberForm::RzBitBtn9Click);
}

void TMemberForm::buildAdjust() {
    Panel6 = new QWidget(pages);
    FlatEdit7 = edit(Panel6);
    FlatEdit4 = edit(Panel6, true);
    FlatEdit5 = edit(Panel6, true);
    FlatEdit11 = edit(Panel6, true);
    FlatEdit19 = edit(Panel6, true);
    FlatComboBox4 = combo(Panel6,
                          {QStringLiteral("-10"), QStringLiteral("-50"), QStringLiteral("-100"), QStringLiteral("-200"),
                           QStringLiteral("-300"), QStringLiteral("-1000"), QStringLiteral("10"), QStringLiteral("50"),
                           QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"), QStringLiteral("1000")},
                          QStringLiteral("0"));
    FlatComboBox4->setToolTip(QStringLiteral("减少积分，请输入负数，增加积分请输入整数(不要带加号)"));
    FlatComboBox2 = combo(Panel6, {}, QStringLiteral("修改积分"));
    auto* group = new QGroupBox(QStringLiteral("输完客户编号后请按回车"), Panel6);
    auto* f = new QFormLayout(group);
    auto* h = new QHBoxLayout;
    h->addWidget(FlatEdit7);
    h->addWidget(label(group, "提示:输入客户编号后请按回车键"));
    f->addRow(QStringLiteral("客户编号："), h);
    f->addRow(QStringLiteral("会员名称"), FlatEdit4);
    f->addRow(QStringLiteral("当前积分"), FlatEdit5);
    f->addRow(QStringLiteral("联 系 人"), FlatEdit11);
    f->addRow(QStringLiteral("联系方式"), FlatEdit19);
    auto* h2 = new QHBoxLayout;
    h2->addWidget(FlatComboBox4);
    h2->addWidget(label(group, "例：10为加10积分，-10为减10积分"));
    f->addRow(QStringLiteral("加减积分"), h2);
    f->addRow(QStringLiteral("备注说明"), FlatComboBox2);
    RzBitBtn10 = new QPushButton(QStringLiteral("确  定(&S)"), Panel6);
    RzBitBtn11 = new QPushButton(QStringLiteral("清  空(&N)"), Panel6);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzBitBtn10);
    buttons->addWidget(RzBitBtn11);
    auto* v = new QVBoxLayout(Panel6);
    v->addWidget(label(Panel6, "〖积分调整〗"));
    v->addWidget(label(Panel6, "用于增加或者减少客户或者会员的积分。"));
    v->addWidget(label(Panel6, "提示:往来单位有全部积分清零功能。"));
    v->addWidget(group);
    v->addLayout(buttons);
    v->addStretch();
    pages->addWidget(Panel6);
    connect(FlatEdit7, &QLineEdit::returnPressed, this, &TMemberForm::FlatEdit7KeyPress);
    connect(RzBitBtn10, &QPushButton::clicked, this, &TMemberForm::RzBitBtn10Click);
    connect(RzBitBtn11, &QPushButton::clicked, this, &TMemberForm::RzBitBtn11Click);
}

void TMemberForm::open() {
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMemberForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TMemberForm::FormShow() {
    RzDateTimeEdit1->setDate(Clock::today());
    AddLog(Db::main(), Form1().state().CurrentUser, QStringLiteral("查看会员卡管理"));
    pages->setCurrentWidget(Panel2);
    FlatEdit6->setFocus();
}

// ---- panels -------------------------------------------------------------------------------------

void TMemberForm::SpeedButton1Click() { pages->setCurrentWidget(Panel2); }

void TMemberForm::SpeedButton2Click() {
    if (!Form1().state().hasRight(32)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    pages->setCurrentWidget(Panel4);
    FlatEdit21->setFocus();
}

void TMemberForm::SpeedButton3Click() {
    const PickList& accounts = Form1().state().accounts;
    FlatComboBox5->clear();
    FlatComboBox5->addItems(accounts.items);
    FlatComboBox5->setEditText(accounts.text);
    pages->setCurrentWidget(Panel5);
    FlatEdit14->setFocus();
}

void TMemberForm::SpeedButton4Click() {
    pages->setCurrentWidget(Panel6);
    FlatEdit7->setFocus();
}

// ---- list ---------------------------------------------------------------------------------------

void TMemberForm::RzBitBtn1Click() {
    ADOQuery1->clear();
    try {
        for (const Row& r : Members::list(Db::main(), FlatEdit6->text())) {
            const int i = ADOQuery1->append();
            for (const char* c : kListColumns) ADOQuery1->setValue(i, QString::fromUtf8(c), r.value(QString::fromUtf8(c)));
        }
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    DBGridEh2->refreshFooter();
    StatusPanel1->setText(QStringLiteral("客户总数：%1").arg(ADOQuery1->count()));
}

void TMemberForm::RzBitBtn2Click() {
    if (!Form1().state().hasRight(34)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const int r = DBGridEh2->currentRow();
    if (r < 0) return;
    if (!Msg::yes(QStringLiteral("真的要删除所选记录吗？"))) return;
    const int row = DBGridEh2->sourceRow(r);
    try {
        Members::remove(Db::main(), ADOQuery1->value(row, QStringLiteral("ID")).toLongLong());
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    ADOQuery1->removeAt(row);
    DBGridEh2->refreshFooter();
    Notifier::announce(Notifier::Partners);
}

void TMemberForm::RzBitBtn3Click() { ExportGrid(*DBGridEh2, QStringLiteral("会员表")); }

void TMemberForm::RzBitBtn4Click() {
    if (!Form1().state().hasRight(29)) {
        Msg::info(QStringLiteral("您没有29号权限!"));
        return;
    }
    PartnerUi::openOrSayMissing(QStringLiteral("TKehu_EXCEL_Form"), {});
}

void TMemberForm::RzBitBtn5Click() {
    // Nothing listed: nothing to look at.
    const int r = DBGridEh2->currentRow();
    if (r < 0) return;
    const int row = DBGridEh2->sourceRow(r);
    const QString code = ADOQuery1->value(row, QStringLiteral("客户编号")).toString();
    const QString name = ADOQuery1->value(row, QStringLiteral("客户名称")).toString();
    TKeHuForm& k = KeHuForm();
    k.FormShow();
    k.YouxiaoCheck->setChecked(false);
    k.RzPanel4->hide();
    k.RzPanel3->show();
    auto set = [](QComboBox* b, const QString& t) {
        b->setCurrentIndex(-1);
        b->setEditText(t);
    };
    set(k.RzComboBox2, code);
    set(k.RzComboBox7, name);
    for (QComboBox* b : {k.RzComboBox6, k.RzComboBox1, k.RzComboBox8, k.RzComboBox9, k.RzComboBox10}) set(b, {});
    k.RzBitBtn1Click();
    k.FlatButton10Click();
    set(k.RzComboBox2, {});
    set(k.RzComboBox7, {});
}

void TMemberForm::DBGridEh2DblClick() {
    const int r = DBGridEh2->currentRow();
    if (r < 0) return;
    FlatEdit14->setText(ADOQuery1->value(DBGridEh2->sourceRow(r), QStringLiteral("客户编号")).toString());
    loadTopUp();
    SpeedButton3Click();
}

// ---- card issue ---------------------------------------------------------------------------------

void TMemberForm::FlatEdit21KeyPress() {
    try {
        if (Members::codeExists(Db::main(), FlatEdit21->text())) Msg::info(QStringLiteral("该客户编号已存在!"));
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
}

void TMemberForm::FlatEdit1KeyPress() {
    try {
        if (Members::nameExists(Db::main(), FlatEdit1->text())) Msg::info(QStringLiteral("该客户名称已存在!"));
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
}

void TMemberForm::RzBitBtn6Click() {
    Members::Card c;
    c.code = FlatEdit21->text();
    c.name = FlatEdit1->text();
    c.contact = FlatEdit2->text();
    c.phone = FlatEdit10->text();
    c.remark = FlatEdit8->text();
    c.other = FlatEdit9->text();
    c.discount = FlatEdit12->text();
    c.birthday = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    c.opening = FlatEdit18->text();
    Members::CardResult result;
    try {
        result = Members::issue(Db::main(), c, Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    switch (result) {
    case Members::CardResult::NoCode: Msg::info(QStringLiteral("卡号不能为空！")); return;
    case Members::CardResult::NoName: Msg::info(QStringLiteral("客户名称不能为空！!")); return;
    case Members::CardResult::NoDiscount: Msg::info(QStringLiteral("会员折扣不能为空！!")); return;
    case Members::CardResult::NoOpening: Msg::info(QStringLiteral("开卡金额不能为空！!")); return;
    case Members::CardResult::BadNumber: Msg::info(QStringLiteral("会员折扣和开卡金额必须为数字！")); return;
    case Members::CardResult::CodeExists: Msg::info(QStringLiteral("该客户编号已存在!")); return;
    case Members::CardResult::NameExists: Msg::info(QStringLiteral("该客户名称已存在!")); return;
    case Members::CardResult::Issued: break;
    }
    Notifier::announce(Notifier::Partners);
    Msg::info(QStringLiteral("操作成功!"));
    for (QLineEdit* e : {FlatEdit21, FlatEdit2, FlatEdit10, FlatEdit9}) e->clear();
    FlatEdit18->setText(QStringLiteral("0"));
    FlatEdit21->setFocus();
}

void TMemberForm::RzBitBtn7Click() {
    for (QLineEdit* e : {FlatEdit21, FlatEdit1, FlatEdit2, FlatEdit10, FlatEdit8}) e->clear();
    FlatEdit18->setText(QStringLiteral("0"));
}

// ---- top-up -------------------------------------------------------------------------------------

bool TMemberForm::loadTopUp() {
    std::optional<Members::Member> m;
    try {
        m = Members::lookup(Db::main(), FlatEdit14->text(), Form1().state().MemberPointsRate);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    if (!m) {
        // The panel shows no member, so nothing can be credited to the one shown before.
        topUpCode_.clear();
        for (QLineEdit* e : {FlatEdit13, FlatEdit16, FlatEdit17, FlatEdit15, FlatEdit3, FlatEdit20, FlatEdit22, FlatEdit23})
            e->clear();
        Msg::info(QStringLiteral("没有该客户编号！"));
        return false;
    }
    topUpCode_ = m->code;
    FlatEdit13->setText(m->name);
    FlatEdit16->setText(m->contact);
    FlatEdit17->setText(m->phone);
    FlatEdit3->setText(m->discount);
    FlatEdit20->setText(m->priceType);
    FlatEdit23->setText(m->remark);
    FlatEdit15->setText(number(m->balance));
    FlatEdit22->setText(number(m->points));
    return true;
}

void TMemberForm::FlatEdit14KeyPress() { loadTopUp(); }

void TMemberForm::RzBitBtn8Click() {
    const QString code = FlatEdit14->text().trimmed();
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("客户编号不能为空"));
        return;
    }
    if (FlatEdit13->text().trimmed().isEmpty() || code != topUpCode_) {
        Msg::info(QStringLiteral("会员名称不能为空,注意输入客户编号后要按回车键的。"));
        return;
    }
    if (FlatComboBox5->currentText().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("付款方式不能为空"));
        return;
    }
    const QString amountText = FlatComboBox7->currentText().trimmed();
    const auto amount = Members::amount(amountText);
    if (!amount) {
        Msg::info(QStringLiteral("充值金额必须为数字"));
        return;
    }
    if (!Msg::yes(QStringLiteral("本次充值金额为：") + amountText + QStringLiteral("，确认无误吗?"))) return;
    const MainState& s = Form1().state();
    Members::TopUp t;
    t.code = topUpCode_;
    t.name = FlatEdit13->text();
    t.account = FlatComboBox5->currentText().trimmed();
    t.user = s.CurrentUser;
    t.warehouse = s.UserDepartment;
    t.date = Clock::todayText();
    t.amount = *amount;
    const double before = FlatEdit15->text().toDouble();
    try {
        Members::topUp(Db::main(), t);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Notifier::announce(Notifier::Partners);
    if (RzCheckBox1->isChecked())
        printVoucher(Members::voucherValues(t, s.CompanyName, s.CompanyPhone, FlatEdit16->text(), before));
    Msg::info(QStringLiteral("充值操作完毕！"));
    loadTopUp();
}

void TMemberForm::printVoucher(const QVariantMap& values) {
    const QString name = Form1().state().MemberTopUpTemplate.trimmed().isEmpty()
                             ? QStringLiteral("会员充值凭证.fr3")
                             : Form1().state().MemberTopUpTemplate.trimmed();
    Report::Document doc = Report::Document::open(QStringLiteral("其他格式"), name);
    doc.setRows({});
    doc.setVariables([values](const QString& n) { return values.value(n); });
    Report::PrintOptions o;
    o.askPrinter = true;
    doc.print(o);
}

void TMemberForm::RzBitBtn9Click() {
    PartnerUi::showResult(QStringLiteral("会员充值记录"), Members::topUpHistorySql(),
                          {{QStringLiteral("name"), FlatEdit13->text()}});
}

// ---- points adjustment --------------------------------------------------------------------------

bool TMemberForm::loadAdjust() {
    std::optional<Members::Member> m;
    try {
        m = Members::lookup(Db::main(), FlatEdit7->text(), Form1().state().MemberPointsRate);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    if (!m) {
        adjustCode_.clear();
        for (QLineEdit* e : {FlatEdit4, FlatEdit5, FlatEdit11, FlatEdit19}) e->clear();
        Msg::info(QStringLiteral("没有该客户编号！"));
        return false;
    }
    adjustCode_ = m->code;
    FlatEdit4->setText(m->name);
    FlatEdit11->setText(m->contact);
    FlatEdit19->setText(m->phone);
    FlatEdit5->setText(number(m->points));
    return true;
}

void TMemberForm::FlatEdit7KeyPress() { loadAdjust(); }

void TMemberForm::RzBitBtn10Click() {
    const QString code = FlatEdit7->text().trimmed();
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("客户编号不能为空"));
        return;
    }
    if (FlatEdit4->text().trimmed().isEmpty() || code != adjustCode_) {
        Msg::info(QStringLiteral("会员名称不能为空,注意输入客户编号后要按回车键的。"));
        return;
    }
    const QString remark = FlatComboBox2->currentText().trimmed();
    if (remark.isEmpty()) {
        Msg::info(QStringLiteral("备注说明不能为空"));
        return;
    }
    const QString value = FlatComboBox4->currentText().trimmed();
    const auto points = Members::amount(value);
    if (!points) {
        Msg::info(QStringLiteral("加减积分必须为数字"));
        return;
    }
    if (!Msg::yes(QStringLiteral("本次积分调整：") + value + QStringLiteral("，确认无误吗?"))) return;
    const MainState& s = Form1().state();
    Members::Adjustment a;
    a.code = adjustCode_;
    a.name = FlatEdit4->text();
    a.remark = FlatComboBox2->currentText();
    a.user = s.CurrentUser;
    a.warehouse = s.UserDepartment;
    a.date = Clock::todayText();
    a.points = *points;
    try {
        Members::adjust(Db::main(), a);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Notifier::announce(Notifier::Partners);
    Msg::info(QStringLiteral("积分调整完毕!"));
    loadAdjust();
}

void TMemberForm::RzBitBtn11Click() {
    for (QLineEdit* e : {FlatEdit7, FlatEdit4, FlatEdit11, FlatEdit19}) e->clear();
    FlatEdit5->setText(QStringLiteral("0"));
    FlatComboBox4->setEditText(QStringLiteral("0"));
}
