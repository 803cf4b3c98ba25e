// The gateway's requests and answers, recipient cleaning, the send log and inbox files and the
// account's settings rows, without the window.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "backoffice/partners/smsservice.h"
#include "common/settings.h"
#include "fixture.h"
#include "platform/appdir.h"
#include "platform/secret.h"

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(SmsRecipients, CleaningTable) {
    struct Case {
        const char* in;
        const char* out;
        int count;
    } cases[] = {
        // Two good numbers with a full-width comma, then a semicolon and a five-digit entry.
        {"13800138000，13912345678；12345", "13800138000,13912345678", 2},
        // A number in 3-4-4 groups falls apart into short pieces, all dropped.
        {"138-0013-8000", "", 0},
        // Every separator the staff use.
        {"13800138000 13912345678/15012345678|18612345678\\17712345678、13312345678;13412345678；13512345678",
         "13800138000,13912345678,15012345678,18612345678,17712345678,13312345678,13412345678,13512345678", 8},
        // Leading, trailing and doubled separators leave no empty entries.
        {",,13800138000,,;;13900139000,", "13800138000,13900139000", 2},
        // Not beginning with 1, ten digits, twelve digits.
        {"23800138000,1380013800,138001380001,15900001111", "15900001111", 1},
        // A full-width digit takes two bytes: the entry is 12 bytes long.
        {"1380013800０,15900001111", "15900001111", 1},
        // One number per line, as pasted from a column.
        {"13800138000\n13900139000\r\n15000150000", "13800138000,13900139000,15000150000", 3},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const Sms::Recipients r = Sms::cleanRecipients(QString::fromUtf8(c.in));
        EXPECT_EQ(r.text, QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(r.count, c.count) << c.in;
    }
}

TEST(SmsRequests, AddressesUnderTheBase) {
    EXPECT_EQ(Sms::address("http://127.0.0.1:8080", Sms::Request::Credit).toString(), "http://127.0.0.1:8080/mm/");
    EXPECT_EQ(Sms::address("https://sms.example.cn/", Sms::Request::Send).toString(), "https://sms.example.cn/tx/");
    EXPECT_EQ(Sms::address(" HTTPS://sms.example.cn ", Sms::Request::Replies).toString(), "https://sms.example.cn/rx/");
    EXPECT_EQ(Sms::address("http://sms.example.cn", Sms::Request::Password).toString(), "http://sms.example.cn/pw/");
    for (const char* bad : {"", "sms.example.cn", "ftp://sms.example.cn", "file:///tmp/x", "http://"})
        EXPECT_FALSE(Sms::address(bad, Sms::Request::Credit).isValid()) << bad;
}

TEST(SmsRequests, FieldsInOrderWithTheDigestInPlaceOfThePassword) {
    // MD5("abc123"), worked out beforehand.
    const QString digest = "e99a18c428cb38d5f260853678922e03";
    EXPECT_EQ(Sms::passwordDigest("abc123"), digest);
    const Http::Fields send = Sms::sendFields("shop01", "abc123", "  13800138000,13900139000 \n", "\n 今天 特价 \n");
    ASSERT_EQ(send.size(), 4);
    EXPECT_EQ(send[0], (QPair<QString, QString>{"uid", "shop01"}));
    EXPECT_EQ(send[1], (QPair<QString, QString>{"pwd", digest}));
    EXPECT_EQ(send[2], (QPair<QString, QString>{"mobile", "13800138000,13900139000"}));
    EXPECT_EQ(send[3], (QPair<QString, QString>{"content", "今天 特价"}));
    // The new password goes as typed, blanks and all.
    const Http::Fields pw = Sms::passwordFields("shop01", "abc123", " new pw ");
    EXPECT_EQ(pw, (Http::Fields{{"uid", "shop01"}, {"pwd", digest}, {"newpwd", " new pw "}}));
    EXPECT_EQ(Sms::creditFields("shop01", "abc123"), (Http::Fields{{"uid", "shop01"}, {"pwd", digest}}));
    EXPECT_EQ(Sms::repliesFields("shop01", "abc123"), Sms::creditFields("shop01", "abc123"));
}

TEST(SmsRequests, FormBodyIsUtf8WithBlanksAsPlus) {
    const QByteArray body = Sms::formBody({{"uid", "a b"}, {"content", "你好 world&a=b+c%"}});
    EXPECT_EQ(body, QByteArray("uid=a+b&content=%E4%BD%A0%E5%A5%BD+world%26a%3Db%2Bc%25"));
}

TEST(SmsReplies, CreditFromTheSixthCharacter) {
    EXPECT_EQ(Sms::creditMessage("100ab350").value_or("<none>"), "您的可用短息数量为：350 条。");
    EXPECT_EQ(Sms::creditMessage("10012345").value_or("<none>"), "您的可用短息数量为：345 条。");
    EXPECT_EQ(Sms::creditMessage("100").value_or("<none>"), "您的可用短息数量为： 条。");
    EXPECT_EQ(Sms::creditMessage("101").value_or("<none>"), "验证失败。");
    EXPECT_EQ(Sms::creditMessage("101:bad").value_or("<none>"), "验证失败。");
    for (const char* other : {"", "102", " 100", "ERROR"}) EXPECT_FALSE(Sms::creditMessage(other)) << other;
}

TEST(SmsReplies, EverySendCodeAndItsMessage) {
    const QList<QPair<QString, QString>> table = {
        {"100", "发送成功。"}, {"101", "验证失败。"},   {"102", "短信不足"},         {"103", "操作失败"},
        {"104", "非法字符"},   {"105", "内容过多"},     {"106", "号码过多"},         {"107", "频率过快"},
        {"108", "号码内容空"}, {"109", "账号冻结"},     {"110", "禁止频繁单条发送"}, {"111", "系统暂定发送"},
        {"120", "系统升级"},
    };
    for (const auto& [code, text] : table) EXPECT_EQ(Sms::sendMessage(code).value_or("<none>"), text) << code.toStdString();
    // The whole answer is compared: anything else stays silent and is no success.
    for (const char* other : {"", "112", "119", "1000", "100 ", "100\r\n", "10", "OK"}) {
        EXPECT_FALSE(Sms::sendMessage(other)) << other;
        EXPECT_FALSE(Sms::sendSucceeded(other)) << other;
    }
    EXPECT_TRUE(Sms::sendSucceeded("100"));
}

TEST(SmsReplies, PasswordChangeAnswers) {
    EXPECT_EQ(Sms::passwordMessage("100").value_or("<none>"), "修改成功。");
    EXPECT_EQ(Sms::passwordMessage("100 ok").value_or("<none>"), "修改成功。");
    EXPECT_EQ(Sms::passwordMessage("101").value_or("<none>"), "验证失败。");
    EXPECT_FALSE(Sms::passwordMessage("102"));
    EXPECT_FALSE(Sms::passwordMessage(""));
}

TEST(SmsReplies, ItemsSplitAtBarsAndBlanksWithQuotesWhole) {
    EXPECT_EQ(Sms::splitItems("a|b|c"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(Sms::splitItems(" \"x y\"|c  d|e"), (QStringList{"x y", "c", "d", "e"}));
    EXPECT_EQ(Sms::splitItems("a||b"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(Sms::splitItems("a|b|"), (QStringList{"a", "b", ""}));
    EXPECT_EQ(Sms::splitItems("\"say \"\"hi\"\"\"|z"), (QStringList{"say \"hi\"", "z"}));
    EXPECT_EQ(Sms::splitItems(""), QStringList{});
}

TEST(SmsReplies, RecordsAtEveryFourthItem) {
    // "100" + three filler characters + R + one trailing character.
    const QString nine = "m0|x1|t2|x3|d4|x5|m6|x7|t8";
    Sms::RepliesAnswer a = Sms::readReplies("100abc" + nine + "#");
    EXPECT_EQ(a.kind, Sms::RepliesAnswer::Kind::NewReplies);
    EXPECT_EQ(a.message, "收到新的回复：" + nine + ",点击确定查看回复记录。");
    ASSERT_EQ(a.records.size(), 1);
    EXPECT_EQ(a.records[0].mobile, "m0");
    EXPECT_EQ(a.records[0].text, "t2");
    EXPECT_EQ(a.records[0].time, "d4");

    a = Sms::readReplies("100abc" + nine + "|x9#");
    ASSERT_EQ(a.records.size(), 2);
    EXPECT_EQ(a.records[1].mobile, "d4");
    EXPECT_EQ(a.records[1].text, "m6");
    EXPECT_EQ(a.records[1].time, "t8");

    // Too short for a record; the short answer "100" keeps its message.
    a = Sms::readReplies("100abcm0|x1|t2|x3|d4#");
    EXPECT_EQ(a.kind, Sms::RepliesAnswer::Kind::NewReplies);
    EXPECT_TRUE(a.records.isEmpty());
    a = Sms::readReplies("100");
    EXPECT_EQ(a.message, "收到新的回复：,点击确定查看回复记录。");
    EXPECT_TRUE(a.records.isEmpty());
}

TEST(SmsReplies, AuthFailureEmptyAndOtherAnswers) {
    EXPECT_EQ(Sms::readReplies("101").kind, Sms::RepliesAnswer::Kind::AuthFailed);
    EXPECT_EQ(Sms::readReplies("101").message, "验证失败。");
    for (const char* empty : {"", "  ", "\r\n"}) {
        const Sms::RepliesAnswer a = Sms::readReplies(empty);
        EXPECT_EQ(a.kind, Sms::RepliesAnswer::Kind::NoReplies);
        EXPECT_EQ(a.message, "没有新的回复记录,点击确定查看回复记录。");
    }
    for (const char* other : {"102", "ERR", "0"}) {
        const Sms::RepliesAnswer a = Sms::readReplies(other);
        EXPECT_EQ(a.kind, Sms::RepliesAnswer::Kind::Other);
        EXPECT_TRUE(a.message.isEmpty());
    }
}

TEST(SmsReplies, AnswerTextUtf8OrLocalCodePage) {
    EXPECT_EQ(Sms::replyText(QByteArray("100abc\xe4\xbd\xa0\xe5\xa5\xbd#")), "100abc你好#");
    EXPECT_EQ(Sms::replyText(QByteArray("100abc\xc4\xe3\xba\xc3#")), "100abc你好#");
}

class SmsFilesTest : public DbTest {};

TEST_F(SmsFilesTest, SendLogPerDayInLocalCodePageWithCrlf) {
    const QDateTime first(QDate(2026, 12, 17), QTime(9, 5, 7));
    ASSERT_TRUE(Sms::appendSendLog(first, "13800138000,13900139000", "今天特价"));
    const QString file = folder->file("smsdata/2026-12-17.txt");
    EXPECT_EQ(Sms::logFile(QDate(2026, 12, 17)), file);
    // 今天特价 in code page 936: BD F1 CC EC CC D8 BC DB; 内容 C4 DA C8 DD.
    const QByteArray one = "09:05:07 13800138000,13900139000\r\n\xc4\xda\xc8\xdd:\xbd\xf1\xcc\xec\xcc\xd8\xbc\xdb\r\n";
    EXPECT_EQ(bytesOf(file), one);
    ASSERT_TRUE(Sms::appendSendLog(first.addSecs(3600), "15000150000", "a\nb"));
    EXPECT_EQ(bytesOf(file), one + "10:05:07 15000150000\r\n\xc4\xda\xc8\xdd:a\r\nb\r\n");
    // Another day, another file.
    ASSERT_TRUE(Sms::appendSendLog(first.addDays(1), "15000150000", "x"));
    EXPECT_TRUE(QFile::exists(folder->file("smsdata/2026-12-18.txt")));
}

TEST_F(SmsFilesTest, InboxStartsWithItsHeadingAndTakesRecords) {
    ASSERT_TRUE(Sms::ensureInbox());
    const QString file = folder->file("smsdata/msg.txt");
    EXPECT_EQ(bytesOf(file), QByteArray("\xca\xd5\xbc\xfe\xcf\xe4\r\n"));  // 收件箱
    ASSERT_TRUE(Sms::appendInbox({"13800138000", "好", "2026-12-17 10:00:00"}));
    // 手机号 CA D6 BB FA BA C5, 时间 CA B1 BC E4, 内 容 C4 DA / C8 DD, 好 BA C3.
    EXPECT_EQ(bytesOf(file), QByteArray("\xca\xd5\xbc\xfe\xcf\xe4\r\n"
                                        "\xca\xd6\xbb\xfa\xba\xc5:13800138000 \xca\xb1\xbc\xe4:2026-12-17 10:00:00\r\n"
                                        "\xc4\xda  \xc8\xdd:\xba\xc3\r\n"));
    // An inbox already there is kept.
    ASSERT_TRUE(Sms::ensureInbox());
    EXPECT_TRUE(bytesOf(file).endsWith("\xba\xc3\r\n"));
}

TEST_F(SmsFilesTest, LogNamesLeaveTheInboxOut) {
    folder->write("smsdata/2026-12-17.txt", "a\r\n");
    folder->write("smsdata/2026-12-16.txt", "b\r\n");
    folder->write("smsdata/msg.txt", "c\r\n");
    folder->write("smsdata/smsset.ini", "d\r\n");
    EXPECT_EQ(Sms::logFileNames(), (QStringList{"2026-12-16.txt", "2026-12-17.txt"}));
}

class SmsSettingsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Secret::setKeyFile(folder->file("key/secret.key"));
    }
    void TearDown() override {
        Secret::setKeyFile({});
        DbTest::TearDown();
    }
    QString row(const QString& key) { return Settings::read(db(), key); }
};

TEST_F(SmsSettingsTest, SavedPasswordIsProtectedAndReadsBack) {
    ASSERT_EQ(Sms::save(db(), {"shop01", "Gate#Pass9", "13800138000", "今天特价"}), "");
    EXPECT_EQ(row("短信平台帐号"), "shop01");
    EXPECT_EQ(row("短信平台手机"), "13800138000");
    EXPECT_EQ(row("短信平台内容"), "今天特价");
    const QString stored = row("短信平台密码");
    EXPECT_TRUE(Secret::isProtected(stored));
    EXPECT_FALSE(stored.contains("Gate#Pass9"));
    EXPECT_EQ(Secret::unprotect(stored).value_or("<none>"), "Gate#Pass9");
    const Sms::Account a = Sms::load(db());
    EXPECT_EQ(a.uid, "shop01");
    EXPECT_EQ(a.password, "Gate#Pass9");
    EXPECT_EQ(a.mobiles, "13800138000");
    EXPECT_EQ(a.content, "今天特价");
}

TEST_F(SmsSettingsTest, OlderClearPasswordIsTakenOverOnce) {
    Settings::write(db(), "短信平台密码", "old-clear-pw");
    const Sms::Account a = Sms::load(db());
    EXPECT_EQ(a.password, "old-clear-pw");
    const QString stored = row("短信平台密码");
    EXPECT_TRUE(Secret::isProtected(stored));
    EXPECT_FALSE(stored.contains("old-clear-pw"));
    // Read again: the same password, the row as it was after the take-over.
    EXPECT_EQ(Sms::load(db()).password, "old-clear-pw");
    EXPECT_EQ(row("短信平台密码"), stored);
}

TEST_F(SmsSettingsTest, PasswordUnderAnotherKeyLeavesTheBoxEmpty) {
    ASSERT_EQ(Sms::save(db(), {"shop01", "Gate#Pass9", "", ""}), "");
    const QString stored = row("短信平台密码");
    Secret::setKeyFile(folder->file("other/secret.key"));
    EXPECT_EQ(Sms::load(db()).password, "");
    EXPECT_EQ(row("短信平台密码"), stored);  // left for the user it belongs to
}

// The key's folder cannot be made (a file stands where it would be): neither a save nor the take-over
// of an older clear password may put an empty password in place of the stored one.
TEST_F(SmsSettingsTest, APasswordThatCannotBeProtectedLeavesTheStoredOne) {
    ASSERT_EQ(Sms::save(db(), {"shop01", "Gate#Pass9", "13800138000", "今天特价"}), "");
    const QString stored = row("短信平台密码");
    folder->write("keyhome", "not a folder");
    Secret::setKeyFile(folder->file("keyhome/secret.key"));

    EXPECT_EQ(Sms::save(db(), {"shop02", "New#Pass1", "13900139000", "明天特价"}),
              "密码无法加密保存，设置没有保存，原来的密码不变。\n无法建立密钥文件所在的文件夹：" + folder->file("keyhome"));
    // Nothing of the refused save was written.
    EXPECT_EQ(row("短信平台密码"), stored);
    EXPECT_EQ(row("短信平台帐号"), "shop01");
    EXPECT_EQ(row("短信平台手机"), "13800138000");
    EXPECT_EQ(row("短信平台内容"), "今天特价");

    // An older clear password stays as it was and is still used.
    Settings::write(db(), "短信平台密码", "old-clear-pw");
    EXPECT_EQ(Sms::load(db()).password, "old-clear-pw");
    EXPECT_EQ(row("短信平台密码"), "old-clear-pw");
    // An empty password needs no key: it is saved.
    EXPECT_EQ(Sms::save(db(), {"shop02", "", "", ""}), "");
    EXPECT_EQ(row("短信平台帐号"), "shop02");
    EXPECT_EQ(row("短信平台密码"), "");
}
