/*
 * Builds, signs and reads update packages: a plain tar archive with a separate Ed25519 signature
 * over its bytes. make() collects the files, adds the version as an entry of its own, and passes
 * the result through writeTar() and sign(). check() goes the other way: verify() with the key from
 * trustedKey(), then readTar(), then the tests for required programs and version. The version lies
 * inside the signed bytes, so it cannot be changed without breaking the signature. Both directions
 * share the name lists, so an entry outside them is refused when building and when reading.
 */
#include "updater/package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace Package {

namespace {
// The maker's release key. The private half never enters this repository.
const unsigned char kMakerKey[32] = {0x2b, 0xd4, 0x75, 0x42, 0xbf, 0x6c, 0x0c, 0xb0, 0x27, 0x48, 0x8a,
                                     0x21, 0xee, 0xfb, 0xd9, 0xce, 0xff, 0xb2, 0xc1, 0x03, 0x63, 0xe1,
                                     0x9e, 0x89, 0xb8, 0xf7, 0x56, 0xf8, 0x13, 0xa8, 0x8a, 0xd0};
// Empty means that no test key is set, and trustedKey() then falls back to the built-in one.
QByteArray& testKey() {
    static QByteArray k;
    return k;
}

constexpr int kBlock = 512;

// Writes a tar number field: octal digits filled up with zeros, then a NUL. With width 8, the mode
// 0644 becomes "0000644" and the closing NUL.
void putOctal(char* field, int width, qint64 value) {
    // width includes the closing NUL
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    memcpy(field, digits.constData(), size_t(width - 1));
    field[width - 1] = '\0';
}

// Accepts leading spaces, octal digits, and then only spaces or NULs up to the end of the field;
// "0000644" with its NUL gives 420. A field without digits is refused, so an empty one does not
// count as 0.
bool readOctal(const char* field, int width, qint64* out) {
    qint64 v = 0;
    int i = 0;
    while (i < width && field[i] == ' ') ++i;
    bool any = false;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        v = v * 8 + (field[i] - '0');
        any = true;
        // Checked after each digit, so v stays far below the limit of qint64 and later sums of
        // position and size cannot overflow.
        if (v > (qint64(1) << 40)) return false;
    }
    for (; i < width; ++i)
        if (field[i] != ' ' && field[i] != '\0') return false;
    *out = v;
    return any;
}

// A tar text field that is completely filled has no closing NUL, so the length is bounded by the
// field's width.
QString fieldText(const char* field, int width) {
    const int n = int(qstrnlen(field, uint(width)));
    return QString::fromUtf8(field, n);
}

// These two let unique_ptr release the OpenSSL objects on every way out of a function, early
// returns included.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, CtxFree>;

// Returns null for text that is no private key and also for a key of another kind than Ed25519.
// The BIO only reads from pem's memory and is freed once the key is parsed; the key is an object
// of its own.
Pkey readPrivate(const QByteArray& pem) {
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio) return nullptr;
    Pkey k(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    if (k && EVP_PKEY_get_id(k.get()) != EVP_PKEY_ED25519) return nullptr;
    return k;
}
}  // namespace

// This list steers several steps: which files make() looks for and marks executable, which
// leftovers the install clears from update/, and which files it copies over the installed
// programs.
QStringList programFiles() {
    return {kBackOffice, QStringLiteral("收银台"), kUpdater, QStringLiteral("Rewinna"), QStringLiteral("Squallet")};
}

// The complete set of entry names a package may carry. A new kind of file must be added here, or
// make() rejects it as an extra file and readTar() refuses the archive.
QStringList knownNames() {
    return programFiles() + QStringList{kScript, QStringLiteral("update_list.txt"), QStringLiteral("会员充值凭证.fr3"),
                                        kDoneMarker, kVersionFile};
}

bool isProgram(const QString& name) { return programFiles().contains(name); }

// Writes for each entry a 512-byte header, the data and zero padding up to the next block. Owner
// numbers and file time are fixed at 0, so the same entries in the same order give the same bytes.
QByteArray writeTar(const QList<Entry>& entries) {
    QByteArray out;
    for (const Entry& e : entries) {
        char h[kBlock];
        memset(h, 0, sizeof h);
        // One byte less than the field's 100, so the zeroed header always leaves a closing NUL.
        const QByteArray name = e.name.toUtf8().left(99);
        memcpy(h, name.constData(), size_t(name.size()));
        putOctal(h + 100, 8, e.executable ? 0755 : 0644);
        putOctal(h + 108, 8, 0);
        putOctal(h + 116, 8, 0);
        putOctal(h + 124, 12, e.data.size());
        putOctal(h + 136, 12, 0);
        // The checksum covers the whole header with its own 8 bytes counted as spaces, so they are
        // filled before summing and replaced afterwards by six octal digits, a NUL and a space.
        memset(h + 148, ' ', 8);
        h[156] = '0';
        // Six bytes, so the literal's closing NUL is copied too; the ustar magic field includes
        // it, and the format version "00" follows.
        memcpy(h + 257, "ustar", 6);
        memcpy(h + 263, "00", 2);
        memcpy(h + 265, "root", 4);
        memcpy(h + 297, "root", 4);
        unsigned sum = 0;
        for (unsigned char c : h) sum += c;
        const QByteArray ck = QByteArray::number(sum, 8).rightJustified(6, '0');
        memcpy(h + 148, ck.constData(), 6);
        h[154] = '\0';
        h[155] = ' ';
        out.append(h, kBlock);
        out += e.data;
        // 1000 bytes of data need 24 bytes of padding; 1024 bytes need none, which is what the
        // outer remainder is for.
        const int pad = int((kBlock - e.data.size() % kBlock) % kBlock);
        out += QByteArray(pad, '\0');
    }
    out += QByteArray(2 * kBlock, '\0');
    return out;
}

