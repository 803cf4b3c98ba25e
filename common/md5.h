#pragma once
// MD5 of a text over its GBK bytes; passwords are stored as the 32 lower-case hex digits.
#include <QByteArray>
#include <QString>

QByteArray Md5OfText(const QString& text);      // 16-byte digest
QString Md5ToHex(const QByteArray& digest);     // 32 lower-case hex digits
inline QString Md5Hex(const QString& text) { return Md5ToHex(Md5OfText(text)); }

// A password the digest tells apart from others: valid Unicode, every character in GBK. (A character
// GBK cannot hold is digested as "?": "密码😀" would open an account of "密码😁".)
bool PasswordStorable(const QString& password);
QString PasswordNotStorableMessage();
// For every place a new password is set: refuses (with its message) one PasswordStorable does not
// accept. Passwords already stored are compared as ever.
bool CheckNewPassword(const QString& password);
