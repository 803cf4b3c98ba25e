/*
 * Recognises an old data file and reads it into a new SQLite file. After detect has told the kinds
 * apart, an SQLite file goes through copySqlite in one statement and an Access file through
 * importAccess. The import gets the table names and then the schema from the tools, creates each
 * table, and streams its exported rows through CsvReader and value into a prepared insert. The
 * parsed Access type of a column decides both its SQLite type and how its fields are converted. A
 * DbError thrown in the row callback travels out through the runner to the import's catch.
 */
#include "common/oldlayout.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QUrl>
#include <sqlite3.h>

#include "common/db.h"
#include "common/sqlitestatement.h"
#include "platform/numberinput.h"

namespace OldLayout {
namespace {

// The explicit length keeps the closing zero byte, at which a plain literal would end.
const QByteArray kSqliteMagic("SQLite format 3\0", 16);
const QString kDateFormat = QStringLiteral("%Y-%m-%d %H:%M:%S");

// Quotes a table or column name for SQL, doubling quotes inside it: a"b becomes "a""b".
QString q(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// A read-only connection that leaves no side files beside a file in WAL mode without its log.
sqlite3* openReadOnly(const QString& file, QString* error) {
    bool wal = false;
    {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray h = f.read(100);
            // Byte 18 of an SQLite header is the write version, 2 in WAL mode. The size test
            // covers files too short to have it.
            wal = h.size() >= 19 && h.at(18) == 2;
        }
    }
    // With a -wal file present, some pages may exist only there, and an immutable connection would
    // ignore them. So that mode is used only when there is no log.
    const bool alone = wal && !QFileInfo::exists(file + QStringLiteral("-wal"));
    // The parameter needs a URI name, and the encoding keeps a ? or # in the path from being read
    // as part of the URI's syntax.
    const QByteArray name = alone ? QUrl::fromLocalFile(file).toEncoded() + "?immutable=1" : QFile::encodeName(file);
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &h, SQLITE_OPEN_READONLY | (alone ? SQLITE_OPEN_URI : 0), nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. SQLite usually
        // hands out a handle even when opening fails, and it must be closed too.
        if (error) *error = QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
        sqlite3_close(h);
        return nullptr;
    }
    sqlite3_busy_timeout(h, 30000);
    return h;
}

// Compiling a statement already fails on an unknown table or column, so this tests the layout
// without reading rows.
bool prepares(sqlite3* h, const char* sql) { return Sqlite::Statement::tryPrepare(h, sql).ok(); }

// An identifier as mdb-schema writes it: [name], "name" or a bare word.
QString identifier(const QString& text, int* end) {
    // *end receives the position just after the name, from where parseSchema reads the column's
    // type. For "[单价] Currency," the result is 单价 and the rest is " Currency,".
    const QString t = text;
    int i = 0;
    while (i < t.size() && t.at(i).isSpace()) ++i;
    if (i < t.size() && (t.at(i) == QLatin1Char('[') || t.at(i) == QLatin1Char('"') || t.at(i) == QLatin1Char('`'))) {
        const QChar close = t.at(i) == QLatin1Char('[') ? QLatin1Char(']') : t.at(i);
        const int j = int(t.indexOf(close, i + 1));
        // Without a closing mark the rest of the text is the name.
        if (j < 0) {
            *end = int(t.size());
            return t.mid(i + 1);
        }
        *end = j + 1;
        return t.mid(i + 1, j - i - 1);
    }
    // A bare word ends at a space or an opening bracket, so a "(" right after a table name stays
    // out of it.
    int j = i;
    while (j < t.size() && !t.at(j).isSpace() && t.at(j) != QLatin1Char('(')) ++j;
    *end = j;
    return t.mid(i, j - i);
}

}  // namespace

QString Column::sqliteType() const {
    // Types are matched by their beginning because a length can follow, as in "Text (50)".
    // Whatever is not listed, dates included, becomes TEXT.
    const QString t = accessType.trimmed().toLower();
    if (key) return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    // The empty type makes importAccess leave the column out of both the new table and the insert.
    if (t.startsWith(QLatin1String("ole")) || t.startsWith(QLatin1String("binary"))) return {};
    if (t.startsWith(QLatin1String("boolean")) || t.startsWith(QLatin1String("byte")) ||
        t.startsWith(QLatin1String("integer")) || t.startsWith(QLatin1String("long integer")))
        return QStringLiteral("INTEGER");
    if (t.startsWith(QLatin1String("currency")) || t.startsWith(QLatin1String("single")) ||
        t.startsWith(QLatin1String("double")) || t.startsWith(QLatin1String("numeric")))
        return QStringLiteral("REAL");
    return QStringLiteral("TEXT");
}

