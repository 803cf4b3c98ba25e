#pragma once
// Makes a file or folder read-only for the test, also when the tests run as root (who passes over
// permission bits): then the file system's immutable attribute stands in. Undone when it goes.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

class ReadOnly {
public:
    explicit ReadOnly(const QString& path) : path_(path), perms_(QFile::permissions(path)) {
        const bool dir = QFileInfo(path).isDir();
        QFile::setPermissions(path, dir ? QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther
                                        : QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (writable()) immutable_ = setImmutable(true);
        held_ = !writable();
    }
    ~ReadOnly() {
        if (immutable_) setImmutable(false);
        QFile::setPermissions(path_, perms_);
    }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

    // False when this system cannot make it read-only for this process (the test then skips).
    bool held() const { return held_; }

private:
    bool writable() const {
        if (QFileInfo(path_).isDir()) {
            QTemporaryFile probe(path_ + QStringLiteral("/.w-XXXXXX"));
            return probe.open();
        }
        QFile f(path_);
        return f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    }
    bool setImmutable(bool on) const {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString path_;
    QFileDevice::Permissions perms_;
    bool immutable_ = false;
    bool held_ = false;
};
