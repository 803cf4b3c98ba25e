/*
 * Closes a cashier's shift, from the figures of the unsettled sales to the printed slip. The click
 * handler at the end drives the rest: it finds the open shift, gathers the figures, asks for
 * confirmation, settles in one transaction and then prints or previews. One figures object runs
 * through all these steps, so the amounts confirmed, the amounts stored and the sales marked
 * belong together. Database errors before and during settlement stop the process with a message,
 * while trouble after the commit no longer undoes anything.
 */
#include "cashdesk/shiftend.h"

#include <QFile>

#include "cashdesk/cart.h"
#include "cashdesk/mainform.h"
#include "cashdesk/receipts.h"
#include "common/oplog.h"
#include "common/db.h"
#include "common/devices.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/report.h"

namespace ShiftEnd {

namespace {
double money(double v) { return DbValue::money(v); }
QString plain(double v) { return CartTable::plain(v); }
}  // namespace

// A row of 上班表 without 下班时间 is an open shift. If the user has several, the one with the lowest 编号
// supplies the start time, whereas settle closes all of them at once.
std::optional<QString> openShift(const Db& db, const QString& user) {
    const QList<Row> rows =
        db.rows(QStringLiteral("select 上班时间 from 上班表 where 操作员=:u and 下班时间 is null order by 编号"),
                {{QStringLiteral("u"), user}});
    if (rows.isEmpty()) return std::nullopt;
    return rows.first().value(QStringLiteral("上班时间")).toString();
}

Figures figures(const Db& db, const QString& user) {
    Figures f;
    const QList<Row> rows = db.rows(
        QStringLiteral("select h.编号 as id,"
                       "(select sum(d.实价*d.数量) from 销售记录明细表 d where d.单号=h.单号) as s,"
                       "(select sum(p.付款金额) from 客户余额明细账 p where p.单号=h.单号) as r "
                       "from 销售记录表 h where h.操作员=:u and h.有效<>0 and coalesce(h.已结算,0)=0 order by h.编号"),
        {{QStringLiteral("u"), user}});
    for (const Row& r : rows) {
        f.ids << r.value(QStringLiteral("id")).toLongLong();
        f.sales += r.value(QStringLiteral("s")).toDouble();
        f.received += r.value(QStringLiteral("r")).toDouble();
    }
    f.count = f.ids.size();
    // Money conversion happens once on the finished sum, not per sale, so conversion differences
    // cannot add up over a long shift.
    f.sales = money(f.sales);
    f.received = money(f.received);
    return f;
}

QString question(const QString& shiftStart, const Figures& f) {
    return QStringLiteral("确定现在下班登记吗？软件将保存下班时间并登记。") + QChar(13) + QStringLiteral("上班时间为：") +
           shiftStart + QChar(13) + QStringLiteral("本次当班销售总额为：") + plain(f.sales) +
           QStringLiteral("元,收款总额:") + plain(f.received) + QStringLiteral("元，单数：") + QString::number(f.count) +
           QStringLiteral("单");
}

// Both Changed returns and the error path leave before commit, so neither the clock-out nor the
// settlement row is kept without the marks on the sales. The caller must pass the figures it
// showed to the cashier, not freshly read ones.
Result settle(const Db& db, const QString& user, const QString& shiftStart, const Figures& f, const QDateTime& end,
              QString* error) {
    try {
        Db::Transaction t(db);
        const QString endText = Clock::timeText(end);
        // The condition on 下班时间 makes this the check as well as the write. If the shift was closed
        // while the question was on screen, no row matches and nothing further is attempted.
        if (db.update(QStringLiteral("update 上班表 set 下班时间=:str1 where 操作员=:u and 下班时间 is null"),
                      {{QStringLiteral("str1"), endText}, {QStringLiteral("u"), user}}) == 0)
            return Result::Changed;
        // 总额 takes the received amount, not the sales amount; the sales sum appears only in the
        // question.
        db.exec(QStringLiteral("insert into 结算表(时间,结算员,起时,止时,收费次数,总额) "
                               "values(:str1,:str2,:str3,:str4,:str5,:str6)"),
                {{QStringLiteral("str1"), Clock::dateText(end.date())},
                 {QStringLiteral("str2"), user},
                 {QStringLiteral("str3"), shiftStart},
                 {QStringLiteral("str4"), endText},
                 {QStringLiteral("str5"), f.count},
                 {QStringLiteral("str6"), money(f.received)}});
        // Exactly the sales this row counted: one saved meanwhile waits for the next shift, and one
        // settled elsewhere meanwhile would be counted twice.
        for (qint64 id : f.ids)
            if (db.update(QStringLiteral("update 销售记录表 set 已结算=-1 where 编号=:id and 有效<>0 and "
                                         "coalesce(已结算,0)=0"),
                          {{QStringLiteral("id"), id}}) != 1)
                return Result::Changed;
        // The log row is written before the commit, so it exists exactly when the settlement does.
        LogRow(db, user, QStringLiteral("下班登记"), endText);
        t.commit();
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return Result::Failed;
    }
    return Result::Ok;
}

// Reads the sales by id instead of by their unsettled state, because settle has already marked
// them by the time the slip is built. An id whose header is gone is skipped.
QList<QVariantMap> slipRows(const Db& db, const QList<qint64>& ids) {
    QList<QVariantMap> out;
    for (qint64 id : ids) {
        const QList<Row> heads =
            db.rows(QStringLiteral("select * from 销售记录表 where 编号=:id"), {{QStringLiteral("id"), id}});
        if (heads.isEmpty()) continue;
        const Row& h = heads.first();
        QVariantMap base;
        for (auto it = h.cbegin(); it != h.cend(); ++it) {
            base.insert(it.key(), it.value());
            // The prefixed copy keeps header values reachable. Both tables have 编号 and 单号, and the
            // line's values overwrite the plain keys further down, so afterwards 编号 is the line's
            // and 销售记录表.编号 still the header's.
            base.insert(QStringLiteral("销售记录表.") + it.key(), it.value());
        }
        const QList<Row> lines = db.rows(QStringLiteral("select * from 销售记录明细表 where 单号=:n order by 编号"),
                                         {{QStringLiteral("n"), h.value(QStringLiteral("单号"))}});
        // This single row carries header columns only, without 小计.
        if (lines.isEmpty()) out << base;
        for (const Row& l : lines) {
            QVariantMap row = base;
            for (auto it = l.cbegin(); it != l.cend(); ++it) {
                row.insert(it.key(), it.value());
                row.insert(QStringLiteral("销售记录明细表.") + it.key(), it.value());
            }
            // With 实价 2.5 and 数量 3 the line gets 7.5.
            row.insert(QStringLiteral("小计"),
                       money(l.value(QStringLiteral("实价")).toDouble() * l.value(QStringLiteral("数量")).toDouble()));
            out << row;
        }
    }
    return out;
}

// The amount after 总额 is the received total, the same figure that settle stores. 实收总额 and the
// signature line are printed without a value.
QByteArray ticketText(const QString& user, const QString& shiftStart, const QDateTime& end, double received) {
    const QStringList lines = {QStringLiteral("  "),
                               QStringLiteral("下班结算小票"),
                               QStringLiteral("  "),
                               QStringLiteral("结算时间：") + Clock::dateText(end.date()),
                               QStringLiteral("结 算 员：") + user,
                               QStringLiteral("上班时间：") + shiftStart,
                               QStringLiteral("下班时间：") + Clock::timeText(end),
                               QStringLiteral("总    额：") + plain(received),
                               QStringLiteral("实收总额：  "),
                               QStringLiteral("签    名：  "),
                               QStringLiteral("  "),
                               QStringLiteral("  "),
                               QStringLiteral("  ")};
    QByteArray out;
    for (const QString& l : lines) out += Gbk::encode(l) + "\r\n";
    return out;
}

// Any port other than USB is resolved to a device path and opened as a file. An empty path means
// the port name is not usable, and it is refused before anything is opened.
bool printTicket(const QString& port, const QByteArray& text, QString* error) {
    if (port == QLatin1String("USB")) return Devices::writeToPrinter(Devices::defaultPrinterName(), text, error);
    const QString path = Devices::devicePath(port);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("小票打印机端口“%1”无效。").arg(port);
        return false;
    }
    QFile f(path);
    if (!Devices::openPort(f, error)) return false;
    // A partial write counts as failure too, since write returns the number of bytes taken, or -1
    // on error.
    if (f.write(text) != text.size()) {
        if (error) *error = Devices::writeError(f);
        return false;
    }
    return true;
}

}  // namespace ShiftEnd

