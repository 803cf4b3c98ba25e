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
#include "common/db.h"
#include "common/documents/salespayments.h"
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

Purchase::Header TJinHuoDan_Look::header() const {
    Purchase::Header h;
    h.number = number_;
    h.date = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.supplierName = FlatComboBox3->currentText();
    h.supplierCode = FlatComboBox1->text();
    h.address = RzComboBox1->currentText();
    h.phone = FlatDBEdit2->text();
    h.contact = RzEdit1->text();
    h.handler = FlatComboBox5->currentText();
    h.warehouse = FlatComboBox2->currentText();
    h.account = FlatEdit7->currentText();
    h.note = Label8->currentText();
    h.summary = edit1->currentText();
    h.freightText = FlatEdit1->text();
    h.totalText = DBNumberEditEh2->text();
    h.paidText = RzNumericEdit3->text();
    h.discountText = RzNumericEdit1->text();
    h.freight = amountOf(FlatEdit1);
    h.discount = amountOf(RzNumericEdit1);
    h.paid = amountOf(RzNumericEdit3);
    h.total = total();
    h.valid = RzCheckBox1->isChecked();
    return h;
}

Purchase::StoredOrder TJinHuoDan_Look::current() const {
    Purchase::StoredOrder o;
    o.header = header();
    o.operatorName = RzComboBox2->currentText();
    for (int r = 0; r < MemTableEh1->count(); ++r) o.lines << MemTableEh1->rowMap(r);
    return o;
}

// ---- re-saving ---------------------------------------------------------------------------------------

