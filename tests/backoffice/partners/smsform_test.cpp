// The bulk SMS window: showing, the gateway's commands and their failures.
#include "smsform_fixture.h"

TEST_F(SmsFormTest, ShowReadsTheSettingsIntoTheBoxes) {
    // The rows must exist before the window is shown, since the boxes are filled at the show.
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
    // These five need an account, and so stay off. Clearing and cleaning work on the boxes alone
    // and remain usable.
    for (QPushButton* b : {w.CreditButton, w.PasswordButton, w.RepliesButton, w.LogButton, w.SendButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(w.ClearButton->isEnabled());
    EXPECT_TRUE(w.CleanButton->isEnabled());
    // The missing account is noticed from the settings alone, without asking the gateway.
    EXPECT_TRUE(gateway->requests().isEmpty());
}

TEST_F(SmsFormTest, CreditAsksTheGatewayAndLocksForFiveSeconds) {
    storeAccount();
    // The answer starts with the code 100, two more characters are skipped, and the credit is read
    // from the sixth character on: 350.
    gateway->route("/mm/", answer("100ab350"));
    TSMSForm& w = shown();
    clickAndWait(w, w.CreditButton);
    ASSERT_EQ(gateway->requests().size(), 1);
    const TestHttpServer::Request& r = gateway->requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/mm/");
    EXPECT_TRUE(r.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
    // The list comparison fixes the order of the fields as well as their values; pwd carries the
    // digest, never the typed password.
    EXPECT_EQ(TestHttpServer::fieldsOf(r.body), (QList<QPair<QString, QString>>{{"uid", "shop01"}, {"pwd", kDigest}}));
    EXPECT_FALSE(r.body.contains("abc123"));
    EXPECT_TRUE(msg->saw("您的可用短息数量为：350 条。"));
    // Still locked after the answer; the release comes from the five-second timer.
    EXPECT_EQ(w.windowTitle(), "请稍后5秒钟...");
    EXPECT_TRUE(noneLockableEnabled(w));
    EXPECT_TRUE(w.ReleaseTimer->isActive());
    EXPECT_EQ(w.ReleaseTimer->interval(), 5000);
    EXPECT_TRUE(w.ReleaseTimer->isSingleShot());
    // Shortened only after the real interval was checked: the release then runs through the timer
    // itself without the test waiting five seconds.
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
    // Unlocks by hand instead of waiting for the timer; while the window is locked the next click
    // would reach a disabled button.
    w.Release();
    msg->clear();
    gateway->route("/mm/", answer("999"));
    clickAndWait(w, w.CreditButton);
    // An unknown code is passed over in silence, yet the five-second lock applies as after any
    // other answer.
    EXPECT_TRUE(msg->texts().isEmpty());
    EXPECT_TRUE(w.ReleaseTimer->isActive());
}

TEST_F(SmsFormTest, PreconditionsStopBeforeAnyRequest) {
    storeAccount();
    TSMSForm& w = shown();
    // Each row leaves exactly one box blank and the other three filled, so the message can only
    // come from that box. Blanks and line breaks alone count as empty.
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
        // A refused send does not lock the window, so the user can correct the box at once, and
        // the next row can click without a release.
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
    // An empty text stands for an answer that shows nothing. "100 " is among these because the
    // whole answer is compared: with a trailing blank it is no success.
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
        // Without the release every click after the first would be blocked by the lock.
        w.Release();
    }
    // One request for each of the 15 rows, which proves that no click was swallowed and no silent
    // answer was skipped unnoticed.
    EXPECT_EQ(gateway->count("POST", "/tx/"), table.size());
    // The fixture's clock stands at 2026-12-17, so this is the file a success would have written.
    EXPECT_FALSE(QFile::exists(folder->file("smsdata/2026-12-17.txt")));
}

TEST_F(SmsFormTest, SendSuccessWritesTheDaysLog) {
    storeAccount();
    gateway->route("/tx/", answer("100"));
    TSMSForm& w = shown();
    // The blanks at both ends are trimmed for the request, but the log takes the box text as it
    // stood: hence two blanks after 09:30:15 and one before the line end.
    w.MobileMemo->setPlainText(" 13800138000,13900139000 ");
    w.FlatMemo1->setPlainText("周末 八折");
    clickAndWait(w, w.SendButton);
    EXPECT_EQ(msg->texts(), QStringList{"发送成功。"});
    ASSERT_EQ(gateway->requests().size(), 1);
    EXPECT_EQ(gateway->requests()[0].path, "/tx/");
    EXPECT_EQ(TestHttpServer::fieldsOf(gateway->requests()[0].body),
              (QList<QPair<QString, QString>>{
                  {"uid", "shop01"}, {"pwd", kDigest}, {"mobile", "13800138000,13900139000"}, {"content", "周末 八折"}}));
    // The fields above are compared after decoding, so the raw body is checked too: UTF-8 in
    // percent form, with the blank inside the text sent as a plus sign.
    EXPECT_TRUE(gateway->requests()[0].body.contains("content=%E5%91%A8%E6%9C%AB+%E5%85%AB%E6%8A%98"));
    // 周末 D6 DC C4 A9, 八折 B0 CB D5 DB, 内容 C4 DA C8 DD: the box texts as they stood.
    const QByteArray first = "09:30:15  13800138000,13900139000 \r\n\xc4\xda\xc8\xdd:\xd6\xdc\xc4\xa9 \xb0\xcb\xd5\xdb\r\n";
    const QString log = folder->file("smsdata/2026-12-17.txt");
    EXPECT_EQ(bytesOf(log), first);

    w.Release();
    // Later on the same day, so the second entry must be added to the same file and leave the
    // first one unchanged.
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
    // The first six characters and the last one are cut off, and the rest is split at bars and
    // blanks. The quotes hold date and time together; without them the blank would make two items
    // and shift all that follow.
    gateway->route("/rx/", answer("100abc" + r + "#"));
    TSMSForm& w = shown();
    clickAndWait(w, w.RepliesButton);
    ASSERT_EQ(gateway->requests().size(), 1);
    EXPECT_EQ(gateway->requests()[0].path, "/rx/");
    EXPECT_EQ(TestHttpServer::fieldsOf(gateway->requests()[0].body), (QList<QPair<QString, QString>>{{"uid", "shop01"}, {"pwd", kDigest}}));
    // The message shows the records as received, quotes included, while the inbox gets them
    // without.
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
    // An answer of nothing but white space means no replies.
    gateway->route("/rx/", answer(" \r\n"));
    TSMSForm& w = shown();
    clickAndWait(w, w.RepliesButton);
    EXPECT_EQ(msg->texts(), QStringList{"没有新的回复记录,点击确定查看回复记录。"});
    // The inbox is created with its heading even when there is nothing to add, so the viewer has a
    // file to open.
    EXPECT_EQ(bytesOf(folder->file("smsdata/msg.txt")), QByteArray("\xca\xd5\xbc\xfe\xcf\xe4\r\n"));
    EXPECT_EQ(opened, QStringList{folder->file("smsdata/msg.txt")});

    w.Release();
    msg->clear();
    // Emptied so that the check below shows the failed login opened nothing, rather than finding
    // the inbox from the first query.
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
        // The old password is compared with the password box exactly as typed, so "abc123 " with
        // its trailing blank is refused. An entry of blanks alone is treated as missing.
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
    // The blank and the & would break the form body if they were not encoded; the new password
    // must arrive as typed.
    w.NewPasswordEdit->setText("new pw&1");
    clickAndWait(w, w.PanelChangeButton);
    ASSERT_EQ(gateway->requests().size(), 1);
    EXPECT_EQ(gateway->requests()[0].path, "/pw/");
    EXPECT_EQ(TestHttpServer::fieldsOf(gateway->requests()[0].body),
              (QList<QPair<QString, QString>>{{"uid", "shop01"}, {"pwd", kDigest}, {"newpwd", "new pw&1"}}));
    EXPECT_EQ(msg->texts(), QStringList{"修改成功。"});
    // Success closes the panel but touches neither the password box nor the stored row: both still
    // hold the old password afterwards.
    EXPECT_FALSE(w.PasswordPanel->isVisible());
    EXPECT_EQ(w.PasswordEdit->text(), "abc123");
    EXPECT_EQ(Settings::read(db(), "短信平台密码"), stored);
    EXPECT_TRUE(w.ReleaseTimer->isActive());
}

TEST_F(SmsFormTest, RefusedConnectionUnlocksAndSaysSo) {
    storeAccount();
    quint16 closedPort;
    {
        // Port 0 lets the system choose a free port. Leaving the block closes the listener, so the
        // number is known and nothing answers there.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    DbIni::setValue(Sms::kGatewayKey, QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    TSMSForm& w = shown();
    // After a failed connection these two commands unlock at once and leave the timer off, which
    // is why the second round can click without a release.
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
    // A send that never reached the gateway must not appear in the day's log.
    EXPECT_FALSE(QFile::exists(folder->file("smsdata/2026-12-17.txt")));
}

TEST_F(SmsFormTest, ServerErrorIsATransportFailure) {
    storeAccount();
    TestHttpServer::Reply broken;
    broken.status = 500;
    broken.reason = "Internal Server Error";
    // This body would mean success under a normal status. The status has to be looked at first, or
    // a failed send would be reported and logged as sent.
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
    // The answer is spread out over time, which leaves room to type and click while the request is
    // still under way.
    slow.mode = TestHttpServer::Reply::Mode::Drip;
    slow.dripMs = 400;
    gateway->route("/tx/", slow);
    TSMSForm& w = shown();
    QTest::mouseClick(w.SendButton, Qt::LeftButton);
    // The click returned before the answer: the window is locked and keeps handling events.
    EXPECT_TRUE(w.isBusy());
    EXPECT_TRUE(w.isLocked());
    QTRY_COMPARE(gateway->requests().size(), 1);
    // Filling the box leaves the cursor at the start, so it is moved to have the typed letter land
    // after the text.
    w.FlatMemo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.FlatMemo1, "x");
    EXPECT_EQ(w.FlatMemo1->toPlainText(), "周末会员八折x");
    // A second click reaches nothing while the first request is on its way.
    QTest::mouseClick(w.SendButton, Qt::LeftButton);
    // A disabled button ignores both kinds of click, but the direct call to Send goes round the
    // button, so Send itself has to turn away a second request while one is running.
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
    // Keeps the test short. It is a static setting, so it is made on the class before the window
    // sends anything.
    TSMSForm::setReadTimeoutMs(300);
    TSMSForm& w = shown();
    QTest::mouseClick(w.PasswordButton, Qt::LeftButton);
    w.OldPasswordEdit->setText("abc123");
    w.NewPasswordEdit->setText("n2");
    clickAndWait(w, w.PanelChangeButton);
    EXPECT_EQ(msg->texts(), QStringList{"连接短信平台失败：服务器响应超时，请稍后再试。"});
    // A timeout counts as a failed connection: the window is free again at once, without the five
    // seconds that follow an answer.
    EXPECT_FALSE(w.isLocked());
}

TEST_F(SmsFormTest, GatewayAddressMissingSaysSoAndStaysUnlocked) {
    storeAccount();
    // The account is stored, so the credit button is enabled and the click gets as far as the
    // address.
    DbIni::setValue(Sms::kGatewayKey, "");
    TSMSForm& w = shown();
    // A plain click is enough: with no address no request starts, so there is no answer to wait
    // for.
    QTest::mouseClick(w.CreditButton, Qt::LeftButton);
    EXPECT_EQ(msg->texts(), QStringList{"短信平台的地址没有设置或不正确，请联系软件客服。"});
    EXPECT_FALSE(w.isLocked());
    EXPECT_FALSE(w.isBusy());
}
