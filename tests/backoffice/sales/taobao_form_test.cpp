// The online-shop window against a local server playing the platform: sign-in, the signed
// requests, the trade list, the sales order prepared from a trade and the shipping notice.
#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QToolButton>
#include <QtTest/QTest>

#include "backoffice/core/commands.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/sales/taobao_browser.h"
#include "backoffice/sales/taobao_form.h"
#include "common/dbini.h"
#include "httpserver.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/secret.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "sales_fixture.h"
#include "shop.h"
#include "shop_replies.h"

namespace {

using Fields = QList<QPair<QString, QString>>;

const QString kSecret = QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99");
const QString kNow = QStringLiteral("2026-12-17 09:30:15");

// The fields of a form body in their order, decoded as the platform decodes them.
Fields fieldsOf(const QByteArray& body) {
    Fields out;
    for (const QByteArray& part : body.split('&')) {
        const int eq = part.indexOf('=');
        QByteArray n = part.left(eq), v = part.mid(eq + 1);
        n.replace('+', ' ');
        v.replace('+', ' ');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(n)), QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}
QString field(const Fields& f, const QString& name) {
    for (const auto& p : f)
        if (p.first == name) return p.second;
    return QStringLiteral("<none>");
}
QStringList names(const Fields& f) {
    QStringList n;
    for (const auto& p : f) n << p.first;
    return n;
}
// The platform's check of the signature: its own computation over what arrived.
bool signatureHolds(const Fields& f) {
    QMap<QString, QString> sorted;
    for (const auto& p : f)
        if (p.first != QLatin1String("sign")) sorted.insert(p.first, p.second);
    QString text = kSecret;
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it) text += it.key() + it.value();
    text += kSecret;
    const QByteArray digest = QCryptographicHash::hash(Gbk::encode(text), QCryptographicHash::Md5).toHex().toUpper();
    return QString::fromLatin1(digest) == field(f, QStringLiteral("sign"));
}

TestHttpServer::Reply answer(const QString& body) {
    TestHttpServer::Reply r;
    r.body = body.toUtf8();
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/xml;charset=UTF-8")));
    return r;
}

// Stands in for the embedded browser: records where it is sent; with `follow` it fetches the address
// (redirects followed) and reports where it lands, as the platform's page sends it on.
class FakeBrowser : public ShopBrowser {
public:
    explicit FakeBrowser(QWidget* parent) : ShopBrowser(parent), nam_(new QNetworkAccessManager(this)) {}
    void navigate(const QUrl& url) override {
        navigated.append(url);
        if (!follow) return;
        QNetworkRequest r(url);
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = nam_->get(r);
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            emit arrived(reply->url().toString());
            reply->deleteLater();
        });
    }
    static QList<QUrl> navigated;
    static bool follow;

private:
    QNetworkAccessManager* nam_;
};
QList<QUrl> FakeBrowser::navigated;
bool FakeBrowser::follow = false;

