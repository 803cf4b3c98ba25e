/*
 * Drives the updater window Tform1 from check to install, against a local TestHttpServer and a
 * throwaway program folder whose programs stand at version 6. A typical test publishes a manifest,
 * builds a form with newForm, calls Button11Click to check and FlatButton1Click to download and
 * install, then looks at labels, files, request counts and the ended signal. The manifest has CRLF
 * lines: version, package address and an optional mirror address. Unattended forms go on to the
 * download by themselves and end without the user, so several tests run both ways.
 */
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include "platform/gbk.h"
#include "updater/form1.h"
#include "updaterfixture.h"

using namespace UpdaterTest;

namespace {

const QByteArray kManifest = "/soft/dor_velmar_kel.txt";

class WindowTest : public UpdaterFolderTest {
protected:
    // The base fixture comes first because it supplies the folder, and the server must exist
    // before db.ini is written, since the file holds its address.
    void SetUp() override {
        UpdaterFolderTest::SetUp();
        server = std::make_unique<TestHttpServer>();
        writeFile(folder->file("data/db.ini"), "[update]\nServer=" + server->base().toUtf8() + "/\n");
    }
    // Runs in reverse of SetUp: the forms go before the server they talk to, and both before the
    // base fixture is taken down.
    void TearDown() override {
        forms.clear();
        server.reset();
        UpdaterFolderTest::TearDown();
    }
    // Builds a started form whose check does not begin by itself: CheckTimer is stopped, so the
    // test decides when Button11Click runs. Earlier forms stay alive in the vector until TearDown,
    // and because it holds pointers, a returned reference stays valid when more forms are added.
    Updater::Tform1& newForm(bool unattended = false) {
        forms.push_back(std::make_unique<Updater::Tform1>());
        Updater::Tform1& f = *forms.back();
        f.installOptions().pollLimitMs = 1500;
        f.FormShow();
        if (unattended) f.CheckAutoMode({"Renwold", "doit"});
        f.CheckTimer->stop();
        // The spy is replaced for each form, so ended->count() speaks of the newest form alone and
        // starts at 0 in every round of a loop.
        ended = std::make_unique<QSignalSpy>(&f, &Updater::Tform1::ended);
        return f;
    }
    // Routes the text at the one manifest path; a later call replaces what the next check will
    // read.
    void manifest(const QByteArray& text) {
        TestHttpServer::Reply r;
        r.body = text;
        server->route(kManifest, r);
    }
    // The release of version 7 made with the maker's tool, served at path and path + ".sig".
    void serveRelease(const QByteArray& path) {
        // The packed files live only as long as this directory, so their bytes are copied into the
        // replies before the helper returns. A failed ASSERT here leaves the helper, not the test
        // that called it.
        QTemporaryDir dir;
        ASSERT_TRUE(pack(release(Package::programFiles(), 40000), key.privatePem, dir.filePath("p.pkg")));
        TestHttpServer::Reply p, s;
        p.body = readFile(dir.filePath("p.pkg"));
        s.body = readFile(dir.filePath("p.pkg.sig"));
        server->route(path, p);
        server->route(path + ".sig", s);
    }
    QByteArray url(const QByteArray& path) const { return server->base().toUtf8() + path; }
    // Proves that nothing was installed: every program file still has its version 6 bytes, and the
    // UpdateOK.ini that a finished install leaves is absent.
    void expectOldPrograms(const char* what) {
        for (const QString& p : Package::programFiles())
            EXPECT_EQ(readFile(folder->file(p)), programBytes(p, "6")) << what << " " << p.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder->file("data/UpdateOK.ini"))) << what;
    }

    std::unique_ptr<TestHttpServer> server;
    std::vector<std::unique_ptr<Updater::Tform1>> forms;
    std::unique_ptr<QSignalSpy> ended;
};

