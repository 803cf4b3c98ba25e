/*
 * Runs the HTTP client against a local TestHttpServer whose routes answer normally or misbehave on
 * purpose: cut off, stalled, dripping or without a status line. Each test sets up its routes,
 * starts a transfer and blocks in wait(), which keeps events running and returns the Result to
 * check. The server's record of requests shows what was really sent.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "httpserver.h"
#include "platform/http.h"

namespace {

Http::Result fetch(Http::Transfer* t) { return t->wait(); }

TEST(Http, GetFollowsRedirectsToTheBody) {
    TestHttpServer server;
    TestHttpServer::Reply page;
    page.body = "manifest";
    server.route("/b", page);
    server.redirect("/a", "/b");
    Http::Client c;
    const Http::Result r = fetch(c.get(QUrl(server.base() + "/a"), 2000));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("manifest"));
    EXPECT_EQ(server.count("GET", "/a"), 1);
    EXPECT_EQ(server.count("GET", "/b"), 1);
}

TEST(Http, HeadReportsTheAnnouncedLengthWithoutTheBody) {
    TestHttpServer server;
    TestHttpServer::Reply pkg;
    pkg.body = QByteArray(1000, 'x');
    // Differs from the 1000-byte body on purpose, so 88888 can only come from the announced length
    // and not from counting bytes.
    pkg.announced = 88888;
    server.route("/pkg", pkg);
    EXPECT_EQ(Http::contentLength(QUrl(server.base() + "/pkg"), 2000), 88888);
    EXPECT_EQ(server.count("HEAD", "/pkg"), 1);
    EXPECT_EQ(server.count("GET", "/pkg"), 0);
    // A failed probe reads as 0.
    EXPECT_EQ(Http::contentLength(QUrl(server.base() + "/missing"), 2000), 0);
}

TEST(Http, FailuresCarryTheStatusLineAndAText) {
    TestHttpServer server;
    TestHttpServer::Reply none;
    none.mode = TestHttpServer::Reply::Mode::NoStatusLine;
    server.route("/none", none);
    TestHttpServer::Reply busy;
    busy.status = 503;
    busy.reason = "Service Unavailable";
    server.route("/busy", busy);
    TestHttpServer::Reply cut;
    cut.body = QByteArray(20000, 'c');
    cut.mode = TestHttpServer::Reply::Mode::CutOff;
    server.route("/cut", cut);

    // What one failed request must report. A null error asks only for some text, whatever it says.
    // The cut-off reply shows why callers must test ok and not the status: its status is 200, yet
    // the transfer failed.
    struct Case {
        const char* path;
        int status;
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"/missing", 404, "HTTP/1.1 404 Not Found", "服务器返回：HTTP/1.1 404 Not Found"},
        {"/busy", 503, "HTTP/1.1 503 Service Unavailable", "服务器返回：HTTP/1.1 503 Service Unavailable"},
        {"/none", 0, "", nullptr},
        {"/cut", 200, "HTTP/1.1 200 OK", "下载不完整"},
    };
    // One client serves all the cases in turn, so a failure must not spoil the request after it.
    Http::Client c;
    for (const Case& k : cases) {
        const Http::Result r = fetch(c.get(QUrl(server.base() + k.path), 2000));
        EXPECT_FALSE(r.ok) << k.path;
        EXPECT_EQ(r.status, k.status) << k.path;
        EXPECT_EQ(r.statusLine, QString::fromUtf8(k.line)) << k.path;
        if (k.error) EXPECT_EQ(r.error, QString::fromUtf8(k.error)) << k.path;
        else EXPECT_FALSE(r.error.isEmpty()) << k.path;
    }
}

TEST(Http, NoServerAtThePortIsRefused) {
    quint16 port;
    {
        // Borrows a port that was free a moment ago. The server is destroyed at the closing brace,
        // so nothing listens there when the request is made.
        TestHttpServer gone;
        port = gone.port();
    }
    Http::Client c;
    const Http::Result r = fetch(c.get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), 2000));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, QStringLiteral("无法连接服务器"));
}

TEST(Http, AStalledTransferEndsAtTheReadTimeOutWhileEventsGoOn) {
    TestHttpServer server;
    TestHttpServer::Reply stall;
    stall.body = QByteArray(100000, 's');
    stall.mode = TestHttpServer::Reply::Mode::Stall;
    server.route("/stall", stall);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);
    Http::Client c;
    QElapsedTimer t;
    t.start();
    const Http::Result r = fetch(c.get(QUrl(server.base() + "/stall"), 300));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.error, QStringLiteral("服务器响应超时"));
    // The bounds are loose around the 300 ms time-out: a little early is accepted for coarse
    // timers, and 5 seconds leaves room for a slow machine.
    EXPECT_GE(t.elapsed(), 200);
    EXPECT_LT(t.elapsed(), 5000);
    // The timer fires only while an event loop runs in this thread. At 20 ms a tick, 300 ms allow
    // about 15, so more than 3 shows that wait() does not block events.
    EXPECT_GT(ticks, 3);  // the program kept handling its events
}

TEST(Http, ASlowButSteadyTransferIsNoTimeOut) {
    // The time-out is for silence, not for the whole transfer.
    TestHttpServer server;
    TestHttpServer::Reply drip;
    drip.body = QByteArray(40000, 'd');
    drip.mode = TestHttpServer::Reply::Mode::Drip;
    // Has to stay well below the 300 ms time-out given to get(), since the pause between pieces is
    // what must not trigger it.
    drip.dripMs = 60;
    server.route("/drip", drip);
    Http::Client c;
    const Http::Result r = fetch(c.get(QUrl(server.base() + "/drip"), 300));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.body.size(), 40000);
}

TEST(Http, DownloadToAFileReportsProgressUpToTheWhole) {
    TestHttpServer server;
    TestHttpServer::Reply drip;
    // The repeating alphabet makes lost or swapped pieces show up in the final comparison, which a
    // single repeated letter would not.
    for (int i = 0; i < 30000; ++i) drip.body += char('a' + i % 26);
    drip.mode = TestHttpServer::Reply::Mode::Drip;
    drip.dripMs = 30;
    server.route("/file", drip);
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(50000, 'o'));  // replaced, not added to
    }
    Http::Client c;
    Http::Transfer* t = c.get(QUrl(server.base() + "/file"), 2000, path);
    QList<qint64> seen;
    // Connected before wait(), because the progress signals arrive while it runs the events.
    QObject::connect(t, &Http::Transfer::progress, [&seen](qint64 received, qint64) { seen << received; });
    const Http::Result r = t->wait();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // With a path given, the data goes to the file and body stays empty; received still tells the
    // size.
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_EQ(r.received, 30000);
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.last(), 30000);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old file was 20000 bytes longer, so writing over it without truncating would leave a
    // tail of 'o' and fail here.
    EXPECT_EQ(f.readAll(), drip.body);
}

TEST(Http, AbortEndsTheTransfer) {
    TestHttpServer server;
    TestHttpServer::Reply drip;
    drip.body = QByteArray(400000, 'd');
    drip.mode = TestHttpServer::Reply::Mode::Drip;
    server.route("/big", drip);
    Http::Client c;
    Http::Transfer* t = c.get(QUrl(server.base() + "/big"), 2000);
    QObject::connect(t, &Http::Transfer::progress, t, [t](qint64 received, qint64) {
        // abort() is called from inside the transfer's own signal, so it must cope with that. The
        // check on received waits until data has arrived, so the transfer is stopped midway and
        // not before it starts.
        if (received > 0) t->abort();
    });
    const Http::Result r = t->wait();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.aborted);
    EXPECT_LT(r.received, 400000);
}

TEST(Http, FormPostKeepsTheFieldOrderAndTheEncoding) {
    TestHttpServer server;
    TestHttpServer::Reply ok;
    ok.body = "0";
    server.route("/mm/", ok);
    // The names are not in alphabetical order, so a container that sorts its keys would send a
    // first and fail. The space and the & in the message test the escaping.
    const Http::Fields fields = {{"zh", "13800000000"}, {"msg", QStringLiteral("你好 A&B")}, {"a", "1"}};
    Http::Client c;
    ASSERT_TRUE(fetch(c.postForm(QUrl(server.base() + "/mm/"), fields, Http::Encoding::Gbk, 2000)).ok);
    ASSERT_TRUE(fetch(c.postForm(QUrl(server.base() + "/mm/"), fields, Http::Encoding::Utf8, 2000)).ok);
    ASSERT_EQ(server.requests().size(), 2);
    // 你 is C4E3 and 好 BAC3 in GBK, E4BDA0 and E5A5BD in UTF-8.
    EXPECT_EQ(server.requests()[0].method, QByteArray("POST"));
    // The & becomes %26, or the server would see a new field named B; the space is sent as %20,
    // not as +.
    EXPECT_EQ(server.requests()[0].body, QByteArray("zh=13800000000&msg=%C4%E3%BA%C3%20A%26B&a=1"));
    EXPECT_EQ(server.requests()[0].headers.value("content-type"), QByteArray("application/x-www-form-urlencoded; charset=GBK"));
    EXPECT_EQ(server.requests()[1].body, QByteArray("zh=13800000000&msg=%E4%BD%A0%E5%A5%BD%20A%26B&a=1"));
}

}  // namespace
