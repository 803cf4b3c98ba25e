/*
 * Fills the statement pages, corrects or deletes single payments, and prints the customer's
 * statement. The customer is read from Label15 (code) and Label12 (name) and the period from the
 * two date fields, so each query follows what the window shows at that moment. TogglePaymentsClick
 * switches between the open orders and the pages, and loadPage refills the page that is current.
 * PreviewClick gathers its rows from the order list or the database, and frxReport1GetValue
 * supplies the values that appear once per report.
 */
#include "backoffice/partners/kehujz_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "backoffice/partners/customerstatement.h"
#include "backoffice/partners/kehujz_form_p.h"
#include "common/db.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"

using namespace Settlement;
using namespace KehuJZParts;

// ---- the statement pages ------------------------------------------------------------------------

void TKehuJZ_Form::loadPage() {
    // The tab index selects the table, the grid and the kind of query together, so callers set the
    // wanted page first.
    const int i = RzPageControl1->currentIndex();
    MemTable* t = PageRows[i];
    // Clearing before the query means that a failure leaves no rows from an earlier customer or
    // period under the current heading.
    t->clear();
    try {
        const CustomerStatement::Range range{Label15->text(), Label12->text(), cxDateEdit1->date(), cxDateEdit2->date()};
        for (const Row& r : CustomerStatement::rows(Db::main(), CustomerStatement::Page(i), range)) {
            const int n = t->append();
            // The table's own field list decides what is copied, so a new column needs an entry in
            // pagesDef and a value of the same name in the row.
            for (const QString& f : t->fieldNames()) t->setValue(n, f, r.value(f));
        }
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
    }
    PageGrid[i]->refreshFooter();
}

void TKehuJZ_Form::PageChange() {
    // The query is skipped only when the order list is visible and the pages are not, since nobody
    // would see its result.
    if (RzPageControl1->isVisible() || !DBGridEh5->isVisible()) loadPage();
}

void TKehuJZ_Form::TogglePaymentsClick() {
    // isHidden tells whether the pages themselves were hidden, whatever the state of the window
    // around them, so it works as the toggle's memory.
    if (RzPageControl1->isHidden()) {
        DBGridEh5->hide();
        RzPageControl1->show();
        TogglePayments->setText(QStringLiteral("未清款销售单"));
        // Both index changes below would otherwise trigger PageChange and its query. The loads are
        // made by hand: with page 2 selected, page 0 is loaded for the balance check, the index
        // returns to 2, and page 2 is loaded at the end.
        RzPageControl1->blockSignals(true);
        const int page = RzPageControl1->currentIndex();
        RzPageControl1->setCurrentIndex(0);
        loadPage();
        RzPageControl1->setCurrentIndex(page);
        RzPageControl1->blockSignals(false);
        QList<Row> first;
        for (int r = 0; r < PageRows[0]->count(); ++r) first << PageRows[0]->rowMap(r);
        // Compared as amounts to the cent, never as formatted texts.
        const double pageTotal = CustomerStatement::total(first);
        // A missing balance counts as a difference too. The message only informs; the selected
        // page is still loaded afterwards.
        if (!balance() || *balance() != cents(pageTotal))
            Msg::info(QStringLiteral("往来余额的明细和付款记录明细不一样，请尝试在往来单位里面找到这个客户资料，然后按保存修改。"));
        if (page != 0) loadPage();
    } else {
        RzPageControl1->hide();
        DBGridEh5->show();
        TogglePayments->setText(QStringLiteral("查看付款记录"));
    }
}