// Looks at the form before any check has run: the label already speaks of checking, the default
// address is selected and the start button is disabled until a version is offered.
TEST_F(WindowTest, StartsAsThePartSaysAndPaints) {
    Updater::Tform1& f = newForm();
    f.show();
    EXPECT_FALSE(f.grab().isNull());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("a1"));
    EXPECT_EQ(f.Label2->text(), QStringLiteral("正在检测更新..."));
    EXPECT_EQ(f.Label3->text(), QStringLiteral("速度:0KB"));
    EXPECT_TRUE(f.RadioDefault->isChecked());
    EXPECT_FALSE(f.FlatButton1->isEnabled());
    EXPECT_EQ(f.FlatButton1->text(), QStringLiteral("开始更新文件(&B)"));
    EXPECT_EQ(f.Button3->text(), QStringLiteral("关闭(&C)"));
    EXPECT_EQ(f.mainName(), QStringLiteral("Storvane"));
    EXPECT_TRUE(QFileInfo(folder->file("update")).isDir());
    EXPECT_FALSE(f.unattended());
}

// The installed version is the third line of otherset.ini, and the check asks whether it differs
// from the manifest's, not whether it is lower. With 6 installed, both 7 and 5 are offered. An
// eight-digit third line such as 20260310 counts as 0, so remote 0 is no update while remote 3 is.
TEST_F(WindowTest, AnyOtherVersionIsOfferedTheSameOneIsNot) {
    struct Case {
        QByteArray otherset;
        QByteArray remote;
        bool offered;
    };
    const Case cases[] = {
        {"d\r\nd\r\n6\r\n", "6", false},
        {"d\r\nd\r\n6\r\n", "7", true},
        {"d\r\nd\r\n6\r\n", "5", true},           // older counts as an update too
        {"d\r\nd\r\n20260310\r\n", "0", false},  // eight digits: installed 0
        {"d\r\nd\r\n20260310\r\n", "3", true},
    };
    for (const Case& c : cases) {
        writeFile(folder->file("data/otherset.ini"), c.otherset);
        const QByteArray text = c.remote + "\r\n" + url("/pkg/update.pkg") + "\r\n";
        manifest(text);
        Updater::Tform1& f = newForm();
        f.Button11Click();
        EXPECT_EQ(f.FlatButton1->isEnabled(), c.offered) << c.remote.constData();
        EXPECT_EQ(f.Label2->text(), c.offered ? QStringLiteral("请点击[开始更新文件]按钮.") : QStringLiteral("最新版本，无需更新。"))
            << c.remote.constData();
        // The manifest is kept in the update folder byte for byte, under a name of its own that
        // differs from the one on the server.
        EXPECT_EQ(readFile(folder->file("update/amb_velmar_kel.txt")), text);
        EXPECT_EQ(ended->count(), 0);  // the window stays for the user
    }
    // Over all five rounds the check alone asks for the manifest only; the package is neither
    // probed nor fetched until the user starts the update.
    EXPECT_EQ(server->count("HEAD", "/pkg/update.pkg") + server->count("GET", "/pkg/update.pkg"), 0);
}

