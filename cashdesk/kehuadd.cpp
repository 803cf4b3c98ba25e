/*
 * Shows the form for a new customer, suggests a number and default values, and hands the typed
 * fields to CashCustomers::save. Each show event runs FormShow, which reads the drop-down lists
 * from the database and the captions, discount and code length from the checkout window's state.
 * Leaving the type or price box keeps member type and member price together. After a successful
 * save the form is cleared and given the next number, so several customers can be entered in a
 * row; after a refused or failed one the input stays for correction.
 */
#include "cashdesk/kehuadd.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cashdesk/customers.h"
#include "cashdesk/mainform.h"
#include "common/listvalues.h"
#include "common/db.h"
#include "common/partners.h"
#include "common/pinyin.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace Cash {
namespace {

QComboBox* dropDown(bool editable = true) {
    auto* c = new QComboBox;
    c->setEditable(editable);
    return c;
}

// A 属性设置表 list, sorted as the drop-downs show it.
void reloadList(QComboBox* box, const QString& category, bool showFirst) {
    QStringList items = ListValues::texts(Db::main(), category);
    // Taken before the sort, since the default is the first entry in stored order: from B, A, C
    // the list shows A, B, C and the field B. value(0) gives an empty text for an empty list.
    const QString first = items.value(0);
    items.sort();
    box->clear();
    box->addItems(items);
    // Needed for the empty case as well, because adding items to an empty combo box selects the
    // first of them.
    box->setEditText(showFirst ? first : QString());
}

}  // namespace

namespace {
QPointer<TQRV_KehuADD> g_kehuAdd;
}
TQRV_KehuADD& KehuAddForm() { return onceWindow(g_kehuAdd); }

