#pragma once
// The operation log 日志表: who did what, when. There is no log file.
#include <QString>

class Db;

// Appends a row inside the caller's transaction: a failure throws DbError and so undoes the action
// it records. `time` defaults to now.
void LogRow(const Db& db, const QString& user, const QString& text, const QString& time = {});
// Appends a row for a non-blank text (kept as passed, blanks included). Never reports an error:
// the caller's action goes on even when the row cannot be written.
void AddLog(const Db& db, const QString& user, const QString& text);