// Manifest and folder both say 6, so an unattended run has nothing to do: it ends exactly once,
// stays hidden and never probes the package.
TEST_F(WindowTest, UnattendedAndUpToDateTheProgramEnds) {
    manifest("6\r\n" + url("/pkg/update.pkg") + "\r\n");
    Updater::Tform1& f = newForm(true);
    EXPECT_TRUE(f.unattended());
    f.Button11Click();
    EXPECT_EQ(ended->count(), 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(server->count("HEAD", "/pkg/update.pkg"), 0);
}

// Each kind of unreadable manifest has its own message: 404 reads as maintenance, a reply without
// a status line as a busy server, any other status such as 500 is shown as the server sent it, and
// the last three rows are well-delivered texts of the wrong form. An attended window stays open
// with the message, an unattended one ends.
TEST_F(WindowTest, AManifestThatCannotBeReadEndsTheCheck) {
    struct Case {
        const char* what;
        // A function and not a ready reply, because all rows share the one manifest route: it has
        // to be set when the row's turn comes, or the last row would win for all.
        std::function<void()> serve;
        const char* message;
    };
    const Case cases[] = {
        {"404", [&] { server->route(kManifest, {404, "Not Found", "gone", {}}); }, "服务器维护"},
        {"no status line", [&] {
             TestHttpServer::Reply r;
             r.mode = TestHttpServer::Reply::Mode::NoStatusLine;
             server->route(kManifest, r);
         }, "服务器忙,请稍后"},
        {"500", [&] { server->route(kManifest, {500, "Internal Server Error", "x", {}}); }, "HTTP/1.1 500 Internal Server Error"},
        {"one line", [&] { manifest("7\r\n"); }, "更新信息格式不正确，请稍后再试。"},
        {"no whole number", [&] { manifest("7.5\r\n" + url("/pkg/update.pkg") + "\r\n"); }, "更新信息格式不正确，请稍后再试。"},
        {"blank address", [&] { manifest("7\r\n \r\n"); }, "更新信息格式不正确，请稍后再试。"},
    };
    for (const Case& c : cases) {
        c.serve();
        for (bool unattended : {false, true}) {
            Updater::Tform1& f = newForm(unattended);
            f.Button11Click();
            EXPECT_EQ(f.Label2->text(), QString::fromUtf8(c.message)) << c.what;
            EXPECT_FALSE(f.FlatButton1->isEnabled()) << c.what;
            EXPECT_EQ(ended->count(), unattended ? 1 : 0) << c.what;
        }
    }
    // Failures are told in the label only; a message box would hold up an unattended run.
    EXPECT_TRUE(msg->texts().isEmpty());
    EXPECT_EQ(server->count("HEAD", "/pkg/update.pkg"), 0);
}

TEST_F(WindowTest, WithoutAServerSettingItSaysSo) {
    // SetUp has already written this file, so it is removed again before the form is made. The
    // last check of the test makes sure the updater does not create an empty one in its place.
    QFile::remove(folder->file("data/db.ini"));
    Updater::Tform1& f = newForm(true);
    f.Button11Click();
    EXPECT_TRUE(f.Label2->text().startsWith(QStringLiteral("没有设置更新服务器地址"))) << f.Label2->text().toStdString();
    EXPECT_EQ(ended->count(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder->file("data/db.ini")));
}

// The size floor is inclusive: the probe (HEAD) of 88887 bytes stops the update, 88888 lets the
// GET go ahead. With size 0 no route is set, so the probe itself fails and ends in the same busy
// message.
TEST_F(WindowTest, APackageUnder88888BytesIsNotDownloaded) {
    struct Case {
        int size;  // 0: the probe fails
        bool downloaded;
    };
    for (const Case& c : {Case{88887, false}, Case{88888, true}, Case{0, false}}) {
        // A path for each size keeps the request counts of the three rounds apart.
        const QByteArray path = "/pkg/" + QByteArray::number(c.size) + ".pkg";
        if (c.size) {
            TestHttpServer::Reply p, s;
            p.body = QByteArray(c.size, 'p');
            // Sixty-four bytes is the length of an Ed25519 signature, so the refusal comes from
            // the verification and not from a missing signature file.
            s.body = QByteArray(64, 's');
            server->route(path, p);
            server->route(path + ".sig", s);
        }
        manifest("7\r\n" + url(path) + "\r\n");
        Updater::Tform1& f = newForm();
        f.Button11Click();
        f.FlatButton1Click();
        EXPECT_EQ(server->count("HEAD", path), 1) << c.size;
        EXPECT_EQ(server->count("GET", path), c.downloaded ? 1 : 0) << c.size;
        if (c.downloaded) {
            // Taken, then refused by the signature check: not the maker's.
            EXPECT_TRUE(f.installRan());
            EXPECT_EQ(f.Label2->text(), QStringLiteral("出错：更新包未通过校验，不是原厂发布的文件，没有安装。"));
        } else {
            EXPECT_FALSE(f.installRan());
            EXPECT_EQ(f.Label2->text(), QStringLiteral("服务器忙,请稍后")) << c.size;
        }
        EXPECT_FALSE(f.FlatButton1->isEnabled()) << c.size;
    }
    expectOldPrograms("floor");
}

// The mirror is used only when it is chosen and the manifest names one; with no third line, or a
// blank one, the choice falls back to the first address. Both the probe and the download must go
// to the same place, so the unused address may see neither HEAD nor GET.
TEST_F(WindowTest, TheMirrorChoiceChangesTheProbedAndTheDownloadedAddress) {
    serveRelease("/a/update.pkg");
    serveRelease("/b/update.pkg");
    struct Case {
        QByteArray manifest;
        bool mirror;
        const char* used;
        const char* unused;
    };
    const Case cases[] = {
        {"7\r\n" + url("/a/update.pkg") + "\r\n" + url("/b/update.pkg") + "\r\n", true, "/b/update.pkg", "/a/update.pkg"},
        {"7\r\n" + url("/a/update.pkg") + "\r\n" + url("/b/update.pkg") + "\r\n", false, "/a/update.pkg", "/b/update.pkg"},
        {"7\r\n" + url("/a/update.pkg") + "\r\n", true, "/a/update.pkg", "/b/update.pkg"},            // two lines
        {"7\r\n" + url("/a/update.pkg") + "\r\n  \r\n", true, "/a/update.pkg", "/b/update.pkg"},      // a blank mirror
    };
    for (const Case& c : cases) {
        manifest(c.manifest);
        // The server counts over the whole test and /a/update.pkg is used in three of the four
        // rows, so each row compares with the counts taken before it.
        const int usedBefore = server->count("GET", c.used), unusedHead = server->count("HEAD", c.unused),
                  unusedGet = server->count("GET", c.unused);
        Updater::Tform1& f = newForm();
        f.Button11Click();
        f.RadioMirror->setChecked(c.mirror);
        // The slot is called directly, which works even with the button disabled. That matters
        // from the second row on: the first install has brought the folder to 7, the same version
        // the manifest offers.
        f.FlatButton1Click();
        EXPECT_EQ(f.lastInstall(), Install::Result::Done) << c.used;
        EXPECT_EQ(server->count("GET", c.used), usedBefore + 1) << c.used;
        EXPECT_EQ(server->count("HEAD", c.unused), unusedHead) << c.used;
        EXPECT_EQ(server->count("GET", c.unused), unusedGet) << c.used;
        EXPECT_EQ(server->count("GET", QByteArray(c.used) + ".sig"), server->count("GET", c.used));
    }
}

// Every row breaks one link of the chain from download to signature to signed version, and each
// must leave the old programs in place. The rows run attended and unattended, with the same
// message both times.
TEST_F(WindowTest, AFailedOrForgedDownloadInstallsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(pack(release(Package::programFiles(), 40000), key.privatePem, dir.filePath("p.pkg")));
    const QByteArray pkg = readFile(dir.filePath("p.pkg")), sig = readFile(dir.filePath("p.pkg.sig"));
    const Package::KeyPair stranger = Package::generateKeyPair();

    struct Case {
        const char* what;
        TestHttpServer::Reply package;
        TestHttpServer::Reply signature;
        bool sigServed;
        // Null where the wording depends on how the transfer broke; then only the error prefix is
        // compared.
        const char* message;
    };
    TestHttpServer::Reply cut;
    cut.body = pkg;
    cut.mode = TestHttpServer::Reply::Mode::CutOff;
    TestHttpServer::Reply whole;
    whole.body = pkg;
    TestHttpServer::Reply goodSig, forgedSig;
    goodSig.body = sig;
    // A correct signature over the right bytes, but by another key pair.
    forgedSig.body = Package::sign(pkg, stranger.privatePem);
    TestHttpServer::Reply altered = whole;
    // Flips a single bit and keeps the length, so only the signature can tell this package from
    // the real one.
    altered.body[5000] = altered.body[5000] ^ 0x20;
    // The maker's own older release, offered under the manifest's newer number.
    ASSERT_TRUE(pack(release(Package::programFiles(), 40000), key.privatePem, dir.filePath("old.pkg"), {}, "5"));
    TestHttpServer::Reply older, olderSig;
    older.body = readFile(dir.filePath("old.pkg"));
    olderSig.body = readFile(dir.filePath("old.pkg.sig"));
    // A package of the format before the version was signed into it.
    QList<Package::Entry> programs;
    for (const QString& p : Package::programFiles()) programs.append({p, programBytes(p, "7", 40000), true});
    TestHttpServer::Reply unversioned, unversionedSig;
    unversioned.body = Package::writeTar(programs);
    // Signed with the maker's real key, so the signature passes and the missing version is what
    // stops it.
    unversionedSig.body = Package::sign(unversioned.body, key.privatePem);
    const Case cases[] = {
        {"cut off half-way", cut, goodSig, true, nullptr},
        {"signed by someone else", whole, forgedSig, true, "出错：更新包未通过校验，不是原厂发布的文件，没有安装。"},
        {"altered on the way", altered, goodSig, true, "出错：更新包未通过校验，不是原厂发布的文件，没有安装。"},
        {"no signature", whole, goodSig, false, "出错：更新包的签名文件下载失败，没有安装。"},
        {"an older release offered as 7", older, olderSig, true, "出错：更新包的版本（5）与服务器提供的版本（7）不符，没有安装。"},
        {"no signed version", unversioned, unversionedSig, true, "出错：更新包没有带签名的版本号，是旧格式的更新包，没有安装。"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh path for each row, so the row without a signature cannot pick up one routed for
        // an earlier row.
        const QByteArray path = "/c" + QByteArray::number(++n) + "/update.pkg";
        server->route(path, c.package);
        if (c.sigServed) server->route(path + ".sig", c.signature);
        manifest("7\r\n" + url(path) + "\r\n");
        for (bool unattended : {false, true}) {
            Updater::Tform1& f = newForm(unattended);
            f.Button11Click();  // unattended, the download follows by itself
            if (!unattended) f.FlatButton1Click();
            if (c.message) EXPECT_EQ(f.Label2->text(), QString::fromUtf8(c.message)) << c.what;
            else EXPECT_TRUE(f.Label2->text().startsWith(QStringLiteral("出错："))) << c.what << f.Label2->text().toStdString();
            EXPECT_NE(f.lastInstall(), Install::Result::Done) << c.what;
            EXPECT_EQ(ended->count(), unattended ? 1 : 0) << c.what;
            expectOldPrograms(c.what);
            // Nothing unpacked may be left in the update folder either, where a later run could
            // find it.
            for (const QString& p : Package::programFiles())
                EXPECT_FALSE(QFileInfo::exists(folder->file("update/" + p))) << c.what;
        }
    }
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join("|").toStdString();
}

// The whole attended path. The button is pressed with click(), which does nothing on a disabled
// button, so the ASSERT before it has to hold first.
TEST_F(WindowTest, TheUserFindsANewerVersionAndInstallsIt) {
    serveRelease("/pkg/update.pkg");
    manifest("7\r\n" + url("/pkg/update.pkg") + "\r\n");
    Updater::Tform1& f = newForm();
    f.show();
    f.Button11Click();
    ASSERT_TRUE(f.FlatButton1->isEnabled());
    f.FlatButton1->click();
    EXPECT_EQ(f.lastInstall(), Install::Result::Done);
    EXPECT_EQ(f.FlatGauge1->value(), f.FlatGauge1->maximum());
    EXPECT_EQ(f.Label2->text(), QStringLiteral("文件更新完成，请打开软件。"));
    EXPECT_EQ(msg->texts(), QStringList{QStringLiteral("更新完成，请打开软件。")});
    EXPECT_EQ(ended->count(), 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(readFile(folder->file("收银台")), programBytes("收银台", "7", 40000));
    // The third line now says 7, the value the next check compares with the manifest, so the same
    // release is not offered again.
    EXPECT_EQ(readFile(folder->file("data/otherset.ini")), QByteArray("2026-03-10\r\n2026-02-01\r\n7\r\n"));
    EXPECT_TRUE(QFileInfo::exists(folder->file("data/UpdateOK.ini")));
}

TEST_F(WindowTest, UnattendedTheWholeRunHappensWithoutTheWindow) {
    serveRelease("/pkg/update.pkg");
    manifest("7\r\n" + url("/pkg/update.pkg") + "\r\n");
    // newForm is not used here because it stops CheckTimer, and this test needs the check to start
    // on its own.
    forms.push_back(std::make_unique<Updater::Tform1>());
    Updater::Tform1& f = *forms.back();
    QSignalSpy done(&f, &Updater::Tform1::ended);
    bool everVisible = false;
    // Samples the window's visibility each time a message is open, since the checks after the run
    // would miss a window that was shown and hidden again.
    msg->setWhileOpen([&](const ScriptedMsg::Shown&) { everVisible = everVisible || f.isVisible(); });
    f.FormShow();
    f.CheckAutoMode({"Renwold", "doit"});
    ASSERT_TRUE(done.wait(20000));  // the check starts by itself 200 ms after the start
    EXPECT_FALSE(everVisible);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(msg->texts(), (QStringList{QStringLiteral("软件更新完毕,确定后重新启动软件,请先保存操作。"),
                                         QStringLiteral("更新完成，请打开软件。")}));
    EXPECT_EQ(readFile(folder->file("Storvane")), programBytes("Storvane", "7", 40000));
    // The updater's own file Renwold keeps its version 6 bytes while the programs move to 7.
    EXPECT_EQ(readFile(folder->file("Renwold")), programBytes("Renwold", "6"));
}

// At this drip rate 400000 bytes take about four seconds, so a close after 300 ms falls inside the
// download. The gauge must then stand between nothing and the whole, and the signature, fetched
// after the package, is never asked for.
TEST_F(WindowTest, ClosingTheWindowDuringTheDownloadStopsIt) {
    TestHttpServer::Reply slow;
    slow.body = QByteArray(400000, 'd');
    slow.mode = TestHttpServer::Reply::Mode::Drip;
    slow.dripMs = 40;
    server->route("/pkg/slow.pkg", slow);
    server->route("/pkg/slow.pkg.sig", {200, "OK", QByteArray(64, 's'), {}});
    manifest("7\r\n" + url("/pkg/slow.pkg") + "\r\n");
    Updater::Tform1& f = newForm();
    f.show();
    f.Button11Click();
    // Armed before the download starts, because FlatButton1Click returns only when the download is
    // over and handles events meanwhile.
    QTimer::singleShot(300, &f, [&f] { f.Button3->click(); });
    f.FlatButton1Click();
    EXPECT_FALSE(f.installRan());
    EXPECT_GT(f.FlatGauge1->value(), 0);
    EXPECT_LT(f.FlatGauge1->value(), 400000);
    EXPECT_EQ(ended->count(), 1);
    EXPECT_EQ(server->count("GET", "/pkg/slow.pkg.sig"), 0);
    expectOldPrograms("closed");
}

}  // namespace

namespace {

// Dripping 250000 bytes takes about two and a half seconds, which gives the speed timer time to
// fire while data arrives. Every text it shows must be well formed, and at least one must be above
// zero, because the initial 0KB would pass the format check too.
TEST_F(WindowTest, TheSpeedLineShowsTheKilobytesOfTheLastSecond) {
    TestHttpServer::Reply slow;
    slow.body = QByteArray(250000, 'd');
    slow.mode = TestHttpServer::Reply::Mode::Drip;
    slow.dripMs = 40;  // about 100 KB a second
    server->route("/pkg/slow.pkg", slow);
    server->route("/pkg/slow.pkg.sig", {200, "OK", QByteArray(64, 's'), {}});
    manifest("7\r\n" + url("/pkg/slow.pkg") + "\r\n");
    Updater::Tform1& f = newForm();
    f.Button11Click();
    QStringList seen;
    // Slots run in the order they were connected, so a handler the form connected earlier has
    // already set the label when it is read here.
    QObject::connect(f.Timer1, &QTimer::timeout, &f, [&] { seen << f.Label3->text(); });
    f.FlatButton1Click();
    ASSERT_FALSE(seen.isEmpty());
    bool moving = false;
    for (const QString& s : seen) {
        ASSERT_TRUE(s.startsWith(QStringLiteral("速度:")) && s.endsWith(QStringLiteral("KB"))) << s.toStdString();
        // Cuts off three characters in front and two behind: "速度:97KB" has 7, so mid(3, 2) gives
        // "97".
        const int kb = s.mid(3, s.size() - 5).toInt();
        EXPECT_LE(kb, 250) << s.toStdString();  // never more than the whole package
        moving = moving || kb > 0;
    }
    EXPECT_TRUE(moving) << seen.join("|").toStdString();
}

}  // namespace
