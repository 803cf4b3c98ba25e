/*
 * Answers a command line from a function object instead of a process. Each call opens the SQLite
 * file anew, reads its table names, builds the whole answer as one text chosen by the program
 * name, and passes it to the caller's sink. The schema and the export take column types from the
 * same helpers, so a cell is written in the form the schema declares for it. Nothing is kept
 * between calls but the optional list of command lines.
 */
#pragma once
// mdbtools' three commands as a test double: they answer from an SQLite file of the old layout
// what they would answer from the Access file it stands for, in their output formats (mdb-tables -1,
// mdb-schema ... access, mdb-export CSV). Yes/no columns are Access booleans (exported 1/0), date
// columns Access dates (exported with the time, midnight included), money columns Currency.
#include <QByteArray>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "common/db.h"
#include "common/oldlayout.h"

namespace FakeMdbTools {

// SQLite declares a yes/no column INTEGER like other whole numbers, so the name alone tells it
// apart. A flag whose name is missing here goes out as Long Integer, with -1 left as -1.
inline bool isFlag(const QString& c) {
    static const QStringList f = {"有效", "已过账", "已清款", "可登录", "特价", "已过期", "手动", "上传"};
    return f.contains(c);
}
inline bool isDate(const QString& c) {
    static const QStringList d = {"日期", "短日期", "时间", "盘点日期", "创建时间", "上线时间", "付款日期"};
    return d.contains(c);
}

struct Col {
    QString name, declared;
    bool pk;
};

inline QList<Col> columnsOf(const Db& db, const QString& table) {
    QList<Col> out;
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (q.next()) out.append({q.value(1).toString(), q.value(2).toString().toUpper(), q.value(5).toInt() > 0});
    return out;
}

// A key column stays a number even under a flag's name. Declared types other than INTEGER, REAL
// and BLOB end as DateTime or Text, by name.
inline QString accessType(const Col& c) {
    if (c.declared.startsWith(QLatin1String("INTEGER")))
        return isFlag(c.name) && !c.pk ? QStringLiteral("Boolean") : QStringLiteral("Long Integer");
    if (c.declared == QLatin1String("REAL")) return QStringLiteral("Currency");
    if (c.declared == QLatin1String("BLOB")) return QStringLiteral("OLE");
    return isDate(c.name) ? QStringLiteral("DateTime") : QStringLiteral("Text (50)");
}

// A runner over the SQLite file `source`; `calls` gets each command line. The output comes in small
// pieces, cut also inside a character, as a pipe may hand it over.
inline OldLayout::Runner runner(const QString& source, QStringList* calls = nullptr) {
    // The list behind calls is held by pointer and must outlive the runner; error must point to a
    // string, as failures write to it unchecked.
    return [source, calls](const QString& program, const QStringList& args, const OldLayout::Sink& sink, QString* error) {
        // Noted before the file is opened, so a call that fails is listed too.
        if (calls) *calls << (QStringList{program} + args).join(QLatin1Char(' '));
        Db db(QStringLiteral("fakemdb"));
        if (!db.openFile(source)) {
            *error = QStringLiteral("Couldn't open database.");
            return false;
        }
        // The name filter leaves out SQLite's own tables, such as the sqlite_sequence that
        // AUTOINCREMENT brings.
        const QStringList tables = [&] {
            QStringList t;
            for (const QVariant& v : db.column(QStringLiteral(
                     "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid")))
                t << v.toString();
            return t;
        }();
        QString text;
        if (program == QLatin1String("mdb-tables")) {
            text = tables.join(QLatin1Char('\n')) + QLatin1Char('\n');
        } else if (program == QLatin1String("mdb-schema")) {
            text = QStringLiteral("-- ----------------------------------------------------------\n-- MDB Tools\n\n");
            for (const QString& t : tables) {
                text += QStringLiteral("CREATE TABLE [%1]\n (\n").arg(t);
                const QList<Col> cols = columnsOf(db, t);
                for (int i = 0; i < cols.size(); ++i)
                    text += QStringLiteral("\t[%1]\t\t\t%2%3\n").arg(cols[i].name, accessType(cols[i]),
                                                                    i + 1 < cols.size() ? QStringLiteral(", ") : QString());
                text += QStringLiteral(");\n\n");
            }
        } else if (program == QLatin1String("mdb-export")) {
            const QString table = args.last();
            if (!tables.contains(table)) {
                *error = QStringLiteral("Error: Table %1 does not exist in this database.").arg(table);
                return false;
            }
            const QList<Col> cols = columnsOf(db, table);
            QStringList header;
            for (const Col& c : cols) header << c.name;
            text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
            QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < cols.size(); ++i) {
                    const QVariant v = q.value(i);
                    const QString type = accessType(cols[i]);
                    // Null becomes an empty field without quotes, while an empty text becomes a
                    // quoted one, so a reader can tell them apart. A flag stored as -1 goes out as
                    // 1, and a price of 7.5 as 7.5000.
                    if (v.isNull()) fields << QString();
                    else if (type == QLatin1String("Boolean")) fields << (v.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
                    else if (type == QLatin1String("Currency")) fields << QString::number(v.toDouble(), 'f', 4);
                    else if (type == QLatin1String("Long Integer")) fields << v.toString();
                    else {
                        QString s = v.toString();
                        // Ten characters mean a date without a time: 2013-03-01 becomes 2013-03-01
                        // 00:00:00, and a longer value stays as it is.
                        if (type == QLatin1String("DateTime") && s.size() == 10) s += QStringLiteral(" 00:00:00");
                        fields << QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
                    }
                }
                text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
            }
        } else {
            *error = QStringLiteral("not found");
            return false;
        }
        // A Chinese character commonly takes three bytes in UTF-8, so seven bytes hold two and the
        // start of a third. The receiver has to join pieces before decoding them.
        const QByteArray bytes = text.toUtf8();
        for (qsizetype at = 0; at < bytes.size(); at += 7) sink(bytes.mid(at, 7));
        return true;
    };
}

}  // namespace FakeMdbTools
