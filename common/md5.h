#pragma once
// MD5 of a text over its GBK bytes; passwords are stored as the 32 lower-case hex digits.
#include <QByteArray>
#include <QString>

QByteArray Md5OfText(const QString& text);      // 16-byte digest
QString Md5ToHex(const QByteArray& digest);     // 32 lower-case hex digits
inline QString Md5Hex(const QString& text) { return Md5ToHex(Md5OfText(text)); }