class TaobaoFormTest : public SalesWindowTest {
protected:
    void SetUp() override {
        SalesWindowTest::SetUp();
        Secret::setKeyFile(folder->file("key/secret.key"));
        shop = std::make_unique<TestHttpServer>();
        ShopApi::Settings s;
        s.appKey = QStringLiteral("12345678");
        s.appSecret = kSecret;
        s.authUrl = shop->base() + QStringLiteral("/container");
        s.apiUrl = shop->base() + QStringLiteral("/router/rest");
        s.callbackUrl = shop->base() + QStringLiteral("/callback");
        ShopApi::writeSettings(s);
        FakeBrowser::navigated.clear();
        FakeBrowser::follow = false;
        ShopBrowsers::setFactory([](QWidget* parent) { return new FakeBrowser(parent); });
        Clock::setNow(QDateTime::fromString(kNow, QStringLiteral("yyyy-MM-dd HH:mm:ss")));

        Shop::partner(db(), {.code = "K001", .name = "tb_小明", .kind = "客户", .phone = "13800138000", .address = "西街2号"});
        Shop::partner(db(), {.code = "K002", .name = "老客户", .kind = "客户"});
        Shop::product(db(), {.code = "A001", .name = "棉袜", .unit = "双", .cost = 10, .retail = 35.5, .wholesale = 30, .member = 32},
                      {{.barcode = "6901001", .warehouse = "总店", .qty = 20, .cost = 10}});
        Shop::product(db(), {.code = "A002", .name = "毛衣", .unit = "件", .cost = 60, .retail = 99, .wholesale = 90, .member = 95},
                      {{.barcode = "6901002", .warehouse = "总店", .qty = 5, .cost = 60}});
    }
    void TearDown() override {
        ShopBrowsers::resetFactory();
        TTaobao_Form::setReadTimeoutMs(30000);
        Secret::setKeyFile({});
        SalesWindowTest::TearDown();
        shop.reset();
    }
    TTaobao_Form& shown() {
        EXPECT_TRUE(Commands::run(QStringLiteral("TaobaoClick")));
        TTaobao_Form& w = Taobao_Form();
        EXPECT_TRUE(w.isVisible());
        w.grab();
        return w;
    }
    // Signed in as the browser would be after the platform's page sent it to the callback address.
    TTaobao_Form& signedIn() {
        TTaobao_Form& w = shown();
        w.RzButton1Click();
        w.BrowserLocation = shop->base() + QStringLiteral("/callback?top_session=abc&x=1");
        return w;
    }
    TTaobao_Form& withTrades(const QString& reply = ShopReplies::threeTrades()) {
        TTaobao_Form& w = signedIn();
        shop->route("/router/rest", answer(reply));
        QTest::mouseClick(w.RzButton2, Qt::LeftButton, {}, QPoint(10, 10));
        w.waitForReply();
        return w;
    }
    const TestHttpServer::Request& lastRequest() { return shop->requests().last(); }
    QStringList column(TTaobao_Form& w, const char* f) {
        QStringList out;
        for (int r = 0; r < w.MemTableEh1->count(); ++r) out << w.MemTableEh1->value(r, QString::fromLatin1(f)).toString();
        return out;
    }
    bool commandsEnabled(TTaobao_Form& w) {
        return w.RzButton2->isEnabled() && w.RzButton3->isEnabled() && w.RzButton4->isEnabled();
    }
    bool commandsDisabled(TTaobao_Form& w) {
        return !w.RzButton2->isEnabled() && !w.RzButton3->isEnabled() && !w.RzButton4->isEnabled();
    }

    std::unique_ptr<TestHttpServer> shop;
};

}  // namespace

TEST_F(TaobaoFormTest, TheMenuItemTestsPermission21) {
    const Commands::Command* c = Commands::find(QStringLiteral("TaobaoClick"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->caption, "淘宝网店数据管理");
    EXPECT_EQ(c->place, "menu:常用功能(&C)");
    denyRight(21);
    EXPECT_FALSE(Commands::run(QStringLiteral("TaobaoClick")));
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
    EXPECT_FALSE(hasTaobao_Form() && Taobao_Form().isVisible());
}

TEST_F(TaobaoFormTest, OpensSignedOutWithTheIntroText) {
    TTaobao_Form& w = shown();
    EXPECT_EQ(w.windowTitle(), " 淘宝网店数据管理");
    EXPECT_EQ(w.Heading->text(), " 淘宝网店数据管理");
    EXPECT_TRUE(w.RzButton1->isEnabled());
    EXPECT_TRUE(commandsDisabled(w));
    EXPECT_EQ(w.Views->currentWidget(), w.Memo1);
    EXPECT_EQ(w.Memo1->toPlainText(), "\n  请点击[登录淘宝]按钮，然后输入密码帐号，登录授权后才能获取数\n据。");
    EXPECT_EQ(w.FlatComboBox14->currentText(), "顺丰快递");
    EXPECT_EQ(w.FlatComboBox14->count(), 15);
    EXPECT_EQ(w.FlatComboBox1->currentText(), "");
    QStringList entries;
    for (QAction* a : w.StatusMenu->actions())
        if (!a->isSeparator()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{"获取【买家已拍下】订单", "获取【买家已付款】订单", "获取【卖家已发货】订单",
                                    "获取【已交易成功】订单", "取消"}));
    // The grid's titles and footers.
    DataGrid* g = w.DBGridEh1;
    EXPECT_EQ(g->caption(g->columnIndex("buyer_nick")), "买家昵称");
    EXPECT_EQ(g->caption(g->columnIndex("product_code")), "商品编号");
    EXPECT_EQ(g->caption(g->columnIndex("payment")), "实收总额");
    EXPECT_EQ(g->footerKind(g->columnIndex("payment")), DataGrid::Footer::Sum);
    EXPECT_EQ(g->footerKind(g->columnIndex("buyer_nick")), DataGrid::Footer::Text);
    EXPECT_TRUE(msg->texts().isEmpty());
}

