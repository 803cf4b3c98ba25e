/*
 * Turns a downloaded package into installed programs, in one blocking pass. run() first has
 * Package::check() prove and unpack the archive in memory, then compares versions, and only after
 * that asks programs to close and writes to disk. The files go to update/, a marker file shows
 * that unpacking is complete, and a loop then copies the program files over the installed ones.
 * Progress goes out through Options::status and questions through Msg; the installed version is
 * recorded last.
 */
#include "updater/install.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"
#include "updater/package.h"
#include "updater/updatefiles.h"

namespace Install {

namespace {
void pause(int ms) { QThread::msleep(ulong(ms)); }

// A file that cannot be opened reads as empty. An empty signature fails the length check in
// Package::verify(), so a missing signature file ends as a refused package.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only sends the request; it does not wait for the program to go. The copy loop in run() checks
// again whether it still runs.
void askToClose(const QString& instance) {
    if (SingleInstance::isRunning(instance)) SingleInstance::requestClose(instance);
}
}  // namespace

// The back office may have another file name in this installation, but it registers its running
// instance under the fixed name, so the file name is translated back. Other programs register
// under their file name.
QString instanceName(const QString& file, const QString& mainName) {
    return file == mainName ? Package::kBackOffice : file;
}

Result run(const QString& package, const QString& signature, const Options& o, QString* name) {
    const auto status = [&o](const QString& s) {
        if (o.status) o.status(s);
    };
    // 2. Proof first.
    const Package::Checked c = Package::check(readAll(package), readAll(signature));
    if (name) *name = c.name;
    switch (c.status) {
    case Package::Checked::Status::Ok: break;
    case Package::Checked::Status::BadSignature: return Result::BadSignature;
    case Package::Checked::Status::Malformed: return Result::Malformed;
    case Package::Checked::Status::Refused: return Result::Refused;
    case Package::Checked::Status::Incomplete: return Result::Incomplete;
    case Package::Checked::Status::NoVersion: return Result::NoVersion;
    }
    // Whoever answered the manifest cannot choose the version: the signed one must be the one offered.
    bool offered = false;
    // Compared as numbers, so an offered "0012" matches a signed "12". offered stays false for
    // text that is no number, which keeps such text from passing as 0; it is read only after
    // toInt() has set it.
    if (o.offeredVersion.trimmed().toInt(&offered) != c.version.toInt() || !offered) {
        if (name) *name = c.version;
        return Result::WrongVersion;
    }

    // 3.
    if (o.unattended) Msg::info(QStringLiteral("软件更新完毕,确定后重新启动软件,请先保存操作。"));
    // 4.
    askToClose(Package::kBackOffice);
    askToClose(QStringLiteral("收银台"));

    // 5. Unpacking: every file whole into update/, the batch step once, the marker last.
    status(QStringLiteral("解压缩开始"));
    const QString upd = appPath(QStringLiteral("update"));
    QDir().mkpath(upd);
    const QString marker = appPath(Package::kDoneMarker);
    const QString script = upd + QLatin1Char('/') + Package::kScript;
    // A marker left by an earlier run would make the wait below believe that unpacking is
    // complete, and an old script would be run again.
    QFile::remove(marker);
    QFile::remove(script);
    // Only what this package brings is installed: program files an earlier run left are cleared.
    for (const QString& p : Package::programFiles() + QStringList{o.mainName}) QFile::remove(upd + QLatin1Char('/') + p);
    for (const Package::Entry& e : c.entries) {
        // A marker inside the package is passed over: it is written here, after the other files
        // and the batch step.
        if (e.name == Package::kDoneMarker) continue;
        UpdateFiles::writeWhole(upd + QLatin1Char('/') + e.name, e.data, e.executable);
    }
    status(QStringLiteral("解压缩..."));
    pause(100);
    if (QFileInfo::exists(script)) {
        QProcess p;
        p.setWorkingDirectory(appDir());
        p.setProgram(QStringLiteral("/bin/sh"));
        p.setArguments({script});
        p.start();
        // A step that hangs is stopped at the limit; it is never started a second time.
        if (p.waitForStarted(5000) && !p.waitForFinished(o.scriptLimitMs)) {
            p.kill();
            p.waitForFinished(1000);
        }
    }
    UpdateFiles::writeWhole(marker, QByteArrayLiteral("ok\r\n"), false);

    // 6. Wait for the unpacked back office and updater, then give the back office its name here.
    const QString fresh = upd + QLatin1Char('/') + Package::kBackOffice;
    const QString renamed = upd + QLatin1Char('/') + o.mainName;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (QFileInfo::exists(marker) && QFileInfo::exists(fresh) &&
            QFileInfo::exists(upd + QLatin1Char('/') + Package::kUpdater)) {
            bool moved = true;
            if (o.mainName != Package::kBackOffice) {
                // QFile::rename() does not overwrite, so an existing target must go first. If the
                // rename fails, the loop tries again until the time limit.
                QFile::remove(renamed);
                moved = QFile::rename(fresh, renamed);
            }
            status(QStringLiteral("请稍候..."));
            pause(200);
            if (moved) break;
        } else {
            status(QStringLiteral("请稍候.."));
            pause(100);
        }
        // Checked only after an unsuccessful round, so the files get at least one look even with a
        // limit of 0.
        if (waited.elapsed() > o.pollLimitMs) {
            Msg::warn(QStringLiteral("更新包没有解压完成，更新已停止，请稍后再试。"));
            return Result::GaveUp;
        }
    }

