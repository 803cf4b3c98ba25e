/*
 * Lets the user ask for a sales summary: a mode, a value within that mode and a date range become
 * one SQL statement, whose result opens in the query window. The mode text steers everything,
 * since SalesSummary is asked with it for the value list, for the picker behind the button and for
 * the statement. Showing the window resets the dates, restores the mode and refills the values;
 * leaving or choosing a mode refills them again. Closing writes the mode to the main state and
 * saves it, where the next show finds it.
 */
#include "backoffice/sales/salehuizong.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "backoffice/core/dataini.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/sales/salessummary.h"
#include "backoffice/sales/selectgongyingshang.h"
#include "backoffice/sales/selectproform.h"
#include "common/oplog.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TSaleHuizong> g_window;

// Flattens the category tree into one list, each node's name followed by its children: a node A
// with B and C, then D, gives A, B, C, D. The braces fill CachedLists by position, so its member
// order matters here.
SalesSummary::CachedLists cachedLists() {
    const MainState& s = Form1().state();
    SalesSummary::CachedLists l{s.salesmen.items, s.warehouses.items, s.accounts.items, {}};
    for (const CategoryNode& n : s.categoryTree) l.categories << n.name << n.children;
    return l;
}
}  // namespace

TSaleHuizong& SaleHuizong() { return onceWindow(g_window); }

TSaleHuizong::TSaleHuizong() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("商品销量汇总查询"));
    FlatComboBox10 = new QComboBox(this);
    FlatComboBox10->setEditable(true);
    FlatComboBox10->setInsertPolicy(QComboBox::NoInsert);
    FlatComboBox10->addItems(SalesSummary::modes());
    RzButtonEdit1 = new QComboBox(this);
    RzButtonEdit1->setEditable(true);
    RzButtonEdit1->setInsertPolicy(QComboBox::NoInsert);
    RzButtonEdit1Button = new QPushButton(QStringLiteral("选择"), this);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit2 = new QDateEdit(this);
    for (QDateEdit* d : {RzDateTimeEdit1, RzDateTimeEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    FlatButton89 = new QPushButton(QStringLiteral(" 开 始 统 计"), this);
    FlatButton1 = new QPushButton(QStringLiteral("关  闭"), this);

    auto* value = new QHBoxLayout;
    value->addWidget(RzButtonEdit1, 1);
    value->addWidget(RzButtonEdit1Button);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查询方式："), FlatComboBox10);
    form->addRow(QStringLiteral("匹配范围："), value);
    form->addRow(QStringLiteral("开始时间："), RzDateTimeEdit1);
    form->addRow(QStringLiteral("结束时间："), RzDateTimeEdit2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton89);
    buttons->addWidget(FlatButton1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("商 品 销 量 汇 总 查 询"), this));
    root->addLayout(form);
    root->addLayout(buttons);
    WindowFit::fit(this, 380, 240);

    // Leaving the mode box, or choosing a mode from its list, refills the value list.
    FlatComboBox10->installEventFilter(this);
    // lineEdit() exists only because the box was made editable above; on a plain box it would be
    // null.
    FlatComboBox10->lineEdit()->installEventFilter(this);
    // activated fires for a user's choice only, not for setCurrentText, which is why FormShow
    // calls FlatComboBox10Exit itself.
    connect(FlatComboBox10, &QComboBox::activated, this, [this] { FlatComboBox10Exit(); });
    connect(RzButtonEdit1Button, &QPushButton::clicked, this, [this] { RzButtonEdit1ButtonClick(); });
    connect(FlatButton89, &QPushButton::clicked, this, [this] { FlatButton89Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, &QWidget::close);
}

bool TSaleHuizong::eventFilter(QObject* watched, QEvent* event) {
    // A FocusOut that leaves the box still holding the focus is not a real exit and must not reset
    // the value. The event is passed on in either case.
    if (event->type() == QEvent::FocusOut && (watched == FlatComboBox10 || watched == FlatComboBox10->lineEdit()) &&
        !FlatComboBox10->hasFocus())
        FlatComboBox10Exit();
    return QWidget::eventFilter(watched, event);
}

void TSaleHuizong::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A restore from minimised is a spontaneous show; running FormShow then would throw away the
    // dates and value already entered.
    if (!e->spontaneous()) FormShow();
}

void TSaleHuizong::FormShow() {
    // The clock is read once so that both ends come from the same day: on the 17th the range runs
    // from the 1st to the 17th.
    const QDate today = Clock::now().date();
    RzDateTimeEdit1->setDate(QDate(today.year(), today.month(), 1));
    RzDateTimeEdit2->setDate(today);
    const QString mode = Form1().state().SalesQueryMode;
    FlatComboBox10->setCurrentText(mode.isEmpty() ? SalesSummary::modes().first() : mode);
    FlatComboBox10Exit();
}

// Runs on every exit, so a value typed before is replaced by kAll even if the mode stayed the
// same. After a DbError the list is left empty, with kAll as the only text.
void TSaleHuizong::FlatComboBox10Exit() {
    QStringList values;
    try {
        values = SalesSummary::valueList(Db::main(), FlatComboBox10->currentText(), cachedLists());
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
    RzButtonEdit1->clear();
    RzButtonEdit1->addItems(values);
    // Must follow addItems, because filling an empty box selects its first entry.
    RzButtonEdit1->setCurrentText(SalesSummary::kAll);
    RzButtonEdit1->setToolTip(QString());
}

void TSaleHuizong::RzButtonEdit1ButtonClick() {
    switch (SalesSummary::picker(FlatComboBox10->currentText())) {
    case SalesSummary::Picker::ProductCode:
    case SalesSummary::Picker::ProductName: {
        // Target, return window and pick mode are set before showing, on each click; the empty
        // PickMode keeps an earlier kPickByName from lingering.
        TSelectProForm& p = SelectProForm();
        p.TargetEdit = RzButtonEdit1;
        p.ReturnForm = this;
        p.PickMode = SalesSummary::picker(FlatComboBox10->currentText()) == SalesSummary::Picker::ProductName
                         ? kPickByName
                         : QString();
        WindowFit::showRestored(&p);
        break;
    }
    case SalesSummary::Picker::Partner: {
        // A sale may go to any partner of the register.
        TSelectGongYingShang& p = SelectGongYingShang();
        p.TargetEdit = RzButtonEdit1;
        p.ReturnForm = this;
        p.Kind = PartnerSearch::Kind::All;
        WindowFit::showRestored(&p);
        break;
    }
    case SalesSummary::Picker::None: break;
    }
}

void TSaleHuizong::FlatButton89Click() {
    // Logged before the statement is built, so a press that yields no statement and opens nothing
    // is logged too.
    AddLog(Db::main(), Form1().state().CurrentUser, QStringLiteral("商品销量汇总查询"));
    const auto s = SalesSummary::statement(FlatComboBox10->currentText(), RzButtonEdit1->currentText(),
                                           RzDateTimeEdit1->date(), RzDateTimeEdit2->date());
    if (!s) return;
    ShowSQLTable().ShowQuery(s->title, s->sql, s->params);
}

void TSaleHuizong::closeEvent(QCloseEvent* e) {
    MainState& st = Form1().state();
    // The state has to be updated before SaveDataIni, which is handed that state. An emptied mode
    // box is stored as empty, and FormShow then falls back to the first mode.
    st.SalesQueryMode = FlatComboBox10->currentText();
    SaveDataIni(st);
    QWidget::closeEvent(e);
}
