#pragma once
// A TCP relay between a program's connection and the test server, that can cut the link at the
// moment a test chooses: the network or the server going away in the middle of a save.
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

class Db;

class PgProxy {
public:
    // Listens on a free port of 127.0.0.1 and relays every connection to host:port.
    PgProxy(const QString& host, int port);
    ~PgProxy();
    int port() const { return port_; }

    // The next statement reaches the server, its answer never comes back: both links are closed
    // once the server answers (a COMMIT that landed and whose answer was lost).
    void loseNextAnswer() { mode_ = LoseAnswer; }
    // The next statement never reaches the server, which sees its client go.
    void loseNextStatement() { mode_ = LoseStatement; }
    // The next statement never reaches the server, and the server's link stays open without a
    // word: a computer whose network went while its session held a transaction.
    void strandNextStatement() { mode_ = Strand; }
    // New connections are closed at once, as by a server that is down.
    void setRefusing(bool refusing) { refusing_ = refusing; }

    // Opens db again on the server data/db.ini names, through a new relay; data/db.ini keeps the
    // server's own port, so every other connection goes straight.
    static std::unique_ptr<PgProxy> route(Db& db, const QString& dataFile);
    // At db's next COMMIT (just before it is sent), cut runs on this relay. Once.
    void cutAtNextCommit(const Db& db, void (*cut)(PgProxy&));
    // Removes the seam cutAtNextCommit installed.
    static void clearSeam();

private:
    enum Mode { Relay, LoseAnswer, LoseStatement, Strand };
    void run();
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    QString host_;
    int serverPort_ = 0;
    std::atomic<int> mode_{Relay};
    std::atomic<bool> refusing_{false};
    std::thread thread_;
};
