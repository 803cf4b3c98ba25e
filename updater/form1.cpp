/*
 * Drives an update from the check to the install. A timer starts Button11Click(), which reads the
 * manifest and keeps the version and the two package addresses; FlatButton1Click() then asks for
 * the size, downloads package and signature, and DComplete() hands both to Install::run(). Each
 * network step waits for its transfer inside the method, so the window can be closed meanwhile:
 * closing_ is checked after the waits. When unattended_ is set, the steps follow one another
 * without clicks and a failure ends the run.
 */
#include "updater/form1.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/appdir.h"
#include "platform/http.h"
#include "updater/updatefiles.h"

namespace Updater {

namespace {
// Below this a package is no real package: the server answers with an error page or nothing.
constexpr qint64 kSmallestPackage = 88888;
// Milliseconds: the first is for the manifest, the second for the size request, the third for the
// package and its signature alike.
constexpr int kManifestTimeoutMs = 1500;
constexpr int kProbeTimeoutMs = 99000;
constexpr int kDownloadTimeoutMs = 5000;

QString packagePath() { return appPath(QStringLiteral("update/update.pkg")); }
QString signaturePath() { return appPath(QStringLiteral("update/update.pkg.sig")); }

Tform1* g_form = nullptr;
}  // namespace

Tform1::Tform1(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("a1"));
    auto* v = new QVBoxLayout(this);
    Label2 = new QLabel(QStringLiteral("正在检测更新..."), this);
    v->addWidget(Label2);
    auto* gaugeRow = new QHBoxLayout;
    gaugeRow->addWidget(new QLabel(QStringLiteral("下载进度"), this));
    FlatGauge1 = new QProgressBar(this);
    FlatGauge1->setRange(0, 100);  // empty until the package's length is known
    FlatGauge1->setValue(0);
    gaugeRow->addWidget(FlatGauge1, 1);
    v->addLayout(gaugeRow);
    Label3 = new QLabel(QStringLiteral("速度:0KB"), this);
    v->addWidget(Label3);
    auto* sources = new QHBoxLayout;
    RadioDefault = new QRadioButton(QStringLiteral("默认下载点"), this);
    RadioMirror = new QRadioButton(QStringLiteral("分流下载点"), this);
    RadioDefault->setChecked(true);
    sources->addWidget(RadioDefault);
    sources->addWidget(RadioMirror);
    sources->addStretch();
    v->addLayout(sources);
    auto* buttons = new QHBoxLayout;
    FlatButton1 = new QPushButton(QStringLiteral("开始更新文件(&B)"), this);
    FlatButton1->setEnabled(false);
    Button3 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    buttons->addStretch();
    buttons->addWidget(FlatButton1);
    buttons->addWidget(Button3);
    v->addLayout(buttons);
    v->addWidget(new QLabel(QStringLiteral("提示：更新不影响原有数据。"), this));

    http_ = new Http::Client(this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tform1::Timer1Timer);
    Timer1->start();
    CheckTimer = new QTimer(this);
    CheckTimer->setSingleShot(true);
    CheckTimer->setInterval(200);
    connect(CheckTimer, &QTimer::timeout, this, &Tform1::Button11Click);
    connect(FlatButton1, &QPushButton::clicked, this, &Tform1::FlatButton1Click);
    connect(Button3, &QPushButton::clicked, this, &Tform1::Button3Click);
}

// Clears the global pointer when the window is deleted by some other way than destroyForm1(), so
// that Form1() does not return a dead object.
Tform1::~Tform1() {
    if (g_form == this) g_form = nullptr;
}

// Repaints at once instead of waiting for the event loop: the install runs in this thread and
// sleeps between its steps, so a normal update of the label would show late.
void Tform1::setMessage(const QString& text) {
    Label2->setText(text);
    Label2->repaint();
}

// ended_ is set before close(), because close() runs closeEvent(), which would otherwise emit
// ended() as well; the signal is sent once per run.
void Tform1::end() {
    if (ended_) return;
    ended_ = true;
    close();
    emit ended();
}

// Aborting the transfer lets a pending wait() finish; the method that waited then sees closing_
// and returns without starting its next step.
void Tform1::closeEvent(QCloseEvent* e) {
    closing_ = true;
    if (transfer_) transfer_->abort();
    e->accept();
    if (!ended_) {
        ended_ = true;
        emit ended();
    }
}

void Tform1::FormShow() {
    // The manifest's path is built from this name, so it must be set before CheckTimer fires.
    mainName_ = UpdateFiles::mainProgramName();
    QDir().mkpath(appPath(QStringLiteral("update")));
    CheckTimer->start();
}

// args[0] is the program itself, so "doit" is looked for at index 1. After FormShow() the timer is
// already running and is left alone, so its 200 ms are not started again.
void Tform1::CheckAutoMode(const QStringList& args) {
    if (args.size() < 2 || args[1] != QStringLiteral("doit")) return;
    hide();
    unattended_ = true;
    if (!CheckTimer->isActive()) CheckTimer->start();
}

