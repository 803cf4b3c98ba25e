/*
 * Shows the money accounts with their movements and balances over a period, lets the user add,
 * rename and delete them, and opens three dialogs that transfer money, correct a balance or change
 * an opening amount. The account window copies its selected row into a dialog's text boxes before
 * showing it, and the dialog later reads those boxes back as its input. Transfers and corrections
 * are saved under a number and date borrowed from the voucher entry window, while an opening
 * amount is written directly. The rows come through load, which remembers its period so that a
 * refresh after a change repeats the same query.
 */
#include "backoffice/finance/moneyatm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

#include "backoffice/core/mainform.h"
#include "backoffice/core/picklists.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/accountservice.h"
#include "backoffice/finance/financeui.h"
#include "backoffice/finance/shouzhi_add.h"
#include "backoffice/finance/voucherservice.h"
#include "common/accounts.h"
#include "common/db.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace FinanceUi;

namespace {
// QPointer turns null when its window is deleted, so these never dangle, and destroyMoneyWindows
// can run when a window was not created or is already gone.
QPointer<TMoneyATMForm> g_atm;
QPointer<TMoneyDiaobo> g_transfer;
QPointer<TMoney_Change_Form> g_change;
QPointer<TMoneySetForm> g_opening;

// The order fixes the model's field numbers: after 序号 (0) and 帐号名称 (1) these become 2 to 9. The
// constructor's footer and sorting loops count on that, so a new text column must not be put among
// them.
const char* const kMoneyColumns[] = {"期初金额", "进货金额", "进货运费", "销售金额", "销售运费", "其他收入", "其他支出", "资金余额"};

// A shown amount; what is no number counts 0 (the figures beside a typed one).
double number(const QLineEdit* e) { return NumberInput::read(e->text()).value_or(0); }
// The amount a user typed to be booked: a text that is no number, or more than money holds, is
// refused with its caption's name rather than booked as 0. Blank is refused when `blankRefused`.
std::optional<double> typedAmount(const QLineEdit* e, const QString& name, bool blankRefused = true) {
    // An empty result means the user has already been told why, so callers just return. With
    // blankRefused false a blank gives 0.0 instead, and the caller decides what zero means.
    const QString text = e->text();
    if (text.trimmed().isEmpty()) {
        if (blankRefused) Msg::info(QStringLiteral("%1“”不能为空。").arg(name));
        return blankRefused ? std::nullopt : std::optional<double>(0.0);
    }
    // firstRefusal checks the text and words the message; only a text it accepts reaches the read
    // below. This is stricter than number(), which turns an unreadable text into 0 without a word.
    if (const QString refusal = NumberInput::firstRefusal({{name, text}}); !refusal.isEmpty()) {
        Msg::info(refusal);
        return std::nullopt;
    }
    return NumberInput::read(text);
}
// The amount dialogs' body: the title, a line of help, the fields by caption, the voucher note
// (when there is one), the two buttons; the first size.
void dialogBody(QWidget* w, const QString& title, const QString& help,
                std::initializer_list<std::pair<const char*, QWidget*>> fields, QCheckBox* note, QPushButton* ok,
                QPushButton* close, int width, int height) {
    // The boxes and buttons must already be children of w, or become so when the layout is
    // installed on it. The order of `fields` is the order of the rows on screen.
    w->setWindowTitle(title);
    auto* f = new QFormLayout;
    for (const auto& [caption, box] : fields) f->addRow(QString::fromUtf8(caption), box);
    auto* b = new QHBoxLayout;
    b->addWidget(ok);
    b->addWidget(close);
    auto* v = new QVBoxLayout(w);
    v->addWidget(new QLabel(help, w));
    v->addLayout(f);
    // The opening amount dialog passes nullptr here, because its change is not booked through the
    // voucher entry window.
    if (note) v->addWidget(note);
    v->addLayout(b);
    WindowFit::fit(w, width, height);
}

// "使用“收支单”记录到收支明细": always on, a voucher records the change.
QCheckBox* voucherNote(QWidget* parent) {
    // The box informs and offers no choice: it is disabled, and the save methods below do not read
    // it. Enabling it alone would not make a transfer or correction skip the voucher.
    auto* c = new QCheckBox(QStringLiteral("使用“收支单”记录到收支明细"), parent);
    c->setChecked(true);
    c->setEnabled(false);
    return c;
}

// Some of these boxes are also inputs: number() parses BalanceEdit, OldEdit and OpeningEdit again.
// What is put in them must therefore stay readable by NumberInput::read, or the figure counts as
// 0.
QLineEdit* readOnly(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}
// Called at the end of a list refresh so that the main window's shared state follows added,
// renamed or deleted accounts. A database error here is swallowed, so the refresh still finishes
// without a message.
void refreshAccounts() {
    try {
        LoadAccountCombo(Db::main(), Form1().state());
    } catch (const DbError&) {
    }
}
// The voucher entry window lends its reserved number; the dialog's voucher takes it over.
template <class Save>
bool saveThroughEntryWindow(Save save) {
    // `save` takes the number and date and returns a Voucher::SaveResult; it may run twice, so it
    // must be repeatable after a result other than Saved. The function returns true only once the
    // voucher is saved, and callers show their own success message then. On false the user has
    // already seen the reason.
    TShouzhi_Add& entry = Shouzhi_Add();
    // Two tries in all. If the first number is taken, the window fetches another and borrowNumber
    // is asked again; if that is taken too, a further number is fetched before the loop ends and
    // the user is told, so the next click starts from a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto [number, date] = entry.borrowNumber();
        Voucher::SaveResult r;
        try {
            r = save(number, date);
        } catch (const DbError& e) {
            // A database error ends the attempt at once. Retrying is meant for a taken number, and
            // another number would not cure a failed statement.
            Msg::error(QStringLiteral("数据库操作失败，没有保存。\n") + e.message());
            return false;
        }
        if (r == Voucher::SaveResult::Saved) {
            // The borrowed number is now used up, so the entry window is closed rather than left
            // showing it.
            entry.close();
            return true;
        }
        // The number was taken meanwhile: a fresh one (the lines in the window stay) and once more.
        entry.RzDateTimeEdit1Exit();
    }
    Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
    return false;
}
}  // namespace

