#include "common/docnumber.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include "common/db.h"
#include "platform/msg.h"

namespace {

// Table and column names come from the program's own code; anything but a plain name is refused.
// (Left unquoted: SQLite would read an unknown "quoted" name as a text literal.)
QString ident(const QString& name) {
    bool plain = !name.isEmpty();
    for (QChar c : name) plain = plain && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    if (!plain) throw DbError::ownWords(QStringLiteral("单号的表名或字段名“%1”不正确，不能生成单号。").arg(name), name);
    return name;
}

// The placeholders this program reserved and may still hold, by file, table and user. A user
// logged in at the back office and at the cash desk at once has a placeholder in each: a
// reservation or a clear removes only this program's own, never the other program's open one.
QMutex& heldLock() {
    static QMutex m;
    return m;
}
QHash<QString, QSet<QString>>& held() {
    static QHash<QString, QSet<QString>> h;
    return h;
}
QString heldKey(const Db& db, const QString& table, const QString& user) {
    return db.path() + QChar(0) + table + QChar(0) + user;
}
// Takes this program's numbers of the table and user out of the list.
QStringList takeHeld(const Db& db, const QString& table, const QString& user) {
    QMutexLocker lock(&heldLock());
    const QSet<QString> numbers = held().take(heldKey(db, table, user));
    return QStringList(numbers.begin(), numbers.end());
}
void addHeld(const Db& db, const QString& table, const QString& user, const QString& number) {
    QMutexLocker lock(&heldLock());
    held()[heldKey(db, table, user)].insert(number);
}
void dropHeld(const Db& db, const QString& table, const QString& user, const QString& number) {
    QMutexLocker lock(&heldLock());
    auto it = held().find(heldKey(db, table, user));
    if (it != held().end()) it->remove(number);
}

// Deletes the user's unfilled placeholders among `numbers` (with none, the statement still runs:
// a wrong table or column fails here as before).
void deletePlaceholders(const Db& db, const QString& table, const QString& marker, const QString& user,
                        const QStringList& numbers) {
    QStringList names{QStringLiteral("NULL")};
    Params p{{"user", user}};
    for (int i = 0; i < numbers.size(); ++i) {
        names << QStringLiteral(":n%1").arg(i);
        p.insert(QStringLiteral("n%1").arg(i), numbers[i]);
    }
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL AND 操作员 = :user AND 单号 IN (%3)")
                .arg(table, marker, names.join(QLatin1Char(','))),
            p);
}

bool codeTaken(const Db& db, const QString& table, const QString& column, const QString& code) {
    return db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :code LIMIT 1").arg(ident(table), ident(column)),
                     {{"code", code}});
}

}  // namespace

