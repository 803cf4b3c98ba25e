/*
 * Takes a rung-up sale from its last checks to the database. check() vets the fields, confirm()
 * decides whether the password is asked for, and commit() combines settle()'s result with
 * headerParams() and writes header, lines and payment row. The header row must already exist under
 * the sale's number, because commit() updates it and never inserts it. If commit() ends Unknown,
 * outcome() has to clear that up before another attempt. The functions keep no state of their own
 * between calls.
 */
#include "cashdesk/checkout.h"

#include <cmath>

#include "common/db.h"
#include "common/documents/sales.h"
#include "common/oplog.h"
#include "common/utils.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/numberinput.h"

namespace Checkout {

namespace {
QString f(const char* n) { return QString::fromUtf8(n); }
// Null and whitespace count as missing, but "0" does not, so a price of zero passes the
// required-field test.
bool blank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
double money(double v) { return std::round(v * 10000) / 10000; }
}  // namespace

Check check(const Sale& sale, const CheckOptions& options) {
    Check c;
    const auto fail = [&c](const char* text) {
        c.error = QString::fromUtf8(text);
        return c;
    };
    if (sale.lines.isEmpty()) return fail("商品列表不能为空，请添加商品");
    if (sale.number.trimmed().isEmpty()) return fail("单号不能为空!");
    if (sale.uniformDiscount.trimmed().isEmpty()) return fail("统一折扣不能为空!");
    if (sale.paidText.trimmed().isEmpty()) return fail("客户支付不能为空!");
    if (sale.customerCode.trimmed().isEmpty()) return fail("卡号不能为空，如果没有，请填写为0。");
    if (!Is_Number(sale.uniformDiscount)) return fail("统一折扣只能为数字!");
    if (!Is_Number(sale.paidText)) return fail("客户支付只能为数字!");
    // The text must also be readable by NumberInput::read, because commit() and headerParams() use
    // that reader and would take an unreadable text as 0.
    if (!NumberInput::read(sale.uniformDiscount)) return fail("统一折扣只能为数字!");
    if (!NumberInput::read(sale.paidText)) return fail("客户支付只能为数字!");
    const struct {
        const char* field;
        const char* message;
    } required[] = {{"商品编号", "商品编号不能为空，请选择商品。"}, {"shuliang", "数量不能为空！"},
                    {"zhekou", "折扣不能为空！"},                 {"yuanjia", "销售原价不能为空！"},
                    {"shijia", "实价不能为空！"},                 {"danjia", "单价不能为空！"},
                    {"jinjia", "进价不能为空！"},                 {"pifajia", "批发价不能为空！"},
                    {"huiyuanjia", "会员价不能为空！"}};
    for (const QVariantMap& l : sale.lines) {
        const double price = l.value(f("shijia")).toDouble(), cost = l.value(f("jinjia")).toDouble();
        // A blank price converts to 0 and would look like a loss, so it is left to the
        // required-field test below.
        if (!options.noLossWarning && !blank(l.value(f("shijia"))) && price < cost)
            c.warnings << QStringLiteral("提醒：") + l.value(f("商品编号")).toString() + QStringLiteral(" 是亏本销售。");
        for (const auto& r : required)
            if (blank(l.value(f(r.field)))) return fail(r.message);
        const double qty = l.value(f("shuliang")).toDouble(), stock = l.value(f("kcshuliang")).toDouble();
        // Selling exactly what is in stock gives no warning; a missing stock figure reads as 0.
        if (options.qtyWarning && qty > stock)
            c.warnings << QStringLiteral("注意：%1 的库存数量不足，将要销售：%2，所选商品的库存为：%3")
                              .arg(l.value(f("pinming")).toString(), l.value(f("shuliang")).toString(),
                                   l.value(f("kcshuliang")).toString());
        // The sum is signed, so a line with a negative quantity lowers it.
        c.itemCount += qty;
    }
    if (c.itemCount > 88888888) return fail("数量不能大于88888888");
    return c;
}

// A null 运费 marks a header that is reserved but not yet filled. commit() sets it to 0, which ends
// the reservation.
bool reservationHeld(const Db& db, const QString& number) {
    return db.exists(QStringLiteral("select 单号 from 销售记录表 where 单号=:s1 and 运费 is null"),
                     {{QStringLiteral("s1"), number}});
}

Confirm confirm(double balance, double total, double paid, PasswordState state) {
    // With no prepaid money, or a total of zero or less, there is nothing to draw from the
    // balance.
    if (balance <= 0 || total <= 0) return Confirm::Commit;
    if (paid < total && state == PasswordState::Correct) return Confirm::Commit;
    // Only a password that is set but not yet confirmed, or was typed wrong, holds the sale up.
    // With balance 50 and total 30, paying 30 commits, while paying 10 or 40 asks.
    if (state == PasswordState::HasPassword || state == PasswordState::Wrong)
        return paid == total ? Confirm::Commit : Confirm::AskPassword;
    return Confirm::Commit;
}

Settlement settle(double T, double P, double B) {
    Settlement s;
    s.note = QStringLiteral("收银台录入");
    // The starting point is the smaller of total and payment: T=80, P=100 records 80 and is
    // settled; T=100, P=60 records 60 and stays open.
    s.paidAmount = T <= P ? T : P;
    if (T < 0) s.paidAmount = P;
    s.settled = T <= P;
    // For money paid out the comparison turns round: T=-30, P=-30 is settled, but T=-30, P=-20 is
    // not, as 10 is still due to the customer.
    if (P < 0) s.settled = P <= T;
    // The prepaid balance covers the whole sale: T=80, B=100, P=0 records 80 as paid and settled.
    // When money is paid out (P below 0), the settled flag decided above stands.
    if (B > 0 && T < B) {
        s.note = QStringLiteral("收银台，用预存付款");
        s.paidAmount = T;
        if (P >= 0) s.settled = true;
    }
    // Balance and payment together meet the total exactly: T=150, B=100, P=50 records 150 and is
    // settled, though P alone falls short.
    if (B > 0 && money(T) == money(B + P)) {
        s.settled = true;
        s.note = QStringLiteral("收银台，用预存付款");
        s.paidAmount = T;
    }
    // The customer owes money and a return clears it: with T=-80, B=-50, P=-30 the debt takes 50
    // and the cash 30. Without this case the sale would stay open, as -30 is above -80.
    if (B < 0 && money(T) == money(B + P)) {
        s.settled = true;
        s.paidAmount = T;
    }
    if (P > 0) s.paymentNote = QStringLiteral("销售单付款");
    else if (P < 0) s.paymentNote = B >= 0 ? QStringLiteral("销售退货") : QStringLiteral("销售单付款");
    // The payment row holds only money that changed hands, without the change or the prepaid part:
    // T=80, P=100 gives 80; T=150, B=100, P=50 gives 50. P=0 leaves it unset and no row is
    // written.
    if (P != 0) s.payment = T < 0 ? P : (T <= P ? T : P);
    return s;
}

// The gaps in the numbering belong to the caller: commit() adds :s6 and :s15 to :s18 from the
// settlement. The time in :s12 is taken when this is called.
Params headerParams(const Sale& sale) {
    return {{QStringLiteral("s1"), sale.customerName},
            {QStringLiteral("s2"), sale.customerCode},
            {QStringLiteral("s3"), sale.salesman},
            {QStringLiteral("s4"), sale.warehouse},
            {QStringLiteral("s5"), sale.account},
            {QStringLiteral("s7"), sale.summary},
            {QStringLiteral("s8"), sale.address},
            {QStringLiteral("s9"), sale.phone},
            {QStringLiteral("s10"), sale.contact},
            {QStringLiteral("s11"), sale.date},
            {QStringLiteral("s12"), Clock::nowText()},
            {QStringLiteral("s13"), NumberInput::read(sale.uniformDiscount).value_or(0)},
            {QStringLiteral("s14"), sale.priceType},
            {QStringLiteral("n"), sale.number}};
}

Sales::LineStamp lineStamp(const Sale& sale, LineKind kind) {
    const bool held = kind == LineKind::Held;
    Sales::LineStamp s;
    s.number = sale.number;
    s.customerCode = sale.customerCode;
    s.customerName = sale.customerName;
    s.salesman = sale.salesman;
    s.account = sale.account;
    s.user = sale.currentUser;
    s.date = sale.date;
    s.time = sale.date;  // the till's lines carry the day only
    // Held lines are stored as not valid; commit() relies on that when it deletes a recalled
    // order's lines by 有效=0.
    s.valid = !held;
    s.warehouse = sale.warehouse;
    // A held line keeps its special-price mark in 特价; a sold line records there that it earns no points.
    s.special = held ? Sales::LineStamp::Special::SpecialPrice : Sales::LineStamp::Special::NoPoints;
    s.saleNote = s.returnNote = held ? QStringLiteral("收银台挂单") : QStringLiteral("新建销售单录入");
    s.carriesSource = false;
    return s;
}

void insertLines(const Db& db, const Sale& sale, LineKind kind) {
    Sales::writeLines(db, Sales::linesFromRows(sale.lines), lineStamp(sale, kind));
}

Result commit(const Db& db, const Sale& sale, QString* error, PendingCommit* pending) {
    const double P = NumberInput::read(sale.paidText).value_or(0);
    const Settlement s = settle(sale.total, P, sale.balance);
    try {
        Params params = headerParams(sale);
        params.insert(QStringLiteral("s6"), s.note);
        params.insert(QStringLiteral("s15"), P);
        // -1 stands for true in this column, as in 有效=-1 in the statement below.
        params.insert(QStringLiteral("s16"), s.settled ? -1 : 0);
        params.insert(QStringLiteral("s17"), money(s.paidAmount));
        params.insert(QStringLiteral("s18"), money(sale.discountAmount));
        Db::Transaction t(db);
        // The condition lets a number be sold once. A new sale needs 运费 still null, a recalled
        // order needs 有效=0, and the update itself changes both columns, so repeating it matches no
        // row and no second set of lines is written.
        const int updated = db.update(
            QStringLiteral("update 销售记录表 set 客户名称=:s1,客户编号=:s2,业务员=:s3,仓库=:s4,收款账户=:s5,附加说明=:s6,"
                           "摘要=:s7,有效=-1,客户地址=:s8,联系方式=:s9,客户联系人=:s10,日期=:s11,运费=0,时间=:s12,"
                           "备注='销售单',折扣=:s13,价格类型=:s14,客户支付=:s15,已清款=:s16,利润=0,已付金额=:s17,"
                           "优惠金额=:s18 where 单号=:n%1")
                .arg(sale.heldOrderLoading ? QStringLiteral(" and 有效=0") : QStringLiteral(" and 运费 is null")),
            params);
        // Another program filled or removed the reservation meanwhile, or a recalled order was sold
        // or deleted elsewhere: nothing of this sale is kept.
        if (updated != 1) return Result::NumberLost;
        // A recalled order's held lines give way to the sold ones.
        if (sale.heldOrderLoading)
            db.exec(QStringLiteral("delete from 销售记录明细表 where 单号=:n and 有效=0"), {{QStringLiteral("n"), sale.number}});
        insertLines(db, sale, LineKind::Sold);
        if (s.payment)
            db.exec(QStringLiteral("insert into 客户余额明细账(单号,付款金额,付款日期,付款方式,操作员,单位编号,单位名称,仓库,"
                                   "备注,销售单号) values(:str1,:str2,:str4,:str5,:str6,:str7,:str8,:str9,:str10,:str11)"),
                    {{QStringLiteral("str1"), sale.number},
                     {QStringLiteral("str2"), money(*s.payment)},
                     {QStringLiteral("str4"), sale.date},
                     {QStringLiteral("str5"), sale.account},
                     {QStringLiteral("str6"), sale.currentUser},
                     {QStringLiteral("str7"), sale.customerCode},
                     {QStringLiteral("str8"), sale.customerName},
                     {QStringLiteral("str9"), sale.warehouse},
                     {QStringLiteral("str10"), s.paymentNote},
                     {QStringLiteral("str11"), sale.number}});
        LogRow(db, sale.currentUser, QStringLiteral("收银台销售 单号：") + sale.number);
        t.commit();
        // Announced only after the commit, so that a listener reading the database again finds the
        // sale.
        Notifier::announce(Notifier::Sales | Notifier::Stock | Notifier::Partners);
    } catch (const DbError& e) {
        if (error) *error = e.message();
        // Unknown must not be handled as Failed: the sale may already be stored. *pending is
        // filled in this case only.
        if (e.outcomeUnknown()) {
            if (pending) *pending = e.pending();
            return Result::Unknown;
        }
        return Result::Failed;
    }
    return Result::Ok;
}

Result outcome(const Db& db, const PendingCommit& pending) {
    switch (db.outcome(pending)) {
    case CommitOutcome::Landed:
        // commit() left through its catch block before announcing, so the announcement is made
        // here once the sale is known to be stored.
        Notifier::announce(Notifier::Sales | Notifier::Stock | Notifier::Partners);
        return Result::Ok;
    case CommitOutcome::NotLanded: return Result::Failed;
    case CommitOutcome::Unknown: break;
    }
    return Result::Unknown;
}

}  // namespace Checkout
