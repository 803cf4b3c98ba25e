#pragma once
// Shop test data: what every table builder shares (see shop.h).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/db.h"
#include "common/schema.h"

namespace Shop {

inline constexpr int yes = -1;
inline constexpr int no = 0;
inline const QString kDay = QStringLiteral("2026-03-01");
inline const QString kTime = QStringLiteral("2026-03-01 10:00:00");
inline const QString kClerk = QStringLiteral("管理员");

using Columns = QList<std::pair<const char*, QVariant>>;

// One insert of the valid fields; returns the new row's key.
inline qint64 insertRow(const Db& db, const QString& table, const Columns& columns) {
    QStringList names, marks;
    Params p;
    int i = 0;
    for (const auto& [name, value] : columns) {
        if (!value.isValid()) continue;
        names << QString::fromUtf8(name);
        marks << QStringLiteral(":v%1").arg(i);
        p.insert(QStringLiteral("v%1").arg(i), value);
        ++i;
    }
    return db.insert(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, names.join(QLatin1Char(',')),
                                                                          marks.join(QLatin1Char(','))),
                     p);
}

// A row's values named by its table's columns after the key, in creation order: a row type declares
// its fields in that order (so a designated initializer reads like the table) and lists them here
// once. A count that differs from the table's is a builder out of step with the schema.
inline Columns inTableOrder(const char* table, std::initializer_list<QVariant> values) {
    for (const Schema::Table& t : Schema::tables()) {
        if (qstrcmp(t.name, table) != 0) continue;
        Columns c;
        auto v = values.begin();
        for (const Schema::Column& column : t.columns) {
            if (Schema::isAutoNumberColumn(QString::fromUtf8(column.name))) continue;
            if (v == values.end()) throw std::logic_error(std::string("too few values for ") + table);
            c.append({column.name, *v++});
        }
        if (v != values.end()) throw std::logic_error(std::string("too many values for ") + table);
        return c;
    }
    throw std::logic_error(std::string("no table ") + table);
}

// `to` takes `from` when left invalid.
inline void inherit(QVariant& to, const QVariant& from) {
    if (!to.isValid()) to = from;
}
struct Copy {
    QVariant& to;
    QVariant from;
};
inline void inherit(std::initializer_list<Copy> copies) {
    for (const Copy& c : copies) inherit(c.to, c.from);
}

// One line of a document table: the line's own defaults for the copies it leaves invalid, then the
// row. A line type names its table (kTable) and its defaults when written alone (alone()).
template <class LineRow>
qint64 documentLine(const Db& db, LineRow l) {
    l.alone();
    return insertRow(db, QString::fromUtf8(LineRow::kTable), l.columns());
}

// A document: the header row, then each line, the header's copies taken first (the line type's
// follow(header)) where the line leaves them invalid. Returns the header's key.
template <class HeaderRow, class LineRow>
qint64 document(const Db& db, const HeaderRow& h, QList<LineRow> lines) {
    const qint64 id = insertRow(db, QString::fromUtf8(HeaderRow::kTable), h.columns());
    for (LineRow& l : lines) {
        l.follow(h);
        documentLine(db, l);
    }
    return id;
}

}  // namespace Shop
