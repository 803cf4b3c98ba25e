/*
 * Shows an order's payments and carries out changes to them through the four functions the owner
 * assigns: read, add, change and remove. These must be set before the panel is opened or a button
 * is used. Each change runs the same way: check the right, get the user's input, write inside
 * guardedChange, then report and read the rows again, so the grid shows what is stored and not
 * what was typed. Cancelling or failing on the way ends the action without a reload.
 */
#include "backoffice/core/docpayments.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "backoffice/core/guardedchange.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/documents/salespayments.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"

namespace {
// The shown columns first; 编号 (the row's key) and the rest stay hidden.
const int kShown = 5;

// A typed amount; nothing when cancelled or blank, or (after saying so) when it is not a number.
std::optional<double> typedAmount(const QString& title, const QString& prompt) {
    const std::optional<QString> typed = Msg::input(title, prompt);
    if (!typed || typed->trimmed().isEmpty()) return std::nullopt;
    const std::optional<double> a = SalesPayments::amount(*typed);
    if (!a) Msg::warn(QStringLiteral("付款金额必须为数字，请重新输入。"));
    return a;
}
}  // namespace

DocPaymentsPanel::DocPaymentsPanel(const DocPaymentsShape& shape, const QComboBox* account, QWidget* parent)
    : QWidget(parent), shape_(shape), account_(account) {
    rows = new MemTable(this);
    rows->setReadOnly(true);
    grid = new DataGrid(this);
    // Beside a column of buttons the grid gets a minimum height instead of the fitting that
    // GridFit does.
    if (shape.buttonsBeside) grid->setMinimumHeight(120);
    else GridFit::follow(*grid);
    grid->setModel(rows);
    refreshButton = new QPushButton(QStringLiteral("刷  新"), this);
    closeButton = new QPushButton(QStringLiteral("关闭(&C)"), this);
    addButton = new QPushButton(QStringLiteral("添加付款"), this);
    changeButton = new QPushButton(QStringLiteral("修改金额"), this);
    deleteButton = new QPushButton(QStringLiteral("删除所选"), this);
    if (shape.buttonsBeside) {
        auto* buttons = new QVBoxLayout;
        for (QPushButton* b : {refreshButton, addButton, changeButton, deleteButton, closeButton}) buttons->addWidget(b);
        buttons->addStretch();
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(grid, 1);
        h->addLayout(buttons);
    } else {
        auto* buttons = new QHBoxLayout;
        for (QPushButton* b : {addButton, changeButton, deleteButton, refreshButton}) buttons->addWidget(b);
        buttons->addStretch();
        buttons->addWidget(closeButton);
        auto* v = new QVBoxLayout(this);
        v->addLayout(buttons);
        v->addWidget(grid);
    }
    connect(refreshButton, &QPushButton::clicked, this, &DocPaymentsPanel::refresh);
    // Closing only hides the panel; the rows stay loaded until open() reads them afresh.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(addButton, &QPushButton::clicked, this, &DocPaymentsPanel::addClick);
    connect(changeButton, &QPushButton::clicked, this, &DocPaymentsPanel::changeClick);
    connect(deleteButton, &QPushButton::clicked, this, &DocPaymentsPanel::deleteClick);
    // An explicit hide keeps the panel out of sight when its parent is shown; otherwise Qt would
    // show it along with the parent. Only open() brings it up.
    hide();
}

void DocPaymentsPanel::open() {
    show();
    refresh();
}

void DocPaymentsPanel::refresh() {
    // The order matters: the first kShown (5) fields are the visible ones, and the captions and
    // footers below address fields 0, 1 and 3 by position. A new hidden field belongs after them.
    const QStringList cols = {QStringLiteral("单号"), QStringLiteral("付款金额"), QStringLiteral("付款方式"),
                              QStringLiteral("日期"), QStringLiteral("操作员"), QStringLiteral("编号"),
                              QStringLiteral("类型"), QStringLiteral("备注"), shape_.nameColumn, shape_.codeColumn};
    QList<QVariantList> values;
    try {
        for (const QVariantMap& r : read()) {
            QVariantList v;
            // A field missing from a row becomes an empty value, which keeps the later values
            // under their own columns.
            for (const QString& c : cols) v << r.value(c);
            values << v;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取付款记录失败，请确认数据库连接。\n") + e.message());
        // Leaves before the table is touched, so the rows read earlier stay on display.
        return;
    }
    rows->loadRows(cols, values);
    grid->setModel(rows);
    grid->setCaption(0, QStringLiteral("付款单号"));
    grid->setCaption(3, QStringLiteral("付款日期"));
    // Hidden but still loaded: changeClick and deleteClick take the payment's 编号 from these
    // columns.
    for (int c = kShown; c < cols.size(); ++c) grid->setColumnVisible(c, false);
    grid->setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
    grid->setFooter(1, DataGrid::Footer::Sum);
    if (shape_.sortable)
        for (int c = 0; c < kShown; ++c) grid->setSortable(c, true);
    if (!values.isEmpty()) grid->setCurrentRow(0);
}

bool DocPaymentsPanel::permitted() const {
    // Asked inside the click methods and not by disabling buttons, so a call from the order's view
    // meets the same check.
    if (Form1().state().hasRight(shape_.right)) return true;
    Msg::warn(shape_.refusal);
    return false;
}

int DocPaymentsPanel::selected() const {
    const int r = grid->currentRow();
    // Returns an index into rows, not a grid row, because the callers read rows directly; the two
    // can differ once the user has sorted the grid.
    return rows->isEmpty() || r < 0 ? -1 : grid->sourceRow(r);
}

void DocPaymentsPanel::addClick() {
    if (!permitted()) return;
    const std::optional<double> a =
        typedAmount(QStringLiteral("请输入付款金额"),
                    QStringLiteral("请输入付款金额,付款方式为:") + account_->currentText() + QString(shape_.promptBlanks, QLatin1Char(' ')));
    // The test of a comes first, so the lambda never reads an amount that is not there. When
    // guardedChange returns false, neither the message of success nor the reload follows.
    if (!a || !guardedChange(QStringLiteral("添加付款记录失败，没有保存。"), [&] { add(*a); })) return;
    Msg::info(QStringLiteral("操作完毕。"));
    refresh();
}

void DocPaymentsPanel::changeClick() {
    const int row = selected();
    // Without a selected row nothing is said; the refusal appears only when there is a row to work
    // on.
    if (row < 0 || !permitted()) return;
    const std::optional<double> a = typedAmount(QStringLiteral("请输入新的付款金额"), QStringLiteral("请输入新的付款金额         "));
    // The payment is identified by its stored key, read before the change, since refresh replaces
    // the rows and may alter their positions.
    const qint64 id = rows->value(row, QStringLiteral("编号")).toLongLong();
    if (!a || !guardedChange(QStringLiteral("修改付款记录失败，没有保存。"), [&] { change(id, *a); })) return;
    Msg::info(QStringLiteral("操作完毕!"));
    refresh();
}

void DocPaymentsPanel::deleteClick() {
    const int row = selected();
    if (row < 0 || !permitted()) return;
    // The question names the 单号 for the user, while the removal below goes by 编号.
    if (!Msg::okCancel(QStringLiteral("确定删除所选付款记录吗？付款单号：") + rows->value(row, QStringLiteral("单号")).toString(),
                       QStringLiteral("提示")))
        return;
    const qint64 id = rows->value(row, QStringLiteral("编号")).toLongLong();
    if (!guardedChange(QStringLiteral("删除付款记录失败。"), [&] { remove(id); })) return;
    Msg::info(QStringLiteral("操作完毕!"));
    refresh();
}
