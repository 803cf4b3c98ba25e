// The settlement window's open-order list: loading, editing, allocation, confirmation and the
// list's commands.
#include "backoffice/core/settlementwindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "backoffice/core/settlementwindow_p.h"
#include "backoffice/core/windowregistry.h"
#include "common/db.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"

using namespace Settlement;
using namespace SettlementParts;

// Row numbers of the list are indexes into rows_, because showRows writes rows_[i] to row i. The
// result is -1 when the table has no current row or the row has no order behind it, so callers
// test for a negative value.
int SettlementWindow::currentOrder() const {
    const int r = DBGridEh5->currentRow();
    return r >= 0 && r < rows_.size() ? r : -1;
}

// Loads the open orders, then the balance, and proposes the negated balance as payment: a balance
// of -120.00 proposes 120.00. A partner without a register row counts as balance 0. Amounts
// entered by hand in the list are lost, as rows_ is replaced.
void SettlementWindow::QueryClick() {
    // showRows writes only ListFooter, so without this reset the previous sum would stay when no
    // allocation follows the load.
    PayFooter->setText(QStringLiteral("合计：本次支付 0"));
    listEntered = false;
    try {
        rows_ = openOrders(Db::main(), *shape_.family, Label15->text(), cxDateEdit1->date(), cxDateEdit2->date());
        showRows();
        if (!Label12->text().isEmpty()) {
            balance_ = readBalance(Label15->text());
            if (!balance_) {
                Label7->setText(QStringLiteral("00"));
                Msg::info(shape_.missingPartner);
            } else {
                Label7->setText(money(*balance_));
            }
            setPayment(-balance_.value_or(0));
            AutoAllocateClick();
        }
        // Without a partner name nothing has been allocated yet; a single open order still gets
        // its amount from the payment already in the box.
        if (rows_.size() == 1) AutoAllocateClick();
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
    }
}

// Rebuilds every cell from rows_, which is the data; the table is only its picture. filling_ is
// true just while cells are written, since setting items makes QTableWidget emit the same change
// signals as an edit.
void SettlementWindow::showRows() {
    filling_ = true;
    DBGridEh5->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const Order& o = rows_.at(i);
        auto set = [&](int c, const QString& t, bool editable = false) {
            auto* it = new QTableWidgetItem(t);
            // New table items are editable by default, so the flag is taken away unless the column
            // was asked to be editable.
            if (!editable) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            DBGridEh5->setItem(i, c, it);
        };
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(o.ticked ? Qt::Checked : Qt::Unchecked);
        DBGridEh5->setItem(i, CTick, tick);
        set(CDate, o.date);
        set(CWarehouse, o.warehouse);
        set(CNumber, o.number);
        set(CName, o.partnerName);
        set(CCode, o.partnerCode);
        set(CDiscount, money(o.discount));
        set(CTotal, money(o.total), shape_.totalEditable);
        set(CPaid, money(o.paid), shape_.paidEditable);
        set(CPay, o.pay ? money(*o.pay) : QString(), true);
        set(CPieces, QString::number(o.pieces, 'g', 15));
        for (int x = 0; x < shape_.extra.size(); ++x) set(CExtra + x, extraText(o.extra.value(shape_.extra.at(x).field)));
    }
    filling_ = false;
    qint64 discount = 0, total = 0, paid = 0;
    double pieces = 0;
    // Money is added in whole cents and stays exact. Pieces are doubles, so 15 significant digits
    // hide binary remainders: 0.1 + 0.2 shows as 0.3.
    for (const Order& o : rows_) {
        discount += o.discount;
        total += o.total;
        paid += o.paid;
        pieces += o.pieces;
    }
    QString sums = QStringLiteral("优惠金额 %1    本次总额 %2").arg(money(discount), money(total));
    if (shape_.paidFooter) sums += QStringLiteral("    已付金额 ") + money(paid);
    ListFooter->setText(sums + QStringLiteral("    件数 ") + QString::number(pieces, 'g', 15));
}

// After a change of the list by hand the payment follows the amounts given to the orders. An
// allocation keeps a payment the user typed (what the orders do not take is kept as a prepayment)
// and makes a proposed one follow the orders: a return and a sale that cancel out confirm 0.
void SettlementWindow::recompute(bool followPayment) {
    showRows();
    // There is no sum while an order's 本次支付 is empty. The footer and the payment then keep their
    // earlier values.
    const auto s = sum(rows_);
    if (!s) {
        Msg::info(QStringLiteral("本次支付不能为空，请改为0"));
        return;
    }
    PayFooter->setText(QStringLiteral("合计：本次支付 ") + money(*s));
    // When the last row has been removed the payment stays as it is, so money can still be entered
    // without any order.
    if (followPayment && !rows_.isEmpty()) setPayment(*s);
}