// Each accessor hands the shared helper its own pointer, so callers reach a window through these
// functions and do not construct one themselves.
TMoneyATMForm& MoneyATMForm() { return onceWindow(g_atm); }
TMoneyDiaobo& MoneyDiaobo() { return onceWindow(g_transfer); }
TMoney_Change_Form& Money_Change_Form() { return onceWindow(g_change); }
TMoneySetForm& MoneySetForm() { return onceWindow(g_opening); }
// The windows are built without a parent, so deleting the account window does not take the dialogs
// with it and each is deleted by itself. Deleting a null pointer does nothing.
void destroyMoneyWindows() {
    delete g_transfer.data();
    delete g_change.data();
    delete g_opening.data();
    delete g_atm.data();
}

TMoneyATMForm::TMoneyATMForm() {
    setWindowTitle(QStringLiteral("资金银行"));
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit2 = new QDateEdit(this);
    for (QDateEdit* d : {RzDateTimeEdit1, RzDateTimeEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    FlatButton8 = new QPushButton(QStringLiteral("统计"), this);
    FlatButton3 = new QPushButton(QStringLiteral("查看所选帐号钱流明细账"), this);
    FlatButton6 = new QPushButton(QStringLiteral("修改资金余额"), this);
    SpeedButton1 = new QPushButton(QStringLiteral("增加帐号"), this);
    FlatButton5 = new QPushButton(QStringLiteral("删除所选"), this);
    FlatButton4 = new QPushButton(QStringLiteral("修改名称"), this);
    FlatButton1 = new QPushButton(QStringLiteral("刷  新"), this);
    FlatButton2 = new QPushButton(QStringLiteral("期初金额调整"), this);
    FlatButton7 = new QPushButton(QStringLiteral("资金调拨"), this);

    ADOQuery1 = new MemTable(this);
    // Cells cannot be edited in the grid; changes go through the buttons, which write to the
    // database and then load the rows again.
    ADOQuery1->setReadOnly(true);
    ADOQuery1->addField(QStringLiteral("序号"), QMetaType::Int);
    ADOQuery1->addField(QStringLiteral("帐号名称"), QMetaType::QString);
    for (const char* c : kMoneyColumns) ADOQuery1->addField(QString::fromUtf8(c), QMetaType::Double);
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setModel(ADOQuery1);
    DBGridEh1->setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
    // Fields 2 to 9 are the amounts, so each gets a sum under it, while column 0 carries the
    // caption 合计：.
    for (int c = 2; c < ADOQuery1->fieldCount(); ++c) DBGridEh1->setFooter(c, DataGrid::Footer::Sum);
    // Starts at 3, so sorting is switched off from 进货金额 onwards and left as it was for 序号, 帐号名称
    // and 期初金额.
    for (int c = 3; c < ADOQuery1->fieldCount(); ++c) DBGridEh1->setSortable(c, false);
    // 期初金额 shown before the movements, as the columns read left to right.
    const QStringList order = {"序号", "帐号名称", "期初金额", "进货金额", "进货运费", "销售金额", "销售运费", "其他收入", "其他支出", "资金余额"};
    for (int i = 0; i < order.size(); ++i) DBGridEh1->moveColumn(DBGridEh1->columnIndex(order[i]), i);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("查询所选帐号的钱流明细账")), &QAction::triggered, this, &TMoneyATMForm::FlatButton3Click);
    menu->addAction(QStringLiteral("钱流明细账按时间段查询"));
    menu->addAction(QStringLiteral("取消"));
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view is a scroll area, whose context menu position is given in viewport coordinates, so
    // it is mapped from the viewport and not from the view itself. popup returns at once; the
    // chosen action arrives through its signal.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("开始"), this));
    top->addWidget(RzDateTimeEdit1);
    top->addWidget(new QLabel(QStringLiteral("结束"), this));
    top->addWidget(RzDateTimeEdit2);
    top->addWidget(FlatButton8);
    top->addWidget(FlatButton3);
    top->addWidget(FlatButton6);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton1, FlatButton5, FlatButton4, FlatButton1, FlatButton2, FlatButton7}) bottom->addWidget(b);
    bottom->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    // The stretch of 1 gives the grid the spare height when the window grows.
    v->addWidget(DBGridEh1, 1);
    v->addLayout(bottom);
    WindowFit::fit(this, 960, 520);

    connect(FlatButton8, &QPushButton::clicked, this, &TMoneyATMForm::FlatButton8Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TMoneyATMForm::FlatButton3Click);
    connect(FlatButton6, &QPushButton::clicked, this, &TMoneyATMForm::FlatButton6Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TMoneyATMForm::SpeedButton1Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TMoneyATMForm::FlatButton5Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TMoneyATMForm::FlatButton4Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TMoneyATMForm::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TMoneyATMForm::FlatButton2Click);
    connect(FlatButton7, &QPushButton::clicked, this, &TMoneyATMForm::FlatButton7Click);
}

void TMoneyATMForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them keeps the dates the user chose, which FormShow would reset.
    if (!e->spontaneous()) FormShow();
}

// Each real show starts over with the widest period, 2001-01-01 to today, and runs the query
// straight away, so the window does not open on old figures.
void TMoneyATMForm::FormShow() {
    RzDateTimeEdit1->setDate(QDate(2001, 1, 1));
    RzDateTimeEdit2->setDate(Clock::today());
    FlatButton8Click();
    Form1().AddLog(QStringLiteral("查看现金银行表"));
}

void TMoneyATMForm::load(const QDate& from, const QDate& to) {
    // Remembered before the query runs, so that even after a failure FlatButton1Click asks for
    // this same period again.
    from_ = from;
    to_ = to;
    // Emptied before the query: if that fails, the grid and its footer show nothing instead of
    // rows from another period beside the error.
    ADOQuery1->clear();
    QList<Row> rows;
    try {
        rows = AccountBalance::list(Db::main(), AccountBalance::Period{from, to});
    } catch (const DbError& e) {
        DBGridEh1->refreshFooter();
        Msg::error(QStringLiteral("统计出错。\n") + e.message());
        return;
    }
    int n = 0;
    for (const Row& r : rows) {
        // The service's row is copied because 序号 is not part of it: it is numbered here from 1 in
        // the order the rows arrive. Values are placed by field name, so the order of the
        // service's columns does not matter.
        QVariantMap m = r;
        m.insert(QStringLiteral("序号"), ++n);
        ADOQuery1->appendByFieldName(m);
    }
    DBGridEh1->refreshFooter();
    // Selecting the first row gives the account buttons something to work on. With no rows
    // currentRow() stays empty and they return or tell the user.
    if (n > 0) DBGridEh1->setCurrentRow(0);
}

