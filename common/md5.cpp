#include "common/md5.h"

#include <QCryptographicHash>

#include "platform/gbk.h"

QByteArray Md5OfText(const QString& text) {
    return QCryptographicHash::hash(Gbk::encode(text), QCryptographicHash::Md5);
}

QString Md5ToHex(const QByteArray& digest) { return QString::fromLatin1(digest.toHex()); }
