/*
 * Works on the database as a plain file: finds out who still uses it, clears its side files and
 * puts a new file in its place. A caller that replaces the database first waits with stillRunning,
 * then checks openElsewhere, removes the side files and calls renameOver, in that order, so that
 * no old log meets the new file. copyOver ends in the same rename. The waiting times are one
 * process-wide setting that setTiming changes.
 */
#include "tools/dbfiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <filesystem>
#include <system_error>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/singleinstance.h"

namespace DbFiles {
namespace {
Timing& timingRef() {
    static Timing t;
    return t;
}

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Whether a process other than this one holds a lock on any byte of the file.
bool lockedByOther(const QString& file) {
    // Reading rights are enough to query a lock. Closing this descriptor also drops every POSIX
    // lock this process holds on the file, so its own connections to the database must be closed
    // before the call.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened, such as a -shm that does not exist, counts as not locked.
    if (fd < 0) return false;
    struct flock fl {};
    // Asking about a write lock finds readers too, since it conflicts with shared and exclusive
    // locks alike. The kernel sets l_type to F_UNLCK when nothing stands in the way.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // the whole file
    const bool locked = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}
}  // namespace

QStringList users() { return {QStringLiteral("Storvane"), QStringLiteral("收银台")}; }

// Only sends the requests, one program after the other; whether they have ended is for
// stillRunning to find out.
void askToClose() {
    for (const QString& p : users())
        if (SingleInstance::isRunning(p)) SingleInstance::requestClose(p, timingRef().requestMs);
}

// Looks at least once before checking the time, so a waitMs of 0 gives a single look without
// waiting.
QStringList stillRunning() {
    QElapsedTimer t;
    t.start();
    QStringList running;
    for (;;) {
        running.clear();
        for (const QString& p : users())
            if (SingleInstance::isRunning(p)) running << p;
        if (running.isEmpty() || t.elapsed() >= timingRef().waitMs) return running;
        // Keeps the tool's window painted while waiting, but holds back clicks and keys so that no
        // second action starts inside this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(50);
    }
}

QString shownNames(const QStringList& programs) {
    QStringList names;
    for (const QString& p : programs)
        names << (p == QLatin1String("Storvane") ? QStringLiteral("后台（Storvane）") : p);
    return names.join(QStringLiteral("、"));
}

Timing timing() { return timingRef(); }
void setTiming(const Timing& t) { timingRef() = t; }

bool openElsewhere(const QString& dbFile) {
    return lockedByOther(dbFile) || lockedByOther(dbFile + QStringLiteral("-shm"));
}

QStringList sideFiles(const QString& dbFile) {
    return {dbFile + QStringLiteral("-wal"), dbFile + QStringLiteral("-shm"), dbFile + QStringLiteral("-journal")};
}

QStringList dataSideFiles(const QString& dbFile) {
    return {dbFile + QStringLiteral("-wal"), dbFile + QStringLiteral("-journal")};
}

// Goes on after a failure so that as many as possible are removed; a file that does not exist is
// no failure.
bool removeSideFiles(const QString& dbFile) {
    bool ok = true;
    for (const QString& f : sideFiles(dbFile))
        if (QFileInfo::exists(f) && !QFile::remove(f)) ok = false;
    return ok;
}

// Beside the target, hence on the same file system, which a rename needs.
QString partPath(const QString& target) { return target + QStringLiteral(".part"); }

bool renameOver(const QString& from, const QString& to, QString* error) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (ec && error) *error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

bool copyOver(const QString& source, const QString& target, QString* error) {
    const QString part = partPath(target);
    const auto fail = [&](const QString& why) {
        QFile::remove(part);
        if (error) *error = why;
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
    // A leftover part file has to go first, because NewOnly below refuses to open an existing one.
    if (QFileInfo::exists(part) && !QFile::remove(part)) return fail(QStringLiteral("不能删除 ") + part);
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return fail(out.errorString());
    QByteArray buf;
    while (!in.atEnd()) {
        buf = in.read(1 << 20);
        if (buf.isEmpty() && in.error() != QFileDevice::NoError) return fail(in.errorString());
        if (out.write(buf) != buf.size()) return fail(out.errorString());
    }
    if (in.error() != QFileDevice::NoError) return fail(in.errorString());
    // Hands Qt's buffer to the system; fsync only reaches what has already left the process.
    if (!out.flush()) return fail(out.errorString());
    // On the disk before it takes the name: a power cut leaves the old file or the whole new one.
    if (::fsync(out.handle()) != 0) return fail(systemText(errno));
    out.close();
    QString why;
    if (!renameOver(part, target, &why)) return fail(why);
    return true;
}

}  // namespace DbFiles
