// The bulk SMS window against a local server playing the gateway.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest/QTest>

#include "backoffice/core/windowregistry.h"
#include "backoffice/partners/smsform.h"
#include "common/dbini.h"
#include "common/settings.h"
#include "httpserver.h"
#include "partners_fixture.h"
#include "platform/clock.h"
#include "platform/secret.h"

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The fields of a form body in their order, decoded as the gateway decodes them.
QList<QPair<QString, QString>> fieldsOf(const QByteArray& body) {
    QList<QPair<QString, QString>> out;
    for (const QByteArray& part : body.split('&')) {
        const int eq = part.indexOf('=');
        QByteArray n = part.left(eq), v = part.mid(eq + 1);
        n.replace('+', ' ');
        v.replace('+', ' ');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(n)), QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

TestHttpServer::Reply answer(const QByteArray& body) {
    TestHttpServer::Reply r;
    r.body = body;
    return r;
}

const char* kDigest = "e99a18c428cb38d5f260853678922e03";  // MD5 of "abc123"

}  // namespace

class SmsFormTest : public PartnersWindowTest {
protected:
    void SetUp() override {
        PartnersWindowTest::SetUp();
        Secret::setKeyFile(folder->file("key/secret.key"));
        gateway = std::make_unique<TestHttpServer>();
        DbIni::setValue(Sms::kGatewayKey, gateway->base());
        TSMSForm::setViewer([this](const QString& f) {
            opened << f;
            return true;
        });
        Clock::setNow(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    }
    void TearDown() override {
        destroySMSForm();
        TSMSForm::resetViewer();
        TSMSForm::setReadTimeoutMs(60000);
        Secret::setKeyFile({});
        gateway.reset();
        PartnersWindowTest::TearDown();
    }
    // The account as the window's own 保  存 stores it.
    void storeAccount(const QString& uid = "shop01", const QString& password = "abc123") {
        Settings::write(db(), "短信平台帐号", uid);
        Settings::write(db(), "短信平台密码", Secret::protect(password));
        Settings::write(db(), "短信平台手机", "13800138000,13900139000");
        Settings::write(db(), "短信平台内容", "周末会员八折");
    }
    TSMSForm& shown() {
        TSMSForm& w = SMSForm();
        w.show();
        w.grab();
        return w;
    }
    bool allLockableEnabled(TSMSForm& w) {
        for (QPushButton* b : {w.SaveButton, w.CreditButton, w.PasswordButton, w.RepliesButton, w.LogButton, w.SendButton})
            if (!b->isEnabled()) return false;
        return true;
    }
    bool noneLockableEnabled(TSMSForm& w) {
        for (QPushButton* b : {w.SaveButton, w.CreditButton, w.PasswordButton, w.RepliesButton, w.LogButton, w.SendButton})
            if (b->isEnabled()) return false;
        return true;
    }
    // Clicks and waits for the gateway's answer to be handled.
    void clickAndWait(TSMSForm& w, QPushButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        w.waitForReply();
    }

    std::unique_ptr<TestHttpServer> gateway;
    QStringList opened;
};

TEST_F(SmsFormTest, ShowReadsTheSettingsIntoTheBoxes) {
    storeAccount();
    TSMSForm& w = shown();
    EXPECT_EQ(w.windowTitle(), "短信群发管理");
    EXPECT_EQ(w.Heading->text(), " 短信群发管理");
    EXPECT_EQ(w.AccountEdit->text(), "shop01");
    EXPECT_EQ(w.PasswordEdit->text(), "abc123");
    EXPECT_EQ(w.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.MobileMemo->toPlainText(), "13800138000,13900139000");
    EXPECT_EQ(w.FlatMemo1->toPlainText(), "周末会员八折");
    EXPECT_EQ(w.ContentCount->text(), "6");
    EXPECT_TRUE(allLockableEnabled(w));
    EXPECT_FALSE(w.PasswordPanel->isVisible());
    EXPECT_FALSE(w.LogPanel->isVisible());
    EXPECT_TRUE(msg->texts().isEmpty());
}

TEST_F(SmsFormTest, WithoutAnAccountOnlySavingAndLocalCommandsStay) {
    TSMSForm& w = shown();
    EXPECT_TRUE(msg->saw("您没有开通短信功能，请联系软件客服充值。"));
    EXPECT_TRUE(w.SaveButton->isEnabled());
    for (QPushButton* b : {w.CreditButton, w.PasswordButton, w.RepliesButton, w.LogButton, w.SendButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(w.ClearButton->isEnabled());
    EXPECT_TRUE(w.CleanButton->isEnabled());
    EXPECT_TRUE(gateway->requests().isEmpty());
}

TEST_F(SmsFormTest, CreditAsksTheGatewayAndLocksForFiveSeconds) {
    storeAccount();
    gateway->route("/mm/", answer("100ab350"));
    TSMSForm& w = shown();
    clickAndWait(w, w.CreditButton);
    ASSERT_EQ(gateway->requests().size(), 1);
    const TestHttpServer::Request& r = gateway->requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/mm/");
    EXPECT_TRUE(r.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
    EXPECT_EQ(fieldsOf(r.body), (QList<QPair<QString, QString>>{{"uid", "shop01"}, {"pwd", kDigest}}));
    EXPECT_FALSE(r.body.contains("abc123"));
    EXPECT_TRUE(msg->saw("您的可用短息数量为：350 条。"));
    // Still locked after the answer; the release comes from the five-second timer.
    EXPECT_EQ(w.windowTitle(), "请稍后5秒钟...");
    EXPECT_TRUE(noneLockableEnabled(w));
    EXPECT_TRUE(w.ReleaseTimer->isActive());
    EXPECT_EQ(w.ReleaseTimer->interval(), 5000);
    EXPECT_TRUE(w.ReleaseTimer->isSingleShot());
    w.ReleaseTimer->setInterval(20);
    w.ReleaseTimer->start();
    QTRY_COMPARE(w.windowTitle(), QString("短信群发管理"));
    EXPECT_TRUE(allLockableEnabled(w));
}

TEST_F(SmsFormTest, CreditAuthFailureAndOtherAnswers) {
    storeAccount();
    TSMSForm& w = shown();
    gateway->route("/mm/", answer("101"));
    clickAndWait(w, w.CreditButton);
    EXPECT_EQ(msg->lastText(), "验证失败。");
    w.Release();
    msg->clear();
    gateway->route("/mm/", answer("999"));
    clickAndWait(w, w.CreditButton);
    EXPECT_TRUE(msg->texts().isEmpty());
    EXPECT_TRUE(w.ReleaseTimer->isActive());
}

TEST_F(SmsFormTest, PreconditionsStopBeforeAnyRequest) {
    storeAccount();
    TSMSForm& w = shown();
    struct Case {
        const char *account, *password, *mobiles, *content, *message;
    } cases[] = {
        {"  ", "abc123", "13800138000", "hi", "帐号不能为空。"},
        {"shop01", " ", "13800138000", "hi", "密码不能为空。"},
        {"shop01", "abc123", " \n", "hi", "手机号不能为空。"},
        {"shop01", "abc123", "13800138000", "  ", "内容不能为空。"},
    };
    for (const Case& c : cases) {
        msg->clear();
        w.AccountEdit->setText(c.account);
        w.PasswordEdit->setText(c.password);
        w.MobileMemo->setPlainText(c.mobiles);
        w.FlatMemo1->setPlainText(c.content);
        QTest::mouseClick(w.SendButton, Qt::LeftButton);
        EXPECT_EQ(msg->texts(), QStringList{c.message}) << c.message;
        EXPECT_FALSE(w.isLocked());
        EXPECT_FALSE(w.isBusy());
    }
    // The credit and reply queries test only the account.
    msg->clear();
    w.AccountEdit->setText("");
    QTest::mouseClick(w.CreditButton, Qt::LeftButton);
    QTest::mouseClick(w.RepliesButton, Qt::LeftButton);
    EXPECT_EQ(msg->texts(), (QStringList{"帐号不能为空。", "帐号不能为空。"}));
    EXPECT_TRUE(gateway->requests().isEmpty());
}

TEST_F(SmsFormTest, EverySendAnswerShowsItsMessageAndOnlySuccessIsLogged) {
    storeAccount();
    TSMSForm& w = shown();
    const QList<QPair<QByteArray, QString>> table = {
        {"101", "验证失败。"}, {"102", "短信不足"},   {"103", "操作失败"},         {"104", "非法字符"},
        {"105", "内容过多"},   {"106", "号码过多"},   {"107", "频率过快"},         {"108", "号码内容空"},
        {"109", "账号冻结"},   {"110", "禁止频繁单条发送"}, {"111", "系统暂定发送"}, {"120", "系统升级"},
        {"112", ""},           {"100 ", ""},          {"", ""},
    };
    for (const auto& [code, text] : table) {
        msg->clear();
        gateway->route("/tx/", answer(code));
        clickAndWait(w, w.SendButton);
        EXPECT_EQ(msg->texts(), text.isEmpty() ? QStringList{} : QStringList{text}) << code.constData();
        EXPECT_TRUE(w.ReleaseTimer->isActive()) << code.constData();
        w.Release();
    }
    EXPECT_EQ(gateway->count("POST", "/tx/"), table.size());
    EXPECT_FALSE(QFile::exists(folder->file("smsdata/2026-12-17.txt")));
}

TEST_F(SmsFormTest, SendSuccessWritesTheDaysLog) {
    storeAccount();
    gateway->route("/tx/", answer("100"));
    TSMSForm& w = shown();
    w.MobileMemo->setPlainText(" 13800138000,13900139000 ");
    w.FlatMemo1->setPlainText("周末 八折");
    clickAndWait(w, w.SendButton);
    EXPECT_EQ(msg->texts(), QStringList{"发送成功。"});
    ASSERT_EQ(gateway->requests().size(), 1);
    EXPECT_EQ(gateway->requests()[0].path, "/tx/");
    EXPECT_EQ(fieldsOf(gateway->requests()[0].body),
              (QList<QPair<QString, QString>>{
                  {"uid", "shop01"}, {"pwd", kDigest}, {"mobile", "13800138000,13900139000"}, {"content", "周末 八折"}}));
    EXPECT_TRUE(gateway->requests()[0].body.contains("content=%E5%91%A8%E6%9C%AB+%E5%85%AB%E6%8A%98"));
    // 周末 D6 DC C4 A9, 八折 B0 CB D5 DB, 内容 C4 DA C8 DD: the box texts as they stood.
    const QByteArray first = "09:30:15  13800138000,13900139000 \r\n\xc4\xda\xc8\xdd:\xd6\xdc\xc4\xa9 \xb0\xcb\xd5\xdb\r\n";
    const QString log = folder->file("smsdata/2026-12-17.txt");
    EXPECT_EQ(bytesOf(log), first);

    w.Release();
    Clock::setNow(QDateTime(QDate(2026, 12, 17), QTime(14, 2, 0)));
    w.MobileMemo->setPlainText("15000150000");
    w.FlatMemo1->setPlainText("ok");
    clickAndWait(w, w.SendButton);
    EXPECT_EQ(bytesOf(log), first + "14:02:00 15000150000\r\n\xc4\xda\xc8\xdd:ok\r\n");
    EXPECT_FALSE(bytesOf(log).contains("abc123"));
}

TEST_F(SmsFormTest, RepliesGoToTheInboxWhichThenOpens) {
    storeAccount();
    // Ten items: two records, at items 0, 2, 4 and 4, 6, 8.
    const QByteArray r = "13800138000|1|\xe5\xa5\xbd|x|\"2026-12-17 09:00:00\"|y|\xe8\xb0\xa2|z|2026-12-17|w";
    gateway->route("/rx/", answer("100abc" + r + "#"));
    TSMSForm& w = shown();
    clickAndWait(w, w.RepliesButton);
    ASSERT_EQ(gateway->requests().size(), 1);
    EXPECT_EQ(gateway->requests()[0].path, "/rx/");
    EXPECT_EQ(fieldsOf(gateway->requests()[0].body), (QList<QPair<QString, QString>>{{"uid", "shop01"}, {"pwd", kDigest}}));
    EXPECT_EQ(msg->texts(), QStringList{"收到新的回复：" + QString::fromUtf8(r) + ",点击确定查看回复记录。"});
    const QString inbox = folder->file("smsdata/msg.txt");
    // 收件箱; 手机号:…时间:…; 内  容:…  (好 BA C3, 谢 D0 BB)
    EXPECT_EQ(bytesOf(inbox), QByteArray("\xca\xd5\xbc\xfe\xcf\xe4\r\n"
                                         "\xca\xd6\xbb\xfa\xba\xc5:13800138000 \xca\xb1\xbc\xe4:2026-12-17 09:00:00\r\n"
                                         "\xc4\xda  \xc8\xdd:\xba\xc3\r\n"
                                         "\xca\xd6\xbb\xfa\xba\xc5:2026-12-17 09:00:00 \xca\xb1\xbc\xe4:2026-12-17\r\n"
                                         "\xc4\xda  \xc8\xdd:\xd0\xbb\r\n"));
    EXPECT_EQ(opened, QStringList{inbox});
    EXPECT_TRUE(w.ReleaseTimer->isActive());
}

TEST_F(SmsFormTest, NoRepliesStillOpensTheNewInbox) {
    storeAccount();
    gateway->route("/rx/", answer(" \r\n"));
    TSMSForm& w = shown();
    clickAndWait(w, w.RepliesButton);
    EXPECT_EQ(msg->texts(), QStringList{"没有新的回复记录,点击确定查看回复记录。"});
    EXPECT_EQ(bytesOf(folder->file("smsdata/msg.txt")), QByteArray("\xca\xd5\xbc\xfe\xcf\xe4\r\n"));
    EXPECT_EQ(opened, QStringList{folder->file("smsdata/msg.txt")});

    w.Release();
    msg->clear();
    opened.clear();
    gateway->route("/rx/", answer("101"));
    clickAndWait(w, w.RepliesButton);
    EXPECT_EQ(msg->texts(), QStringList{"验证失败。"});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SmsFormTest, PasswordChangeSendsTheNewPasswordAndKeepsTheStoredOne) {
    storeAccount();
    const QString stored = Settings::read(db(), "短信平台密码");
    gateway->route("/pw/", answer("100"));
    TSMSForm& w = shown();
    QTest::mouseClick(w.PasswordButton, Qt::LeftButton);
    EXPECT_TRUE(w.PasswordPanel->isVisible());

    struct Case {
        const char *oldPw, *newPw, *message;
    } refused[] = {
        {" ", "n1", "老密码不能为空。"},
        {"abc123", " ", "新密码不能为空。"},
        {"abc12", "n1", "老密码和上面的密码不相同。"},
        {"abc123 ", "n1", "老密码和上面的密码不相同。"},
    };
    for (const Case& c : refused) {
        msg->clear();
        w.OldPasswordEdit->setText(c.oldPw);
        w.NewPasswordEdit->setText(c.newPw);
        QTest::mouseClick(w.PanelChangeButton, Qt::LeftButton);
        EXPECT_EQ(msg->texts(), QStringList{c.message}) << c.message;
    }
    EXPECT_TRUE(gateway->requests().isEmpty());

    msg->clear();
    w.OldPasswordEdit->setText("abc123");
    w.NewPasswordEdit->setText("new pw&1");
    clickAndWait(w, w.PanelChangeButton);
    ASSERT_EQ(gateway->requests().size(), 1);
    EXPECT_EQ(gateway->requests()[0].path, "/pw/");
    EXPECT_EQ(fieldsOf(gateway->requests()[0].body),
              (QList<QPair<QString, QString>>{{"uid", "shop01"}, {"pwd", kDigest}, {"newpwd", "new pw&1"}}));
    EXPECT_EQ(msg->texts(), QStringList{"修改成功。"});
    EXPECT_FALSE(w.PasswordPanel->isVisible());
    EXPECT_EQ(w.PasswordEdit->text(), "abc123");
    EXPECT_EQ(Settings::read(db(), "短信平台密码"), stored);
    EXPECT_TRUE(w.ReleaseTimer->isActive());
}

TEST_F(SmsFormTest, RefusedConnectionUnlocksAndSaysSo) {
    storeAccount();
    quint16 closedPort;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    DbIni::setValue(Sms::kGatewayKey, QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    TSMSForm& w = shown();
    for (QPushButton* b : {w.SendButton, w.RepliesButton}) {
        msg->clear();
        clickAndWait(w, b);
        EXPECT_EQ(msg->texts(), QStringList{"连接短信平台失败：无法连接服务器，请稍后再试。"}) << b->text().toStdString();
        EXPECT_FALSE(w.isLocked());
        EXPECT_TRUE(allLockableEnabled(w));
        EXPECT_FALSE(w.ReleaseTimer->isActive());
    }
    // The credit query keeps its own words and its five seconds.
    msg->clear();
    clickAndWait(w, w.CreditButton);
    EXPECT_EQ(msg->texts(), QStringList{"查询出错，请稍后再试。"});
    EXPECT_TRUE(w.isLocked());
    EXPECT_TRUE(w.ReleaseTimer->isActive());
    EXPECT_FALSE(QFile::exists(folder->file("smsdata/2026-12-17.txt")));
}

TEST_F(SmsFormTest, ServerErrorIsATransportFailure) {
    storeAccount();
    TestHttpServer::Reply broken;
    broken.status = 500;
    broken.reason = "Internal Server Error";
    broken.body = "100";
    gateway->route("/tx/", broken);
    TSMSForm& w = shown();
    clickAndWait(w, w.SendButton);
    EXPECT_EQ(msg->texts(), QStringList{"连接短信平台失败：服务器返回：HTTP/1.1 500 Internal Server Error，请稍后再试。"});
    EXPECT_FALSE(w.isLocked());
    EXPECT_FALSE(QFile::exists(folder->file("smsdata/2026-12-17.txt")));
}

TEST_F(SmsFormTest, SlowAnswerKeepsTheWindowUsableButLocked) {
    storeAccount();
    TestHttpServer::Reply slow = answer("100");
    slow.mode = TestHttpServer::Reply::Mode::Drip;
    slow.dripMs = 400;
    gateway->route("/tx/", slow);
    TSMSForm& w = shown();
    QTest::mouseClick(w.SendButton, Qt::LeftButton);
    // The click returned before the answer: the window is locked and keeps handling events.
    EXPECT_TRUE(w.isBusy());
    EXPECT_TRUE(w.isLocked());
    QTRY_COMPARE(gateway->requests().size(), 1);
    w.FlatMemo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.FlatMemo1, "x");
    EXPECT_EQ(w.FlatMemo1->toPlainText(), "周末会员八折x");
    // A second click reaches nothing while the first request is on its way.
    QTest::mouseClick(w.SendButton, Qt::LeftButton);
    w.SendButton->click();
    w.Send();
    w.waitForReply();
    EXPECT_EQ(gateway->count("POST", "/tx/"), 1);
    EXPECT_EQ(msg->texts(), QStringList{"发送成功。"});
    // The log holds the text that was sent, not the one typed meanwhile.
    EXPECT_EQ(bytesOf(folder->file("smsdata/2026-12-17.txt")).toHex(' ').toStdString(),
              QByteArray("09:30:15 13800138000,13900139000\r\n\xc4\xda\xc8\xdd:\xd6\xdc\xc4\xa9\xbb\xe1\xd4\xb1\xb0\xcb\xd5\xdb\r\n").toHex(' ').toStdString());
}

TEST_F(SmsFormTest, StalledAnswerTimesOutAndUnlocks) {
    storeAccount();
    TestHttpServer::Reply stall = answer("100 and more than sixteen bytes");
    stall.mode = TestHttpServer::Reply::Mode::Stall;
    gateway->route("/pw/", stall);
    TSMSForm::setReadTimeoutMs(300);
    TSMSForm& w = shown();
    QTest::mouseClick(w.PasswordButton, Qt::LeftButton);
    w.OldPasswordEdit->setText("abc123");
    w.NewPasswordEdit->setText("n2");
    clickAndWait(w, w.PanelChangeButton);
    EXPECT_EQ(msg->texts(), QStringList{"连接短信平台失败：服务器响应超时，请稍后再试。"});
    EXPECT_FALSE(w.isLocked());
}

TEST_F(SmsFormTest, GatewayAddressMissingSaysSoAndStaysUnlocked) {
    storeAccount();
    DbIni::setValue(Sms::kGatewayKey, "");
    TSMSForm& w = shown();
    QTest::mouseClick(w.CreditButton, Qt::LeftButton);
    EXPECT_EQ(msg->texts(), QStringList{"短信平台的地址没有设置或不正确，请联系软件客服。"});
    EXPECT_FALSE(w.isLocked());
    EXPECT_FALSE(w.isBusy());
}

TEST_F(SmsFormTest, SaveStoresTheRowsWithThePasswordProtected) {
    folder->write("smsdata/smsset.ini", "[sms]\r\nuid=old\r\npwd=old\r\n");
    TSMSForm& w = shown();
    msg->clear();
    w.AccountEdit->setText("shop02");
    w.PasswordEdit->setText("S3cret pw");
    w.MobileMemo->setPlainText("13800138000");
    w.FlatMemo1->setPlainText("新品到店");
    QTest::mouseClick(w.SaveButton, Qt::LeftButton);
    EXPECT_EQ(msg->texts(), QStringList{"保存成功！"});
    EXPECT_FALSE(QFile::exists(folder->file("smsdata/smsset.ini")));
    EXPECT_EQ(Settings::read(db(), "短信平台帐号"), "shop02");
    EXPECT_EQ(Settings::read(db(), "短信平台手机"), "13800138000");
    EXPECT_EQ(Settings::read(db(), "短信平台内容"), "新品到店");
    const QString stored = Settings::read(db(), "短信平台密码");
    EXPECT_TRUE(Secret::isProtected(stored));
    EXPECT_FALSE(stored.contains("S3cret"));
    EXPECT_EQ(Secret::unprotect(stored).value_or("<none>"), "S3cret pw");

    // Shown again: the boxes come back from the rows.
    w.close();
    w.AccountEdit->clear();
    w.PasswordEdit->clear();
    w.show();
    EXPECT_EQ(w.AccountEdit->text(), "shop02");
    EXPECT_EQ(w.PasswordEdit->text(), "S3cret pw");
}

TEST_F(SmsFormTest, SavingTheFirstAccountBringsItsCommandsOnAtOnce) {
    TSMSForm& w = shown();
    ASSERT_FALSE(w.SendButton->isEnabled());
    msg->clear();
    w.AccountEdit->setText("shop01");
    w.PasswordEdit->setText("abc123");
    QTest::mouseClick(w.SaveButton, Qt::LeftButton);
    EXPECT_EQ(msg->texts(), QStringList{"保存成功！"});
    EXPECT_TRUE(allLockableEnabled(w));

    // Saved without an account again: its commands go off as they would at the next show.
    w.AccountEdit->setText("  ");
    QTest::mouseClick(w.SaveButton, Qt::LeftButton);
    EXPECT_TRUE(w.SaveButton->isEnabled());
    for (QPushButton* b : {w.CreditButton, w.PasswordButton, w.RepliesButton, w.LogButton, w.SendButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

TEST_F(SmsFormTest, APasswordThatCannotBeProtectedIsNotSavedAndTheUserIsToldWhy) {
    storeAccount();
    const QString stored = Settings::read(db(), "短信平台密码");
    TSMSForm& w = shown();
    msg->clear();
    // The home folder turned read-only: the key cannot be made.
    folder->write("keyhome", "not a folder");
    Secret::setKeyFile(folder->file("keyhome/secret.key"));
    w.AccountEdit->setText("shop02");
    w.PasswordEdit->setText("New#Pass1");
    QTest::mouseClick(w.SaveButton, Qt::LeftButton);
    EXPECT_EQ(msg->texts(), QStringList{"密码无法加密保存，设置没有保存，原来的密码不变。\n无法建立密钥文件所在的文件夹：" +
                                        folder->file("keyhome")});
    EXPECT_EQ(Settings::read(db(), "短信平台密码"), stored);
    EXPECT_EQ(Settings::read(db(), "短信平台帐号"), "shop01");
    Secret::setKeyFile(folder->file("key/secret.key"));
    EXPECT_EQ(Secret::unprotect(Settings::read(db(), "短信平台密码")).value_or("<none>"), "abc123");
}

TEST_F(SmsFormTest, SaveCreatesTheFolder) {
    TSMSForm& w = shown();
    EXPECT_FALSE(QFile::exists(folder->file("smsdata")));
    QTest::mouseClick(w.SaveButton, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(folder->file("smsdata")).isDir());
}

TEST_F(SmsFormTest, OlderClearPasswordIsReplacedWhenTheWindowShows) {
    Settings::write(db(), "短信平台帐号", "shop01");
    Settings::write(db(), "短信平台密码", "abc123");
    TSMSForm& w = shown();
    EXPECT_EQ(w.PasswordEdit->text(), "abc123");
    const QString stored = Settings::read(db(), "短信平台密码");
    EXPECT_TRUE(Secret::isProtected(stored));
    EXPECT_EQ(Secret::unprotect(stored).value_or("<none>"), "abc123");
}

TEST_F(SmsFormTest, LogListShowsTheDaysAndOpensTheChosenOne) {
    storeAccount();
    folder->write("smsdata/2026-12-16.txt", "a\r\n");
    folder->write("smsdata/2026-12-17.txt", "b\r\n");
    folder->write("smsdata/msg.txt", "c\r\n");
    TSMSForm& w = shown();
    QTest::mouseClick(w.PasswordButton, Qt::LeftButton);
    QTest::mouseClick(w.LogButton, Qt::LeftButton);
    EXPECT_TRUE(w.LogPanel->isVisible());
    EXPECT_FALSE(w.FlatMemo1->isVisible());
    EXPECT_FALSE(w.PasswordPanel->isVisible());
    ASSERT_EQ(w.LogList->count(), 2);
    EXPECT_EQ(w.LogList->item(0)->text(), "2026-12-16.txt");
    EXPECT_EQ(w.LogList->item(1)->text(), "2026-12-17.txt");
    EXPECT_EQ(w.LogList->currentRow(), 0);
    QTest::mouseClick(w.ViewLogButton, Qt::LeftButton);
    w.LogList->setCurrentRow(1);
    emit w.LogList->itemDoubleClicked(w.LogList->item(1));
    EXPECT_EQ(opened, (QStringList{folder->file("smsdata/2026-12-16.txt"), folder->file("smsdata/2026-12-17.txt")}));
    QTest::mouseClick(w.LogButton, Qt::LeftButton);
    EXPECT_FALSE(w.LogPanel->isVisible());
    EXPECT_TRUE(w.FlatMemo1->isVisible());
    QTest::mouseClick(w.LogButton, Qt::LeftButton);
    QTest::mouseClick(w.CancelLogButton, Qt::LeftButton);
    EXPECT_FALSE(w.LogPanel->isVisible());
    EXPECT_TRUE(w.FlatMemo1->isVisible());
}

TEST_F(SmsFormTest, ViewerThatCannotStartIsReported) {
    storeAccount();
    folder->write("smsdata/2026-12-16.txt", "a\r\n");
    TSMSForm::setViewer([](const QString&) { return false; });
    TSMSForm& w = shown();
    QTest::mouseClick(w.LogButton, Qt::LeftButton);
    QTest::mouseClick(w.ViewLogButton, Qt::LeftButton);
    EXPECT_EQ(msg->texts(), QStringList{"无法打开文件：" + folder->file("smsdata/2026-12-16.txt")});
}

TEST_F(SmsFormTest, CleaningCountersAndClearing) {
    storeAccount();
    TSMSForm& w = shown();
    w.MobileMemo->setPlainText("13800138000，13912345678；12345");
    QTest::mouseClick(w.CleanButton, Qt::LeftButton);
    EXPECT_EQ(w.MobileMemo->toPlainText(), "13800138000,13912345678");
    EXPECT_EQ(w.MobileCount->text(), "2");
    w.FlatMemo1->setPlainText("你好ab");
    EXPECT_EQ(w.ContentCount->text(), "4");
    // The counter counts characters; it turns red once the text fills 60 bytes of the local code page.
    w.FlatMemo1->setPlainText(QString(59, QLatin1Char('a')));
    EXPECT_TRUE(w.ContentCount->styleSheet().contains("blue"));
    w.FlatMemo1->setPlainText(QString(30, QChar(0x597D)));
    EXPECT_EQ(w.ContentCount->text(), "30");
    EXPECT_TRUE(w.ContentCount->styleSheet().contains("red"));
    // The box holds 999 characters at most.
    w.FlatMemo1->setPlainText(QString(1200, QLatin1Char('a')));
    EXPECT_EQ(w.FlatMemo1->toPlainText().size(), 999);
    EXPECT_EQ(w.ContentCount->text(), "999");
    QTest::mouseClick(w.ClearButton, Qt::LeftButton);
    EXPECT_TRUE(w.MobileMemo->toPlainText().isEmpty());
    EXPECT_TRUE(w.FlatMemo1->toPlainText().isEmpty());
    EXPECT_EQ(w.ContentCount->text(), "0");
}

TEST_F(SmsFormTest, OpenedFromTheRegisterAndTheAnalysis) {
    storeAccount();
    ASSERT_TRUE(WindowRegistry::open("TSMSForm", {{"mobiles", "13800138000,138-0013-8000,15000150000"}}));
    TSMSForm& w = SMSForm();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.MobileMemo->toPlainText(), "13800138000,15000150000");
    EXPECT_EQ(w.MobileCount->text(), "2");
    EXPECT_EQ(w.FlatMemo1->toPlainText(), "周末会员八折");
    ASSERT_TRUE(WindowRegistry::open("TSMSForm", {{"FlatMemo1", QStringList{"营业额:100", "利润:20"}}}));
    EXPECT_EQ(w.FlatMemo1->toPlainText(), "营业额:100\n利润:20");
}

TEST_F(SmsFormTest, ClosingHidesThePanels) {
    storeAccount();
    TSMSForm& w = shown();
    QTest::mouseClick(w.LogButton, Qt::LeftButton);
    w.close();
    w.show();
    EXPECT_FALSE(w.LogPanel->isVisible());
    EXPECT_FALSE(w.PasswordPanel->isVisible());
    EXPECT_TRUE(w.FlatMemo1->isVisible());
}

TEST_F(SmsFormTest, RegisterCommandsNeedPermission27) {
    storeAccount();
    const QStringList contacts{" 13800138000 ", "", "0571-88886666", "  ", "15000150000"};
    denyRight(27);
    smsToListedPartners(contacts);
    // The clipboard is filled all the same; the window stays closed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "13800138000,0571-88886666,15000150000");
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
    openSmsManager();
    EXPECT_EQ(msg->texts(), (QStringList{"您没有权限!", "您没有权限!"}));
    EXPECT_FALSE(hasSMSForm() && SMSForm().isVisible());

    Form1().state().UserRights[26] = QLatin1Char('1');
    msg->clear();
    smsToListedPartners(contacts);
    ASSERT_TRUE(hasSMSForm());
    TSMSForm& w = SMSForm();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.MobileMemo->toPlainText(), "13800138000,15000150000");
    EXPECT_EQ(w.MobileCount->text(), "2");
    EXPECT_TRUE(msg->texts().isEmpty());
}

TEST_F(SmsFormTest, ClosingTheProgramWithARequestOnItsWayShowsNothing) {
    storeAccount();
    TestHttpServer::Reply stall = answer("100 and more than sixteen bytes");
    stall.mode = TestHttpServer::Reply::Mode::Stall;
    gateway->route("/mm/", stall);
    TSMSForm& w = shown();
    QTest::mouseClick(w.CreditButton, Qt::LeftButton);
    QTRY_COMPARE(gateway->requests().size(), 1);
    EXPECT_TRUE(w.isBusy());
    destroySMSForm();
    QCoreApplication::processEvents();
    EXPECT_TRUE(msg->texts().isEmpty());
}
