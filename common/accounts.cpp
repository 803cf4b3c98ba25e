/*
 * Computes account balances and lists the movements behind them. Balances can be summed in two
 * ways with the same result columns: unionSql adds up the source tables directly, while sql adds
 * up a kept table with one row per account and day. Triggers on the source tables keep that table
 * current, so ensureKept must have run on the database before list, row, balance or totals is
 * called. AccountLedger does not use the kept table and reads each movement from its source.
 */
#include "common/accounts.h"

#include "common/db.h"
#include "common/servertrigger.h"
#include "platform/clock.h"

namespace {

struct Term {
    const char* as;      // result column
    const char* table;
    const char* amount;  // summed expression
    const char* account; // column naming the account
    const char* date;    // date column of the period
    const char* valid;   // extra condition, "" when every row counts
};

// The movements of an account, in the order of the result's columns.
const Term kTerms[] = {
    {"进货金额", "供应商余额明细账", "付款金额", "付款方式", "付款日期", ""},
    {"进货运费", "采购明细表", "运费", "付款账户", "日期", " AND 有效 <> 0"},
    {"销售金额", "客户余额明细账", "付款金额", "付款方式", "付款日期", ""},
    {"销售运费", "销售记录表", "运费", "收款账户", "日期", " AND 有效 <> 0"},
    {"其他收入", "临时收支明细记录", "收入金额", "操作账户", "短日期", " AND 有效 <> 0"},
    {"其他支出", "临时收支明细记录", "支出金额", "操作账户", "短日期", " AND 有效 <> 0"},
};

// Both ends belong to the period. The text starts with AND because it is appended to a condition
// that is already there.
QString periodOn(const char* column, bool withPeriod) {
    if (!withPeriod) return {};
    const QString c = QString::fromUtf8(column);
    return QStringLiteral(" AND ") + c + QStringLiteral(" >= :d1 AND ") + c + QStringLiteral(" <= :d2");
}

}  // namespace

