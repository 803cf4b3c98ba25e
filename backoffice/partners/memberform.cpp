/*
 * Runs one member-management window whose four buttons switch between the pages of a stacked
 * widget. The constructor creates the stack, has each builder add its page, and only then connects
 * the buttons. A show made by the program passes through showEvent to FormShow, which returns to
 * the list page. The top-up and points pages each hold a Lookup: load() fills or empties the page,
 * and ready() must agree before anything is written for that member.
 */
#include "backoffice/partners/memberform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/memberform_p.h"
#include "backoffice/partners/memberservice.h"
#include "backoffice/partners/partnerui.h"
#include "common/db.h"
#include "common/oplog.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace MemberParts;

namespace {
// QPointer turns null by itself when the window is destroyed, so no dangling address stays here.
QPointer<TMemberForm> g_form;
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
    // Must exist before the build calls, since each builder parents its page to it and adds it
    // there.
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

void TMemberForm::open() {
    // Only the minimized bit is dropped, so a maximized window comes back maximized.
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMemberForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, such as a restore from the taskbar; skipping
    // them keeps the page in use.
    if (!e->spontaneous()) FormShow();
}

void TMemberForm::FormShow() {
    RzDateTimeEdit1->setDate(Clock::today());
    AddLog(Db::main(), Form1().state().CurrentUser, QStringLiteral("查看会员卡管理"));
    DBGridEh2->restoreLayout(kListLayout);
    pages->setCurrentWidget(Panel2);
    FlatEdit6->setFocus();
}

void TMemberForm::closeEvent(QCloseEvent* e) {
    DBGridEh2->saveLayout(kListLayout);
    QWidget::closeEvent(e);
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
    // Adding to an empty editable combo box selects its first item, so the default text has to be
    // set afterwards.
    FlatComboBox5->addItems(accounts.items);
    FlatComboBox5->setEditText(accounts.text);
    pages->setCurrentWidget(Panel5);
    FlatEdit14->setFocus();
}

void TMemberForm::SpeedButton4Click() {
    pages->setCurrentWidget(Panel6);
    FlatEdit7->setFocus();
}

// ---- the top-up and points panels' lookup --------------------------------------------------------

bool TMemberForm::Lookup::load() {
    // Stays empty for an unknown number and for a database error alike, so both empty the page.
    std::optional<Members::Member> m;
    try {
        m = Members::lookup(Db::main(), code->text(), Form1().state().MemberPointsRate);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    if (!m) {
        // The panel shows no member, so nothing can be credited to the one shown before.
        loaded.clear();
        for (const auto& s : shows) s.first->clear();
        Msg::info(QStringLiteral("没有该客户编号！"));
        return false;
    }
    loaded = m->code;
    for (const auto& s : shows) s.first->setText(s.second(*m));
    return true;
}

bool TMemberForm::Lookup::ready() const {
    const QString typed = code->text().trimmed();
    if (typed.isEmpty()) {
        Msg::info(QStringLiteral("客户编号不能为空"));
        return false;
    }
    // Catches a number changed without Enter: with A001 loaded, typing A002 is refused until it is
    // looked up.
    if (name->text().trimmed().isEmpty() || typed != loaded) {
        Msg::info(QStringLiteral("会员名称不能为空,注意输入客户编号后要按回车键的。"));
        return false;
    }
    return true;
}