void TMoneyATMForm::FlatButton8Click() { load(RzDateTimeEdit1->date(), RzDateTimeEdit2->date()); }

void TMoneyATMForm::FlatButton1Click() {
    // Taken before load, which moves the selection to row 0. The position is kept, not the
    // account: after deleting the last of five rows, row is 4 and the count 4, so the test fails
    // and load's choice of row 0 stands.
    const int row = DBGridEh1->currentRow();
    // Uses the period last loaded, not dates changed since without pressing 统计. The date boxes
    // serve only while nothing has been loaded yet.
    load(from_.isValid() ? from_ : RzDateTimeEdit1->date(), to_.isValid() ? to_ : RzDateTimeEdit2->date());
    if (row >= 0 && row < DBGridEh1->rowCount()) DBGridEh1->setCurrentRow(row);
    refreshAccounts();
}

QVariantMap TMoneyATMForm::currentRow() const {
    const int r = DBGridEh1->currentRow();
    // The grid can be sorted, so its row number need not be the model's; sourceRow translates it.
    // Reading the model with the view's number could return another account.
    return r < 0 ? QVariantMap{} : ADOQuery1->rowMap(DBGridEh1->sourceRow(r));
}

// A name typed (blank: nothing), the change made with it, its outcome told, the list read again.
void TMoneyATMForm::nameAccount(const QString& prompt, const std::function<Account::Result(const QString&)>& change,
                                const QString& failed, const QString& done) {
    const auto typed = Msg::input(QStringLiteral("提示"), prompt);
    // Cancelling the prompt and leaving it blank end alike, with no change and no message.
    if (!typed || typed->trimmed().isEmpty()) return;
    try {
        // Exists is a normal outcome, not an error: the user is asked for another name and the
        // list is not read again, as nothing changed.
        if (change(*typed) == Account::Result::Exists) {
            Msg::info(QStringLiteral("已经有这个帐号名称了，请换一个名称。"));
            return;
        }
    } catch (const DbError& e) {
        Msg::error(failed + QLatin1Char('\n') + e.message());
        return;
    }
    Msg::info(done);
    // Reads the list again so the new name shows at once, and brings the main window's account
    // state up to date too.
    FlatButton1Click();
}

void TMoneyATMForm::SpeedButton1Click() {
    nameAccount(QStringLiteral("输入新的帐号名字"), [](const QString& name) { return Account::add(Db::main(), name, user()); },
                QStringLiteral("增加帐号失败。"), QStringLiteral("操作完毕!"));
}

void TMoneyATMForm::FlatButton4Click() {
    // Without a selected row there is no old name to rename, so the click is ignored quietly.
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    // Lives until nameAccount returns, which is long enough for the lambda below that holds it by
    // reference. Running that lambda later, from a signal or timer, would need a copy.
    const QString old = row.value(QStringLiteral("帐号名称")).toString();
    nameAccount(QStringLiteral("输入修改后的帐号名字，原来的名称：") + old + QString(18, QLatin1Char(' ')),
                [&old](const QString& name) { return Account::rename(Db::main(), old, name, user()); },
                QStringLiteral("修改名称失败，帐号名称没有改变。"), QStringLiteral("操作完毕。"));
}

