/*
 * Digests text through its GBK bytes and screens new passwords: CheckNewPassword asks
 * PasswordStorable and shows the refusal itself, so a caller only has to stop when it gets false.
 */
#include "common/md5.h"

#include <QCryptographicHash>

#include "platform/gbk.h"
#include "platform/msg.h"

QByteArray Md5OfText(const QString& text) {
    return QCryptographicHash::hash(Gbk::encode(text), QCryptographicHash::Md5);
}

bool PasswordStorable(const QString& password) { return Gbk::canEncode(password); }

QString PasswordNotStorableMessage() {
    return QStringLiteral("密码里有本软件不能保存的字符（如表情符号或生僻字），请换一个密码。");
}

bool CheckNewPassword(const QString& password) {
    if (PasswordStorable(password)) return true;
    Msg::info(PasswordNotStorableMessage());
    return false;
}

QString Md5ToHex(const QByteArray& digest) { return QString::fromLatin1(digest.toHex()); }
