/*
 * Streams rows into a PostgreSQL table with COPY FROM STDIN in its text format. The constructor
 * starts the COPY, addRow encodes values into a buffer that flush sends on when it grows past
 * kFlushAt, and finish sends the rest and gets the server's verdict. open_ tells the destructor
 * whether a COPY is still running and must be abandoned. The connection takes no other command
 * until one of those two has ended it.
 */
#include "common/copyin.h"

#include <QRegularExpression>
#include <libpq-fe.h>

#include "common/db.h"
#include "common/stock/keptserver.h"

namespace {
// Doubling the inner quotes keeps any name a single identifier: a"b becomes "a""b".
QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// In COPY text a tab ends a column, a newline ends a row and a backslash starts an escape, so none
// may appear raw; 0 means the character goes as it is.
char escapeOf(char c) {
    switch (c) {
    case '\\': return '\\';
    case '\t': return 't';
    case '\n': return 'n';
    case '\r': return 'r';
    default: return 0;
    }
}

void escaped(QByteArray& out, const QByteArray& text) {
    for (const char c : text) {
        if (const char e = escapeOf(c)) {
            out += '\\';
            out += e;
        } else {
            out += c;
        }
    }
}

// A text written as UTF-8 straight into the stream, escaped as it goes: thousands of rows of
// twenty texts each were a converted copy and a call per byte. A lone surrogate goes as U+FFFD,
// as QString::toUtf8 writes it.
void escaped(QByteArray& out, QStringView text) {
    const qsizetype at = out.size();
    out.resize(at + 3 * text.size());  // the most one UTF-16 unit takes: 3 bytes, or 2 escaped
    char* p = out.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (u < 0x80) {
            if (const char e = escapeOf(char(u))) {
                *p++ = '\\';
                *p++ = e;
            } else {
                *p++ = char(u);
            }
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            u = QChar::surrogateToUcs4(char16_t(u), text[++i].unicode());
        else if (QChar::isSurrogate(u))
            u = QChar::ReplacementCharacter;
        // Each branch writes only the leading bytes; the last byte is shared below. 中 (U+4E2D)
        // becomes e4 b8 ad.
        if (u < 0x800) {
            *p++ = char(0xc0 | (u >> 6));
        } else if (u < 0x10000) {
            *p++ = char(0xe0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3f));
        } else {
            *p++ = char(0xf0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3f));
            *p++ = char(0x80 | ((u >> 6) & 0x3f));
        }
        *p++ = char(0x80 | (u & 0x3f));
    }
    out.truncate(p - out.constData());
}

void append(QByteArray& out, const QVariant& v, ServerCopyIn::Kind kind) {
    // \N is COPY's null mark. It bypasses escaped(), which would double the backslash and turn it
    // into text.
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
        // 17 significant digits bring back the identical double; 0.1 goes as 0.10000000000000001.
        out += QByteArray::number(v.toDouble(), 'g', 17);
        return;
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::QByteArray:
        if (kind == ServerCopyIn::Kind::Bytes) {
            // COPY reads the doubled backslash as one, leaving \x and hex digits, the input form
            // of bytea.
            out += "\\\\x";
            out += v.toByteArray().toHex();
            return;
        }
        escaped(out, v.toByteArray());
        return;
    default:
        break;
    }
    const QString text = v.toString();
    // The server refuses a blank text as a number, so it goes as null.
    if (kind == ServerCopyIn::Kind::Number && text.trimmed().isEmpty()) {
        out += "\\N";
        return;
    }
    escaped(out, QStringView(text));
}
}  // namespace

ServerCopyIn::ServerCopyIn(const Db& server, const QString& table, const QStringList& columns, const QList<Kind>& kinds)
    : conn_(Stock::detail::serverConnection(server)), table_(table), kinds_(kinds) {
    buffer_.reserve(kFlushAt + (1 << 12));
    QStringList names;
    for (const QString& c : columns) names << quoted(c);
    const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quoted(table), names.join(QLatin1Char(',')));
    if (!conn_) throw DbError::ownWords(QStringLiteral("没有连接数据库服务器。"), sql);
    PGresult* res = PQexec(conn_, sql.toUtf8().constData());
    open_ = PQresultStatus(res) == PGRES_COPY_IN;
    PQclear(res);
    if (!open_) throw DbError(QString::fromUtf8(PQerrorMessage(conn_)), sql);
}

ServerCopyIn::~ServerCopyIn() {
    if (!open_) return;
    // An error text makes the server discard all rows of this COPY; reading results until null
    // frees the connection for the next command.
    PQputCopyEnd(conn_, "abandoned");
    while (PGresult* res = PQgetResult(conn_)) PQclear(res);
}

void ServerCopyIn::addRow(const QList<QVariant>& values) {
    for (int i = 0; i < values.size(); ++i) {
        if (i) buffer_ += '\t';
        // Columns beyond the given kinds count as Text.
        append(buffer_, values.at(i), i < kinds_.size() ? kinds_.at(i) : Kind::Text);
    }
    buffer_ += '\n';
    if (buffer_.size() > kFlushAt) flush();  // the server stores what it has while more rows are made
}

void ServerCopyIn::flush() {
    if (!buffer_.isEmpty() && PQputCopyData(conn_, buffer_.constData(), int(buffer_.size())) != 1) {
        const QString error = QString::fromUtf8(PQerrorMessage(conn_));
        buffer_.clear();
        // open_ stays true here, so the destructor still ends the COPY.
        throw DbError(error, table_);
    }
    buffer_.resize(0);  // keeps its room for the next rows
}

void ServerCopyIn::finish(qint64* refusedRow) {
    if (refusedRow) *refusedRow = 0;
    flush();
    // Cleared before the end is sent, so the destructor doesn't end the COPY again when this
    // throws.
    open_ = false;
    PQputCopyEnd(conn_, nullptr);
    PGresult* res = PQgetResult(conn_);
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    QString error, context;
    if (!ok) {
        error = QString::fromUtf8(PQresultErrorMessage(res));
        // Copied before PQclear, which frees the result's texts.
        context = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_CONTEXT));
    }
    PQclear(res);
    while ((res = PQgetResult(conn_))) PQclear(res);
    if (ok) return;
    // "COPY 商品表, line 2, column 单价: ..."
    static const QRegularExpression line(QStringLiteral("\\bline (\\d+)"));
    const QRegularExpressionMatch m = line.match(context);
    // Newlines inside values are escaped, so each row is one line and the line number is the
    // row's, counted from 1. It stays 0 when the context names no line.
    if (refusedRow && m.hasMatch()) *refusedRow = m.captured(1).toLongLong();
    throw DbError(error, table_);
}