void TMoneyATMForm::FlatButton5Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    const QString name = row.value(QStringLiteral("帐号名称")).toString();
    // Asked before anything is touched, with the account's name in the question, because the
    // selection may not be the row the user has in mind.
    if (!Msg::yes(QStringLiteral("真的要删除所选帐号吗?帐号名称：") + name)) return;
    try {
        Account::remove(Db::main(), name, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除帐号失败。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完毕，请刷新。"));
    FlatButton1Click();
}

void TMoneyATMForm::FlatButton3Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    Form1().AddLog(QStringLiteral("查看所选帐号钱流明细账"));
    // The period comes from the date boxes as they stand now, not from from_ and to_. The query
    // text and its parameters come from AccountLedger as a pair and must stay matched.
    ShowSQLTable().ShowQuery(QStringLiteral("所选帐号钱流明细账"), AccountLedger::sql(),
                             AccountLedger::params(row.value(QStringLiteral("帐号名称")).toString(),
                                                   {RzDateTimeEdit1->date(), RzDateTimeEdit2->date()}));
}

QVariantMap TMoneyATMForm::accountFor(int right) const {
    // Permission is checked before the selection, so a user without it gets that message alone. A
    // right of 0 skips the check, as the transfer button does.
    if (right && !hasRight(right)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return {};
    }
    const QVariantMap row = currentRow();
    // Without an account there is nothing to change or move money from.
    if (row.isEmpty()) Msg::info(QStringLiteral("没有资金银行帐号，需先增加一个资金银行帐号。!"));
    return row;
}

void TMoneyATMForm::FlatButton2Click() {
    const QVariantMap row = accountFor(78);
    if (row.isEmpty()) return;
    TMoneySetForm& d = MoneySetForm();
    d.AccountEdit->setText(row.value(QStringLiteral("帐号名称")).toString());
    // The dialog later compares the typed amount with this text to see whether anything changes,
    // so it must be filled before the user can save.
    d.OpeningEdit->setText(Voucher::amountText(row.value(QStringLiteral("期初金额")).toDouble()));
    showRestored(&d);
}

void TMoneyATMForm::FlatButton6Click() {
    const QVariantMap row = accountFor(78);
    if (row.isEmpty()) return;
    TMoney_Change_Form& d = Money_Change_Form();
    d.AccountEdit->setText(row.value(QStringLiteral("帐号名称")).toString());
    const QString balance = Voucher::amountText(row.value(QStringLiteral("资金余额")).toDouble());
    // OldEdit is filled before NewEdit because a change of NewEdit runs amountChanged, which reads
    // OldEdit. The other way round, the difference would be worked out against the previous
    // account's balance.
    d.OldEdit->setText(balance);
    d.NewEdit->setText(balance);
    showRestored(&d);
}

void TMoneyATMForm::FlatButton7Click() {
    const QVariantMap row = accountFor(0);
    if (row.isEmpty()) return;
    TMoneyDiaobo& d = MoneyDiaobo();
    d.SourceEdit->setText(row.value(QStringLiteral("帐号名称")).toString());
    d.BalanceEdit->setText(Voucher::amountText(row.value(QStringLiteral("资金余额")).toDouble()));
    showRestored(&d);
    // Only AmountEdit's changes are connected to amountChanged, so after a new balance is put in,
    // the remaining amount has to be worked out by hand here.
    d.amountChanged();
}

// ---- 资金调拨 ----------------------------------------------------------------------------------

