// How the cash desk reaches the shop's database: the data file on this computer (never over a
// network share), or the PostgreSQL server data/db.ini names; and a sale when the server goes away
// in the middle of its commit.
#include <QFile>
#include <QLabel>
#include <QApplication>
#include <QShortcut>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "cash_fixture.h"
#include "cashdesk/checkout.h"
#include "cashdesk/connection.h"
#include "cashdesk/showprice.h"
#include "common/dbini.h"
#include "common/schema.h"
#include "platform/appdir.h"
#include "testserver.h"

using Cash::CheckoutForm;

namespace {
constexpr quint64 kNfs = 0x6969, kExt4 = 0xEF53;
quint64 g_fs = kExt4;
quint64 fakeProbe(const QString&) { return g_fs; }

struct ProbeScope {
    explicit ProbeScope(quint64 fs) {
        g_fs = fs;
        CashConnection::setProbe(fakeProbe);
    }
    ~ProbeScope() { CashConnection::setProbe(nullptr); }
};
}  // namespace

TEST(CashConnectionRules, NetworkFileSystemsAreTold) {
    const struct {
        quint64 magic;
        bool network;
        const char* what;
    } cases[] = {
        {0x6969, true, "NFS"},          {0xFF534D42, true, "CIFS"},   {0xFE534D42, true, "SMB2"},
        {0x517B, true, "smbfs"},        {0x01021997, true, "9P"},     {0xEF53, false, "ext4"},
        {0x58465342, false, "xfs"},     {0x9123683E, false, "btrfs"}, {0x01021994, false, "tmpfs"},
        {0x65735546, false, "FUSE (also local disks)"}, {0, false, "unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(CashConnection::isNetworkFileSystem(c.magic), c.network) << c.what;
}

// The file installation, in either run: db.ini names the file.
class CashFileConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<ProgramFolder>();
        msg = std::make_unique<ScriptedMsg>();
        DbIni::ensure();
        DbIni::setValue(DbIni::kBackend, QStringLiteral("sqlite"));
        Db made(QStringLiteral("made"));
        ASSERT_TRUE(made.openFile(folder->file(QStringLiteral("data/data.mdb"))));
        Schema::ensure(made);
        made.close();
    }
    void TearDown() override {
        Db::main().close();
        msg.reset();
        folder.reset();
    }
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ScriptedMsg> msg;
};

TEST_F(CashFileConnectionTest, ADataFileOnANetworkShareIsRefusedWithoutTouchingIt) {
    const QString file = folder->file(QStringLiteral("data/data.mdb"));
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        ProbeScope share(kNfs);
        EXPECT_FALSE(CashConnection::open(Db::main()));
    }
    EXPECT_FALSE(Db::main().isOpen());
    ASSERT_EQ(msg->shown().size(), 1);
    EXPECT_EQ(msg->lastText(), CashConnection::networkShareMessage(file));
    EXPECT_TRUE(msg->lastText().contains(QStringLiteral("网络共享")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));

    ProbeScope local(kExt4);
    EXPECT_TRUE(CashConnection::open(Db::main()));
    EXPECT_FALSE(Db::main().isServer());
    EXPECT_EQ(CashConnection::shownDatabase(Db::main()), QStringLiteral("data/data.mdb"));
    EXPECT_EQ(msg->shown().size(), 1);
}

TEST_F(CashFileConnectionTest, AServerThatCannotBeReachedIsRefusedInChinese) {
    DbIni::setValue(DbIni::kBackend, QStringLiteral("postgresql"));
    DbIni::setValue(DbIni::kHost, QStringLiteral("127.0.0.1"));
    DbIni::setValue(DbIni::kPort, QStringLiteral("1"));  // nothing listens there
    DbIni::setValue(DbIni::kDatabaseName, QStringLiteral("shop"));
    ProbeScope share(kNfs);  // no file guard on a server installation: the server is what fails
    EXPECT_FALSE(CashConnection::open(Db::main()));
    EXPECT_FALSE(Db::main().isOpen());
    ASSERT_EQ(msg->shown().size(), 1);
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("无法连接PostgreSQL 服务器 127.0.0.1:1 数据库 shop。\n"
                                                          "无法连接数据库服务器，请检查网络和数据库服务器后再试。")))
        << msg->lastText().toStdString();
    EXPECT_FALSE(msg->lastText().contains(QStringLiteral("网络共享")));
}

// The server installation: the server run only.
class CashServerConnectionTest : public CashTest {
protected:
    void SetUp() override {
        if (!TestServer::active()) GTEST_SKIP() << "a server installation needs the server";
        CashTest::SetUp();
    }
};

