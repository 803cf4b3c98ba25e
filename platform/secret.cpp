/*
 * Turns short secrets into storable text and back with AES-256-GCM, through OpenSSL. protect and
 * unprotect are thin wrappers that pass the user's key path and owner-only permissions to
 * protectWith and unprotectWith, which do the work for any key file. Both get their key from
 * loadOrCreateKey, which makes the file on first use. The prefix, the associated data and the
 * order of IV, ciphertext and tag form a contract between the two directions: changing one side
 * alone makes stored secrets unreadable.
 */
#include "platform/secret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace Secret {
namespace {
QString g_keyFile;
const QByteArray kPrefix = "v1:";
// Authenticated together with the text but not stored with it. Decryption must supply the same
// bytes, so editing this string makes every secret stored so far fail to open.
const QByteArray kAad = "jinxiaocun-remembered-secret";
constexpr int kKeyLen = 32, kIvLen = 12, kTagLen = 16;

// Returns the key, or an empty array on failure. An existing file of the wrong size is reported
// and never replaced, because a new key could not open what the old one sealed. `mode` applies
// only when the file is created, and NewOnly refuses to overwrite a file that appeared since the
// check.
QByteArray loadOrCreateKey(const QString& path, QFileDevice::Permissions mode, QString* why) {
    const auto fail = [why](const QString& text) {
        if (why) *why = text;
        return QByteArray();
    };
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("密钥文件无法读取：") + path);
        const QByteArray k = f.readAll();
        if (k.size() != kKeyLen) return fail(QStringLiteral("密钥文件已损坏：") + path);
        return k;
    }
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) return fail(QStringLiteral("无法建立密钥文件所在的文件夹：") + dir);
    // A key without group read access also gets its folder closed to others; for a shared key the
    // folder's permissions stay as they are.
    if (!(mode & QFileDevice::ReadGroup))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray k(kKeyLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), kKeyLen) != 1)
        return fail(QStringLiteral("无法生成密钥。"));
    // Closed to others before the key is written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return fail(QStringLiteral("无法建立密钥文件：") + path);
    f.setPermissions(mode);
    // write() may only fill the buffer, so the flush is what brings out a full disk.
    if (f.write(k) != kKeyLen || !f.flush()) {
        // A short key would fail every later open: no key file rather than a broken one.
        f.close();
        QFile::remove(path);
        return fail(QStringLiteral("无法写入密钥文件：") + path);
    }
    f.close();
    return k;
}
}  // namespace

QString keyFile() {
    if (!g_keyFile.isEmpty()) return g_keyFile;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    // Shared by the back office and the cash desk of the same user.
    return base + QStringLiteral("/jinxiaocun/secret.key");
}

void setKeyFile(const QString& path) { g_keyFile = path; }

// Looks at the prefix alone: "v1:abc" counts as protected although unprotect refuses it as too
// short.
bool isProtected(const QString& stored) { return stored.toLatin1().startsWith(kPrefix); }

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

QString protect(const QString& clear, QString* why) { return protectWith(keyFile(), clear, kOwnerOnly, why); }

std::optional<QString> unprotect(const QString& stored) { return unprotectWith(keyFile(), stored, kOwnerOnly); }

QString protectWith(const QString& keyPath, const QString& clear, QFileDevice::Permissions mode, QString* why) {
    const QByteArray key = loadOrCreateKey(keyPath, mode, why);
    if (key.isEmpty()) return {};
    const QByteArray plain = clear.toUtf8();
    // A fresh random IV for each call, since GCM breaks down when one IV is used twice under the
    // same key. The same clear text therefore gives a different result each time.
    QByteArray iv(kIvLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), kIvLen) != 1) {
        if (why) *why = QStringLiteral("无法生成密钥。");
        return {};
    }
    QByteArray out(plain.size() + 16, '\0'), tag(kTagLen, '\0');
    int len = 0, total = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The order is fixed: cipher, IV length, key and IV, associated data, then text. A null output
    // buffer marks the associated data.
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kIvLen, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.constData()),
                                int(kAad.size())) == 1 &&
              EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1;
    if (ok) {
        total = len;
        // The tag exists only after the final step.
        ok = EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1 &&
             EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLen, tag.data()) == 1;
        total += len;
    }
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        if (why) *why = QStringLiteral("加密失败。");
        return {};
    }
    out.truncate(total);
    // Ten bytes of text give 12 + 10 + 16 = 38 bytes, thus 52 Base64 characters and 55 with the
    // prefix.
    return QString::fromLatin1(kPrefix + (iv + out + tag).toBase64());
}

std::optional<QString> unprotectWith(const QString& keyPath, const QString& stored, QFileDevice::Permissions mode) {
    if (!isProtected(stored)) return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(stored.toLatin1().mid(kPrefix.size()));
    // Exactly 28 bytes is valid and stands for an empty text.
    if (raw.size() < kIvLen + kTagLen) return std::nullopt;
    const QByteArray key = loadOrCreateKey(keyPath, mode, nullptr);
    if (key.isEmpty()) return std::nullopt;
    const QByteArray iv = raw.left(kIvLen), tag = raw.right(kTagLen);
    const QByteArray cipher = raw.mid(kIvLen, raw.size() - kIvLen - kTagLen);
    QByteArray plain(cipher.size() + 16, '\0');
    int len = 0, total = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kIvLen, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())) == 1 &&
              EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.constData()),
                                int(kAad.size())) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                                reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) == 1;
    if (ok) {
        total = len;
        QByteArray t = tag;
        // The update above already wrote clear text, but only the final step checks the tag. Until
        // it succeeds nothing in `plain` may be used.
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLen, t.data()) == 1 &&
             EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + total, &len) == 1;
        total += len;
    }
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    plain.truncate(total);
    return QString::fromUtf8(plain);
}
}  // namespace Secret
