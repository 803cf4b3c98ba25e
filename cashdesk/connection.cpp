/*
 * Opens the shop's database for the cash desk and refuses a server database without the shop's
 * tables or a data file on a network file system. open() takes one of two branches by
 * DbIni::usesServer(); the file branch first runs the data folder through a replaceable probe and
 * a list of magic numbers. The probe pointer is the only state, shared by all callers.
 */
#include "cashdesk/connection.h"

#include <QDir>
#include <QFile>
#include <sys/vfs.h>

#include "common/datafile.h"
#include "common/db.h"
#include "common/dbini.h"
#include "platform/appdir.h"
#include "platform/msg.h"

namespace CashConnection {
namespace {
quint64 statfsProbe(const QString& folder) {
    struct statfs st {};
    // 0 is not among the listed magic numbers, so a folder that cannot be probed counts as local.
    if (::statfs(QFile::encodeName(folder).constData(), &st) != 0) return 0;
    // f_type may be signed: as a negative 32-bit value 0xFF534D42 would widen to
    // 0xFFFFFFFFFF534D42 and miss its case label. The mask keeps the low 32 bits.
    return quint64(static_cast<unsigned long>(st.f_type)) & 0xFFFFFFFFu;
}
Probe g_probe = nullptr;
}  // namespace

bool isNetworkFileSystem(quint64 magic) {
    switch (magic) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB (smbfs)
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2/3
    case 0x564C:      // NetWare
    case 0x73757245:  // Coda
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
        return true;
    default:
        return false;
    }
}

void setProbe(Probe probe) { g_probe = probe; }

bool onNetworkShare(const QString& folder) { return isNetworkFileSystem((g_probe ? g_probe : statfsProbe)(folder)); }

QString networkShareMessage(const QString& file) {
    return QStringLiteral("数据文件 %1 在网络共享文件夹上。几台电脑通过网络共用一个数据文件会损坏数据，收银台不能这样使用。"
                          "请在数据库设置（data/db.ini）里使用 PostgreSQL 数据库服务器，或者把软件和数据文件放在本机硬盘上。")
        .arg(QDir::toNativeSeparators(file));
}

QString emptyServerMessage(const QString& shownServer) {
    return QStringLiteral("%1 里还没有本软件的数据。请先打开软件后台主程序建立数据库，然后再打开收银台。").arg(shownServer);
}

bool open(Db& db) {
    const QString file = DataFile::path();
    if (DbIni::usesServer()) {
        if (!DataFile::openExisting(db, file)) return false;
        // An empty server database is the back office's to lay out; the cash desk sells only in a
        // shop's database.
        bool shop = false;
        // A failed query leaves shop false, so the connection is closed and refused in that case
        // too.
        try {
            shop = db.tableExists(QStringLiteral("缺省值设定表"));
        } catch (const DbError&) {
        }
        if (!shop) {
            const QString shown = db.shownName();
            db.close();
            Msg::error(emptyServerMessage(shown));
            return false;
        }
        return true;
    }
    // Tested before the file is opened, so a refused data file is not touched.
    if (onNetworkShare(dataDir())) {
        Msg::error(networkShareMessage(file));
        return false;
    }
    return DataFile::openExisting(db, file);
}

QString shownDatabase(const Db& db) { return db.isServer() ? db.shownName() : QStringLiteral("data/data.mdb"); }

}  // namespace CashConnection
