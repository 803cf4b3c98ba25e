#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the programs' HTTP clients: fixed answers
// per path, and the ways real servers fail (no answer at all, an answer cut off half-way, a stall).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

class QTcpServer;
class QTcpSocket;

class TestHttpServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        enum class Mode {
            Normal,
            NoStatusLine,  // the connection is closed before a byte is written
            CutOff,        // the whole length is announced, half the body sent, the connection closed
            Stall,         // the head and the first bytes are sent, then nothing more
            Drip,          // the body in small pieces, dripMs apart
        };
        Mode mode = Mode::Normal;
        qint64 announced = -1;  // Content-Length to announce; -1: the body's size
        int dripMs = 50;
    };
    struct Request {
        QByteArray method, path, body;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
    };

    TestHttpServer();
    ~TestHttpServer() override;
    QString base() const;  // "http://127.0.0.1:<port>"
    quint16 port() const;
    void route(const QByteArray& path, const Reply& reply) { routes_[path] = reply; }
    void redirect(const QByteArray& path, const QByteArray& to);
    const QList<Request>& requests() const { return requests_; }
    int count(const QByteArray& method, const QByteArray& path) const;
    // The fields of a form body in their order, decoded as a gateway decodes them.
    using Fields = QList<QPair<QString, QString>>;
    static Fields fieldsOf(const QByteArray& body);

private:
    void serve(QTcpSocket* s, const Request& r);
    QTcpServer* server_;
    QMap<QByteArray, Reply> routes_;
    QList<Request> requests_;
};
