/*
 * Exercises the settings window and the save routine behind it, from refused input to values that
 * survive a restart. Some tests call the save routine directly with a set of values built from the
 * main window's state; others fill in the window's boxes and call its click handlers. A save has
 * to show up in two places, the database and the running main window's state, so tests check one
 * or both. The rest cover what the same window does outside saving: template lists, manual
 * backups, deletion of old copies, and test output to the cash drawer and customer display.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "ptypair.h"
#include "backoffice/core/dataini.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/options.h"
#include "backoffice/core/settingsload.h"
#include "backoffice/core/syssetform.h"
#include "backoffice/core/syssettings.h"
#include "backoffice/core/windows.h"
#include "common/devices.h"
#include "backoffice_fixture.h"
#include "common/settings.h"
#include "platform/clock.h"
#include "platform/gbk.h"

namespace {
// Names in the first column of the backup list, sorted so that a comparison does not depend on the
// order in which the window lists them.
QStringList listed(const TSysSetForm& f) {
    QStringList names;
    for (int i = 0; i < f.BackupList->topLevelItemCount(); ++i) names << f.BackupList->topLevelItem(i)->text(0);
    names.sort();
    return names;
}
}  // namespace

// Starts each test logged in as the administrator, with stored settings that pass the checks of a
// save. A test can then change one value and know that a refusal comes from that value.
class SysSetTest : public BackofficeTest {
protected:
    // The settings are written before the login because the login loads them into the main
    // window's state, which is where values() takes its figures from. Clearing the messages
    // afterwards lets a test look at its own messages alone.
    void SetUp() override {
        BackofficeTest::SetUp();
        for (auto [k, v] : {std::pair{"会员打折", "1"}, {"最低打折", "0"}, {"单号长度", "6"}, {"商品编号位数", "4"},
                            {"默认单价公式", "*1.3"}, {"存货提醒上限", "9"}, {"存货提醒下限", "1"}})
            Settings::write(db(), QString::fromUtf8(k), QString::fromUtf8(v));
        ASSERT_TRUE(loginAs("管理员", "594"));
        msg->clear();
    }
    void TearDown() override {
        BackofficeTest::TearDown();
    }
    // The boxes as a fresh window shows them.
    SysSettings::Values values() { return SysSettings::fromState(db(), Form1().state()); }
};

// Each row spoils one value in an otherwise acceptable set and names the message expected for it.
// The company name is changed in every attempt as a marker: if it still reads as before, the
// refused save wrote nothing of the set ahead of the failing check.
TEST_F(SysSetTest, ChecksRefuseBeforeAnythingIsWritten) {
    const struct {
        const char* key;  // a settings key, or "backup", or a template caption
        const char* value;
        const char* message;
    } cases[] = {
        {"会员打折", " ", "会员折扣不能为空!"},
        {"最低打折", "", "最低折扣不能为空!"},
        {"单号长度", "", "单号位数不能为空，也不能为0"},
        {"单号长度", "0", "单号位数不能为空，也不能为0"},
        {"商品编号位数", "四", "商品编号位数必须为数字!"},
        {"会员打折", "1a", "会员打折必须为数字!"},  // holds a digit, but does not convert
        {"默认单价公式", "abc", "默认单价设定必须为数字!"},
        {"默认单价公式", "*1a", "默认单价设定必须为数字!"},
        {"最低打折", "x", "最低折扣必须为数字!"},
        {"存货提醒上限", "9x", "存货提醒上限必须为数字!"},
        {"存货提醒下限", "", "存货提醒下限必须为数字!"},
        {"单号长度", "6a", "单号长度必须为数字!"},
        {"单号长度", "9", "单号位数长度不能超过8，请修改。"},
        {"会员积分比率", "x", "积分比率设定必须为数字!"},
        {"会员打折", "0.05", "客户默认折扣不能小于0.1!"},
        {"会员积分比率", "0", "积分比率设定必须大于0"},
        {"backup", "nowhere", "数据库备份的路径不存在，请更改。"},
        {"默认批发价公式", "*x", "默认批发价设定必须为数字!"},
        {"销售单文件：", "../../etc/passwd", "[销售单文件]只能填写文件名，文件要放在它的格式文件夹里。"},
    };
    for (const auto& c : cases) {
        SysSettings::Values v = values();
        v.rows["单位名称"] = "新名字";
        // Set before the row's own value goes in, so the two rows that test this ratio overwrite
        // it and the others carry a valid one.
        v.rows["会员积分比率"] = "1";
        // The key picks its target: the backup folder, a template file name if the caption is
        // known there, otherwise a settings row.
        if (QString(c.key) == "backup") v.backupFolder = c.value;
        else if (v.templateNames.contains(c.key)) v.templateNames[c.key] = c.value;
        else v.rows[c.key] = c.value;
        const auto check = SysSettings::save(db(), Form1().state(), v);
        EXPECT_EQ(check.message, QString::fromUtf8(c.message)) << c.key << "=" << c.value;
        EXPECT_EQ(Settings::read(db(), "单位名称"), QStringLiteral("小店")) << c.key;
    }
    // Refused without permission 91.
    Form1().state().UserRights = QString(90, QLatin1Char('1')) + QLatin1Char('0');
    // Ninety ones and a zero: right 91, counted from 1, is the character at index 90. The values
    // are left as loaded, which a save accepts elsewhere, so the refusal can only come from the
    // missing right.
    EXPECT_EQ(SysSettings::save(db(), Form1().state(), values()).message, QStringLiteral("您没有权限!"));
}

// The accepted side of two limits whose refused side is tested above: a number length of 8 passes
// where 9 fails, and a discount of 0.1 passes where 0.05 fails. The running state must follow the
// save without a new login.
TEST_F(SysSetTest, LimitsThatPassAreStored) {
    SysSettings::Values v = values();
    v.rows["单号长度"] = "8";
    v.rows["会员打折"] = "0.1";
    ASSERT_TRUE(SysSettings::save(db(), Form1().state(), v).ok());
    EXPECT_EQ(Settings::read(db(), "单号长度"), "8");
    EXPECT_EQ(Settings::read(db(), "会员打折"), "0.1");
    EXPECT_EQ(Form1().state().DocNumberWidth, "8");
}

TEST_F(SysSetTest, OptionStringIsWrittenWhole) {
    SysSettings::Values v = values();
    // Starting from a default object drops the options loaded at login, so the string below
    // depends on the four flags set here and on the defaults, not on what was stored before.
    v.boxes = Options{};
    v.boxes.OptDailyDocNumbers = true;       // 1
    v.boxes.OptPurchasePriceFormula = true;  // 15
    v.boxes.OptShowReminders = true;         // 36, as the reminders window set it
    v.boxes.OptPosHideProductPanel = true;   // 45
    ASSERT_TRUE(SysSettings::save(db(), Form1().state(), v).ok());
    // Positions count from 1: the flags set above are the ones at 1, 15, 36 and 45. Other
    // positions, such as 3 and 11, hold a one without being set here, so the comparison covers the
    // full string and not just the changed places.
    EXPECT_EQ(Settings::read(db(), "系统设置"), "101000000010111000001000001110101101100000001000000");
    EXPECT_TRUE(Form1().state().opt.OptPurchasePriceFormula);
    // Position 32 of the string is 0, and the state's flag has to agree with it.
    EXPECT_FALSE(Form1().state().opt.OptTrayIcon);
}

TEST_F(SysSetTest, SavedThroughTheWindowAndReadAgainAtTheNextStart) {
    TSysSetForm& f = SysSetForm();
    f.open();
    f.grab();
    EXPECT_EQ(f.RzPageControl1->count(), 5);
    f.rowBoxes["单位名称"]->setCurrentText("新开小店");
    f.rowBoxes["单号长度"]->setCurrentText("4");
    // An emptied price formula is not refused. The save replaces it with 1.3, which must appear in
    // the box as well as in the stored value.
    f.rowBoxes["默认会员价公式"]->setCurrentText("");
    f.optionBoxes[32]->setChecked(true);
    f.optionBoxes[24]->setChecked(true);
    const QString backups = folder->file("备份");
    // The folder has to exist before the save, which refuses a backup path that is not there.
    QDir().mkpath(backups);
    f.BackupFolderEdit->setText(backups);
    f.FlatButton1Click();
    EXPECT_EQ(msg->lastText(), QStringLiteral("保存完毕,系统设置已经生效，[收银台]需要重启程序生效。"));
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='修改基础设置'").toInt(), 1);
    EXPECT_EQ(f.rowBoxes["默认会员价公式"]->currentText(), "1.3");
    EXPECT_EQ(Form1().state().CompanyName, "新开小店");
    EXPECT_TRUE(Form1().state().opt.OptTrayIcon);

    // A new start reads the same values.
    MainState fresh;
    // The loaders fill an empty state, so the values compared below can come only from storage and
    // not from the window that is still running.
    loadLoginSettings(db(), fresh);
    loadMainSettings(db(), fresh);
    ASSERT_TRUE(LoadSysset_Ini(db(), fresh));
    EXPECT_EQ(fresh.CompanyName, "新开小店");
    EXPECT_EQ(fresh.DocNumberWidth, "4");
    EXPECT_EQ(fresh.MemberPriceFormula, "1.3");
    EXPECT_TRUE(optionAt(fresh.OptionString, 32));
    EXPECT_EQ(fresh.BackupFolder, backups);
}

TEST_F(SysSetTest, FirstShowListsTemplatesAsBareNamesAndLogsOnce) {
    folder->write("data/销售单格式/销售单-简单.fr3", "<x/>");
    folder->write("data/销售单格式/收银小票-58MM.fr3", "<x/>");
    folder->write("data/销售单格式/说明.txt", "x");
    TSysSetForm& f = SysSetForm();
    f.open();
    QComboBox* sales = f.templateBoxes["销售单文件："];
    QStringList items;
    for (int i = 0; i < sales->count(); ++i) items << sales->itemText(i);
    items.sort();
    // Only the .fr3 files are offered, without their folder; the text file beside them is left
    // out. Bare names matter because a save refuses a template name that contains a path.
    EXPECT_EQ(items, (QStringList{"收银小票-58MM.fr3", "销售单-简单.fr3"}));
    f.close();
    f.open();
    // The window was opened twice, yet viewing is logged once: the entry belongs to the first
    // show.
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='查看基础设置'").toInt(), 1);
    // Defaults restored and saved.
    f.DefaultsClick();
    EXPECT_EQ(Form1().state().SalesDocTemplate, "销售单-简单.fr3");
    EXPECT_EQ(Form1().state().SettlementSlipTemplate, "销售单-收银结算小票.fr3");
}

TEST_F(SysSetTest, ManualBackupIntoTheChosenFolder) {
    const QString dir = folder->file("备份");
    QDir().mkpath(dir);
    TSysSetForm& f = SysSetForm();
    f.open();
    // Answers are queued before the click, since the handler asks for the folder while it runs.
    msg->answerFile(dir);
    f.FolderButtonClick();
    // Choosing a folder reaches the state at once, without a save, so the backup below already
    // goes there.
    EXPECT_EQ(Form1().state().BackupFolder, dir);
    msg->answerInput("月底");
    f.FlatButton4Click();
    EXPECT_EQ(msg->lastText(), QStringLiteral("备份操作完成。"));
    // On a server the backup is the server's dump.
    const QString copy = db().isServer() ? QStringLiteral("月底.dump") : QStringLiteral("月底.mdb");
    EXPECT_TRUE(QFileInfo::exists(dir + "/" + copy));
    EXPECT_EQ(listed(f), QStringList{copy});
    // Cancelled or blank: nothing.
    msg->clear();
    msg->answerInputCancel();
    f.FlatButton4Click();
    msg->answerInput("  ");
    f.FlatButton4Click();
    // The prompts themselves are recorded with kind "input". Any other kind would mean that a
    // cancelled or blank name had led to a message.
    for (const auto& shown : msg->shown()) EXPECT_EQ(shown.kind, "input") << shown.text.toStdString();
    EXPECT_EQ(listed(f), QStringList{copy});
}

TEST_F(SysSetTest, FailedBackupSaysWhyAndIsNotReportedDone) {
    TSysSetForm& f = SysSetForm();
    f.open();
    Form1().state().BackupFolder = folder->file("gone");
    msg->answerInput("2026-03-16");
    f.FlatButton4Click();
    ASSERT_FALSE(msg->texts().isEmpty());
    EXPECT_TRUE(msg->lastText().startsWith("备份失败：备份文件夹不存在")) << msg->lastText().toStdString();
    EXPECT_FALSE(msg->saw("备份操作完成。"));
    // A blank folder box does not take the folder away.
    Form1().state().BackupFolder = folder->file("data");
    f.BackupFolderEdit->setText("  ");
    // Called directly in place of the edit losing focus, which is when a typed folder is taken
    // over.
    f.BackupFolderExit();
    EXPECT_EQ(Form1().state().BackupFolder, folder->file("data"));
}

TEST_F(SysSetTest, BackupListDeletesOnlyOldDatedCopiesAndNeverTheDatabase) {
    // A file's backups are copies (.mdb) beside the database itself; a server's are its dumps
    // (.dump), and no database file lies among them.
    const bool server = db().isServer();
    const QString ext = server ? QStringLiteral(".dump") : QStringLiteral(".mdb");
    // Builds the expected list for either kind of database: adds the extension, adds the database
    // file where it shares the folder, and sorts as listed() does.
    const auto names = [&](QStringList bases) {
        for (QString& b : bases) b += ext;
        if (!server) bases << QStringLiteral("data.mdb");
        bases.sort();
        return bases;
    };
    Form1().state().BackupFolder = folder->file("data");
    for (const char* name : {"2026-01-01", "2026-01-02", "自动备份"}) folder->write(QString("data/") + name + ext, "x");
    TSysSetForm& f = SysSetForm();
    f.open();
    EXPECT_EQ(listed(f), names({"2026-01-01", "2026-01-02", "自动备份"}));

    if (!server) {
        f.BackupList->setCurrentItem(f.BackupList->findItems("data.mdb", Qt::MatchExactly).first());
        f.DeleteSelectedClick();
        EXPECT_EQ(msg->lastText(), QStringLiteral("这个是软件本身在使用的默认数据库，不能删除。"));
        EXPECT_TRUE(QFileInfo::exists(folder->file("data/data.mdb")));
    }

    Clock::setNow(QDateTime(QDate(2026, 2, 1), QTime(0, 0, 0)));
    f.DeleteOldBackupsClick();
    EXPECT_EQ(listed(f), names({"2026-01-01", "2026-01-02", "自动备份"}));  // exactly 31 days: kept
    Clock::setNow(QDateTime(QDate(2026, 2, 1), QTime(0, 0, 1)));
    f.DeleteOldBackupsClick();
    // One second past 31 days removes the copy of January 1; that of January 2 is only 30 days
    // old. All three files were written together, so the date in the name decides, and a name
    // without a date is kept.
    EXPECT_EQ(listed(f), names({"2026-01-02", "自动备份"}));
    EXPECT_EQ(msg->lastText(), QStringLiteral("删除操作完毕！"));

    const QList<QTreeWidgetItem*> autoCopy = f.BackupList->findItems("自动备份" + ext, Qt::MatchExactly);
    ASSERT_EQ(autoCopy.size(), 1);
    f.BackupList->setCurrentItem(autoCopy.first());
    msg->answer(Msg::Answer::No);
    f.DeleteSelectedClick();
    EXPECT_TRUE(QFileInfo::exists(folder->file("data/自动备份" + ext)));
    // The queued No was used up by the first click. This one gets the default answer, which lets
    // the deletion go ahead.
    f.DeleteSelectedClick();
    EXPECT_FALSE(QFileInfo::exists(folder->file("data/自动备份" + ext)));
}

TEST_F(SysSetTest, DeviceTestButtonsSendToTheChosenPorts) {
    TSysSetForm& f = SysSetForm();
    f.open();
    const QString lpt = folder->file("lpt2");
    QFile(lpt).open(QIODevice::WriteOnly);
    // Points the port name at an ordinary file, so the bytes sent to the printer port can be read
    // back.
    Devices::setDevicePath("LPT2", lpt);
    f.DrawerCommandBox->setCurrentText("CHR(2)+CHR(77)");
    f.PrinterPortBox->setCurrentText("LPT2");
    f.DrawerTestClick();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("发送指令[ CHR(2)+CHR(77) ]到 LPT2 端口。"));
    EXPECT_EQ(Form1().state().DrawerCommand, "CHR(2)+CHR(77)");
    QFile got(lpt);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    // CHR(2) becomes byte 0x02 and CHR(77) byte 0x4D. The command's text itself is not sent.
    EXPECT_EQ(got.readAll(), QByteArray("\x02\x4D", 2));
    EXPECT_EQ(f.DrawerCommandBox->findText("#27+#112+#0+#60+#255"), -1);  // no bytes: not offered

    // A port that is not there is said once; nothing claims the drawer opened.
    Devices::setDevicePath("LPT2", folder->file("no/such/lp"));
    msg->clear();
    f.DrawerTestClick();
    ASSERT_EQ(msg->texts().size(), 1);
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("钱箱没有打开：")));

    Pty pty;
    ASSERT_TRUE(pty.ok());
    Devices::setDevicePath("COM3", pty.path);
    f.DisplayPortBox->setCurrentText("COM3");
    f.DisplayTestClick();
    // Twelve bytes: escape, Q, A, the eight characters of the amount and a carriage return.
    EXPECT_EQ(pty.read(12), QByteArray("\x1BQA88888.88\r"));
    Devices::closeDisplay();
    // The device paths are shared by the whole process, so they are put back for the tests that
    // follow.
    Devices::resetDevicePaths();
}

// As a shop would: 基础设置 from the main window's command, a few changes, save, start again.
TEST_F(SysSetTest, ValuesHoldAfterARestartAndTheMainWindowUsesThem) {
    // Opened by class name through the registry; SysSetForm() must then return that same visible
    // window.
    ASSERT_TRUE(WindowRegistry::open("TSysSetForm"));
    TSysSetForm& f = SysSetForm();
    ASSERT_TRUE(f.isVisible());
    f.rowBoxes["单位名称"]->setCurrentText("顺心百货");
    f.rowBoxes["单号长度"]->setCurrentText("5");
    f.optionBoxes[1]->setChecked(true);   // daily document numbers
    f.optionBoxes[43]->setChecked(true);  // hide colour and size
    f.FlatButton1Click();
    ASSERT_EQ(msg->lastText(), QStringLiteral("保存完毕,系统设置已经生效，[收银台]需要重启程序生效。"));

    Form1().close();
    destroySysSetForm();
    // Both windows are gone before the next login, so what the new state holds has to come from
    // the database.
    destroyWindows();
    ASSERT_TRUE(loginAs("管理员", "594"));
    const MainState& s = Form1().state();
    EXPECT_EQ(s.CompanyName, "顺心百货");
    EXPECT_EQ(s.DocNumberWidth, "5");
    EXPECT_TRUE(s.opt.OptDailyDocNumbers);
    EXPECT_TRUE(s.opt.OptHideColourSize);
    EXPECT_TRUE(Form1().windowTitle().startsWith("顺心百货"));
    // The reopened window shows the stored values.
    SysSetForm().open();
    EXPECT_EQ(SysSetForm().rowBoxes["单号长度"]->currentText(), "5");
    EXPECT_TRUE(SysSetForm().optionBoxes[43]->isChecked());
}
