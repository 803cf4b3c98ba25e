/*
 * Runs the window in which one partner is viewed and edited: builds the pages, fills them from a
 * register row, and saves the boxes. The constructor only creates and wires widgets; becoming
 * visible runs FormShow, which sets default dates and refills the drop-downs without changing
 * their text. LoadPartner copies the row into the boxes and keeps LoadedCode, the key for saving
 * and for the list queries. It also clears salesLoaded_ and afterSalesLoaded_, so the sales and
 * after-sales lists are read when their tabs are entered. Closing goes through FormClose, which
 * empties those lists.
 */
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
// A QPointer turns null when the window is deleted elsewhere, so destroyKehu_EDIT then deletes a
// null pointer, which does nothing.
QPointer<TKehu_EDIT> g_edit;

// Filling a list keeps the text the box shows.
void refill(QComboBox* box, QStringList items, bool sorted = true) {
    // The text must be taken before clear(), which empties the edit field, and set again after
    // addItems, which makes the first item current in a box that was empty. Without this, FormShow
    // would overwrite values LoadPartner had put in the boxes. The list arrives by value, so
    // sorting it leaves the caller's list, such as the salesmen, in its own order.
    const QString text = box->currentText();
    if (sorted) items.sort();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

// Fifteen significant digits hide binary rounding noise and drop trailing zeros: 0.1 + 0.2 shows
// as 0.3 and 12.50 as 12.5.
QString figure(double v) { return QString::number(v, 'g', 15); }

QDateEdit* dateBox(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Serves both as the hint in the birthday box and as the format FlatButton6Click parses, so the
// two can't drift apart.
const QString kDate = QStringLiteral("yyyy-MM-dd");

// The period of the sales and returns tabs: 开始时间, 结束时间, the tab's option and its button.
QHBoxLayout* periodRow(QWidget* tab, QDateEdit* from, QDateEdit* to, QCheckBox* option, QPushButton* run) {
    // The labels belong to the tab from the start, but the returned layout has no owner until the
    // caller adds it to the tab's own layout.
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("开始时间"), tab));
    h->addWidget(from);
    h->addWidget(new QLabel(QStringLiteral("结束时间"), tab));
    h->addWidget(to);
    h->addWidget(option);
    h->addWidget(run);
    h->addStretch();
    return h;
}
}  // namespace

TKehu_EDIT& Kehu_EDIT() { return onceWindow(g_edit); }
void destroyKehu_EDIT() { delete g_edit.data(); }

