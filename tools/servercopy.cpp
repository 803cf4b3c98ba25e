/*
 * Copies the tables of an SQLite data file into an empty PostgreSQL database and commits only when
 * row counts and numeric totals agree on both sides. The entry is copy: it turns down unsuitable
 * set-ups, takes a snapshot of the file and works from that. Within one server transaction it then
 * builds the layout, loads table after table, rebuilds the kept stock figures and compares. A
 * Copied record per table carries the paired column names from the loading to the counting. Errors
 * inside the transaction leave it by exception, ahead of the commit.
 */
#include "tools/servercopy.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cmath>

#include "common/copyin.h"
#include "common/costhistory.h"
#include "common/datafile.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/schema.h"
#include "common/stock.h"
#include "tools/dbfiles.h"

namespace ServerCopy {

// These tables hold derived figures, so copy leaves them out and has them rebuilt on the server
// from the copied documents. They therefore do not take part in the comparison either.
bool isKeptStockTable(const QString& table) {
    return table.startsWith(QStringLiteral("当前库存")) || table == CostHistory::table();
}

// Both maps must be keyed by the same spelling of the table name, and the sums by the same
// spelling of the column name; copy uses the file's for tables and the server's for columns. An
// empty result means the two sides agree.
QStringList compare(const QMap<QString, Figures>& file, const QMap<QString, Figures>& server) {
    QStringList out;
    for (auto it = file.cbegin(); it != file.cend(); ++it) {
        const QString& table = it.key();
        if (!server.contains(table)) {
            out << QStringLiteral("数据表 %1 没有复制到服务器").arg(table);
            continue;
        }
        const Figures& f = it.value();
        const Figures& s = server.value(table);
        if (f.rows != s.rows)
            out << QStringLiteral("数据表 %1 的行数：数据文件 %2，服务器 %3").arg(table).arg(f.rows).arg(s.rows);
        for (auto c = f.sums.cbegin(); c != f.sums.cend(); ++c) {
            // The allowed gap grows with the total but has a floor: a total of 2,000,000 may
            // differ by 2, a total of 0.5 by 0.000001.
            const double a = c.value();
            // NaN stands for a column the server side lacks, which a default of 0 would hide
            // behind a genuine zero total.
            const double b = s.sums.value(c.key(), std::nan(""));
            // Sums in another order differ in their last digits only.
            if (std::isnan(b) || std::fabs(a - b) > 1e-6 * std::max(1.0, std::fabs(a)))
                out << QStringLiteral("数据表 %1 字段 %2 的合计：数据文件 %3，服务器 %4")
                           .arg(table, c.key(), QString::number(a, 'g', 15),
                                std::isnan(b) ? QStringLiteral("（没有这个字段）") : QString::number(b, 'g', 15));
        }
    }
    // The first loop walks the file's tables only, so tables known to the server alone need this
    // second pass.
    for (auto it = server.cbegin(); it != server.cend(); ++it)
        if (!file.contains(it.key())) out << QStringLiteral("服务器上多出数据表 %1").arg(it.key());
    return out;
}

namespace {

const QString kSourceConnection = QStringLiteral("servercopy-source");

// The file's identifiers and the server's are quoted as they are spelt.
QString quoted(const QString& name) {
    QString n = name;
    // A quote inside a name is doubled, otherwise it would end the identifier early: a"b becomes
    // "a""b".
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool isNumeric(const QString& serverType) {
    // The spellings are those of data_type in information_schema, compared exactly. A type not
    // listed here is neither loaded as a number nor summed.
    static const QStringList numeric{QStringLiteral("double precision"), QStringLiteral("bigint"), QStringLiteral("integer"),
                                     QStringLiteral("smallint"), QStringLiteral("numeric"), QStringLiteral("real")};
    return numeric.contains(serverType);
}

// A column the file has and the current layout does not (a shop's own addition).
QString serverTypeOf(const QString& declared) {
    const QString t = declared.toUpper();
    // The first match wins, and as in SQLite's own affinity rules INT is tried first: "integer"
    // becomes BIGINT, "decimal(10,2)" DOUBLE PRECISION, and "varchar(20)" matches none and ends as
    // text.
    if (t.contains(QLatin1String("INT"))) return QStringLiteral("BIGINT");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")) ||
        t.contains(QLatin1String("MONEY")) || t.contains(QLatin1String("CURRENCY")) || t.contains(QLatin1String("NUMERIC")) ||
        t.contains(QLatin1String("DECIMAL")))
        return QStringLiteral("DOUBLE PRECISION");
    if (t.contains(QLatin1String("BLOB"))) return QStringLiteral("BYTEA");
    // This collation sorts by code point, which is the order SQLite's default binary comparison
    // gives for UTF-8 text.
    return QStringLiteral("TEXT COLLATE ucs_basic");
}

// A consistent copy of the file, made through a connection that only reads it.
bool snapshot(const QString& source, const QString& target, QString* error) {
    bool ok = false;
    {
        // The block around the connection ends the life of db and its query before removeDatabase
        // runs; Qt warns about a connection still in use when it is removed earlier.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSourceConnection);
        db.setDatabaseName(source);
        // The timeout is in milliseconds: a locked file is waited for up to 30 seconds before the
        // open or the copy fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000"));
        if (db.open()) {
            QSqlQuery q(db);
            // VACUUM INTO writes the committed content into one new file, including what is still
            // in a write-ahead log, so no side files have to be copied along. The target must not
            // exist yet or must be empty.
            ok = q.prepare(QStringLiteral("VACUUM INTO ?"));
            if (ok) {
                q.addBindValue(target);
                ok = q.exec();
            }
            if (!ok) *error = q.lastError().text();
        } else {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kSourceConnection);
    return ok;
}

// A statement of the server's own spelling, run as it is.
QSqlQuery serverQuery(const Db& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db.handle());
    // The callers read the result once from front to back, so the driver need not support going
    // back.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(q.lastError().text(), sql);
    // Values fill the ? marks by position, so the list has to follow their order in the statement.
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) throw DbError(q.lastError().text(), sql);
    return q;
}

struct ServerColumn {
    QString name;  // as the server spells it
    bool numeric = false;
    bool bytes = false;
    // Empty for a column that takes no numbers from a sequence. After loading, copy sets the
    // sequence to the column's highest value: with rows up to 57 the next new row gets 58. A table
    // without rows has no highest value, and its sequence is left alone.
    QString sequence;  // the sequence of its default, if it numbers the rows
};

QList<ServerColumn> serverColumns(const Db& db, const QString& table) {
    QList<ServerColumn> out;
    // The table name is compared exactly, so it has to be passed as the server stores it. The
    // coalesce turns a missing default into an empty string, which fails the nextval test below.
    QSqlQuery q = serverQuery(db,
                              QStringLiteral("SELECT column_name, data_type, coalesce(column_default, '') FROM information_schema.columns "
                                             "WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"),
                              {table});
    while (q.next()) {
        ServerColumn c;
        c.name = q.value(0).toString();
        c.numeric = isNumeric(q.value(1).toString());
        c.bytes = q.value(1).toString() == QLatin1String("bytea");
        const QString def = q.value(2).toString();
        // The prefix nextval(' is 9 characters long, so the name starts at index 9 and runs up to
        // the closing quote and cast: nextval('orders_id_seq'::regclass) gives orders_id_seq.
        // Doubled quotes are made single again because the name is later bound as a value, not
        // written into the statement.
        if (def.startsWith(QLatin1String("nextval('")))
            c.sequence = def.mid(9).section(QStringLiteral("'::regclass"), 0, 0).replace(QStringLiteral("''"), QStringLiteral("'"));
        out << c;
    }
    return out;
}

QStringList serverTables(const Db& db) {
    QStringList out;
    // Views are left out by the BASE TABLE condition, so a database holding only views counts as
    // empty in copy.
    QSqlQuery q = serverQuery(db, QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                                                 "AND table_type = 'BASE TABLE' ORDER BY table_name"));
    while (q.next()) out << q.value(0).toString();
    return out;
}