void Tform1::Button3Click() { close(); }

// Reads the manifest and decides between three ends: an error message, "already up to date", or an
// enabled update button. Unattended, the first two end the run and the third goes straight on to
// the download.
void Tform1::Button11Click() {
    CheckTimer->stop();
    downloadState_ = -1;
    const QString server = UpdateFiles::serverAddress();
    if (server.isEmpty()) {
        setMessage(QStringLiteral("没有设置更新服务器地址，请在DATA文件夹的db.ini中设置[update] Server。"));
        if (unattended_) end();
        return;
    }
    Http::Transfer* t = http_->get(QUrl(server + UpdateFiles::manifestPath(mainName_)), kManifestTimeoutMs);
    // transfer_ is a QPointer: once deleteLater() has taken effect it reads as null, and
    // closeEvent() finds nothing to abort.
    transfer_ = t;
    const Http::Result r = t->wait();
    t->deleteLater();
    if (closing_) return;
    if (!r.ok) {
        // A 404 is shown as maintenance. No status line at all, or a 2xx reply that still failed,
        // such as a 200 whose body broke off, is shown as a busy server. Other replies show the
        // server's own status line.
        if (r.status == 404) setMessage(QStringLiteral("服务器维护"));
        else if (r.statusLine.isEmpty() || (r.status >= 200 && r.status < 300)) setMessage(QStringLiteral("服务器忙,请稍后"));
        else setMessage(r.statusLine);
        if (unattended_) end();
        return;
    }
    // Kept as read, under the one name whichever brand it belongs to, and read back from there.
    const QString saved = appPath(QStringLiteral("update/amb_velmar_kel.txt"));
    UpdateFiles::writeWhole(saved, r.body, false);
    QFile f(saved);
    // If the saved copy cannot be opened, the reply still in memory is parsed instead, so an
    // unwritable folder does not stop the check.
    const QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : r.body;
    const UpdateFiles::Manifest m = UpdateFiles::parseManifest(text);
    if (!m.ok) {
        setMessage(QStringLiteral("更新信息格式不正确，请稍后再试。"));
        if (unattended_) end();
        return;
    }
    remoteVersion_ = m.versionText;
    package_ = m.package;
    mirror_ = m.mirror;
    if (UpdateFiles::isInstalled(m.version, UpdateFiles::installedVersion())) {
        setMessage(QStringLiteral("最新版本，无需更新。"));
        FlatButton1->setEnabled(false);
        if (unattended_) end();
        return;
    }
    FlatButton1->setEnabled(true);
    setMessage(QStringLiteral("请点击[开始更新文件]按钮."));
    if (unattended_) FlatButton1Click();
}

// Asks for the headers only. A failed request or one without a positive length gives 0, which lies
// below kSmallestPackage and so stops FlatButton1Click().
qint64 Tform1::GetWebFileSize(const QString& address) {
    Http::Transfer* t = http_->head(QUrl(address), kProbeTimeoutMs);
    transfer_ = t;
    const Http::Result r = t->wait();
    t->deleteLater();
    if (!r.ok || r.contentLength <= 0) {
        setMessage(QStringLiteral("读取文件失败"));
        return 0;
    }
    return r.contentLength;
}

// Streams the reply into the file at path and waits for its end. received_ is taken from the final
// result, because the caller compares it with the announced size and the last progress signal need
// not carry the full count.
bool Tform1::DownloadPackage(const QString& address, const QString& path) {
    Http::Transfer* t = http_->get(QUrl(address), kDownloadTimeoutMs, path);
    transfer_ = t;
    connect(t, &Http::Transfer::progress, this, &Tform1::onProgress);
    const Http::Result r = t->wait();
    t->deleteLater();
    received_ = r.received;
    if (!r.ok) {
        setMessage(QStringLiteral("出错：") + r.error);
        return false;
    }
    setMessage(QStringLiteral("调整中，请稍后..."));
    return true;
}

// The gauge's maximum is the size found by GetWebFileSize(), not the total passed here. The count
// is capped at that maximum before the cast, so it fits an int.
void Tform1::onProgress(qint64 received, qint64 /*total*/) {
    if (closing_) {
        if (transfer_) transfer_->abort();
        return;
    }
    received_ = received;
    if (downloadState_ == -1 || FlatGauge1->maximum() <= 0) return;
    FlatGauge1->setValue(int(qMin<qint64>(received, FlatGauge1->maximum())));
    if (received >= FlatGauge1->maximum() && Label2->text() != QStringLiteral("调整中，请稍后"))
        setMessage(QStringLiteral("调整中，请稍后..."));
}