void SettlementWindow::AutoAllocateClick() {
    if (rows_.isEmpty()) return;
    allocate(rows_, payment(), balance_.value_or(0));
    // If the orders take 300.00 of a typed 500.00, the footer says 300.00 and the box keeps
    // 500.00. Had the window proposed the 500.00, the box would change to 300.00.
    recompute(!paymentTyped());
    if (!rows_.isEmpty()) DBGridEh5->setCurrentCell(0, CNumber);
}

void SettlementWindow::PaymentDblClick() {
    setPayment(-balance_.value_or(0));
    AutoAllocateClick();
}

void SettlementWindow::PaymentEnter() {
    // Allocation comes first so that ConfirmClick judges amounts given out from the payment just
    // typed.
    AutoAllocateClick();
    ConfirmClick();
}

void SettlementWindow::RowDblClick(int row) {
    if (row < 0 || row >= rows_.size()) return;
    toggle(rows_[row]);
    // Called without an argument, recompute overwrites even a typed payment with the sum of the
    // orders. The same holds for the other edits by hand below.
    recompute();
}

void SettlementWindow::SetTicked(int row, bool ticked) {
    if (row < 0 || row >= rows_.size()) return;
    setTicked(rows_[row], ticked);
    recompute();
}

// Receives the raw cell text. Paid and total are checked against the shape again here, and edits
// of other columns are ignored.
void SettlementWindow::cellEdited(int row, int column, const QString& text) {
    if (column == CPay) SetPay(row, text);
    else if (column == CPaid && shape_.paidEditable) SetPaid(row, text);
    else if (column == CTotal && shape_.totalEditable) SetTotal(row, text);
}

void SettlementWindow::SetPay(int row, const QString& text) {
    if (row < 0 || row >= rows_.size()) return;
    if (text.trimmed().isEmpty()) {
        // Empty is kept apart from 0: recompute asks for a value, and ConfirmClick stops on it
        // with EmptyPay.
        rows_[row].pay.reset();
    } else if (auto v = typed(text)) {
        rows_[row].pay = *v;
    } else {
        Msg::info(QStringLiteral("本次支付必须为数字。"));
    }
    // Also runs after a refused text: rows_ still holds the old amount, and the redraw puts it
    // back into the cell.
    recompute();
}

// 已付金额 and 本次总额 are changed in the list only; the settlement writes what follows from them.
void SettlementWindow::SetPaid(int row, const QString& text) {
    if (row < 0 || row >= rows_.size()) return;
    // Unlike 本次支付, this amount cannot be empty: typed gives nothing for a blank text, so it is
    // refused like any non-number and the old value returns.
    if (auto v = typed(text)) rows_[row].paid = *v;
    else Msg::info(QStringLiteral("已付金额必须为数字。"));
    recompute();
}

void SettlementWindow::SetTotal(int row, const QString& text) {
    if (row < 0 || row >= rows_.size()) return;
    if (auto v = typed(text)) rows_[row].total = *v;
    else Msg::info(QStringLiteral("本次总额必须为数字。"));
    recompute();
}

void SettlementWindow::AllPaidClick() {
    // Replaces amounts already entered by what each order owes; recompute then makes the payment
    // their sum.
    for (Order& o : rows_) o.pay = o.owed();
    recompute();
}

void SettlementWindow::DeleteRowClick() {
    const int r = currentOrder();
    if (r < 0) return;
    if (!Msg::yes(QStringLiteral("删除这一行吗？（只从本次结帐的列表里去掉，单据不会被删除）"))) return;
    rows_.removeAt(r);
    recompute();
}

void SettlementWindow::AppendRowClick() {
    Order o;
    o.pay.reset();
    rows_ << o;
    // Calls showRows and not recompute, which would complain about the new row's empty amount
    // before the user could type it.
    showRows();
    DBGridEh5->setCurrentCell(int(rows_.size()) - 1, CPay);
}