Kind detect(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return Kind::None;
    const QByteArray head = f.read(100);
    f.close();
    // The Jet and ACE marks stand after the first four bytes of the file.
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB") return Kind::Access;
    if (!head.startsWith(kSqliteMagic)) return Kind::None;
    sqlite3* h = openReadOnly(file, nullptr);
    if (!h) return Kind::None;
    // The shop's database whose 款式表 has no 尺码: the login's probe fails on it.
    const bool shop = prepares(h, "SELECT 类别 FROM 缺省值设定表");
    const bool current = prepares(h, "SELECT 尺码 FROM 款式表");
    sqlite3_close(h);
    // A foreign SQLite file fails the first probe and the current layout passes both, so both end
    // as None.
    return shop && !current ? Kind::OldSqlite : Kind::None;
}

QStringList parseTables(const QByteArray& out) {
    QStringList names;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        const QString n = QString(line).remove(QLatin1Char('\r')).trimmed();
        // Names starting with MSys are Access's own system tables.
        if (!n.isEmpty() && !n.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive)) names << n;
    }
    return names;
}

QList<Table> parseSchema(const QByteArray& out) {
    QList<Table> tables;
    // Points into the list while a table's columns are being read and is null between tables.
    // Appending may move the elements, so it is set anew after each append.
    Table* current = nullptr;
    for (const QString& raw : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        QString line = QString(raw).remove(QLatin1Char('\r')).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--"))) continue;
        if (line.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
            int end = 0;
            const QString rest = line.mid(12);
            tables.append(Table{identifier(rest, &end), {}});
            current = &tables.last();
            continue;
        }
        if (!current) continue;
        if (line.startsWith(QLatin1Char(')'))) {
            current = nullptr;
            continue;
        }
        if (line == QLatin1String("(")) continue;
        // The opening bracket may share a line with the first column.
        if (line.startsWith(QLatin1Char('('))) line = line.mid(1).trimmed();
        int end = 0;
        const QString name = identifier(line, &end);
        if (name.isEmpty()) continue;
        QString type = line.mid(end).trimmed();
        while (type.endsWith(QLatin1Char(',')) || type.endsWith(QLatin1Char(' '))) type.chop(1);
        const int notNull = int(type.indexOf(QLatin1String(" NOT NULL"), 0, Qt::CaseInsensitive));
        if (notNull >= 0) type = type.left(notNull).trimmed();
        Column c{name, type, false};
        // The autonumber key: 编号 or ID of whole numbers, first in its table.
        const QString lt = type.toLower();
        // Tested before the append, so only the first column can find the list empty and become
        // the key.
        c.key = current->columns.isEmpty() && (lt.startsWith(QLatin1String("long integer")) || lt == QLatin1String("integer")) &&
                (name == QStringLiteral("编号") || name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0);
        current->columns.append(c);
    }
    return tables;
}

struct CsvReader::Decoder {
    // The decoder lives as long as the reader because a chunk can end inside a character: it holds
    // the first bytes until the next chunk brings the others.
    QStringDecoder utf8{QStringDecoder::Utf8};
};

CsvReader::CsvReader(std::function<void(const QList<Field>&)> onRecord)
    : onRecord_(std::move(onRecord)), decoder_(new Decoder) {}

CsvReader::~CsvReader() { delete decoder_; }

// Advances the parser by one character. All state is in members, so a record, a field or a doubled
// quote may be split between chunks.
void CsvReader::take(QChar c) {
    if (inQuotes_) {
        // A quote inside a quoted field is either its end or the first of a pair, which only the
        // next character tells. For "a""b", the second quote waits, the third makes it a literal
        // quote, and the last is settled by the comma.
        if (quoteSeen_) {
            quoteSeen_ = false;
            if (c == QLatin1Char('"')) {  // a doubled quote inside the field
                field_.text += c;
                return;
            }
            inQuotes_ = false;  // the closing quote; c is handled below
        } else {
            if (c == QLatin1Char('"')) quoteSeen_ = true;
            else field_.text += c;
            return;
        }
    }
    if (c == QLatin1Char('"')) {
        inQuotes_ = true;
        // Remembered because value reads an empty quoted field as text and an empty unquoted one
        // as null.
        field_.quoted = true;
        any_ = true;
    } else if (c == QLatin1Char(',')) {
        record_.append(field_);
        field_ = Field{};
        any_ = true;
    } else if (c == QLatin1Char('\n')) {
        // any_ tells a blank line, which gives no record, from a line holding just "", which gives
        // one empty text. The line break also closes the last field, so "1,," yields three fields.
        if (any_ || !field_.text.isEmpty()) {
            record_.append(field_);
            onRecord_(record_);
        }
        record_.clear();
        field_ = Field{};
        any_ = false;
    } else if (c != QLatin1Char('\r')) {
        // Carriage returns outside quotes are dropped, so both kinds of line end work; inside
        // quotes they were kept above.
        field_.text += c;
        any_ = true;
    }
}

