/*
 * Works out which program is installed, where its update manifest lies and which version is
 * recorded, then writes program files and the new version back to disk. The name from
 * mainProgramName chooses the path in manifestPath, and the parsed version is compared with the
 * text from installedVersion. Every write here ends in writeWhole, so a failed write leaves the
 * old file in place. The settings and state files are read afresh on each call; nothing is cached.
 */
#include "updater/updatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"

namespace UpdateFiles {

QString mainProgramName() {
    for (const char* n : {"Ambrel进销存系统", "Dorrisk进销存系统", "Birrum进销存系统"}) {
        const QString name = QString::fromUtf8(n);
        if (QFileInfo(appPath(name)).isFile()) return name;
    }
    return QStringLiteral("Storvane");
}

// Only the first brand has its own manifest; the other names, including the fallback, share the
// second path.
QString manifestPath(const QString& mainName) {
    return mainName == QStringLiteral("Ambrel进销存系统") ? QStringLiteral("/soft/amb_velmar_kel.txt")
                                                         : QStringLiteral("/soft/dor_velmar_kel.txt");
}

QString serverAddress() {
    const QString ini = dataDir() + QStringLiteral("/db.ini");
    if (!QFileInfo::exists(ini)) return {};
    // Read only: the updater leaves data/ as it is.
    QSettings s(ini, QSettings::IniFormat);
    // Trailing slashes go because manifest paths begin with one.
    QString a = s.value(QStringLiteral("update/Server")).toString().trimmed();
    while (a.endsWith(QLatin1Char('/'))) a.chop(1);
    return a;
}

Manifest parseManifest(const QByteArray& text) {
    Manifest m;
    QString t = Gbk::decode(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece: "12\r\nabc\r\n" splits into "12", "abc" and
    // "", and dropping the last leaves two lines, so the mirror becomes "abc".
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.size() < 2) return m;
    bool ok = false;
    m.versionText = lines[0].trimmed();
    m.version = m.versionText.toInt(&ok);
    m.package = lines[1].trimmed();
    // On this return versionText and package may already be filled, so only ok tells whether the
    // manifest is usable.
    if (!ok || m.package.isEmpty()) return m;
    m.mirror = lines.size() > 2 ? lines[2].trimmed() : QString();
    if (m.mirror.isEmpty()) m.mirror = m.package;
    m.ok = true;
    return m;
}

QString installedVersion() {
    const QStringList lines = Gbk::readLines(dataDir() + QStringLiteral("/otherset.ini"));
    if (lines.size() > 2 && lines[2].size() < 8) return lines[2];
    return QStringLiteral("0");
}

// Tests equality, not order: with 12 installed, a remote 11 also counts as not installed.
bool isInstalled(int remote, const QString& installed) {
    // A line that is no whole number counts as version 0.
    return remote == installed.trimmed().toInt();
}

namespace {
bool writeText(const QString& path, const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += Gbk::encode(l) + "\r\n";
    return writeWhole(path, out, false);
}
}  // namespace

bool saveUpdateState(const QString& remoteVersion) {
    bool ok = true;
    const QString marker = dataDir() + QStringLiteral("/UpdateOK.ini");
    // An existing marker is kept, so its time stays that of the first save.
    if (!QFileInfo::exists(marker))
        ok = writeText(marker, {QStringLiteral("更新时间：") + Clock::now().toString(QStringLiteral("HH:mm:ss"))});
    const QString other = dataDir() + QStringLiteral("/otherset.ini");
    if (QFileInfo::exists(other)) {
        QStringList lines = Gbk::readLines(other);
        // A short file gets blank lines up to the version's own line, so the back office's
        // update date (line 1) and the version never share a line.
        while (lines.size() < 2) lines << QString();
        if (lines.size() > 2) lines[2] = remoteVersion;
        else lines << remoteVersion;
        // writeText stands first so that a failed marker does not skip the version line.
        ok = writeText(other, lines) && ok;
    }
    return ok;
}

bool writeWhole(const QString& path, const QByteArray& data, bool executable) {
    const QFileInfo fi(path);
    const QString tmp = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".renwold-new");
    const QByteArray t = QFile::encodeName(tmp);
    ::unlink(t.constData());
    // O_EXCL demands a new file, so the mode given here applies (less the umask) instead of an old
    // file's.
    const int fd = ::open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, executable ? 0755 : 0644);
    if (fd < 0) return false;
    qint64 done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than asked, so the loop resumes at done.
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0) {
            ::close(fd);
            ::unlink(t.constData());
            return false;
        }
        done += n;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(t.constData());
        return false;
    }
    if (::rename(t.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(t.constData());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dfd = ::open(QFile::encodeName(fi.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool copyWhole(const QString& from, const QString& to) {
    QFile f(from);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.readAll();
    // readAll returns what it got before an error, so this check keeps a truncated copy from
    // replacing the target.
    if (f.error() != QFileDevice::NoError) return false;
    return writeWhole(to, data, (f.permissions() & QFileDevice::ExeOwner) != 0);
}

}  // namespace UpdateFiles