TMoneyDiaobo::TMoneyDiaobo() {
    SourceEdit = readOnly(this);
    BalanceEdit = readOnly(this);
    AmountEdit = new QLineEdit(QStringLiteral("0"), this);
    RestEdit = readOnly(this);
    TargetBox = listBox(this);
    SummaryBox = listBox(this);
    VoucherCheck = voucherNote(this);
    FlatButton1 = new QPushButton(QStringLiteral("确定调拨"), this);
    FlatButton2 = new QPushButton(QStringLiteral("关  闭"), this);
    dialogBody(this, QStringLiteral("资金调拨"), QStringLiteral(" 请选择目标帐号和输入调拨金额。"),
               {{"来源帐号：", SourceEdit}, {"金    额：", BalanceEdit}, {"调拨金额：", AmountEdit}, {"帐号余额：", RestEdit},
                {"目标帐号：", TargetBox}, {"摘    要：", SummaryBox}},
               VoucherCheck, FlatButton1, FlatButton2, 360, 300);
    // RestEdit is derived from BalanceEdit and AmountEdit, and this keeps it in step with each
    // keystroke. It is for display; the transfer does not read it.
    connect(AmountEdit, &QLineEdit::textChanged, this, &TMoneyDiaobo::amountChanged);
    connect(FlatButton1, &QPushButton::clicked, this, &TMoneyDiaobo::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TMoneyDiaobo::FlatButton2Click);
}

void TMoneyDiaobo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TMoneyDiaobo::FormShow() {
    const QStringList& accounts = Form1().state().accounts.items;
    // Filled at each show, so accounts added since the last time are offered. first() must not be
    // called on an empty list, hence the test; with no accounts the empty target is refused in
    // FlatButton1Click.
    fill(TargetBox, accounts, accounts.isEmpty() ? QString() : accounts.first());
    fillFirst(SummaryBox, QStringLiteral("资金调拨摘要"));
}

// A balance of 1000 and an amount of 250 leave 750. While the amount is blank or not yet a number
// it counts 0, so the rest shows the full 1000 and no message interrupts the typing.
void TMoneyDiaobo::amountChanged() { RestEdit->setText(Voucher::amountText(number(BalanceEdit) - number(AmountEdit))); }

void TMoneyDiaobo::FlatButton1Click() {
    // A blank amount is let through as 0 and then dropped quietly below, whereas a text that is no
    // number is refused with a message.
    const std::optional<double> typed = typedAmount(AmountEdit, QStringLiteral("调拨金额"), false);
    if (!typed) return;
    // Converted first, so that the zero test looks at the very figure that would be booked.
    const double amount = DbValue::money(*typed);
    if (amount == 0) return;
    const QString target = TargetBox->currentText();
    if (target.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("目标帐号不能为空。"));
        return;
    }
    const QString source = SourceEdit->text();
    if (!Msg::yes(QStringLiteral("确认把[") + source + QStringLiteral("]帐号的[") + AmountEdit->text() +
                  QStringLiteral("]元调拨到[") + target + QStringLiteral("]帐号上吗？")))
        return;
    const QString summary = SummaryBox->currentText();
    // The lambda holds the accounts, amount and summary by reference, and both tries run before
    // this method returns. They were read once above, so a second try under another number books
    // the same transfer the user confirmed.
    if (saveThroughEntryWindow([&](const QString& n, const QString& d) {
            return Voucher::transfer(Db::main(), n, d, source, target, amount, summary, user());
        }))
        Msg::info(QStringLiteral("操作完毕!"));
}

void TMoneyDiaobo::FlatButton2Click() { close(); }

// ---- 资金银行余额修改 ----------------------------------------------------------------------------

TMoney_Change_Form::TMoney_Change_Form() {
    AccountEdit = readOnly(this);
    OldEdit = readOnly(this);
    NewEdit = new QLineEdit(QStringLiteral("0"), this);
    DiffEdit = readOnly(this);
    SummaryEdit = readOnly(this);
    SummaryEdit->setText(QStringLiteral("修改资金银行"));
    VoucherCheck = voucherNote(this);
    FlatButton1 = new QPushButton(QStringLiteral("确定修改"), this);
    FlatButton2 = new QPushButton(QStringLiteral("关  闭"), this);
    dialogBody(this, QStringLiteral("资金银行余额修改"), QStringLiteral(" 请修改资金银行金额。"),
               {{"帐号名称：", AccountEdit}, {"原来金额：", OldEdit}, {"新的金额：", NewEdit}, {"差    额：", DiffEdit},
                {"摘    要：", SummaryEdit}},
               VoucherCheck, FlatButton1, FlatButton2, 360, 280);
    // Connected after NewEdit got its starting 0, so that text does not trigger a calculation
    // before the dialog is complete.
    connect(NewEdit, &QLineEdit::textChanged, this, &TMoney_Change_Form::amountChanged);
    connect(FlatButton1, &QPushButton::clicked, this, &TMoney_Change_Form::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TMoney_Change_Form::FlatButton2Click);
}