// Settles in the order check, question, write, close. Only Check::Go reaches the question, and
// nothing is written before it is answered with yes.
void SettlementWindow::ConfirmClick() {
    if (Label12->text().trimmed().isEmpty()) {
        Msg::info(shape_.noPartner);
        return;
    }
    if (RzNumericEdit2->text().trimmed().isEmpty()) RzNumericEdit2->setText(QStringLiteral("0"));
    // The last argument permits the reallocation of a single row. It is false only when the shape
    // has listEnteredFlag and the list was entered since the last query.
    const Review r = review(rows_, payment(), balance_, !(shape_.listEnteredFlag && listEntered));
    showRows();
    switch (r.check) {
    case Check::EmptyPay: Msg::info(QStringLiteral("本次支付不能为空，请改为0")); return;
    case Check::NothingOwed: Msg::info(shape_.nothingOwed); return;
    case Check::BalanceZero: Msg::info(shape_.balanceZero); return;
    case Check::PaymentRaised:
        // With orders adding up to 300.00 and a payment of 200.00, the box becomes 300.00 and the
        // settlement stops, so the user confirms the higher amount in a second attempt.
        setPayment(r.payment);
        Msg::info(shape_.paymentNoun + QStringLiteral("少于本次支付的合计，已改为本次支付的合计：") + money(r.payment) +
                  QStringLiteral("。请核对") + shape_.paymentNoun + QStringLiteral("或各单的本次支付后再确定。"));
        return;
    case Check::Go: break;
    }
    PayFooter->setText(QStringLiteral("合计：本次支付 ") + money(r.sum));
    // Only a notice: the question that follows can still be declined.
    if (r.excess) Msg::info(QStringLiteral("提示：付款总额过多，将会预存到客户往来余额里面。"));
    const qint64 p = r.payment;
    if (!Msg::yes(QStringLiteral("本次付款金额为：") + money(p) + shape_.confirmTail)) return;
    Payment pay;
    pay.number = RzEdit1->text();
    pay.date = RzDateTimeEdit3->date();
    pay.account = FlatComboBox6->currentText();
    pay.user = state().CurrentUser;
    pay.partnerName = Label12->text();
    pay.partnerCode = Label15->text();
    pay.remark = FlatDBEdit1->currentText();
    pay.warehouse = state().UserDepartment;
    try {
        Settlement::apply(Db::main(), *shape_.family, pay, plan(rows_, p), rows_.isEmpty());
    } catch (const DbError& e) {
        // The window stays open with its rows and payment as they were, so the user can try again.
        Msg::error(QStringLiteral("结帐没有完成，没有任何改动。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("结帐操作完毕！"));
    putPayment(QStringLiteral("0"));
    close();
}

void SettlementWindow::ViewOrderClick() {
    if (!state().hasRight(shape_.viewRight)) {
        Msg::info(shape_.viewRefusal);
        return;
    }
    const int r = currentOrder();
    if (r < 0) return;
    if (!WindowRegistry::open(shape_.viewWindow, shape_.viewArgs(rows_.at(r).number)))
        Msg::info(QStringLiteral("该功能在本程序中还不能使用。"));
}

// Writes the discount to the document at once, unlike paid and total, which change only in the
// list. The query is run again afterwards to show the stored state.
void SettlementWindow::DiscountClick() {
    if (!state().hasRight(shape_.discountRight)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const int r = currentOrder();
    if (r < 0) return;
    const auto answer = Msg::input(QStringLiteral("请输入新的优惠金额"), QStringLiteral("请输入新的优惠金额") + QString(20, QLatin1Char(' ')));
    if (!answer || answer->trimmed().isEmpty()) return;
    // This local hides the helper typed: the value here is a plain double, as writeDiscount takes
    // it, not cents.
    const auto typed = NumberInput::read(*answer);
    if (!typed) {
        Msg::info(QStringLiteral("优惠金额必须为数字。"));
        return;
    }
    const double discount = *typed;
    try {
        writeDiscount(rows_.at(r).number, discount);
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("修改[优惠金额]保存成功，按确定自动刷新。"));
    QueryClick();
}

void SettlementWindow::ExportClick() {
    // Relies on the order of Col: CDiscount to CPieces are the amounts, and a text column added
    // between them would be exported as a number.
    exportTable(*DBGridEh5, [](int c) { return c >= CDiscount && c <= CPieces; });
}

// A list goes out through the grid export, from a grid of the same visible columns and rows.
void SettlementWindow::exportTable(const QTableWidget& list, const std::function<bool(int column)>& numeric) {
    MemTable table;
    QList<int> columns;
    // Walks the visual order, so columns moved by the user are exported as they appear; columns
    // keeps the logical index for reading the cells.
    for (int vis = 0; vis < list.columnCount(); ++vis) {
        const int c = list.horizontalHeader()->logicalIndex(vis);
        if (list.isColumnHidden(c)) continue;
        columns << c;
        table.addField(list.horizontalHeaderItem(c)->text(), numeric(c) ? QMetaType::Double : QMetaType::QString);
    }
    for (int row = 0; row < list.rowCount(); ++row) {
        const int n = table.append();
        for (int f = 0; f < columns.size(); ++f) {
            const QTableWidgetItem* it = list.item(row, columns.at(f));
            if (!it) continue;
            // Only an item with a check state, such as the tick, has valid data here. Empty texts
            // are skipped, leaving the field unset instead of putting text into a number field.
            if (it->data(Qt::CheckStateRole).isValid())
                table.setValue(n, f, it->checkState() == Qt::Checked ? QStringLiteral("是") : QString());
            else if (!it->text().isEmpty())
                table.setValue(n, f, it->text());
        }
    }
    // Declared after the table, so the grid is destroyed first and never outlives its model.
    DataGrid grid(this);
    grid.hide();
    grid.setModel(&table);
    ExportGrid(grid, windowTitle());
}