TEST_F(CashServerConnectionTest, TheServerIsUsedWhereverTheProgramFolderLies) {
    Db::main().close();
    ProbeScope share(kNfs);
    ASSERT_TRUE(CashConnection::open(Db::main()));
    EXPECT_TRUE(Db::main().isServer());
    EXPECT_TRUE(msg->shown().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder->file(QStringLiteral("data/data.mdb"))));
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    EXPECT_EQ(Cash::LoginForm().RzButtonEdit1->text(), DbIni::server().shown());
    EXPECT_TRUE(Cash::LoginForm().RzButtonEdit1->text().startsWith(QStringLiteral("PostgreSQL 服务器 ")));
}

TEST(CashServerConnection, AnEmptyServerDatabaseIsLeftToTheBackOffice) {
    if (!TestServer::active()) GTEST_SKIP() << "an empty server database needs the server";
    ProgramFolder folder;  // its own empty database on the server, named in data/db.ini
    ScriptedMsg msg;
    DbIni::ensure();
    EXPECT_FALSE(CashConnection::open(Db::main()));
    EXPECT_FALSE(Db::main().isOpen());
    ASSERT_EQ(msg.shown().size(), 1);
    EXPECT_EQ(msg.lastText(), CashConnection::emptyServerMessage(DbIni::server().shown()));
    // Nothing was laid out: the back office still finds an empty database.
    Db peek(QStringLiteral("peek"));
    ASSERT_TRUE(peek.open(QString()));
    EXPECT_FALSE(peek.exists(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema=current_schema()")));
    peek.close();
}

// The server goes away while a sale is being written: the sale fails in Chinese and nothing of it
// is left; once the server answers again the same sale goes through whole under its number.
TEST_F(CashServerConnectionTest, AServerLostInTheMiddleOfASaleLeavesNoHalfSale) {
    Shop::product(db(), {.code = "1001", .name = "苹果", .unit = "个", .cost = 6, .retail = 9, .wholesale = 7, .member = 8},
                  {{.colour = "", .size = "", .barcode = "6901001", .batch = "", .warehouse = "总店", .qty = 10}});
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    CheckoutForm().RzButtonEdit2->setText(QStringLiteral("6901001"));
    CheckoutForm().SpeedButton2Click();
    ASSERT_EQ(CheckoutForm().MemTableEh1->count(), 1);
    const QString number = CheckoutForm().RzEdit1->text();
    // The connection ends on the server's side as the payment row is written, after the header and
    // the lines.
    db().exec("CREATE FUNCTION cut_off() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
              "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $f$");
    db().exec("CREATE TRIGGER cut_off BEFORE INSERT ON 客户余额明细账 FOR EACH ROW EXECUTE FUNCTION cut_off()");
    msg->setDefaultAnswer(Msg::Answer::Ok);
    CheckoutForm().SpeedButton1Click();
    Cash::PriceForm().RzBitBtn2Click();
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("保存失败，本单没有保存，请重新结帐。\n"
                                                          "无法连接数据库服务器，请检查网络和数据库服务器后再试。")))
        << msg->lastText().toStdString();
    {
        auto other = secondConnection();
        EXPECT_EQ(other->scalar("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}).toInt(), 0);
        EXPECT_EQ(other->scalar("select count(*) from 客户余额明细账 where 单号=:n", {{"n", number}}).toInt(), 0);
        EXPECT_TRUE(other->exists("select 1 from 销售记录表 where 单号=:n and 运费 is null", {{"n", number}}));
        other->exec("DROP TRIGGER cut_off ON 客户余额明细账");
    }
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);
    // The server answers again: the cashier pays once more.
    Cash::PriceForm().RzBitBtn2Click();
    EXPECT_EQ(db().scalar("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}).toInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from 客户余额明细账 where 单号=:n", {{"n", number}}).toInt(), 1);
    EXPECT_DOUBLE_EQ(db().scalar("select 已付金额 from 销售记录表 where 单号=:n", {{"n", number}}).toDouble(), 9);
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 0);
    EXPECT_NE(CheckoutForm().RzEdit1->text(), number);
}