namespace Cash {

void RzBitBtn3Click(Tform1& main) {
    const CashState& s = main.state();
    const Db& db = Db::main();
    std::optional<QString> start;
    ShiftEnd::Figures f;
    try {
        start = ShiftEnd::openShift(db, s.CurrentUser);
        if (!start) {
            Msg::info(QStringLiteral("您还没有进行上班登记，无法执行下班操作。"));
            return;
        }
        f = ShiftEnd::figures(db, s.CurrentUser);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取当班数据出错。\n") + e.message());
        return;
    }
    if (!Msg::yes(ShiftEnd::question(*start, f))) return;
    // The end time is taken once, after the confirmation, and reused for the database, the slip
    // and the ticket, so all three show the same moment.
    const QDateTime end = Clock::now();
    QString why;
    switch (ShiftEnd::settle(db, s.CurrentUser, *start, f, end, &why)) {
    case ShiftEnd::Result::Changed:
        Msg::info(QStringLiteral("当班数据已被改变，本次下班登记没有保存，请重新下班。"));
        return;
    case ShiftEnd::Result::Failed:
        Msg::error(QStringLiteral("下班登记失败，本次下班登记没有保存。\n") + why);
        return;
    case ShiftEnd::Result::Ok: break;
    }
    if (s.OptPosNoPrinting) {
        Msg::info(QStringLiteral("下班登记完成，点击确定关闭软件。"));
    } else if (Msg::yes(QStringLiteral("下班登记完成，选[是]则打印或导出结算明细小票。"))) {
        if (s.OptDefaultPrinter) {
            // The sales are settled already: the slip reads exactly the ones this settlement counted.
            Report::Document doc = Report::Document::open(QStringLiteral("其他格式"), s.SettlementSlipTemplate);
            try {
                // A failed read is reported but does not end the handler: the preview still opens,
                // without these rows, and the window closes afterwards because the settlement is
                // already committed.
                doc.setRows(ShiftEnd::slipRows(db, f.ids));
            } catch (const DbError& e) {
                Msg::error(QStringLiteral("读取结算明细出错。\n") + e.message());
            }
            ReceiptValues v = receiptValues(main);
            v.shiftStart = *start;
            v.shiftCount = f.count;
            v.now = Clock::timeText(end);
            // The lambda holds its own copy of v, so the shift fields must be filled in before
            // this line.
            doc.setVariables([v](const QString& name) { return receiptValue(v, name); });
            doc.preview(&main);
        } else {
            QString trouble;
            if (!ShiftEnd::printTicket(s.ReceiptPrinterPort, ShiftEnd::ticketText(s.CurrentUser, *start, end, f.received),
                                       &trouble)) {
                // The settlement stands: its sales are settled and never counted again.
                Msg::info(QStringLiteral("端口错误，无法打印小票!"));
                // Returning here skips the close below, so the checkout window stays open. Another
                // click then finds no open shift and stops at the first message.
                main.AddLog(QStringLiteral("收银台,结算小票没有打印,") + trouble);
                return;
            }
        }
    }
    // Tag is set first because close() delivers the close event before it returns.
    main.state().Tag = 1;
    main.close();
}

void installShiftEnd(Tform1& main) {
    Tform1* m = &main;
    main.shiftEnd = [m] { RzBitBtn3Click(*m); };
}

}  // namespace Cash
