/*
 * Enters new trading partners in a single shared window. Showing it runs FormShow, which proposes
 * the next code and refills the pick lists with their defaults; typing the name then fills the
 * mnemonic in FlatEdit10. Saving gathers the boxes into one Partner, hands it to Partners::add and
 * acts on the check that comes back. After a save the partner is passed to a visible sales order
 * and the window closes; otherwise the boxes are cleared and FormShow prepares the next entry.
 */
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
// A QPointer turns null once the window is deleted, so destroyKehu_ADD does nothing when the
// window was never made or is already gone.
QPointer<TKehu_ADD> g_add;

// Replaces the box's items and selects the first, or nothing for an empty list. Callers wanting
// another text must set it after this call.
void fill(QComboBox* box, const QStringList& items, bool sorted = false) {
    QStringList list = items;
    if (sorted) list.sort();
    box->clear();
    box->addItems(list);
    box->setCurrentIndex(list.isEmpty() ? -1 : 0);
}

// The sales order being entered, when one is showing.
bool salesOrderShowing() {
    // Matches by class name, so this unit needs no header of the order window; a hidden order
    // window does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QLatin1String(w->metaObject()->className()) == QLatin1String("TSales_Dan")) return true;
    return false;
}
}  // namespace

TKehu_ADD& Kehu_ADD() { return onceWindow(g_add); }
void destroyKehu_ADD() { delete g_add.data(); }

TKehu_ADD::TKehu_ADD() : PartnerWindow(false) {
    setWindowTitle(QStringLiteral("新增往来单位"));
    WindowFit::keepInside(this);
    FlatEdit9->setText(QStringLiteral("0"));
    FlatEdit8->setText(QStringLiteral("0"));
    RzDateTimeEdit1 = new QDateEdit(moreTab());
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    moreForm()->addRow(QStringLiteral("生日："), RzDateTimeEdit1);
    moreForm()->addRow(FlatDBMemo1);
    moreForm()->addRow(QStringLiteral("助记码："), FlatEdit10);
    moreForm()->addRow(QStringLiteral("业务员："), FlatComboBox9);

    FlatButton1 = new QPushButton(QStringLiteral("确定保存"), this);
    FlatButton2 = new QPushButton(QStringLiteral("清  空"), this);
    FlatButton3 = new QPushButton(QStringLiteral("关  闭"), this);
    FlatButton4 = new QPushButton(QStringLiteral("批量新增"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton4);
    buttons->addStretch();
    for (QPushButton* b : {FlatButton1, FlatButton2, FlatButton3}) buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addWidget(RzPageControl1, 1);
    v->addLayout(buttons);
    v->addWidget(memberHint());

    // Focus changes and key releases of the name box have no signal on QLineEdit that would serve
    // here, hence the filter; textChanged also fires when code changes the text.
    FlatEdit6->installEventFilter(this);
    connect(FlatEdit6, &QLineEdit::textChanged, this, &TKehu_ADD::NameChanged);
    connect(FlatButton1, &QPushButton::clicked, this, &TKehu_ADD::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TKehu_ADD::FlatButton2Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TKehu_ADD::FlatButton3Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TKehu_ADD::FlatButton4Click);
}

// The kind is set after showing because showEvent runs FormShow, which writes its own default into
// FlatComboBox8 and would overwrite it. An empty kind keeps that default.
void TKehu_ADD::ShowFor(const QString& kind) {
    WindowFit::showRestored(this);
    if (!kind.isEmpty()) FlatComboBox8->setEditText(kind);
}

void TKehu_ADD::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, such as a restore after minimizing;
    // running FormShow then would reset boxes in the middle of an entry.
    if (!e->spontaneous()) FormShow();
    FlatEdit6->setFocus();
}

void TKehu_ADD::closeEvent(QCloseEvent* e) {
    // FormShow touches neither the mark nor these two boxes, so they are reset here for the next
    // showing.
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
        // When no code can be read the error is shown, the code box keeps its text and the
        // remaining boxes are still filled.
        FlatEdit3->setText(PartnerCode::next(Db::main(), s.CustomerCodeDigits.toInt(), s.ProductCodeBase.toLongLong()));
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    // The drop-down is sorted but the default is not taken from it: for a table holding B, A the
    // list shows A, B while the box says B. With an empty table value(0) gives an empty text.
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
    // Must follow the setting of FlatComboBox8, whose text decides here: 会员 gets the member price,
    // any other kind the retail price.
    FlatComboBox7->setEditText(FlatComboBox8->currentText() == QStringLiteral("会员") ? s.MemberPriceCaption
                                                                                      : s.RetailPriceCaption);
}

void TKehu_ADD::NameChanged() { markName(true); }

// Works on GBK bytes: one Chinese character is 2 and leaves FlatEdit10 alone, two are 4 and "abc"
// is 3, so both refill it. Each later key release in the name box overwrites a mnemonic typed by
// hand.
void TKehu_ADD::NameKeyUp() {
    // One Chinese character is not enough to go by.
    if (Gbk::byteLength(FlatEdit6->text()) > 2) FlatEdit10->setText(get_pymX(FlatEdit6->text()).toLower());
}

// Only observes: the base call returns false, so the name box still receives its events.
bool TKehu_ADD::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FlatEdit6) {
        if (event->type() == QEvent::FocusIn) nameMarked_ = true;
        if (event->type() == QEvent::FocusOut) NameChanged();
        if (event->type() == QEvent::KeyRelease) NameKeyUp();
    }
    return QWidget::eventFilter(watched, event);
}

// FormShow puts today into the birthday box, so a date equal to today counts as untouched.
Partners::Partner TKehu_ADD::boxes() const {
    Partners::Partner p = boxValues();
    // An untouched birthday stays empty.
    if (RzDateTimeEdit1->date() != Clock::today()) p.birthday = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    return p;
}

void TKehu_ADD::FlatButton1Click() {
    using Partners::Check;
    // Taken once before saving, so the sales order below receives the same values that were saved.
    const Partners::Partner p = boxes();
    Check c;
    try {
        c = Partners::add(Db::main(), p, {Form1().state().CurrentUser});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    if (c != Check::Ok) {
        // As after a database error, the boxes stay as they are, so the entry can be corrected and
        // saved again.
        Msg::warn(checkText(c, false));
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
        // The customer is already saved at this point; only the transfer failed, so the window
        // goes on to the next entry.
        Msg::info(QStringLiteral("销售单窗口不能使用，新客户没有带入销售单。"));
    }
    // Clearing comes first so that the defaults and the next code set by FormShow remain in the
    // boxes.
    FlatButton2Click();
    FormShow();
}

void TKehu_ADD::FlatButton2Click() {
    FlatEdit6->clear();
    clearDetails();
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
