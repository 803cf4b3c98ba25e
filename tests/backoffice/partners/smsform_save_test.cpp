// The bulk SMS window: saving the account, the logs, and where the window is opened from.
#include "smsform_fixture.h"

TEST_F(SmsFormTest, SaveStoresTheRowsWithThePasswordProtected) {
    // A settings file left by an earlier setup stands in the folder. Once the save is through it
    // must be gone, leaving the account only in the settings rows.
    folder->write("smsdata/smsset.ini", "[sms]\r\nuid=old\r\npwd=old\r\n");
    TSMSForm& w = shown();
    // The messages are compared as a complete list, so whatever the showing said is dropped first.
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
    // Three checks belong together: the row is marked as protected, the typed text does not appear
    // in it, and unprotecting gives back the password with its blank intact.
    EXPECT_TRUE(Secret::isProtected(stored));
    EXPECT_FALSE(stored.contains("S3cret"));
    EXPECT_EQ(Secret::unprotect(stored).value_or("<none>"), "S3cret pw");

    // Shown again: the boxes come back from the rows.
    w.close();
    // Emptied by hand while the window is closed, so that the values seen after the next show can
    // only have been read from the rows.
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
    // An account made of blanks alone counts as none. Saving stays possible, otherwise no account
    // could be entered again.
    QTest::mouseClick(w.SaveButton, Qt::LeftButton);
    EXPECT_TRUE(w.SaveButton->isEnabled());
    for (QPushButton* b : {w.CreditButton, w.PasswordButton, w.RepliesButton, w.LogButton, w.SendButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

TEST_F(SmsFormTest, APasswordThatCannotBeProtectedIsNotSavedAndTheUserIsToldWhy) {
    storeAccount();
    // The protected text itself is kept, so the later comparison also notices a row that was
    // rewritten with the same password.
    const QString stored = Settings::read(db(), "短信平台密码");
    TSMSForm& w = shown();
    msg->clear();
    // The home folder turned read-only: the key cannot be made.
    folder->write("keyhome", "not a folder");
    // A plain file already has the folder's name, so making the folder fails whatever rights the
    // test runs with.
    Secret::setKeyFile(folder->file("keyhome/secret.key"));
    w.AccountEdit->setText("shop02");
    w.PasswordEdit->setText("New#Pass1");
    QTest::mouseClick(w.SaveButton, Qt::LeftButton);
    EXPECT_EQ(msg->texts(), QStringList{"密码无法加密保存，设置没有保存，原来的密码不变。\n无法建立密钥文件所在的文件夹：" +
                                        folder->file("keyhome")});
    EXPECT_EQ(Settings::read(db(), "短信平台密码"), stored);
    // The account stays as well: a refused save writes nothing, because shop02 next to the
    // password of shop01 would be a pair that never belonged together.
    EXPECT_EQ(Settings::read(db(), "短信平台帐号"), "shop01");
    // The stored text can only be read with the key it was made with, so the working key file is
    // set again before unprotecting.
    Secret::setKeyFile(folder->file("key/secret.key"));
    EXPECT_EQ(Secret::unprotect(Settings::read(db(), "短信平台密码")).value_or("<none>"), "abc123");
}

TEST_F(SmsFormTest, SaveCreatesTheFolder) {
    TSMSForm& w = shown();
    // Showing alone makes no folder, which ties its creation to the save. The boxes are empty
    // here, so the save does this without an account too.
    EXPECT_FALSE(QFile::exists(folder->file("smsdata")));
    QTest::mouseClick(w.SaveButton, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(folder->file("smsdata")).isDir());
}

TEST_F(SmsFormTest, OlderClearPasswordIsReplacedWhenTheWindowShows) {
    Settings::write(db(), "短信平台帐号", "shop01");
    Settings::write(db(), "短信平台密码", "abc123");
    TSMSForm& w = shown();
    EXPECT_EQ(w.PasswordEdit->text(), "abc123");
    // No button was clicked: reading the rows for the show already replaces the clear text, while
    // the box still gets the readable password.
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
    // The password panel is opened first to prove that the log list takes its place: the two
    // panels and the content box share the space, one visible at a time.
    QTest::mouseClick(w.PasswordButton, Qt::LeftButton);
    QTest::mouseClick(w.LogButton, Qt::LeftButton);
    EXPECT_TRUE(w.LogPanel->isVisible());
    EXPECT_FALSE(w.FlatMemo1->isVisible());
    EXPECT_FALSE(w.PasswordPanel->isVisible());
    // Three files were written but two are listed, since msg.txt is the inbox and not a day's log.
    ASSERT_EQ(w.LogList->count(), 2);
    EXPECT_EQ(w.LogList->item(0)->text(), "2026-12-16.txt");
    EXPECT_EQ(w.LogList->item(1)->text(), "2026-12-17.txt");
    // The first row is chosen beforehand, so the view button below has a file to open without any
    // selection by the user.
    EXPECT_EQ(w.LogList->currentRow(), 0);
    QTest::mouseClick(w.ViewLogButton, Qt::LeftButton);
    w.LogList->setCurrentRow(1);
    // The signal is raised directly instead of aiming a double click at the row. The button opened
    // the 16th, this opens the 17th, and the recorded order shows which way led to which file.
    emit w.LogList->itemDoubleClicked(w.LogList->item(1));
    EXPECT_EQ(opened, (QStringList{folder->file("smsdata/2026-12-16.txt"), folder->file("smsdata/2026-12-17.txt")}));
    // The log button works as a switch: this click closes the list and brings the content box
    // back, the next opens it again for the cancel button to close.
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
    // The viewer takes a path and returns whether it started. This one always refuses, which must
    // lead to a message with the full path.
    TSMSForm::setViewer([](const QString&) { return false; });
    TSMSForm& w = shown();
    QTest::mouseClick(w.LogButton, Qt::LeftButton);
    QTest::mouseClick(w.ViewLogButton, Qt::LeftButton);
    EXPECT_EQ(msg->texts(), QStringList{"无法打开文件：" + folder->file("smsdata/2026-12-16.txt")});
}

TEST_F(SmsFormTest, CleaningCountersAndClearing) {
    storeAccount();
    TSMSForm& w = shown();
    // The full-width comma and semicolon both separate entries. 12345 is too short and is dropped,
    // so two numbers remain, joined by a plain comma.
    w.MobileMemo->setPlainText("13800138000，13912345678；12345");
    QTest::mouseClick(w.CleanButton, Qt::LeftButton);
    EXPECT_EQ(w.MobileMemo->toPlainText(), "13800138000,13912345678");
    EXPECT_EQ(w.MobileCount->text(), "2");
    // Two Chinese and two Latin characters count as 4, although they take 6 bytes in the local
    // code page.
    w.FlatMemo1->setPlainText("你好ab");
    EXPECT_EQ(w.ContentCount->text(), "4");
    // The counter counts characters; it turns red once the text fills 60 bytes of the local code page.
    w.FlatMemo1->setPlainText(QString(59, QLatin1Char('a')));
    EXPECT_TRUE(w.ContentCount->styleSheet().contains("blue"));
    // Each of these characters takes two bytes, so 30 of them reach exactly 60 bytes and turn the
    // counter red, while the 59 single-byte letters above stay one short.
    w.FlatMemo1->setPlainText(QString(30, QChar(0x597D)));
    EXPECT_EQ(w.ContentCount->text(), "30");
    EXPECT_TRUE(w.ContentCount->styleSheet().contains("red"));
    // The box holds 999 characters at most.
    w.FlatMemo1->setPlainText(QString(1200, QLatin1Char('a')));
    // The limit holds for text set by the program too, not just for typing, and the counter
    // follows the shortened text.
    EXPECT_EQ(w.FlatMemo1->toPlainText().size(), 999);
    EXPECT_EQ(w.ContentCount->text(), "999");
    QTest::mouseClick(w.ClearButton, Qt::LeftButton);
    EXPECT_TRUE(w.MobileMemo->toPlainText().isEmpty());
    EXPECT_TRUE(w.FlatMemo1->toPlainText().isEmpty());
    EXPECT_EQ(w.ContentCount->text(), "0");
}

TEST_F(SmsFormTest, OpenedFromTheRegisterAndTheAnalysis) {
    storeAccount();
    // The numbers passed in go through the same cleaning as the button's: 138-0013-8000 falls into
    // pieces that are too short, so two of the three entries arrive.
    ASSERT_TRUE(WindowRegistry::open("TSMSForm", {{"mobiles", "13800138000,138-0013-8000,15000150000"}}));
    TSMSForm& w = SMSForm();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.MobileMemo->toPlainText(), "13800138000,15000150000");
    EXPECT_EQ(w.MobileCount->text(), "2");
    // No content was passed, so the box keeps what the settings rows gave it.
    EXPECT_EQ(w.FlatMemo1->toPlainText(), "周末会员八折");
    // The window is already open, and a second opening still fills it. A list becomes one line per
    // item.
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
    // Blanks around a number are trimmed and empty entries skipped, but the landline stays in the
    // clipboard text; only the window's own cleaning drops it.
    const QStringList contacts{" 13800138000 ", "", "0571-88886666", "  ", "15000150000"};
    denyRight(27);
    smsToListedPartners(contacts);
    // The clipboard is filled all the same; the window stays closed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "13800138000,0571-88886666,15000150000");
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
    openSmsManager();
    EXPECT_EQ(msg->texts(), (QStringList{"您没有权限!", "您没有权限!"}));
    // The existence test comes first, so the check also holds when no window was ever made.
    EXPECT_FALSE(hasSMSForm() && SMSForm().isVisible());

    // Permissions count from 1 and the string from 0, so permission 27 sits at index 26.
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
    // Waits until the server has the request, so the window is destroyed while the request is
    // really under way.
    QTRY_COMPARE(gateway->requests().size(), 1);
    EXPECT_TRUE(w.isBusy());
    // The reference w is dead after this call; only the recorded messages may be looked at.
    destroySMSForm();
    // Gives anything still queued for the destroyed window its chance to run, so that a late
    // message would be caught below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(msg->texts().isEmpty());
}