void TKehuJZ_Form::ChangePaymentClick() {
    // The menu entry is added for every user, so the permission has to be tested when it is
    // clicked.
    if (!state().hasRight(23)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const int r = PageGrid[0]->currentRow();
    // With no current row the id stays empty, so this case and records whose 编号 is empty or 0
    // share the refusal below.
    const QString id = r < 0 ? QString() : PageRows[0]->value(PageGrid[0]->sourceRow(r), QStringLiteral("编号")).toString().trimmed();
    if (id.isEmpty() || id == QLatin1String("0")) {
        Msg::info(QStringLiteral("这个付款记录不能删除"));
        return;
    }
    const auto answer = Msg::input(QStringLiteral("请输入新的付款金额"), QStringLiteral("请输入新的付款金额") + QString(20, QLatin1Char(' ')));
    // Cancelling and leaving the field blank both end quietly, while text that is not a number
    // gets a message.
    if (!answer || answer->trimmed().isEmpty()) return;
    const auto typed = NumberInput::read(*answer);
    if (!typed) {
        Msg::info(QStringLiteral("付款金额必须为数字。"));
        return;
    }
    // This local hides the amount() helper that other methods here use to format cents, so that
    // helper cannot be called below this line.
    const double amount = *typed;
    try {
        CustomerStatement::changePayment(Db::main(), id, amount, state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("操作完毕!"));
    loadPage();
}

void TKehuJZ_Form::DeletePaymentClick() {
    if (!state().hasRight(23)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const int r = PageGrid[0]->currentRow();
    // The table row is kept because it is needed twice, for the 编号 and for the 单号. The value -1
    // marks that nothing is selected and is caught by the empty id before the second read.
    const int row = r < 0 ? -1 : PageGrid[0]->sourceRow(r);
    const QString id = row < 0 ? QString() : PageRows[0]->value(row, QStringLiteral("编号")).toString().trimmed();
    if (id.isEmpty() || id == QLatin1String("0")) {
        Msg::info(QStringLiteral("这个付款记录不能删除"));
        return;
    }
    const QString number = PageRows[0]->value(row, QStringLiteral("单号")).toString();
    if (!Msg::okCancel(QStringLiteral("确定删除这个付款记录吗？注意：已清款的勾不会改回，单号：") + number)) return;
    try {
        CustomerStatement::deletePayment(Db::main(), id, number, state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("操作完毕"));
    // Unlike a changed payment, a deleted one closes the whole window instead of reloading the
    // page.
    close();
}

// Qt has already flipped the checkable action when triggered arrives, so only the message is left
// to do. It is the same in both directions.
void TKehuJZ_Form::OneRowModeClick() { Msg::info(QStringLiteral("切换成功，请再进行【打印预览】")); }

QVariant TKehuJZ_Form::frxReport1GetValue(const QString& name) const {
    // The report asks by variable name, so these names must match those used in the templates. A
    // missing balance is printed as zero.
    const MainState& s = state();
    if (name == QStringLiteral("汇总信息")) return QStringLiteral("单位名称：") + Label12->text() + QStringLiteral("+的对账清单");
    if (name == QStringLiteral("公司名称")) return s.CompanyName;
    if (name == QStringLiteral("公司地址")) return s.CompanyUrl;
    if (name == QStringLiteral("公司电话")) return s.CompanyPhone;
    if (name == QStringLiteral("公司备注")) return QStringLiteral("无");
    if (name == QStringLiteral("客户编号")) return Label15->text();
    if (name == QStringLiteral("客户名称")) return Label12->text();
    if (name == QStringLiteral("联系人")) return QString();
    if (name == QStringLiteral("充值金额")) return RzNumericEdit2->text();
    if (name == QStringLiteral("操作员")) return s.CurrentUser;
    if (name == QStringLiteral("日期")) return Clock::todayText();
    // Both balances are the customer's balance as the window shows it.
    if (name == QStringLiteral("最新余额") || name == QStringLiteral("当前余额")) return amount(balance().value_or(0));
    // An unknown name yields an invalid QVariant, in contrast to 联系人, which is known and yields an
    // empty string.
    return {};
}

void TKehuJZ_Form::PreviewClick() {
    QList<QVariantMap> data;
    const CustomerStatement::Range range{Label15->text(), Label12->text(), cxDateEdit1->date(), cxDateEdit2->date()};
    if (OneRowMode->isChecked()) {
        // The listed orders as they stand in the list, with the header columns the statement prints.
        QHash<QString, Row> headers;
        // The headers are indexed by order number; if a number occurs twice, the later header
        // replaces the earlier one. A database error ends the method before a report is opened.
        try {
            for (const Row& h : CustomerStatement::openOrderHeaders(Db::main(), range))
                headers.insert(h.value(QStringLiteral("单号")).toString(), h);
        } catch (const DbError& e) {
            Msg::error(dbErrorText(e));
            return;
        }
        // The list decides which orders are printed and in what order. An order without a header
        // still gets a row, built from the list's values alone.
        for (const Order& o : rows_) {
            QVariantMap m = headers.value(o.number);
            // Later inserts replace earlier ones, so the list's extra columns override the header
            // and the fixed fields below override both. Moving these lines would change which
            // source wins.
            for (auto it = o.extra.cbegin(); it != o.extra.cend(); ++it) m.insert(it.key(), it.value());
            m.insert(QStringLiteral("日期"), o.date);
            m.insert(QStringLiteral("仓库"), o.warehouse);
            m.insert(QStringLiteral("单号"), o.number);
            m.insert(QStringLiteral("客户名称"), o.partnerName);
            m.insert(QStringLiteral("客户编号"), o.partnerCode);
            m.insert(QStringLiteral("优惠金额"), amount(o.discount));
            // Totals, discount and payments pass through amount(), while the piece count goes in
            // as it stands. The total and the pieces are each stored under two names, so a
            // template can use either.
            m.insert(QStringLiteral("本次总额"), amount(o.total));
            m.insert(QStringLiteral("金额"), amount(o.total));
            m.insert(QStringLiteral("已付金额"), amount(o.paid));
            m.insert(QStringLiteral("件数"), o.pieces);
            m.insert(QStringLiteral("数量"), o.pieces);
            data << m;
        }
    } else {
        try {
            data = CustomerStatement::printRows(Db::main(), range);
        } catch (const DbError& e) {
            Msg::error(dbErrorText(e));
            return;
        }
    }
    // A blank or whitespace-only choice falls back to the default template.
    const QString name = ComboBox1->currentText().trimmed().isEmpty() ? QStringLiteral("客户对账单.fr3")
                                                                       : ComboBox1->currentText().trimmed();
    Report::Document doc = Report::Document::open(QStringLiteral("销售对账单格式"), name);
    // Rows and variables are attached before the preview, which needs both. An empty row list is
    // not turned away here.
    doc.setRows(data);
    doc.setVariables([this](const QString& n) { return frxReport1GetValue(n); });
    doc.preview(this);
}
