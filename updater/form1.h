#pragma once
// The updater's one window: the check against the update server, the download of the package
// and its install (updater/install.h). Started with "doit" it stays hidden and takes every step
// that would wait for a click by itself. The package's detached signature lies beside it on the same
// source: the package's address + ".sig".
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "updater/install.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace Http {
class Client;
class Transfer;
}  // namespace Http

namespace Updater {

class Tform1 : public QWidget {
    Q_OBJECT
public:
    explicit Tform1(QWidget* parent = nullptr);
    ~Tform1() override;

    // Start: the back office's file name, update/, and the check 200 ms later.
    void FormShow();
    // "doit" as the first argument: hidden and unattended.
    void CheckAutoMode(const QStringList& args);
    void Button11Click();     // the check
    void FlatButton1Click();  // the download, then the install
    void Button3Click();      // 关闭(&C)
    qint64 GetWebFileSize(const QString& address);
    bool DownloadPackage(const QString& address, const QString& path);
    void DComplete();

    // What the window shows, for the program's own use and for tests.
    QLabel* Label2 = nullptr;          // message line
    QProgressBar* FlatGauge1 = nullptr;
    QLabel* Label3 = nullptr;          // speed line
    QRadioButton* RadioDefault = nullptr;  // 默认下载点
    QRadioButton* RadioMirror = nullptr;   // 分流下载点
    QPushButton* FlatButton1 = nullptr;    // 开始更新文件(&B)
    QPushButton* Button3 = nullptr;        // 关闭(&C)
    QTimer* Timer1 = nullptr;              // speed, every second
    QTimer* CheckTimer = nullptr;          // the check, once, 200 ms after start

    bool unattended() const { return unattended_; }
    QString mainName() const { return mainName_; }
    QString remoteVersion() const { return remoteVersion_; }
    QString packageAddress() const { return package_; }
    QString mirrorAddress() const { return mirror_; }
    int downloadState() const { return downloadState_; }
    Install::Result lastInstall() const { return lastInstall_; }
    bool installRan() const { return installRan_; }
    // Tests shorten the install's waits.
    Install::Options& installOptions() { return installOptions_; }

signals:
    // The program's run is over (unattended end, install done, window closed).
    void ended();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setMessage(const QString& text);
    void end();
    void onProgress(qint64 received, qint64 total);
    void Timer1Timer();

    QString mainName_;
    bool unattended_ = false;
    QString remoteVersion_ = QStringLiteral("0");
    QString package_, mirror_;
    int downloadState_ = -1;
    bool closing_ = false;
    bool ended_ = false;
    qint64 received_ = 0, receivedAtTick_ = 0;
    Http::Client* http_ = nullptr;
    QPointer<Http::Transfer> transfer_;
    Install::Options installOptions_;
    Install::Result lastInstall_ = Install::Result::Cancelled;
    bool installRan_ = false;
};

// The one window of the program.
Tform1& Form1();
void destroyForm1();

}  // namespace Updater
