#include "backoffice/partners/kehu_add.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/partnerui.h"
#include "common/db.h"
#include "common/partners.h"
#include "common/pinyin.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/listbox.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TKehu_ADD> g_add;

void fill(QComboBox* box, const QStringList& items, bool sorted = false) {
    QStringList list = items;
    if (sorted) list.sort();
    box->clear();
    box->addItems(list);
    box->setCurrentIndex(list.isEmpty() ? -1 : 0);
}

// The sales order being entered, when one is showing.
bool salesOrderShowing() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QLatin1String(w->metaObject()->className()) == QLatin1String("TSales_Dan")) return true;
    return false;
}
}  // namespace

TKehu_ADD& Kehu_ADD() { return onceWindow(g_add); }
void destroyKehu_ADD() { delete g_add.data(); }

TKehu_ADD::TKehu_ADD() {
    setWindowTitle(QStringLiteral("新增往来单位"));
    WindowFit::keepInside(this);
    RzPageControl1 = new QTabWidget(this);
    auto* basic = new QWidget;
    auto* more = new QWidget;
    RzPageControl1->addTab(basic, QStringLiteral("基本信息"));
    RzPageControl1->addTab(more, QStringLiteral("附加资料"));

    FlatEdit3 = new QLineEdit(basic);
    FlatEdit6 = new QLineEdit(basic);
    Label15 = new QLabel(QStringLiteral("客户名称已存在"), basic);
    Label15->setStyleSheet(QStringLiteral("color: red"));
    Label15->hide();
    FlatComboBox8 = ListBox::create(basic);
    FlatComboBox4 = ListBox::create(basic);
    FlatComboBox1 = ListBox::create(basic);
    FlatEdit7 = new QLineEdit(basic);
    FlatEdit5 = new QLineEdit(basic);
    FlatComboBox2 = new QLineEdit(basic);
    RzNumericEdit1 = new QLineEdit(basic);
    FlatEdit2 = new QLineEdit(basic);
    FlatEdit4 = new QLineEdit(basic);
    DBNumberEditEh2 = new QLineEdit(basic);
    FlatComboBox6 = ListBox::create(basic);
    FlatComboBox7 = ListBox::create(basic);
    FlatEdit9 = new QLineEdit(QStringLiteral("0"), basic);
    FlatEdit8 = new QLineEdit(QStringLiteral("0"), basic);
    auto* name = new QHBoxLayout;
    name->addWidget(FlatEdit6);
    name->addWidget(Label15);
    auto withNote = [basic](QWidget* w, const char* note) {
        auto* h = new QHBoxLayout;
        h->addWidget(w);
        h->addWidget(new QLabel(QString::fromUtf8(note), basic));
        return h;
    };
    auto* f1 = new QFormLayout(basic);
    f1->addRow(QStringLiteral("单位编号："), FlatEdit3);
    f1->addRow(QStringLiteral("单位名称："), name);
    f1->addRow(QStringLiteral("单位类型："), FlatComboBox8);
    f1->addRow(QStringLiteral("区域："), FlatComboBox4);
    f1->addRow(QStringLiteral("地址："), FlatComboBox1);
    f1->addRow(QStringLiteral("联系人："), FlatEdit7);
    f1->addRow(QStringLiteral("传真："), FlatEdit5);
    f1->addRow(QStringLiteral("联系方式："), withNote(FlatComboBox2, "手机电话都填写在这里"));
    f1->addRow(QStringLiteral("电子邮箱："), RzNumericEdit1);
    f1->addRow(QStringLiteral("QQ号码："), FlatEdit2);
    f1->addRow(QStringLiteral("MSN号码："), FlatEdit4);
    f1->addRow(QStringLiteral("默认折扣："), withNote(DBNumberEditEh2, "1为不打折"));
    f1->addRow(QStringLiteral("备注："), FlatComboBox6);
    f1->addRow(QStringLiteral("价格类型："), FlatComboBox7);
    f1->addRow(QStringLiteral("期初积分："), FlatEdit9);
    f1->addRow(QStringLiteral("期初余额："), FlatEdit8);

    FlatComboBox5 = ListBox::create(more);
    FlatComboBox3 = ListBox::create(more);
    DBNumberEditEh1 = new QLineEdit(more);
    RzDateTimeEdit1 = new QDateEdit(more);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatDBMemo1 = new QPlainTextEdit(QStringLiteral("暂无"), more);
    FlatEdit10 = new QLineEdit(more);
    FlatComboBox9 = ListBox::create(more);
    auto* f2 = new QFormLayout(more);
    f2->addRow(QStringLiteral("兴趣爱好："), FlatComboBox5);
    f2->addRow(QStringLiteral("消费品牌："), FlatComboBox3);
    f2->addRow(QStringLiteral("银行帐号："), DBNumberEditEh1);
    f2->addRow(QStringLiteral("生日："), RzDateTimeEdit1);
    f2->addRow(FlatDBMemo1);
    f2->addRow(QStringLiteral("助记码："), FlatEdit10);
    f2->addRow(QStringLiteral("业务员："), FlatComboBox9);

    FlatButton1 = new QPushButton(QStringLiteral("确定保存"), this);
    FlatButton2 = new QPushButton(QStringLiteral("清  空"), this);
    FlatButton3 = new QPushButton(QStringLiteral("关  闭"), this);
    FlatButton4 = new QPushButton(QStringLiteral("批量新增"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton4);
    buttons->addStretch();
    for (QPushButton* b : {FlatButton1, FlatButton2, FlatButton3}) buttons->addWidget(b);
    auto* status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("提示：客户类型为【会员】的话。将可以在会员管理里面看到。"), status), 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(RzPageControl1, 1);
    v->addLayout(buttons);
    v->addWidget(status);

    FlatEdit6->installEventFilter(this);
    connect(FlatEdit6, &QLineEdit::textChanged, this, &TKehu_ADD::NameChanged);
    connect(FlatButton1, &QPushButton::clicked, this, &TKehu_ADD::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TKehu_ADD::FlatButton2Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TKehu_ADD::FlatButton3Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TKehu_ADD::FlatButton4Click);
}