struct FileColumn {
    QString name;
    QString declared;
};

QList<FileColumn> fileColumns(const Db& file, const QString& table) {
    QList<FileColumn> out;
    // In the rows of table_info, value 1 is the column's name and value 2 its declared type; the
    // type can be empty, which serverTypeOf turns into text.
    QSqlQuery q = file.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (q.next()) out << FileColumn{q.value(1).toString(), q.value(2).toString()};
    return out;
}

// One table's rows, their figures compared afterwards.
struct Copied {
    // The same table in two spellings, for example "Orders" in the file and "orders" on the
    // server. Statements for either side must use that side's own.
    QString fileTable, serverTable;
    QStringList fileColumns, serverColumns;  // paired
    QStringList numericFile, numericServer;  // the numeric columns, paired
};

// Streams the table row by row into the server and returns how many rows were read. The column
// lists and kinds must have the same length and order, since a value is matched to its column by
// position alone.
qint64 copyRows(const Db& file, const Db& server, const Copied& c, const QList<ServerCopyIn::Kind>& kinds) {
    QStringList fileCols;
    for (const QString& col : c.fileColumns) fileCols << quoted(col);
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(fileCols.join(QStringLiteral(", ")), quoted(c.fileTable));
    QSqlQuery in(file.handle());
    // Keeps the query from caching rows already read, which matters for large tables.
    in.setForwardOnly(true);
    if (!in.exec(select)) throw DbError(in.lastError().text(), select);
    ServerCopyIn out(server, c.serverTable, c.serverColumns, kinds);
    qint64 n = 0;
    const int count = int(c.fileColumns.size());
    QList<QVariant> row(count);
    while (in.next()) {
        for (int i = 0; i < count; ++i) row[i] = in.value(i);
        out.addRow(row);
        ++n;
    }
    // Stays 0 when finish cannot name the row that was turned down; the message then speaks of the
    // table's data as a whole.
    qint64 refused = 0;
    try {
        out.finish(&refused);
    } catch (const DbError& e) {
        const QString where = refused > 0 ? QStringLiteral("数据表 %1 的第 %2 行").arg(c.fileTable).arg(refused)
                                          : QStringLiteral("数据表 %1 的数据").arg(c.fileTable);
        // The error is thrown again with table, row and a readable reason in its text, because the
        // handler in copy shows that text but does not know which table was being loaded.
        throw DbError::ownWords(QStringLiteral("%1不能写入服务器：%2\n%3%4")
                                    .arg(where, DbError::reason(e.engineText()), DbError::technicalLabel(), e.engineText()),
                                e.engineText());
    }
    return n;
}