// The server cannot be reached at all when the cashier pays: the sale is refused in Chinese, the
// program carries on with the cart as it was, and the same sale goes through once the server
// answers again.
TEST_F(CashServerConnectionTest, AServerThatCannotBeReachedAtPayingKeepsTheCartForLater) {
    Shop::product(db(), {.code = "1001", .name = "苹果", .unit = "个", .cost = 6, .retail = 9, .wholesale = 7, .member = 8},
                  {{.colour = "", .size = "", .barcode = "6901001", .batch = "", .warehouse = "总店", .qty = 10}});
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    CheckoutForm().RzButtonEdit2->setText(QStringLiteral("6901001"));
    CheckoutForm().SpeedButton2Click();
    const QString number = CheckoutForm().RzEdit1->text();
    msg->setDefaultAnswer(Msg::Answer::Ok);
    CheckoutForm().SpeedButton1Click();
    auto admin = secondConnection();
    const QVariant pid = db().scalar("SELECT pg_backend_pid()");
    // The server's own maintenance database: a database cannot shut its doors from inside.
    const DbIni::Server here = DbIni::server();
    Db outside(QStringLiteral("outside"));
    ASSERT_TRUE(outside.openServer(here.host, here.port, QStringLiteral("postgres"), here.user, here.password));
    const auto doors = [&](bool open) {
        outside.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2").arg(TestServer::database(), open ? "true" : "false"));
    };
    doors(false);
    admin->exec("SELECT pg_terminate_backend(:p)", {{"p", pid}});
    Cash::PriceForm().RzBitBtn2Click();
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("保存失败，本单没有保存，请重新结帐。\n"
                                                          "无法连接数据库服务器，请检查网络和数据库服务器后再试。")))
        << msg->lastText().toStdString();
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);
    EXPECT_EQ(CheckoutForm().RzEdit1->text(), number);
    EXPECT_EQ(admin->scalar("select count(*) from 销售记录明细表").toInt(), 0);
    doors(true);
    Cash::PriceForm().RzBitBtn2Click();
    EXPECT_EQ(admin->scalar("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}).toInt(), 1);
    EXPECT_EQ(admin->scalar("select count(*) from 客户余额明细账 where 单号=:n", {{"n", number}}).toInt(), 1);
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 0);
}

// With the server gone, every key of the checkout window and the window's timers answer in the
// system's words and the program carries on; selling works again once the server is back.
TEST_F(CashServerConnectionTest, WithTheServerGoneEveryKeyAnswersAndTheDeskCarriesOn) {
    Shop::product(db(), {.code = "1001", .name = "苹果", .unit = "个", .cost = 6, .retail = 9, .wholesale = 7, .member = 8},
                  {{.colour = "", .size = "", .barcode = "6901001", .batch = "", .warehouse = "总店", .qty = 10}});
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::Tform1& f = CheckoutForm();
    f.RzButtonEdit2->setText(QStringLiteral("6901001"));
    f.SpeedButton2Click();
    ASSERT_EQ(f.MemTableEh1->count(), 1);
    msg->setDefaultAnswer(Msg::Answer::Ok);
    const DbIni::Server here = DbIni::server();
    Db outside(QStringLiteral("outside"));
    ASSERT_TRUE(outside.openServer(here.host, here.port, QStringLiteral("postgres"), here.user, here.password));
    const auto doors = [&](bool open) {
        outside.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2").arg(TestServer::database(), open ? "true" : "false"));
    };
    const QVariant pid = db().scalar("SELECT pg_backend_pid()");
    doors(false);
    outside.exec("SELECT pg_terminate_backend(:p)", {{"p", pid}});
    const int before = int(msg->shown().size());
    for (auto it = f.keyMap.cbegin(); it != f.keyMap.cend(); ++it) {
        EXPECT_NO_THROW(emit it.value()->activated()) << it.key().toStdString();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &f && w->isVisible() && w != &Cash::LoginForm()) w->hide();
    }
    // A scan finds nothing: no line of an earlier search is sold in its place.
    const int lines = f.MemTableEh1->count();
    f.RzButtonEdit2->setText(QStringLiteral("6901001"));
    EXPECT_NO_THROW(f.SpeedButton2Click());
    EXPECT_EQ(f.MemTableEh1->count(), lines);
    EXPECT_NO_THROW(f.OnLineTimeTimer());
    EXPECT_NO_THROW(f.Timer2Timer());
    for (qsizetype i = before; i < msg->shown().size(); ++i) {
        const QString text = msg->shown().at(i).text;
        EXPECT_FALSE(text.startsWith(QStringLiteral("ERROR")) || text.startsWith(QStringLiteral("FATAL")) ||
                     text.startsWith(QStringLiteral("could not")))
            << text.toStdString();
    }
    doors(true);
    f.FlatButton1Click();
    f.RzButtonEdit2->setText(QStringLiteral("6901001"));
    f.SpeedButton2Click();
    ASSERT_EQ(f.MemTableEh1->count(), 1);
    const QString number = f.RzEdit1->text();
    f.SpeedButton1Click();
    Cash::PriceForm().RzBitBtn2Click();
    EXPECT_EQ(db().scalar("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}).toInt(), 1);
}
