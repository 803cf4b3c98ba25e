/*
 * Stands between a database client and its server as a TCP relay whose link can be broken on
 * demand. Each PgProxy listens on a loopback port and runs one thread, which copies bytes both
 * ways between every accepted client and the server connection opened for it. The test's thread
 * steers that loop through the atomics mode_ and refusing_, and the destructor ends it through the
 * wake_ pipe. The commit seam is shared by the whole process, so one relay at a time can hold it.
 */
#include "pgproxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "common/db.h"
#include "common/dbini.h"

namespace {
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        // send may take only part of the data, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would end the test program.
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

int connectTo(const QString& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            // Back to -1, so that the loop tries the next address and a closed descriptor is never
            // returned.
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}
}  // namespace

namespace {
PgProxy* g_proxy = nullptr;
const Db* g_db = nullptr;
void (*g_cut)(PgProxy&) = nullptr;
}  // namespace

std::unique_ptr<PgProxy> PgProxy::route(Db& db, const QString& dataFile) {
    const QString serverPort = DbIni::value(DbIni::kPort);
    auto proxy = std::make_unique<PgProxy>(DbIni::value(DbIni::kHost), serverPort.toInt());
    DbIni::setValue(DbIni::kPort, QString::number(proxy->port()));
    db.close();
    const bool opened = db.open(dataFile);
    // The server's own port goes back before the result is looked at, so a failed open does not
    // leave the ini pointing at a relay that is about to be destroyed.
    DbIni::setValue(DbIni::kPort, serverPort);
    if (!opened) return nullptr;
    return proxy;
}

void PgProxy::cutAtNextCommit(const Db& db, void (*cut)(PgProxy&)) {
    g_proxy = this;
    g_db = &db;
    g_cut = cut;
    // The lambda captures nothing; the relay, the database and the cut reach it through the
    // globals, and a second call replaces the first.
    Db::setCommitSeam([](const Db& d) {
        if (&d != g_db || !g_cut) return;
        const auto cut = g_cut;
        // Cleared before cut runs, so a commit made from inside cut does not start it again.
        g_cut = nullptr;
        cut(*g_proxy);
    });
}

void PgProxy::clearSeam() {
    Db::setCommitSeam(nullptr);
    g_cut = nullptr;
    g_proxy = nullptr;
    g_db = nullptr;
}

PgProxy::PgProxy(const QString& host, int port) : host_(host), serverPort_(port) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below reads back which it was.
    a.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 16);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    // Started last, as run() polls the listening socket and the pipe set up above.
    thread_ = std::thread([this] { run(); });
}

PgProxy::~PgProxy() {
    // A later commit must not call into a relay that is gone.
    if (g_proxy == this) clearSeam();
    const char c = 'x';
    if (::write(wake_[1], &c, 1) != 1) {
    }
    // The descriptors are closed only after the join, since the thread polls them until it leaves
    // its loop.
    thread_.join();
    ::close(listen_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void PgProxy::run() {
    struct Link {
        int client = -1, server = -1;
        bool cutOnAnswer = false;
    };
    std::vector<Link> links;
    std::vector<int> stranded;  // server links left open without a word, closed at the end
    const auto drop = [](Link& l) {
        if (l.client >= 0) ::close(l.client);
        if (l.server >= 0) ::close(l.server);
        l.client = l.server = -1;
    };
    char buf[65536];
    for (;;) {
        std::vector<pollfd> fds{{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (const Link& l : links) {
            fds.push_back({l.client, POLLIN, 0});
            fds.push_back({l.server, POLLIN, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) continue;
        if (fds[1].revents) break;
        if (fds[0].revents & POLLIN) {
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c >= 0) {
                const int s = refusing_ ? -1 : connectTo(host_, serverPort_);
                if (s < 0)
                    ::close(c);
                else
                    links.push_back({c, s});
            }
        }
        for (size_t i = 0; i < links.size(); ++i) {
            Link& l = links[i];
            const short fromClient = fds[2 + 2 * i].revents, fromServer = fds[3 + 2 * i].revents;
            if (l.client >= 0 && fromClient) {
                const ssize_t n = ::recv(l.client, buf, sizeof buf, 0);
                // Taken and reset in one step, so an order acts on a single read, from whichever
                // client sends first; a read that only reports a closed client uses it up too.
                const int mode = mode_.exchange(Relay);
                if (n <= 0 || mode == LoseStatement) {
                    drop(l);
                } else if (mode == Strand) {
                    ::close(l.client);
                    // The server's socket leaves the polled links but stays open, so the server
                    // sees neither data nor a close until the relay ends.
                    stranded.push_back(l.server);
                    l.client = l.server = -1;
                } else {
                    // Marked on this link alone: the answers of other connections still pass.
                    if (mode == LoseAnswer) l.cutOnAnswer = true;
                    if (!writeAll(l.server, buf, n)) drop(l);
                }
            }
            if (l.server >= 0 && fromServer) {
                const ssize_t n = ::recv(l.server, buf, sizeof buf, 0);
                // With cutOnAnswer set, the bytes just read show that the server has answered;
                // they are thrown away and both ends closed.
                if (n <= 0 || l.cutOnAnswer || !writeAll(l.client, buf, n)) drop(l);
            }
        }
        std::erase_if(links, [](const Link& l) { return l.client < 0; });
    }
    for (Link& l : links) drop(l);
    for (int s : stranded) ::close(s);
}