// Boxes used here but not declared in this class, such as FlatEdit6 and RzPageControl1, come from
// PartnerWindow. The base must therefore have created them before this body places and connects
// them.
TKehu_EDIT::TKehu_EDIT() : PartnerWindow(true) {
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

    // The order of these three pages matters: tabChanged goes by index and expects the sales page
    // at 2 and the after-sales page at 4. Inserting or moving a page means changing those numbers
    // too.
    auto* sales = new QWidget;
    auto* returns = new QWidget;
    auto* service = new QWidget;
    RzPageControl1->addTab(sales, QStringLiteral("销售明细"));
    RzPageControl1->addTab(returns, QStringLiteral("退货明细"));
    RzPageControl1->addTab(service, QStringLiteral("售后服务"));

    // 基本信息: the balance and points after the partner boxes.
    QWidget* basic = basicTab();
    QWidget* more = moreTab();
    // A discount of 1 stands here until LoadPartner puts in the stored one.
    DBNumberEditEh2->setText(QStringLiteral("1"));
    DBNumberEditEh2->setToolTip(QStringLiteral("不能为空"));
    // Balance and points are worked out by LoadPartner from queries, not typed, so both boxes are
    // read-only.
    FlatEdit1 = new QLineEdit(basic);
    FlatEdit1->setReadOnly(true);
    FlatEdit11 = new QLineEdit(basic);
    FlatEdit11->setReadOnly(true);
    basicForm()->addRow(QStringLiteral("往来余额："), FlatEdit1);
    basicForm()->addRow(QStringLiteral("往来积分："), FlatEdit11);

    // 附加资料
    RzDateTimeEdit1 = new QLineEdit(more);
    // The birthday is a plain text box because a QDateEdit always holds some date, while here the
    // box has to be able to stay blank.
    RzDateTimeEdit1->setPlaceholderText(kDate);
    FlatEdit12 = new QLineEdit(more);
    FlatEdit12->setReadOnly(true);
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
    // The password panel keeps its place in the form but stays hidden until FlatButton11Click
    // shows it; FormClose hides it again, so it never stays open for the next partner.
    RzPanel2->hide();
    QFormLayout* f2 = moreForm();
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
    // The tables belong to the window, not to the grids, and live as long as it does. Loading or
    // resetting them changes their content while the grids stay attached to the same model.
    RecentQuery = new MemTable(this);
    RecentQuery->setReadOnly(true);
    FavouriteQuery = new MemTable(this);
    FavouriteQuery->setReadOnly(true);
    DBGridEh1 = new DataGrid(sales);
    DBGridEh1->setModel(RecentQuery);
    DBGridEh2 = new DataGrid(sales);
    DBGridEh2->setModel(FavouriteQuery);
    auto* sl = new QVBoxLayout(sales);
    sl->addLayout(periodRow(sales, RzDateTimeEdit2, RzDateTimeEdit3, RzCheckBox1, FlatButton7));
    sl->addWidget(new QLabel(QStringLiteral("客户最近交易商品清单"), sales));
    sl->addWidget(DBGridEh1, 2);
    sl->addWidget(new QLabel(QStringLiteral("客户热衷商品排名"), sales));
    sl->addWidget(DBGridEh2, 1);

    // 退货明细
    RzDateTimeEdit4 = dateBox(returns);
    RzDateTimeEdit5 = dateBox(returns);
    RzCheckBox2 = new QCheckBox(QStringLiteral("显示商品明细数据"), returns);
    FlatButton8 = new QPushButton(QStringLiteral(" 开 始 统 计"), returns);
    auto* rl = new QVBoxLayout(returns);
    rl->addLayout(periodRow(returns, RzDateTimeEdit4, RzDateTimeEdit5, RzCheckBox2, FlatButton8));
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
    // Two characters at most keep the number of days within the 0 to 99 that FlatButton16Click's
    // warning names; 3 is the value offered at first.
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

    auto* v = new QVBoxLayout(this);
    v->addLayout(title);
    v->addWidget(RzPageControl1, 1);
    v->addWidget(memberHint());

    // The filter lets this window see focus leaving the name and opening balance boxes, for which
    // QLineEdit has no signal that fires on every loss of focus.
    FlatEdit6->installEventFilter(this);
    FlatEdit8->installEventFilter(this);
    connect(FlatEdit6, &QLineEdit::textChanged, this, &TKehu_EDIT::NameChanged);
    connect(FlatEdit8, &QLineEdit::textChanged, this, [this] { openingMarked_ = true; });
    // The tab signal is connected only now, when the grids and tables that the tab loaders fill
    // exist.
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
    // Refresh calls the loader directly and so reads again even when afterSalesLoaded_ is set,
    // which tabChanged would not do.
    connect(FlatButton22, &QPushButton::clicked, this, &TKehu_EDIT::LoadAfterSales);
}

void TKehu_EDIT::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Running FormShow then would throw the user back to the first tab and reset the
    // chosen periods.
    if (!e->spontaneous()) FormShow();
}

void TKehu_EDIT::closeEvent(QCloseEvent* e) {
    // The save, password and close buttons all end in close(), so this is the one place where the
    // state of the partner just viewed is dropped.
    FormClose();
    QWidget::closeEvent(e);
}