// Walks the archive header by header and succeeds only at a zero block that follows at least one
// entry. The failing exits empty the list first, so a caller never gets part of an archive. Bytes
// after the first zero block are not looked at.
Contents readTar(const QByteArray& archive) {
    Contents c;
    const QStringList known = knownNames();
    QSet<QString> seen;
    qint64 pos = 0;
    const qint64 total = archive.size();
    while (pos + kBlock <= total) {
        const char* h = archive.constData() + pos;
        bool zero = true;
        for (int i = 0; i < kBlock && zero; ++i) zero = h[i] == '\0';
        if (zero) {
            c.status = c.entries.isEmpty() ? Contents::Status::Malformed : Contents::Status::Ok;
            return c;
        }
        qint64 stored = 0, size = 0, mode = 0;
        if (!readOctal(h + 148, 8, &stored) || !readOctal(h + 124, 12, &size) || !readOctal(h + 100, 8, &mode)) {
            c.entries.clear();
            return c;
        }
        unsigned sum = 0;
        // Repeats the sum of writeTar(), counting the checksum's own bytes 148 to 155 as spaces.
        // The bytes are taken as unsigned, since UTF-8 names contain values above 127.
        for (int i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? unsigned(' ') : static_cast<unsigned char>(h[i]);
        if (sum != stored) {
            c.entries.clear();
            return c;
        }
        // The ustar format can split a long path over two fields. They are joined before the name
        // check, so a folder in the prefix cannot slip past it.
        QString name = fieldText(h, 100);
        const QString prefix = fieldText(h + 345, 155);
        if (!prefix.isEmpty()) name = prefix + QLatin1Char('/') + name;
        const char type = h[156];
        // Only plain files with one of the known names: no folders, links, paths or repeats.
        if ((type != '0' && type != '\0') || !known.contains(name) || seen.contains(name)) {
            c.status = Contents::Status::Refused;
            c.refused = name;
            c.entries.clear();
            return c;
        }
        seen.insert(name);
        // Must come before mid(), which would silently return shorter data for an entry that runs
        // past the end.
        if (pos + kBlock + size > total) {
            c.entries.clear();
            return c;
        }
        // Any of the three execute bits makes the entry executable: 0755 does, 0644 does not.
        c.entries.append({name, archive.mid(pos + kBlock, size), (mode & 0111) != 0});
        // Moves past the header and the data rounded up to whole blocks: a size of 1000 rounds to
        // 1024, so pos grows by 1536. A size of 0 moves it by the header alone.
        pos += kBlock + (size + kBlock - 1) / kBlock * kBlock;
    }
    c.entries.clear();  // no end blocks: cut off
    return c;
}

// Makes a new Ed25519 pair, the private half as unencrypted PEM and the public half as 32 raw
// bytes. A half that could not be produced stays empty, so callers must look at both.
KeyPair generateKeyPair() {
    KeyPair kp;
    EVP_PKEY* raw = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &raw) == 1) {
        Pkey k(raw);
        BIO* bio = BIO_new(BIO_s_mem());
        if (bio && PEM_write_bio_PrivateKey(bio, k.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1) {
            char* p = nullptr;
            // p points into the BIO's own memory, so the bytes are copied before BIO_free().
            const long n = BIO_get_mem_data(bio, &p);
            kp.privatePem = QByteArray(p, int(n));
        }
        BIO_free(bio);
        size_t len = 32;
        kp.publicRaw.resize(32);
        if (EVP_PKEY_get_raw_public_key(k.get(), reinterpret_cast<unsigned char*>(kp.publicRaw.data()), &len) != 1)
            kp.publicRaw.clear();
    }
    EVP_PKEY_CTX_free(ctx);
    return kp;
}

// Signs the data in one call. The digest argument is null because Ed25519 does its own hashing. An
// unusable key or any failure gives an empty array, never a partial signature, and make() reports
// that as an error.
QByteArray sign(const QByteArray& data, const QByteArray& privatePem) {
    Pkey k = readPrivate(privatePem);
    if (!k) return {};
    MdCtx ctx(EVP_MD_CTX_new());
    QByteArray sig(64, '\0');
    size_t len = 64;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) != 1 ||
        len != 64)
        return {};
    return sig;
}

