/*
 * Starts detached programs and hands addresses or folders to the desktop. Input for a program
 * travels through a pipe that is filled before the child exists, which is why its size is limited.
 */
#include "platform/launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

bool startProgram(const QString& absolutePath, const QStringList& args, const QByteArray& input, qint64* pid) {
    QFileInfo fi(absolutePath);
    if (!fi.isAbsolute() || !fi.isFile() || !fi.isExecutable()) return false;
    QProcess p;
    p.setProgram(fi.absoluteFilePath());
    p.setArguments(args);
    // The child runs in its own program's folder, whatever the caller's current directory is.
    p.setWorkingDirectory(fi.absolutePath());
    int fds[2] = {-1, -1};
    if (!input.isEmpty()) {
        // A pipe only this child inherits; the writer end is closed as soon as the text is in.
        if (::pipe(fds) != 0) return false;
        ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        if (input.size() > 60000) {  // beyond one pipe buffer the write would block
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        // The child's standard input is opened through this path, so the read end must stay open
        // until startDetached() has returned.
        p.setStandardInputFile(QStringLiteral("/dev/fd/%1").arg(fds[0]));
        // Nobody reads yet, so the whole text has to fit into the pipe; a partial write gives up
        // before anything is started.
        if (::write(fds[1], input.constData(), size_t(input.size())) != input.size()) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        ::close(fds[1]);
    }
    const bool ok = p.startDetached(pid);
    if (fds[0] >= 0) ::close(fds[0]);
    return ok;
}

bool openUrlOrFolder(const QString& target) {
    const QUrl url(target);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return QDesktopServices::openUrl(url);
    QFileInfo fi(target);
    if (fi.isAbsolute() && fi.isDir()) return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
    return false;
}
