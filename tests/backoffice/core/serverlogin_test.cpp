// A shop whose database is on a PostgreSQL server: the login's data file box names the server, a
// switch to a data file is asked first and takes that file for this run only, and an old file
// left in data/ is neither converted nor opened. These run in the server run only.
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <gtest/gtest.h>

#include "backoffice/core/login.h"
#include "backoffice/core/loginform.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/migration.h"
#include "backoffice/core/windows.h"
#include "backoffice_fixture.h"
#include "common/datafile.h"
#include "common/dbini.h"
#include "common/oldlayout.h"
#include "common/schema.h"
#include "oldshop.h"
#include "platform/gbk.h"
#include "testserver.h"

namespace {

QByteArray digest(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class ServerLogin : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        if (!TestServer::active()) GTEST_SKIP() << "a shop on a server: the server run";
        useTestKeyFile();
    }
    // A shop file of this program beside the server, with a user of its own.
    QString shopFile() {
        const QString file = folder->file(QStringLiteral("data/分店.mdb"));
        Db d(QStringLiteral("shopfile"));
        EXPECT_TRUE(d.openFile(file));
        Schema::ensure(d);
        d.exec(QStringLiteral("update 员工资料表 set 姓名='分店店长' where ID=1"));
        d.close();
        return file;
    }
    TLoginForm& shown() {
        TLoginForm& login = LoginForm();
        EXPECT_TRUE(login.FormCreate());
        login.FormShow();
        login.Edit2->setText(QStringLiteral("594"));
        return login;
    }
};

TEST_F(ServerLogin, TheBoxNamesTheServerAndTheLoginWritesItDown) {
    TLoginForm& login = shown();
    const DbIni::Server s = DbIni::server();
    const QString box = QStringLiteral("PostgreSQL 服务器 %1:%2 数据库 %3").arg(s.host).arg(s.port).arg(TestServer::database());
    EXPECT_EQ(login.RzButtonEdit1->text(), box);
    login.FlatButton1Click();
    ASSERT_TRUE(Form1().state().LoggedIn);
    EXPECT_TRUE(Form1().windowTitle().contains(box)) << Form1().windowTitle().toStdString();
    // The server's lines are filled; the password line stays empty (never in clear).
    EXPECT_EQ(Gbk::readLines(folder->file(QStringLiteral("data/DataPath.INI"))),
              (QStringList{"[数据库地址]", box, "[服务器IP]", s.host, "[用户名]", s.user, "[密码]", "", "[端口]",
                           QString::number(s.port), "[网络]", "", "[服务器数据名]", TestServer::database()}));
}

TEST_F(ServerLogin, NoToTheQuestionKeepsTheServerAndOpensNoChooser) {
    shopFile();
    TLoginForm& login = shown();
    const QString box = login.RzButtonEdit1->text();
    msg->answer(Msg::Answer::No);
    login.RzButtonEdit1ButtonClick();
    ASSERT_EQ(msg->shown().size(), 1);  // the question only
    EXPECT_EQ(msg->lastText(), switchFromServerQuestion(box));
    EXPECT_EQ(msg->shown().first().title, QStringLiteral("提示"));
    EXPECT_EQ(msg->shown().first().buttons, Msg::Buttons::YesNo);
    EXPECT_TRUE(msg->lastText().contains(QStringLiteral("其它电脑看不到")));
    EXPECT_TRUE(Db::main().isServer());
    EXPECT_EQ(login.RzButtonEdit1->text(), box);
    EXPECT_EQ(login.ComboBox1->currentText(), QStringLiteral("管理员"));
}

TEST_F(ServerLogin, YesTakesTheChosenFileForThisRunAndTheLoginNamesIt) {
    const QString file = shopFile();
    TLoginForm& login = shown();
    msg->answer(Msg::Answer::Yes);
    msg->answerFile(file);
    login.RzButtonEdit1ButtonClick();
    // The file itself is open, though data/db.ini still names the server.
    EXPECT_FALSE(Db::main().isServer());
    EXPECT_EQ(Db::main().path(), file);
    EXPECT_TRUE(DbIni::usesServer());
    EXPECT_EQ(login.RzButtonEdit1->text(), file);
    EXPECT_EQ(login.ComboBox1->currentText(), QStringLiteral("分店店长"));
    login.Edit2->setText(QStringLiteral("594"));
    login.FlatButton1Click();
    ASSERT_TRUE(Form1().state().LoggedIn);
    EXPECT_TRUE(Form1().windowTitle().contains(QStringLiteral("分店.mdb")));
    const QStringList dataPath = Gbk::readLines(folder->file(QStringLiteral("data/DataPath.INI")));
    ASSERT_EQ(dataPath.size(), 14);
    EXPECT_EQ(dataPath[1], file);
    EXPECT_EQ(dataPath[3], QString());
    EXPECT_EQ(dataPath[13], QString());
    // The server's own users were not touched by the login in the file.
    Db server(QStringLiteral("check"));
    ASSERT_TRUE(server.open(QString()));
    EXPECT_TRUE(server.isServer());
    EXPECT_EQ(server.scalar(QStringLiteral("select count(*) from 日志表 where 操作='登录系统'")).toInt(), 0);
}

TEST_F(ServerLogin, AFileThatCannotBeUsedLeavesTheServerOpen) {
    TLoginForm& login = shown();
    const QString box = login.RzButtonEdit1->text();
    const QString other = folder->file(QStringLiteral("data/坏.mdb"));
    folder->write(QStringLiteral("data/坏.mdb"), "not a database at all, only some text");
    msg->answer(Msg::Answer::Yes);
    msg->answerFile(other);
    login.RzButtonEdit1ButtonClick();
    EXPECT_EQ(msg->shown().size(), 3);  // question, chooser, the refusal
    EXPECT_TRUE(Db::main().isServer());
    EXPECT_TRUE(databaseAnswers(Db::main()));
    EXPECT_EQ(login.RzButtonEdit1->text(), box);
}

// An old file left in data/ by the shop's earlier system: the server is the database, so nothing
// offers to convert the file and the file stays as it was.
TEST_F(ServerLogin, AnOldFileInTheDataFolderIsLeftAloneAndTheCommandSaysWhy) {
    Db::main().close();
    const QString data = folder->file(QStringLiteral("data/data.mdb"));
    OldShop::write(data);
    const QByteArray before = digest(data);
    ASSERT_TRUE(startDatabase());
    EXPECT_TRUE(Db::main().isServer());
    TLoginForm& login = LoginForm();
    EXPECT_TRUE(login.FormCreate());
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(login.RzLabel1->text(), QStringLiteral("加载中..."));

    EXPECT_EQ(Migration::run(data), Migration::Outcome::Declined);
    ASSERT_EQ(msg->shown().size(), 1);
    EXPECT_EQ(msg->lastText(), Migration::onServerMessage(DbIni::server().shown()));
    EXPECT_EQ(digest(data), before);
    EXPECT_EQ(OldLayout::detect(data), OldLayout::Kind::OldSqlite);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral(".转换中")));
}

// A server that does not answer at the start: the start said so; the login stays up without a
// word about data/data.mdb, which this shop does not use.
TEST_F(ServerLogin, AServerThatDoesNotAnswerKeepsTheLoginUpWithoutTheFileMessage) {
    Db::main().close();
    TLoginForm& login = LoginForm();
    EXPECT_TRUE(login.FormCreate());
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(login.RzLabel1->text(), QStringLiteral("加载中..."));
    EXPECT_EQ(login.RzButtonEdit1->text(), DbIni::server().shown());
}

}  // namespace
