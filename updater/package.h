#pragma once
// The update package: a tar archive of the new program files and of its version number (the entry
// "version.txt") with a detached Ed25519 signature (64 bytes) over the whole archive. The updater
// checks the signature against the maker's public key built into it before it reads a single
// entry; an archive that holds anything but plain files with known names (no folders, links,
// paths) is refused whole. The version the updater records is the signed one, never the manifest's.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Package {

// The system's programs as they are spelled in the program folder.
QStringList programFiles();  // Storvane, 收银台, Renwold, Rewinna, Squallet
// The back office under the package's neutral name, and the updater.
inline const QString kBackOffice = QStringLiteral("Storvane");
inline const QString kUpdater = QStringLiteral("Renwold");
// The package's own files beside the programs.
inline const QString kScript = QStringLiteral("updateok.sh");      // a batch step run once while unpacking
inline const QString kDoneMarker = QStringLiteral("完成标记.ini");  // written last, in the program folder
inline const QString kVersionFile = QStringLiteral("version.txt");  // the package's version, a whole number
// Every name an entry may carry.
QStringList knownNames();
bool isProgram(const QString& name);

struct Entry {
    QString name;
    QByteArray data;
    bool executable = false;
};

QByteArray writeTar(const QList<Entry>& entries);

struct Contents {
    enum class Status { Ok, Malformed, Refused };
    Status status = Status::Malformed;
    QString refused;  // the name of the refused entry
    QList<Entry> entries;
};
Contents readTar(const QByteArray& archive);

// Ed25519.
struct KeyPair {
    QByteArray privatePem;  // PKCS#8
    QByteArray publicRaw;   // 32 bytes
};
KeyPair generateKeyPair();
// Empty when the key is no Ed25519 private key.
QByteArray sign(const QByteArray& data, const QByteArray& privatePem);
QByteArray publicKeyOf(const QByteArray& privatePem);
bool verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicRaw);
// The key the updater trusts: the maker's.
QByteArray trustedKey();
// Tests only: trust this key in place of the maker's for the rest of the process (empty: the maker's).
void setTestTrustedKey(const QByteArray& publicRaw);

// A version as the package carries it and the installation records it: a whole number of at most
// seven characters (a longer line of data/otherset.ini is not read as a version).
bool isVersionText(const QString& text);

// What the updater makes of a downloaded package.
struct Checked {
    // NoVersion: signed, but without a readable version entry (a package of the older format).
    enum class Status { Ok, BadSignature, Malformed, Refused, Incomplete, NoVersion };
    Status status = Status::BadSignature;
    QString name;     // the refused entry, or the missing program
    QString version;  // the signed version, when Ok
    QList<Entry> entries;  // the files to install (the version entry left out)
};
Checked check(const QByteArray& archive, const QByteArray& signature);

// The maker's side: packs the programs found in distDir, the version and the extra files named
// (each must carry a known name), signs the archive, writes out and out + ".sig". Empty result
// text = done.
QString make(const QString& distDir, const QString& version, const QStringList& extraFiles,
             const QByteArray& privatePem, const QString& out);

}  // namespace Package
