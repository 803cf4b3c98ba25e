#include "backoffice/core/startupjobs.h"

#include <QFile>
#include <QFileInfo>

#include "common/backup.h"
#include "common/db.h"
#include "common/settings.h"
#include "common/stock.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"

namespace StartupJobs {

bool clockIn(const Db& db, const QString& user) {
    if (db.exists(QStringLiteral("select 编号 from 上班表 where 操作员=:str1 and 下班时间 is null"),
                  {{QStringLiteral(":str1"), user}}))
        return false;
    db.exec(QStringLiteral("insert into 上班表(上班时间,操作员) values(:str1,:str2)"),
            {{QStringLiteral(":str1"), Clock::nowText()}, {QStringLiteral(":str2"), user}});
    return true;
}

QString othersetPath() { return appPath(QStringLiteral("data/otherset.ini")); }

namespace {
const QString kCompactKey = QStringLiteral("压缩数据库");

// The monthly offer. True when the compaction tool was started.
bool offerCompaction(Context& c) {
    // The compaction tool works on data/data.mdb; a server keeps its own database in order.
    if (c.db.isServer()) return false;
    if (Settings::read(c.db, kCompactKey) == QStringLiteral("是")) return false;
    if (!Msg::yes(QStringLiteral("今天是15号，建议进行一次数据库压缩，能提高读取速度及优化数据\n"
                                 "点击【确定】会备份数据库，并关闭软件，现在进行数据库压缩吗？")))
        return false;
    if (c.compactionToolExists && !c.compactionToolExists()) return false;  // no tool: nothing is said
    // Without a good copy the database is not handed to the tool (the backup has said why).
    if (!c.backup || !c.backup(false, Backup::kAutoName)) return false;
    Settings::write(c.db, kCompactKey, QStringLiteral("是"));
    if (c.endCashDesk) c.endCashDesk();
    if (c.startCompaction) c.startCompaction();
    return true;
}

void dailyBackup(Context& c, const QDate& today) {
    const QString path = othersetPath();
    const QString todayText = Clock::dateText(today);
    if (!QFileInfo::exists(path)) {
        Gbk::writeLines(path, {todayText, QStringLiteral("没进行过更新"), QStringLiteral("1")});
        if (c.backup) c.backup(true, {});
        return;
    }
    QStringList lines = Gbk::readLines(path);
    if (lines.isEmpty()) {
        QFile::remove(path);  // the next start writes it again
        return;
    }
    c.lastUpdateText = lines.value(1);
    if (c.appendCaption) c.appendCaption(QStringLiteral("  本机更新时间:") + c.lastUpdateText + QLatin1Char(' ') + c.versionLabel);
    // A first line that is not a date means no backup yet.
    const QDate last = QDate::fromString(lines.value(0).trimmed(), QStringLiteral("yyyy-MM-dd"));
    const bool due = !last.isValid() || QDateTime(last, QTime(0, 0)).secsTo(Clock::now()) >= 86400;
    if (!due) return;
    const QString target = Backup::targetFile(c.backupFolder, true, {}, today);
    if (QFileInfo::exists(c.db.isServer() ? Backup::serverFile(target) : target)) return;
    if (!c.backup || !c.backup(true, {})) return;  // tried again at the next start
    while (lines.size() < 2) lines << QString();
    lines[0] = todayText;
    lines[1] = c.lastUpdateText;
    if (lines.size() == 2) lines << QStringLiteral("1");
    Gbk::writeLines(path, lines);
}
}  // namespace

Outcome run(Context& c) {
    const QDate today = Clock::today();
    try {
        clockIn(c.db, c.user);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("登记上班出错。\n") + e.message());
    }
    if (c.autoUpdate && c.startUpdater) c.startUpdater();
    try {
        if (today.day() > 20) Settings::write(c.db, kCompactKey, QStringLiteral("否"));
        if (today.day() == 15 && offerCompaction(c)) return Outcome::Compacting;
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取数据库压缩设置出错。\n") + e.message());
    }
    dailyBackup(c, today);
    // The kept stock figures are compared with the documents once a start; what differs is
    // rebuilt and written to the log. The changes saves left pending are folded in first.
    try {
        Stock::foldPending(c.db);
        Stock::checkKept(c.db, c.user);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("核对库存数出错。\n") + e.message());
    }
    if (c.refreshSummary) c.refreshSummary();
    return Outcome::Done;
}

}  // namespace StartupJobs