namespace AccountBalance {

QString unionSql(bool withPeriod, bool oneAccount) {
    QStringList sums;
    // Each term becomes a subquery run for the account of the outer row. COALESCE turns the null
    // sum of an account without movements into 0, as a single null would make the whole balance
    // null.
    for (const Term& t : kTerms)
        sums << QStringLiteral("COALESCE((SELECT SUM(%1) FROM %2 m WHERE m.%3 = a.帐号名称%4%5), 0) AS %6")
                    .arg(QString::fromUtf8(t.amount), QString::fromUtf8(t.table), QString::fromUtf8(t.account),
                         QString::fromUtf8(t.valid), periodOn(t.date, withPeriod), QString::fromUtf8(t.as));
    // Materialized, so each sum is made once (a flattened subquery would be run again for 资金余额).
    return QStringLiteral(
               "WITH b AS MATERIALIZED (SELECT a.帐号名称, COALESCE(a.期初金额, 0) AS 期初金额, %1 FROM 现金银行表 a%2) "
               "SELECT 帐号名称, 期初金额, 进货金额, 进货运费, 销售金额, 销售运费, 其他收入, 其他支出, "
               "ROUND(期初金额 - 进货金额 + 销售金额 + 其他收入 - 其他支出 - 销售运费 - 进货运费, 4) AS 资金余额 "
               "FROM b ORDER BY 帐号名称 COLLATE PINYIN")
        .arg(sums.join(QStringLiteral(", ")), oneAccount ? QStringLiteral(" WHERE a.帐号名称 = :acc") : QString());
}

namespace {

const QString kKept = QStringLiteral("资金日结表");

// Each source's movement of one row, in the kept table's columns: the account, the date as the
// row holds it, and its amounts (a row that does not count adds 0).
struct KeptSource {
    const char* table;
    const char* account;
    const char* date;
    QList<std::pair<const char*, const char*>> amounts;  // kept column, expression over R.
};
// Built on first call and then shared. The trigger texts and the rebuild both come from this list,
// so the two ways of filling the kept table use the same expressions.
const QList<KeptSource>& keptSources() {
    static const QList<KeptSource> s = {
        {"供应商余额明细账", "付款方式", "付款日期", {{"进货金额", "COALESCE(R.付款金额, 0)"}}},
        {"客户余额明细账", "付款方式", "付款日期", {{"销售金额", "COALESCE(R.付款金额, 0)"}}},
        {"临时收支明细记录", "操作账户", "短日期",
         {{"其他收入", "CASE WHEN R.有效 <> 0 THEN COALESCE(R.收入金额, 0) ELSE 0 END"},
          {"其他支出", "CASE WHEN R.有效 <> 0 THEN COALESCE(R.支出金额, 0) ELSE 0 END"}}},
        {"采购明细表", "付款账户", "日期", {{"进货运费", "CASE WHEN R.有效 <> 0 THEN COALESCE(R.运费, 0) ELSE 0 END"}}},
        {"销售记录表", "收款账户", "日期", {{"销售运费", "CASE WHEN R.有效 <> 0 THEN COALESCE(R.运费, 0) ELSE 0 END"}}},
    };
    return s;
}
// These become the number columns of the kept table, so every column named in keptSources has to
// be here as well.
const char* const kKeptColumns[] = {"进货金额", "进货运费", "销售金额", "销售运费", "其他收入", "其他支出"};

// Adds (sign +1) or takes out (-1) the row `row` ("NEW", "OLD") of a source.
QString keptChange(const KeptSource& src, const QString& row, int sign) {
    // Builds an upsert that adds one row's amounts to its account and day. After payments of 50
    // and 20 on one day the kept row holds 70; deleting the first adds -50 and leaves 20. Only
    // this source's columns are named, so a new row gets 0 in the others by default and an
    // existing row keeps them.
    QStringList cols, values, sets;
    for (const auto& [col, expr] : src.amounts) {
        QString e = QString::fromUtf8(expr);
        // R. stands for the row and becomes NEW. or OLD., the names a trigger has for it.
        e.replace(QStringLiteral("R."), row + QLatin1Char('.'));
        cols << QString::fromUtf8(col);
        values << (sign < 0 ? QStringLiteral("-(%1)").arg(e) : e);
        sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(QString::fromUtf8(col), kKept);
    }
    // Null accounts and dates are kept as '', because the columns are NOT NULL and nulls would not
    // meet in the unique index. An empty date sorts before every real one, so it falls outside a
    // period but counts when there is none.
    return QStringLiteral("INSERT INTO %1(帐号名称, 日期, %2) VALUES(COALESCE(%3.%4, ''), COALESCE(%3.%5, ''), %6) "
                          "ON CONFLICT(帐号名称, 日期) DO UPDATE SET %7;")
        .arg(kKept, cols.join(QStringLiteral(", ")), row, QString::fromUtf8(src.account), QString::fromUtf8(src.date),
             values.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
}

}  // namespace

QString sql(bool withPeriod, bool oneAccount) {
    QStringList sums;
    // The sum is null for an account whose join found no kept row, and becomes 0 here.
    for (const char* c : kKeptColumns) sums << QStringLiteral("COALESCE(SUM(k.%1), 0) AS %1").arg(QString::fromUtf8(c));
    // Materialized, so each sum is made once (flattened, each would be made again for 资金余额).
    return QStringLiteral(
               "WITH b AS MATERIALIZED (SELECT a.帐号名称, COALESCE(a.期初金额, 0) AS 期初金额, %1 FROM 现金银行表 a "
               "LEFT JOIN %2 k ON k.帐号名称 = a.帐号名称%3%4 GROUP BY a.编号, a.帐号名称, a.期初金额) "
               "SELECT 帐号名称, 期初金额, 进货金额, 进货运费, 销售金额, 销售运费, 其他收入, 其他支出, "
               "ROUND(期初金额 - 进货金额 + 销售金额 + 其他收入 - 其他支出 - 销售运费 - 进货运费, 4) AS 资金余额 "
               "FROM b ORDER BY 帐号名称 COLLATE PINYIN")
        .arg(sums.join(QStringLiteral(", ")), kKept,
             withPeriod ? QStringLiteral(" AND k.日期 >= :d1 AND k.日期 <= :d2") : QString(),
             oneAccount ? QStringLiteral(" WHERE a.帐号名称 = :acc") : QString());
}

void ensureKept(const Db& db) {
    // Has to be asked before the CREATE below, after which the table exists in any case.
    const bool fresh = !db.tableExists(kKept);
    QStringList cols;
    for (const char* c : kKeptColumns) cols << QStringLiteral("%1 REAL DEFAULT 0").arg(QString::fromUtf8(c));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (帐号名称 TEXT NOT NULL, 日期 TEXT NOT NULL, %2)")
                .arg(kKept, cols.join(QStringLiteral(", "))));
    // ON CONFLICT in the upserts needs a unique index on exactly these two columns.
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_资金日结表_帐号 ON %1 (帐号名称, 日期)").arg(kKept));
    for (const KeptSource& src : keptSources()) {
        const QString t = QString::fromUtf8(src.table);
        if (db.isServer()) {
            // An existing trigger is left as it is, here and with IF NOT EXISTS below. A change to
            // keptSources or keptChange therefore does not reach databases that already have the
            // triggers.
            if (!ServerTrigger::exists(db, QStringLiteral("tr_资金_%1").arg(t), t))
                ServerTrigger::make(db, QStringLiteral("tr_资金_%1").arg(t), t, keptChange(src, "NEW", 1), keptChange(src, "OLD", -1),
                                    keptChange(src, "OLD", -1) + keptChange(src, "NEW", 1));
            continue;
        }
        db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_资金_%1_ins AFTER INSERT ON %1 BEGIN %2 END").arg(t, keptChange(src, "NEW", 1)));
        db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_资金_%1_del AFTER DELETE ON %1 BEGIN %2 END").arg(t, keptChange(src, "OLD", -1)));
        // An update takes the old row out and puts the new one in, which also covers a changed
        // account or date: 100 moved from one account to another gives -100 on the first and +100
        // on the second.
        db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_资金_%1_upd AFTER UPDATE ON %1 BEGIN %2 %3 END")
                    .arg(t, keptChange(src, "OLD", -1), keptChange(src, "NEW", 1)));
    }
    // The triggers see only later changes, so a new table is filled once from the rows already
    // there. An existing table is not recomputed.
    if (fresh) rebuildKept(db);
}

