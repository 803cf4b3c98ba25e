/*
 * Runs HTTP requests as objects that report their own end. Client builds each request and wraps
 * the network reply in a Transfer, which gathers the body in memory or in a file while an idle
 * timer watches for silence. Timer, caller and file errors all stop a running transfer by aborting
 * the reply, after first noting the reason; onFinished() then turns those notes, the status and
 * the byte count into one Result. Callers either listen to the signals or block in wait().
 */
#include "platform/http.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include "platform/gbk.h"

namespace Http {

namespace {
// Reached only when no status of 200 or above came in; other failures are worded from the status
// line or as an incomplete download.
QString errorText(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("无法连接服务器");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器断开了连接");
    case QNetworkReply::TimeoutError: return QStringLiteral("服务器响应超时");
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("服务器跳转次数过多");
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("服务器跳转到了不安全的地址");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError: return QStringLiteral("地址格式不正确");
    default: return QStringLiteral("网络错误");
    }
}

QNetworkRequest request(const QUrl& url) {
    QNetworkRequest r(url);
    // Redirects are followed, but not from https down to http.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setMaximumRedirectsAllowed(10);
    // HTTP/1.1 only: the status line reads as the servers write it.
    r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return r;
}
}  // namespace

// Text is turned into bytes in the chosen encoding first and percent-encoded after, so 你 becomes
// %C4%E3 in GBK but %E4%BD%A0 in UTF-8. A space becomes %20, not a plus sign.
QByteArray formBody(const Fields& fields, Encoding encoding) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty()) out += '&';
        const QByteArray n = encoding == Encoding::Gbk ? Gbk::encode(name) : name.toUtf8();
        const QByteArray v = encoding == Encoding::Gbk ? Gbk::encode(value) : value.toUtf8();
        out += n.toPercentEncoding() + '=' + v.toPercentEncoding();
    }
    return out;
}

Transfer::Transfer(QNetworkReply* reply, int readTimeoutMs, const QString& toFile, QObject* parent)
    : QObject(parent), reply_(reply) {
    // The transfer owns the reply from here on, so deleting the transfer frees both.
    reply_->setParent(this);
    if (!toFile.isEmpty()) {
        file_ = std::make_unique<QFile>(toFile);
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) fileError_ = QStringLiteral("无法写入文件：") + toFile;
    }
    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    idle_->setInterval(readTimeoutMs);
    connect(idle_, &QTimer::timeout, this, [this] {
        // Set before abort(), because abort() can emit finished() at once and onFinished() must
        // already see the reason.
        result_.timedOut = true;
        if (reply_) reply_->abort();
    });
    idle_->start();
    // Starting a running timer restarts it, so headers, body data and upload progress each grant a
    // full new interval. The limit is on silence, not on the total duration.
    connect(reply_, &QNetworkReply::metaDataChanged, idle_, qOverload<>(&QTimer::start));
    connect(reply_, &QNetworkReply::readyRead, this, &Transfer::onReadyRead);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        idle_->start();
        emit progress(received, total);
    });
    connect(reply_, &QNetworkReply::uploadProgress, idle_, qOverload<>(&QTimer::start));
    connect(reply_, &QNetworkReply::finished, this, &Transfer::onFinished);
    // Put off to the event loop: the caller does not hold the transfer yet and could not have
    // connected to finished(). The reply as context cancels the call if it is destroyed first.
    if (!fileError_.isEmpty()) QTimer::singleShot(0, reply_, &QNetworkReply::abort);
}

Transfer::~Transfer() {
    if (reply_ && !finished_) {
        // Cut the connections first, or the abort would call onFinished() on an object that is
        // being destroyed.
        disconnect(reply_, nullptr, this, nullptr);
        reply_->abort();
    }
}

void Transfer::onReadyRead() {
    idle_->start();
    const QByteArray chunk = reply_->readAll();
    // Counted for file downloads too, since onFinished() compares this figure with the announced
    // length.
    result_.received += chunk.size();
    if (file_) {
        // A short write counts as a failure. The first error is kept, and later chunks are read
        // but no longer written.
        if (fileError_.isEmpty() && file_->write(chunk) != chunk.size()) {
            fileError_ = QStringLiteral("无法写入文件：") + file_->fileName();
            reply_->abort();
        }
    } else {
        result_.body += chunk;
    }
}

void Transfer::abort() {
    if (finished_) return;
    result_.aborted = true;
    if (reply_) reply_->abort();
}

