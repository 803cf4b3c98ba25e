/*
 * Drives LoadSysset_Ini, CreatSysset_Ini and SaveDataIni against data/data.ini, a list of 62 lines
 * whose values are found by position and not by caption. The tests read the file as a list, change
 * single positions, write it back and load it into a MainState. A caption mostly stands on the
 * line before its value, as [收银台文件] at index 12 and its template at 13. Indexes count from 0, so
 * index 61 is the last line.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "backoffice/core/dataini.h"
#include "backoffice_fixture.h"
#include "platform/gbk.h"

class DataIniFile : public BackofficeTest {
protected:
    // Reads the file anew on each call, so a list taken before a save shows the old state until it
    // is fetched again.
    QStringList lines() { return Gbk::readLines(DataIni::path()); }
};

TEST_F(DataIniFile, CreatedWithSixtyTwoLinesFromTheSettingsRows) {
    // Both rows must be stored before the load, because the load builds the missing file from
    // them: COM2 lands at index 1 and the transfer template at index 33.
    Settings::write(db(), "热敏打印机端口", "COM2");
    Settings::write(db(), "调拨单文件", "调拨单.fr3");
    MainState s;
    ASSERT_TRUE(LoadSysset_Ini(db(), s));
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 62);
    EXPECT_EQ(l[0], QStringLiteral("[热敏打印机端口]"));
    EXPECT_EQ(l[1], QStringLiteral("COM2"));
    EXPECT_EQ(l[9], QStringLiteral("============"));
    EXPECT_EQ(l[12], QStringLiteral("[收银台文件]"));
    EXPECT_EQ(l[13], QStringLiteral("收银小票-小.fr3"));
    EXPECT_EQ(l[33], QStringLiteral("调拨单.fr3"));
    EXPECT_EQ(l[47], QStringLiteral("现金"));
    EXPECT_EQ(l[49], QStringLiteral("按商品编号"));
    EXPECT_EQ(l[51], QStringLiteral("条码"));
    EXPECT_EQ(l[60], QStringLiteral("[类别树显示]"));
    EXPECT_EQ(l[61], QStringLiteral("是"));
    EXPECT_EQ(s.SalesDocTemplate, QStringLiteral("销售单.fr3"));
    EXPECT_EQ(s.BackupFolder, folder->path() + "/data/");
    EXPECT_EQ(s.MemberTopUpTemplate, QStringLiteral("会员充值凭证.fr3"));
    // GBK with CR LF, as the cash desk reads it.
    QFile f(DataIni::path());
    // The raw bytes are checked because a list of lines no longer shows the encoding or the line
    // ends.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.startsWith(Gbk::encode("[热敏打印机端口]\r\n")));
    EXPECT_TRUE(msg->texts().isEmpty());
}

TEST_F(DataIniFile, EmptyFileIsRecreatedWithOneMessage) {
    // An existing file of no bytes is told apart from a missing one: the missing file is made
    // silently, this one brings a message.
    folder->write("data/data.ini", "");
    MainState s;
    ASSERT_TRUE(LoadSysset_Ini(db(), s));
    EXPECT_EQ(msg->texts(), QStringList{QStringLiteral("单据格式文件设置为空，软件已自动修复。")});
    EXPECT_EQ(lines().size(), 62);
}

TEST_F(DataIniFile, FormatCheckOnLineTwelve) {
    MainState s;
    CreatSysset_Ini(db(), s);
    QStringList l = lines();
    // One trailing blank after the caption is enough for the load to refuse the file.
    l[12] = QStringLiteral("[收银台文件] ");
    Gbk::writeLines(DataIni::path(), l);
    EXPECT_FALSE(LoadSysset_Ini(db(), s));
    EXPECT_TRUE(msg->saw("DATA文件夹里面的data.ini文件格式不正确，可联系软件客服把此文件发给你，放到DATA文件夹即可。"));
}

TEST_F(DataIniFile, MissingBackupFolderFallsBackAndShortFileReadsEmpty) {
    MainState s;
    CreatSysset_Ini(db(), s);
    QStringList l = lines();
    // This folder is not created, so the load must fall back to the data folder.
    l[53] = folder->path() + "/nowhere/";
    l[55] = "220";
    // mid(0, 56) keeps indexes 0 to 55, so the width 220 is the last line left. The category tree
    // value at index 61 is gone and reads as an empty string, and the load still succeeds.
    Gbk::writeLines(DataIni::path(), l.mid(0, 56));  // cut short after the picker width
    ASSERT_TRUE(LoadSysset_Ini(db(), s));
    EXPECT_EQ(s.BackupFolder, folder->path() + "/data/");
    EXPECT_EQ(s.PickerWidth, 220);
    EXPECT_EQ(s.CategoryTreeShown, QString());
}

TEST_F(DataIniFile, SaveKeepsLinesFiftyAndFiftyOneAndWritesFields) {
    MainState s;
    CreatSysset_Ini(db(), s);
    QStringList l = lines();
    // Index 50 is a caption and 51 its value. The save must take both from the file as it stands,
    // while the caption at index 60 is written anew with its own wording.
    l[50] = "[自己的]";
    l[51] = "助记码";
    Gbk::writeLines(DataIni::path(), l);
    ASSERT_TRUE(LoadSysset_Ini(db(), s));
    s.PickerLeft = 321;
    s.PickerTop = 45;
    // The blanks around the port must be trimmed, so index 5 holds COM3 alone.
    s.PoleDisplayPort = " COM3 ";
    ASSERT_TRUE(SaveDataIni(s));
    l = lines();
    ASSERT_EQ(l.size(), 62);
    EXPECT_EQ(l[50], QStringLiteral("[自己的]"));
    EXPECT_EQ(l[51], QStringLiteral("助记码"));
    EXPECT_EQ(l[5], QStringLiteral("COM3"));
    EXPECT_EQ(l[57], QStringLiteral("321"));
    EXPECT_EQ(l[59], QStringLiteral("45"));
    EXPECT_EQ(l[60], QStringLiteral("[类别树是否显示]"));
    // A fresh state shows that the saved value comes back from the file and not from memory.
    MainState again;
    ASSERT_TRUE(LoadSysset_Ini(db(), again));
    EXPECT_EQ(again.PickerLeft, 321);
}

TEST_F(DataIniFile, SaveRefusedWhenBothCashDeskValuesAreEmpty) {
    MainState s;
    CreatSysset_Ini(db(), s);
    const QStringList before = lines();
    // Both values are cleared together, since the refusal is for the case where neither is set.
    // The file must then keep its old lines.
    s.PosAccount.clear();
    s.PosReceiptTemplate.clear();
    EXPECT_FALSE(SaveDataIni(s));
    EXPECT_TRUE(msg->saw("注意：[收银台文件]和[收银台的资金帐号]都为空，不能保存。"));
    EXPECT_EQ(lines(), before);
}