void rebuildKept(const Db& db) {
    // Emptying and refilling belong to one transaction, because the balances would be wrong
    // between the two.
    Db::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM %1").arg(kKept));
    for (const KeptSource& src : keptSources()) {
        QStringList cols, sums;
        for (const auto& [col, expr] : src.amounts) {
            cols << QString::fromUtf8(col);
            // There is no trigger row here, so the R. prefix is dropped and the expressions read
            // the source's own columns.
            sums << QStringLiteral("SUM(%1)").arg(QString::fromUtf8(expr).replace(QStringLiteral("R."), QString()));
        }
        QStringList sets;
        for (const QString& c : cols) sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, kKept);
        // Grouping by the COALESCE expressions puts null and '' into one group. A later source may
        // meet a row an earlier one made for the same account and day, hence the upsert. SQLite
        // needs WHERE true here, as it would otherwise read ON as part of a join.
        db.exec(QStringLiteral("INSERT INTO %1(帐号名称, 日期, %2) SELECT COALESCE(%3, ''), COALESCE(%4, ''), %5 FROM %6 "
                               "WHERE true GROUP BY COALESCE(%3, ''), COALESCE(%4, '') "
                               "ON CONFLICT(帐号名称, 日期) DO UPDATE SET %7")
                    .arg(kKept, cols.join(QStringLiteral(", ")), QString::fromUtf8(src.account), QString::fromUtf8(src.date),
                         sums.join(QStringLiteral(", ")), QString::fromUtf8(src.table), sets.join(QStringLiteral(", "))));
    }
    t.commit();
}

Params params(const std::optional<Period>& period, const QString& account) {
    Params p;
    if (period) {
        p.insert(QStringLiteral(":d1"), Clock::dateText(period->from));
        p.insert(QStringLiteral(":d2"), Clock::dateText(period->to));
    }
    // A null account means no account filter, while an empty one is still bound as a value.
    if (!account.isNull()) p.insert(QStringLiteral(":acc"), account);
    return p;
}

QList<Row> list(const Db& db, const std::optional<Period>& period) {
    return db.rows(sql(period.has_value(), false), params(period));
}

Row row(const Db& db, const QString& account, const std::optional<Period>& period) {
    // The statement for one account contains :acc, so a null name is turned into an empty one;
    // otherwise params would leave :acc unbound.
    const QList<Row> r = db.rows(sql(period.has_value(), true), params(period, account.isNull() ? QString("") : account));
    // An account that does not exist gives an empty Row.
    return r.isEmpty() ? Row{} : r.first();
}

