/*
 * Builds the tabs and boxes common to the partner windows and moves their contents to and from the
 * service layer. The constructor creates the boxes and lays out the basic rows in one of two
 * orders; a derived window adds the rest through the form layouts. boxValues then gathers the
 * typed texts into a Partner, and checkText turns the service's verdict into words for staff.
 * markName queries the database directly for a duplicate name.
 */
#include "backoffice/partners/partnerwindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>

#include "common/db.h"
#include "platform/ui/listbox.h"

// The boxes get their tab as parent, so Qt deletes them with the window. Creation order also sets
// the default tab order, so moving a line here can change how the keyboard walks through the
// boxes.
PartnerWindow::PartnerWindow(bool view) {
    RzPageControl1 = new QTabWidget(this);
    basic_ = new QWidget;
    more_ = new QWidget;
    RzPageControl1->addTab(basic_, QStringLiteral("基本信息"));
    RzPageControl1->addTab(more_, QStringLiteral("附加资料"));

    FlatEdit3 = new QLineEdit(basic_);
    FlatEdit6 = new QLineEdit(basic_);
    // Hidden until markName finds the name in the register; it shares a row with the name box.
    Label15 = new QLabel(QStringLiteral("客户名称已存在"), basic_);
    Label15->setStyleSheet(QStringLiteral("color: red"));
    Label15->hide();
    FlatComboBox7 = ListBox::create(basic_);
    FlatComboBox8 = ListBox::create(basic_);
    FlatComboBox4 = ListBox::create(basic_);
    FlatComboBox1 = ListBox::create(basic_);
    FlatEdit7 = new QLineEdit(basic_);
    FlatEdit5 = new QLineEdit(basic_);
    FlatComboBox2 = new QLineEdit(basic_);
    RzNumericEdit1 = new QLineEdit(basic_);
    FlatEdit2 = new QLineEdit(basic_);
    FlatEdit4 = new QLineEdit(basic_);
    DBNumberEditEh2 = new QLineEdit(basic_);
    FlatComboBox6 = ListBox::create(basic_);
    FlatEdit8 = new QLineEdit(basic_);
    FlatEdit9 = new QLineEdit(basic_);
    auto* name = new QHBoxLayout;
    name->addWidget(FlatEdit6);
    name->addWidget(Label15);

    basicForm_ = new QFormLayout(basic_);
    QFormLayout* f = basicForm_;
    // Only the row order and the 必填 note depend on view; both branches use the same boxes, so
    // boxValues need not know which window it serves.
    if (view) f->addRow(QStringLiteral("单位编号："), withNote(FlatEdit3, "必填"));
    else f->addRow(QStringLiteral("单位编号："), FlatEdit3);
    f->addRow(QStringLiteral("单位名称："), name);
    if (view) f->addRow(QStringLiteral("价格类型："), FlatComboBox7);
    f->addRow(QStringLiteral("单位类型："), FlatComboBox8);
    f->addRow(QStringLiteral("区域："), FlatComboBox4);
    f->addRow(QStringLiteral("地址："), FlatComboBox1);
    f->addRow(QStringLiteral("联系人："), FlatEdit7);
    f->addRow(QStringLiteral("传真："), FlatEdit5);
    f->addRow(QStringLiteral("联系方式："), withNote(FlatComboBox2, "手机电话都填写在这里"));
    f->addRow(QStringLiteral("电子邮箱："), RzNumericEdit1);
    f->addRow(QStringLiteral("QQ号码："), FlatEdit2);
    f->addRow(QStringLiteral("MSN号码："), FlatEdit4);
    f->addRow(QStringLiteral("默认折扣："), withNote(DBNumberEditEh2, "1为不打折"));
    f->addRow(QStringLiteral("备注："), FlatComboBox6);
    if (view) {
        f->addRow(QStringLiteral("期初余额："), FlatEdit8);
        f->addRow(QStringLiteral("期初积分："), FlatEdit9);
    } else {
        f->addRow(QStringLiteral("价格类型："), FlatComboBox7);
        f->addRow(QStringLiteral("期初积分："), FlatEdit9);
        f->addRow(QStringLiteral("期初余额："), FlatEdit8);
    }

    // Just three of these boxes get a row below. The pinyin box, the salesman box and the profile
    // memo are created without one, yet boxValues reads them, so they must exist even where a
    // window does not lay them out.
    FlatComboBox5 = ListBox::create(more_);
    FlatComboBox3 = ListBox::create(more_);
    DBNumberEditEh1 = new QLineEdit(more_);
    FlatEdit10 = new QLineEdit(more_);
    FlatComboBox9 = ListBox::create(more_);
    FlatDBMemo1 = new QPlainTextEdit(QStringLiteral("暂无"), more_);
    moreForm_ = new QFormLayout(more_);
    moreForm_->addRow(QStringLiteral("兴趣爱好："), FlatComboBox5);
    moreForm_->addRow(QStringLiteral("消费品牌："), FlatComboBox3);
    moreForm_->addRow(QStringLiteral("银行帐号："), DBNumberEditEh1);
}

QWidget* PartnerWindow::memberHint() {
    auto* status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("提示：客户类型为【会员】的话。将可以在会员管理里面看到。"), status), 1);
    return status;
}

// The layout is returned without a parent; the form's addRow takes it over. The note is decoded as
// UTF-8, and its label shares the box's parent so both sit on the same tab.
QLayout* PartnerWindow::withNote(QWidget* box, const char* note) {
    auto* h = new QHBoxLayout;
    h->addWidget(box);
    h->addWidget(new QLabel(QString::fromUtf8(note), box->parentWidget()));
    return h;
}

// Texts are copied as typed, without trimming or number checks. The birthday stays empty, which an
// edit takes as unchanged, until the window fills it in.
Partners::Partner PartnerWindow::boxValues() const {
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
    return p;
}

// Kind, price type, pinyin and salesman keep their values here, as do code and name.
void PartnerWindow::clearDetails() {
    for (QLineEdit* e : {FlatEdit7, FlatEdit5, FlatComboBox2, RzNumericEdit1, FlatEdit2, FlatEdit4, DBNumberEditEh1})
        e->clear();
    // Changing the edit text leaves the entries of the drop-down lists in place.
    for (QComboBox* b : {FlatComboBox1, FlatComboBox4, FlatComboBox6, FlatComboBox5, FlatComboBox3}) b->setEditText({});
    FlatDBMemo1->clear();
    // Discount and opening figures get valid numbers instead of blanks, since an empty one is
    // among the refusals in checkText. A discount of 1 means full price.
    DBNumberEditEh2->setText(QStringLiteral("1"));
    FlatEdit8->setText(QStringLiteral("0"));
    FlatEdit9->setText(QStringLiteral("0"));
}

// A blank name returns before the look-up and leaves the mark as it was. The name is looked up
// untrimmed, exactly as typed. When the look-up fails and hideOnError is false, the mark keeps its
// last state.
void PartnerWindow::markName(bool hideOnError) {
    const QString name = FlatEdit6->text();
    if (name.trimmed().isEmpty()) return;
    try {
        Label15->setVisible(Partners::nameExists(Db::main(), name));
    } catch (const DbError&) {
        if (hideOnError) Label15->hide();
    }
}

// Ok has no entry in the map, so it yields an empty string; a new Check value needs its text added
// here or staff would see an empty message.
QString PartnerWindow::checkText(Partners::Check c, bool saving) {
    using Partners::Check;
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
    if (saving && c == Check::CodeTaken) return QStringLiteral("该客户编号已经存在，请更改！");
    return texts.value(c);
}
