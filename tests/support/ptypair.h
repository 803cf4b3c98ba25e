#pragma once
// A pseudo-terminal pair standing in for a serial device or a printer port: the program opens the
// slave path, the test reads what reached the master.
#include <QByteArray>
#include <QString>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

struct Pty {
    int master = -1, slave = -1;
    QString path;
    Pty() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        path = QString::fromLocal8Bit(name);
    }
    ~Pty() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    bool ok() const { return master >= 0; }
    // Waits up to about two seconds for at least `atLeast` bytes.
    QByteArray read(int atLeast) const {
        QByteArray got;
        for (int i = 0; i < 200 && got.size() < atLeast; ++i) {
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) got.append(buf, int(n));
            else usleep(10000);
        }
        return got;
    }
};
