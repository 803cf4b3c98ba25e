#pragma once
// A restaurant's tables: data/zhuohao.ini lists them (one per line, the first character is the
// floor, the first three the table number) and a table is taken while a valid sale carries its
// number in 摘要 and has not been marked as left (已离开).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Db;

namespace Tables {

constexpr int kColumns = 5;
constexpr int kRows = 8;
constexpr int kCells = kColumns * kRows;
// A table taken for longer than this many whole minutes shows its time in red.
constexpr int kLateMinutes = 120;

// data/zhuohao.ini in the program folder.
QString filePath();
// The file's lines (GBK), read whole; found=false when it cannot be read.
QStringList readFile(bool* found);
// The lines of one floor ("1", "2" or "3") in file order, at most kCells of them.
QStringList floorLines(const QStringList& fileLines, const QString& floor);
// The table number of a line: its first three characters.
QString number(const QString& line);

struct Cell {
    QString line;     // as the file has it (trimmed)
    QString number;   // the first three characters
    bool occupied = false;
    double guests = 0;    // Σ 数量 of the open sales' lines whose 统计 is set
    QDateTime opened;     // 时间 of the table's earliest open sale
    bool late = false;    // taken for more than kLateMinutes whole minutes
    // "101\n空闲中" or "101\n人数：3\n12:05:00".
    QString text() const;
    // The same as rich text, the time in red when late.
    QString html() const;
};

// The state of the table of one line at the time now. Throws DbError.
Cell cell(const Db& db, const QString& line, const QDateTime& now);
// More than kLateMinutes whole minutes between opened and now.
bool late(const QDateTime& opened, const QDateTime& now);

// Marks the open sales of one table as left; the number is bound. Returns the rows freed. Throws DbError.
int freeTable(const Db& db, const QString& number);
// Marks every open sale as left (with a table number or without) and logs "收银台,一键清场" as the
// user, in one transaction. Returns the rows freed. Throws DbError.
int freeAll(const Db& db, const QString& user);

}  // namespace Tables