    // 7.
    if (o.mainName != Package::kBackOffice) QFile::remove(fresh);
    QFile::remove(marker);
    QFile::remove(script);
    status(QStringLiteral("准备替换文件"));
    pause(100);

    // 8. Each program file of update/ except the updater, which the back office installs itself.
    const QStringList files = QDir(upd).entryList(QDir::Files, QDir::Name);
    for (const QString& f : files) {
        // update/ also holds files that are no programs, such as the downloaded update.pkg, and
        // these stay where they are. The renamed back office is not in the list of program names,
        // hence the separate comparison with mainName.
        if (f == Package::kUpdater || (!Package::isProgram(f) && f != o.mainName)) continue;
        const QString instance = instanceName(f, o.mainName);
        askToClose(instance);
        pause(100);
        const QString source = upd + QLatin1Char('/') + f;
        status(QDir::toNativeSeparators(source));
        // Leaves only by a successful copy or by Cancel. While the program runs, the user is told
        // and the close request is sent again; the file is written only in a round that finds it
        // stopped. Cancel returns before the version is recorded.
        for (;;) {
            if (!SingleInstance::isRunning(instance)) {
                if (UpdateFiles::copyWhole(source, appPath(f))) break;
                pause(100);
                if (Msg::ask(f + QStringLiteral(" 文件无法写入程序文件夹，请检查磁盘空间和文件夹权限后重试。"), Msg::kTitle,
                             Msg::Buttons::RetryCancel, Msg::Icon::Warning) != Msg::Answer::Retry)
                    return Result::Cancelled;
                continue;
            }
            pause(100);
            Msg::info(f + QStringLiteral(" 程序，正在使用中，请关闭该程序。"));
            pause(100);
            askToClose(instance);
        }
    }

    // 9.
    status(QStringLiteral("文件更新完成，请打开软件。"));
    // Recorded only when the copy loop has gone through all files. If the record cannot be
    // written, the user is told, but the result is still Done because the programs are in place.
    if (!UpdateFiles::saveUpdateState(c.version))
        Msg::error(QStringLiteral("更新标记无法写入DATA文件夹，请检查文件夹权限。"));
    Msg::info(QStringLiteral("更新完成，请打开软件。"));
    return Result::Done;
}

}  // namespace Install
