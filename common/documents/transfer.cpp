/*
 * Moves goods between warehouses on paper: it checks a transfer, stores it as one header row plus
 * its lines, reads it back, and builds the list, report and print data. A first save runs through
 * saveNew, which needs a number reserved beforehand; later changes go through resave, and both
 * share one header UPDATE and one line insert. Warehouses, date and validity are copied from the
 * header onto the lines, so a change to them has to reach both tables. The checks and warnings are
 * not called by the saves, so the caller runs them first.
 */
#include "common/documents/transfer.h"

#include "common/db.h"
#include "common/documents/lineinsert.h"
#include "common/oplog.h"
#include "common/utils.h"
#include "platform/numberformat.h"

namespace Transfer {
namespace {

// A zero is not blank: 0 turns into the text "0" and passes, while null, "" and "  " count as left
// empty.
bool blank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
// Keeps an empty figure NULL in the table instead of turning it into 0, so that checkLines can
// still tell "not entered" from "zero" after the line is loaded again.
QVariant money(const QVariant& v) { return blank(v) ? QVariant() : QVariant(DbValue::money(v.toDouble())); }

// Source, target, number, date and validity come from the header and are the same on all lines of
// a transfer; the other values come from the line, apart from the shared `time` and the constant 0
// for 商品ID. Must run inside the caller's transaction, since it opens none itself.
void insertLines(const Db& db, const Header& h, const QList<Line>& lines, const QString& time) {
    LineInsert insert(db, QStringLiteral(
                    "INSERT INTO 调拨明细表(来源仓库,目标仓库,商品ID,商品类别,商品编号,助记码,品名,规格,单位,条码,数量,单号,单价,"
                    "调拨数,进货单号,时间,品牌,备注,日期,进价,批发价,会员价,颜色,尺码,辅助单位,单位系数,有效,批次) "
                    "VALUES(:src,:dst,0,:cat,:code,:zj,:name,:spec,:unit,:bar,:book,:n,:price,:moved,:jh,:time,:brand,:rem,"
                    ":date,:cost,:whole,:member,:colour,:size,:aux,:factor,:valid,:batch)"));
    for (const Line& l : lines)
        insert.run({{"src", h.source}, {"dst", h.target}, {"cat", l.category}, {"code", l.code}, {"zj", l.mnemonic},
                 {"name", l.name}, {"spec", l.spec}, {"unit", l.unit}, {"bar", l.barcode.trimmed()},
                 {"book", money(l.book)}, {"n", h.number}, {"price", money(l.price)},
                 {"moved", DbValue::money(l.moved)}, {"jh", l.purchaseNo}, {"time", time}, {"brand", l.brand},
                 {"rem", l.remark}, {"date", h.date}, {"cost", money(l.cost)}, {"whole", money(l.wholesale)},
                 {"member", money(l.member)}, {"colour", l.colour}, {"size", l.size}, {"aux", l.auxUnit},
                 {"factor", money(l.auxFactor)}, {"valid", DbValue::flag(h.valid)}, {"batch", l.batch}});
}

// The keys have to match the placeholders of kHeaderSet. The total is worked out from the lines
// here, so 件数 agrees with the lines inserted in the same save; with no lines it is 0, not NULL,
// and still ends the reservation.
Params headerParams(const Header& h, const QList<Line>& lines) {
    return {{"date", h.date},     {"dst", h.target},  {"total", DbValue::money(movedTotal(lines))},
            {"reason", h.reason}, {"handler", h.handler}, {"src", h.source},
            {"note", h.note},     {"valid", DbValue::flag(h.valid)}, {"n", h.number}};
}

// The row is found by 单号 alone, so each header row carrying that number would be overwritten. 操作员
// is not in the list: Header::user is read by load but not written back here.
const QString kHeaderSet = QStringLiteral(
    "UPDATE 调拨表 SET 日期=:date, 目标仓库=:dst, 件数=:total, 调拨原因=:reason, 经手人=:handler, 来源仓库=:src, "
    "附加说明=:note, 有效=:valid WHERE 单号=:n");

}  // namespace

QString text(Check c) {
    switch (c) {
    case Check::Ok: return {};
    case Check::NoTarget: return QStringLiteral("目标仓库不能为空!");
    case Check::NoSource: return QStringLiteral("来源仓库不能为空!");
    case Check::SameWarehouse: return QStringLiteral("目标仓库和来源仓库不能一样!");
    case Check::NoQuantity: return QStringLiteral("数量不能为空！");
    case Check::NoCost: return QStringLiteral("进价不能为空！");
    case Check::NoPrice: return QStringLiteral("单价不能为空！");
    case Check::NoWholesale: return QStringLiteral("批发价不能为空！");
    case Check::NoMember: return QStringLiteral("会员价不能为空！");
    case Check::NoFactor: return QStringLiteral("单位系数不能为空！");
    }
    // Reached only by a value outside the enumeration; the switch has no default, which lets a
    // compiler warn when a new Check lacks its text.
    return {};
}

// The target is tested before the comparison, so two empty names give NoTarget and not
// SameWarehouse. An empty source is refused only on a re-save; a new transfer with a target and no
// source passes.
Check checkHeader(const Header& h, bool resave) {
    if (h.target.trimmed().isEmpty()) return Check::NoTarget;
    if (resave && h.source.trimmed().isEmpty()) return Check::NoSource;
    if (h.target == h.source) return Check::SameWarehouse;
    return Check::Ok;
}

// Stops at the first refused line, and within it at the first empty figure in the order below: a
// line lacking both 进价 and 单价 reports NoCost. `row` is zero-based and is left untouched when all
// lines pass.
Check checkLines(const QList<Line>& lines, int* row) {
    for (int i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        Check c = blank(l.book)        ? Check::NoQuantity
                  : blank(l.cost)      ? Check::NoCost
                  : blank(l.price)     ? Check::NoPrice
                  : blank(l.wholesale) ? Check::NoWholesale
                  : blank(l.member)    ? Check::NoMember
                  : blank(l.auxFactor) ? Check::NoFactor
                                       : Check::Ok;
        if (c != Check::Ok) {
            if (row) *row = i;
            return c;
        }
    }
    return Check::Ok;
}

// Only gathers texts and refuses nothing; the caller decides whether to go on. One line can add a
// text for each test.
QStringList warnings(const QList<Line>& lines, bool stockWarning) {
    QStringList out;
    for (const Line& l : lines) {
        // An empty 数量 reads as 0 here, so moving 1 of such a line already warns. Moving exactly
        // the stock, say 5 of 5, does not.
        if (stockWarning && l.book.toDouble() < l.moved)
            out << QStringLiteral("注意：") + l.name + QStringLiteral(" 的移动数量大于库存数，这样操作会导致负数。");
        if (l.moved < 0) out << QStringLiteral("商品的移动数量不能是负数。!");
    }
    return out;
}

// DbValue::money is applied once, to the finished sum. The header's 件数, the confirmation question
// and the printed 数量 all take their figure from here, so they agree for the same lines.
double movedTotal(const QList<Line>& lines) {
    double t = 0;
    for (const Line& l : lines) t += l.moved;
    return DbValue::money(t);
}

QString numberText(double v) { return NumberFormat::trimmed(v, 4); }

QString question(const Header& h, const QList<Line>& lines) {
    return QStringLiteral("向[") + h.target + QStringLiteral("]仓库共移动[") + numberText(movedTotal(lines)) +
           QStringLiteral("]件商品，确认无误吗？");
}

// False both for a number that has no header row and for one whose only rows are already filled.
bool stillReserved(const Db& db, const QString& number) {
    return db.exists(QStringLiteral("SELECT 1 FROM 调拨表 WHERE 单号 = :n AND 件数 IS NULL"), {{"n", number}});
}

// The reservation has to be tested before the header UPDATE, because that UPDATE fills 件数 and the
// number would no longer look reserved. A refusal returns before the first write, leaving nothing
// to undo.
SaveResult saveNew(const Db& db, const Header& h, const QList<Line>& lines, const QString& user, const QString& time) {
    Db::Transaction tx(db);
    // A number a saved transfer carries would join two headers to one set of lines.
    if (!stillReserved(db, h.number) ||
        db.exists(QStringLiteral("SELECT 1 FROM 调拨表 WHERE 单号 = :n AND 件数 IS NOT NULL"), {{"n", h.number}}))
        return SaveResult::NumberTaken;
    db.exec(kHeaderSet, headerParams(h, lines));
    insertLines(db, h, lines, time);
    LogRow(db, user, QStringLiteral("调拨单，单号：") + h.number);
    tx.commit();
    return SaveResult::Saved;
}

// Replacing the lines wholesale avoids matching old lines to edited ones: changed, dropped and
// added lines are handled alike. No reservation is tested, as a stored transfer has its 件数 filled
// already.
void resave(const Db& db, const Header& h, const QList<Line>& lines, const QString& user, const QString& time) {
    Db::Transaction tx(db);
    db.exec(kHeaderSet, headerParams(h, lines));
    // Has to come before the insert: it deletes by 单号 and would otherwise take the new lines as
    // well.
    db.exec(QStringLiteral("DELETE FROM 调拨明细表 WHERE 单号 = :n"), {{"n", h.number}});
    insertLines(db, h, lines, time);
    LogRow(db, user, QStringLiteral("修改调拨单，单号：") + h.number);
    tx.commit();
}

// Works by number only, so it removes a reservation as well as a filled transfer, and the log
// entry is made even when no row matches.
void remove(const Db& db, const QString& number, const QString& user) {
    Db::Transaction tx(db);
    LogRow(db, user, QStringLiteral("删除调拨单,单号:") + number);
    db.exec(QStringLiteral("DELETE FROM 调拨明细表 WHERE 单号 = :n"), {{"n", number}});
    db.exec(QStringLiteral("DELETE FROM 调拨表 WHERE 单号 = :n"), {{"n", number}});
    tx.commit();
}

void confirm(const Db& db, const QString& number, const QString& user) {
    Db::Transaction tx(db);
    // Both tables need the flag: load reads the header's 有效, while the stock union goes by the one
    // on the lines. Setting only the header would show a valid transfer that moves no stock.
    db.exec(QStringLiteral("UPDATE 调拨表 SET 有效 = :v WHERE 单号 = :n"), {{"v", DbValue::flag(true)}, {"n", number}});
    db.exec(QStringLiteral("UPDATE 调拨明细表 SET 有效 = :v WHERE 单号 = :n"), {{"v", DbValue::flag(true)}, {"n", number}});
    LogRow(db, user, QStringLiteral("调拨单确认为有效，单号：") + number);
    tx.commit();
}

Header load(const Db& db, const QString& number) {
    Header h;
    const QList<Row> r = db.rows(QStringLiteral("SELECT * FROM 调拨表 WHERE 单号 = :n ORDER BY 编号 LIMIT 1"), {{"n", number}});
    // An unknown number gives a default Header, recognisable by its empty `number`; its `valid` is
    // true, so that flag says nothing about whether a row was found.
    if (r.isEmpty()) return h;
    const Row& x = r.first();
    auto s = [&](const char* c) { return x.value(QString::fromUtf8(c)).toString(); };
    h.number = number;
    // Keeps the day part only: "2024-05-31 08:15:00" becomes "2024-05-31".
    h.date = s("日期").left(10);
    h.target = s("目标仓库");
    h.source = s("来源仓库");
    h.reason = s("调拨原因");
    h.handler = s("经手人");
    h.note = s("附加说明");
    h.user = s("操作员");
    h.valid = DbValue::isSet(x.value(QStringLiteral("有效")));
    return h;
}

QList<Line> loadLines(const Db& db, const QString& number) {
    QList<Line> out;
    for (const Row& r : db.rows(QStringLiteral("SELECT * FROM 调拨明细表 WHERE 单号 = :n ORDER BY 编号 DESC"), {{"n", number}})) {
        auto s = [&](const char* c) { return r.value(QString::fromUtf8(c)).toString(); };
        auto v = [&](const char* c) { return r.value(QString::fromUtf8(c)); };
        Line l;
        l.category = s("商品类别");
        l.code = s("商品编号");
        l.mnemonic = s("助记码");
        l.name = s("品名");
        l.spec = s("规格").trimmed();
        l.unit = s("单位");
        l.barcode = s("条码");
        l.colour = s("颜色");
        l.size = s("尺码");
        l.batch = s("批次");
        l.purchaseNo = s("进货单号");
        l.brand = s("品牌");
        l.remark = s("备注");
        l.auxUnit = s("辅助单位");
        l.book = v("数量");
        l.moved = v("调拨数").toDouble();
        l.price = v("单价");
        l.cost = v("进价");
        l.wholesale = v("批发价");
        l.member = v("会员价");
        l.auxFactor = v("单位系数");
        out << l;
    }
    return out;
}

// Neither the source warehouse nor 有效 is part of the condition, so lines from other sources and of
// transfers not yet confirmed count too.
QVariant lastPrice(const Db& db, const QString& target, const QString& code) {
    return db.scalar(QStringLiteral("SELECT 单价 FROM 调拨明细表 WHERE 目标仓库 = :t AND 单价 > 0 AND 商品编号 = :c "
                                    "ORDER BY 编号 DESC LIMIT 1"),
                     {{"t", target}, {"c", code}});
}

Statement listQuery(const Filters& f) {
    Statement s;
    s.sql = QStringLiteral("SELECT * FROM 调拨表 WHERE 日期 >= :d1 AND 日期 <= :d2");
    // Dates are compared as text. The end gets the last second of its day, so a 日期 with a time,
    // such as "2024-05-31 08:15:00", still falls within a period ending on 2024-05-31.
    s.params = {{":d1", f.from.toString(QStringLiteral("yyyy-MM-dd"))},
                {":d2", f.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")}};
    // Column and parameter names are literals from the calls below, and the user's text is only
    // ever bound. A target of "分店" appends " AND 目标仓库 = :dst"; a blank one adds nothing. The value
    // is bound untrimmed.
    auto equal = [&](const QString& column, const QString& value, const char* name) {
        if (value.trimmed().isEmpty()) return;
        s.sql += QStringLiteral(" AND ") + column + QStringLiteral(" = :") + QString::fromLatin1(name);
        s.params.insert(QStringLiteral(":") + QString::fromLatin1(name), value);
    };
    // Unlike `equal`, this binds the trimmed text. The ESCAPE clause names the backslash as the
    // character that makes a following % or _ literal in the pattern.
    auto contains = [&](const QString& column, const QString& value, const char* name) {
        if (value.trimmed().isEmpty()) return;
        s.sql += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE :") + QString::fromLatin1(name) +
                 QStringLiteral(" ESCAPE '\\'");
        s.params.insert(QStringLiteral(":") + QString::fromLatin1(name), likeContains(value.trimmed()));
    };
    equal(QStringLiteral("目标仓库"), f.target, "dst");
    equal(QStringLiteral("来源仓库"), f.source, "src");
    contains(QStringLiteral("调拨原因"), f.reason, "reason");
    contains(QStringLiteral("附加说明"), f.note, "note");
    contains(QStringLiteral("经手人"), f.handler, "handler");
    s.sql += QStringLiteral(" ORDER BY 编号");
    return s;
}

// Ends in "where " because the caller appends a condition and then lineReportTail. Pass the same
// withCost to both: the plain columns selected here are the ones the tail groups by, so a column
// added to one belongs in the other. 调拨原因 is fetched by a subquery because it is stored on the
// header only.
QString lineReportHead(bool withCost) {
    return withCost
               ? QStringLiteral("select 单号,目标仓库,来源仓库,商品编号,品名,规格,单位,品牌,颜色,尺码,批次,单价,进价,调拨数,"
                                "sum(调拨数*单价) as 单价小计,sum(调拨数*进价) as 进价小计,(select 调拨原因 from 调拨表 where "
                                "调拨表.单号=调拨明细表.单号) as 调拨原因 from 调拨明细表   where ")
               : QStringLiteral("select 单号,目标仓库,来源仓库,商品编号,品名,规格,单位,品牌,颜色,尺码,批次,单价,调拨数,"
                                "sum(调拨数*单价) as 单价小计,(select 调拨原因 from 调拨表 where 调拨表.单号=调拨明细表.单号) "
                                "as 调拨原因 from 调拨明细表   where ");
}

QString lineReportTail(bool withCost) {
    return withCost ? QStringLiteral(" group by 单号,目标仓库,来源仓库,商品编号,品名,规格,单位,品牌,颜色,尺码,批次,单价,进价,调拨数")
                    : QStringLiteral(" group by 单号,目标仓库,来源仓库,商品编号,品名,规格,单位,品牌,颜色,尺码,批次,单价,调拨数");
}

// With cost, 进价 is also a grouping key, so a product can take several rows: 5 moved at 2 and 3
// moved at 4 give subtotals of 10 and 12. Without cost the same lines form one row of 8. Pair it
// with summaryTail under the same withCost.
QString summaryHead(bool withCost) {
    return withCost ? QStringLiteral("select 目标仓库,来源仓库,商品编号,品名,规格,单位,进价,sum(调拨数) as 调拨总数,"
                                     "sum(调拨数*进价) as 进价小计 from 调拨明细表  where ")
                    : QStringLiteral("select 目标仓库,来源仓库,商品编号,品名,规格,单位,sum(调拨数) as 调拨总数 from 调拨明细表  where ");
}

QString summaryTail(bool withCost) {
    return withCost ? QStringLiteral(" group by 目标仓库,来源仓库,商品编号,品名,规格,单位,进价")
                    : QStringLiteral(" group by 目标仓库,来源仓库,商品编号,品名,规格,单位");
}

// The amount is summed up front because both 大写金额 and 总额 need it: 2 at 3.5 and 1 at 4 give 11. A
// line with an empty price adds 0.
QVariant printValue(const QString& name, const Header& h, const QList<Line>& lines, const PrintContext& c) {
    double amount = 0;
    for (const Line& l : lines) amount += l.moved * l.price.toDouble();
    amount = DbValue::money(amount);
    if (name == QStringLiteral("单号")) return h.number;
    if (name == QStringLiteral("日期")) return h.date;
    if (name == QStringLiteral("大写金额")) return MaxtoMin(amount);
    if (name == QStringLiteral("目标仓库")) return h.target;
    if (name == QStringLiteral("来源仓库")) return h.source;
    if (name == QStringLiteral("操作员")) return c.operatorName;
    if (name == QStringLiteral("经手人")) return h.handler;
    if (name == QStringLiteral("调拨原因")) return h.reason;
    if (name == QStringLiteral("附加说明")) return h.note;
    if (name == QStringLiteral("公司名称")) return c.companyName;
    if (name == QStringLiteral("公司地址")) return c.companyUrl;
    if (name == QStringLiteral("公司电话")) return c.companyPhone;
    if (name == QStringLiteral("公司备注")) return QStringLiteral("无");
    // The names below are answered only when `entry` is set; otherwise they come back null like an
    // unknown name. A value meant for both kinds of printing has to be placed above this line.
    if (!c.entry) return {};
    if (name == QStringLiteral("记录数")) return int(lines.size());
    if (name == QStringLiteral("数量")) return movedTotal(lines);
    if (name == QStringLiteral("总额")) return amount;
    return {};
}

}  // namespace Transfer