Figures fileFigures(const Db& file, const Copied& c) {
    QStringList terms{QStringLiteral("count(*)")};
    // total() gives 0.0 for a table without rows, where SQLite's sum() gives NULL, and it adds in
    // floating point, so large integer columns cannot overflow.
    for (const QString& col : c.numericFile) terms << QStringLiteral("total(%1)").arg(quoted(col));
    QSqlQuery q(file.handle());
    const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(terms.join(QStringLiteral(", ")), quoted(c.fileTable));
    if (!q.exec(sql) || !q.next()) throw DbError(q.lastError().text(), sql);
    Figures f;
    f.rows = q.value(0).toLongLong();
    // Value 0 is the row count, so column i is found at i + 1. The server's spelling is the key,
    // which lets compare find the matching sum.
    for (int i = 0; i < c.numericFile.size(); ++i) f.sums.insert(c.numericServer.at(i), q.value(i + 1).toDouble());
    return f;
}

Figures serverFigures(const Db& server, const Copied& c) {
    QStringList terms{QStringLiteral("count(*)")};
    for (const QString& col : c.numericServer)
        terms << QStringLiteral("coalesce(sum(%1), 0)::float8").arg(quoted(col));
    // The coalesce matches the 0.0 that total() gives on the file's side for no rows, and the cast
    // brings integer, numeric and floating sums to one type.
    QSqlQuery q = serverQuery(server, QStringLiteral("SELECT %1 FROM %2").arg(terms.join(QStringLiteral(", ")), quoted(c.serverTable)));
    if (!q.next()) throw DbError(q.lastError().text(), c.serverTable);
    Figures f;
    f.rows = q.value(0).toLongLong();
    for (int i = 0; i < c.numericServer.size(); ++i) f.sums.insert(c.numericServer.at(i), q.value(i + 1).toDouble());
    return f;
}

// Thrown instead of returned, so that a mismatch leaves the transaction's scope before the commit;
// it carries the list to the handler that words the answer.
struct MismatchFound {
    QStringList differences;
};

Outcome refused(Result r, const QString& text) {
    Outcome o;
    o.result = r;
    o.text = text;
    return o;
}

const QString kUntouched = QStringLiteral("复制已经撤销，服务器上的数据库没有改动。");

}  // namespace

