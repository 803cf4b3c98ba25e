// The online shop's API without the window: settings, session key, signed requests and the
// reading of the sold-trades reply by position.
#include <QFile>
#include <QSettings>

#include "backoffice/sales/shopapi.h"
#include "common/dbini.h"
#include "fixture.h"
#include "platform/secret.h"
#include "platform/ui/memtable.h"
#include "shop_replies.h"

namespace {

using Fields = QList<QPair<QString, QString>>;

// Tests search for this text in outgoing fields and in the settings file, so it must not occur
// there as part of another value.
const QString kSecret = QStringLiteral("0123456789abcdef0123456789abcdef");

// A complete set that readSettings accepts, so a test can spoil one value and get exactly one
// problem. The expected digests of soldTrades and shipping were computed with this key and secret;
// changing either makes them wrong.
ShopApi::Settings settings() {
    ShopApi::Settings s;
    s.appKey = QStringLiteral("12345678");
    s.appSecret = kSecret;
    s.authUrl = QStringLiteral("http://shop.example/container");
    s.apiUrl = QStringLiteral("http://shop.example/router/rest");
    s.callbackUrl = QStringLiteral("http://shop.example/callback");
    return s;
}

// Keeps order and repeats, so comparing the result with a list also checks the sequence in which
// parameters are sent.
QStringList names(const Fields& f) {
    QStringList n;
    for (const auto& p : f) n << p.first;
    return n;
}
// Returns the first match. The marker for a missing name keeps an absent field apart from one that
// is present but empty.
QString valueOf(const Fields& f, const QString& name) {
    for (const auto& p : f)
        if (p.first == name) return p.second;
    return QStringLiteral("<none>");
}

// Gives each test a key file inside its own folder. The path has to be set before settings are
// written, since the secret is protected with that key.
class ShopApiTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Secret::setKeyFile(folder->file("key/secret.key"));
    }
    void TearDown() override {
        // Cleared so that no path into this test's folder stays set for the tests that follow.
        Secret::setKeyFile({});
        DbTest::TearDown();
    }
    // Reads the raw file instead of asking DbIni, to see what really lies on disk. A file that
    // cannot be opened gives empty text, in which a search finds nothing.
    QString fileText() {
        QFile f(DbIni::path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

}  // namespace

// ---------------------------------------------------------------- signature and requests

TEST(ShopApiSign, SoldTradesMatchesTheHandComputedDigest) {
    // MD5 of secret + app_key12345678 fields… format… method… session… sign_method… status…
    // timestamp… v2.0 + secret, worked out apart from this code.
    const Fields f = ShopApi::soldTrades(settings(), "abc", "2026-12-17 09:30:15", "WAIT_SELLER_SEND_GOODS");
    // The digest depends on the session, time and status passed above as well as on settings(); a
    // change to any of them needs a new value worked out independently.
    EXPECT_EQ(valueOf(f, "sign"), "6D140DA206A489BECFFC97599463723D");
}

TEST(ShopApiSign, AWaybillOfChineseCharactersIsSignedInTheLocalCodePage) {
    const Fields f = ShopApi::shipping(settings(), "abc", "2026-12-17 09:30:15", "1001", "STO", "单号88");
    // The two Chinese characters take two bytes each in the local code page but three in UTF-8, so
    // signing the UTF-8 bytes would give another digest.
    EXPECT_EQ(valueOf(f, "sign"), "791F9F2BAFC61D768D3785ACCCB2D274");
}

TEST(ShopApiSign, NameBeforeValueSecretAtBothEndsSignLeftOut) {
    // MD5("x" + "a" + "b" + "x") and MD5("s" + "a1" + "b2" + "s"), worked out apart.
    EXPECT_EQ(ShopApi::sign({{"sign", "ignored"}, {"a", "b"}}, "x"), "E07EECFED860FA81F2B0F4707AFA20E0");
    // Handed over as b, a but signed as a1b2: the parameters are sorted by name first, whatever
    // order they are sent in.
    EXPECT_EQ(ShopApi::sign({{"b", "2"}, {"a", "1"}}, "s"), "5EE29085AF57D942F21F1C5BA3C2A90A");
}

TEST(ShopApiRequest, EachMethodSendsTheCommonParametersThenItsOwn) {
    const ShopApi::Settings s = settings();
    const QString at = QStringLiteral("2026-12-17 09:30:15");
    // sign stands before the method's own parameters, although those are signed too. It therefore
    // can't be worked out until the whole list is known.
    const QStringList common = {"app_key", "method", "format", "v", "sign_method", "session", "timestamp", "sign"};
    struct Case {
        Fields fields;
        QString method;
        Fields own;
    } cases[] = {
        {ShopApi::soldTrades(s, "abc", at, "TRADE_FINISHED"), "taobao.trades.sold.get",
         {{"fields", "orders.price,orders.num,orders.title,tid,pay_time,payment,num,buyer_nick,orders.outer_iid"},
          {"status", "TRADE_FINISHED"}}},
        {ShopApi::fullTrade(s, "abc", at, "1002"), "taobao.trade.fullinfo.get",
         {{"fields", "orders.outer_iid"}, {"tid", "1002"}}},
        {ShopApi::shipping(s, "abc", at, "1003", "YTO", " YT 55 "), "taobao.logistics.offline.send",
         {{"tid", "1003"}, {"company_code", "YTO"}, {"out_sid", " YT 55 "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        QStringList want = common;
        for (const auto& p : c.own) want << p.first;
        // Compares the sequence as well as the names, so a parameter that is added, lost or moved
        // fails here.
        EXPECT_EQ(names(c.fields), want);
        EXPECT_EQ(valueOf(c.fields, "app_key"), "12345678");
        EXPECT_EQ(valueOf(c.fields, "method"), c.method);
        EXPECT_EQ(valueOf(c.fields, "format"), "xml");
        EXPECT_EQ(valueOf(c.fields, "v"), "2.0");
        EXPECT_EQ(valueOf(c.fields, "sign_method"), "md5");
        EXPECT_EQ(valueOf(c.fields, "session"), "abc");
        EXPECT_EQ(valueOf(c.fields, "timestamp"), at);
        // Values go out exactly as given: the waybill " YT 55 " keeps its blanks at both ends.
        for (const auto& p : c.own) EXPECT_EQ(valueOf(c.fields, p.first), p.second);
        // The secret itself never goes out.
        for (const auto& p : c.fields) EXPECT_FALSE(p.second.contains(kSecret));
    }
}

TEST(ShopApiRequest, CourierCodesByPosition) {
    // A courier is picked by position alone, so this order is part of the contract: inserting an
    // entry in the middle would send another company's code for every later position.
    const char* codes[] = {"SF", "ZJS", "POST", "EMS", "STO", "YTO", "ZTO", "YUNDA",
                           "TTKDEX", "HTKY", "DDS", "APEX", "LBEX", "FEDEX", "OTHER"};
    // An ASSERT, because at(14) below would be out of range in a shorter list.
    ASSERT_EQ(ShopApi::couriers().size(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(ShopApi::courierCode(i), codes[i]) << i;
    EXPECT_EQ(ShopApi::couriers().at(0).name, "顺丰快递");
    EXPECT_EQ(ShopApi::couriers().at(14).name, "其他");
    // Both sides of the range give an empty code: -1, which Qt uses for no selection, and 15, one
    // past the last entry.
    EXPECT_EQ(ShopApi::courierCode(-1), "");
    EXPECT_EQ(ShopApi::courierCode(15), "");
}

TEST(ShopApiRequest, TheSignInPageCarriesTheApplicationKey) {
    // The sign-in page takes the key as appkey, without the underscore used in the requests.
    EXPECT_EQ(ShopApi::authorizationUrl(settings()).toString(), "http://shop.example/container?appkey=12345678");
}

// ---------------------------------------------------------------- session key

TEST(ShopApiSession, TakenFromTheTopSessionValueOfTheCallbackAddress) {
    const QString cb = QStringLiteral("http://shop.example/callback");
    struct Case {
        QString location;
        // Two outcomes must stay apart: nullopt means the callback address has not been reached,
        // while an empty string means it was reached but carried no session.
        std::optional<QString> session;
    } cases[] = {
        {"http://shop.example/callback?top_session=abc&x=1", QString("abc")},
        {"http://shop.example/callback?top_appkey=1&top_session=abc&x=1", QString("abc")},
        // Last value of the address, no "&" after it.
        {"http://shop.example/callback?x=1&top_session=6102a3b4", QString("6102a3b4")},
        {"http://shop.example/callback#top_session=frag1&y=2", QString("frag1")},
        {"http://shop.example/callback?top_session=a%2Bb", QString("a+b")},
        {"http://shop.example/callback?x=1", QString("")},
        {"http://shop.example/callback?top_session=" + QString(300, 'k'), QString(255, 'k')},
        // Not at the callback address: not signed in.
        {"http://shop.example/container?appkey=12345678&top_session=abc", std::nullopt},
        {"", std::nullopt},
        {"https://shop.example/callback?top_session=abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        // The value may stand in the query or after "#", is percent-decoded (a%2Bb gives a+b) and
        // is cut to 255 characters. The scheme is part of the comparison, so https does not match
        // an http callback.
        EXPECT_EQ(ShopApi::sessionFrom(c.location, cb), c.session);
    }
    // With no callback address set nothing may match; a bare prefix test would accept every
    // location, since any text starts with an empty one.
    EXPECT_EQ(ShopApi::sessionFrom("http://shop.example/callback?top_session=abc", ""), std::nullopt);
}

// ---------------------------------------------------------------- reading the reply

TEST(ShopApiReply, OneAndMultiItemTradesAreReadByPosition) {
    // Three trades become six rows: one for each single order, and four for the combined trade,
    // which gets a summary row and one row per order.
    const ShopApi::SoldTradesReply r = ShopApi::readSoldTrades(ShopReplies::threeTrades());
    ASSERT_EQ(r.kind, ShopApi::SoldTradesReply::Kind::Trades);
    // buyer_nick, tid, title, num, payment, danjia, pay_time, product_code
    const QList<QStringList> want = {
        {"tb_小明", "1001", "棉袜 &amp; 礼盒", "2", "71.00", "35.50", "2026-12-16 20:15:00", "A001"},
        {"tb_阿花", "1002", " =组合= ", "", "60.50", "", "组合套餐无时间", ""},
        {"", "  <1>", "围巾", "1", "", "12.50", "", ""},
        {"", "  <2>", "手套", "3", "", "8", "", ""},
        {"", "  <3>", "帽子", "2", "", "", "", ""},
        {"tb_老王", "1003", "毛衣", "1", "99.00", "99", "2026-12-17 08:00:00", "A002"},
    };
    // Checked with ASSERT, because the loop indexes r.rows up to the size of want.
    ASSERT_EQ(r.rows.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        const ShopApi::TradeRow& t = r.rows[i];
        // Comparing the row as one list shows all eight values together when one of them differs.
        EXPECT_EQ((QStringList{t.buyer_nick, t.tid, t.title, t.num, t.payment, t.danjia, t.pay_time, t.product_code}), want[i])
            << "row " << i;
    }
}

TEST(ShopApiReply, ADeclaredLocalEncodingStillReadsTheText) {
    // The text is already a QString when it is parsed, so the declared encoding must not cause it
    // to be decoded a second time.
    const ShopApi::SoldTradesReply r =
        ShopApi::readSoldTrades(ShopReplies::threeTrades("<?xml version=\"1.0\" encoding=\"gb2312\"?>"));
    ASSERT_EQ(r.kind, ShopApi::SoldTradesReply::Kind::Trades);
    EXPECT_EQ(r.rows[0].buyer_nick, "tb_小明");
}

TEST(ShopApiReply, RepliesWithoutTradesErrorsAndBrokenXml) {
    using K = ShopApi::SoldTradesReply::Kind;
    const QString tradesWithoutDeclaration = ShopReplies::threeTrades(QString());
    struct Case {
        QString reply;
        K kind;
        QString message;
    } cases[] = {
        {ShopReplies::kNoTrades, K::NoTrades, ""},
        // A long reply whose trade list is empty.
        {QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?><trades_sold_get_response><trades list="true"></trades><total_results>0</total_results>)") +
             QString(60, ' ') + "</trades_sold_get_response>",
         K::NoTrades, ""},
        // An error reply, however short, is the error.
        {ShopReplies::kInvalidSession, K::Error,
         "淘宝网店返回错误（代码：27） Invalid session\n淘宝授权已失效，请重新点击[1.登录淘宝]登录授权。"},
        {R"(<?xml version="1.0" encoding="utf-8"?><error_response><code>25</code><msg>Invalid signature</msg><sub_code>isv.sign-error</sub_code><sub_msg>check the secret</sub_msg></error_response>)",
         K::Error,
         "淘宝网店返回错误（代码：25） Invalid signature：check the secret\n请求的签名无效，请联系软件客服检查网店接口设置。"},
        {R"(<?xml version="1.0" encoding="utf-8"?><error_response><code>15</code><msg>Remote service error</msg></error_response>)",
         K::Error, "淘宝网店返回错误（代码：15） Remote service error"},
        {ShopReplies::kMalformed, K::ParseError, "XML导入失败: 格式不正确（第1行第88列）: 3"},
        {ShopReplies::threeTrades().left(300), K::ParseError, "XML导入失败: 数据不完整（第12行第8列）: 4"},
        {"", K::ParseError, "XML导入失败: 数据不完整（第1行第0列）: 4"},
        {"服务器内部错误", K::ParseError, "XML导入失败: 格式不正确（第1行第1列）: 3"},
        // Without the declaration the reply has one top-level node: nothing is read.
        {tradesWithoutDeclaration, K::Unchanged, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.left(80).toStdString());
        const ShopApi::SoldTradesReply r = ShopApi::readSoldTrades(c.reply);
        // Cast to int, because gtest would print a plain enum class value as raw bytes.
        EXPECT_EQ(int(r.kind), int(c.kind));
        EXPECT_EQ(r.message.toStdString(), c.message.toStdString());
        // Only Kind::Trades brings rows; with every outcome in this table the list has to be
        // empty.
        EXPECT_TRUE(r.rows.isEmpty());
    }
}

TEST(ShopApiReply, EachErrorCodeOfThePlatformInStaffsWords) {
    // The pairs 26 and 27, 28 and 29, and 31 and 32 share a hint. 40 stands for a code that has
    // none: its message then ends after the platform's own text.
    const std::pair<const char*, const char*> cases[] = {
        {"7", "调用次数超过限制，请稍后再试。"},
        {"25", "请求的签名无效，请联系软件客服检查网店接口设置。"},
        {"26", "淘宝授权已失效，请重新点击[1.登录淘宝]登录授权。"},
        {"27", "淘宝授权已失效，请重新点击[1.登录淘宝]登录授权。"},
        {"28", "网店接口的应用密钥无效，请联系软件客服。"},
        {"29", "网店接口的应用密钥无效，请联系软件客服。"},
        {"31", "电脑的时间不正确，请校对时间后再试。"},
        {"32", "电脑的时间不正确，请校对时间后再试。"},
        {"40", ""},
    };
    for (const auto& [code, hint] : cases) {
        const QString reply = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?><error_response><code>%1</code><msg>m</msg></error_response>)")
                                  .arg(code);
        // The line break belongs to the hint, so a code without one must not leave an empty second
        // line.
        const QString want = QStringLiteral("淘宝网店返回错误（代码：%1） m").arg(code) +
                             (*hint ? QStringLiteral("\n") + QString::fromUtf8(hint) : QString());
        EXPECT_EQ(ShopApi::errorMessage(reply).value_or("<none>").toStdString(), want.toStdString()) << code;
        // The same message has to come out whether a caller asks errorMessage directly or reads
        // the reply as sold trades.
        EXPECT_EQ(ShopApi::readSoldTrades(reply).message.toStdString(), want.toStdString()) << code;
    }
}

TEST(ShopApiReply, ErrorMessagesOfTheOtherRequests) {
    EXPECT_TRUE(ShopApi::errorMessage(ShopReplies::kInvalidSession).has_value());
    EXPECT_FALSE(ShopApi::errorMessage(ShopReplies::kShipped).has_value());
    // No message means only that the reply is not an error reply, not that it could be read:
    // malformed XML gives none here, whereas readSoldTrades reports it as a parse error.
    EXPECT_FALSE(ShopApi::errorMessage(ShopReplies::kMalformed).has_value());
}

// ---------------------------------------------------------------- the trade list

TEST(ShopApiList, TextsAreCutToTheirFieldAndNumbersThatAreNoNumbersStayEmpty) {
    MemTable t;
    // The columns must exist before fillTradeList can put values into them.
    ShopApi::defineTradeList(t);
    // The row below fills eight of these sixteen fields; the rest, such as the receiver's, stay
    // null.
    EXPECT_EQ(t.fieldNames(), (QStringList{"buyer_nick", "tid", "title", "yunfei", "danjia", "num", "payment",
                                           "pay_time", "receiver_name", "receiver_state", "receiver_city",
                                           "receiver_district", "receiver_address", "receiver_mobile",
                                           "receiver_phone", "product_code"}));
    ShopApi::TradeRow r;
    // Fourteen characters of two bytes each. The field is measured in bytes, so 22 bytes leave
    // eleven characters, and a character is not split.
    r.buyer_nick = QStringLiteral("一二三四五六七八九十十一十二");  // 28 bytes in the local code page
    r.tid = QStringLiteral("123456789012345678901234");
    r.title = QString(120, 'T');
    // Begins with a digit but is not a number as a whole, so it must not be read as 2.
    r.num = QStringLiteral("2件");
    r.payment = QStringLiteral("");
    r.danjia = QStringLiteral("12.5");
    // The time takes 19 characters and the field 20, so the blank after it survives the cut.
    r.pay_time = QStringLiteral("2026-12-16 20:15:00 extra");
    r.product_code = QStringLiteral("A001-0123456789-XYZW-Q");
    ShopApi::fillTradeList(t, {r});
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.value(0, "buyer_nick").toString(), "一二三四五六七八九十十");  // 22 bytes
    EXPECT_EQ(t.value(0, "tid").toString(), "12345678901234567890");
    EXPECT_EQ(t.value(0, "title").toString(), QString(99, 'T'));
    // Null rather than 0, so an unreadable or empty amount can't be mistaken for a real zero.
    EXPECT_TRUE(t.value(0, "num").isNull());
    EXPECT_TRUE(t.value(0, "payment").isNull());
    EXPECT_DOUBLE_EQ(t.value(0, "danjia").toDouble(), 12.5);
    EXPECT_EQ(t.value(0, "pay_time").toString(), "2026-12-16 20:15:00 ");
    EXPECT_EQ(t.value(0, "product_code").toString(), "A001-0123456789-XYZW");
    for (const char* f : {"yunfei", "receiver_name", "receiver_phone"}) EXPECT_TRUE(t.value(0, f).isNull()) << f;
}

TEST(ShopApiList, AnOrderRowBelongsToTheTradeAboveIt) {
    MemTable t;
    ShopApi::defineTradeList(t);
    // Goes through the real reader, so grouping is tested on the very rows and marks that it
    // produces.
    ShopApi::fillTradeList(t, ShopApi::readSoldTrades(ShopReplies::threeTrades()).rows);
    ASSERT_EQ(t.count(), 6);
    EXPECT_EQ(ShopApi::tradeRows(t, 0), (QList<int>{0}));
    EXPECT_EQ(ShopApi::tradeRows(t, 1), (QList<int>{1, 2, 3, 4}));
    // Starting at an order row gives the same answer as starting at the summary: from row 3 the
    // search goes up to row 1 and down to row 4, stopping before the next trade.
    EXPECT_EQ(ShopApi::tradeRows(t, 3), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(ShopApi::tradeRows(t, 5), (QList<int>{5}));
    // An index past the end, or -1 for no row, belongs to no trade and gives an empty list.
    EXPECT_TRUE(ShopApi::tradeRows(t, 6).isEmpty());
    EXPECT_TRUE(ShopApi::tradeRows(t, -1).isEmpty());
}

// ---------------------------------------------------------------- settings

TEST_F(ShopApiTest, MissingSettingsAreNamedAndTheirKeysWrittenForTheInstaller) {
    // Reading is not free of side effects: on a file without these settings it also writes the
    // missing keys.
    const ShopApi::SettingsRead r = ShopApi::readSettings();
    // Everything is missing here, yet one problem is reported, and the application key comes
    // before the addresses.
    EXPECT_EQ(r.problem, "网店接口的应用密钥没有设置，请联系软件客服。");
    // Opened after readSettings, so it sees the keys which that call has put on disk.
    const QSettings file(DbIni::path(), QSettings::IniFormat);
    for (const char* k : {ShopApi::kAppKey, ShopApi::kAppSecret, ShopApi::kAuthUrl, ShopApi::kApiUrl, ShopApi::kCallbackUrl})
        EXPECT_TRUE(file.contains(k)) << k;
}

TEST_F(ShopApiTest, TheSecretIsKeptProtectedAndAnOlderClearOneIsTakenOverOnce) {
    ShopApi::Settings s = settings();
    // An empty string means success; any other text is the message for the user.
    ASSERT_EQ(ShopApi::writeSettings(s), "");
    // Looks at the raw file, because readSettings hands the secret back in clear and could not
    // show how it is stored.
    EXPECT_FALSE(fileText().contains(kSecret));
    ShopApi::SettingsRead r = ShopApi::readSettings();
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.settings.appSecret, kSecret);
    EXPECT_EQ(r.settings.appKey, "12345678");
    EXPECT_EQ(r.settings.authUrl, "http://shop.example/container");
    EXPECT_EQ(r.settings.apiUrl, "http://shop.example/router/rest");
    EXPECT_EQ(r.settings.callbackUrl, "http://shop.example/callback");

    // An older file with the secret in clear.
    DbIni::setValue(ShopApi::kAppSecret, kSecret);
    // Makes sure the clear secret really is on disk; otherwise finding it gone after the next read
    // would prove nothing.
    ASSERT_TRUE(fileText().contains(kSecret));
    // This read does the conversion: it returns the clear secret and replaces it in the file with
    // the protected form.
    r = ShopApi::readSettings();
    EXPECT_EQ(r.settings.appSecret, kSecret);
    EXPECT_FALSE(fileText().contains(kSecret));
    EXPECT_TRUE(Secret::isProtected(DbIni::value(ShopApi::kAppSecret)));
    // A second read now has to open the protected form, which shows that the conversion kept the
    // secret intact.
    EXPECT_EQ(ShopApi::readSettings().settings.appSecret, kSecret);
}

// The key's folder cannot be made (a file stands where it would be): the stored secret, protected
// or in clear, is never replaced by an empty one.
TEST_F(ShopApiTest, ASecretThatCannotBeProtectedLeavesTheStoredOne) {
    // Written while the fixture's key file still works, so there is a properly protected secret to
    // lose.
    ASSERT_EQ(ShopApi::writeSettings(settings()), "");
    // The stored form, not the clear secret, so the later comparison would also notice the same
    // secret being protected anew.
    const QString stored = DbIni::value(ShopApi::kAppSecret);
    folder->write("keyhome", "not a folder");
    Secret::setKeyFile(folder->file("keyhome/secret.key"));

    ShopApi::Settings changed = settings();
    // The key changes along with the secret, to show that a refused write saves nothing at all:
    // the application key must still be 12345678 afterwards.
    changed.appKey = "87654321";
    changed.appSecret = "another-secret";
    EXPECT_EQ(ShopApi::writeSettings(changed),
              "网店接口的应用密钥无法加密保存，设置没有保存，原来的密钥不变。\n无法建立密钥文件所在的文件夹：" +
                  folder->file("keyhome"));
    EXPECT_EQ(DbIni::value(ShopApi::kAppSecret), stored);
    EXPECT_EQ(DbIni::value(ShopApi::kAppKey), "12345678");

    // An older file's clear secret stays in clear and is used until it can be protected.
    DbIni::setValue(ShopApi::kAppSecret, kSecret);
    // Failing to protect the secret is no reason to refuse it: the read reports no problem and
    // returns it, and the file keeps its clear value.
    ShopApi::SettingsRead r = ShopApi::readSettings();
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.settings.appSecret, kSecret);
    EXPECT_EQ(DbIni::value(ShopApi::kAppSecret), kSecret);
}

TEST_F(ShopApiTest, SettingsThatCannotBeUsedAreSaid) {
    struct Case {
        const char* key;
        QString value;
        QString problem;
    } cases[] = {
        {ShopApi::kAppKey, "", "网店接口的应用密钥没有设置，请联系软件客服。"},
        {ShopApi::kApiUrl, "", "网店接口的地址没有设置或不正确，请联系软件客服。"},
        {ShopApi::kAuthUrl, "ftp://shop.example/container", "网店接口的地址没有设置或不正确，请联系软件客服。"},
        {ShopApi::kCallbackUrl, "callback", "网店接口的地址没有设置或不正确，请联系软件客服。"},
        // Protected under another user's key: it cannot be opened here.
        {ShopApi::kAppSecret, "v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "网店接口的应用密钥无法读取，请联系软件客服重新设置。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each round starts from complete settings, since the bad value of the round before is
        // still in the file and could be reported instead.
        ASSERT_EQ(ShopApi::writeSettings(settings()), "");
        // Set directly in the file, past writeSettings, so the value reaches readSettings exactly
        // as listed.
        DbIni::setValue(c.key, c.value);
        EXPECT_EQ(ShopApi::readSettings().problem, c.problem);
    }
    ASSERT_EQ(ShopApi::writeSettings(settings()), "");
    ShopApi::Settings https = settings();
    // The counterpart to the refused ftp address: https is accepted just like http.
    https.apiUrl = "https://shop.example/router/rest";
    ASSERT_EQ(ShopApi::writeSettings(https), "");
    EXPECT_EQ(ShopApi::readSettings().problem, "");
}
