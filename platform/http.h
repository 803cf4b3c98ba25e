#pragma once
// HTTP for the programs that talk to servers outside the shop (the update server, the SMS gateway,
// the online shop). Transfers are asynchronous; wait() spins a local event loop, so a window stays
// responsive while a caller goes on step by step. Each transfer has a read time-out: it is dropped
// when no byte arrives for that long. Failures carry a Chinese text for staff.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Http {

struct Result {
    bool ok = false;          // a 2xx answer arrived whole
    int status = 0;           // 0: no status line came back at all
    QString statusLine;       // "HTTP/1.1 404 Not Found"; empty when no status line came
    QByteArray body;          // the answer, unless it went to a file
    qint64 contentLength = -1;  // as the server announced it; -1 when it did not
    qint64 received = 0;      // bytes of the body received
    bool timedOut = false;
    bool aborted = false;
    QString error;            // for staff; empty when ok
};

enum class Encoding { Utf8, Gbk };
using Fields = QList<QPair<QString, QString>>;

// "a=1&b=%C4%E3": the fields in the given order, each value in the given encoding.
QByteArray formBody(const Fields& fields, Encoding encoding);

class Transfer : public QObject {
    Q_OBJECT
public:
    ~Transfer() override;
    bool isFinished() const { return finished_; }
    const Result& result() const { return result_; }
    // Waits for the end, handling the program's events meanwhile.
    const Result& wait();
    // Drops the connection; the transfer ends as aborted.
    void abort();

signals:
    void progress(qint64 received, qint64 total);
    void finished();

private:
    friend class Client;
    Transfer(QNetworkReply* reply, int readTimeoutMs, const QString& toFile, QObject* parent);
    void onReadyRead();
    void onFinished();
    void finish();

    QNetworkReply* reply_ = nullptr;
    QTimer* idle_ = nullptr;
    std::unique_ptr<QFile> file_;
    QString fileError_;
    Result result_;
    bool finished_ = false;
};

class Client : public QObject {
    Q_OBJECT
public:
    explicit Client(QObject* parent = nullptr);
    ~Client() override;
    // GET, redirects followed. With toFile the body is written there (the file is replaced)
    // instead of being kept in the result.
    Transfer* get(const QUrl& url, int readTimeoutMs, const QString& toFile = {});
    // HEAD: the result's contentLength is what the server announces for the address.
    Transfer* head(const QUrl& url, int readTimeoutMs);
    // POST of an HTML form.
    Transfer* postForm(const QUrl& url, const Fields& fields, Encoding encoding, int readTimeoutMs);
    // POST of a body the caller encoded itself (a server that wants its own form spelling).
    Transfer* post(const QUrl& url, const QByteArray& body, const QByteArray& contentType, int readTimeoutMs);

private:
    Transfer* start(QNetworkReply* reply, int readTimeoutMs, const QString& toFile);
    QNetworkAccessManager* nam_;
};

// HEAD then the announced length; 0 when the request fails or announces none.
qint64 contentLength(const QUrl& url, int readTimeoutMs);

}  // namespace Http