void Transfer::onFinished() {
    idle_->stop();
    if (reply_->bytesAvailable() > 0) onReadyRead();
    const QVariant code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (code.isValid()) {
        result_.status = code.toInt();
        const QString reason = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result_.statusLine = QStringLiteral("HTTP/1.1 %1 %2").arg(result_.status).arg(reason).trimmed();
    }
    if (reply_->hasRawHeader("Content-Length")) {
        bool ok = false;
        const qint64 n = reply_->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        if (ok) result_.contentLength = n;
    }
    const QNetworkReply::NetworkError e = reply_->error();
    const bool isHead = reply_->operation() == QNetworkAccessManager::HeadOperation;
    // The order matters. A time-out and a file error also end in an abort, so they are tested
    // before the cancelled case, which would otherwise hide the real cause.
    if (result_.timedOut) {
        result_.error = QStringLiteral("服务器响应超时");
    } else if (!fileError_.isEmpty()) {
        result_.error = fileError_;
    } else if (result_.aborted || e == QNetworkReply::OperationCanceledError) {
        result_.aborted = true;
        result_.error = QStringLiteral("传输已取消");
    } else if (result_.status >= 300 || (e != QNetworkReply::NoError && result_.status >= 200)) {
        // The status is judged before the network error, because Qt reports a 404 as an error as
        // well and the server's own status line says more. A 2xx status together with an error
        // means the answer broke off after its headers.
        result_.error = result_.status >= 300 ? QStringLiteral("服务器返回：") + result_.statusLine
                                              : QStringLiteral("下载不完整");
    } else if (e != QNetworkReply::NoError) {
        result_.error = errorText(e);
    } else if (result_.status < 200) {
        result_.error = QStringLiteral("服务器没有回应");
    } else if (!isHead && result_.contentLength >= 0 && result_.received != result_.contentLength) {
        // With 1000 bytes announced and 900 received the answer is refused even though Qt saw no
        // error. HEAD is exempt: it announces a length but carries no body.
        result_.error = QStringLiteral("下载不完整");
    }
    result_.ok = result_.error.isEmpty();
    finish();
}

// Closes the file before the signal, so a listener can open it straight away, and sets finished_
// first, so that isFinished() is already true in the listener.
void Transfer::finish() {
    if (file_) {
        file_->flush();
        file_->close();
    }
    finished_ = true;
    emit finished();
}

// Returns at once when the transfer has already ended. The reference points into this object and
// is valid only as long as the transfer lives.
const Result& Transfer::wait() {
    if (!finished_) {
        QEventLoop loop;
        connect(this, &Transfer::finished, &loop, &QEventLoop::quit);
        if (!finished_) loop.exec();
    }
    return result_;
}

Client::Client(QObject* parent) : QObject(parent), nam_(new QNetworkAccessManager(this)) {
    nam_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

Client::~Client() = default;

// The client is the parent, so transfers die with it at the latest; a long-lived client keeps
// finished ones until somebody deletes them.
Transfer* Client::start(QNetworkReply* reply, int readTimeoutMs, const QString& toFile) {
    return new Transfer(reply, readTimeoutMs, toFile, this);
}

Transfer* Client::get(const QUrl& url, int readTimeoutMs, const QString& toFile) {
    return start(nam_->get(request(url)), readTimeoutMs, toFile);
}

Transfer* Client::head(const QUrl& url, int readTimeoutMs) {
    return start(nam_->head(request(url)), readTimeoutMs, {});
}

Transfer* Client::postForm(const QUrl& url, const Fields& fields, Encoding encoding, int readTimeoutMs) {
    QNetworkRequest r = request(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader,
                encoding == Encoding::Gbk ? QByteArray("application/x-www-form-urlencoded; charset=GBK")
                                          : QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    return start(nam_->post(r, formBody(fields, encoding)), readTimeoutMs, {});
}

Transfer* Client::post(const QUrl& url, const QByteArray& body, const QByteArray& contentType, int readTimeoutMs) {
    QNetworkRequest r = request(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return start(nam_->post(r, body), readTimeoutMs, {});
}

qint64 contentLength(const QUrl& url, int readTimeoutMs) {
    // The local client owns the transfer, so the result must be read before this function returns.
    // An announced length of 0 looks the same to the caller as a failure.
    Client c;
    Transfer* t = c.head(url, readTimeoutMs);
    const Result& r = t->wait();
    return r.ok && r.contentLength > 0 ? r.contentLength : 0;
}

}  // namespace Http