// Old minus new: from 500 to 450 shows 50, and from 500 to 600 shows -100. A minus sign therefore
// means the balance goes up.
void TMoney_Change_Form::amountChanged() { DiffEdit->setText(Voucher::amountText(number(OldEdit) - number(NewEdit))); }

void TMoney_Change_Form::FlatButton1Click() {
    const QString account = AccountEdit->text();
    // Blank is refused here, unlike in the transfer: taken as 0 it would ask for the whole balance
    // to be removed.
    const std::optional<double> typed = typedAmount(NewEdit, QStringLiteral("新的金额"));
    if (!typed) return;
    // The old balance is the one copied in when the dialog was filled, not a fresh reading. Both
    // figures go to Voucher::correct, so the change is made against what the user saw.
    const double oldBalance = number(OldEdit), newBalance = *typed;
    if (saveThroughEntryWindow([&](const QString& n, const QString& d) {
            return Voucher::correct(Db::main(), n, d, account, oldBalance, newBalance, user());
        }))
        Msg::info(QStringLiteral("操作完毕"));
}

void TMoney_Change_Form::FlatButton2Click() { close(); }

// ---- 期初金额调整 ---------------------------------------------------------------------------------

TMoneySetForm::TMoneySetForm() {
    AccountEdit = readOnly(this);
    OpeningEdit = readOnly(this);
    NewEdit = new QLineEdit(QStringLiteral("0"), this);
    SummaryBox = listBox(this);
    FlatButton1 = new QPushButton(QStringLiteral("保存修改"), this);
    FlatButton2 = new QPushButton(QStringLiteral("关  闭"), this);
    dialogBody(this, QStringLiteral("期初金额调整"), QStringLiteral(" 请输入新的金额。"),
               {{"帐号名称：", AccountEdit}, {"期初金额：", OpeningEdit}, {"新期初金：", NewEdit}, {"摘    要：", SummaryBox}},
               nullptr, FlatButton1, FlatButton2, 340, 240);
    connect(FlatButton1, &QPushButton::clicked, this, &TMoneySetForm::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TMoneySetForm::FlatButton2Click);
}

void TMoneySetForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

// Runs at each real show through showEvent, so the summary list is filled again every time the
// dialog opens.
void TMoneySetForm::FormShow() { fillFirst(SummaryBox, QStringLiteral("资金调整摘要")); }

void TMoneySetForm::FlatButton1Click() {
    const std::optional<double> typed = typedAmount(NewEdit, QStringLiteral("新期初金"));
    if (!typed) return;
    const double amount = *typed;
    // Both sides go through DbValue::money, so the amounts are compared as money and not as typed:
    // 100 against a shown 100.00 is no change, and the click ends without a question or a write.
    if (DbValue::money(amount) == DbValue::money(number(OpeningEdit))) return;
    const QString account = AccountEdit->text();
    if (!Msg::yes(QStringLiteral("确认把[") + account + QStringLiteral("]帐号的期初金额修改为：") + NewEdit->text() +
                  QStringLiteral(" 吗？")))
        return;
    // No number is borrowed and no voucher window is involved, so there is no retry: the write
    // succeeds or throws.
    try {
        Voucher::setOpening(Db::main(), account, amount, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("保存失败，期初金额没有改变。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完毕!"));
    // Reached only after a successful write. After an error the dialog stays open with the typed
    // amount, so the user can try again.
    close();
}

void TMoneySetForm::FlatButton2Click() { close(); }
