#pragma once
// Code page 936: every stored and exchanged text of the system is GBK; all conversions go through here.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Gbk {
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
// Every character has a GBK code (encode() writes "?" for one that has none).
bool canEncode(const QString& text);
// Length in GBK bytes (a Chinese character counts two).
int byteLength(const QString& text);

// Small text files in data/: GBK, CRLF line ends.
QStringList readLines(const QString& path, bool* ok = nullptr);
bool writeLines(const QString& path, const QStringList& lines);
}  // namespace Gbk