void TKehu_EDIT::FormShow() {
    const MainState& s = Form1().state();
    RzPageControl1->setCurrentIndex(0);
    const QDate today = Clock::today();
    // Both periods run from the first of this month to tomorrow: on the 15th they go from the 1st
    // to the 16th. The queries count both end days.
    const QDate first(today.year(), today.month(), 1);
    RzDateTimeEdit2->setDate(first);
    RzDateTimeEdit4->setDate(first);
    RzDateTimeEdit3->setDate(today.addDays(1));
    RzDateTimeEdit5->setDate(today.addDays(1));
    // After-sales defaults.
    cxDateEdit1->setDate(today.addDays(90));
    FlatComboBox13->setEditText(s.CurrentUser);
    // The price type names are captions from the main state, not fixed words, so they are fetched
    // at every show. refill sorts them like the other lists.
    refill(FlatComboBox7, {s.RetailPriceCaption, s.WholesalePriceCaption, s.MemberPriceCaption});
    refill(FlatComboBox3, PartnerUi::pickList(QStringLiteral("品牌")));
    refill(FlatComboBox8, PartnerUi::pickList(QStringLiteral("客户类型")));
    refill(FlatComboBox1, PartnerUi::pickList(QStringLiteral("客户地址")));
    refill(FlatComboBox4, PartnerUi::pickList(QStringLiteral("客户区域")));
    refill(FlatComboBox6, PartnerUi::pickList(QStringLiteral("客户备注")));
    refill(FlatComboBox9, s.salesmen.items);
    // Without right 30 the opening balance can be seen but not edited. The same right guards the
    // password changes and the deletion of after-sales records.
    FlatEdit8->setEnabled(s.hasRight(30));
}

// Resets what must not carry over to the next partner: the opening balance mark, the three lists,
// the loaded flags and the open panels. The text boxes and LoadedCode keep their values until
// LoadPartner replaces them.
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
    // The code is kept apart from the box because the user may edit the box. When A01 is changed
    // to A02, LoadedCode still says A01, and saving needs it to find the stored partner.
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
    // Ten characters cut off a time part: "2000-01-31 00:00:00" becomes "2000-01-31", which the
    // check in FlatButton6Click accepts.
    RzDateTimeEdit1->setText(text("客户生日").left(10));
    FlatComboBox3->setEditText(text("消费品牌"));
    FlatEdit10->setText(text("助记码"));
    FlatComboBox9->setEditText(text("业务员"));
    FlatEdit12->setText(text("录入员"));
    // A partner without a price type is shown with the retail caption, so saving the window
    // doesn't start from an empty type.
    FlatComboBox7->setEditText(text("价格类型").isEmpty() ? s.RetailPriceCaption : text("价格类型"));
    const QVariant discount = r.value(QStringLiteral("会员折扣"));
    // A null discount leaves the box empty, unlike the opening figures, where null becomes 0. A
    // discount of 0 would be a different statement from none stored.
    DBNumberEditEh2->setText(discount.isNull() ? QString() : figure(discount.toDouble()));
    DBNumberEditEh1->setText(text("其它资料"));
    FlatDBMemo1->setPlainText(text("客户简介"));
    FlatEdit8->setText(number("期初余额"));
    FlatEdit9->setText(number("期初积分"));
    // Kept for FlatButton12Click, which checks the old password against it. The label tells only
    // whether a password exists.
    StoredPasswordDigest = text("客户密码");
    Label9->setText(StoredPasswordDigest.isEmpty() ? QStringLiteral("无密码") : QStringLiteral("有密码"));
    const QString code = FlatEdit3->text();
    try {
        const QList<Row> balance = PartnerBalance::customerRows(Db::main(), code);
        // The balance isn't a column of the row but is queried by code; no result row counts as a
        // balance of 0.
        FlatEdit1->setText(balance.isEmpty() ? QStringLiteral("0") : figure(balance.first().value("余额").toDouble()));
        // Balance and points are looked up by code, so partners sharing one would get mixed
        // figures. The user is only warned, and loading goes on.
        if (Partners::rowsWithCode(Db::main(), code) > 1)
            Msg::warn(QStringLiteral("客户资料里面有多个一样的客户编号，会导致客户余额或者积分错误，请修改客户编号，客户编号：") + code);
        const QList<Row> points = PartnerPoints::rows(Db::main(), code);
        // The stored points are multiplied by the member rate before display: 120 at a rate of 0.5
        // give 60. No row means 0 points.
        FlatEdit11->setText(points.isEmpty() ? QStringLiteral("0")
                                             : figure(DbValue::money(points.first().value("积分").toDouble() * s.MemberPointsRate)));
        // One code should give one row. Several mean that sales lines carry this code with
        // differing names, and the box then shows just the first row's points.
        if (points.size() > 1)
            Msg::warn(QStringLiteral("该客户的积分有问题，[销售明细]里面有不对应的客户编号和客户名称。请点击[所选客户积分明细]来看出是哪个单号，然后修改下。\n"
                                     "解决方法2：在[往来单位]按右键再选择[同步客户名称和编号的销售记录]可解决问题。"));
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    // The loaded partner's lists are read again when their tabs are entered.
    salesLoaded_ = afterSalesLoaded_ = false;
    // Emptying the tables at once keeps the previous partner's lines from standing under the new
    // name until the lists are read again.
    RecentQuery->reset();
    FavouriteQuery->reset();
    AfterSalesQuery->reset();
}

