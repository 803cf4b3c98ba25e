/*
 * Turns a reserved order number into a finished sales order, and answers whether a number is
 * reserved or saved, whether an order counts as paid, and which code a customer name has. The
 * header row must exist before save runs: save fills that row in, then adds the lines, after-sales
 * reminders, payment entry and log entry. All of this shares one transaction, so an early return
 * or a thrown DbError leaves nothing behind. Other windows are notified only after the commit.
 */
#include "common/sales.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include "common/db.h"
#include "common/oplog.h"
#include "common/partners.h"
#include "common/pinyin.h"
#include "common/notifier.h"
#include "platform/clock.h"

namespace Sales {

namespace {
// A field the line does not hold reads as 0 here and as an empty text in text(), so a misspelt
// field name raises no error.
double num(const Line& l, const char* field) { return l.value(QString::fromUtf8(field)).toDouble(); }
QString text(const Line& l, const char* field) { return l.value(QString::fromUtf8(field)).toString(); }
// Amounts are compared as stored (four decimals), so 0.1+0.2 equals 0.3.
bool same(double a, double b) { return DbValue::money(a) == DbValue::money(b); }
}  // namespace

// Decides 已清款 from the amounts rounded as stored. With no balance, a sale needs paid >= total and
// a return (negative total) needs paid <= total: a refund of -100 settles a total of -100, one of
// -60 does not. The balance rules below can only turn the answer to true.
bool settled(double total, double paid, double balance) {
    const double t = DbValue::money(total), p = DbValue::money(paid), b = DbValue::money(balance);
    bool s = p >= t;
    if (t < 0) s = p <= t;
    // A positive balance larger than the total covers the order without payment: total 80, balance
    // 100, paid 0 is settled. A negative payment is excluded.
    if (b > 0 && t < b && p >= 0) s = true;
    // Payment and balance together meet the total exactly: total 100, paid 70, balance 30.
    if (b > 0 && same(p + b, t)) s = true;
    // This matters for returns: total -100, paid -50, balance -50 is settled although -50 <= -100
    // fails. For a sale, a payment that also clears the debt already exceeds the total.
    if (b < 0 && same(p + b, t)) s = true;
    return s;
}

// Of several customers with one name the smallest ID wins. The coalesce keeps rows whose 客户类型 is
// null, which a plain <> comparison would drop. No match gives an empty text, which save relies
// on.
QString customerCodeByName(const Db& db, const QString& name) {
    return db
        .scalar(QStringLiteral("select 客户编号 from 客户表 where 客户名称 = :n and coalesce(客户类型,'') <> '供应商' "
                               "order by ID limit 1"),
                {{QStringLiteral("n"), name}})
        .toString();
}

// A null 运费 marks a number that is only reserved. Saving writes a freight value, so the same row
// then answers to numberSaved instead; an unknown number is neither.
bool numberReserved(const Db& db, const QString& number) {
    return db.exists(QStringLiteral("select 1 from 销售记录表 where 单号 = :n and 运费 is null"),
                     {{QStringLiteral("n"), number}});
}

bool numberSaved(const Db& db, const QString& number) {
    return db.exists(QStringLiteral("select 1 from 销售记录表 where 单号 = :n and 运费 is not null"),
                     {{QStringLiteral("n"), number}});
}

Outcome save(const Db& db, const Header& h, const QList<Line>& lines, const Context& ctx, bool createCustomer) {
    Outcome out;
    Db::Transaction tr(db);
    QString code = h.customerCode.trimmed();
    QString priceType = h.priceType;
    // A code that was given is used as it stands, without a lookup; the name counts only when the
    // code is blank.
    if (code.isEmpty()) {
        // A typed name: an existing customer of that name, else a new one when staff agreed.
        code = customerCodeByName(db, h.customerName);
        // The new customer gets the retail price type, which also replaces the header's own in the
        // order row.
        if (code.isEmpty() && createCustomer) {
            code = PartnerCode::next(db, ctx.customerCodeDigits, ctx.codeBase);
            priceType = ctx.retailCaption;
            db.exec(QStringLiteral("insert into 客户表(客户编号,客户名称,客户类型,客户地址,联系人,联系方式,会员折扣,价格类型,"
                                   "助记码,期初余额,期初积分,录入员) values(:c,:n,'客户',:a,:k,:p,1,:t,:z,0,0,:u)"),
                    {{QStringLiteral("c"), code},
                     {QStringLiteral("n"), h.customerName},
                     {QStringLiteral("a"), h.address},
                     {QStringLiteral("k"), h.contact},
                     {QStringLiteral("p"), h.phone},
                     {QStringLiteral("t"), priceType},
                     {QStringLiteral("z"), get_pymX(h.customerName).toLower()},
                     {QStringLiteral("u"), ctx.user}});
            out.customerCreated = true;
        }
        if (code.isEmpty()) {
            out.result = Result::NoCustomer;
            return out;
        }
    }
    out.customerCode = code;

    const QDateTime now = Clock::now();
    // The condition 运费 is null makes this update the claim on the number: once a save has filled
    // in the freight, a second save of that number matches no row.
    const int changed = db.update(
        QStringLiteral("update 销售记录表 set 客户名称=:c, 客户编号=:k, 业务员=:ywy, 仓库=:ck, 收款账户=:zh, 附加说明=:fj, "
                       "摘要=:zy, 有效=:yx, 客户地址=:dz, 联系方式=:lx, 客户联系人=:lxr, 日期=:rq, 运费=:yf, 时间=:sj, "
                       "备注=:bz, 价格类型=:jg, 已清款=:qk, 客户支付=:p, 已付金额=:p, 利润=0, 优惠金额=:d, 上传=0, "
                       "发运方式=:fy where 单号=:n and 运费 is null"),
        {{QStringLiteral("c"), h.customerName},
         {QStringLiteral("k"), code},
         {QStringLiteral("ywy"), h.salesman},
         {QStringLiteral("ck"), h.warehouse},
         {QStringLiteral("zh"), h.account},
         {QStringLiteral("fj"), h.note},
         {QStringLiteral("zy"), h.summary},
         {QStringLiteral("yx"), DbValue::flag(h.valid)},
         {QStringLiteral("dz"), h.address},
         {QStringLiteral("lx"), h.phone},
         {QStringLiteral("lxr"), h.contact},
         {QStringLiteral("rq"), h.date},
         {QStringLiteral("yf"), DbValue::money(h.freight)},
         {QStringLiteral("sj"), Clock::timeText(now)},
         {QStringLiteral("bz"), h.total < 0 ? QStringLiteral("销售退货") : QStringLiteral("销售单")},
         {QStringLiteral("jg"), priceType},
         {QStringLiteral("qk"), DbValue::flag(settled(h.total, h.paid, h.balance))},
         {QStringLiteral("p"), DbValue::money(h.paid)},
         {QStringLiteral("d"), DbValue::money(h.discountAmount)},
         {QStringLiteral("fy"), h.shipping},
         {QStringLiteral("n"), h.number}});
    // Zero rows means the number was never reserved or is already saved; more than one means it
    // was reserved twice. Either way the order is refused.
    if (changed != 1) {
        out.result = Result::NumberTaken;
        return out;  // the transaction rolls back a customer created above
    }

    // Lines carry the order's date with the clock time of the save: an order dated 2024-03-05 and
    // saved on a later day at 14:30:00 gives "2024-03-05 14:30:00". The header's 时间 takes the
    // actual moment instead.
    const QString lineTime = h.date + QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm:ss"));
    const QDate today = Clock::today();
    // Prepared once for all lines: a large order is saved in a fraction of the time.
    const QString afterSql = QStringLiteral(
        "insert into 售后记录表(服务日期,服务内容,服务结果,单号,业务员,操作员,提前提醒,客户名称,客户编号) values(?,?,'',?,'',?,3,?,?)");
    const QString lineSql = QStringLiteral(
        "insert into 销售记录明细表(单号,客户编号,商品编号,品牌,品名,备注,规格,批发价,单位,销售员,条码,短日期,单价,折扣,"
        "数量,商品备注,进价,特价,有效,会员价,发货仓库,录入员,实价,客户名,时间,颜色,尺码,进货单号,辅助单位,单位系数,"
        "商品类别,付款方式,助记码,付款说明,上传,备注行二,批次,返点) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
        "?,?,?,?,?,?,?,?,?,?,0,?,?,?)");
    // These queries bypass Db's own calls, so each failure must be checked and thrown by hand;
    // otherwise the order would commit with lines missing.
    QSqlQuery after(db.handle()), insert(db.handle());
    if (!after.prepare(afterSql)) throw DbError(after.lastError().text(), afterSql);
    if (!insert.prepare(lineSql)) throw DbError(insert.lastError().text(), lineSql);
    const int valid = DbValue::flag(h.valid);
    for (const Line& l : lines) {
        // Reminder days count from today, not from the order's date; zero or less creates no
        // reminder.
        const int days = l.value(QStringLiteral("SHday")).toInt();
        if (days > 0) {
            const QVariantList v{Clock::dateText(today.addDays(days)), QStringLiteral("售后服务:") + text(l, "pinming"),
                                 h.number, ctx.user, h.customerName, code};
            for (int i = 0; i < v.size(); ++i) after.bindValue(i, v.at(i));
            if (!after.exec()) throw DbError(after.lastError().text(), afterSql);
        }
        const double qty = num(l, "shuliang");
        // Values are bound by position, so this list must keep the column order of lineSql. 上传 is
        // a literal 0 in the statement and has no entry here. The sign of each quantity sets 付款说明,
        // so a returned item within a positive order is still marked 销售退货.
        const QVariantList v{h.number,
                             code,
                             text(l, "商品编号"),
                             text(l, "pinpai"),
                             text(l, "pinming"),
                             text(l, "beizhu"),
                             text(l, "guige"),
                             DbValue::money(num(l, "pifajia")),
                             text(l, "danwei"),
                             h.salesman,
                             text(l, "tiaoma"),
                             h.date,
                             DbValue::money(num(l, "yuanjia")),
                             DbValue::money(num(l, "zhekou")),
                             DbValue::money(qty),
                             text(l, "SPbeizhu"),
                             DbValue::money(num(l, "jinjia")),
                             DbValue::flag(l.value(QStringLiteral("bujifen")).toBool()),
                             valid,
                             DbValue::money(num(l, "huiyuanjia")),
                             text(l, "cangku"),
                             ctx.user,
                             DbValue::money(num(l, "shijia")),
                             h.customerName,
                             lineTime,
                             text(l, "yanse"),
                             text(l, "chima"),
                             text(l, "jinhuodanhao"),
                             text(l, "fzdanwei"),
                             DbValue::money(num(l, "fzxishu")),
                             text(l, "leibie"),
                             h.account,
                             text(l, "zjma"),
                             qty < 0 ? QStringLiteral("销售退货") : QStringLiteral("销售单"),
                             text(l, "Beizhu2"),
                             text(l, "pici"),
                             DbValue::money(num(l, "fandian"))};
        for (int i = 0; i < v.size(); ++i) insert.bindValue(i, v.at(i));
        if (!insert.exec()) throw DbError(insert.lastError().text(), lineSql);
    }

    // Refunds are entered too, as negative amounts; only a payment that rounds to zero leaves no
    // ledger row.
    if (DbValue::money(h.paid) != 0)
        db.exec(QStringLiteral("insert into 客户余额明细账(单号,付款金额,付款日期,付款方式,操作员,单位编号,单位名称,仓库,备注,时间,"
                               "销售单号,上传) values(:n,:p,:d,:a,:u,:k,:c,:w,'',:t,:n,0)"),
                {{QStringLiteral("n"), h.number},
                 {QStringLiteral("p"), DbValue::money(h.paid)},
                 {QStringLiteral("d"), h.date},
                 {QStringLiteral("a"), h.account},
                 {QStringLiteral("u"), ctx.user},
                 {QStringLiteral("k"), code},
                 {QStringLiteral("c"), h.customerName},
                 {QStringLiteral("w"), h.warehouse},
                 // A day after the save, as the payment rows of new orders have always been dated.
                 {QStringLiteral("t"), Clock::timeText(now.addDays(1))}});

    AddLog(db, ctx.user, QStringLiteral("新建销售单，单号：") + h.number);
    tr.commit();
    // Announcing before the commit could make listeners reload data that does not yet contain the
    // order.
    Notifier::announce(Notifier::Sales | Notifier::Stock | Notifier::Partners);
    return out;
}

}  // namespace Sales
