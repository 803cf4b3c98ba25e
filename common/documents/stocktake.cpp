/*
 * Stores stock-take sheets as a header row in 盘点记录表 and lines in 盘点明细记录表, joined by 单号. A number
 * starts as a reserved header whose 盘盈总额 is NULL; save fills that row and adds the lines, as a
 * draft or a valid sheet, and resave later replaces the contents. drafts reads unfinished sheets
 * back and deleteDrafts clears them. lineFrom and insertLines are the two ends of the line
 * mapping, so a change of columns in one usually concerns the other. The writing functions each
 * work in one transaction that ends with commit.
 */
#include "common/documents/stocktake.h"

#include <QDateTime>
#include <cmath>

#include "common/db.h"
#include "common/documents/lineinsert.h"
#include "common/oplog.h"
#include "common/settings.h"
#include "common/utils.h"

namespace StockTake {
namespace {

// The fixed-width form sorts as text in time order, and its first ten characters are the date,
// which reportDateField relies on.
QString timeText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Writes the lines of one sheet inside the caller's transaction. Date, number, warehouse and 盘点类别
// come from the header, so they are the same on every line; the differences are computed here and
// not taken from the caller.
void insertLines(const Db& db, const Header& h, const QList<Line>& lines, bool valid, const QDateTime& now,
                 bool keepTimes) {
    // The lines are stamped a little before the header (0.005 day), as the sheets always have been.
    const QString stamp = timeText(now.addSecs(-432));
    // One statement serves all lines, so each placeholder needs its key in the run call below.
    // 商品ID is the fixed 0 in the values.
    LineInsert insert(db, QStringLiteral(
                    "INSERT INTO 盘点明细记录表(日期,单号,商品编号,品名,规格,单位,帐面数,盘点数,数量差,盘点备注,进价,进价差,"
                    "商品ID,商品类别,助记码,仓库,品牌,备注,条码,盘点类别,c1,c2,c3,c4,c5,单价,颜色,尺码,辅助单位,单位系数,"
                    "批次,有效,时间) VALUES(:date,:n,:code,:name,:spec,:unit,:book,:counted,:diff,:note,:cost,:cdiff,0,"
                    ":cat,:zj,:wh,:brand,:rem,:bar,:kind,:c1,:c2,:c3,:c4,:c5,:price,:colour,:size,:aux,:factor,:batch,"
                    ":valid,:time)"));
    for (const Line& l : lines) {
        // With keepTimes a line keeps its own time, and a line without one gets now. Without
        // keepTimes all lines get the earlier stamp, even those that carry a time.
        const QString time = keepTimes && !l.time.isEmpty() ? l.time : (keepTimes ? timeText(now) : stamp);
        insert.run({{"date", h.date}, {"n", h.number}, {"code", l.code}, {"name", l.name}, {"spec", l.spec},
                 {"unit", l.unit}, {"book", DbValue::money(l.book)}, {"counted", DbValue::money(l.counted)},
                 {"diff", l.difference()}, {"note", l.note}, {"cost", DbValue::money(l.cost)},
                 {"cdiff", l.costDifference()}, {"cat", l.category}, {"zj", l.mnemonic}, {"wh", h.warehouse},
                 {"brand", l.brand}, {"rem", l.remark}, {"bar", l.barcode}, {"kind", h.category},
                 {"c1", l.parts[0]}, {"c2", l.parts[1]}, {"c3", l.parts[2]}, {"c4", l.parts[3]}, {"c5", l.parts[4]},
                 {"price", DbValue::money(l.price)}, {"colour", l.colour}, {"size", l.size}, {"aux", l.auxUnit},
                 {"factor", l.auxFactor.isNull() || l.auxFactor.toString().trimmed().isEmpty() ? QVariant()
                                                                                                : QVariant(l.auxFactor.toDouble())},
                 {"batch", l.batch}, {"valid", DbValue::flag(valid)}, {"time", time}});
    }
}

// The keys must match the placeholders of kHeaderSet plus the :n of the WHERE clause its users
// append; save adds :valid itself.
Params headerParams(const Header& h, const Totals& t, const QDateTime& now) {
    return {{"date", h.date},        {"taker", h.taker},           {"wh", h.warehouse},
            {"method", h.method},    {"cat", h.category},          {"lq", DbValue::money(t.lossQty)},
            {"la", DbValue::money(t.lossAmount)}, {"sum", h.summary}, {"gq", DbValue::money(t.gainQty)},
            {"ga", DbValue::money(t.gainAmount)}, {"time", timeText(now)}, {"n", h.number}};
}

// Has no WHERE clause, so each user must append one or the update would hit every sheet. 操作员 is
// not among the columns and keeps its stored value. Writing 盘盈总额 is what ends the reserved state
// that stillReserved looks for.
const QString kHeaderSet = QStringLiteral(
    "UPDATE 盘点记录表 SET 盘点日期=:date, 盘点人员=:taker, 盘点仓库=:wh, 盘点方法=:method, 盘点类别=:cat, "
    "损失总量=:lq, 损失总额=:la, 盘点概况=:sum, 盘盈总量=:gq, 盘盈总额=:ga, 时间=:time");

// A NULL column reads as empty text or 0. The stored 数量差 and 进价差 are not read, since Line derives
// both from the counts and the cost.
Line lineFrom(const Row& r) {
    auto s = [&](const char* c) { return r.value(QString::fromUtf8(c)).toString(); };
    auto d = [&](const char* c) { return r.value(QString::fromUtf8(c)).toDouble(); };
    Line l;
    l.code = s("商品编号");
    l.name = s("品名");
    l.spec = s("规格");
    l.unit = s("单位");
    l.note = s("盘点备注");
    l.category = s("商品类别");
    l.mnemonic = s("助记码");
    l.brand = s("品牌");
    l.remark = s("备注");
    l.barcode = s("条码");
    l.colour = s("颜色");
    l.size = s("尺码");
    l.batch = s("批次");
    l.auxUnit = s("辅助单位");
    l.purchaseNo = s("进货单号");
    l.book = d("帐面数");
    l.counted = d("盘点数");
    l.cost = d("进价");
    l.price = d("单价");
    const char* parts[] = {"c1", "c2", "c3", "c4", "c5"};
    for (int i = 0; i < 5; ++i) l.parts[i] = d(parts[i]);
    // Kept as the raw QVariant so that a missing factor stays different from 0 when insertLines
    // writes it back.
    l.auxFactor = r.value(QStringLiteral("单位系数"));
    l.time = s("时间");
    return l;
}

}  // namespace

// Counted minus book, so a shortage is negative: 9.5 counted against 10 gives -0.5.
double Line::difference() const { return DbValue::money(counted - book); }
// Multiplies the unrounded difference and rounds once at the end; -0.5 at a cost of 12 gives -6.
double Line::costDifference() const { return DbValue::money((counted - book) * cost); }

// Losses stay negative in the sums. A line with book 10, counted 8 and cost 5 adds -2 and -10 to
// the loss; one with book 3, counted 4 and cost 7 adds 1 and 7 to the gain. A zero difference
// lands in the gain branch and adds nothing.
Totals totals(const QList<Line>& lines) {
    Totals t;
    for (const Line& l : lines) {
        // The exact difference decides: −0.5 is a loss of 0.5, not a gain.
        if (l.difference() < 0) {
            t.lossQty += l.difference();
            t.lossAmount += l.costDifference();
        } else {
            t.gainQty += l.difference();
            t.gainAmount += l.costDifference();
        }
    }
    // Rounds the sums again to drop what repeated addition of doubles leaves behind. The values
    // are positional, so they must follow the field order of Totals.
    t = {DbValue::money(t.gainQty), DbValue::money(t.gainAmount), DbValue::money(t.lossQty), DbValue::money(t.lossAmount)};
    return t;
}

// NoLines and Ok both give an empty text, so a caller has to look at the Check itself to tell them
// apart.
QString text(Check c) {
    switch (c) {
    case Check::NoWarehouse: return QStringLiteral("盘点仓库不能为空!");
    case Check::NoTaker: return QStringLiteral("盘点人员不能为空!");
    default: return {};
    }
}

// Reports only the first problem, in the order warehouse, taker, lines. The contents of the lines
// are not examined.
Check check(const Header& h, const QList<Line>& lines) {
    if (h.warehouse.trimmed().isEmpty()) return Check::NoWarehouse;
    if (h.taker.trimmed().isEmpty()) return Check::NoTaker;
    if (lines.isEmpty()) return Check::NoLines;
    return Check::Ok;
}

// False both when the number has no header row and when its header already carries totals.
bool stillReserved(const Db& db, const QString& number) {
    return db.exists(QStringLiteral("SELECT 1 FROM 盘点记录表 WHERE 单号 = :n AND 盘盈总额 IS NULL"), {{"n", number}});
}

// Turns a reserved number into a stored sheet. The caller must have reserved h.number first, since
// this function only updates the header and never inserts one.
SaveResult save(const Db& db, const Header& h, const QList<Line>& lines, bool draft, const QString& user,
                const QDateTime& now) {
    Db::Transaction tx(db);
    // Both tests are needed: one number could have a reserved row and a filled one, and the update
    // below goes by 单号 alone and would overwrite the two. The return comes before any write.
    if (!stillReserved(db, h.number) ||
        db.exists(QStringLiteral("SELECT 1 FROM 盘点记录表 WHERE 单号 = :n AND 盘盈总额 IS NOT NULL"), {{"n", h.number}}))
        return SaveResult::NumberTaken;
    Settings::write(db, QStringLiteral("盘点时间"), timeText(now));
    Params p = headerParams(h, totals(lines), now);
    // Header and lines get the same 有效 value; drafts and deleteDrafts look for 0 in both tables.
    p.insert(QStringLiteral("valid"), DbValue::flag(!draft));
    db.exec(kHeaderSet + QStringLiteral(", 有效=:valid WHERE 单号=:n"), p);
    insertLines(db, h, lines, !draft, now, false);
    LogRow(db, user, (draft ? QStringLiteral("盘点单草稿保存，单号：") : QStringLiteral("盘点单录入，单号：")) + h.number);
    tx.commit();
    return SaveResult::Saved;
}

// Replaces a sheet that already has its header row. The lines passed must be the full set, because
// the stored ones are deleted first. The header's 有效 is left as it is, while the new lines are
// written as valid.
void resave(const Db& db, const Header& h, const QList<Line>& lines, const QString& user, const QDateTime& now) {
    Db::Transaction tx(db);
    db.exec(kHeaderSet + QStringLiteral(" WHERE 单号=:n"), headerParams(h, totals(lines), now));
    db.exec(QStringLiteral("DELETE FROM 盘点明细记录表 WHERE 单号 = :n"), {{"n", h.number}});
    // keepTimes is on, so lines loaded by loadLines keep the time they were first stored with.
    insertLines(db, h, lines, true, now, true);
    LogRow(db, user, QStringLiteral("修改盘点单，单号：") + h.number);
    tx.commit();
}

// The flag listed changes only the wording of the log row, and date is used only in the longer
// wording; the deletes are the same either way.
void remove(const Db& db, const QString& number, const QString& date, const QString& user, bool listed) {
    Db::Transaction tx(db);
    LogRow(db, user,
           listed ? QStringLiteral("删除盘点单,单号:") + number
                  : QStringLiteral("删除盘点单记录，单号：") + number + QStringLiteral(" 盘点日期：") + date);
    db.exec(QStringLiteral("DELETE FROM 盘点明细记录表 WHERE 单号 = :n"), {{"n", number}});
    db.exec(QStringLiteral("DELETE FROM 盘点记录表 WHERE 单号 = :n"), {{"n", number}});
    tx.commit();
}

Drafts drafts(const Db& db, const QString& user) {
    Drafts d;
    // The test on 盘盈总额 leaves out numbers that are reserved but not yet saved.
    for (const QVariant& n : db.column(QStringLiteral("SELECT 单号 FROM 盘点记录表 WHERE 有效 = 0 AND 盘盈总额 IS NOT NULL "
                                                      "AND 操作员 = :u ORDER BY 编号"),
                                       {{"u", user}}))
        d.numbers << n.toString();
    // Joins the lines of all the user's drafts into one list. warehouses grows in step with lines,
    // so the same index in both belongs to one line.
    for (const QString& n : d.numbers)
        for (const Row& r : db.rows(QStringLiteral("SELECT * FROM 盘点明细记录表 WHERE 单号 = :n AND 有效 = 0 ORDER BY 编号"),
                                    {{"n", n}})) {
            Line l = lineFrom(r);
            l.note.clear();  // the notes stay with the draft
            // An empty time makes insertLines stamp the line anew, even with keepTimes.
            l.time.clear();
            d.lines << l;
            d.warehouses << r.value(QStringLiteral("仓库")).toString();
        }
    return d;
}

// Meant for the numbers that drafts returned. The 有效 = 0 conditions keep a sheet that has become
// valid in the meantime, and a merely reserved header stays too.
void deleteDrafts(const Db& db, const QStringList& numbers, const QString& user) {
    Db::Transaction tx(db);
    LogRow(db, user, QStringLiteral("读取盘点单草稿"));
    for (const QString& n : numbers) {
        db.exec(QStringLiteral("DELETE FROM 盘点明细记录表 WHERE 单号 = :n AND 有效 = 0"), {{"n", n}});
        db.exec(QStringLiteral("DELETE FROM 盘点记录表 WHERE 单号 = :n AND 有效 = 0 AND 盘盈总额 IS NOT NULL"), {{"n", n}});
    }
    tx.commit();
}

// An unknown number gives a default Header, whose number is not filled in. Should a number occur
// twice, the row with the lowest 编号 is used.
Header load(const Db& db, const QString& number) {
    Header h;
    const QList<Row> r = db.rows(QStringLiteral("SELECT * FROM 盘点记录表 WHERE 单号 = :n ORDER BY 编号 LIMIT 1"), {{"n", number}});
    if (r.isEmpty()) return h;
    const Row& x = r.first();
    auto s = [&](const char* c) { return x.value(QString::fromUtf8(c)).toString(); };
    h.number = number;
    // Keeps the date and cuts off a time that may follow it.
    h.date = s("盘点日期").left(10);
    h.taker = s("盘点人员");
    h.warehouse = s("盘点仓库");
    h.method = s("盘点方法");
    h.category = s("盘点类别");
    h.summary = s("盘点概况");
    h.user = s("操作员");
    h.valid = DbValue::isSet(x.value(QStringLiteral("有效")));
    return h;
}

// Returns the figures written at the last save without adding up the lines. No row gives nullopt,
// whereas a reserved row gives zeros, because its NULL reads as 0.
std::optional<Totals> storedTotals(const Db& db, const QString& number) {
    const QList<Row> r = db.rows(QStringLiteral("SELECT 损失总量,损失总额,盘盈总量,盘盈总额 FROM 盘点记录表 WHERE 单号 = :n "
                                                "ORDER BY 编号 LIMIT 1"),
                                 {{"n", number}});
    if (r.isEmpty()) return std::nullopt;
    const Row& x = r.first();
    Totals t;
    t.lossQty = x.value(QStringLiteral("损失总量")).toDouble();
    t.lossAmount = x.value(QStringLiteral("损失总额")).toDouble();
    t.gainQty = x.value(QStringLiteral("盘盈总量")).toDouble();
    t.gainAmount = x.value(QStringLiteral("盘盈总额")).toDouble();
    return t;
}

// Takes draft and valid lines alike, in the order they were inserted.
QList<Line> loadLines(const Db& db, const QString& number) {
    QList<Line> out;
    for (const Row& r : db.rows(QStringLiteral("SELECT * FROM 盘点明细记录表 WHERE 单号 = :n ORDER BY 编号"), {{"n", number}}))
        out << lineFrom(r);
    return out;
}

Statement listQuery(const Filters& f) {
    Statement s;
    s.sql = QStringLiteral("SELECT * FROM 盘点记录表 WHERE 盘点日期 >= :d1 AND 盘点日期 <= :d2");
    // The dates are compared as text. The end gets 23:59:59 so that a sheet stored on the last day
    // with a time, say 14:20:00, is still included.
    s.params = {{":d1", f.from.toString(QStringLiteral("yyyy-MM-dd"))},
                {":d2", f.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")}};
    // The warehouse must match whole, unlike the filters below, which look for a part of the text.
    if (!f.warehouse.trimmed().isEmpty()) {
        s.sql += QStringLiteral(" AND 盘点仓库 = :wh");
        s.params.insert(QStringLiteral(":wh"), f.warehouse);
    }
    // Adds a condition only for a filter that is filled in. Column and placeholder names are the
    // literals below, while the typed value is bound as a parameter. The ESCAPE character has to
    // agree with the one likeContains puts before wildcards.
    auto contains = [&](const QString& column, const QString& value, const char* name) {
        if (value.trimmed().isEmpty()) return;
        s.sql += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE :") + QString::fromLatin1(name) +
                 QStringLiteral(" ESCAPE '\\'");
        s.params.insert(QStringLiteral(":") + QString::fromLatin1(name), likeContains(value.trimmed()));
    };
    contains(QStringLiteral("盘点类别"), f.category, "cat");
    contains(QStringLiteral("盘点人员"), f.taker, "taker");
    contains(QStringLiteral("盘点方法"), f.method, "method");
    contains(QStringLiteral("盘点概况"), f.summary, "sum");
    s.sql += QStringLiteral(" ORDER BY 编号");
    return s;
}

QString reportDateField() { return QStringLiteral("substr(时间,1,10)"); }
// Ends with an open where, so a condition must follow before summaryTail is appended.
QString summaryHead() {
    return QStringLiteral("select 仓库,商品类别,商品编号,品名,规格,单位,sum(帐面数) as 帐面总数,sum(盘点数) as 盘点总数,"
                          "sum(数量差) as  数量差总数 from 盘点明细记录表  where ");
}
// Repeats the six plain columns of summaryHead; a column added to one must be added to the other,
// or the sums are grouped differently from what is shown.
QString summaryTail() { return QStringLiteral(" group by 仓库,商品类别,商品编号,品名,规格,单位 "); }
// Also ends with an open where and needs a condition after it, but no grouping, as each sheet is
// one row.
QString recordHead() {
    return QStringLiteral("select 盘点仓库,单号,盘点类别,盘点日期,盘点人员,盘点概况,损失总量,损失总额,盘盈总量,盘盈总额,操作员 "
                          "from 盘点记录表 where ");
}

// Loss figures print as passed in, so those from totals are negative. 操作员 is the operatorName
// given by the caller and not h.user, and an unknown name gives an invalid QVariant.
QVariant printValue(const QString& name, const Header& h, const Totals& t, const QString& operatorName) {
    if (name == QStringLiteral("单号")) return h.number;
    if (name == QStringLiteral("日期")) return h.date;
    if (name == QStringLiteral("盘点人员")) return h.taker;
    if (name == QStringLiteral("盘点仓库")) return h.warehouse;
    if (name == QStringLiteral("盘点方法")) return h.method;
    if (name == QStringLiteral("盘点类别") || name == QStringLiteral("盘点范围")) return h.category;
    if (name == QStringLiteral("损失总量")) return t.lossQty;
    if (name == QStringLiteral("损失总额")) return t.lossAmount;
    if (name == QStringLiteral("盘盈总量")) return t.gainQty;
    if (name == QStringLiteral("盘盈总额")) return t.gainAmount;
    if (name == QStringLiteral("盘点概况")) return h.summary;
    if (name == QStringLiteral("操作员")) return operatorName;
    return {};
}

}  // namespace StockTake
