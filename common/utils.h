#pragma once
// Small text, number, date and file routines that every program of the system shares.
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

class Db;

// Text a window may store: valid Unicode (no half of a surrogate pair, which would be stored as
// another character that no search finds).
bool IsValidText(const QString& text);
// Refuses (with its message naming the field by its caption) typed text that IsValidText does not
// accept. For every text box whose value is stored.
bool CheckTextInput(const QString& text, const QString& caption);
QString InvalidTextMessage(const QString& caption);

// True when the text holds at least one decimal digit (a loose test; callers convert afterwards).
bool Is_Number(const QString& text);
// True when the text is a date in the short date form "yyyy-MM-dd" (month and day may have one digit).
bool IsDateText(const QString& text);
// Typed text for a LIKE pattern: '%', '_' and the escape character '\' match themselves. The
// statement must say ESCAPE '\' after the LIKE.
QString likeEscaped(const QString& text);
// "%text%" with the text escaped: rows that contain it as typed.
QString likeContains(const QString& text);
// Rows of the table whose field1 (or any later non-blank field) contains the trimmed text as typed
// ('%' and '_' are no wildcards). Table and field names come from the calling code only; the text
// is bound.
QSqlQuery likesearch(const Db& db, const QString& table, const QString& text, const QString& field1,
                     const QString& field2 = {}, const QString& field3 = {}, const QString& field4 = {},
                     const QString& field5 = {}, const QString& field6 = {});
// Every occurrence replaced, left to right without overlap, case-sensitive.
QString ReplaceAll(const QString& text, const QString& oldPattern, const QString& newPattern);
// The amount in Chinese capital money words (贰仟叁佰肆拾伍元陆角柒分).
QString MaxtoMin(double amount);
// The weekday name of the date ("星期日" ... "星期六"); today when no date is given.
QString GetWeek(const QDate& date = {});
// Full paths (folder + name) of the plain files in the folder with the extension (".fr3", dot included,
// any case) or of every file for "*.*". Subfolders are not searched. A missing folder gives an empty list.
QStringList GetAllFile(const QString& folder, const QString& extension);
// Size in bytes, -1 when there is no such file.
qint64 GetFileSize(const QString& fileName);
// kind 1 creation, 2 last access, 3 last write; local time with even seconds; invalid when no such file.
QDateTime GetFileLastAccessTime(const QString& fileName, int kind);
// Ends another program of this program folder: a close request first, then only the process id
// in its lock file. The name may carry ".exe" and any letter case.
void EndProcess(const QString& programName);
