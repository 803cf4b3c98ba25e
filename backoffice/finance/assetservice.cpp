/*
 * Builds and runs the SQL for the table 固定资产表. view and search return a statement with its
 * parameters and touch no database; the caller runs it, and both start from the same column list.
 * The writing functions take the open Db from the caller and let its errors pass through. Rows of
 * the opening grid go through check, which rewrites the row in place, and then through the rest of
 * post, which stores the rewritten values.
 */
#include "backoffice/finance/assetservice.h"

#include <QDateTime>

#include "common/db.h"
#include "common/docnumber.h"
#include "common/oplog.h"
#include "common/utils.h"
#include "platform/numberinput.h"
#include "platform/ui/memtable.h"

namespace Assets {

const QStringList& columns() {
    static const QStringList c = {"ID", "资产编号", "资产名称", "资产规格", "资产单位", "资产数量", "资产原价", "资产现价",
                                  "购置日期", "保修信息", "厂家名称", "厂家电话", "资产备注", "已报废", "报废日期"};
    return c;
}

QStringList addFields() {
    return {"资产编号=string", "资产名称=stringlist", "资产规格=stringlist", "资产数量=integer", "资产单位=stringlist",
            "资产原价=float",  "资产现价=float",      "购置日期=date",       "保修信息=stringlist", "厂家名称=stringlist",
            "厂家电话=string", "资产备注=stringlist", "已报废=boolean"};
}
QStringList viewFields() {
    QStringList f = addFields();
    // Index 10 is the place of 厂家电话 in addFields, counted from 0, so a field inserted before it
    // there means a new index here.
    f[10] = QStringLiteral("厂家电话=stringlist");
    return f;
}

namespace {
QString select() { return QStringLiteral("SELECT ") + columns().join(QLatin1Char(',')) + QStringLiteral(" FROM 固定资产表"); }
}  // namespace

Statement view(View v) {
    switch (v) {
    case View::Opening: return {select() + QStringLiteral(" ORDER BY ID DESC"), {}};
    case View::All: return {select() + QStringLiteral(" ORDER BY 资产编号 DESC"), {}};
    // A missing 已报废 counts as in use, while in the scrapped view NULL <> 0 is not true, so a row
    // falls into one of the two views and not both.
    case View::InUse: return {select() + QStringLiteral(" WHERE COALESCE(已报废,0) = 0 ORDER BY 购置日期 DESC"), {}};
    case View::Scrapped: return {select() + QStringLiteral(" WHERE 已报废 <> 0 ORDER BY 购置日期 DESC"), {}};
    // With 12 dated rows, OFFSET 9 picks the tenth latest date, and the rows from that date on are
    // listed. With fewer than ten rows the subquery gives NULL, the outer COALESCE makes it '',
    // and the whole register passes.
    case View::Recent:
        // The ten latest, with the rows tied with the tenth on 购置日期.
        return {select() + QStringLiteral(" WHERE COALESCE(购置日期,'') >= COALESCE((SELECT COALESCE(购置日期,'') FROM 固定资产表 "
                                          "ORDER BY 购置日期 DESC LIMIT 1 OFFSET 9), '') ORDER BY 购置日期 DESC"),
                {}};
    }
    return {};
}

Statement search(const Search& s) {
    Statement st{select() + QStringLiteral(" WHERE 1=1"), {}};
    const std::pair<const char*, QString> f[] = {{"资产编号", s.code},
                                                 {"资产名称", s.name},
                                                 {"资产规格", s.spec.trimmed()},
                                                 {"厂家名称", s.maker.trimmed()},
                                                 {"厂家电话", s.phone.trimmed()},
                                                 {"资产备注", s.remark.trimmed()}};
    int i = 0;
    for (const auto& [column, value] : f) {
        // Counted before the blank test, so a marker belongs to its column: a search by name alone
        // uses :s2 and no :s1.
        ++i;
        if (value.trimmed().isEmpty()) continue;
        const QString p = QStringLiteral(":s%1").arg(i);
        st.sql += QStringLiteral(" AND ") + QString::fromUtf8(column) + QStringLiteral(" LIKE ") + p + QStringLiteral(" ESCAPE '\\'");
        st.params.insert(p, likeContains(value));
    }
    st.sql += QStringLiteral(" ORDER BY ID");
    return st;
}

void scrap(const Db& db, qint64 id, const QDate& today) {
    db.exec(QStringLiteral("UPDATE 固定资产表 SET 已报废 = :v, 报废日期 = :d WHERE ID = :id"),
            {{"v", DbValue::flag(true)}, {"d", today.toString(QStringLiteral("yyyy-MM-dd"))}, {"id", id}});
}

void restore(const Db& db, qint64 id) {
    db.exec(QStringLiteral("UPDATE 固定资产表 SET 已报废 = 0 WHERE ID = :id"), {{"id", id}});
}

void remove(const Db& db, qint64 id, const QString& code, const QString& user) {
    // The log row and the deletion share one transaction, with the commit after both, so the log
    // does not record a deletion that failed.
    Db::Transaction t(db);
    LogRow(db, user, QStringLiteral("删除固定资产，资产编号：") + code);
    db.exec(QStringLiteral("DELETE FROM 固定资产表 WHERE ID = :id"), {{"id", id}});
    t.commit();
}

void clear(const Db& db) { db.exec(QStringLiteral("DELETE FROM 固定资产表")); }

QString summaryHead() {
    // Ends in an open "and", so a condition must follow before summaryTail is joined on. The
    // grouping takes in 资产数量 too: two rows alike in every grouped column, with 3 pieces at 100,
    // become one line with 资产数量 3 and 资产总额 600.
    return QStringLiteral("select 资产名称,资产规格,资产单位,资产原价,资产现价,资产数量,sum(资产数量*资产现价) as 资产总额 "
                          "from 固定资产表 where 已报废 = -1 and ");
}
QString summaryTail() { return QStringLiteral(" group by 资产名称,资产规格,资产单位,资产原价,资产现价,资产数量 "); }

const QStringList& openingColumns() {
    static const QStringList c = {"资产编号", "资产名称", "资产规格", "资产单位", "资产数量", "资产原价", "资产现价",
                                  "购置日期", "保修信息", "厂家名称", "厂家电话", "资产备注"};
    return c;
}

QList<Row> openingRows(const Db& db) {
    return db.rows(QStringLiteral("SELECT ID,") + openingColumns().join(QLatin1Char(',')) + QStringLiteral(" FROM 固定资产表 ORDER BY ID"));
}

void removeOpeningRow(const Db& db, qint64 id) { db.exec(QStringLiteral("DELETE FROM 固定资产表 WHERE ID = :id"), {{"id", id}}); }

QString repairMemo(const Db& db, qint64 id) {
    return db.scalar(QStringLiteral("SELECT 维修记录 FROM 固定资产表 WHERE ID = :id"), {{"id", id}}).toString();
}

QString check(Row& row) {
    for (const char* c : {"资产数量", "资产原价", "资产现价"}) {
        const QString column = QString::fromUtf8(c);
        const NumberInput::Reading r = NumberInput::parse(row.value(column), NumberInput::kMoney);
        // An empty cell passes; the first column refused ends the check, and its name opens the
        // message.
        if (!r.ok() && r.status != NumberInput::Status::Empty)
            return column + NumberInput::refusalText(r, NumberInput::kMoney);
    }
    const QString column = QStringLiteral("购置日期");
    const QVariant v = row.value(column);
    // A real date value is stored as yyyy-MM-dd text, so a QDateTime loses its time here, unlike
    // the text with a time further down.
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (!d.isValid()) return column + QStringLiteral("不是日期。");
        row.insert(column, d.toString(QStringLiteral("yyyy-MM-dd")));
        return {};
    }
    const QString text = v.toString().trimmed();
    if (text.isEmpty()) {
        // Blank text becomes a null, not an empty string, so post writes NULL.
        row.insert(column, QVariant());
        return {};
    }
    if (QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) return {};
    bool ok = false;
    const QVariant date = MemTable::convert(text, QMetaType::QDate, &ok);
    if (!ok || !date.toDate().isValid()) return column + QStringLiteral("“%1”不是日期。").arg(text);
    row.insert(column, date.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    return {};
}

qint64 post(const Db& db, qint64 id, Row& row) {
    if (!check(row).isEmpty()) return -1;
    const QStringList& editable = openingColumns();
    if (row.value(QStringLiteral("资产编号")).toString().isEmpty()) row.insert(QStringLiteral("资产编号"), QStringLiteral("001"));
    // A new row has no ID yet, so a blank name stays blank when it is first stored; posted again
    // with ID 12, its name becomes "12".
    if (row.value(QStringLiteral("资产名称")).toString().isEmpty() && id >= 0)
        row.insert(QStringLiteral("资产名称"), QString::number(id));
    Params p;
    QStringList cols, marks, sets;
    // The three lists grow in step: the insert uses cols and marks, the update uses sets, and both
    // share the parameters :c0 to :c11.
    for (int i = 0; i < editable.size(); ++i) {
        const QString m = QStringLiteral(":c%1").arg(i);
        cols << editable[i];
        marks << m;
        sets << editable[i] + QStringLiteral(" = ") + m;
        const QVariant v = row.value(editable[i]);
        p.insert(m, v.isNull() ? QVariant() : v);
    }
    if (id >= 0) {
        p.insert(QStringLiteral(":id"), id);
        db.exec(QStringLiteral("UPDATE 固定资产表 SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = :id"), p);
        return id;
    }
    // New rows start with 已报废 0. The update above leaves 已报废 as it is, so editing an opening row
    // does not bring back a scrapped asset.
    return db.insert(QStringLiteral("INSERT INTO 固定资产表(") + cols.join(QLatin1Char(',')) + QStringLiteral(", 已报废) VALUES(") +
                         marks.join(QLatin1Char(',')) + QStringLiteral(", 0)"),
                     p);
}

QString nextCode(const Db& db, qint64 base) {
    return GetNewBianhao(db, QStringLiteral("固定资产表"), QStringLiteral("ID"), QStringLiteral("资产编号"), 3, base);
}

}  // namespace Assets
