// Folding the pending changes (当前库存变动) into the kept rows (当前库存表).
#include "common/stock.h"
#include "common/stock/keptsql.h"
#include "common/stock/sources.h"
#include "common/db.h"
#include "common/sqlitestatement.h"

#include <QScopeGuard>
#include <sqlite3.h>

namespace Stock {
using namespace detail;

namespace {

// Pending changes are folded inside a save once this many wait: when no timer folds them, the
// table still never grows without end.
constexpr int kFoldInSaveFrom = 50000;
// The pending rows one fold transaction takes: under the write lock no longer than a large save.
constexpr int kFoldBatch = 1000;

// Folds the pending rows (those up to :top where bounded) into the kept rows: their sums added per
// key, a key whose 行数 comes to 0 gone, the rows folded deleted. The first pending row of a new
// key gives the spelling of its code.
QStringList foldStatements(bool bounded) {
    const QString keys = QString::fromUtf8(kKeyList);
    const QString upTo = bounded ? QStringLiteral(" WHERE ID <= :top") : QString();
    QStringList sums, add;
    for (const char* n : kSumNames) {
        const QString c = QString::fromUtf8(n);
        sums << QStringLiteral("sum(%1) AS %1").arg(c);
        add << QStringLiteral("%1=%1+excluded.%1").arg(c);
    }
    // "WHERE true" tells the parser the ON CONFLICT belongs to the INSERT. The keys are never null;
    // a row someone wrote with one is left out (OR IGNORE) rather than stop every later save, and
    // the check finds and mends what it missed.
    return {QStringLiteral("INSERT OR IGNORE INTO 当前库存表(%1,%2,行数) SELECT %1,%2,行数 FROM "
                           "(SELECT %1,%3,sum(行数) AS 行数,min(ID) FROM 当前库存变动%4 GROUP BY %1) WHERE true "
                           "ON CONFLICT DO UPDATE SET %5,行数=行数+excluded.行数")
                .arg(keys, sumList(), sums.join(QLatin1Char(',')), upTo, add.join(QLatin1Char(','))),
            QStringLiteral("DELETE FROM 当前库存表 WHERE 行数<=0 AND (%1) IN (SELECT %1 FROM 当前库存变动%2)").arg(keys, upTo),
            QStringLiteral("DELETE FROM 当前库存变动%1").arg(upTo)};
}

// The last rowid of the next batch of pending rows, at most top; null when none waits up to top.
QVariant batchEnd(const Db& db, const QVariant& top) {
    const QVariant first = db.scalar(QStringLiteral("SELECT min(ID) FROM 当前库存变动"));
    if (first.isNull() || top.isNull() || first.toLongLong() > top.toLongLong()) return {};
    const QVariant end = db.scalar(QStringLiteral("SELECT ID FROM 当前库存变动 WHERE ID <= :top ORDER BY ID LIMIT 1 OFFSET :n"),
                                   {{"top", top}, {"n", kFoldBatch - 1}});
    return end.isNull() ? top : end;
}

// Folds inside the caller's write transaction; top bounds the pending rows taken (null: all).
void fold(const Db& db, const QVariant& top) {
    const bool bounded = !top.isNull();
    const QStringList statements = foldStatements(bounded);
    const Params params = bounded ? Params{{"top", top}} : Params{};
    for (const QString& sql : statements) db.exec(sql, params);
}
}  // namespace

bool foldPendingWhenIdle(const Db& db) {
    if (db.isServer()) return true;  // the server's triggers leave nothing pending
    sqlite3* h = db.sqliteHandle();
    if (!h || sqlite3_get_autocommit(h) == 0) return false;  // never inside someone's transaction
    const int wait = db.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt();
    sqlite3_busy_timeout(h, 200);
    const auto restore = qScopeGuard([&] { sqlite3_busy_timeout(h, wait); });
    try {
        // The fold writes its kept rows' pages to the log; copied into the file now, while idle,
        // and not by the next save's commit.
        if (foldPending(db) > 0) db.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

namespace {
// Run by every document's commit (Db::Transaction), inside it: where no timer folds, the pending
// changes are folded once many wait, so the table never grows without end: one batch, the oldest,
// per save, so the save holds the lock little longer. Rows go from the front, so the first and the
// last rowid count them. A file the upgrade has not reached (no pending table) has nothing to fold.
void foldWhenMany(const Db& db) {
    if (db.isServer()) return;
    sqlite3* h = db.sqliteHandle();
    // A transaction that only read (the check's, a report's) stays one that writes nothing.
    if (!h || sqlite3_txn_state(h, nullptr) != SQLITE_TXN_WRITE) return;
    sqlite3_int64 waiting = 0;
    {
        auto st = Sqlite::Statement::tryPrepare(h, "SELECT max(ID)-min(ID)+1 FROM 当前库存变动");
        if (st.ok() && st.stepCode() == SQLITE_ROW) waiting = st.int64(0);
    }
    if (waiting < kFoldInSaveFrom) return;
    fold(db, batchEnd(db, db.scalar(QStringLiteral("SELECT max(ID) FROM 当前库存变动"))));
}
const bool kFoldOnCommit = (Db::setBeforeCommit(&foldWhenMany), true);
}  // namespace

int foldPending(const Db& db) {
    if (db.isServer()) return 0;  // nothing is pending on the server
    // Cheap when nothing waits: the last row of the rowid tree, no lock taken.
    const QVariant top = db.scalar(QStringLiteral("SELECT max(ID) FROM 当前库存变动"));
    if (top.isNull()) return 0;
    // Rows appended after this read stay for the next fold. Each batch is a transaction of its
    // own: a save waits for one batch at most, not for everything that piled up.
    int rows = 0;
    for (;;) {
        Db::Transaction t(db, Db::Transaction::Immediate);
        const QVariant end = batchEnd(db, top);
        if (end.isNull()) break;
        rows += db.scalar(QStringLiteral("SELECT count(*) FROM 当前库存变动 WHERE ID <= :top"), {{"top", end}}).toInt();
        fold(db, end);
        t.commit();
        if (end.toLongLong() >= top.toLongLong()) break;
    }
    return rows;
}

}  // namespace Stock
