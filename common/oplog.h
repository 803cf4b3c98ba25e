#pragma once
// The operation log 日志表: who did what, when. There is no log file.
#include <QString>

class Db;
class QSqlQuery;

// Appends a row inside the caller's transaction: a failure throws DbError and so undoes the action
// it records. `time` defaults to now.
void LogRow(const Db& db, const QString& user, const QString& text, const QString& time = {});
// Appends a row for a non-blank text (kept as passed, blanks included). The one AddLog of both
// programs; the main windows' AddLog are thin aliases. Never throws: the caller's action goes on
// even when the row cannot be written; then it returns false with the engine's text in *error.
bool AddLog(const Db& db, const QString& user, const QString& text, QString* error = nullptr);

// The log rows timed within the two days (text compare: the end day's own times fall outside, as
// the date compared at midnight), newest first.
QSqlQuery LogRowsBetween(const Db& db, const QString& fromDay, const QString& toDay);
