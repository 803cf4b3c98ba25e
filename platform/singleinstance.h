#pragma once
// One instance of each program per program folder: a lock file in data/ plus a local server
// through which another program asks this one to close.
#include <QObject>
#include <QString>
#include <memory>

class QLockFile;
class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& program, QObject* parent = nullptr);
    ~SingleInstance() override;

    // false when another instance of the program runs in this program folder, or when no lock can
    // be made there at all (failure() tells which)
    bool acquire();
    bool isHeld() const;
    enum class Failure { None, Running, NoLock };
    Failure failure() const { return failure_; }

    // The local server name of a program in this program folder.
    static QString serverName(const QString& program);
    static QString lockPath(const QString& program);
    // Ask a running program to close as if its main window were closed.
    // True when a running instance took the request.
    static bool requestClose(const QString& program, int timeoutMs = 2000);
    // Whether an instance of the program runs in this program folder.
    static bool isRunning(const QString& program);
    // The process id in the program's lock file, 0 when none.
    static qint64 lockPid(const QString& program);

signals:
    void closeRequested();

private:
    QString program_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    Failure failure_ = Failure::None;
};