namespace DocNumber {

QString prefixOf(const QString& table) {
    static const QHash<QString, QString> prefixes = {
        {QStringLiteral("销售记录表"), QStringLiteral("XS")},     {QStringLiteral("采购明细表"), QStringLiteral("JH")},
        {QStringLiteral("客户余额明细账"), QStringLiteral("FK")}, {QStringLiteral("供应商余额明细账"), QStringLiteral("FK")},
        {QStringLiteral("盘点记录表"), QStringLiteral("PD")},     {QStringLiteral("拆装记录表"), QStringLiteral("CZ")},
        {QStringLiteral("调拨表"), QStringLiteral("DB")},         {QStringLiteral("临时收支表"), QStringLiteral("SZ")},
    };
    return prefixes.value(table);
}

QString pad(qint64 counter, int width) {
    return QStringLiteral("%1").arg(counter, qMax(width, 0), 10, QLatin1Char('0'));
}

QString format(const QString& table, const DocNumberUser& user, const QDate& date, qint64 counter) {
    const QString prefix = prefixOf(table);
    QString number = prefix;
    if (!prefix.isEmpty()) number += user.jobNumber;
    if (user.dailyNumbers) number += date.toString(QStringLiteral("yyMMdd"));
    return number + pad(counter, user.width);
}

QString reserve(const Db& db, const QString& table, const QDate& date, const QString& markerColumn,
                const QString& dateColumn, const DocNumberUser& user, const std::optional<QString>& previous) {
    if (!date.isValid()) throw DbError::ownWords(QStringLiteral("单据日期不正确，不能生成单号。"), table);
    const QString t = ident(table), marker = ident(markerColumn), dateCol = ident(dateColumn);
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));

    // Count, look and insert under the write lock: another program cannot take the number between.
    Db::Transaction tx(db, Db::Transaction::Immediate);
    // This program's earlier placeholders go (or only the one named); those of another program of
    // the same user stay, it may have a document open on one.
    QStringList own;
    if (previous) {
        own << *previous;
    } else {
        QMutexLocker lock(&heldLock());
        const QSet<QString> numbers = held().value(heldKey(db, table, user.currentUser));
        own = QStringList(numbers.begin(), numbers.end());
    }
    deletePlaceholders(db, t, marker, user.currentUser, own);
    // A date column may hold a bare date or a date and time: take the whole day.
    const QVariant count =
        user.dailyNumbers
            ? db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 >= :d1 AND %2 < :d2").arg(t, dateCol),
                        {{"d1", day}, {"d2", date.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}})
            : db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t));
    qint64 counter = count.toLongLong() + 1;
    QString number = format(table, user, date, counter);
    while (codeTaken(db, table, QStringLiteral("单号"), number)) number = format(table, user, date, ++counter);
    db.exec(QStringLiteral("INSERT INTO %1 (%2, 单号, 操作员) VALUES (:d, :n, :u)").arg(t, dateCol),
            {{"d", day}, {"n", number}, {"u", user.currentUser}});
    tx.commit();
    if (previous) dropHeld(db, table, user.currentUser, *previous);
    else takeHeld(db, table, user.currentUser);
    addHeld(db, table, user.currentUser, number);
    return number;
}

Claim claim(const Db& db, const QString& table, const QString& markerColumn, const QString& dateColumn,
            const QString& number, const QDate& date, const QString& currentUser) {
    const QString t = ident(table), marker = ident(markerColumn), dateCol = ident(dateColumn);
    if (number.isEmpty()) return Claim::Taken;
    Db::Transaction tx(db, Db::Transaction::Immediate);
    QStringList own;
    {
        QMutexLocker lock(&heldLock());
        const QSet<QString> numbers = held().value(heldKey(db, table, currentUser));
        own = QStringList(numbers.begin(), numbers.end());
    }
    // Our own unfilled placeholder of this very number may be typed again; any other row holds it.
    const bool ownPlaceholder =
        own.contains(number) && db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE 单号 = :n AND %2 IS NULL AND 操作员 = :u")
                                              .arg(t, marker),
                                          {{"n", number}, {"u", currentUser}});
    const int carrying =
        db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE 单号 = :n").arg(t), {{"n", number}}).toInt();
    if (carrying > (ownPlaceholder ? 1 : 0)) {
        tx.commit();
        return Claim::Taken;
    }
    deletePlaceholders(db, t, marker, currentUser, own);
    db.exec(QStringLiteral("INSERT INTO %1 (%2, 单号, 操作员) VALUES (:d, :n, :u)").arg(t, dateCol),
            {{"d", date.toString(QStringLiteral("yyyy-MM-dd"))}, {"n", number}, {"u", currentUser}});
    tx.commit();
    takeHeld(db, table, currentUser);
    addHeld(db, table, currentUser, number);
    return Claim::Claimed;
}

bool stillReserved(const Db& db, const QString& table, const QString& markerColumn, const QString& number) {
    return db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE 单号 = :n AND %2 IS NULL").arg(ident(table), ident(markerColumn)),
                     {{"n", number}});
}

}  // namespace DocNumber

