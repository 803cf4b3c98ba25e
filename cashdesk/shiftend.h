#pragma once
// 下班: the end of a cashier's shift. The shift's figures are shown and confirmed; the clock-out,
// the settlement row of 结算表 and the settled marks of exactly the sales that were counted land in
// one transaction; then the settlement ticket is printed or previewed and the program ends.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class Db;

namespace ShiftEnd {

// The 上班时间 of the user's open shift; none when the user has not clocked in.
std::optional<QString> openShift(const Db& db, const QString& user);

// Over the user's valid sales not yet settled, whatever their date or the program that saved them.
struct Figures {
    double sales = 0;     // Σ 实价×数量 of their lines
    double received = 0;  // Σ 付款金额 of the payment rows of the same 单号
    qint64 count = 0;
    QList<qint64> ids;    // 销售记录表.编号 of the sales counted
};
Figures figures(const Db& db, const QString& user);

// The confirmation question with the figures.
QString question(const QString& shiftStart, const Figures& f);

enum class Result { Ok, Changed, Failed };
// Clock-out, the 结算表 row, the settled marks of the counted sales and the log row, all or none.
// Changed (nothing written) when the shift was closed or a counted sale settled meanwhile.
Result settle(const Db& db, const QString& user, const QString& shiftStart, const Figures& f,
              const QDateTime& end, QString* error = nullptr);

// The settlement slip's rows: each counted sale's header joined with its lines (a sale without
// lines gives one row), the header's columns also as "销售记录表.x" and the lines' as
// "销售记录明细表.x", plus 小计 = 实价×数量 of the line.
QList<QVariantMap> slipRows(const Db& db, const QList<qint64>& ids);

// The raw ticket in GBK, each line ended by CR LF.
QByteArray ticketText(const QString& user, const QString& shiftStart, const QDateTime& end, double received);
// Writes the ticket to the receipt printer's port ("USB": one raw job to the default printer).
bool printTicket(const QString& port, const QByteArray& text, QString* error = nullptr);

}  // namespace ShiftEnd

namespace Cash {
class Tform1;
// Fills the checkout window's shift-end hook (Alt+X, 下班交接, the help labels).
void installShiftEnd(Tform1& main);
// 下班
void RzBitBtn3Click(Tform1& main);
}  // namespace Cash