void CsvReader::feed(const QByteArray& chunk) {
    const QString text = decoder_->utf8.decode(chunk);
    for (const QChar c : text) take(c);
}

void CsvReader::finish() {
    // At the end of the output no next character will settle a waiting quote, so it counts as the
    // closing one.
    if (quoteSeen_) {
        quoteSeen_ = false;
        inQuotes_ = false;
    }
    // A made-up line break sends the last record. After a real one the state is already empty and
    // nothing is sent twice.
    if (any_ || !field_.text.isEmpty()) take(QLatin1Char('\n'));
}

QList<QList<Field>> parseCsv(const QByteArray& out) {
    QList<QList<Field>> records;
    CsvReader reader([&](const QList<Field>& r) { records.append(r); });
    reader.feed(out);
    reader.finish();
    return records;
}

QVariant value(const Field& field, const Column& column) {
    if (!field.quoted && field.text.isEmpty()) return QVariant();  // null
    const QString t = column.accessType.trimmed().toLower();
    if (t.startsWith(QLatin1String("boolean"))) {
        const QString v = field.text.trimmed().toLower();
        // Access stores yes as -1, so the exported "1" becomes -1.
        return (v == QLatin1String("0") || v == QLatin1String("false") || v.isEmpty()) ? 0 : -1;
    }
    if (t.startsWith(QLatin1String("datetime"))) {
        const QString v = field.text.trimmed();
        // The cut suffix is 9 characters long: "2010-05-01 00:00:00" becomes "2010-05-01".
        return v.endsWith(QLatin1String(" 00:00:00")) ? v.left(v.size() - 9) : v;
    }
    const QString type = column.sqliteType();
    // Matching the beginning also covers the key's longer type text.
    if (type.startsWith(QLatin1String("INTEGER"))) {
        bool ok = false;
        const qlonglong n = field.text.trimmed().toLongLong(&ok);
        // A text that is no whole number is kept as it is rather than lost; SQLite accepts it in
        // an INTEGER column that is not the key.
        return ok ? QVariant(n) : QVariant(field.text);
    }
    if (type == QLatin1String("REAL")) {
        // "nan" or "inf" would be stored as NULL: such text stays text, as any other that is no number.
        const auto d = NumberInput::read(field.text, NumberInput::kFinite);
        return d ? QVariant(DbValue::money(*d)) : QVariant(field.text);
    }
    return field.text;
}

Runner processRunner() {
    return [](const QString& program, const QStringList& args, const Sink& sink, QString* error) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Numbers with a decimal point; texts of Access 97 files are in the Chinese code page.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP936"));
        env.insert(QStringLiteral("MDBICONV"), QStringLiteral("UTF-8"));
        p.setProcessEnvironment(env);
        p.start(program, args, QIODevice::ReadOnly);
        if (!p.waitForStarted(30000)) {
            if (error) *error = p.errorString();
            return false;
        }
        // The wait may time out without ending anything, so a slow tool is given as long as it
        // needs. If the sink throws, the destructor of p ends the process.
        while (p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(1000);
            const QByteArray chunk = p.readAllStandardOutput();
            if (!chunk.isEmpty()) sink(chunk);
        }
        // Picks up output that arrived between the last read and the exit.
        const QByteArray rest = p.readAllStandardOutput();
        if (!rest.isEmpty()) sink(rest);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (error) *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            return false;
        }
        return true;
    };
}

