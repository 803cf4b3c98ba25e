#pragma once
// Transfers between warehouses (调拨单) without the windows: the checks of a save, the save into a
// reserved number, the re-save of a stored transfer, deleting and confirming, the list and report
// statements and the print values. Every action that writes is one transaction, its log row
// included: a transfer lands whole or not at all.
//
// Header 调拨表 and lines 调拨明细表 are joined by 单号 (prefix "DB"). A reserved number is a header
// row whose 件数 is NULL; a save fills it. Stock is never stored: the stock union takes each valid
// line's 调拨数 out of 来源仓库 and into 目标仓库 (common/stock.h).
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Db;
using Params = QVariantMap;

namespace Transfer {

inline const QString kTable = QStringLiteral("调拨表");
inline const QString kLines = QStringLiteral("调拨明细表");
inline const QString kMarker = QStringLiteral("件数");
inline const QString kTemplates = QStringLiteral("调拨单格式");
inline const QString kDefaultTemplate = QStringLiteral("调拨单.fr3");

// One line as the windows hold it. The figures a re-save insists on are QVariant: null = left empty.
struct Line {
    QString category, code, mnemonic, name, spec, unit, barcode, colour, size, batch;
    QString purchaseNo, brand, remark, auxUnit;
    QVariant book;       // 数量: the source's stock when the line was listed
    double moved = 0;    // 调拨数: what the stock union reads
    QVariant price;      // 单价
    QVariant cost, wholesale, member;  // 进价, 批发价, 会员价
    QVariant auxFactor;  // 单位系数
};

struct Header {
    QString number;
    QString date;  // "yyyy-MM-dd"
    QString target, source, reason, handler, note, user;
    bool valid = true;
};

enum class Check {
    Ok,
    NoTarget,       // 目标仓库不能为空!
    NoSource,       // 来源仓库不能为空! (re-save)
    SameWarehouse,  // 目标仓库和来源仓库不能一样!
    NoQuantity, NoCost, NoPrice, NoWholesale, NoMember, NoFactor,  // re-save line checks
};
QString text(Check c);

// The header checks of a new transfer (target, same) or of a re-save (target, source, same).
Check checkHeader(const Header& h, bool resave);
// The re-save's line checks, first line first; `row` gets the refused line.
Check checkLines(const QList<Line>& lines, int* row = nullptr);
// The information shown before the confirmation, line by line: short stock (new transfers only)
// and negative quantities.
QStringList warnings(const QList<Line>& lines, bool stockWarning);
// Σ 调拨数, as the 移动数量 footer.
double movedTotal(const QList<Line>& lines);
// "向[分店]仓库共移动[12]件商品，确认无误吗？"
QString question(const Header& h, const QList<Line>& lines);
QString numberText(double v);

// Whether the number still names an unfilled reservation.
bool stillReserved(const Db& db, const QString& number);

enum class SaveResult { Saved, NumberTaken };
// Fills the reserved header and inserts the lines in order, stamped `time` ("yyyy-MM-dd HH:mm:ss"),
// with the log row "调拨单，单号：…". NumberTaken (nothing written) when the reservation is gone or a
// saved transfer already carries the number. Throws DbError (nothing written).
SaveResult saveNew(const Db& db, const Header& h, const QList<Line>& lines, const QString& user, const QString& time);
// Re-saves a stored transfer: header updated, lines deleted and inserted again in the given order,
// each stamped `time`, the log row "修改调拨单，单号：…". Throws DbError (nothing written).
void resave(const Db& db, const Header& h, const QList<Line>& lines, const QString& user, const QString& time);
// Lines, then the header rows of the number, with the log row "删除调拨单,单号:…". Throws DbError.
void remove(const Db& db, const QString& number, const QString& user);
// Sets 有效 on the header and the lines of the number, with the log row. Throws DbError.
void confirm(const Db& db, const QString& number, const QString& user);

// The stored header (first row of the number) and its lines, newest line first.
Header load(const Db& db, const QString& number);
QList<Line> loadLines(const Db& db, const QString& number);

// 单价 of the newest earlier line of the product to the same target whose 单价 is above 0; null when none.
QVariant lastPrice(const Db& db, const QString& target, const QString& code);

// ---- The list and its reports ---------------------------------------------------------------

struct Filters {
    QDate from, to;
    QString target, source;          // exact
    QString reason, note, handler;   // contained
};
struct Statement {
    QString sql;
    Params params;
};
// Whole 调拨表 rows dated in the period (reservations included), narrowed by every filter not blank.
Statement listQuery(const Filters& f);
// The heads and tails handed to the date-range dialog; withCost: permission 35.
QString lineReportHead(bool withCost);
QString lineReportTail(bool withCost);
QString summaryHead(bool withCost);
QString summaryTail(bool withCost);

// ---- Printing ---------------------------------------------------------------------------------

struct PrintContext {
    QString operatorName, companyName, companyUrl, companyPhone;
    bool entry = true;  // the entry window also answers 记录数, 数量 and 总额
};
// The template's single values by name; null for a name the transfer does not answer.
QVariant printValue(const QString& name, const Header& h, const QList<Line>& lines, const PrintContext& c);

}  // namespace Transfer
