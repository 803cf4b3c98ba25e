/*
 * Turns an assembly or disassembly document held in memory into one header row and its detail
 * rows, and reads them back. A caller runs check(), asks with question(), then calls save() for a
 * reserved number or resave() for a stored one; both go through write(), so a new and a changed
 * document get the same rows. itemFrom() is the way back from a detail row, shared by load() and
 * lastBillOfMaterials(). The list, report and print functions touch no database: they return SQL
 * text, parameters or values for the caller to use.
 */
#include "common/documents/assembly.h"

#include "common/db.h"
#include "common/documents/lineinsert.h"
#include "common/oplog.h"
#include "common/utils.h"
#include "platform/numberformat.h"

namespace Assembly {
namespace {

// Keeps "not given" apart from zero: a null or blank value is stored as NULL, while "0" is stored
// as 0.
QVariant number(const QVariant& v) {
    return v.isNull() || v.toString().trimmed().isEmpty() ? QVariant() : QVariant(DbValue::money(v.toDouble()));
}

// The parameter names pair with the keys in insertRow(), so a column added here needs its key
// there. 库存ID is the one column with a fixed value, 0.
const QString kInsert = QStringLiteral(
                "INSERT INTO 拆装记录明细表(拆装类别,单号,商品类别,商品编号,品名,规格,条码,单位,数量,进价,仓库,品牌,备注,库存ID,"
                "单价,颜色,尺码,辅助单位,单位系数,成品编号,拆装目标,库存数,批次,日期) VALUES(:kind,:n,:cat,:code,:name,:spec,"
                ":bar,:unit,:qty,:cost,:wh,:brand,:rem,0,:price,:colour,:size,:aux,:factor,:product,:target,:stock,:batch,"
                ":date)");

// Quantity and cost come as arguments because the product takes its quantity from the document's
// count, not from Item::quantity. Each row also repeats the product code, warehouse and date of
// the document: lastBillOfMaterials() searches by that code, and the reports read the detail table
// alone.
void insertRow(LineInsert& insert, const Doc& d, const Item& it, const QString& kind, bool target, const QVariant& qty,
               const QVariant& cost) {
    insert.run({{"kind", kind}, {"n", d.number}, {"cat", it.category}, {"code", it.code}, {"name", it.name},
             {"spec", it.spec}, {"bar", it.barcode}, {"unit", it.unit}, {"qty", qty}, {"cost", cost},
             {"wh", d.warehouse}, {"brand", it.brand}, {"rem", it.remark}, {"price", number(it.price)},
             {"colour", it.colour}, {"size", it.size}, {"aux", it.auxUnit}, {"factor", number(it.auxFactor)},
             {"product", d.product.code}, {"target", DbValue::flag(target)}, {"stock", number(it.stock)},
             {"batch", it.batch}, {"date", d.date}});
}

void write(const Db& db, const Doc& d, const QString& user, const QString& time) {
    const QString kind = d.apart ? kApart : kMade;
    // Giving 拆装数量 a value is what ends the reservation: from here on stillReserved() no longer
    // finds this row.
    db.exec(QStringLiteral("UPDATE 拆装记录表 SET 拆装类别=:kind, 日期=:date, 仓库=:wh, 拆装说明=:note, 操作员=:user, "
                           "时间=:time, 拆装数量=:count WHERE 单号=:n"),
            {{"kind", kind}, {"date", d.date}, {"wh", d.warehouse}, {"note", d.note}, {"user", user}, {"time", time},
             {"count", DbValue::money(d.count.toDouble())}, {"n", d.number}});
    LineInsert insert(db, kInsert);
    // The target row carries cost 0; only component rows carry a 进价. Taking 2 boxes apart writes
    // one 拆开 row with quantity 2 here, then a 生成 row for each component below. Assembling swaps
    // the two kinds.
    insertRow(insert, d, d.product, kind, true, DbValue::money(d.count.toDouble()), 0);
    for (const Item& l : d.lines)
        insertRow(insert, d, l, d.apart ? kMade : kApart, false, DbValue::money(l.quantity), number(l.cost));
}

Item itemFrom(const Row& r) {
    auto s = [&](const char* c) { return r.value(QString::fromUtf8(c)).toString(); };
    Item it;
    it.code = s("商品编号");
    it.category = s("商品类别");
    it.remark = s("备注");
    it.name = s("品名");
    it.unit = s("单位");
    it.spec = s("规格");
    it.brand = s("品牌");
    it.mnemonic = s("助记码");
    it.barcode = s("条码");
    it.colour = s("颜色");
    it.size = s("尺码");
    it.batch = s("批次");
    it.auxUnit = s("辅助单位");
    it.stock = r.value(QStringLiteral("库存数"));
    it.price = r.value(QStringLiteral("单价"));
    it.auxFactor = r.value(QStringLiteral("单位系数"));
    it.cost = r.value(QStringLiteral("进价"));
    it.quantity = r.value(QStringLiteral("数量")).toDouble();
    return it;
}

}  // namespace

// Only the missing count is worded by direction, since when taking apart an empty count may mean
// there is no stock left.
QString text(Check c, bool apart) {
    switch (c) {
    case Check::Ok: return {};
    case Check::NoWarehouse: return QStringLiteral("仓库不能为空。");
    case Check::NoCount: return apart ? QStringLiteral("拆装数量不能为空，请检查是否没有库存了") : QStringLiteral("组装数量不能为空。");
    case Check::NoCode: return QStringLiteral("请选择拆开商品。");
    case Check::NoName: return QStringLiteral("品名不能为空，请选择商品");
    }
    return {};
}

// Reports the first problem only. The tests look for blank text; the count stays text until
// write() converts it.
Check check(const Doc& d) {
    if (d.warehouse.trimmed().isEmpty()) return Check::NoWarehouse;
    const bool noCount = d.count.trimmed().isEmpty(), noCode = d.product.code.trimmed().isEmpty();
    if (d.apart) {
        if (noCount) return Check::NoCount;
        if (noCode) return Check::NoCode;
    } else {
        if (noCode) return Check::NoCode;
        if (noCount) return Check::NoCount;
    }
    if (d.product.name.trimmed().isEmpty()) return Check::NoName;
    return Check::Ok;
}

QString question(const Doc& d) {
    if (d.apart)
        return QStringLiteral("确认执行【拆开】") + d.product.name + QLatin1Char(' ') + d.count + d.product.unit +
               QStringLiteral(" 吗？");
    // Only assembly gets this far, as its components are what leaves the stock. Lines of 10 and 20
    // give "30个", with the quantities added as listed and not multiplied by the count.
    double total = 0;
    for (const Item& l : d.lines) total += l.quantity;
    return QStringLiteral("确认执行【组装】生成 ") + d.product.name + QLatin1Char(' ') + d.count + d.product.unit +
           QStringLiteral(" 吗？,列表的库存商品总共会减少：") + NumberFormat::trimmed(DbValue::money(total), 4) +
           QStringLiteral("个");
}

bool stillReserved(const Db& db, const QString& n) {
    return db.exists(QStringLiteral("SELECT 1 FROM 拆装记录表 WHERE 单号 = :n AND 拆装数量 IS NULL"), {{"n", n}});
}

SaveResult save(const Db& db, const Doc& d, const QString& user, const QString& time) {
    Db::Transaction tx(db);
    // Without its reservation the header update would find no row while the lines still went in.
    if (!stillReserved(db, d.number) ||
        db.exists(QStringLiteral("SELECT 1 FROM 拆装记录表 WHERE 单号 = :n AND 拆装数量 IS NOT NULL"), {{"n", d.number}}))
        return SaveResult::NumberTaken;
    write(db, d, user, time);
    tx.commit();
    return SaveResult::Saved;
}

void resave(const Db& db, const Doc& d, const QString& user, const QString& time) {
    Db::Transaction tx(db);
    // write() only inserts detail rows, so the old ones must go first or the document would hold
    // both sets. The header is updated in place and keeps its 编号.
    db.exec(QStringLiteral("DELETE FROM 拆装记录明细表 WHERE 单号 = :n"), {{"n", d.number}});
    write(db, d, user, time);
    LogRow(db, user, QStringLiteral("修改拆装单，单号：") + d.number);
    tx.commit();
}

// The number selects what is deleted; id appears only in the log text. The log row shares the
// transaction, so it is kept only if the deletion is.
void remove(const Db& db, const QString& n, qint64 id, const QString& user) {
    Db::Transaction tx(db);
    LogRow(db, user, QStringLiteral("删除拆装记录，编号：") + QString::number(id));
    db.exec(QStringLiteral("DELETE FROM 拆装记录表 WHERE 单号 = :n"), {{"n", n}});
    db.exec(QStringLiteral("DELETE FROM 拆装记录明细表 WHERE 单号 = :n"), {{"n", n}});
    tx.commit();
}

// The highest 编号 among rows naming this product gives the newest document, in either direction.
// Quantities come back as stored, for that whole document: if 10 sets used 30 pieces, the line
// says 30, not 3. A product without a document gives an empty list.
QList<Item> lastBillOfMaterials(const Db& db, const QString& code) {
    const QString n = db.scalar(QStringLiteral("SELECT 单号 FROM 拆装记录明细表 WHERE 成品编号 = :c ORDER BY 编号 DESC LIMIT 1"),
                                {{"c", code}})
                          .toString();
    QList<Item> out;
    if (n.isEmpty()) return out;
    for (const Row& r : db.rows(QStringLiteral("SELECT * FROM 拆装记录明细表 WHERE 单号 = :n AND 拆装目标 = 0 ORDER BY 编号"),
                                {{"n", n}}))
        out << itemFrom(r);
    return out;
}

// An unknown number gives a default Doc, recognisable by its empty number.
Doc load(const Db& db, const QString& n) {
    Doc d;
    const QList<Row> h = db.rows(QStringLiteral("SELECT * FROM 拆装记录表 WHERE 单号 = :n ORDER BY 编号 LIMIT 1"), {{"n", n}});
    if (h.isEmpty()) return d;
    d.number = n;
    d.date = h.first().value(QStringLiteral("日期")).toString().left(10);
    d.warehouse = h.first().value(QStringLiteral("仓库")).toString();
    d.note = h.first().value(QStringLiteral("拆装说明")).toString();
    // A first answer from the header, where anything but 生成 counts as taking apart. The target
    // row, when there is one, overrides it below.
    d.apart = h.first().value(QStringLiteral("拆装类别")).toString() != kMade;
    for (const Row& r : db.rows(QStringLiteral("SELECT * FROM 拆装记录明细表 WHERE 单号 = :n ORDER BY 编号 DESC"), {{"n", n}})) {
        // Only the target row may set the direction, because component rows hold the opposite
        // kind. The count is also taken from this row and not from the header, so without a target
        // row it stays empty.
        if (DbValue::isSet(r.value(QStringLiteral("拆装目标")))) {
            d.apart = r.value(QStringLiteral("拆装类别")).toString() == kApart;
            d.product = itemFrom(r);
            d.count = NumberFormat::trimmed(r.value(QStringLiteral("数量")).toDouble(), 4);
        } else {
            d.lines << itemFrom(r);
        }
    }
    return d;
}

Statement listQuery(const Filters& f) {
    Statement s;
    // The upper bound includes the time of day because dates compare as text: "2024-05-31
    // 10:00:00" sorts after "2024-05-31" and would otherwise drop out of the last day.
    s.sql = QStringLiteral("SELECT * FROM 拆装记录表 WHERE 日期 >= :d1 AND 日期 <= :d2");
    s.params = {{":d1", f.from.toString(QStringLiteral("yyyy-MM-dd"))},
                {":d2", f.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")}};
    if (!f.warehouse.trimmed().isEmpty()) {
        s.sql += QStringLiteral(" AND 仓库 = :wh");
        s.params.insert(QStringLiteral(":wh"), f.warehouse);
    }
    if (!f.kind.trimmed().isEmpty()) {
        s.sql += QStringLiteral(" AND 拆装类别 = :kind");
        s.params.insert(QStringLiteral(":kind"), f.kind.trimmed());
    }
    // Column names come from this fixed list and the typed text goes in as a parameter. The ESCAPE
    // clause lets a backslash in the pattern mark a literal % or _.
    for (auto [column, value, name] : {std::tuple{QStringLiteral("拆装说明"), f.note, ":note"},
                                       std::tuple{QStringLiteral("操作员"), f.user, ":user"}}) {
        if (value.trimmed().isEmpty()) continue;
        s.sql += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE ") + QString::fromLatin1(name) +
                 QStringLiteral(" ESCAPE '\\'");
        s.params.insert(QString::fromLatin1(name), likeContains(value.trimmed()));
    }
    s.sql += QStringLiteral(" ORDER BY 编号");
    return s;
}

// Ends in "where", so the caller must put at least one condition between head and tail; with none
// the statement is not valid SQL. The same holds for summaryHead().
QString lineReportHead() {
    return QStringLiteral("select 日期,单号,拆装类别,仓库,商品类别,商品编号,品名,规格,颜色,尺码,条码,单位,品牌,备注,数量,库存数 "
                          "from 拆装记录明细表  where ");
}
QString lineReportTail() { return QStringLiteral(" order by 编号"); }
// Rows of both kinds fall into one group: 2 taken out and 5 put in give one row with 2 and 5.
// Name, spec and unit are part of the group, so a product stored under two names gives two rows.
// The literals must match kApart and kMade.
QString summaryHead() {
    return QStringLiteral("select 仓库,商品编号,品名,规格,单位,sum(case when 拆装类别='拆开' then 数量 else 0 end) as 拆开总数,"
                          "sum(case when 拆装类别='生成' then 数量 else 0 end) as 生成总数 from 拆装记录明细表  where ");
}
QString summaryTail() { return QStringLiteral(" group by 仓库,商品编号,品名,规格,单位 "); }

// The 来源 names mean the product in both directions, even when it is the result. An unknown name
// gives an invalid QVariant, as 仓库 does outside the entry window.
QVariant printValue(const QString& name, const Doc& d, const PrintContext& c) {
    if (name == QStringLiteral("单号")) return d.number;
    if (name == QStringLiteral("日期")) return d.date;
    if (name == QStringLiteral("来源数量")) return d.count;
    if (name == QStringLiteral("来源编号")) return d.product.code;
    if (name == QStringLiteral("来源品名")) return d.product.name;
    if (name == QStringLiteral("来源规格")) return d.product.spec;
    if (name == QStringLiteral("来源单位")) return d.product.unit;
    if (name == QStringLiteral("来源仓库") || name == QStringLiteral("存放仓库")) return d.warehouse;
    if (name == QStringLiteral("仓库")) return c.entry ? QVariant(d.warehouse) : QVariant();
    if (name == QStringLiteral("拆装说明")) return d.note;
    if (name == QStringLiteral("操作员")) return c.operatorName;
    if (name == QStringLiteral("公司名称")) return c.companyName;
    if (name == QStringLiteral("公司地址")) return c.companyUrl;
    if (name == QStringLiteral("公司电话")) return c.companyPhone;
    if (name == QStringLiteral("公司备注")) return QStringLiteral("无");
    return {};
}

}  // namespace Assembly