QByteArray publicKeyOf(const QByteArray& privatePem) {
    Pkey k = readPrivate(privatePem);
    if (!k) return {};
    QByteArray raw(32, '\0');
    size_t len = 32;
    if (EVP_PKEY_get_raw_public_key(k.get(), reinterpret_cast<unsigned char*>(raw.data()), &len) != 1) return {};
    return raw;
}

bool verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicRaw) {
    // The lengths are checked first because OpenSSL below is told to read 64 and 32 bytes whatever
    // the arrays really hold.
    if (signature.size() != 64 || publicRaw.size() != 32) return false;
    Pkey k(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                       reinterpret_cast<const unsigned char*>(publicRaw.constData()), 32));
    MdCtx ctx(EVP_MD_CTX_new());
    if (!k || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1) return false;
    // Compared with 1 and not just tested as true, since OpenSSL may return a negative value on an
    // error.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), 64,
                            reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) == 1;
}

QByteArray trustedKey() {
    if (!testKey().isEmpty()) return testKey();
    return QByteArray(reinterpret_cast<const char*>(kMakerKey), 32);
}

// Replaces the built-in key for the whole process; an empty array brings the built-in key back.
void setTestTrustedKey(const QByteArray& publicRaw) { testKey() = publicRaw; }

// Goes from proof to contents to completeness to version and stops at the first failure. name is
// filled only for a refused entry or a missing program; entries is filled only when the status is
// Ok.
Checked check(const QByteArray& archive, const QByteArray& signature) {
    Checked r;
    // Nothing of an unproven archive is read.
    if (!verify(archive, signature, trustedKey())) return r;
    const Contents c = readTar(archive);
    if (c.status == Contents::Status::Refused) {
        r.status = Checked::Status::Refused;
        r.name = c.refused;
        return r;
    }
    if (c.status != Contents::Status::Ok) {
        r.status = Checked::Status::Malformed;
        return r;
    }
    for (const QString& needed : {kBackOffice, kUpdater}) {
        bool found = false;
        for (const Entry& e : c.entries) found = found || e.name == needed;
        if (!found) {
            r.status = Checked::Status::Incomplete;
            r.name = needed;
            return r;
        }
    }
    // The version entry is taken out of the list, so the install does not unpack it as a file but
    // receives it as text. The trim removes the line end that make() adds.
    for (const Entry& e : c.entries) {
        if (e.name == kVersionFile) r.version = QString::fromLatin1(e.data).trimmed();
        else r.entries.append(e);
    }
    if (!isVersionText(r.version)) {
        r.status = Checked::Status::NoVersion;
        r.version.clear();
        r.entries.clear();
        return r;
    }
    r.status = Checked::Status::Ok;
    return r;
}

// One to seven ASCII digits: "1234567" passes; "12345678", "1.2" and an empty text do not. The
// largest value, 9999999, fits an int, which Install::run() relies on when it converts the
// version.
bool isVersionText(const QString& text) {
    if (text.isEmpty() || text.size() >= 8) return false;
    for (const QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    return true;
}

// Returns an empty text on success and otherwise the message to show. Nothing is written until the
// contents are complete and signed.
QString make(const QString& distDir, const QString& version, const QStringList& extraFiles,
             const QByteArray& privatePem, const QString& out) {
    if (!isVersionText(version)) return QStringLiteral("版本号必须是不超过7位的整数：") + version;
    QList<Entry> entries;
    const auto add = [&entries](const QString& path, const QString& name) -> QString {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取 ") + path;
        entries.append({name, f.readAll(), isProgram(name) || name == kScript});
        return {};
    };
    for (const QString& p : programFiles()) {
        const QString path = QDir(distDir).filePath(p);
        // A program missing from the folder is simply left out here; only the two required ones
        // are insisted on below.
        if (QFileInfo(path).isFile()) {
            if (QString e = add(path, p); !e.isEmpty()) return e;
        }
    }
    for (const QString& x : extraFiles) {
        const QString name = QFileInfo(x).fileName();
        // Programs may come only from distDir and the version only from the parameter, so neither
        // is accepted as an extra file; this also keeps them from appearing twice, which readTar()
        // would refuse.
        if (!knownNames().contains(name) || isProgram(name) || name == kVersionFile)
            return QStringLiteral("更新包不能带这个文件：") + x;
        if (QString e = add(x, name); !e.isEmpty()) return e;
    }
    for (const QString& needed : {kBackOffice, kUpdater}) {
        bool found = false;
        for (const Entry& e : entries) found = found || e.name == needed;
        if (!found) return QStringLiteral("程序文件夹里没有 ") + needed;
    }
    entries.append({kVersionFile, version.toLatin1() + "\n", false});
    const QByteArray archive = writeTar(entries);
    const QByteArray sig = sign(archive, privatePem);
    if (sig.isEmpty()) return QStringLiteral("签名密钥不是 Ed25519 私钥");
    // The archive is written before its signature. QSaveFile puts the bytes in a temporary file
    // and commit() renames it, so a failed write leaves the earlier file at that path as it was.
    for (const auto& [path, bytes] : {std::pair{out, archive}, std::pair{out + QStringLiteral(".sig"), sig}}) {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return QStringLiteral("无法写入 ") + path;
    }
    return {};
}

}  // namespace Package
