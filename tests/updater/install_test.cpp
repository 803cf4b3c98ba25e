/*
 * Runs the update installer on a program folder made for the test and checks what is on disk
 * afterwards: the program files, what was unpacked into update/, and the version line and marker
 * in data/. InstallTest::install() runs it inside this process, with status lines gathered in
 * `statuses` and message boxes in `msg`. Where a second process is needed, child() starts this
 * same executable on one of two disabled tests. Those take their orders from JXC_CHILD_ variables
 * and answer through files, so `held`, `closes.log` and `status.log` are what keeps parent and
 * child in step.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <sys/stat.h>
#include <random>

#include "platform/appdir.h"
#include "platform/gbk.h"
#include "platform/singleinstance.h"
#include "updater/install.h"
#include "updater/updatefiles.h"
#include "updaterfixture.h"

using namespace UpdaterTest;

namespace {

// Compared in full in the retry test, to tell this message from the others that appear during a
// run.
const QString kInUse = QStringLiteral("收银台 程序，正在使用中，请关闭该程序。");

// ---- child processes: this test program started again on one of these ------------------------

// Holds a program's single-instance lock for JXC_CHILD_MS, as a running program does; notes each
// close request in closes.log and, with JXC_CHILD_HONOUR=1, closes on it. With JXC_CHILD_UNTIL it
// ends as soon as that file appears (the user closing it), whatever the time.
TEST(DISABLED_Child, HoldLock) {
    // The DISABLED_ prefix keeps this out of an ordinary run; child() reaches it with the switch
    // that also runs disabled tests.
    const QString dir = qEnvironmentVariable("JXC_CHILD_DIR"), out = qEnvironmentVariable("JXC_CHILD_OUT");
    // A new process knows nothing of the folder its parent has set, so the folder comes in through
    // the environment.
    setAppDir(dir);
    SingleInstance s(qEnvironmentVariable("JXC_CHILD_PROGRAM"));
    ASSERT_TRUE(s.acquire());
    QEventLoop loop;
    const bool honour = qEnvironmentVariable("JXC_CHILD_HONOUR") == QStringLiteral("1");
    // With honour off, a request is logged and otherwise ignored, like a program that refuses to
    // close. The log is opened and closed for each request, so the parent can read the line
    // straight away.
    QObject::connect(&s, &SingleInstance::closeRequested, &loop, [&] {
        QFile log(out + "/closes.log");
        if (log.open(QIODevice::Append)) log.write("close\n");
        if (honour) loop.quit();
    });
    const QString until = qEnvironmentVariable("JXC_CHILD_UNTIL");
    QTimer watch;
    if (!until.isEmpty()) {
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (QFileInfo::exists(until)) loop.quit();
        });
        watch.start(20);
    }
    // Written after the lock is taken and the close handler is connected. The parent waits for
    // this file, so a close request it causes from then on finds the handler in place.
    writeFile(out + "/held", "1");
    // An upper limit in any case. A missing JXC_CHILD_MS reads as 0 and ends the loop at once.
    QTimer::singleShot(qEnvironmentVariableIntValue("JXC_CHILD_MS"), &loop, &QEventLoop::quit);
    loop.exec();
}

// Installs the package in update/ of JXC_CHILD_DIR, trusting the key JXC_CHILD_KEY (hex).
TEST(DISABLED_Child, Install) {
    setAppDir(qEnvironmentVariable("JXC_CHILD_DIR"));
    // The parent signs with a key of its own, and the setting does not cross into a new process.
    // Hex is used because an environment variable cannot carry zero bytes.
    Package::setTestTrustedKey(QByteArray::fromHex(qgetenv("JXC_CHILD_KEY")));
    // Takes the message boxes, since nobody is there to close them and the child would wait
    // forever.
    ScriptedMsg msg;
    Install::Options o;
    o.mainName = QStringLiteral("Storvane");
    o.offeredVersion = QStringLiteral("7");
    o.pollLimitMs = 5000;
    const QString out = qEnvironmentVariable("JXC_CHILD_OUT");
    if (!out.isEmpty())
        o.status = [out](const QString& s) {
            QFile log(out + "/status.log");
            if (log.open(QIODevice::Append)) log.write(s.toUtf8() + "\n");
        };
    // A result other than Done fails this test and gives the process a non-zero exit code, which
    // is how the parent learns of it.
    EXPECT_EQ(Install::run(appPath("update/update.pkg"), appPath("update/update.pkg.sig"), o), Install::Result::Done);
}

// Returns at once without waiting for the child. The caller owns the process: destroying a
// QProcess that is still running kills it and waits for its end.
std::unique_ptr<QProcess> child(const QString& test, const QMap<QString, QString>& vars) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(QCoreApplication::applicationFilePath());
    p->setArguments({"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_Child." + test});
    // Starts from the parent's environment, so library paths and the like still apply, and puts
    // the variables of the test on top. The offscreen platform needs no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (auto it = vars.begin(); it != vars.end(); ++it) env.insert(it.key(), it.value());
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start();
    return p;
}

// A running program in the folder; returns once it holds its lock (a loaded machine may take long
// to start it). With `until`, it ends when that file appears.
std::unique_ptr<QProcess> running(const QString& program, const QString& out, int ms, bool honour,
                                  const QString& until = {}) {
    auto p = child("HoldLock", {{"JXC_CHILD_DIR", appDir()}, {"JXC_CHILD_OUT", out}, {"JXC_CHILD_PROGRAM", program},
                                {"JXC_CHILD_MS", QString::number(ms)}, {"JXC_CHILD_HONOUR", honour ? "1" : "0"},
                                {"JXC_CHILD_UNTIL", until}});
    QElapsedTimer t;
    t.start();
    // Polls for the file, for up to two minutes. `out` has to be a fresh folder: a `held` file
    // left by an earlier child would end the wait too soon.
    while (!QFileInfo::exists(out + "/held") && t.elapsed() < 120000 && p->state() != QProcess::NotRunning)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(out + "/held")) << program.toStdString() << " never took its lock";
    return p;
}

// Adds a call of the installer to the updater's program folder. `statuses` grows over all the
// calls in one test and is not cleared in between, which the test of refused packages relies on.
class InstallTest : public UpdaterFolderTest {
protected:
    Install::Result install(bool unattended = false, QString* name = nullptr, const QString& offered = QStringLiteral("7")) {
        Install::Options o;
        // Looked up on each call, so a test that renames the back office beforehand has it updated
        // under the new name.
        o.mainName = UpdateFiles::mainProgramName();
        o.offeredVersion = offered;
        o.unattended = unattended;
        // Short, so that the test of an incomplete package ends soon; that test measures this very
        // limit.
        o.pollLimitMs = 1500;
        o.status = [this](const QString& s) { statuses << s; };
        return Install::run(folder->file("update/update.pkg"), folder->file("update/update.pkg.sig"), o, name);
    }
    QStringList statuses;
};

TEST_F(InstallTest, ReplacesTheProgramsButTheUpdaterAndLeavesTheMarkers) {
    // Taken before the run, as the base for showing that just two files in data/ differ
    // afterwards.
    const QMap<QString, QByteArray> dataBefore = snapshot(folder->file("data"));
    downloaded(release(), {{"update_list.txt", "新版本说明"}});
    ASSERT_EQ(install(), Install::Result::Done);

    // The updater is left out of this list on purpose; it is checked separately below.
    for (const QString& p : {QStringLiteral("Storvane"), QStringLiteral("收银台"), QStringLiteral("Rewinna"), QStringLiteral("Squallet")}) {
        EXPECT_EQ(readFile(folder->file(p)), programBytes(p, "7")) << p.toStdString();
        EXPECT_TRUE(QFileInfo(folder->file(p)).isExecutable()) << p.toStdString();
    }
    // The updater does not replace itself: the back office does at its next login.
    EXPECT_EQ(readFile(folder->file("Renwold")), programBytes("Renwold", "6"));
    EXPECT_EQ(readFile(folder->file("update/Renwold")), programBytes("Renwold", "7"));
    EXPECT_EQ(readFile(folder->file("update/update_list.txt")), QByteArray("新版本说明"));
    EXPECT_FALSE(QFileInfo::exists(folder->file("完成标记.ini")));

    // take() returns an entry and removes it from the map, so the two files that are allowed to
    // change are checked one by one and the remainder can be compared as a whole.
    QMap<QString, QByteArray> dataAfter = snapshot(folder->file("data"));
    EXPECT_EQ(dataAfter.take("UpdateOK.ini"), Gbk::encode(QStringLiteral("更新时间：09:30:00\r\n")));
    // The version goes on the third line; the two dates above it stay as they were.
    EXPECT_EQ(dataAfter.take("otherset.ini"), QByteArray("2026-03-10\r\n2026-02-01\r\n7\r\n"));
    QMap<QString, QByteArray> rest = dataBefore;
    rest.remove("otherset.ini");
    EXPECT_EQ(dataAfter, rest);  // nothing else in data/ was written

    EXPECT_EQ(msg->texts(), QStringList{QStringLiteral("更新完成，请打开软件。")});
    const QStringList steps = {QStringLiteral("解压缩开始"), QStringLiteral("解压缩..."), QStringLiteral("请稍候..."),
                               QStringLiteral("准备替换文件"), QDir::toNativeSeparators(folder->file("update/Squallet")),
                               QStringLiteral("文件更新完成，请打开软件。")};
    // Each step is searched for after the place of the one before it, so the order counts while
    // other lines may stand between. A missing step gives -1 and leaves `at` where it was, so the
    // later steps are still checked properly.
    int at = -1;
    for (const QString& s : steps) {
        const int i = statuses.indexOf(s, at + 1);
        EXPECT_GT(i, at) << s.toStdString() << " in " << statuses.join("|").toStdString();
        at = qMax(at, i);
    }
}

TEST_F(InstallTest, UnattendedItAsksBeforeAnythingIsReplaced) {
    downloaded(release());
    QByteArray seen;
    // The callback runs while the message is open, which is the one moment that shows whether
    // files were replaced before or after the question.
    msg->setWhileOpen([&](const ScriptedMsg::Shown& s) {
        if (s.text.startsWith(QStringLiteral("软件更新完毕"))) seen = readFile(folder->file("收银台"));
    });
    ASSERT_EQ(install(true), Install::Result::Done);
    EXPECT_EQ(msg->texts(), (QStringList{QStringLiteral("软件更新完毕,确定后重新启动软件,请先保存操作。"),
                                         QStringLiteral("更新完成，请打开软件。")}));
    EXPECT_EQ(seen, programBytes("收银台", "6"));
    EXPECT_EQ(readFile(folder->file("收银台")), programBytes("收银台", "7"));
}

TEST_F(InstallTest, AnInstallationUnderABrandNameGetsTheNewBackOfficeUnderThatName) {
    // The back office now exists under the brand name alone, so a file under the usual name after
    // the run could only have come from the installer.
    QFile::remove(folder->file("Storvane"));
    writeFile(folder->file("Birrum进销存系统"), programBytes("Birrum", "6"));
    QFile::setPermissions(folder->file("Birrum进销存系统"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Checks the starting point: the brand name must be recognised as the main program, or the
    // rest would test something else.
    ASSERT_EQ(UpdateFiles::mainProgramName(), QStringLiteral("Birrum进销存系统"));
    downloaded(release());
    ASSERT_EQ(install(), Install::Result::Done);
    // The package holds the back office under its usual name; its bytes must arrive under the
    // brand name.
    EXPECT_EQ(readFile(folder->file("Birrum进销存系统")), programBytes("Storvane", "7"));
    EXPECT_FALSE(QFileInfo::exists(folder->file("Storvane")));
    EXPECT_FALSE(QFileInfo::exists(folder->file("update/Storvane")));
}

TEST_F(InstallTest, TheBatchStepRunsOnceAfterTheFilesAreUnpacked) {
    // The line writes `ran` just when the unpacked cash desk is already there, and appends rather
    // than overwrites. A log of exactly one `ran` therefore shows both the order and that the step
    // ran once.
    downloaded(release(), {{"updateok.sh", "[ -f update/收银台 ] && echo ran >> script.log\n"}});
    ASSERT_EQ(install(), Install::Result::Done);
    EXPECT_EQ(readFile(folder->file("script.log")), QByteArray("ran\n"));
    EXPECT_FALSE(QFileInfo::exists(folder->file("update/updateok.sh")));
}

TEST_F(InstallTest, WhenTheUnpackedFilesDoNotAppearItGivesUpAfterItsLimit) {
    // The package's own step takes the updater away again: the wait pauses, then ends with a message.
    downloaded(release(), {{"updateok.sh", "rm update/Renwold; echo ran >> script.log\n"}});
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(install(), Install::Result::GaveUp);
    // Not before pollLimitMs as set in install(): the installer must use up the whole wait before
    // it gives up.
    EXPECT_GE(t.elapsed(), 1500);
    EXPECT_EQ(msg->texts(), QStringList{QStringLiteral("更新包没有解压完成，更新已停止，请稍后再试。")});
    EXPECT_EQ(readFile(folder->file("script.log")), QByteArray("ran\n"));  // started once, not on every pass
    // Several waiting messages show that it really looked again and again, while the log above
    // shows that the script was not started anew each time.
    EXPECT_GT(statuses.count(QStringLiteral("请稍候..")), 3);
    for (const QString& p : Package::programFiles()) EXPECT_EQ(readFile(folder->file(p)), programBytes(p, "6"));
    // Without a marker the folder does not pass as updated, in keeping with the programs that
    // stayed at version 6.
    EXPECT_FALSE(QFileInfo::exists(folder->file("data/UpdateOK.ini")));
}

TEST_F(InstallTest, OnlyWhatThisPackageBringsIsInstalled) {
    writeFile(folder->file("update/Squallet"), programBytes("Squallet", "5"));  // left by an earlier update
    // Two programs in the package, so the leftover in update/ is there to be found but does not
    // belong to this update.
    downloaded(release({"Storvane", "Renwold"}));
    ASSERT_EQ(install(), Install::Result::Done);
    EXPECT_EQ(readFile(folder->file("Storvane")), programBytes("Storvane", "7"));
    EXPECT_EQ(readFile(folder->file("Squallet")), programBytes("Squallet", "6"));
}

TEST_F(InstallTest, ARefusedPackageChangesNothingAndClosesNothing) {
    QTemporaryDir out;
    // A cash desk that notes close requests but does not follow them. It runs through all the
    // cases, so a single request at any time would show in closes.log.
    auto till = running(QStringLiteral("收银台"), out.path(), 30000, false);
    const QMap<QString, QByteArray> dataBefore = snapshot(folder->file("data"));
    const Package::KeyPair stranger = Package::generateKeyPair();
    const QString pkg = folder->file("update/update.pkg"), sig = pkg + ".sig";
    // Signs whatever bytes it is given with the chosen key. The signature then holds, and a
    // refusal has to come from looking into the archive.
    const auto signedArchive = [&](const QByteArray& archive, const QByteArray& pem) {
        writeFile(pkg, archive);
        writeFile(sig, Package::sign(archive, pem));
    };
    QByteArray linked = Package::writeTar({{"Storvane", "s", true}, {"Renwold", "r", true}});
    linked[156] = '2';  // the first entry becomes a link; the checksum is made to fit below
    {
        // A tar header is 512 bytes, and its checksum is their sum with the checksum's own 8
        // bytes, 148 to 155, counted as blanks. It is written as six octal digits; the two bytes
        // that close the field stay. With the old sum the archive would count as malformed and the
        // link would not be reached.
        unsigned sum = 0;
        for (int i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(linked[i]);
        const QByteArray ck = QByteArray::number(sum, 8).rightJustified(6, '0');
        linked.replace(148, 6, ck);
    }
    // `name` is what install() hands back through its pointer: the offending entry, the missing
    // program or the version found, and empty where there is nothing to name.
    struct Case {
        const char* what;
        std::function<void()> setup;
        Install::Result result;
        const char* name;
    };
    // Each setup writes the package and its signature anew, so no case depends on the one before.
    // The first four break the signature or leave it out; from the link onwards it is valid and
    // the contents are at fault.
    const Case cases[] = {
        {"another key", [&] { downloaded(release()); writeFile(sig, Package::sign(readFile(pkg), stranger.privatePem)); },
         Install::Result::BadSignature, ""},
        {"cut off", [&] { downloaded(release()); writeFile(pkg, readFile(pkg).left(40000)); }, Install::Result::BadSignature, ""},
        {"one byte changed", [&] { downloaded(release()); QByteArray a = readFile(pkg); a[2000] = a[2000] ^ 1; writeFile(pkg, a); },
         Install::Result::BadSignature, ""},
        {"no signature", [&] { downloaded(release()); QFile::remove(sig); }, Install::Result::BadSignature, ""},
        {"a link", [&] { signedArchive(linked, key.privatePem); }, Install::Result::Refused, "Storvane"},
        {"no updater", [&] { signedArchive(Package::writeTar({{"Storvane", "s", true}, {QStringLiteral("收银台"), "t", true}}), key.privatePem); }, Install::Result::Incomplete, "Renwold"},
        {"not an archive", [&] { signedArchive(QByteArray(100000, 'z'), key.privatePem); }, Install::Result::Malformed, ""},
        // The older format: signed programs, but no version of their own.
        {"no signed version",
         [&] { signedArchive(Package::writeTar({{"Storvane", "s", true}, {"Renwold", "r", true}}), key.privatePem); },
         Install::Result::NoVersion, ""},
        {"a version that is no whole number",
         [&] {
             // Correctly signed and complete but for the version: "7b" starts with the offered
             // number, so reading just the leading digits would let it through.
             signedArchive(Package::writeTar({{"Storvane", "s", true}, {"Renwold", "r", true}, {"version.txt", "7b", false}}),
                           key.privatePem);
         },
         Install::Result::NoVersion, ""},
        // The manifest offers 7; the package the same server hands out is a signed older release.
        {"signed as another version", [&] { downloaded(release(), {}, "5"); }, Install::Result::WrongVersion, "5"},
    };
    for (const Case& c : cases) {
        c.setup();
        QString name;
        // Run unattended, where the installer asks before it replaces anything. That no message
        // has appeared by the end shows that each refusal came before that question.
        EXPECT_EQ(install(true, &name), c.result) << c.what;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.what;
        for (const QString& p : Package::programFiles()) {
            EXPECT_EQ(readFile(folder->file(p)), programBytes(p, "6")) << c.what;
            EXPECT_FALSE(QFileInfo::exists(folder->file("update/" + p))) << c.what;  // nothing unpacked
        }
        EXPECT_EQ(snapshot(folder->file("data")), dataBefore) << c.what;
    }
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join("|").toStdString();
    // Not one status line over all the cases: the unpacking was never announced, so the checks
    // came before it.
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out.filePath("closes.log")));  // the running cash desk was never asked
    // This cash desk ignores close requests and would otherwise run on until its 30 seconds are
    // over.
    till->kill();
    till->waitForFinished();
}

TEST_F(InstallTest, ARunningCashDeskKeepsTheRetryUntilItEnds) {
    QTemporaryDir out;
    // A cash desk that does not close when asked (an open sale); the cashier ends it once the
    // updater has asked it to close twice and shown its message twice, however long that takes.
    const QString closedByHand = out.filePath("closed-by-hand");
    downloaded(release());
    // Ten minutes is merely an upper bound; the file `closedByHand` is meant to end the child much
    // sooner.
    auto till = running(QStringLiteral("收银台"), out.path(), 600000, false, closedByHand);
    QList<QByteArray> whileInUse;
    // Install::run() keeps this thread busy, so the callback is where the test can act meanwhile.
    // Other messages, such as the final one, are passed over.
    msg->setWhileOpen([&](const ScriptedMsg::Shown& s) {
        if (s.text != kInUse) return;
        whileInUse << readFile(folder->file("收银台"));
        // Both counts must reach two before the cashier "closes" the program: two messages seen
        // and two requests logged. The child looks for the file every 20 ms and then ends, and a
        // later attempt can go through.
        if (whileInUse.size() >= 2 && readFile(out.filePath("closes.log")).count("close") >= 2)
            writeFile(closedByHand, "1");
    });
    ASSERT_EQ(install(), Install::Result::Done);
    EXPECT_TRUE(till->waitForFinished(120000));
    EXPECT_GE(whileInUse.size(), 2);  // one message per attempt
    // While the program was in use its file must not have been touched, not even between two
    // attempts.
    for (const QByteArray& b : whileInUse) EXPECT_EQ(b, programBytes("收银台", "6"));
    EXPECT_EQ(readFile(folder->file("收银台")), programBytes("收银台", "7"));
    EXPECT_GE(readFile(out.filePath("closes.log")).count("close"), 2);  // asked at the start and per file
    EXPECT_EQ(msg->texts().last(), QStringLiteral("更新完成，请打开软件。"));
}

TEST_F(InstallTest, ARunningProgramThatClosesWhenAskedIsReplaced) {
    QTemporaryDir out;
    auto back = running(QStringLiteral("Storvane"), out.path(), 30000, true);
    downloaded(release());
    ASSERT_EQ(install(), Install::Result::Done);
    EXPECT_TRUE(back->waitForFinished(5000));
    // Exactly one line: the program closed on the first request, and nothing asked it again.
    EXPECT_EQ(readFile(out.filePath("closes.log")), QByteArray("close\n"));
    EXPECT_EQ(readFile(folder->file("Storvane")), programBytes("Storvane", "7"));
}

TEST_F(InstallTest, KilledAtAnyInstantEveryProgramFileIsWhole) {
    const QMap<QString, QByteArray> dataBefore = snapshot(folder->file("data"));
    const int size = 4 * 1024 * 1024;  // large enough that writing takes a while
    // Old and new files are made with the same length, so further down a look at the size alone
    // tells a whole file from a short one, whichever version it is.
    for (const QString& p : Package::programFiles()) writeFile(folder->file(p), programBytes(p, "6", size));
    downloaded(release(Package::programFiles(), size));
    // Kept in memory so that each round starts with both files in place, whatever the killed run
    // before it left of them.
    const QByteArray pkg = readFile(folder->file("update/update.pkg"));
    const QByteArray sig = readFile(folder->file("update/update.pkg.sig"));
    std::random_device rd;
    // Printed with a failure of a program file, so the same delays can be drawn again. Where
    // exactly the kill lands still depends on the machine.
    const unsigned seed = rd();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> when(0, 1800);
    // States what must hold after a kill at whatever moment. A mixture of old and new programs is
    // allowed, half a file is not.
    const auto whole = [&](const QString& what) {
        for (const QString& p : Package::programFiles()) {
            const QByteArray now = readFile(folder->file(p));
            // Each program is wholly version 6 or wholly version 7. For the updater just version 6
            // passes, because the installer does not replace it.
            EXPECT_TRUE(now == programBytes(p, "6", size) || (p != "Renwold" && now == programBytes(p, "7", size)))
                << what.toStdString() << " " << p.toStdString() << " seed " << seed;
        }
        QMap<QString, QByteArray> data = snapshot(folder->file("data"));
        const QByteArray marker = data.take("UpdateOK.ini");
        // take() gives an empty array when there is no marker yet, so both states pass: not
        // written, or written with its proper beginning.
        EXPECT_TRUE(marker.isEmpty() || marker.startsWith(Gbk::encode(QStringLiteral("更新时间："))))
            << what.toStdString();
        const QByteArray other = data.take("otherset.ini");
        // Either the old file or the complete new one; a version line cut in the middle would
        // match neither.
        EXPECT_TRUE(other == dataBefore["otherset.ini"] || other == "2026-03-10\r\n2026-02-01\r\n7\r\n") << what.toStdString();
        // A temporary file of those two may stay behind a kill; nothing else in data/ changes.
        data.remove(".UpdateOK.ini.renwold-new");
        data.remove(".otherset.ini.renwold-new");
        QMap<QString, QByteArray> rest = dataBefore;
        rest.remove("otherset.ini");
        EXPECT_EQ(data, rest) << what.toStdString();
    };
    // Half the kills fall anywhere in the run, half into the replacing of the program files.
    std::uniform_int_distribution<int> whileReplacing(0, 700);
    // The program files are not set back between rounds, so later rounds also start from a mixture
    // of versions that an earlier kill has left.
    for (int round = 0; round < 12; ++round) {
        writeFile(folder->file("update/update.pkg"), pkg);
        writeFile(folder->file("update/update.pkg.sig"), sig);
        // A new folder for each round, so the status line awaited below cannot come from an
        // earlier child.
        QTemporaryDir out;
        auto p = child("Install", {{"JXC_CHILD_DIR", folder->path()}, {"JXC_CHILD_OUT", out.path()},
                                   {"JXC_CHILD_KEY", QString::fromLatin1(key.publicRaw.toHex())}});
        ASSERT_TRUE(p->waitForStarted());
        int ms = 0;
        // Odd rounds wait until the child reports that it is about to replace files, then add up
        // to 700 ms. Even rounds count up to 1800 ms from the start, so the child's own start-up
        // time is part of the delay.
        if (round % 2) {
            QElapsedTimer t;
            t.start();
            while (!readFile(out.filePath("status.log")).contains("准备替换文件") && t.elapsed() < 20000 &&
                   p->state() == QProcess::Running)
                QThread::msleep(2);
            ms = whileReplacing(rng);
        } else {
            ms = when(rng);
        }
        QThread::msleep(ulong(ms));
        ::kill(pid_t(p->processId()), SIGKILL);
        // Waits for the end of the process before looking, so nothing is still being written while
        // the files are compared.
        p->waitForFinished();
        whole(QStringLiteral("round %1 killed %2 ms in").arg(round).arg(ms));
    }
    // A later run finishes the job; watched all the while, no program file is ever missing or short.
    auto p = child("Install", {{"JXC_CHILD_DIR", folder->path()}, {"JXC_CHILD_KEY", QString::fromLatin1(key.publicRaw.toHex())}});
    // The package is not put back for this run, which has to finish with what the last killed
    // round left in the folder.
    ASSERT_TRUE(p->waitForStarted());
    // The names are encoded beforehand, which keeps the sampling loop short and lets it look more
    // often.
    QList<QByteArray> paths;
    for (const QString& x : Package::programFiles()) paths << QFile::encodeName(folder->file(x));
    int samples = 0, broken = 0;
    // waitForFinished(0) lets QProcess notice the end of the child without blocking; no event loop
    // runs here that would do it.
    while (p->state() == QProcess::Running && !p->waitForFinished(0)) {
        for (const QByteArray& path : paths) {
            struct stat st;
            // stat() goes by the path, as starting the program would, so a gap between removing
            // the old file and placing the new one counts as broken, and so does a file still
            // being filled.
            if (::stat(path.constData(), &st) != 0 || st.st_size != size) ++broken;
        }
        ++samples;
    }
    // With just a few looks, finding nothing broken would say little.
    EXPECT_GT(samples, 100);
    EXPECT_EQ(broken, 0);
    p->waitForFinished(60000);
    ASSERT_EQ(p->state(), QProcess::NotRunning);
    // Zero means that the child's own check, that the result is Done, held as well.
    EXPECT_EQ(p->exitCode(), 0);
    for (const QString& x : {QStringLiteral("Storvane"), QStringLiteral("收银台"), QStringLiteral("Rewinna"), QStringLiteral("Squallet")})
        EXPECT_EQ(readFile(folder->file(x)), programBytes(x, "7", size)) << x.toStdString();
    // Also covers what the list above leaves out: the updater still at version 6, and nothing else
    // changed in data/.
    whole(QStringLiteral("after the full run"));
}

// ---- the version file and the marker ----------------------------------------------------------

// The version recorded is the one signed into the package; the manifest's text only has to name
// the same whole number.
TEST_F(InstallTest, TheSignedVersionIsRecorded) {
    downloaded(release(), {}, "0012");
    // The offered text " 12 " and the signed "0012" both stand for 12, so they agree in spite of
    // blanks and leading zeros. What gets recorded is the signed spelling.
    ASSERT_EQ(install(false, nullptr, " 12 "), Install::Result::Done);
    EXPECT_EQ(readFile(folder->file("data/otherset.ini")), QByteArray("2026-03-10\r\n2026-02-01\r\n0012\r\n"));
    EXPECT_EQ(UpdateFiles::installedVersion(), "0012");
    // The version entry itself is not unpacked among the program files.
    EXPECT_FALSE(QFileInfo::exists(folder->file("update/version.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder->file("version.txt")));
}

TEST_F(InstallTest, TheVersionLineAndTheMarker) {
    struct Case {
        const char* what;
        QByteArray before;  // empty: no file
        QByteArray after;
    };
    const Case cases[] = {
        {"two lines: a third", "2026-03-10\r\n2026-02-01\r\n", "2026-03-10\r\n2026-02-01\r\n7\r\n"},
        {"three lines: line 2 replaced", "2026-03-10\r\n2026-02-01\r\n20260201\r\n", "2026-03-10\r\n2026-02-01\r\n7\r\n"},
        {"four lines: the rest kept", "a\r\nb\r\n5\r\nd\r\n", "a\r\nb\r\n7\r\nd\r\n"},
        {"one line: the version still on line 2", "2026-03-10\r\n", "2026-03-10\r\n\r\n7\r\n"},
        {"no file: none made", "", "<missing>"},
    };
    for (const Case& c : cases) {
        QFile::remove(folder->file("data/otherset.ini"));
        if (!c.before.isEmpty()) writeFile(folder->file("data/otherset.ini"), c.before);
        // Must also succeed when there is no version file: that case is no error, and no file is
        // made for it.
        ASSERT_TRUE(UpdateFiles::saveUpdateState(QStringLiteral("7"))) << c.what;
        EXPECT_EQ(readFile(folder->file("data/otherset.ini")), c.after) << c.what;
    }
    // The first marker keeps its time.
    EXPECT_EQ(readFile(folder->file("data/UpdateOK.ini")), Gbk::encode(QStringLiteral("更新时间：09:30:00\r\n")));
    // The text is written as it stands in this source, not through Gbk::encode(), so a rewritten
    // marker would differ in its bytes even apart from the time.
    writeFile(folder->file("data/UpdateOK.ini"), "更新时间：older");
    // Called with a new version, to show that even then an existing marker is left alone.
    UpdateFiles::saveUpdateState(QStringLiteral("8"));
    EXPECT_EQ(readFile(folder->file("data/UpdateOK.ini")), QByteArray("更新时间：older"));
}

TEST_F(InstallTest, TheInstalledVersion) {
    struct Case {
        QByteArray file;
        const char* version;
    };
    // The version is read from the third line. Seven digits are still accepted, eight are not, and
    // whatever gives no version is reported as "0" instead of an empty text.
    const Case cases[] = {
        {"", "0"},                                   // no file
        {"2026-03-10\r\n2026-02-01\r\n", "0"},       // two lines
        {"2026-03-10\r\n2026-02-01\r\n6\r\n", "6"},
        {"2026-03-10\r\n2026-02-01\r\n1234567\r\n", "1234567"},
        {"2026-03-10\r\n2026-02-01\r\n20260201\r\n", "0"},  // eight digits: a date, no version
    };
    for (const Case& c : cases) {
        QFile::remove(folder->file("data/otherset.ini"));
        if (!c.file.isEmpty()) writeFile(folder->file("data/otherset.ini"), c.file);
        EXPECT_EQ(UpdateFiles::installedVersion(), QString::fromLatin1(c.version)) << c.file.constData();
    }
    EXPECT_TRUE(UpdateFiles::isInstalled(0, QStringLiteral("0")));
    // Compared as numbers, so "06" counts as 6.
    EXPECT_TRUE(UpdateFiles::isInstalled(6, QStringLiteral("06")));
    EXPECT_FALSE(UpdateFiles::isInstalled(5, QStringLiteral("6")));  // an older one is offered too
    // Text that is no number does not match; taken as 0 it could be confused with the "0" that
    // stands for no version.
    EXPECT_FALSE(UpdateFiles::isInstalled(3, QStringLiteral("abc")));
}

}  // namespace