// Bytes since the last tick, one second ago: 3,145,728 now against 1,048,576 then shows 2048KB. A
// negative difference is shown as 0.
void Tform1::Timer1Timer() {
    const qint64 kb = (received_ - receivedAtTick_) / 1024;
    receivedAtTick_ = received_;
    Label3->setText(QStringLiteral("速度:%1KB").arg(qMax<qint64>(kb, 0)));
}

void Tform1::FlatButton1Click() {
    FlatButton1->setEnabled(false);
    // Files of an earlier run go first, so that what is installed later can only come from this
    // download.
    QFile::remove(packagePath());
    QFile::remove(signaturePath());
    setMessage(QStringLiteral("开始更新，请稍后"));
    // The mirror is used only when it is chosen and the manifest named one; otherwise the default
    // address serves.
    const QString address = RadioMirror->isChecked() && !mirror_.isEmpty() ? mirror_ : package_;
    const qint64 size = GetWebFileSize(address);
    if (closing_) return;
    // The progress bar counts in int, hence the upper bound. The lower bound of 1 matters for a
    // size of 0: Qt shows a range of 0 to 0 as an endless busy bar.
    FlatGauge1->setRange(0, int(qBound<qint64>(1, size, qint64(INT_MAX))));
    FlatGauge1->setValue(0);
    if (size < kSmallestPackage) {
        setMessage(QStringLiteral("服务器忙,请稍后"));
        if (unattended_) end();
        return;
    }
    downloadState_ = 1;
    received_ = receivedAtTick_ = 0;
    const bool got = DownloadPackage(address, packagePath());
    if (closing_) return;
    // The count must match the announced size exactly: with 5,000,000 announced, 4,999,999
    // received bytes are refused before the signature is even fetched.
    if (!got || received_ != size) {
        if (got) setMessage(QStringLiteral("出错：更新包下载不完整，没有安装。"));
        downloadState_ = -1;
        if (unattended_) end();
        return;
    }
    // The signature lies beside the package on the same source.
    Http::Transfer* t = http_->get(QUrl(address + QStringLiteral(".sig")), kDownloadTimeoutMs, signaturePath());
    transfer_ = t;
    const Http::Result sig = t->wait();
    t->deleteLater();
    if (closing_) return;
    if (!sig.ok) {
        setMessage(QStringLiteral("出错：更新包的签名文件下载失败，没有安装。"));
        downloadState_ = -1;
        if (unattended_) end();
        return;
    }
    setMessage(QStringLiteral("调整中，请稍后"));
    DComplete();
}

void Tform1::DComplete() {
    FlatButton1->setEnabled(false);
    downloadState_ = -1;
    Button3->setEnabled(true);
    setMessage(QStringLiteral("下载完毕，请稍后"));
    // A copy, so the waiting limits set through installOptions() are kept while the fields of this
    // run are filled in.
    Install::Options o = installOptions_;
    o.mainName = mainName_;
    o.offeredVersion = remoteVersion_;
    o.unattended = unattended_;
    o.status = [this](const QString& s) { setMessage(s); };
    // What Install::run() puts here depends on the result: the refused entry, the missing program
    // or the package's own version. The messages below insert it accordingly.
    QString name;
    lastInstall_ = Install::run(packagePath(), signaturePath(), o, &name);
    installRan_ = true;
    switch (lastInstall_) {
    // Success ends the run in both modes. After another result the window stays open with its
    // message, unless the run is unattended.
    case Install::Result::Done: end(); return;
    case Install::Result::BadSignature:
        setMessage(QStringLiteral("出错：更新包未通过校验，不是原厂发布的文件，没有安装。"));
        break;
    case Install::Result::Malformed: setMessage(QStringLiteral("出错：更新包已损坏，没有安装。")); break;
    case Install::Result::Refused:
        setMessage(QStringLiteral("出错：更新包含有不允许的文件（%1），没有安装。").arg(name));
        break;
    case Install::Result::Incomplete:
        setMessage(QStringLiteral("出错：更新包缺少程序文件 %1，没有安装。").arg(name));
        break;
    case Install::Result::NoVersion:
        setMessage(QStringLiteral("出错：更新包没有带签名的版本号，是旧格式的更新包，没有安装。"));
        break;
    case Install::Result::WrongVersion:
        setMessage(QStringLiteral("出错：更新包的版本（%1）与服务器提供的版本（%2）不符，没有安装。").arg(name, remoteVersion_));
        break;
    case Install::Result::GaveUp: setMessage(QStringLiteral("出错：更新包没有解压完成，更新已停止。")); break;
    case Install::Result::Cancelled: setMessage(QStringLiteral("更新已停止。")); break;
    }
    if (unattended_) end();
}

// Created at the first call, so a QApplication must exist by then; destroyForm1() must run before
// it goes.
Tform1& Form1() {
    if (!g_form) g_form = new Tform1;
    return *g_form;
}

void destroyForm1() {
    delete g_form;
    g_form = nullptr;
}

}  // namespace Updater
