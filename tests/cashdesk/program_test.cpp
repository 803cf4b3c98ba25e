// The cash desk's program as the back office starts it: "doit", the user, the password on its input.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <functional>

#include "cash_fixture.h"
#include "platform/launcher.h"

namespace {

class CashProgramTest : public CashTest {
protected:
    void TearDown() override {
        if (pid > 0) ::kill(pid_t(pid), SIGKILL);
        CashTest::TearDown();
    }
    bool waitFor(const std::function<bool()>& done, int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (done()) return true;
            QThread::msleep(50);
        }
        return false;
    }
    qint64 pid = 0;
};

}  // namespace

TEST_F(CashProgramTest, StartedByTheBackOfficeItLogsInAndTheSessionEndSignsOff) {
    const QString program = folder->file(QStringLiteral("收银台"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(CASHDESK_PROGRAM), program));
    QFile(program).setPermissions(QFile(program).permissions() | QFileDevice::ExeOwner);
    ASSERT_TRUE(startProgram(program, {QStringLiteral("doit"), QStringLiteral("小王")}, "123\n", &pid));
    // Logged in without a prompt: the cashier is online and the first number is reserved.
    const auto reserved = [this] {
        return db().exists("select 1 from 销售记录表 where 操作员='小王' and 运费 is null");
    };
    ASSERT_TRUE(waitFor(reserved)) << "the cash desk did not log in";
    const QDateTime online = QDateTime::fromString(onlineTime(QStringLiteral("小王")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LT(qAbs(online.secsTo(QDateTime::currentDateTime())), 120);
    // The desktop session ends: the window closes without a question and signs the cashier off.
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !reserved(); })) << "the reserved number was not freed";
    ASSERT_TRUE(waitFor([&] {
        const QDateTime t = QDateTime::fromString(onlineTime(QStringLiteral("小王")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return t.isValid() && t.secsTo(QDateTime::currentDateTime()) > 12 * 3600;
    })) << onlineTime(QStringLiteral("小王")).toStdString();
}