double balance(const Db& db, const QString& account, const std::optional<Period>& period) {
    return row(db, account, period).value(QStringLiteral("资金余额")).toDouble();
}

Totals totals(const Db& db) {
    Totals t;
    // Without a period, so all kept days count. The sums go through DbValue::money once at the end
    // and not after each addition.
    for (const Row& r : list(db)) {
        t.balance += r.value(QStringLiteral("资金余额")).toDouble();
        t.opening += r.value(QStringLiteral("期初金额")).toDouble();
    }
    t.balance = DbValue::money(t.balance);
    t.opening = DbValue::money(t.opening);
    return t;
}

}  // namespace AccountBalance

namespace AccountLedger {

QString sql() {
    // Each movement keeps its own row; 序 keeps a document's rows in the order they were written.
    static const QString s = QStringLiteral(
        "SELECT 短日期, 单号, 帐号名称, 操作资金, 备注, "
        "ROUND(SUM(操作资金) OVER (ORDER BY 键, 短日期, 时刻, 源, 序 ROWS UNBOUNDED PRECEDING), 4) AS 当时余额 FROM ("
        "SELECT 0 AS 键, '2001-01-01 00:00:01' AS 短日期, '' AS 时刻, 0 AS 源, 编号 AS 序, '' AS 单号, 帐号名称, "
        "COALESCE(期初金额, 0) AS 操作资金, '期初' AS 备注 FROM 现金银行表 WHERE 帐号名称 = :acc "
        "UNION ALL SELECT 1, 付款日期, COALESCE(时间, ''), 1, 编号, COALESCE(进货单号, 单号), 付款方式, -付款金额, 备注 "
        "FROM 供应商余额明细账 WHERE 付款方式 = :acc AND 付款金额 <> 0 AND 付款日期 >= :d1 AND 付款日期 <= :d2 "
        "UNION ALL SELECT 1, 付款日期, COALESCE(时间, ''), 2, 编号, COALESCE(销售单号, 单号), 付款方式, 付款金额, 备注 "
        "FROM 客户余额明细账 WHERE 付款方式 = :acc AND 付款金额 <> 0 AND 付款日期 >= :d1 AND 付款日期 <= :d2 "
        "UNION ALL SELECT 1, 短日期, COALESCE(时间, ''), 3, 编号, 单号, 操作账户, 收入金额, '' "
        "FROM 临时收支明细记录 WHERE 操作账户 = :acc AND 有效 <> 0 AND 收入金额 <> 0 AND 短日期 >= :d1 AND 短日期 <= :d2 "
        "UNION ALL SELECT 1, 短日期, COALESCE(时间, ''), 3, 编号, 单号, 操作账户, -支出金额, '' "
        "FROM 临时收支明细记录 WHERE 操作账户 = :acc AND 有效 <> 0 AND 支出金额 <> 0 AND 短日期 >= :d1 AND 短日期 <= :d2 "
        "UNION ALL SELECT 1, 日期, COALESCE(时间, ''), 4, 编号, 单号, 付款账户, -运费, '' "
        "FROM 采购明细表 WHERE 付款账户 = :acc AND 有效 <> 0 AND 运费 <> 0 AND 日期 >= :d1 AND 日期 <= :d2 "
        "UNION ALL SELECT 1, 日期, COALESCE(时间, ''), 5, 编号, 单号, 收款账户, -运费, '' "
        "FROM 销售记录表 WHERE 收款账户 = :acc AND 有效 <> 0 AND 运费 <> 0 AND 日期 >= :d1 AND 日期 <= :d2"
        ") u ORDER BY 键, 短日期, 时刻, 源, 序");
    return s;
}

Params params(const QString& account, const AccountBalance::Period& period) {
    // The statement names all three values, so a period is required here, unlike for the balances.
    return {{QStringLiteral(":acc"), account},
            {QStringLiteral(":d1"), Clock::dateText(period.from)},
            {QStringLiteral(":d2"), Clock::dateText(period.to)}};
}

QList<Row> rows(const Db& db, const QString& account, const AccountBalance::Period& period) {
    return db.rows(sql(), params(account, period));
}

}  // namespace AccountLedger
