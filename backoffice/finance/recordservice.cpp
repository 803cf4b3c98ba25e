/*
 * Adds and updates single rows of a table described by a list of typed fields, and builds the
 * codes, messages and print lines that go with them. Table and column names are pasted into the
 * SQL text, so insert and update call allowed before anything else. A refused row comes back as a
 * Result, which text turns into the user's message, while a database failure leaves as an
 * exception. Field order matters: the first field is the key, the second the name.
 */
#include "backoffice/finance/recordservice.h"

#include <QVariant>

#include "common/db.h"
#include "common/docnumber.h"
#include "common/oplog.h"
#include "platform/numberinput.h"

namespace Records {

const QStringList& tables() {
    static const QStringList t = {QStringLiteral("固定资产表")};
    return t;
}

// The type is trimmed and lower-cased before the test, so "数量 = Integer" gives column 数量 with type
// integer. A line that starts with "=" has no column name and is dropped too.
QList<Field> parse(const QStringList& fieldList) {
    static const QStringList types = {"string", "stringlist", "integer", "float", "date", "boolean"};
    QList<Field> out;
    for (const QString& line : fieldList) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString type = line.mid(eq + 1).trimmed().toLower();
        if (!types.contains(type)) continue;
        out.append({line.left(eq).trimmed(), type});
    }
    return out;
}

// The table is tested first, so columns are read for a listed table only. An empty field list is
// refused as well, which lets insert take the first field without a test of its own.
bool allowed(const Db& db, const QString& table, const QList<Field>& fields) {
    if (!tables().contains(table)) return false;
    const QStringList cols = db.columns(table);
    for (const Field& f : fields)
        if (!cols.contains(f.column)) return false;
    return !fields.isEmpty();
}

QString nextCode(const Db& db, const QString& table, const QString& column) {
    if (!tables().contains(table) || !db.columns(table).contains(column)) return {};
    return GetNewBianhao(db, table, QStringLiteral("ID"), column, 3, 1);
}

QString text(const Result& r) {
    switch (r.check) {
    case Check::Ok: return {};
    case Check::MissingKey: return QStringLiteral("请输入") + r.column;
    case Check::KeyExists:
    case Check::NameExists: return QStringLiteral("该") + r.column + QStringLiteral("已经存在！");
    case Check::MissingName: return r.column + QStringLiteral("不能为空!");
    case Check::NotAllowed: return QStringLiteral("这张表不能在这里修改。");
    case Check::NotNumber: return r.column + QStringLiteral("必须为数字。");
    case Check::OutOfRange: return r.column + NumberInput::outOfRangeText(NumberInput::kMoney);
    }
    return {};
}

namespace {
// A boolean counts as a number because its control hands over "1" or "0"; it passes the same
// check, and bound then turns it into a flag.
bool isNumber(const Field& f) {
    return f.type == QLatin1String("integer") || f.type == QLatin1String("float") || f.type == QLatin1String("boolean");
}

// A number field's value must be one its column holds (the register's are currency columns).
Result numbersCheck(const QList<Field>& fields, const Values& values) {
    for (const Field& f : fields) {
        if (!isNumber(f)) continue;
        const NumberInput::Reading r = NumberInput::parse(values.value(f.column), NumberInput::kMoney);
        if (r.status == NumberInput::Status::NotNumber) return {Check::NotNumber, f.column};
        if (r.status == NumberInput::Status::OutOfRange) return {Check::OutOfRange, f.column};
    }
    return {};
}

QVariant bound(const Field& f, const QString& value) {
    if (isNumber(f)) {
        const auto d = NumberInput::read(value);
        if (!d) return QVariant();  // empty: numbersCheck let nothing else through
        if (f.type == QLatin1String("boolean")) return DbValue::flag(*d != 0);
        return *d;
    }
    return value;
}
// With the default exceptId of -1 the ID condition excludes no row as long as IDs are positive.
bool taken(const Db& db, const QString& table, const QString& column, const QString& value, qint64 exceptId = -1) {
    return db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :v AND ID <> :id").arg(table, column),
                     {{"v", value}, {"id", exceptId}});
}
}  // namespace

Result insert(const Db& db, const QString& table, const QList<Field>& fields, const Values& values,
              const QString& caption, const QString& user) {
    if (!allowed(db, table, fields)) return {Check::NotAllowed, {}};
    const QString key = fields.value(0).column, name = fields.size() > 1 ? fields.at(1).column : QString();
    if (values.value(key).trimmed().isEmpty()) return {Check::MissingKey, key};
    if (taken(db, table, key, values.value(key).trimmed())) return {Check::KeyExists, key};
    if (!name.isEmpty()) {
        if (values.value(name).trimmed().isEmpty()) return {Check::MissingName, name};
        if (taken(db, table, name, values.value(name).trimmed())) return {Check::NameExists, name};
    }
    if (const Result r = numbersCheck(fields, values); r.check != Check::Ok) return r;
    QStringList cols, marks;
    Params p;
    // Marks are numbered by field position, which keeps column names out of them: 资产编号 and 资产名称
    // give (资产编号,资产名称) VALUES(:v0,:v1).
    for (int i = 0; i < fields.size(); ++i) {
        cols << fields.at(i).column;
        marks << QStringLiteral(":v%1").arg(i);
        p.insert(QStringLiteral(":v%1").arg(i), bound(fields.at(i), values.value(fields.at(i).column)));
    }
    // The row and its log entry are committed together; an exception from either leaves before
    // commit.
    Db::Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), p);
    LogRow(db, user, caption);
    t.commit();
    return {};
}

Result update(const Db& db, const QString& table, const QList<Field>& fields, const Values& values, qint64 id) {
    if (!allowed(db, table, fields)) return {Check::NotAllowed, {}};
    if (fields.size() > 1 && values.value(fields.at(1).column).trimmed().isEmpty()) return {Check::MissingName, fields.at(1).column};
    if (const Result r = numbersCheck(fields, values); r.check != Check::Ok) return r;
    QStringList sets;
    Params p{{":id", id}};
    // A skipped date leaves a gap in the mark numbers, which does no harm: with an empty date at
    // index 2 of four fields, both the SET list and p hold :v0, :v1 and :v3.
    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = fields.at(i);
        const QString v = values.value(f.column);
        if (f.type == QLatin1String("date") && v.trimmed().isEmpty()) continue;  // the stored date stays
        sets << QStringLiteral("%1 = :v%2").arg(f.column).arg(i);
        p.insert(QStringLiteral(":v%1").arg(i), bound(f, v));
    }
    db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE ID = :id").arg(table, sets.join(QStringLiteral(", "))), p);
    return {};
}

QStringList printLines(const QList<Field>& fields, const Values& values) {
    QStringList out;
    // leftJustified pads but does not cut, so a longer line stays whole. "资产编号: 001" has 9
    // characters and gets 71 spaces.
    for (const Field& f : fields) out << (f.column + QStringLiteral(": ") + values.value(f.column)).leftJustified(80, QLatin1Char(' '));
    return out;
}

}  // namespace Records
