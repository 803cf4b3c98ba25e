/*
 * Converts between Qt strings and GBK bytes through one shared codec, and reads and writes whole
 * text files on top of that.
 */
#include "platform/gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCodec>

namespace Gbk {
namespace {
QTextCodec* codec() {
    static QTextCodec* c = QTextCodec::codecForName("GBK");
    return c;
}
}  // namespace

QByteArray encode(const QString& text) { return codec()->fromUnicode(text); }
QString decode(const QByteArray& bytes) { return codec()->toUnicode(bytes); }
// The UTF-16 check refuses a lone surrogate half before the codec is asked.
bool canEncode(const QString& text) { return text.isValidUtf16() && codec()->canEncode(text); }
int byteLength(const QString& text) { return int(encode(text).size()); }

QStringList readLines(const QString& path, bool* ok) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    QString text = decode(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\r\nb\r\n" splits into "a", "b" and ""; only that last piece goes, so blank lines before
    // it survive.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool writeLines(const QString& path, const QStringList& lines) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray out;
    for (const QString& l : lines) {
        out += encode(l);
        out += "\r\n";
    }
    f.write(out);
    // commit() also fails when an earlier write did, and the old file then stays in place.
    return f.commit();
}
}  // namespace Gbk
