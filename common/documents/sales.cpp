/*
 * Saves, re-saves and looks up sales orders. A new order starts as a reserved header row whose 运费
 * is null; save() fills that row, which claims the number, then adds lines, reminders and payment.
 * resave() accepts only a filled row, settles the customer, removes the old lines and reminders,
 * works out the balance without this order, and writes everything again. Both share lineStamp and
 * writeLinesAndReminders, do their writes in one transaction, and announce the change only after
 * the commit. An early return leaves the transaction uncommitted, so nothing of it stays.
 */
#include "common/documents/sales.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include "common/db.h"
#include "common/documents/settled.h"
#include "common/oplog.h"
#include "common/partners.h"
#include "common/search/partnersearch.h"
#include "common/notifier.h"
#include "platform/clock.h"

namespace Sales {

// The warehouse is left unset and special at its default, so each line keeps its own warehouse and
// 特价 records the no-points mark. resave() takes this stamp and then overrides the time, the mark
// and the return note.
LineStamp lineStamp(const Header& h, const QString& customerCode, const Context& ctx, const QDateTime& now) {
    LineStamp s;
    s.number = h.number;
    s.customerCode = customerCode;
    s.customerName = h.customerName;
    s.salesman = h.salesman;
    s.account = h.account;
    s.user = ctx.user;
    s.date = h.date;
    s.time = h.date + QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm:ss"));
    s.valid = h.valid;
    s.saleNote = QStringLiteral("销售单");
    s.returnNote = QStringLiteral("销售退货");
    return s;
}

// coalesce lets customers with a null 客户类型 through; a plain <> against null would drop them. When
// several customers share the name, the one with the lowest ID is taken.
QString customerCodeByName(const Db& db, const QString& name) {
    return db
        .scalar(QStringLiteral("select 客户编号 from 客户表 where 客户名称 = :n and coalesce(客户类型,'') <> '供应商' "
                               "order by ID limit 1"),
                {{QStringLiteral("n"), name}})
        .toString();
}

// 运费 tells the two states of a header row apart: null while reserved, a value once save() has
// filled it. A number without any row is neither reserved nor saved, so both this test and
// numberSaved give false.
bool numberReserved(const Db& db, const QString& number) {
    return db.exists(QStringLiteral("select 1 from 销售记录表 where 单号 = :n and 运费 is null"),
                     {{QStringLiteral("n"), number}});
}

bool numberSaved(const Db& db, const QString& number) {
    return db.exists(QStringLiteral("select 1 from 销售记录表 where 单号 = :n and 运费 is not null"),
                     {{QStringLiteral("n"), number}});
}

// The highest 编号 stands for the latest line. NOCASE lets a product code typed as a12 find lines
// stored under A12, and lines with a 实价 of 0 are passed over in favour of an older priced one.
std::optional<LastPrice> lastPrice(const Db& db, const QString& customerName, const QString& productCode) {
    const QList<Row> r = db.rows(
        QStringLiteral("select 实价, 短日期 from 销售记录明细表 where 客户名 = :c and 实价 > 0 and 商品编号 = :p COLLATE NOCASE "
                       "order by 编号 desc limit 1"),
        {{QStringLiteral("c"), customerName}, {QStringLiteral("p"), productCode}});
    if (r.isEmpty()) return std::nullopt;
    return LastPrice{r.first().value(QStringLiteral("实价")).toDouble(), r.first().value(QStringLiteral("短日期")).toString()};
}

std::optional<double> lastPriceByCustomerCode(const Db& db, const QString& customerCode, const QString& productCode) {
    const QVariant v = db.scalar(
        QStringLiteral("select 实价 from 销售记录明细表 where 客户编号=:s1 and 商品编号=:s2 and 实价>0 "
                       "order by 编号 desc limit 1"),
        {{QStringLiteral("s1"), customerCode}, {QStringLiteral("s2"), productCode}});
    // No matching line gives nothing rather than 0, so the caller can tell a missing price from a
    // real one.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toDouble();
}

// The inner query makes one row per order so that the discount comes off once. An order with lines
// of 60 and 40 and a discount of 10 counts 90; subtracting per line would give 80. The outer query
// adds the orders up, and returned lines lower the sum through their negative quantity. A customer
// without valid lines gives 0.
double customerSpent(const Db& db, const QString& customerCode) {
    const QList<Row> r = db.rows(
        QStringLiteral("select 客户名, 客户编号, sum(金额) as 金额 from (select l.客户名, l.客户编号, "
                       "sum(l.实价 * l.数量) - h.优惠金额 as 金额 from 销售记录明细表 l left join 销售记录表 h on h.单号 = l.单号 "
                       "where l.有效 <> 0 and l.客户编号 = :k group by l.单号, l.客户名, l.客户编号, h.优惠金额) "
                       "group by 客户名, 客户编号 limit 1"),
        {{QStringLiteral("k"), customerCode}});
    return r.isEmpty() ? 0 : r.first().value(QStringLiteral("金额")).toDouble();
}

namespace {

// The after-sales reminder of each line that has a period (dated from today), then the line itself.
void writeLinesAndReminders(const Db& db, const Header& h, const QString& code, const Context& ctx,
                            const LineStamp& stamp, const QList<Line>& lines) {
    const QDate today = Clock::today();
    // Prepared once for all lines: a large order is saved in a fraction of the time.
    const QString afterSql = QStringLiteral(
        "insert into 售后记录表(服务日期,服务内容,服务结果,单号,业务员,操作员,提前提醒,客户名称,客户编号) values(?,?,'',?,'',?,3,?,?)");
    QSqlQuery after = db.prepared(afterSql);
    LineWriter writer(db, stamp);
    for (const Line& l : lines) {
        // A period of 0 or below means no reminder; the line itself is written either way.
        if (l.afterSalesDays > 0) {
            // Six values for the six placeholders, in column order. The empty 服务结果 and 业务员 and the
            // 3 of 提前提醒 are literals in the statement and take no value here. A line with 7 days
            // is due seven days from today, whatever the order's date.
            const QVariantList v{Clock::dateText(today.addDays(l.afterSalesDays)), QStringLiteral("售后服务:") + l.name,
                                 h.number, ctx.user, h.customerName, code};
            for (int i = 0; i < v.size(); ++i) after.bindValue(i, v.at(i));
            db.run(after, afterSql);
        }
        writer.write(l);
    }
}

}  // namespace

CommitOutcome outcome(const Db& db, const PendingCommit& pending, const QString& number, QString* customerCode) {
    const CommitOutcome o = db.outcome(pending);
    // Any other answer goes back as it is, with nothing announced and *customerCode untouched.
    if (o != CommitOutcome::Landed) return o;
    Notifier::announce(Notifier::Sales | Notifier::Stock | Notifier::Partners);
    try {
        // The caller may pass a null pointer when it does not need the code.
        if (customerCode)
            *customerCode = db.scalar(QStringLiteral("select 客户编号 from 销售记录表 where 单号=:n"),
                                      {{QStringLiteral("n"), number}})
                                .toString();
    } catch (const DbError&) {
        // The order is saved; only its code for the window could not be read.
    }
    return o;
}

// Only converts the rows; the overload below does the saving. Every row becomes a line and is
// written, as only resave() drops empty grid rows.
Outcome save(const Db& db, const Header& header, const QList<LineRow>& rows, const Context& context,
             bool createCustomer) {
    return save(db, Doc{header, linesFromRows(rows)}, context, createCustomer);
}

Outcome save(const Db& db, const Doc& doc, const Context& ctx, bool createCustomer) {
    const Header& h = doc.header;
    const QList<Line>& lines = doc.lines;
    Outcome out;
    // Opened before the customer lookup so that a customer created below and the order are kept or
    // dropped together.
    Db::Transaction tr(db);
    // A code of blanks counts as none and leads to the lookup by name. A code that is given is
    // used as it stands.
    QString code = h.customerCode.trimmed();
    QString priceType = h.priceType;
    if (code.isEmpty()) {
        // A typed name: an existing customer of that name, else a new one when staff agreed.
        code = customerCodeByName(db, h.customerName);
        if (code.isEmpty() && createCustomer) {
            code = PartnerCode::next(db, ctx.customerCodeDigits, ctx.codeBase);
            // The new customer's price type replaces the one in the header, so the order's 价格类型
            // below gets the same value as the customer row.
            priceType = ctx.retailCaption;
            PartnerInsert::insert(db, PartnerInsert::fromDocument(QStringLiteral("客户"), code, h.customerName, h.address,
                                                                  h.contact, h.phone, priceType, ctx.user));
            // Meaningful only together with Result::Saved: if the number turns out to be taken,
            // the customer is rolled back while this flag stays true.
            out.customerCreated = true;
        }
        if (code.isEmpty()) {
            out.result = Result::NoCustomer;
            return out;
        }
    }
    out.customerCode = code;

    // Read once, so the header's 时间 and the time of day on the lines come from the same moment.
    const QDateTime now = Clock::now();
    // The condition on 运费 makes this update the claim on the number. Of two saves with the same
    // number, the first fills 运费 and changes one row; the second then finds no row with a null 运费
    // and changes none. Checking numberReserved beforehand cannot replace this, since the state
    // may change in between.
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
         {QStringLiteral("qk"), DbValue::flag(Documents::settled(h.total, h.paid, h.balance))},
         {QStringLiteral("p"), DbValue::money(h.paid)},
         {QStringLiteral("d"), DbValue::money(h.discountAmount)},
         {QStringLiteral("fy"), h.shipping},
         {QStringLiteral("n"), h.number}});
    if (changed != 1) {
        out.result = Result::NumberTaken;
        return out;  // the transaction rolls back a customer created above
    }

    // Written only after the claim succeeded, so an order that lost its number adds no lines or
    // reminders to the one that holds it.
    writeLinesAndReminders(db, h, code, ctx, lineStamp(h, code, ctx, now), lines);

    // The test uses the amount as it would be stored, so a payment that rounds to 0 leaves no row.
    // A negative amount does get one. The order's number goes into both 单号 and 销售单号; resave()
    // finds the payment again by 单号.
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

    // Logged inside the transaction, so the log has no entry for an order that was rolled back.
    AddLog(db, ctx.user, QStringLiteral("新建销售单，单号：") + h.number);
    tr.commit();
    // Comes after the commit so that whoever reloads on it reads the stored order. If commit
    // throws, this is skipped, and outcome() announces instead once the order proves to have
    // landed.
    Notifier::announce(Notifier::Sales | Notifier::Stock | Notifier::Partners);
    return out;
}

