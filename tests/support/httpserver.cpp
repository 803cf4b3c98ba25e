/*
 * Collects the bytes of each connection until a whole request is there, records it, and answers
 * from the table of routes. All of it runs on Qt signals, so the thread that owns the server must
 * keep its event loop turning while a client waits. Each reply announces that the connection
 * closes, and the reply's mode decides how much of the body follows and when the socket ends.
 */
#include "httpserver.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

TestHttpServer::TestHttpServer() : server_(new QTcpServer(this)) {
    // Port 0 lets the system pick a free port, which port() then reports.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_->nextPendingConnection()) {
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            // One buffer per connection, shared with the handler, because a request may arrive
            // over several readyRead signals.
            auto buffer = std::make_shared<QByteArray>();
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                *buffer += s->readAll();
                for (;;) {
                    const int end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    const QList<QByteArray> lines = buffer->left(end).split('\n');
                    Request r;
                    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                    r.method = first.value(0);
                    r.path = first.value(1);
                    for (int i = 1; i < lines.size(); ++i) {
                        const int colon = lines[i].indexOf(':');
                        if (colon > 0) r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
                    }
                    const int length = r.headers.value("content-length", "0").toInt();
                    // With the blank line found at 40 and a body of 10, the request needs 54
                    // bytes. Until then the buffer stays untouched and the next readyRead parses
                    // the head again.
                    if (buffer->size() < end + 4 + length) return;
                    r.body = buffer->mid(end + 4, length);
                    buffer->remove(0, end + 4 + length);
                    // Recorded before the answer, so requests that get a 404 or no reply at all
                    // are counted too.
                    requests_.append(r);
                    serve(s, r);
                }
            });
        }
    });
}

TestHttpServer::~TestHttpServer() = default;

quint16 TestHttpServer::port() const { return server_->serverPort(); }
QString TestHttpServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void TestHttpServer::redirect(const QByteArray& path, const QByteArray& to) {
    Reply r;
    r.status = 302;
    r.reason = "Found";
    r.headers.append({"Location", to});
    route(path, r);
}

int TestHttpServer::count(const QByteArray& method, const QByteArray& path) const {
    int n = 0;
    for (const Request& r : requests_) n += r.method == method && r.path == path;
    return n;
}

void TestHttpServer::serve(QTcpSocket* s, const Request& req) {
    Reply r;
    // The path is compared whole, with its query string: a route for /a does not answer /a?x=1.
    if (routes_.contains(req.path)) {
        r = routes_[req.path];
    } else {
        r.status = 404;
        r.reason = "Not Found";
        r.body = "not found";
    }
    if (r.mode == Reply::Mode::NoStatusLine) {
        s->abort();
        return;
    }
    const qint64 length = r.announced >= 0 ? r.announced : r.body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
    head += "\r\n";
    s->write(head);
    // A HEAD request gets the length the body would have, but no body, whatever the remaining
    // modes say.
    if (req.method == "HEAD") {
        s->disconnectFromHost();
        return;
    }
    switch (r.mode) {
    case Reply::Mode::Normal:
        s->write(r.body);
        s->disconnectFromHost();
        break;
    case Reply::Mode::CutOff:
        s->write(r.body.left(r.body.size() / 2));
        s->flush();
        s->disconnectFromHost();
        break;
    // The socket stays open here, so the client's own timeout has to end the wait.
    case Reply::Mode::Stall: s->write(r.body.left(16)); break;
    case Reply::Mode::Drip: {
        QPointer<QTcpSocket> sock(s);
        auto pos = std::make_shared<qint64>(0);
        // As a child of the socket, the timer goes when the socket is deleted. The first piece
        // leaves after one interval: 10000 bytes at 50 ms go out in three pieces, at about 50, 100
        // and 150 ms.
        auto* t = new QTimer(s);
        t->setInterval(r.dripMs);
        const QByteArray body = r.body;
        connect(t, &QTimer::timeout, s, [sock, pos, body, t] {
            if (!sock) return;
            sock->write(body.mid(*pos, 4096));
            *pos += 4096;
            if (*pos >= body.size()) {
                t->stop();
                sock->disconnectFromHost();
            }
        });
        t->start();
        break;
    }
    case Reply::Mode::NoStatusLine: break;
    }
}

TestHttpServer::Fields TestHttpServer::fieldsOf(const QByteArray& body) {
    Fields out;
    for (const QByteArray& part : body.split('&')) {
        const int eq = part.indexOf('=');
        QByteArray n = part.left(eq), v = part.mid(eq + 1);
        // Plus signs turn into spaces before the percent codes are decoded, so an encoded plus
        // survives: a+b%2Bc gives "a b+c".
        n.replace('+', ' ');
        v.replace('+', ' ');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(n)), QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}
