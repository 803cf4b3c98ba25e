// The Renwold program itself, started as the back office starts it: unattended, it ends by itself
// when there is nothing to install.
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "updaterfixture.h"

using namespace UpdaterTest;

namespace {

// exitCode means something only when finished is true; after a timeout the program was still
// running.
struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
};

// Runs the program in the folder and serves the test's server meanwhile.
ProgramRun runProgram(const QString& folder, const QStringList& args, int timeoutMs) {
    const QString program = folder + "/Renwold";
    QFile::remove(program);
    // QFile::copy never overwrites, so the copy left by the previous run in the same folder has to
    // be removed first.
    EXPECT_TRUE(QFile::copy(QStringLiteral(RENWOLD_PROGRAM), program));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    QEventLoop loop;
    // Connected before the start, so a quick exit cannot be missed. An event loop is used because
    // a blocking wait would keep this thread from answering requests.
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    p.start(program, args);
    loop.exec();
    ProgramRun r;
    r.finished = p.state() == QProcess::NotRunning;
    r.exitCode = p.exitCode();
    if (!r.finished) {
        // The result is already recorded, so a killed run still counts as unfinished. Waiting here
        // makes sure the process is gone before its file is replaced.
        p.kill();
        p.waitForFinished();
    }
    return r;
}

TEST(RenwoldProgram, UnattendedItEndsByItselfWhenNothingIsToBeDone) {
    ProgramFolder folder;
    TestHttpServer server;
    folder.write("data/otherset.ini", "2026-03-10\r\n2026-02-01\r\n6\r\n");
    folder.write("data/db.ini", "[update]\nServer=" + server.base().toUtf8() + "\n");
    struct Case {
        const char* what;
        int status;
        QByteArray manifest;
    };
    // The folder holds version 6: the first manifest offers the same number, the last offers 7 but
    // has no address line to download from.
    const Case cases[] = {
        {"up to date", 200, "6\r\nhttp://127.0.0.1:1/pkg/update.pkg\r\n"},
        {"server down for maintenance", 404, ""},
        {"a manifest of one line", 200, "7\r\n"},
    };
    for (const Case& c : cases) {
        TestHttpServer::Reply r;
        r.status = c.status;
        r.reason = c.status == 200 ? "OK" : "Not Found";
        r.body = c.manifest;
        server.route("/soft/dor_velmar_kel.txt", r);
        // The count carries over from case to case, so each run is measured against its own start:
        // exactly one request, without a retry after the 404.
        const int before = server.count("GET", "/soft/dor_velmar_kel.txt");
        const ProgramRun run = runProgram(folder.path(), {"doit"}, 20000);
        EXPECT_TRUE(run.finished) << c.what;
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_EQ(server.count("GET", "/soft/dor_velmar_kel.txt"), before + 1) << c.what;
    }
    // Checked after all three runs, so none of them may have touched the version file.
    EXPECT_EQ(readFile(folder.file("data/otherset.ini")), QByteArray("2026-03-10\r\n2026-02-01\r\n6\r\n"));
    EXPECT_FALSE(QFileInfo::exists(folder.file("data/UpdateOK.ini")));
}

}  // namespace
