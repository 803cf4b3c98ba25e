/*
 * Runs the online-shop window over real HTTP on the local machine. SetUp starts a server, writes
 * shop settings that point at its base address, swaps in FakeBrowser through the browser factory
 * and pins the clock, so these steps come before a window is opened. shown(), signedIn() and
 * withTrades() build on one another: open, sign in, fetch. A test then routes a reply, triggers
 * the window, calls waitForReply() and reads the request back with lastRequest(), field() and
 * names(). signatureHolds() recomputes the signature from the received fields, independently of
 * the window's own code.
 */
#pragma once
// The online-shop window's tests: a local server plays the platform, a browser of the tests' own
// stands in for the embedded one, and a shop with two products and a customer of the online shop.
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

namespace TaobaoTest {

using Fields = TestHttpServer::Fields;

// Goes into the shop settings and into signatureHolds(), so both sides sign with the same value.
inline const QString kSecret = QStringLiteral("5f933566e6a228758725650790720349");
// The pinned time. The timestamp field is compared with this exact text, so the format must match
// the one SetUp parses.
inline const QString kNow = QStringLiteral("2026-12-17 09:30:15");

// The first field of that name wins. The marker for a missing field keeps it apart from one sent
// empty: the courier test expects company_code to be present with an empty value.
inline QString field(const Fields& f, const QString& name) {
    for (const auto& p : f)
        if (p.first == name) return p.second;
    return QStringLiteral("<none>");
}
// Keeps the order of arrival and any duplicates, so comparing the list pins the exact layout of
// the request body.
inline QStringList names(const Fields& f) {
    QStringList n;
    for (const auto& p : f) n << p.first;
    return n;
}
// The platform's check of the signature: its own computation over what arrived.
inline bool signatureHolds(const Fields& f) {
    // QMap sorts by key, so the order in which the fields arrived does not matter. The signature
    // itself is left out, as it cannot cover itself.
    QMap<QString, QString> sorted;
    for (const auto& p : f)
        if (p.first != QLatin1String("sign")) sorted.insert(p.first, p.second);
    // Names and values are joined without separators between two copies of the secret: secret,
    // app_key12345678, the other pairs in key order, secret.
    QString text = kSecret;
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it) text += it.key() + it.value();
    text += kSecret;
    // The text is hashed as GBK bytes, so a Chinese value signed as UTF-8 would give another
    // digest. The hex must be upper case, because the comparison is case-sensitive.
    const QByteArray digest = QCryptographicHash::hash(Gbk::encode(text), QCryptographicHash::Md5).toHex().toUpper();
    return QString::fromLatin1(digest) == field(f, QStringLiteral("sign"));
}

inline TestHttpServer::Reply answer(const QString& body) {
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
        // Recorded before the check of `follow`, so a test that fetches nothing can still see the
        // address.
        navigated.append(url);
        if (!follow) return;
        QNetworkRequest r(url);
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = nam_->get(r);
        // `this` as the context drops the connection if the browser is destroyed before the reply
        // ends.
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            // After redirects the reply's url() is the final address, not the one asked for.
            emit arrived(reply->url().toString());
            reply->deleteLater();
        });
    }
    // Static because the window gets its browser from the factory and the tests hold no pointer to
    // it. Both values outlive a test, so SetUp resets them.
    inline static QList<QUrl> navigated;
    inline static bool follow = false;

private:
    QNetworkAccessManager* nam_;
};

class TaobaoFormTest : public SalesWindowTest {
protected:
    void SetUp() override {
        // First, because the folder and the database used below come from the base fixture.
        SalesWindowTest::SetUp();
        Secret::setKeyFile(folder->file("key/secret.key"));
        shop = std::make_unique<TestHttpServer>();
        ShopApi::Settings s;
        s.appKey = QStringLiteral("12345678");
        s.appSecret = kSecret;
        s.authUrl = shop->base() + QStringLiteral("/container");
        s.apiUrl = shop->base() + QStringLiteral("/router/rest");
        s.callbackUrl = shop->base() + QStringLiteral("/callback");
        // writeSettings returns an error text, empty on success. A fatal failure in SetUp keeps
        // the test body from running.
        ASSERT_EQ(ShopApi::writeSettings(s), "");
        FakeBrowser::navigated.clear();
        FakeBrowser::follow = false;
        ShopBrowsers::setFactory([](QWidget* parent) { return new FakeBrowser(parent); });
        Clock::setNow(QDateTime::fromString(kNow, QStringLiteral("yyyy-MM-dd HH:mm:ss")));

        // Partner K001 bears the buyer nick of trade 1001. The buyers of 1002 and 1003 have no
        // partner row, which the order tests rely on.
        Shop::partner(db(), {.code = "K001", .name = "tb_小明", .kind = "客户", .phone = "13800138000", .address = "西街2号"});
        Shop::partner(db(), {.code = "K002", .name = "老客户", .kind = "客户"});
        Shop::product(db(), {.code = "A001", .name = "棉袜", .unit = "双", .cost = 10, .retail = 35.5, .wholesale = 30, .member = 32},
                      {{.barcode = "6901001", .warehouse = "总店", .qty = 20, .cost = 10}});
        Shop::product(db(), {.code = "A002", .name = "毛衣", .unit = "件", .cost = 60, .retail = 99, .wholesale = 90, .member = 95},
                      {{.barcode = "6901002", .warehouse = "总店", .qty = 5, .cost = 60}});
    }
    // Undoes what is set process-wide, including the read timeout that one test lowers. The server
    // goes last, so it still stands while the base class tears down.
    void TearDown() override {
        ShopBrowsers::resetFactory();
        TTaobao_Form::setReadTimeoutMs(30000);
        Secret::setKeyFile({});
        SalesWindowTest::TearDown();
        shop.reset();
    }
    // Opens the window through its command, so the permission check takes part. Uses EXPECT
    // because ASSERT needs a function returning void.
    TTaobao_Form& shown() {
        EXPECT_TRUE(Commands::run(QStringLiteral("TaobaoClick")));
        TTaobao_Form& w = Taobao_Form();
        EXPECT_TRUE(w.isVisible());
        w.grab();
        return w;
    }
    // Signed in as the browser would be after the platform's page sent it to the callback address.
    TTaobao_Form& signedIn() {
        // With `follow` off the click only records the address and the server gets no request, so
        // request counts start at zero. The x=1 behind the session shows that the session must end
        // at the ampersand.
        TTaobao_Form& w = shown();
        w.RzButton1Click();
        w.BrowserLocation = shop->base() + QStringLiteral("/callback?top_session=abc&x=1");
        return w;
    }
    // The route must stand before the click sends the request. The click at (10,10) is meant for
    // the button's main part, not its drop-down.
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
    // Not the opposite of commandsDisabled(): if only some of the three buttons are enabled, both
    // return false.
    bool commandsEnabled(TTaobao_Form& w) {
        return w.RzButton2->isEnabled() && w.RzButton3->isEnabled() && w.RzButton4->isEnabled();
    }
    bool commandsDisabled(TTaobao_Form& w) {
        return !w.RzButton2->isEnabled() && !w.RzButton3->isEnabled() && !w.RzButton4->isEnabled();
    }

    std::unique_ptr<TestHttpServer> shop;
};

}  // namespace TaobaoTest