TEST_F(TaobaoFormTest, SignInFollowsThePlatformToTheCallbackAddress) {
    shop->redirect("/container?appkey=12345678", (shop->base() + "/callback?top_session=abc&x=1").toUtf8());
    shop->route("/callback?top_session=abc&x=1", answer("ok"));
    FakeBrowser::follow = true;
    TTaobao_Form& w = shown();
    QTest::mouseClick(w.RzButton1, Qt::LeftButton);
    ASSERT_EQ(FakeBrowser::navigated.size(), 1);
    EXPECT_EQ(FakeBrowser::navigated[0].toString(), shop->base() + "/container?appkey=12345678");
    EXPECT_EQ(w.Views->currentWidget(), w.BrowserHost);
    EXPECT_FALSE(w.RzButton1->isEnabled());
    EXPECT_TRUE(commandsEnabled(w));
    QTRY_COMPARE(w.BrowserLocation, shop->base() + "/callback?top_session=abc&x=1");

    shop->route("/router/rest", answer(ShopReplies::threeTrades()));
    QTest::mouseClick(w.RzButton2, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(w.isBusy());
    EXPECT_TRUE(commandsDisabled(w));
    w.waitForReply();
    EXPECT_TRUE(commandsEnabled(w));
    EXPECT_EQ(w.ShopSession, "abc");
    const TestHttpServer::Request& r = lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/router/rest");
    EXPECT_TRUE(r.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
    const Fields f = fieldsOf(r.body);
    EXPECT_EQ(names(f), (QStringList{"app_key", "method", "format", "v", "sign_method", "session", "timestamp", "sign",
                                     "fields", "status"}));
    EXPECT_EQ(field(f, "app_key"), "12345678");
    EXPECT_EQ(field(f, "method"), "taobao.trades.sold.get");
    EXPECT_EQ(field(f, "session"), "abc");
    EXPECT_EQ(field(f, "timestamp"), kNow);
    EXPECT_EQ(field(f, "status"), "WAIT_SELLER_SEND_GOODS");
    EXPECT_TRUE(signatureHolds(f));
    EXPECT_FALSE(r.body.contains(kSecret.toUtf8()));
    EXPECT_EQ(w.Views->currentWidget(), w.DBGridEh1);
    EXPECT_EQ(w.MemTableEh1->count(), 6);
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join('|').toStdString();
    // The secret is nowhere staff could see it.
    EXPECT_FALSE(w.Memo1->toPlainText().contains(kSecret));
    EXPECT_FALSE(w.grab().isNull());
}

TEST_F(TaobaoFormTest, TheTradesFillTheListWithItsTotals) {
    TTaobao_Form& w = withTrades();
    EXPECT_EQ(w.Memo1->toPlainText(), ShopReplies::threeTrades());
    EXPECT_EQ(column(w, "tid"), (QStringList{"1001", "1002", "  <1>", "  <2>", "  <3>", "1003"}));
    EXPECT_EQ(column(w, "buyer_nick"), (QStringList{"tb_小明", "tb_阿花", "", "", "", "tb_老王"}));
    EXPECT_EQ(column(w, "product_code"), (QStringList{"A001", "", "", "", "", "A002"}));
    EXPECT_EQ(column(w, "title"), (QStringList{"棉袜 &amp; 礼盒", " =组合= ", "围巾", "手套", "帽子", "毛衣"}));
    EXPECT_EQ(column(w, "danjia"), (QStringList{"35.5", "", "12.5", "8", "", "99"}));
    DataGrid* g = w.DBGridEh1;
    EXPECT_DOUBLE_EQ(g->footerValue(g->columnIndex("num")).toDouble(), 9);         // 2 + 1 + 3 + 2 + 1
    EXPECT_DOUBLE_EQ(g->footerValue(g->columnIndex("payment")).toDouble(), 230.5);  // 71 + 60.5 + 99
    EXPECT_EQ(g->footerText(g->columnIndex("buyer_nick")), "合计：");
}

TEST_F(TaobaoFormTest, EachStatusOfTheDropDownIsFetched) {
    TTaobao_Form& w = signedIn();
    shop->route("/router/rest", answer(ShopReplies::threeTrades()));
    const std::pair<QAction*, const char*> cases[] = {
        {w.N_waitBuyerPay, "WAIT_BUYER_PAY"},
        {w.N_waitSellerSend, "WAIT_SELLER_SEND_GOODS"},
        {w.N_waitBuyerConfirm, "WAIT_BUYER_CONFIRM_GOODS"},
        {w.N_tradeFinished, "TRADE_FINISHED"},
    };
    for (const auto& [action, status] : cases) {
        action->trigger();
        w.waitForReply();
        EXPECT_EQ(field(fieldsOf(lastRequest().body), "status"), status);
        EXPECT_TRUE(signatureHolds(fieldsOf(lastRequest().body)));
        // The main part fetches the status chosen last.
        QTest::mouseClick(w.RzButton2, Qt::LeftButton, {}, QPoint(10, 10));
        w.waitForReply();
        EXPECT_EQ(field(fieldsOf(lastRequest().body), "status"), status);
    }
    const int sent = shop->requests().size();
    w.N_statusCancel->trigger();
    EXPECT_EQ(shop->requests().size(), sent);
}

TEST_F(TaobaoFormTest, FetchingBeforeTheCallbackAddressIsRefused) {
    TTaobao_Form& w = shown();
    w.RzButton1Click();
    // The browser is still on the platform's page.
    w.BrowserLocation = shop->base() + "/container?appkey=12345678";
    w.RzButton2Click();
    EXPECT_EQ(msg->texts(), QStringList{"尚通过淘宝验证，获得授权。"});
    EXPECT_TRUE(shop->requests().isEmpty());
    EXPECT_TRUE(commandsEnabled(w));
    EXPECT_TRUE(w.MemTableEh1->isEmpty());
}

TEST_F(TaobaoFormTest, RepliesWithoutTradesErrorsAndBrokenXml) {
    TTaobao_Form& w = withTrades();
    ASSERT_EQ(w.MemTableEh1->count(), 6);
    struct Case {
        QString reply;
        int rowsAfter;
        QString memo;
        QString message;
    } cases[] = {
        // An error reply is the error; the list stays.
        {ShopReplies::kInvalidSession, 6, ShopReplies::kInvalidSession,
         "淘宝网店返回错误（代码：27） Invalid session\n淘宝授权已失效，请重新点击[1.登录淘宝]登录授权。"},
        // Not XML: said, the raw reply in the text area, the list stays.
        {ShopReplies::kMalformed, 6, ShopReplies::kMalformed, "XML导入失败: 格式不正确（第1行第88列）: 3"},
        // No declaration: nothing read, nothing said.
        {ShopReplies::threeTrades(QString()), 6, ShopReplies::threeTrades(QString()), ""},
        // No trade of the status: the list is emptied and the text area says so.
        {ShopReplies::kNoTrades, 0, " 您淘宝网店里目前没有所选状态的订单。", "您淘宝网店里目前没有所选状态的订单"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.left(60).toStdString());
        msg->clear();
        shop->route("/router/rest", answer(c.reply));
        w.RzButton2Click();
        w.waitForReply();
        EXPECT_EQ(w.MemTableEh1->count(), c.rowsAfter);
        EXPECT_EQ(w.Memo1->toPlainText(), c.memo);
        EXPECT_EQ(msg->texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_TRUE(commandsEnabled(w));
    }
}

TEST_F(TaobaoFormTest, TransportFailuresKeepTheListAndTheTextAndFreeTheWindow) {
    TTaobao_Form& w = withTrades();
    w.Memo1->setPlainText("上次的回复");
    TTaobao_Form::setReadTimeoutMs(300);
    TestHttpServer::Reply stall = answer(ShopReplies::threeTrades());
    stall.mode = TestHttpServer::Reply::Mode::Stall;
    TestHttpServer::Reply broken = answer("内部错误");
    broken.status = 500;
    broken.reason = "Internal Server Error";
    TestHttpServer::Reply gone;
    gone.mode = TestHttpServer::Reply::Mode::NoStatusLine;
    const std::pair<TestHttpServer::Reply, const char*> cases[] = {
        {stall, "连接淘宝网店失败：服务器响应超时，请稍后再试。"},
        {broken, "连接淘宝网店失败：服务器返回：HTTP/1.1 500 Internal Server Error，请稍后再试。"},
        {gone, "连接淘宝网店失败：服务器断开了连接，请稍后再试。"},
    };
    for (const auto& [reply, text] : cases) {
        SCOPED_TRACE(text);
        msg->clear();
        shop->route("/router/rest", reply);
        w.RzButton2Click();
        w.waitForReply();
        EXPECT_EQ(msg->texts(), QStringList{QString::fromUtf8(text)});
        EXPECT_EQ(w.MemTableEh1->count(), 6);
        EXPECT_EQ(w.Memo1->toPlainText(), "上次的回复");
        EXPECT_TRUE(commandsEnabled(w));
        EXPECT_FALSE(w.isBusy());
    }
    // Nobody listens at the address any more.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    DbIni::setValue(ShopApi::kApiUrl, QStringLiteral("http://127.0.0.1:%1/router/rest").arg(port));
    msg->clear();
    w.RzButton2Click();
    w.waitForReply();
    EXPECT_EQ(msg->texts(), QStringList{"连接淘宝网店失败：无法连接服务器，请稍后再试。"});
    EXPECT_EQ(w.MemTableEh1->count(), 6);
    EXPECT_TRUE(commandsEnabled(w));
}

TEST_F(TaobaoFormTest, ASlowReplyLeavesTheWindowResponsiveUntilItArrives) {
    TTaobao_Form& w = signedIn();
    TestHttpServer::Reply slow = answer(ShopReplies::threeTrades());
    slow.mode = TestHttpServer::Reply::Mode::Drip;
    slow.dripMs = 400;
    shop->route("/router/rest", slow);
    w.RzButton2Click();
    QTest::qWait(150);
    // Still waiting: the window paints and takes no second request.
    EXPECT_TRUE(w.isBusy());
    EXPECT_FALSE(w.grab().isNull());
    EXPECT_TRUE(commandsDisabled(w));
    w.RzButton2Click();
    w.waitForReply();
    EXPECT_EQ(shop->requests().size(), 1);
    EXPECT_EQ(w.MemTableEh1->count(), 6);
    EXPECT_TRUE(commandsEnabled(w));
    EXPECT_TRUE(msg->texts().isEmpty());
}

TEST_F(TaobaoFormTest, TheOrderIsPreparedFromTheSelectedTradeOnly) {
    TTaobao_Form& w = withTrades();
    w.DBGridEh1->setCurrentRow(0);
    msg->clear();
    QTest::mouseClick(w.RzButton3, Qt::LeftButton);
    TSales_Dan& order = Sales_Dan();
    EXPECT_TRUE(order.isVisible());
    EXPECT_EQ(order.RzButtonEdit1->text(), "tb_小明");
    EXPECT_EQ(order.Label9->text(), "K001");
    EXPECT_EQ(order.FlatEdit1->text(), "西街2号");
    ASSERT_EQ(order.MemTableEh1->count(), 1);
    EXPECT_EQ(order.MemTableEh1->value(0, "商品编号").toString(), "A001");
    // Quantities and prices stay with the user: the trade's 2 at 35.50 do not come over.
    EXPECT_DOUBLE_EQ(order.MemTableEh1->value(0, "shuliang").toDouble(), 1);
    EXPECT_EQ(order.text2->text(), "0");
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join('|').toStdString();
    // Nothing is saved.
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 0);
    EXPECT_FALSE(order.grab().isNull());

    // Another trade: the order starts again with that trade's buyer and product only.
    w.DBGridEh1->setCurrentRow(5);
    w.RzButton3Click();
    EXPECT_EQ(order.RzButtonEdit1->text(), "tb_老王");
    ASSERT_EQ(order.MemTableEh1->count(), 1);
    EXPECT_EQ(order.MemTableEh1->value(0, "商品编号").toString(), "A002");
}

TEST_F(TaobaoFormTest, ABuyerWithoutPartnerRowStaysTheTypedCustomer) {
    TTaobao_Form& w = withTrades();
    w.DBGridEh1->setCurrentRow(5);  // tb_老王 is no partner of the shop
    w.RzButton3Click();
    TSales_Dan& order = Sales_Dan();
    EXPECT_EQ(order.RzButtonEdit1->text(), "tb_老王");
    EXPECT_EQ(order.Label9->text(), "tb_老王");
    EXPECT_EQ(order.customers->count(), 0);
}

TEST_F(TaobaoFormTest, ACombinedTradeGivesItsBuyerAndNoLines) {
    TTaobao_Form& w = withTrades();
    Shop::partner(db(), {.code = "K003", .name = "tb_阿花", .kind = "客户"});
    w.DBGridEh1->setCurrentRow(3);  // an order row of the combined trade
    msg->clear();
    w.RzButton3Click();
    TSales_Dan& order = Sales_Dan();
    EXPECT_EQ(order.RzButtonEdit1->text(), "tb_阿花");
    EXPECT_EQ(order.Label9->text(), "K003");
    EXPECT_EQ(order.MemTableEh1->count(), 0);
    EXPECT_EQ(msg->texts(), QStringList{"所选淘宝订单没有商品编号，请在销售单中添加商品。"});
}

TEST_F(TaobaoFormTest, AnEmptyBuyerNickLeavesTheOrderWithoutACustomer) {
    TTaobao_Form& w = withTrades(ShopReplies::tradeWithoutNick());
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    msg->clear();
    w.RzButton3Click();
    TSales_Dan& order = Sales_Dan();
    EXPECT_EQ(order.RzButtonEdit1->text(), "");
    EXPECT_EQ(order.Label9->text(), "");
    EXPECT_EQ(order.customers->count(), 0);
    ASSERT_EQ(order.MemTableEh1->count(), 1);
    EXPECT_EQ(order.MemTableEh1->value(0, "商品编号").toString(), "A002");
    EXPECT_EQ(msg->texts(), QStringList{"所选淘宝订单没有买家昵称，销售单没有选择客户，请在销售单中选择客户。"});
}

TEST_F(TaobaoFormTest, MakingAnOrderNeedsTheRightAndAList) {
    TTaobao_Form& w = signedIn();
    w.RzButton3Click();
    EXPECT_EQ(msg->texts(), QStringList{"列表没有数据，无法生成订单。!"});
    EXPECT_FALSE(hasSales_Dan() && Sales_Dan().isVisible());
    msg->clear();
    denyRight(21);
    w.RzButton3Click();
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
}

TEST_F(TaobaoFormTest, TheShippingNoticeChecksThenSendsTheSelectedTrade) {
    TTaobao_Form& w = signedIn();
    w.RzButton4Click();
    EXPECT_EQ(msg->texts(), QStringList{"列表没有数据，不能发货!"});
    shop->route("/router/rest", answer(ShopReplies::threeTrades()));
    w.RzButton2Click();
    w.waitForReply();
    const int fetches = shop->requests().size();
    struct Case {
        const char *courier, *waybill, *message;
    } refused[] = {
        {"  ", "SF1001", "快递名称不能为空，请选择一种快递!"},
        {"顺丰快递", " ", "快递单号不能为空!请填上单号。"},
    };
    for (const Case& c : refused) {
        msg->clear();
        w.FlatComboBox14->setEditText(c.courier);
        w.FlatComboBox1->setEditText(c.waybill);
        w.RzButton4Click();
        EXPECT_EQ(msg->texts(), QStringList{c.message});
    }
    EXPECT_EQ(shop->requests().size(), fetches);

    shop->route("/router/rest", answer(ShopReplies::kShipped));
    msg->clear();
    w.DBGridEh1->setCurrentRow(2);  // an order row of the combined trade 1002
    w.FlatComboBox14->setCurrentIndex(4);
    w.FlatComboBox1->setEditText("ST 778899");
    QTest::mouseClick(w.RzButton4, Qt::LeftButton);
    w.waitForReply();
    const Fields f = fieldsOf(lastRequest().body);
    EXPECT_EQ(names(f), (QStringList{"app_key", "method", "format", "v", "sign_method", "session", "timestamp", "sign",
                                     "tid", "company_code", "out_sid"}));
    EXPECT_EQ(field(f, "method"), "taobao.logistics.offline.send");
    EXPECT_EQ(field(f, "tid"), "1002");
    EXPECT_EQ(field(f, "company_code"), "STO");
    EXPECT_EQ(field(f, "out_sid"), "ST 778899");
    EXPECT_EQ(field(f, "session"), "abc");
    EXPECT_TRUE(signatureHolds(f));
    EXPECT_EQ(w.Views->currentWidget(), w.Memo1);
    EXPECT_EQ(w.Memo1->toPlainText(), ShopReplies::kShipped);
    EXPECT_TRUE(msg->texts().isEmpty());

    // A courier typed in that is no entry of the list has no code.
    w.FlatComboBox14->setEditText("某某快递");
    w.RzButton4Click();
    w.waitForReply();
    EXPECT_EQ(field(fieldsOf(lastRequest().body), "company_code"), "");
}

TEST_F(TaobaoFormTest, TheFullTradeOfTheSelectedRowIsShownAsText) {
    TTaobao_Form& w = withTrades();
    shop->route("/router/rest", answer(ShopReplies::kFullTrade));
    w.DBGridEh1->setCurrentRow(4);
    w.N_fullTrade->trigger();
    w.waitForReply();
    const Fields f = fieldsOf(lastRequest().body);
    EXPECT_EQ(names(f), (QStringList{"app_key", "method", "format", "v", "sign_method", "session", "timestamp", "sign",
                                     "fields", "tid"}));
    EXPECT_EQ(field(f, "method"), "taobao.trade.fullinfo.get");
    EXPECT_EQ(field(f, "fields"), "orders.outer_iid");
    EXPECT_EQ(field(f, "tid"), "1002");
    EXPECT_TRUE(signatureHolds(f));
    EXPECT_EQ(w.Views->currentWidget(), w.Memo1);
    EXPECT_EQ(w.Memo1->toPlainText(), ShopReplies::kFullTrade);
    // The receiver columns stay empty.
    EXPECT_EQ(column(w, "receiver_name"), QStringList(6, QString()));
}

TEST_F(TaobaoFormTest, ClosingSignsOutButKeepsTheListAndTheSession) {
    TTaobao_Form& w = withTrades();
    w.close();
    EXPECT_TRUE(w.RzButton1->isEnabled());
    EXPECT_TRUE(commandsDisabled(w));
    EXPECT_NE(w.Views->currentWidget(), w.DBGridEh1);
    EXPECT_EQ(w.MemTableEh1->count(), 6);
    EXPECT_EQ(w.ShopSession, "abc");
    // Shown again: signed out, and the shipping notice still goes with the session of the last fetch.
    shown();
    EXPECT_TRUE(w.RzButton1->isEnabled());
    EXPECT_TRUE(commandsDisabled(w));
    w.RzButton1Click();
    EXPECT_TRUE(commandsEnabled(w));
    shop->route("/router/rest", answer(ShopReplies::kShipped));
    w.FlatComboBox1->setEditText("SF1");
    w.RzButton4Click();
    w.waitForReply();
    EXPECT_EQ(field(fieldsOf(lastRequest().body), "session"), "abc");
}

TEST_F(TaobaoFormTest, SettingsThatCannotBeUsedStopTheSignIn) {
    DbIni::setValue(ShopApi::kAppSecret, QString());
    TTaobao_Form& w = shown();
    w.RzButton1Click();
    EXPECT_EQ(msg->texts(), QStringList{"网店接口的应用密钥没有设置，请联系软件客服。"});
    EXPECT_TRUE(w.RzButton1->isEnabled());
    EXPECT_TRUE(commandsDisabled(w));
    EXPECT_TRUE(FakeBrowser::navigated.isEmpty());
}

TEST_F(TaobaoFormTest, TheListIsExportedUnderItsSuggestedName) {
    TTaobao_Form& w = withTrades();
    const QString file = folder->file("淘宝数据.csv");
    msg->answerFile(file, "CSV文件(*.csv)");
    w.exportList();
    EXPECT_EQ(msg->lastText(), "导出操作完毕");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = Gbk::decode(f.readAll());
    EXPECT_TRUE(text.contains("tb_小明")) << text.toStdString();
    EXPECT_TRUE(text.contains("买家昵称"));
}

// Signed in, the paid trades fetched, one turned into a sales order, saved, and the parcel reported.
TEST_F(TaobaoFormTest, FromSignInToASavedOrderAndTheShippingNotice) {
    shop->redirect("/container?appkey=12345678", (shop->base() + "/callback?top_session=s-77&x=1").toUtf8());
    shop->route("/callback?top_session=s-77&x=1", answer("ok"));
    FakeBrowser::follow = true;
    TTaobao_Form& w = shown();
    w.RzButton1Click();
    QTRY_VERIFY(w.BrowserLocation.contains("top_session=s-77"));
    shop->route("/router/rest", answer(ShopReplies::threeTrades()));
    w.N_waitSellerSend->trigger();
    w.waitForReply();
    ASSERT_EQ(w.MemTableEh1->count(), 6);
    w.DBGridEh1->setCurrentRow(0);
    w.RzButton3Click();
    TSales_Dan& order = Sales_Dan();
    ASSERT_EQ(order.MemTableEh1->count(), 1);
    order.MemTableEh1->setValue(0, "shuliang", 2);
    order.MemTableEh1->post(0);
    const QString number = order.RzEdit1->text();
    ASSERT_TRUE(order.SpeedButton1Click()) << msg->texts().join('|').toStdString();
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录表 where 单号=:n", {{"n", number}}).toString(), "K001");
    EXPECT_DOUBLE_EQ(db().scalar("select 数量 from 销售记录明细表 where 单号=:n and 商品编号='A001'", {{"n", number}}).toDouble(), 2);

    shop->route("/router/rest", answer(ShopReplies::kShipped));
    w.FlatComboBox14->setCurrentIndex(0);
    w.FlatComboBox1->setEditText("SF1234567890");
    w.RzButton4Click();
    w.waitForReply();
    const Fields f = fieldsOf(lastRequest().body);
    EXPECT_EQ(field(f, "tid"), "1001");
    EXPECT_EQ(field(f, "company_code"), "SF");
    EXPECT_EQ(field(f, "session"), "s-77");
    EXPECT_TRUE(signatureHolds(f));
}
