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

}  // namespace Upgrade