// The conversion keeps one line per row in the same order, so the row number in the outcome is
// also the index in the caller's rows.
ResaveOutcome resave(const Db& db, const Header& header, const QList<LineRow>& rows, const Context& context) {
    return resave(db, Doc{header, linesFromRows(rows)}, context);
}

ResaveOutcome resave(const Db& db, const Doc& doc, const Context& ctx) {
    const Header& h = doc.header;
    ResaveOutcome out;
    // Empty grid rows are left out; a line that sells something must name its product.
    QList<Line> lines;
    // Runs before the transaction, so a refused line costs no database work. The index counts the
    // lines as given, not those kept: with a product in row 0, an empty row 1 and a quantity of 3
    // without a product in row 2, the outcome names row 2.
    for (int i = 0; i < doc.lines.size(); ++i) {
        const Line& l = doc.lines.at(i);
        if (!l.productCode.trimmed().isEmpty()) {
            lines << l;
        } else if (DbValue::money(l.quantity) != 0) {
            out.result = ResaveResult::BlankProduct;
            out.row = i;
            return out;
        }
    }

    Db::Transaction tr(db);
    // A row that is merely reserved has a null 运费 and is reported as NoOrder.
    const QList<Row> stored = db.rows(
        QStringLiteral("select 客户编号, 客户名称, 有效, 时间 from 销售记录表 where 单号=:n and 运费 is not null"),
        {{QStringLiteral("n"), h.number}});
    if (stored.isEmpty()) {
        out.result = ResaveResult::NoOrder;
        return out;
    }
    const Row& was = stored.first();
    // The code the window holds stays while it still names the typed customer (or the order keeps
    // the name it was stored with); a new name takes the code of the customer of that name.
    QString code = h.customerCode.trimmed();
    // Lets an unchanged order be saved again even if its customer has since been renamed or
    // removed from 客户表.
    const bool sameAsStored = h.customerName == was.value(QStringLiteral("客户名称")).toString() &&
                              code == was.value(QStringLiteral("客户编号")).toString();
    const bool codeNamesIt =
        !code.isEmpty() && db.exists(QStringLiteral("select 1 from 客户表 where 客户编号=:k and 客户名称=:c"),
                                     {{QStringLiteral("k"), code}, {QStringLiteral("c"), h.customerName}});
    if (!sameAsStored && !codeNamesIt) code = customerCodeByName(db, h.customerName);
    // Every write comes after this check, so a refusal leaves the order as it was.
    if (code.isEmpty()) {
        out.result = ResaveResult::UnknownCustomer;
        return out;
    }
    out.customerCode = code;

    // Has to run before ownPayments is summed, because that query filters on the customer code. If
    // the order moves to another customer, payments still labelled with the old code would be
    // missed.
    db.exec(QStringLiteral("update 客户余额明细账 set 单位编号=:k, 单位名称=:c where 单号=:n"),
            {{QStringLiteral("k"), code}, {QStringLiteral("c"), h.customerName}, {QStringLiteral("n"), h.number}});
    // The old lines must be gone before the balance is read below, or the order would count in its
    // own starting balance. Deleting the reminders as well keeps the rewrite from doubling them.
    db.exec(QStringLiteral("delete from 销售记录明细表 where 单号=:n"), {{QStringLiteral("n"), h.number}});
    db.exec(QStringLiteral("delete from 售后记录表 where 单号=:n"), {{QStringLiteral("n"), h.number}});

    // With its lines gone the order counts nothing in the balance; its payments still do.
    const double ownPayments =
        db.scalar(QStringLiteral("select coalesce(sum(付款金额),0) from 客户余额明细账 where 单号=:n and 单位编号=:k"),
                  {{QStringLiteral("n"), h.number}, {QStringLiteral("k"), code}})
            .toDouble();
    // If the customer's balance now comes to 70 and the payments of this order are 20, the balance
    // without the order is 50. An order without payments subtracts 0.
    out.balance = PartnerBalance::customer(db, code) - ownPayments;

    const QDateTime now = Clock::now();
    // The stored flag is used and the header's own valid is ignored, so the new lines carry the
    // same 有效 as the header row, which the update below leaves alone.
    const bool valid = was.value(QStringLiteral("有效")).toInt() != 0;
    Header written = h;
    written.valid = valid;
    LineStamp stamp = lineStamp(written, code, ctx, now);
    // The lines keep the time of day the order was entered at, under its (possibly new) date.
    const QString storedTime = was.value(QStringLiteral("时间")).toString();
    // In "yyyy-MM-dd HH:mm:ss" the time of day is the 8 characters from index 11, which needs a
    // text of at least 19. A shorter stored value keeps the current time that lineStamp put in.
    if (storedTime.size() >= 19) stamp.time = h.date + QLatin1Char(' ') + storedTime.mid(11, 8);
    stamp.special = LineStamp::Special::SpecialPrice;  // the view's tejia is the stored 特价 (不积分)
    stamp.returnNote = stamp.saleNote;                 // every line of a re-saved order: "销售单"
    writeLinesAndReminders(db, written, code, ctx, stamp, lines);

    // 有效 and 时间 are not in the list and so stay as stored; the moment of this save goes into 修改时间.
    // The 运费 test is not repeated, since the row was found as a saved order earlier in this
    // transaction.
    db.exec(QStringLiteral("update 销售记录表 set 业务员=:ywy, 仓库=:ck, 收款账户=:zh, 附加说明=:fj, 摘要=:zy, 日期=:rq, "
                           "运费=:yf, 客户编号=:k, 客户名称=:c, 修改人=:u, 修改时间=:t, 价格类型=:jg, 客户地址=:dz, "
                           "联系方式=:lx, 客户联系人=:lxr, 备注=:bz, 已清款=:qk, 利润=0, 已付金额=:p, 优惠金额=:d, "
                           "发运方式=:fy where 单号=:n"),
            {{QStringLiteral("ywy"), h.salesman},
             {QStringLiteral("ck"), h.warehouse},
             {QStringLiteral("zh"), h.account},
             {QStringLiteral("fj"), h.note},
             {QStringLiteral("zy"), h.summary},
             {QStringLiteral("rq"), h.date},
             {QStringLiteral("yf"), DbValue::money(h.freight)},
             {QStringLiteral("k"), code},
             {QStringLiteral("c"), h.customerName},
             {QStringLiteral("u"), ctx.user},
             {QStringLiteral("t"), Clock::timeText(now)},
             {QStringLiteral("jg"), h.priceType},
             {QStringLiteral("dz"), h.address},
             {QStringLiteral("lx"), h.phone},
             {QStringLiteral("lxr"), h.contact},
             {QStringLiteral("bz"), h.total < 0 ? QStringLiteral("销售单退货") : QStringLiteral("销售单")},
             {QStringLiteral("qk"), DbValue::flag(Documents::settled(h.total, h.paid, out.balance))},
             {QStringLiteral("p"), DbValue::money(h.paid)},
             {QStringLiteral("d"), DbValue::money(h.discountAmount)},
             {QStringLiteral("fy"), h.shipping},
             {QStringLiteral("n"), h.number}});

    AddLog(db, ctx.user, QStringLiteral("修改销售单，单号：") + h.number);
    tr.commit();
    Notifier::announce(Notifier::Sales | Notifier::Stock | Notifier::Partners);
    return out;
}

// Only the header's discount changes. The lines are not touched, which is why Stock is missing
// from the announcement, while customerSpent gives a new sum from the next call on.
void changeDiscount(const Db& db, const QString& number, double discount, const QString& user) {
    Db::Transaction t(db);
    db.exec(QStringLiteral("UPDATE 销售记录表 SET 优惠金额 = :x WHERE 单号 = :n"),
            {{QStringLiteral("x"), discount}, {QStringLiteral("n"), number}});
    LogRow(db, user, QStringLiteral("修改优惠金额,销售单号:") + number);
    t.commit();
    Notifier::announce(Notifier::Changes(Notifier::Sales | Notifier::Partners));
}

}  // namespace Sales