void TKehu_ADD::ShowFor(const QString& kind) {
    WindowFit::showRestored(this);
    if (!kind.isEmpty()) FlatComboBox8->setEditText(kind);
}

void TKehu_ADD::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
    FlatEdit6->setFocus();
}

void TKehu_ADD::closeEvent(QCloseEvent* e) {
    nameMarked_ = false;
    FlatEdit9->setText(QStringLiteral("0"));
    FlatEdit8->setText(QStringLiteral("0"));
    QWidget::closeEvent(e);
}

void TKehu_ADD::FormShow() {
    const MainState& s = Form1().state();
    RzPageControl1->setCurrentIndex(0);
    DBNumberEditEh2->setText(s.MemberDiscount);
    RzDateTimeEdit1->setDate(Clock::today());
    try {
        FlatEdit3->setText(PartnerCode::next(Db::main(), s.CustomerCodeDigits.toInt(), s.ProductCodeBase.toLongLong()));
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    fill(FlatComboBox8, PartnerUi::pickList(QStringLiteral("客户类型")), true);
    FlatComboBox8->setCurrentIndex(-1);
    {
        const QStringList kinds = PartnerUi::pickList(QStringLiteral("客户类型"));
        FlatComboBox8->setEditText(kinds.value(0));  // the first value as the table holds it
    }
    fill(FlatComboBox4, PartnerUi::pickList(QStringLiteral("客户区域")));
    fill(FlatComboBox1, PartnerUi::pickList(QStringLiteral("客户地址")));
    fill(FlatComboBox6, PartnerUi::pickList(QStringLiteral("客户备注")));
    fill(FlatComboBox5, PartnerUi::pickList(QStringLiteral("客户兴趣爱好")));
    fill(FlatComboBox3, PartnerUi::pickList(QStringLiteral("品牌")));
    fill(FlatComboBox9, s.salesmen.items);
    FlatComboBox9->setEditText(s.salesmen.text);
    fill(FlatComboBox7, {s.RetailPriceCaption, s.WholesalePriceCaption, s.MemberPriceCaption});
    FlatComboBox7->setEditText(FlatComboBox8->currentText() == QStringLiteral("会员") ? s.MemberPriceCaption
                                                                                      : s.RetailPriceCaption);
}

void TKehu_ADD::NameChanged() {
    const QString name = FlatEdit6->text();
    if (name.trimmed().isEmpty()) return;
    try {
        Label15->setVisible(Partners::nameExists(Db::main(), name));
    } catch (const DbError&) {
        Label15->hide();
    }
}

void TKehu_ADD::NameKeyUp() {
    // One Chinese character is not enough to go by.
    if (Gbk::byteLength(FlatEdit6->text()) > 2) FlatEdit10->setText(get_pymX(FlatEdit6->text()).toLower());
}

bool TKehu_ADD::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FlatEdit6) {
        if (event->type() == QEvent::FocusIn) nameMarked_ = true;
        if (event->type() == QEvent::FocusOut) NameChanged();
        if (event->type() == QEvent::KeyRelease) NameKeyUp();
    }
    return QWidget::eventFilter(watched, event);
}

