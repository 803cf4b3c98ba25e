#pragma once
// The one-shot jobs after the main window shows (Timer1): clock-in, the update check, the monthly
// compaction offer, the daily backup and the summary refresh. The steps that reach other programs
// or windows are hooks, so the jobs run in tests against a fixed clock.
#include <QDate>
#include <QString>
#include <functional>

class Db;

namespace StartupJobs {

// "已登记上班": unless 上班表 holds an open row (no 下班时间) of the user, adds one now. True when added.
bool clockIn(const Db& db, const QString& user);

// data/otherset.ini: line 0 the day of the last automatic backup, line 1 the last update, line 2 the version.
QString othersetPath();

struct Context {
    Context(const Db& database, const QString& userName) : db(database), user(userName) {}
    const Db& db;
    QString user;
    bool autoUpdate = false;
    QString backupFolder;  // where the daily backup goes (a path)
    QString versionLabel;  // the login window's version text
    std::function<void()> startUpdater;
    // The backup routine: date naming, or the given name. False when it failed (it said why).
    std::function<bool(bool dateNaming, const QString& name)> backup;
    std::function<bool()> compactionToolExists;
    std::function<void()> endCashDesk;
    std::function<void()> startCompaction;  // starts the tool; the back office then closes
    std::function<void()> refreshSummary;
    std::function<void(const QString&)> appendCaption;
    QString lastUpdateText;  // out: line 1 of otherset.ini
};

enum class Outcome { Done, Compacting };

// The tick, in order. Compacting: the compaction tool was started and the rest did not run.
Outcome run(Context& ctx);

}  // namespace StartupJobs
