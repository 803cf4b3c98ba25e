#pragma once
// Stock-taking sheets (盘点单) without the windows: the line figures, the gain and loss totals, the
// checks, the save of a sheet or a draft into its reserved number, the drafts read back, the re-save
// of a stored sheet, deleting, and the list and report statements. Every action that writes is one
// transaction, its log row included.
//
// Header 盘点记录表 and lines 盘点明细记录表 are joined by 单号 (prefix "PD"). A reserved number is a
// header row whose 盘盈总额 is NULL. Stock is never stored: the stock union adds each valid line's
// 数量差 (counted − book) to its warehouse. A draft is a sheet saved with 有效 false.
#include <optional>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Db;
using Params = QVariantMap;

namespace StockTake {

inline const QString kTable = QStringLiteral("盘点记录表");
inline const QString kLines = QStringLiteral("盘点明细记录表");
inline const QString kMarker = QStringLiteral("盘盈总额");
inline const QString kTemplates = QStringLiteral("盘点单格式");
inline const QString kDefaultTemplate = QStringLiteral("盘点单.fr3");

struct Line {
    QString code, name, spec, unit, note, category, mnemonic, brand, remark, barcode, colour, size, batch, auxUnit;
    QString purchaseNo;
    double book = 0;     // 帐面数
    double counted = 0;  // 盘点数
    double cost = 0;     // 进价
    double price = 0;    // 单价
    double parts[5] = {0, 0, 0, 0, 0};  // c1 … c5
    QVariant auxFactor;  // 单位系数
    QString time;        // 时间 of a stored line (kept by a re-save)
    double difference() const;      // 数量差, four decimals
    double costDifference() const;  // 进价差, four decimals
};

struct Header {
    QString number;
    QString date;  // 盘点日期 "yyyy-MM-dd"
    QString taker, warehouse, method, category, summary, user;
    bool valid = true;
};

struct Totals {
    double gainQty = 0, gainAmount = 0, lossQty = 0, lossAmount = 0;  // losses are 0 or negative
};
// A line whose 数量差 is below 0 is a loss (of its exact 数量差), every other line a gain.
Totals totals(const QList<Line>& lines);

enum class Check { Ok, NoWarehouse, NoTaker, NoLines };
QString text(Check c);  // NoLines: empty (the save stops without a word)
Check check(const Header& h, const QList<Line>& lines);

bool stillReserved(const Db& db, const QString& number);

enum class SaveResult { Saved, NumberTaken };
// Fills the reserved header (有效 false for a draft), inserts the lines in order stamped `time` − 7 min
// 12 s, sets 缺省值设定表 "盘点时间", writes the log row. NumberTaken (nothing written) when the
// reservation is gone. Throws DbError (nothing written).
SaveResult save(const Db& db, const Header& h, const QList<Line>& lines, bool draft, const QString& user,
                const QDateTime& now);
// Re-saves a stored sheet: header (its 有效 kept), lines deleted and inserted again as valid, each
// keeping its own stored 时间 (a line added in the view gets `now`), the log row "修改盘点单，单号：…".
void resave(const Db& db, const Header& h, const QList<Line>& lines, const QString& user, const QDateTime& now);
// Header and lines of the number, with the log row. Throws DbError.
void remove(const Db& db, const QString& number, const QString& date, const QString& user, bool listed = false);

// The drafts the user saved (headers 有效 false, filled, 操作员 the user), lines in stored order.
struct Drafts {
    QStringList numbers;
    QList<Line> lines;
    QStringList warehouses;  // per line
};
Drafts drafts(const Db& db, const QString& user);
// Deletes those drafts' headers and lines, with the log row "读取盘点单草稿".
void deleteDrafts(const Db& db, const QStringList& numbers, const QString& user);

Header load(const Db& db, const QString& number);
QList<Line> loadLines(const Db& db, const QString& number);
// The totals the header row stores (nothing when the sheet has no header row). Throws DbError.
std::optional<Totals> storedTotals(const Db& db, const QString& number);

struct Filters {
    QDate from, to;
    QString warehouse;                          // exact
    QString category, taker, method, summary;   // contained
};
struct Statement {
    QString sql;
    Params params;
};
Statement listQuery(const Filters& f);
// The date-range dialog's pieces. The date column is the day part of 时间, so the whole end day counts.
QString reportDateField();
QString summaryHead();
QString summaryTail();
QString recordHead();

// Print values by name (盘点范围 answers the category box, as the sheet always has); null for others.
QVariant printValue(const QString& name, const Header& h, const Totals& t, const QString& operatorName);

}  // namespace StockTake