bool TJinHuoDan_Look::FlatButton2Click() {
    if (!editing_) return false;
    recompute();
    const Purchase::Header h = header();
    const QList<QVariantMap> lines = current().lines;
    const QString refusal = Purchase::resaveRefusal(h, lines);
    if (!refusal.isEmpty()) {
        Msg::warn(refusal);
        return false;
    }
    if (!Msg::okCancel(QStringLiteral("本次总额为：") + DBNumberEditEh2->text() + QStringLiteral(" ,确认修改吗？"),
                       QStringLiteral("提示")))
        return false;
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

void TJinHuoDan_Look::refreshPayments() {
    try {
        const QList<Row> rows = Purchase::payments(Db::main(), number_, FlatComboBox3->currentText());
        const QStringList cols = {QStringLiteral("单号"), QStringLiteral("付款金额"), QStringLiteral("付款方式"),
                                  QStringLiteral("日期"), QStringLiteral("操作员"), QStringLiteral("编号"),
                                  QStringLiteral("类型"), QStringLiteral("备注"), QStringLiteral("单位名称"),
                                  QStringLiteral("单位编号")};
        QList<QVariantList> values;
        for (const Row& r : rows) {
            QVariantList v;
            for (const QString& c : cols) v << r.value(c);
            values << v;
        }
        payments->loadRows(cols, values);
        DBGridEh3->setModel(payments);
        DBGridEh3->setCaption(0, QStringLiteral("付款单号"));
        DBGridEh3->setCaption(3, QStringLiteral("付款日期"));
        for (int c = 5; c < cols.size(); ++c) DBGridEh3->setColumnVisible(c, false);
        DBGridEh3->setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
        DBGridEh3->setFooter(1, DataGrid::Footer::Sum);
        for (int c = 0; c < 5; ++c) DBGridEh3->setSortable(c, true);
        if (!values.isEmpty()) DBGridEh3->setCurrentRow(0);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取付款记录失败，请确认数据库连接。\n") + e.message());
    }
}

void TJinHuoDan_Look::RzBitBtn1Click() {
    PaymentPanel->show();
    refreshPayments();
}

namespace {
// A typed amount, or a message and nothing.
std::optional<double> typedAmount(const QString& title, const QString& prompt) {
    const std::optional<QString> typed = Msg::input(title, prompt);
    if (!typed || typed->trimmed().isEmpty()) return std::nullopt;
    const std::optional<double> a = SalesPayments::amount(*typed);
    if (!a) Msg::warn(QStringLiteral("付款金额必须为数字，请重新输入。"));
    return a;
}
}  // namespace

void TJinHuoDan_Look::FlatButton4Click() {
    if (!state().hasRight(3)) {
        Msg::warn(QStringLiteral("您没有3号权限!"));
        return;
    }
    const std::optional<double> a = typedAmount(
        QStringLiteral("请输入付款金额"), QStringLiteral("请输入付款金额,付款方式为:") + FlatEdit7->currentText() + QString(17, QLatin1Char(' ')));
    if (!a) return;
    const MainState& s = state();
    Purchase::NewPayment p;
    p.number = number_;
    p.supplierCode = FlatComboBox1->text();
    p.supplierName = FlatComboBox3->currentText();
    p.account = FlatEdit7->currentText();
    p.user = s.CurrentUser;
    p.department = s.UserDepartment;
    p.amount = *a;
    p.date = Clock::today();
    try {
        Purchase::addPayment(Db::main(), p);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("添加付款记录失败，没有保存。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完毕。"));
    refreshPayments();
}

void TJinHuoDan_Look::FlatButton6Click() {
    const int r = DBGridEh3->currentRow();
    if (payments->isEmpty() || r < 0) return;
    if (!state().hasRight(3)) {
        Msg::warn(QStringLiteral("您没有3号权限!"));
        return;
    }
    const std::optional<double> a = typedAmount(QStringLiteral("请输入新的付款金额"), QStringLiteral("请输入新的付款金额         "));
    if (!a) return;
    try {
        Purchase::changePayment(Db::main(), payments->value(DBGridEh3->sourceRow(r), QStringLiteral("编号")).toLongLong(), *a,
                                number_, state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("修改付款记录失败，没有保存。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完毕!"));
    refreshPayments();
}

void TJinHuoDan_Look::FlatButton7Click() {
    const int r = DBGridEh3->currentRow();
    if (payments->isEmpty() || r < 0) return;
    if (!state().hasRight(3)) {
        Msg::warn(QStringLiteral("您没有3号权限!"));
        return;
    }
    const int row = DBGridEh3->sourceRow(r);
    if (!Msg::okCancel(QStringLiteral("确定删除所选付款记录吗？付款单号：") + payments->value(row, QStringLiteral("单号")).toString(),
                       QStringLiteral("提示")))
        return;
    try {
        Purchase::deletePayment(Db::main(), payments->value(row, QStringLiteral("编号")).toLongLong(), number_,
                                state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除付款记录失败。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完毕!"));
    refreshPayments();
}

// ---- returns and copies ----------------------------------------------------------------------------

void TJinHuoDan_Look::ToolButton8Click() { copyInto(Purchase::CopyKind::Return); }
void TJinHuoDan_Look::ToolButton9Click() { copyInto(Purchase::CopyKind::Purchase); }

void TJinHuoDan_Look::copyInto(Purchase::CopyKind kind) {
    if (kind == Purchase::CopyKind::Return && !RzCheckBox1->isChecked()) {
        Msg::warn(QStringLiteral("未过账的进货单不能退货！"));
        return;
    }
    if (MemTableEh1->isEmpty()) return;
    // The entry window clears itself, takes the header and lines, and looks the supplier up.
    WindowRegistry::open(QStringLiteral("TJinHuoDan"), Purchase::entryCopy(current(), kind));
    close();
}

void TJinHuoDan_Look::ToolButton10Click() {
    if (!state().hasRight(21)) {
        Msg::warn(QStringLiteral("您没有21号权限!"));
        return;
    }
    QVariantList lines;
    for (const QVariantMap& l : Purchase::salesCopyLines(current())) lines << l;
    // Added to whatever the sales order holds: it is neither cleared nor given a customer.
    WindowRegistry::open(QStringLiteral("TSales_Dan"),
                         {{QStringLiteral("FlatComboBox2"), FlatComboBox2->currentText()}, {QStringLiteral("lines"), lines}});
    close();
}

// ---- printing and export ---------------------------------------------------------------------------

QStringList TJinHuoDan_Look::templates() const {
    QStringList names;
    for (const QString& f : GetAllFile(appPath(QStringLiteral("data/进货单格式/")), QStringLiteral(".fr3")))
        names << QFileInfo(f).fileName();
    names.sort();
    return names;
}

void TJinHuoDan_Look::ToolButton6Click() {
    if (!state().hasRight(15)) return;
    DBGridEh1->refreshFooter();
    Report::Document doc = Report::Document::open(kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return printValue(n); });
    Report::PrintOptions o;
    o.askPrinter = state().opt.OptAskPrinter;
    doc.print(o);
}

void TJinHuoDan_Look::ToolButton7Click() {
    DBGridEh1->refreshFooter();
    Report::Document doc = Report::Document::open(kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return printValue(n); });
    // The preview prints only for those who may print.
    doc.preview(this, QStringLiteral("打印预览"), state().hasRight(15));
}

void TJinHuoDan_Look::N1Click() {
    if (!state().hasRight(15)) return;
    ExportGrid(*DBGridEh1, QStringLiteral("进货单") + number_);
}

QVariant TJinHuoDan_Look::printValue(const QString& n) const {
    if (n == QStringLiteral("往来余额") || n == QStringLiteral("欠款余额")) {
        // Read when asked for, by the supplier code the order carries (each order's discount once).
        try {
            const std::optional<double> b = Purchase::supplierBalance(Db::main(), FlatComboBox1->text());
            return b ? shortText(*b) : QString();
        } catch (const DbError&) {
            return QString();
        }
    }
    if (n == QStringLiteral("已付金额")) return amountOf(RzNumericEdit3);
    const MainState& s = state();
    const QVariantMap v = Purchase::printVariables(header(), {s.CompanyName, s.CompanyUrl, s.CompanyPhone,
                                                              RzComboBox2->currentText()});
    if (n == QStringLiteral("付款方式")) return v.value(QStringLiteral("付款账户"));
    return v.value(n);
}