std::optional<QString> Makenewdanhao(const Db& db, const QString& table, const QDate& date,
                                     const QString& markerColumn, const QString& dateColumn,
                                     const DocNumberUser& user) {
    try {
        return DocNumber::reserve(db, table, date, markerColumn, dateColumn, user);
    } catch (const DbError& e) {
        // A wait for another computer's save that ran out is said: staff would otherwise save under
        // the number box's old value and never learn why.
        if (e.lockWait()) Msg::warn(e.message());
        return std::nullopt;
    }
}

void ClearEmptyDan(const Db& db, const QString& table, const QString& markerColumn, const QString& currentUser) {
    if (!db.isOpen()) return;
    const QStringList own = takeHeld(db, table, currentUser);
    try {
        deletePlaceholders(db, ident(table), ident(markerColumn), currentUser, own);
    } catch (const DbError&) {
    }
}

void ClearAbandonedPlaceholders(const Db& db, const QString& currentUser) {
    static const char* const kinds[][2] = {
        {"销售记录表", "运费"}, {"采购明细表", "运费"},     {"客户余额明细账", "付款金额"}, {"供应商余额明细账", "付款金额"},
        {"盘点记录表", "盘盈总额"}, {"拆装记录表", "拆装数量"}, {"调拨表", "件数"},           {"临时收支表", "收入总额"},
    };
    for (const auto& k : kinds) {
        const QString table = QString::fromUtf8(k[0]), marker = QString::fromUtf8(k[1]);
        QStringList keep;
        {
            QMutexLocker lock(&heldLock());
            const QSet<QString> numbers = held().value(heldKey(db, table, currentUser));
            keep = QStringList(numbers.begin(), numbers.end());
        }
        QStringList names;
        Params p{{"user", currentUser}};
        for (int i = 0; i < keep.size(); ++i) {
            names << QStringLiteral(":k%1").arg(i);
            p.insert(QStringLiteral("k%1").arg(i), keep[i]);
        }
        const QString notOwn = keep.isEmpty() ? QString() : QStringLiteral(" AND 单号 NOT IN (%1)").arg(names.join(QLatin1Char(',')));
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL AND 操作员 = :user%3").arg(table, marker, notOwn), p);
    }
}

QString GetNewBianhao(const Db& db, const QString& table, const QString& countColumn, const QString& codeColumn,
                      int width, qint64 base) {
    const qint64 n =
        db.scalar(QStringLiteral("SELECT count(%1) FROM %2").arg(ident(countColumn), ident(table))).toLongLong() + base;
    qint64 value = n;
    QString code = DocNumber::pad(value, width);
    if (code == QLatin1String("0")) code = DocNumber::pad(value = 1, width);
    while (codeTaken(db, table, codeColumn, code)) code = DocNumber::pad(++value, width);
    return code;
}

QString GetNewProBianhao(const Db& db, const QString& table, const QString& categoryCode,
                         const QString& codeColumn, const QString& categoryName, int digits, qint64 base) {
    const qint64 count =
        categoryCode.isEmpty()
            ? db.scalar(QStringLiteral("SELECT count(ID) FROM %1").arg(ident(table))).toLongLong()
            : db.scalar(QStringLiteral("SELECT count(ID) FROM %1 WHERE 商品类别 = :cat").arg(ident(table)),
                        {{"cat", categoryName}})
                  .toLongLong();
    qint64 counter = count + base;
    auto make = [&] { return categoryCode + DocNumber::pad(counter, digits); };
    QString code = make();
    if (code == categoryCode + QLatin1Char('0')) {
        counter = 1;
        code = make();
    }
    constexpr int kMaxLookups = 301;
    for (int lookups = 1; codeTaken(db, table, codeColumn, code); ++lookups) {
        ++counter;
        code = make();
        if (lookups == kMaxLookups) {
            Msg::info(QStringLiteral("生成唯一商品编号失败，建议修改【基础设置】里面的商品编号位数和商品编号基数"));
            break;
        }
    }
    return code;
}