Partners::Partner TKehu_ADD::boxes() const {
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
    p.openingBalance = FlatEdit8->text();
    p.openingPoints = FlatEdit9->text();
    p.salesman = FlatComboBox9->currentText();
    // An untouched birthday stays empty.
    if (RzDateTimeEdit1->date() != Clock::today()) p.birthday = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    return p;
}

void TKehu_ADD::FlatButton1Click() {
    using Partners::Check;
    const Partners::Partner p = boxes();
    Check c;
    try {
        c = Partners::add(Db::main(), p, {Form1().state().CurrentUser});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    static const QMap<Check, QString> texts = {
        {Check::NoCode, "客户编号不能为空。"},
        {Check::NoName, "客户名称不能为空。"},
        {Check::NoDiscount, "会员折扣不能为空。"},
        {Check::NoPriceType, "价格类型不能为空。"},
        {Check::NoKind, "单位类型不能为空。"},
        {Check::NoOpeningBalance, "期初余额不能为空。"},
        {Check::NoOpeningPoints, "期初积分不能为空。"},
        {Check::CodeTaken, "该客户编号已经存在，请更改。"},
        {Check::DiscountNotNumber, "会员折扣必须是数字。"},
        {Check::OpeningBalanceNotNumber, "期初余额必须是数字。"},
        {Check::OpeningPointsNotNumber, "期初积分必须是数字。"},
    };
    if (c != Check::Ok) {
        Msg::warn(texts.value(c));
        return;
    }
    Msg::info(QStringLiteral("操作成功！"));
    if (salesOrderShowing()) {
        // The new customer goes into the sales order being entered, its discount applied.
        if (WindowRegistry::open(QStringLiteral("TSales_Dan"),
                                 {{QStringLiteral("RzButtonEdit1"), p.name.trimmed()},
                                  {QStringLiteral("FlatEdit1"), p.address},
                                  {QStringLiteral("FlatEdit2"), p.phone},
                                  {QStringLiteral("FlatDBEdit3"), p.contact},
                                  {QStringLiteral("JiaLabel"), p.priceType},
                                  {QStringLiteral("FlatEdit4"), p.discount},
                                  {QStringLiteral("Label9"), p.code.trimmed()},
                                  {QStringLiteral("Label6"), QStringLiteral("0")},
                                  {QStringLiteral("Label1"), QStringLiteral("0")},
                                  {QStringLiteral("dozhekou"), true},
                                  {QStringLiteral("FlatButton2Click"), true}})) {
            close();
            return;
        }
        Msg::info(QStringLiteral("销售单窗口不能使用，新客户没有带入销售单。"));
    }
    FlatButton2Click();
    FormShow();
}

void TKehu_ADD::FlatButton2Click() {
    for (QLineEdit* e : {FlatEdit6, FlatEdit7, FlatEdit5, FlatComboBox2, RzNumericEdit1, FlatEdit2, FlatEdit4, DBNumberEditEh1})
        e->clear();
    for (QComboBox* b : {FlatComboBox1, FlatComboBox4, FlatComboBox6, FlatComboBox5, FlatComboBox3}) b->setEditText({});
    FlatDBMemo1->clear();
    DBNumberEditEh2->setText(QStringLiteral("1"));
    FlatEdit8->setText(QStringLiteral("0"));
    FlatEdit9->setText(QStringLiteral("0"));
}

void TKehu_ADD::FlatButton3Click() { close(); }

void TKehu_ADD::FlatButton4Click() {
    // The register menu's batch import: permission 29.
    if (!Form1().state().hasRight(29)) {
        Msg::info(QStringLiteral("您没有29号权限!"));
        return;
    }
    PartnerUi::openOrSayMissing(QStringLiteral("TKehu_EXCEL_Form"), {});
}
