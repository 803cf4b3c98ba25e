#include "platform/singleinstance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryFile>

#include "platform/appdir.h"

namespace {

// A run killed between making its lock file and writing its owner into it leaves a file with no owner,
// which QLockFile never counts as stale: every program would wait on it for ever. Nobody can hold such
// a file (the owner keeps a native lock on it, which removeStaleLockFile respects), so it is cleared.
bool clearOwnerlessLock(QLockFile& lock, const QString& path) {
    if (lock.error() != QLockFile::LockFailedError) return false;
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app)) return false;
    const QFileInfo file(path);
    if (!file.exists() || qAbs(file.lastModified().msecsTo(QDateTime::currentDateTime())) < 2000) return false;
    return lock.removeStaleLockFile();
}

}  // namespace

SingleInstance::SingleInstance(const QString& program, QObject* parent) : QObject(parent), program_(program) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    if (lock_) lock_->unlock();
}

QString SingleInstance::serverName(const QString& program) {
    // The program folder is part of the name: two installations on one machine don't meet.
    QByteArray h = QCryptographicHash::hash(QDir::cleanPath(appDir()).toUtf8(), QCryptographicHash::Sha1).toHex();
    QByteArray p = QCryptographicHash::hash(program.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("jxc-%1-%2").arg(QString::fromLatin1(p.left(12)), QString::fromLatin1(h.left(16)));
}

QString SingleInstance::lockPath(const QString& program) { return dataDir() + QLatin1Char('/') + program + QStringLiteral(".lock"); }

bool SingleInstance::acquire() {
    QDir().mkpath(dataDir());
    lock_ = std::make_unique<QLockFile>(lockPath(program_));
    lock_->setStaleLockTime(0);  // a lock of a dead process is taken over
    bool locked = lock_->tryLock(100);
    if (!locked && clearOwnerlessLock(*lock_, lockPath(program_))) locked = lock_->tryLock(100);
    if (!locked) {
        // A folder without write access cannot hold the lock, nor clear a dead run's lock: that is no
        // other instance.
        QTemporaryFile probe(dataDir() + QStringLiteral("/.lock-XXXXXX"));
        const bool writable = probe.open();
        failure_ = lock_->error() == QLockFile::LockFailedError && writable ? Failure::Running : Failure::NoLock;
        lock_.reset();
        return false;
    }
    failure_ = Failure::None;
    server_ = new QLocalServer(this);
    const QString name = serverName(program_);
    QLocalServer::removeServer(name);  // a leftover of a crashed run
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(name)) {
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = server_->nextPendingConnection()) {
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                auto handle = [this, s] {
                    if (!s->canReadLine()) return;
                    const QByteArray cmd = s->readLine().trimmed();
                    if (cmd == "close") {
                        s->write("ok\n");
                        s->flush();
                        emit closeRequested();
                    }
                    s->disconnectFromServer();
                };
                connect(s, &QLocalSocket::readyRead, this, handle);
                handle();  // the request may be in already
            }
        });
    }
    return true;
}

bool SingleInstance::isHeld() const { return lock_ && lock_->isLocked(); }

bool SingleInstance::requestClose(const QString& program, int timeoutMs) {
    QLocalSocket s;
    s.connectToServer(serverName(program));
    if (!s.waitForConnected(timeoutMs)) return false;
    s.write("close\n");
    s.waitForBytesWritten(timeoutMs);
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(timeoutMs)) break;
        reply += s.readAll();
    }
    reply += s.readAll();
    return reply.startsWith("ok");
}

bool SingleInstance::isRunning(const QString& program) {
    QLockFile probe(lockPath(program));
    probe.setStaleLockTime(0);
    bool locked = probe.tryLock(0);
    if (!locked && clearOwnerlessLock(probe, lockPath(program))) locked = probe.tryLock(0);
    if (locked) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

qint64 SingleInstance::lockPid(const QString& program) {
    QLockFile probe(lockPath(program));
    qint64 pid = 0;
    QString host, app;
    if (probe.getLockInfo(&pid, &host, &app)) return pid;
    return 0;
}
