/*
 * Reads and edits the category rows through the Db passed in and keeps no state between calls. The
 * three writing calls open a transaction before their tests, so the test and the change it permits
 * run as one unit. A refusal comes back as a Result and commits a transaction that has written
 * nothing. Rows refer to their parent by name, which is why a new name must reach every place that
 * copies it.
 */
#include "backoffice/catalogue/categories.h"

#include "common/db.h"
#include "common/oplog.h"
#include "common/product.h"
#include "platform/gbk.h"

namespace Categories {

namespace {
// ::Row is the database row; inside this namespace plain Row means the category struct. A null 级别
// reads as 0 here.
Row rowOf(const ::Row& r) {
    Row c;
    c.name = r.value(QStringLiteral("类别名")).toString();
    c.code = r.value(QStringLiteral("类别码")).toString();
    c.parent = r.value(QStringLiteral("母类别名")).toString();
    c.level = r.value(QStringLiteral("级别")).toInt();
    return c;
}
}  // namespace

QString label(const QString& name, const QString& code) {
    const QString c = code.trimmed();
    return name + QLatin1Char('[') + (c.isEmpty() ? QStringLiteral("空") : c) + QLatin1Char(']');
}

QList<Node> tree(const Db& db) {
    QList<Node> out;
    for (const ::Row& r : db.rows(QStringLiteral("select 类别名,类别码 from 类别表 where 级别<>1 order by 类别名 COLLATE PINYIN"))) {
        Node n{r.value(QStringLiteral("类别名")).toString(), r.value(QStringLiteral("类别码")).toString(), {}};
        // One query per first-level row, matched on the parent's name. A second-level row whose
        // 母类别名 fits no first-level name therefore appears nowhere in the tree.
        for (const ::Row& c : db.rows(QStringLiteral("select 类别名,类别码 from 类别表 where 级别=1 and 母类别名=:str1 "
                                                     "order by 类别名 COLLATE PINYIN"),
                                      {{QStringLiteral("str1"), n.name}}))
            n.children.append({c.value(QStringLiteral("类别名")).toString(), c.value(QStringLiteral("类别码")).toString(), {}});
        out.append(n);
    }
    return out;
}

bool promoteWhenNoRoots(const Db& db) {
    // Without this guard the update would flatten a healthy tree, lifting second-level rows beside
    // their parents. An empty table passes it but updates no rows, so the result is still false.
    if (db.exists(QStringLiteral("select 1 from 类别表 where 级别<>1 limit 1"))) return false;
    return db.update(QStringLiteral("update 类别表 set 级别=0 where 级别=1")) > 0;
}

std::optional<Row> find(const Db& db, const QString& name) {
    // Should several rows share a name, the lowest ID wins on each call.
    const QList<::Row> rows = db.rows(QStringLiteral("select * from 类别表 where 类别名=:n order by ID limit 1"),
                                      {{QStringLiteral("n"), name}});
    if (rows.isEmpty()) return std::nullopt;
    return rowOf(rows.first());
}

bool exists(const Db& db, const QString& name) {
    return db.exists(QStringLiteral("select 1 from 类别表 where 类别名=:n limit 1"), {{QStringLiteral("n"), name}});
}

QString codeOf(const Db& db, const QString& name) {
    const auto r = find(db, name);
    return r ? r->code.trimmed() : QString();
}

// Bytes count, not characters: two Chinese characters and a digit take 2+2+1 = 5 and fit, three
// Chinese characters take 6 and do not.
bool codeFits(const QString& code) { return Gbk::byteLength(code.trimmed()) <= 5; }

Result add(const Db& db, const QString& user, const QString& name, const QString& code, const QString& parent) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return Result::EmptyName;
    if (!codeFits(code)) return Result::CodeTooLong;
    Db::Transaction tx(db);
    if (exists(db, n)) {
        tx.commit();
        return Result::NameTaken;
    }
    const QString p = parent.trimmed();
    db.exec(QStringLiteral("insert into 类别表(类别名,类别码,级别,母类别名) values(:str1,:str2,:str4,:str5)"),
            {{QStringLiteral("str1"), n},
             {QStringLiteral("str2"), code.trimmed()},
             {QStringLiteral("str4"), p.isEmpty() ? 0 : 1},
             {QStringLiteral("str5"), p}});
    AddLog(db, user, QStringLiteral("新增商品类别:") + n);
    tx.commit();
    return Result::Done;
}

Result rename(const Db& db, const QString& user, const QString& oldName, const QString& newName, const QString& code,
              const QString& parent) {
    const QString n = newName.trimmed();
    if (n.isEmpty()) return Result::EmptyName;
    if (!codeFits(code)) return Result::CodeTooLong;
    Db::Transaction tx(db);
    if (!exists(db, oldName)) {
        tx.commit();
        return Result::NotFound;
    }
    // Keeping the name is allowed, so a change of code or parent alone is not refused because of
    // the category's own row.
    if (n != oldName && exists(db, n)) {
        tx.commit();
        return Result::NameTaken;
    }
    const QString p = parent.trimmed();
    const Params names{{QStringLiteral("new"), n}, {QStringLiteral("old"), oldName}};
    db.exec(QStringLiteral("update 类别表 set 类别名=:new, 类别码=:code, 母类别名=:parent, 级别=:level where 类别名=:old"),
            {{QStringLiteral("new"), n},
             {QStringLiteral("old"), oldName},
             {QStringLiteral("code"), code.trimmed()},
             {QStringLiteral("parent"), p},
             {QStringLiteral("level"), p.isEmpty() ? 0 : 1}});
    if (n != oldName) {
        db.exec(QStringLiteral("update 类别表 set 母类别名=:new where 母类别名=:old"), names);
        // A table name cannot be a bound parameter, so it is put into the text with arg, while
        // both category names stay bound.
        for (const QString& t : QStringList{QStringLiteral("商品表")} + Product::lineTables())
            db.exec(QStringLiteral("update %1 set 商品类别=:new where 商品类别=:old").arg(t), names);
        db.exec(QStringLiteral("update 品名表 set 类别名=:new where 类别名=:old"), names);
    }
    AddLog(db, user, QStringLiteral("修改商品类别:") + oldName + (n != oldName ? QStringLiteral(" 改为 ") + n : QString()));
    tx.commit();
    return Result::Done;
}

Result remove(const Db& db, const QString& user, const QString& name) {
    Db::Transaction tx(db);
    // 类别名<>:n leaves out a row that names itself as parent; it would otherwise block its own
    // deletion.
    if (db.exists(QStringLiteral("select 1 from 类别表 where 级别=1 and 母类别名=:n and 类别名<>:n limit 1"),
                  {{QStringLiteral("n"), name}})) {
        tx.commit();
        return Result::HasChildren;
    }
    AddLog(db, user, QStringLiteral("删除商品类别:") + name);
    db.exec(QStringLiteral("delete from 类别表 where 类别名=:n"), {{QStringLiteral("n"), name}});
    tx.commit();
    return Result::Done;
}

}  // namespace Categories