Outcome copy(const QString& sourceFile) {
    // An empty argument means the live data file.
    const QString source = sourceFile.isEmpty() ? DataFile::path() : sourceFile;
    if (!DbIni::usesServer())
        return refused(Result::NotServer,
                       QStringLiteral("数据库设置（data/db.ini）里没有使用 PostgreSQL 数据库服务器，没有地方可以复制。请先在 data/db.ini 里"
                                      "设置服务器（database/backend=postgresql，以及服务器地址、端口、数据库名和用户），并在服务器上"
                                      "建立一个空的数据库。"));
    const DbIni::Server shownServer = DbIni::server();
    // A program still running could go on writing to the file after the snapshot, and those rows
    // would not reach the server.
    const QStringList running = DbFiles::stillRunning();
    if (!running.isEmpty())
        return refused(Result::InUse, QStringLiteral("请先关闭正在运行的程序：%1，然后再复制。").arg(DbFiles::shownNames(running)));

    // The file: read from a snapshot, brought to the current layout there (an older shop's file).
    QString detail;
    const DataFile::Problem p = DataFile::inspect(source, &detail);
    if (p == DataFile::Problem::Missing)
        return refused(Result::SourceProblem,
                       QStringLiteral("数据文件 %1 不存在。没有复制任何数据。").arg(QDir::toNativeSeparators(source)));
    // A read-only file or folder is no obstacle: the source is only read, and the layout update
    // happens in the temporary folder.
    if (p != DataFile::Problem::None && p != DataFile::Problem::ReadOnlyFile && p != DataFile::Problem::ReadOnlyFolder) {
        QString text = DataFile::message(p, source);
        if (!detail.isEmpty()) text += QLatin1Char('\n') + DbError::technicalLabel() + detail;
        return refused(Result::SourceProblem, text + QStringLiteral("\n没有复制任何数据。"));
    }
    // The folder and the snapshot in it are deleted when this object goes. It is declared before
    // the connection to the snapshot and so outlives it; an open file could not be deleted on
    // Windows.
    QTemporaryDir work;
    const QString snap = work.path() + QStringLiteral("/copy.mdb");
    QString error;
    if (!work.isValid() || !snapshot(source, snap, &error))
        return refused(Result::SourceProblem, QStringLiteral("数据文件 %1 不能读取，没有复制任何数据。\n%2%3")
                                                  .arg(QDir::toNativeSeparators(source), DbError::technicalLabel(), error));
    Db file(QStringLiteral("servercopy-file"));
    if (!file.openFile(snap, &error))
        return refused(Result::SourceProblem, QStringLiteral("数据文件 %1 不能读取，没有复制任何数据。\n%2%3")
                                                  .arg(QDir::toNativeSeparators(source), DbError::technicalLabel(), error));
    try {
        Schema::ensure(file);
    } catch (const DbError& e) {
        file.close();
        return refused(Result::SourceProblem, QStringLiteral("数据文件 %1 的结构无法更新到当前版本，没有复制任何数据。\n")
                                                      .arg(QDir::toNativeSeparators(source)) +
                                                  e.message());
    }
    // The underscore is escaped because LIKE takes it for any one character; only names that
    // really begin with "sqlite_", SQLite's own tables, are passed over.
    QStringList tables;
    for (const QVariant& v :
         file.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")))
        if (!isKeptStockTable(v.toString())) tables << v.toString();

    // The server: connected, and empty.
    Db server(QStringLiteral("servercopy-server"));
    // An opened connection is not enough: it also has to be one to a server, or the rows would go
    // into something else.
    if (!server.open(QString(), &error) || !server.isServer()) {
        file.close();
        return refused(Result::ConnectFailed, QStringLiteral("无法连接%1。\n").arg(shownServer.shown()) + DbError::reason(error) +
                                                  QLatin1Char('\n') + DbError::technicalLabel() + error);
    }
    Outcome o;
    try {
        // Has to be asked before Schema::ensure, which creates tables itself and would make every
        // database look used.
        if (!serverTables(server).isEmpty()) {
            server.close();
            file.close();
            return refused(Result::TargetNotEmpty,
                           QStringLiteral("%1 里已经有数据表，不是空的数据库，不能复制到这里。服务器上的数据库没有改动。\n"
                                          "只能复制到一个空的数据库里（如果是软件已经在里面建立了新的数据库，请在服务器上"
                                          "删掉这个数据库并重新建立一个空的，再复制）。")
                               .arg(shownServer.shown()));
        }
        // PostgreSQL takes back table creation and alteration along with rows, so one transaction
        // covers the layout too. It is declared inside the try block and is therefore gone before
        // a handler closes the connection.
        Db::Transaction t(server);
        Schema::ensure(server);
        QStringList onServer = serverTables(server);
        QList<Copied> copied;
        QStringList heldOff;
        for (const QString& table : tables) {
            Copied c;
            c.fileTable = table;
            // PostgreSQL folds unquoted names to lower case, so the file's "Orders" is looked up
            // as "orders".
            c.serverTable = table.toLower();
            if (!onServer.contains(c.serverTable)) {
                // A table of the shop's own: made as the file has it.
                const QString made = file.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=:t"),
                                                 {{QStringLiteral("t"), table}})
                                         .toString();
                server.exec(made);
                // The list is read again to make sure the new table really stands under the
                // expected name before anything is loaded into it.
                onServer = serverTables(server);
                if (!onServer.contains(c.serverTable))
                    throw DbError::ownWords(QStringLiteral("数据表 %1 不能在服务器上建立。").arg(table), made);
            }
            QList<ServerColumn> cols = serverColumns(server, c.serverTable);
            // Looks in cols through a reference and so sees the list reloaded after a column is
            // added. The pointer it returns goes into that list and must not be kept across a
            // reload.
            const auto find = [&cols](const QString& name) -> const ServerColumn* {
                for (const ServerColumn& s : cols)
                    if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
                return nullptr;
            };
            for (const FileColumn& fc : fileColumns(file, table))
                if (!find(fc.name)) {
                    server.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                    .arg(quoted(c.serverTable), quoted(fc.name.toLower()), serverTypeOf(fc.declared)));
                    cols = serverColumns(server, c.serverTable);
                }
            QList<ServerCopyIn::Kind> kinds;
            // A second pass, because only now does each file column have its counterpart on the
            // server; the pointer from find is used without a test on that ground.
            for (const FileColumn& fc : fileColumns(file, table)) {
                const ServerColumn* s = find(fc.name);
                c.fileColumns << fc.name;
                c.serverColumns << s->name;
                // Types that are neither numeric nor bytea, dates among them, are handed over as
                // text.
                kinds << (s->numeric ? ServerCopyIn::Kind::Number : s->bytes ? ServerCopyIn::Kind::Bytes : ServerCopyIn::Kind::Text);
                if (s->numeric) {
                    c.numericFile << fc.name;
                    c.numericServer << s->name;
                }
            }
            // Its triggers would count again what the file's totals already hold.
            server.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(quoted(c.serverTable)));
            heldOff << c.serverTable;
            // The rows a new database starts with (settings, the first user) make way for the file's.
            serverQuery(server, QStringLiteral("DELETE FROM %1").arg(quoted(c.serverTable)));
            o.rows += copyRows(file, server, c, kinds);
            copied << c;
        }
        // Switched on only when the last table is loaded, and before the commit, so the finished
        // database never appears to others with its triggers off.
        for (const QString& table : heldOff) server.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(quoted(table)));
        // New rows are numbered after the copied ones.
        for (const Copied& c : copied)
            for (const ServerColumn& col : serverColumns(server, c.serverTable))
                if (!col.sequence.isEmpty())
                    serverQuery(server,
                                QStringLiteral("SELECT setval(CAST(? AS regclass), m) FROM (SELECT max(%1) AS m FROM %2) x WHERE m IS NOT NULL")
                                    .arg(quoted(col.name), quoted(c.serverTable)),
                                {col.sequence});
        // The server counts its own stock from the copied documents.
        Stock::rebuildKept(server);
        CostHistory::rebuildKept(server);
        // The figures are taken after triggers, sequences and rebuilds are done, so a copied table
        // changed by one of those steps would show up as a difference too.
        QMap<QString, Figures> fromFile, fromServer;
        for (const Copied& c : copied) {
            fromFile.insert(c.fileTable, fileFigures(file, c));
            fromServer.insert(c.fileTable, serverFigures(server, c));
        }
        const QStringList differences = compare(fromFile, fromServer);
        // Nothing has been committed at this point, so throwing is what takes the whole copy back.
        if (!differences.isEmpty()) throw MismatchFound{differences};
        t.commit();
        o.tables = int(copied.size());
    } catch (const MismatchFound& m) {
        server.close();
        file.close();
        // A fresh result is built, because o already counts rows that have just been undone.
        Outcome r = refused(Result::Mismatch, QStringLiteral("复制后核对不一致，") + kUntouched + QLatin1Char('\n') +
                                                  m.differences.join(QLatin1Char('\n')));
        r.differences = m.differences;
        return r;
    } catch (const DbError& e) {
        server.close();
        file.close();
        return refused(Result::Failed, QStringLiteral("复制数据时出错，") + kUntouched + QLatin1Char('\n') + e.message());
    }
    server.close();
    file.close();
    // Reached only after the commit; o.rows was added up during loading, and o.tables leaves out
    // the kept stock tables, which were rebuilt and not copied.
    o.result = Result::Done;
    o.text = QStringLiteral("数据文件 %1 已经复制到%2：%3 个数据表，共 %4 行；每个表的行数和数值合计都已核对一致。")
                 .arg(QDir::toNativeSeparators(source), shownServer.shown())
                 .arg(o.tables)
                 .arg(o.rows);
    return o;
}

}  // namespace ServerCopy
