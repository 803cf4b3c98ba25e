/*
 * Works out the state of restaurant tables from the sales records and marks sales as left to free
 * them. The file only says which tables exist: floorLines picks a floor's lines, and cell looks up
 * the sales carrying the number cut from such a line. One condition, kOpen, decides in every query
 * here what counts as taken, so reading and freeing agree as long as they share it. Nothing is
 * cached, and the time is passed in by the caller.
 */
#include "cashdesk/tables.h"

#include "cashdesk/cart.h"
#include "common/oplog.h"
#include "common/db.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"

namespace Tables {
namespace {
// Open: a valid sale (held orders are not valid) not yet marked as left.
const QString kOpen = QStringLiteral("有效<>0 and coalesce(已离开,0)=0");
}  // namespace

QString filePath() { return dataDir() + QStringLiteral("/zhuohao.ini"); }

QStringList readFile(bool* found) { return Gbk::readLines(filePath(), found); }

QStringList floorLines(const QStringList& fileLines, const QString& floor) {
    QStringList out;
    for (const QString& raw : fileLines) {
        const QString line = raw.trimmed();
        // The floor is compared with a single character, so only a one-character floor can match.
        // Blank lines belong to no floor.
        if (line.isEmpty() || line.left(1) != floor) continue;
        out << line;
        if (out.size() == kCells) break;
    }
    return out;
}

QString number(const QString& line) { return line.trimmed().left(3); }

bool late(const QDateTime& opened, const QDateTime& now) {
    if (!opened.isValid()) return false;
    // Whole minutes by integer division: 7259 seconds give 120 and are not late, 7260 give 121 and
    // are.
    return opened.secsTo(now) / 60 > kLateMinutes;
}

QString Cell::text() const {
    if (!occupied) return line + QStringLiteral("\n空闲中");
    return line + QStringLiteral("\n人数：") + CartTable::plain(guests) + QLatin1Char('\n') +
           opened.toString(QStringLiteral("HH:mm:ss"));
}

QString Cell::html() const {
    // The line comes from a file and goes into rich text, so characters such as "<" must be
    // escaped to show as themselves.
    const QString first = line.toHtmlEscaped();
    if (!occupied) return first + QStringLiteral("<br>空闲中");
    QString time = opened.toString(QStringLiteral("HH:mm:ss"));
    if (late) time = QStringLiteral("<font color=\"#FF0000\">") + time + QStringLiteral("</font>");
    return first + QStringLiteral("<br>人数：") + CartTable::plain(guests) + QStringLiteral("<br>") + time;
}

Cell cell(const Db& db, const QString& line, const QDateTime& now) {
    Cell c;
    c.line = line.trimmed();
    c.number = number(line);
    // The sale stores the three-character number, so that is what a table is looked up by.
    const Params p{{QStringLiteral("s1"), c.number}};
    const QList<Row> open = db.rows(
        QStringLiteral("select count(*) as n, min(时间) as opened from 销售记录表 where 摘要=:s1 and ") + kOpen, p);
    // An aggregate without grouping gives a row even when nothing matches, so the count decides
    // whether the table is free. The cell then keeps its defaults.
    if (open.isEmpty() || open.first().value(QStringLiteral("n")).toInt() == 0) return c;
    c.occupied = true;
    // Several open sales at one table: it was opened by the earliest.
    c.opened = Clock::parse(open.first().value(QStringLiteral("opened")).toString());
    // Adds up the guests of all open sales at the table, not just the earliest one.
    c.guests = db.scalar(QStringLiteral("select coalesce(sum(数量),0) from 销售记录明细表 where 统计<>0 and 单号 in "
                                        "(select 单号 from 销售记录表 where 摘要=:s1 and ") +
                             kOpen + QLatin1Char(')'),
                         p)
                   .toDouble();
    c.late = late(c.opened, now);
    return c;
}

int freeTable(const Db& db, const QString& number) {
    Db::Transaction t(db);
    // Rows already marked as left do not match kOpen, so the result counts only those changed now.
    const int n = db.update(QStringLiteral("update 销售记录表 set 已离开=-1 where 摘要=:s1 and ") + kOpen,
                            {{QStringLiteral("s1"), number}});
    t.commit();
    return n;
}

int freeAll(const Db& db, const QString& user) {
    Db::Transaction t(db);
    const int n = db.update(QStringLiteral("update 销售记录表 set 已离开=-1 where ") + kOpen);
    LogRow(db, user, QStringLiteral("收银台,一键清场"));
    t.commit();
    return n;
}

}  // namespace Tables