// Reached on each text change, including the setText in LoadPartner, and once more when the box
// loses focus.
void TKehu_EDIT::NameChanged() { markName(false); }

void TKehu_EDIT::OpeningBalanceExit() {
    // The log entry is written on leaving the box, not per keystroke: typing 1250 changes the text
    // four times but gives one entry. Clearing the mark afterwards keeps a second visit without a
    // change out of the log.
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
    // The event is only observed here; passing it on lets the boxes do their own focus handling.
    return QWidget::eventFilter(watched, event);
}

void TKehu_EDIT::FlatButton6Click() {
    using Partners::Check;
    Partners::Partner p = boxValues();
    // The birthday box belongs to this class, so its value is added to what boxValues() collects.
    // A blank one skips the format check, while text such as 31/01/2000 stops the save before the
    // database is touched.
    p.birthday = RzDateTimeEdit1->text().trimmed();
    if (!p.birthday.isEmpty() && !QDate::fromString(p.birthday, kDate).isValid()) {
        Msg::warn(QStringLiteral("生日的日期格式不对，请按 2000-01-31 的格式填写。"));
        return;
    }
    Check c;
    try {
        // LoadedCode tells which partner to change and p holds the new values, possibly with a new
        // code. Passing the box's code for both would lose track of the stored record.
        c = Partners::save(Db::main(), LoadedCode, p, {Form1().state().CurrentUser});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    // After a refusal or a database error the window stays open with the entries intact, so the
    // user can correct them and save again.
    if (c != Check::Ok) {
        Msg::warn(checkText(c, true));
        return;
    }
    Msg::info(QStringLiteral("操作成功！"));
    close();
}

void TKehu_EDIT::FlatButton4Click() { clearDetails(); }

void TKehu_EDIT::FlatButton1Click() {
    // The test for the register window comes first, so KeHuForm() isn't called when there is none.
    // When MoveRow reports no move, the shown partner stays.
    if (!hasKeHuForm() || !KeHuForm().MoveRow(-1)) return;
    KeHuForm().FlatButton10Click();
    // The lists are read by LoadedCode, so this comes after the register's handler. It is needed
    // because moving to another partner sends no tab change, and an open sales or after-sales page
    // would otherwise stay empty.
    reloadLists();
}

void TKehu_EDIT::FlatButton2Click() {
    // Same steps as FlatButton1Click, one row down instead of up.
    if (!hasKeHuForm() || !KeHuForm().MoveRow(1)) return;
    KeHuForm().FlatButton10Click();
    reloadLists();
}

void TKehu_EDIT::FlatButton5Click() { close(); }
