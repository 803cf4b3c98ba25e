// The maker's packing tool: a signed update package from a program folder.
//   renwold-pack <program folder> <private key.pem> <package> <version> [extra files...]
//     writes <package> (tar) and <package>.sig (Ed25519, 64 bytes); the version (the whole number
//     the manifest offers) is signed inside the package; the extra files may be updateok.sh,
//     update_list.txt, 会员充值凭证.fr3
//   renwold-pack --new-key <private key.pem>   a new key pair; prints the public half
//   renwold-pack --public <private key.pem>    prints the public half to build into Renwold
// The private key stays with the maker; the updater carries only the public half.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "updater/package.h"

namespace {
void print(const QString& s) {
    std::fputs(s.toLocal8Bit().constData(), stdout);
    std::fputs("\n", stdout);
}
int fail(const QString& s) {
    std::fputs(s.toLocal8Bit().constData(), stderr);
    std::fputs("\n", stderr);
    return 1;
}
QString hexList(const QByteArray& raw) {
    QStringList bytes;
    for (unsigned char c : raw) bytes << QStringLiteral("0x%1").arg(c, 2, 16, QLatin1Char('0'));
    return bytes.join(QStringLiteral(", "));
}
QByteArray readKey(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments().mid(1);
    if (a.size() == 2 && a[0] == QStringLiteral("--new-key")) {
        const Package::KeyPair kp = Package::generateKeyPair();
        QFile f(a[1]);
        if (kp.privatePem.isEmpty() || !f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return fail(QStringLiteral("无法写入 ") + a[1]);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(kp.privatePem);
        f.close();
        print(hexList(kp.publicRaw));
        return 0;
    }
    if (a.size() == 2 && a[0] == QStringLiteral("--public")) {
        bool ok = false;
        const QByteArray pub = Package::publicKeyOf(readKey(a[1], &ok));
        if (pub.isEmpty()) return fail(QStringLiteral("不是 Ed25519 私钥：") + a[1]);
        print(hexList(pub));
        return 0;
    }
    if (a.size() < 4)
        return fail(QStringLiteral("用法：renwold-pack <程序文件夹> <私钥.pem> <更新包> <版本号> [附带文件...]"));
    bool ok = false;
    const QByteArray key = readKey(a[1], &ok);
    if (!ok) return fail(QStringLiteral("无法读取 ") + a[1]);
    const QString err = Package::make(a[0], a[3], a.mid(4), key, a[2]);
    if (!err.isEmpty()) return fail(err);
    print(a[2]);
    return 0;
}
