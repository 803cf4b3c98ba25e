// 查看进货单: re-saving, the payments panel, returns and copies, printing and export.
#include "backoffice/purchasing/jinhuodan_look.h"
#include "backoffice/purchasing/jinhuodan_look_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "backoffice/core/windowregistry.h"
#include "backoffice/purchasing/purchaseheader.h"
#include "common/db.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"

using namespace JinHuoDanLookParts;

// ---- the order as the window holds it --------------------------------------------------------------

PurchaseHeader::Boxes TJinHuoDan_Look::boxes() const {
    // Roles map to different widgets than in TJinHuoDan: here the supplier's name is FlatComboBox3
    // and its code FlatComboBox1, while there FlatComboBox1 is the name and FlatComboBox3 the
    // code. Code moved between the two windows must be remapped through this table.
    return {.date = RzDateTimeEdit1, .supplierName = FlatComboBox3, .address = RzComboBox1, .phone = FlatDBEdit2,
         .contact = RzEdit1, .handler = FlatComboBox5, .warehouse = FlatComboBox2, .account = FlatEdit7,
         .note = Label8, .summary = edit1, .freight = FlatEdit1, .total = DBNumberEditEh2, .paid = RzNumericEdit3,
         .discount = RzNumericEdit1, .valid = RzCheckBox1};
}

// PurchaseHeader::read fills what the boxes hold; the three assignments after it must stay after
// it, because they override its result. The number comes from number_ and not from a box, and the
// total from total() rather than from the text in DBNumberEditEh2.
Purchase::Header TJinHuoDan_Look::header() const {
    Purchase::Header h = PurchaseHeader::read(boxes());
    h.number = number_;
    h.supplierCode = FlatComboBox1->text();
    h.total = total();
    return h;
}

// A snapshot of the window, not of the database: edits not yet saved are in it. Re-saving,
// returns, purchase copies and sales copies all take their lines from here, in grid order.
Purchase::StoredOrder TJinHuoDan_Look::current() const {
    Purchase::StoredOrder o;
    o.header = header();
    o.operatorName = RzComboBox2->currentText();
    for (int r = 0; r < MemTableEh1->count(); ++r) o.lines << MemTableEh1->rowMap(r);
    return o;
}

// ---- re-saving ---------------------------------------------------------------------------------------

bool TJinHuoDan_Look::FlatButton2Click() {
    // False means the order was not saved and the window is still open; true comes only after a
    // successful save and close().
    if (!editing_) return false;
    // Has to come before header() and the question below, since the first takes total() and the
    // second quotes DBNumberEditEh2.
    recompute();
    // Header and lines are copied once, and the same copies are checked and then written, so the
    // save gets exactly what passed resaveRefusal.
    const Purchase::Header h = header();
    const QList<QVariantMap> lines = current().lines;
    const QString refusal = Purchase::resaveRefusal(h, lines);
    if (!refusal.isEmpty()) {
        Msg::warn(refusal);
        return false;
    }
    // This check works on the boxes themselves and not on h, so it has to be made while they still
    // hold what h was read from.
    if (const QString bad = PurchaseHeader::amountRefusal(boxes()); !bad.isEmpty()) {
        Msg::warn(bad);
        return false;
    }
    if (!Msg::okCancel(QStringLiteral("本次总额为：") + DBNumberEditEh2->text() + QStringLiteral(" ,确认修改吗？"),
                       QStringLiteral("提示")))
        return false;
    // The save gets its surroundings as plain values: who saves, the option on keeping prices, and
    // whether prices were edited in this window.
    const MainState& s = state();
    Purchase::ResaveContext ctx;
    ctx.user = s.CurrentUser;
    ctx.department = s.UserDepartment;
    ctx.keepsPrices = s.opt.OptPurchaseKeepsPrices;
    ctx.pricesEdited = PricesEdited;
    Purchase::ResaveResult r;
    try {
        r = Purchase::resave(Db::main(), h, lines, ctx);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("修改进货单失败，进货单没有改变，请重试。\n") + e.message());
        return false;
    }
    // The save can still refuse with a reason of its own after the checks above have passed, or
    // find no order under number_. Both leave the window open with its contents; only Saved goes
    // on to close it.
    switch (r.status) {
    case Purchase::ResaveStatus::Refused:
        Msg::warn(r.refusal);
        return false;
    case Purchase::ResaveStatus::Missing:
        Msg::warn(QStringLiteral("找不到这张进货单，单号：") + number_);
        return false;
    case Purchase::ResaveStatus::Saved: break;
    }
    Msg::info(QStringLiteral("修改进货单成功，请稍候3-5秒再刷新查看"));
    close();
    return true;
}

// ---- payments ----------------------------------------------------------------------------------------

