#pragma once
// Brings a data file up to the current layout in place. There is no version number: each step
// probes for what it needs with a select, and runs its statements only when the probe fails.
// Every statement ignores its own failure, so every step is safe to repeat.
#include <QString>
#include <QStringList>
#include <functional>

class Db;

namespace Upgrade {

struct Result {
    QStringList warnings;  // texts for the user, in the system's words
};

struct Step {
    QString name;                 // for the reader: what the step is about
    QString probe;                // a select that must open; empty = run always
    QStringList statements;       // each through updatesql
    std::function<void(const Db&, Result&)> action;  // work that is not a plain statement
};

// ALTER TABLE <table> ADD COLUMN <column> <type>; a failure (column present) changes nothing.
void AddZiduan(const Db& db, const QString& table, const QString& column, const QString& type);
// Inserts the settings row when no row has the key; an existing row keeps its value.
void AddSysSet(const Db& db, const QString& key, const QString& value);
// Moves a column to a new name (and type) by copying; the new column stands at the end.
void changeziduanname(const Db& db, const QString& table, const QString& oldColumn, const QString& newColumn,
                      const QString& type);

// The steps that still matter for a file of the current layout, in order.
const QList<Step>& steps();
// Runs one list of steps.
Result runSteps(const Db& db, const QList<Step>& list);
// The whole upgrade: the current layout (Schema::ensure), then every step.
Result run(const Db& db);

// ---- Older layouts ----
// What the steps for older layouts take from the logged-in user.
struct OldLayoutContext {
    QString userDepartment;  // the warehouse of the variant rows made for products without one
};
// The steps that carry the data of an older layout over: they run before the current layout is laid
// on, each block when its probe fails, and each adds the columns it fills itself. On a file of the
// current layout they change nothing. The stock limits and discounts are the file's own settings.
Result runOldLayout(const Db& db, const OldLayoutContext& context = {});
// runOldLayout, then the whole upgrade.
Result run(const Db& db, const OldLayoutContext& context);
// The member and lowest discount settings of the oldest layouts are percentages ("95", "100");
// they become rates ("0.95", "1.00"). A text of one character, or one that is not all digits (a
// rate already), stays as it is.
QString discountRate(const QString& percent, bool trim);
// The tables and columns of older layouts that the current one has no use for, dropped (each
// failure ignored: what is not there stays away).
void dropRetiredTablesAndColumns(const Db& db);

}  // namespace Upgrade