bool importAccess(const QString& mdbFile, const Db& target, const Runner& runner, QString* error, const Progress& progress) {
    const auto failed = [&](const QString& why, const QString& tool) {
        if (error) *error = why + (tool.isEmpty() ? QString() : QLatin1Char('\n') + DbError::technicalLabel() + tool);
        return false;
    };
    QByteArray out;
    const Sink collect = [&out](const QByteArray& chunk) { out += chunk; };
    QString toolError;
    if (!runner(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), mdbFile}, collect, &toolError))
        return failed(QStringLiteral("不能读取Access数据文件（需要安装mdbtools）。"), toolError);
    const QStringList names = parseTables(out);
    // collect appends to the same buffer, so the table names must go before the schema comes in.
    out.clear();
    if (!runner(QStringLiteral("mdb-schema"),
                {QStringLiteral("--no-indexes"), QStringLiteral("--no-relations"), QStringLiteral("--no-comments"),
                 QStringLiteral("--no-default-values"), QStringLiteral("--no-not-null"), QStringLiteral("--no-drop-table"), mdbFile,
                 QStringLiteral("access")},
                collect, &toolError))
        return failed(QStringLiteral("不能读取Access数据文件的表结构。"), toolError);
    const QList<Table> tables = parseSchema(out);
    try {
        // One transaction spans all tables, and each failure leaves before the commit at the end.
        Db::Transaction t(target);
        int at = 0;
        for (const QString& name : names) {
            ++at;
            if (progress) progress(QStringLiteral("操作进度：读取 %1 ").arg(name) + QString::number(at) + QLatin1Char('/') + QString::number(names.size()));
            const Table* table = nullptr;
            for (const Table& tb : tables)
                if (tb.name == name) table = &tb;
            // A listed table without a parsed structure stops the import instead of being dropped
            // silently.
            if (!table) return failed(QStringLiteral("Access数据文件的表“%1”读不出结构。").arg(name), {});
            QStringList defs;
            for (const Column& c : table->columns)
                if (!c.sqliteType().isEmpty()) defs << q(c.name) + QLatin1Char(' ') + c.sqliteType();
            // A table made up only of binary columns is not created.
            if (defs.isEmpty()) continue;
            target.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(q(name), defs.join(QStringLiteral(", "))));
            // Rows go in as they come: the first record names the column of each field.
            QList<const Column*> fieldColumns;
            // Declared outside the callback so that it is prepared once, at the header, and only
            // bound again for each row.
            QSqlQuery insert(target.handle());
            QString sql;
            bool header = true;
            CsvReader reader([&](const QList<Field>& rec) {
                if (header) {
                    header = false;
                    QStringList cols, marks;
                    for (const Field& h : rec) {
                        const Column* col = nullptr;
                        for (const Column& c : table->columns)
                            if (c.name == h.text && !c.sqliteType().isEmpty()) col = &c;
                        // A left-out column gets a null entry, which keeps positions equal to
                        // those in the record. The pointers lead into tables, which does not
                        // change during the import.
                        fieldColumns.append(col);
                        if (col) {
                            cols << q(col->name);
                            marks << QStringLiteral("?");
                        }
                    }
                    if (cols.isEmpty()) return;
                    sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(q(name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
                    if (!insert.prepare(sql)) throw DbError(insert.lastError().text(), sql);
                    return;
                }
                if (sql.isEmpty()) return;
                int bound = 0;
                for (int i = 0; i < fieldColumns.size(); ++i) {
                    if (!fieldColumns[i]) continue;
                    // bound counts kept columns only: if the second of three fields is left out,
                    // fields 0 and 2 go to places 0 and 1. A record that is too short is filled up
                    // with nulls.
                    insert.bindValue(bound++, i < rec.size() ? value(rec[i], *fieldColumns[i]) : QVariant());
                }
                if (!insert.exec()) throw DbError(insert.lastError().text(), sql);
            });
            // Both date options get the same format, so a date always carries a time and value can
            // recognise midnight.
            if (!runner(QStringLiteral("mdb-export"),
                        {QStringLiteral("-D"), kDateFormat, QStringLiteral("-T"), kDateFormat, QStringLiteral("-b"),
                         QStringLiteral("strip"), mdbFile, name},
                        [&reader](const QByteArray& chunk) { reader.feed(chunk); }, &toolError))
                return failed(QStringLiteral("不能读取Access数据文件的表“%1”。").arg(name), toolError);
            // Must follow the export, as only then is an unfinished line known to be the last
            // record.
            reader.finish();
        }
        t.commit();
    } catch (const DbError& e) {
        return failed(QStringLiteral("不能把Access数据写入新的数据文件。"), e.engineText());
    }
    return true;
}

bool copySqlite(const QString& file, const QString& target, QString* error) {
    sqlite3* h = openReadOnly(file, error);
    if (!h) return false;
    // VACUUM INTO writes only the target, so the read-only connection is enough; SQLite refuses a
    // target that already has content.
    auto st = Sqlite::Statement::tryPrepare(h, "VACUUM INTO ?1");
    // Starts as the prepare's code, so a statement that did not compile cannot look like success
    // below.
    int rc = st.code();
    const QByteArray to = target.toUtf8();
    if (st.ok()) {
        st.bindText(1, std::string_view(to.constData(), size_t(to.size())));
        rc = st.stepCode();
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok && error) *error = QString::fromUtf8(sqlite3_errmsg(h));
    // Finalized first, because sqlite3_close refuses a connection that still has statements.
    st.finalize();
    sqlite3_close(h);
    return ok;
}

}  // namespace OldLayout