TQRV_KehuADD::TQRV_KehuADD() {
    setWindowTitle(QStringLiteral("新建客户资料"));
    WindowFit::keepInside(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    auto* v = new QVBoxLayout(this);
    pages = new QTabWidget;
    auto* basic = new QWidget;
    auto* more = new QWidget;
    pages->addTab(basic, QStringLiteral("基本信息"));
    pages->addTab(more, QStringLiteral("附加资料"));
    auto* f = new QFormLayout(basic);
    FlatEdit1 = new QLineEdit;
    FlatEdit6 = new QLineEdit;
    FlatComboBox8 = dropDown();
    FlatComboBox7 = dropDown();
    contact = new QLineEdit;
    phone = new QLineEdit;
    region = dropDown();
    address = dropDown();
    remark = dropDown();
    discount = new QLineEdit;
    discount->setReadOnly(true);
    discount->setToolTip(QStringLiteral("不能为空"));
    email = new QLineEdit;
    fax = new QLineEdit;
    msn = new QLineEdit;
    qq = new QLineEdit;
    mnemonic = new QLineEdit;
    f->addRow(QStringLiteral("客户编号："), FlatEdit1);
    f->addRow(QStringLiteral("客户名称："), FlatEdit6);
    f->addRow(QStringLiteral("客户类型："), FlatComboBox8);
    f->addRow(QStringLiteral("价格类型："), FlatComboBox7);
    f->addRow(QStringLiteral("联系人："), contact);
    auto* phoneRow = new QHBoxLayout;
    phoneRow->addWidget(phone);
    phoneRow->addWidget(new QLabel(QStringLiteral("手机电话都填写在这里")));
    f->addRow(QStringLiteral("联系方式："), phoneRow);
    f->addRow(QStringLiteral("客户区域："), region);
    f->addRow(QStringLiteral("客户地址："), address);
    f->addRow(QStringLiteral("客户备注："), remark);
    auto* discountRow = new QHBoxLayout;
    discountRow->addWidget(discount);
    discountRow->addWidget(new QLabel(QStringLiteral("1为不打折")));
    f->addRow(QStringLiteral("会员折扣："), discountRow);
    f->addRow(QStringLiteral("客户邮箱："), email);
    f->addRow(QStringLiteral("客户传真："), fax);
    f->addRow(QStringLiteral("MSN号码："), msn);
    f->addRow(QStringLiteral("QQ号码："), qq);
    f->addRow(QStringLiteral("助记码："), mnemonic);
    auto* g = new QFormLayout(more);
    birthday = new QDateEdit;
    birthday->setCalendarPopup(true);
    birthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    brand = dropDown();
    hobbies = dropDown();
    other = new QLineEdit;
    profile = new QPlainTextEdit(QStringLiteral("暂无"));
    g->addRow(QStringLiteral("客户生日："), birthday);
    g->addRow(QStringLiteral("消费品牌："), brand);
    g->addRow(QStringLiteral("兴趣爱好："), hobbies);
    g->addRow(QStringLiteral("其它资料："), other);
    g->addRow(profile);
    v->addWidget(pages);
    auto* buttons = new QHBoxLayout;
    FlatButton6 = new QPushButton(QStringLiteral("确定保存"));
    FlatButton4 = new QPushButton(QStringLiteral("清  空"));
    FlatButton3 = new QPushButton(QStringLiteral("关  闭"));
    for (QPushButton* b : {FlatButton6, FlatButton4, FlatButton3}) {
        // Otherwise Enter in one of the line edits would press a button of the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    v->addWidget(new QLabel(QStringLiteral("提示：客户类型为【会员】的话。将可以在会员管理里面看到。")));
    connect(FlatButton6, &QPushButton::clicked, this, &TQRV_KehuADD::FlatButton6Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TQRV_KehuADD::FlatButton4Click);
    connect(FlatButton3, &QPushButton::clicked, this, &QDialog::close);
    // textEdited fires for typing but not for setText or clear, so changes made by code leave the
    // mnemonic alone.
    connect(FlatEdit6, &QLineEdit::textEdited, this, &TQRV_KehuADD::FlatEdit6KeyUp);
    // QComboBox has no signal for losing the focus, so eventFilter watches for it on these two
    // boxes.
    FlatComboBox7->installEventFilter(this);
    FlatComboBox8->installEventFilter(this);
}

void TQRV_KehuADD::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
    // The number is already suggested, so typing starts at the name.
    FlatEdit6->setFocus();
}

bool TQRV_KehuADD::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        if (o == FlatComboBox7) FlatComboBox7Exit();
        if (o == FlatComboBox8) FlatComboBox8Exit();
    }
    // The event is passed on, since the combo box needs its own FocusOut handling too.
    return QDialog::eventFilter(o, e);
}

void TQRV_KehuADD::FormShow() {
    const CashState& s = CheckoutForm().state();
    pages->setCurrentIndex(0);
    discount->setText(s.MemberDiscount.trimmed());
    // Today stands for "not given": save does not store a birthday equal to the current day.
    birthday->setDate(Clock::today());
    try {
        // An empty, non-numeric or negative setting ends up as 3: "" converts to 0 and gives 3,
        // while " 5 " gives 5.
        const int digits = s.CustomerCodeDigits.trimmed().toInt();
        FlatEdit1->setText(PartnerCode::next(Db::main(), digits > 0 ? digits : 3, 1));
        FlatComboBox7->clear();
        QStringList prices{s.RetailPriceCaption, s.WholesalePriceCaption, s.MemberPriceCaption};
        // Remembered before sorting, so that the retail caption is the default wherever it lands
        // in the list.
        const QString firstPrice = prices.first();
        prices.sort();
        FlatComboBox7->addItems(prices);
        FlatComboBox7->setEditText(firstPrice);
        reloadList(FlatComboBox8, QStringLiteral("客户类型"), true);
        reloadList(region, QStringLiteral("客户区域"), true);
        reloadList(address, QStringLiteral("客户地址"), true);
        reloadList(remark, QStringLiteral("客户备注"), true);
        // The brand starts empty; a preset one would be saved as the customer's own if the cashier
        // never opened the second page.
        reloadList(brand, QStringLiteral("品牌"), false);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取客户资料出错。\n") + e.message());
    }
}

