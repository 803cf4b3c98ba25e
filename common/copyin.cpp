#include "common/copyin.h"

#include <QRegularExpression>
#include <libpq-fe.h>

#include "common/db.h"
#include "common/stock/keptserver.h"

namespace {
QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

void escaped(QByteArray& out, const QByteArray& text) {
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

void append(QByteArray& out, const QVariant& v, ServerCopyIn::Kind kind) {
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
        out += QByteArray::number(v.toDouble(), 'g', 17);
        return;
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::QByteArray:
        if (kind == ServerCopyIn::Kind::Bytes) {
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
    if (kind == ServerCopyIn::Kind::Number && text.trimmed().isEmpty()) {
        out += "\\N";
        return;
    }
    escaped(out, text.toUtf8());
}
}  // namespace

ServerCopyIn::ServerCopyIn(const Db& server, const QString& table, const QStringList& columns, const QList<Kind>& kinds)
    : conn_(Stock::detail::serverConnection(server)), table_(table), kinds_(kinds) {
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
    PQputCopyEnd(conn_, "abandoned");
    while (PGresult* res = PQgetResult(conn_)) PQclear(res);
}

void ServerCopyIn::addRow(const QList<QVariant>& values) {
    for (int i = 0; i < values.size(); ++i) {
        if (i) buffer_ += '\t';
        append(buffer_, values.at(i), i < kinds_.size() ? kinds_.at(i) : Kind::Text);
    }
    buffer_ += '\n';
    if (buffer_.size() > (1 << 16)) flush();  // the server stores what it has while more rows are made
}

void ServerCopyIn::flush() {
    if (!buffer_.isEmpty() && PQputCopyData(conn_, buffer_.constData(), int(buffer_.size())) != 1) {
        const QString error = QString::fromUtf8(PQerrorMessage(conn_));
        buffer_.clear();
        throw DbError(error, table_);
    }
    buffer_.clear();
}

void ServerCopyIn::finish(qint64* refusedRow) {
    if (refusedRow) *refusedRow = 0;
    flush();
    open_ = false;
    PQputCopyEnd(conn_, nullptr);
    PGresult* res = PQgetResult(conn_);
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    QString error, context;
    if (!ok) {
        error = QString::fromUtf8(PQresultErrorMessage(res));
        context = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_CONTEXT));
    }
    PQclear(res);
    while ((res = PQgetResult(conn_))) PQclear(res);
    if (ok) return;
    // "COPY 商品表, line 2, column 单价: ..."
    static const QRegularExpression line(QStringLiteral("\\bline (\\d+)"));
    const QRegularExpressionMatch m = line.match(context);
    if (refusedRow && m.hasMatch()) *refusedRow = m.captured(1).toLongLong();
    throw DbError(error, table_);
}