// Payments of the order under the supplier's name; the header's paid amount is left to the re-save.
void TJinHuoDan_Look::connectPayments() {
    // The panel does no database work of its own choosing: it calls these four functions. They
    // capture this and read number_ and the boxes when called, so they follow the order the window
    // shows at that moment, and must not be called once the window is gone.
    DocPaymentsPanel& p = *PaymentPanel;
    p.read = [this] { return Purchase::payments(Db::main(), number_, FlatComboBox3->currentText()); };
    p.add = [this](double amount) {
        const MainState& s = state();
        Purchase::NewPayment n;
        n.number = number_;
        n.supplierCode = FlatComboBox1->text();
        n.supplierName = FlatComboBox3->currentText();
        n.account = FlatEdit7->currentText();
        n.user = s.CurrentUser;
        n.department = s.UserDepartment;
        n.amount = amount;
        // A payment is dated the day it is entered, not with the order's own date in
        // RzDateTimeEdit1.
        n.date = Clock::today();
        Purchase::addPayment(Db::main(), n);
    };
    p.change = [this](qint64 id, double amount) {
        Purchase::changePayment(Db::main(), id, amount, number_, state().CurrentUser);
    };
    p.remove = [this](qint64 id) { Purchase::deletePayment(Db::main(), id, number_, state().CurrentUser); };
}

// ---- returns and copies ----------------------------------------------------------------------------

void TJinHuoDan_Look::ToolButton8Click() { copyInto(Purchase::CopyKind::Return); }
void TJinHuoDan_Look::ToolButton9Click() { copyInto(Purchase::CopyKind::Purchase); }

void TJinHuoDan_Look::copyInto(Purchase::CopyKind kind) {
    // Only a return needs the order to be marked valid; a purchase copy of an unposted order goes
    // through.
    if (kind == Purchase::CopyKind::Return && !RzCheckBox1->isChecked()) {
        Msg::warn(QStringLiteral("未过账的进货单不能退货！"));
        return;
    }
    // An order without lines is not copied: nothing opens and this window stays.
    if (MemTableEh1->isEmpty()) return;
    // The entry window clears itself, takes the header and lines, and looks the supplier up.
    WindowRegistry::open(QStringLiteral("TJinHuoDan"), Purchase::entryCopy(current(), kind));
    // The copy was built from current() before the entry window opened, so closing this one takes
    // nothing away from it.
    close();
}

void TJinHuoDan_Look::ToolButton10Click() {
    if (!state().hasRight(21)) {
        Msg::warn(QStringLiteral("您没有21号权限!"));
        return;
    }
    // The window arguments are a QVariantMap, so the line maps are first gathered in a
    // QVariantList, which a QVariant can hold.
    QVariantList lines;
    for (const QVariantMap& l : Purchase::salesCopyLines(current())) lines << l;
    // Added to whatever the sales order holds: it is neither cleared nor given a customer.
    WindowRegistry::open(QStringLiteral("TSales_Dan"),
                         {{QStringLiteral("FlatComboBox2"), FlatComboBox2->currentText()}, {QStringLiteral("lines"), lines}});
    close();
}

// ---- printing and export ---------------------------------------------------------------------------

void TJinHuoDan_Look::ToolButton6Click() {
    // Without right 15 the click ends silently, unlike the sales copy above, which names the
    // missing right.
    if (!state().hasRight(15)) return;
    DBGridEh1->refreshFooter();
    Report::Document doc = Report::Document::open(kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    // Each variable the template names is looked up through printValue when the report asks for
    // it, so a balance is queried only by templates that use one.
    doc.setVariables([this](const QString& n) { return printValue(n); });
    Report::PrintOptions o;
    o.askPrinter = state().opt.OptAskPrinter;
    doc.print(o);
}

// Anyone may open the preview; right 15 is handed on to it instead of being tested first.
void TJinHuoDan_Look::ToolButton7Click() {
    DBGridEh1->refreshFooter();
    Report::Document doc = Report::Document::open(kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return printValue(n); });
    // The preview prints only for those who may print.
    doc.preview(this, QStringLiteral("打印预览"), state().hasRight(15));
}

void TJinHuoDan_Look::N1Click() {
    // Export needs the same right as printing.
    if (!state().hasRight(15)) return;
    ExportGrid(*DBGridEh1, QStringLiteral("进货单") + number_);
}

// Answers one template variable at a time. Names handled here go first, the rest come from
// Purchase::printVariables, and an unknown name gives an invalid QVariant.
QVariant TJinHuoDan_Look::printValue(const QString& n) const {
    if (n == QStringLiteral("往来余额") || n == QStringLiteral("欠款余额")) {
        // Read when asked for, by the supplier code the order carries (each order's discount once).
        try {
            const std::optional<double> b = Purchase::supplierBalance(Db::main(), FlatComboBox1->text());
            // No balance prints as blank, not as 0; a balance of 12.50 prints as "12.5".
            return b ? shortText(*b) : QString();
        } catch (const DbError&) {
            // A failed balance query costs the print only this one value, not the whole document.
            return QString();
        }
    }
    if (n == QStringLiteral("已付金额")) return amountOf(RzNumericEdit3);
    const MainState& s = state();
    // The last item is the operator shown in RzComboBox2, not the user now logged in, so a reprint
    // keeps the order's operator.
    const QVariantMap v = Purchase::printVariables(header(), {s.CompanyName, s.CompanyUrl, s.CompanyPhone,
                                                              RzComboBox2->currentText()});
    // 付款方式 is a second name for 付款账户, so templates may use either.
    if (n == QStringLiteral("付款方式")) return v.value(QStringLiteral("付款账户"));
    return v.value(n);
}