// Works together with FlatComboBox8Exit: either member value sets the other box. It goes one way
// only, so choosing another price later does not take 会员 back out. setEditText moves no focus, so
// the two handlers do not set each other off.
void TQRV_KehuADD::FlatComboBox7Exit() {
    if (FlatComboBox7->currentText() == QStringLiteral("会员价")) FlatComboBox8->setEditText(QStringLiteral("会员"));
}

void TQRV_KehuADD::FlatComboBox8Exit() {
    if (FlatComboBox8->currentText() == QStringLiteral("会员")) FlatComboBox7->setEditText(QStringLiteral("会员价"));
}

// A Chinese character takes 2 bytes in GBK, so the mnemonic starts with the second one: 张 has 2
// bytes and is skipped, 张三 has 4 and is converted. For Latin letters it starts with the third.
// Each further keystroke replaces a mnemonic typed by hand.
void TQRV_KehuADD::FlatEdit6KeyUp() {
    if (Gbk::byteLength(FlatEdit6->text()) > 2) mnemonic->setText(get_pymX(FlatEdit6->text(), PinyinTable::CashDesk).toLower());
}

// Number, type and price type keep their values. A discount of 1 means no discount.
void TQRV_KehuADD::FlatButton4Click() {
    for (QLineEdit* e : {FlatEdit6, contact, fax, phone, email, qq, msn, other}) e->clear();
    for (QComboBox* c : {address, region, remark, hobbies}) c->setEditText({});
    profile->clear();
    discount->setText(QStringLiteral("1"));
}

void TQRV_KehuADD::FlatButton6Click() {
    Tform1& main = CheckoutForm();
    CashCustomers::NewCustomer c;
    c.code = FlatEdit1->text();
    c.name = FlatEdit6->text();
    c.type = FlatComboBox8->currentText();
    c.priceType = FlatComboBox7->currentText();
    c.contact = contact->text();
    c.phone = phone->text();
    c.region = region->currentText();
    c.address = address->currentText();
    c.remark = remark->currentText();
    c.discount = discount->text();
    c.email = email->text();
    c.fax = fax->text();
    c.msn = msn->text();
    c.qq = qq->text();
    c.mnemonic = mnemonic->text();
    c.brand = brand->currentText();
    c.hobbies = hobbies->currentText();
    c.other = other->text();
    c.profile = profile->toPlainText();
    c.birthday = birthday->date();
    CashCustomers::SaveResult r;
    try {
        r = CashCustomers::save(Db::main(), c, main.state().CurrentUser, Clock::today());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("新增客户失败，客户资料没有保存。\n") + e.message());
        return;
    }
    // A refusal by save comes back as a text, not as an exception, and field says where the cursor
    // goes. Returning here skips the clearing below.
    if (!r.error.isEmpty()) {
        Msg::info(r.error);
        if (r.field == QLatin1String("code")) FlatEdit1->setFocus();
        if (r.field == QLatin1String("name")) FlatEdit6->setFocus();
        return;
    }
    Msg::info(QStringLiteral("操作成功！"));
    FlatButton4Click();
    // The next customer gets a free number and the shop's member discount straight away.
    try {
        const int digits = main.state().CustomerCodeDigits.trimmed().toInt();
        // The customer is already stored at this point, so a failure to fetch the next number is
        // not reported as a failed save.
        FlatEdit1->setText(PartnerCode::next(Db::main(), digits > 0 ? digits : 3, 1));
    } catch (const DbError&) {
    }
    // Has to follow FlatButton4Click, which sets the discount to 1.
    discount->setText(main.state().MemberDiscount.trimmed());
}

}  // namespace Cash
