// The online-shop window against a local server playing the platform: the window, the sign-in,
// the signed sold-trades request, the trade list and the ways a request fails.
#include "taobao_fixture.h"

using namespace TaobaoTest;

// Without right 21 the command must report false, show one message and leave no window visible.
// The && asks for the form only if one exists.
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

// Before sign-in only the login button works and the intro text is in front. The courier is
// preset, while the waybill starts empty.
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
    // Payment is summed in the footer, while the nick column carries a fixed label there.
    EXPECT_EQ(g->footerKind(g->columnIndex("payment")), DataGrid::Footer::Sum);
    EXPECT_EQ(g->footerKind(g->columnIndex("buyer_nick")), DataGrid::Footer::Text);
    EXPECT_TRUE(msg->texts().isEmpty());
}

TEST_F(TaobaoFormTest, SignInFollowsThePlatformToTheCallbackAddress) {
    // Both routes must exist before the click: the sign-in address redirects to the callback
    // address, and the browser fetches that as well.
    shop->redirect("/container?appkey=12345678", (shop->base() + "/callback?top_session=abc&x=1").toUtf8());
    shop->route("/callback?top_session=abc&x=1", answer("ok"));
    FakeBrowser::follow = true;
    TTaobao_Form& w = shown();
    QTest::mouseClick(w.RzButton1, Qt::LeftButton);
    ASSERT_EQ(FakeBrowser::navigated.size(), 1);
    EXPECT_EQ(FakeBrowser::navigated[0].toString(), shop->base() + "/container?appkey=12345678");
    EXPECT_EQ(w.Views->currentWidget(), w.BrowserHost);
    EXPECT_FALSE(w.RzButton1->isEnabled());
    // The buttons are enabled by the click itself, before the callback address is reached. The
    // fetch therefore has to check the address on its own, as
    // FetchingBeforeTheCallbackAddressIsRefused shows.
    EXPECT_TRUE(commandsEnabled(w));
    // The browser's fetch ends in the event loop, so the address has to be waited for.
    QTRY_COMPARE(w.BrowserLocation, shop->base() + "/callback?top_session=abc&x=1");

    shop->route("/router/rest", answer(ShopReplies::threeTrades()));
    QTest::mouseClick(w.RzButton2, Qt::LeftButton, {}, QPoint(10, 10));
    // The click returns while the request is still under way. Until the reply is handled the three
    // buttons stay disabled.
    EXPECT_TRUE(w.isBusy());
    EXPECT_TRUE(commandsDisabled(w));
    w.waitForReply();
    EXPECT_TRUE(commandsEnabled(w));
    // Cut out of the callback address: "top_session=abc&x=1" gives "abc".
    EXPECT_EQ(w.ShopSession, "abc");
    const TestHttpServer::Request& r = lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/router/rest");
    EXPECT_TRUE(r.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
    const Fields f = TestHttpServer::fieldsOf(r.body);
    // The common fields come first, then the signature, then the fields of this call. The last two
    // follow the signature but are still covered by it, since signatureHolds() leaves out only the
    // signature.
    EXPECT_EQ(names(f), (QStringList{"app_key", "method", "format", "v", "sign_method", "session", "timestamp", "sign",
                                     "fields", "status"}));
    EXPECT_EQ(field(f, "app_key"), "12345678");
    EXPECT_EQ(field(f, "method"), "taobao.trades.sold.get");
    EXPECT_EQ(field(f, "session"), "abc");
    EXPECT_EQ(field(f, "timestamp"), kNow);
    // No status was chosen in the drop-down, so this is what the button's main part fetches at
    // first.
    EXPECT_EQ(field(f, "status"), "WAIT_SELLER_SEND_GOODS");
    EXPECT_TRUE(signatureHolds(f));
    // The secret goes into the digest only and must not travel in the request.
    EXPECT_FALSE(r.body.contains(kSecret.toUtf8()));
    EXPECT_EQ(w.Views->currentWidget(), w.DBGridEh1);
    // Three trades make six rows: one for 1001, a heading and three order rows for 1002, and one
    // for 1003.
    EXPECT_EQ(w.MemTableEh1->count(), 6);
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join('|').toStdString();
    // The secret is nowhere staff could see it.
    EXPECT_FALSE(w.Memo1->toPlainText().contains(kSecret));
    EXPECT_FALSE(w.grab().isNull());
}

TEST_F(TaobaoFormTest, TheTradesFillTheListWithItsTotals) {
    TTaobao_Form& w = withTrades();
    EXPECT_EQ(w.Memo1->toPlainText(), ShopReplies::threeTrades());
    // The order rows of the combined trade carry a number instead of a trade id. Code that needs
    // the id or the buyer of such a row must go up to the heading row, here from row 2, 3 or 4 to
    // row 1.
    EXPECT_EQ(column(w, "tid"), (QStringList{"1001", "1002", "  <1>", "  <2>", "  <3>", "1003"}));
    EXPECT_EQ(column(w, "buyer_nick"), (QStringList{"tb_小明", "tb_阿花", "", "", "", "tb_老王"}));
    EXPECT_EQ(column(w, "product_code"), (QStringList{"A001", "", "", "", "", "A002"}));
    EXPECT_EQ(column(w, "title"), (QStringList{"棉袜 &amp; 礼盒", " =组合= ", "围巾", "手套", "帽子", "毛衣"}));
    // A missing price stays an empty cell rather than 0, as on the heading row and the third
    // order.
    EXPECT_EQ(column(w, "danjia"), (QStringList{"35.5", "", "12.5", "8", "", "99"}));
    DataGrid* g = w.DBGridEh1;
    EXPECT_DOUBLE_EQ(g->footerValue(g->columnIndex("num")).toDouble(), 9);         // 2 + 1 + 3 + 2 + 1
    // Three amounts for six rows: the payment counts once per trade, so the order rows of 1002 add
    // nothing to the sum.
    EXPECT_DOUBLE_EQ(g->footerValue(g->columnIndex("payment")).toDouble(), 230.5);  // 71 + 60.5 + 99
    EXPECT_EQ(g->footerText(g->columnIndex("buyer_nick")), "合计：");
}

TEST_F(TaobaoFormTest, EachStatusOfTheDropDownIsFetched) {
    TTaobao_Form& w = signedIn();
    shop->route("/router/rest", answer(ShopReplies::threeTrades()));
    // Built after the window is open, because the actions belong to it.
    const std::pair<QAction*, const char*> cases[] = {
        {w.N_waitBuyerPay, "WAIT_BUYER_PAY"},
        {w.N_waitSellerSend, "WAIT_SELLER_SEND_GOODS"},
        {w.N_waitBuyerConfirm, "WAIT_BUYER_CONFIRM_GOODS"},
        {w.N_tradeFinished, "TRADE_FINISHED"},
    };
    for (const auto& [action, status] : cases) {
        // Choosing an entry fetches at once and is also remembered, which the click on the main
        // part then proves for each status.
        action->trigger();
        w.waitForReply();
        EXPECT_EQ(field(TestHttpServer::fieldsOf(lastRequest().body), "status"), status);
        EXPECT_TRUE(signatureHolds(TestHttpServer::fieldsOf(lastRequest().body)));
        // The main part fetches the status chosen last.
        QTest::mouseClick(w.RzButton2, Qt::LeftButton, {}, QPoint(10, 10));
        w.waitForReply();
        EXPECT_EQ(field(TestHttpServer::fieldsOf(lastRequest().body), "status"), status);
    }
    // The cancel entry must not send anything, so the count taken before it has to stay.
    const int sent = shop->requests().size();
    w.N_statusCancel->trigger();
    EXPECT_EQ(shop->requests().size(), sent);
}

// Being past the login click is not enough: the browser must have reached the callback address.
// The refusal comes before a request is sent, and the buttons stay enabled for another try.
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

// The cases share one window and one list. The reply without trades has to stay last, because it
// empties the list and the other three expect the six rows of the first fetch.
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
        // Messages pile up in msg, so each case starts from none.
        msg->clear();
        shop->route("/router/rest", answer(c.reply));
        w.RzButton2Click();
        w.waitForReply();
        EXPECT_EQ(w.MemTableEh1->count(), c.rowsAfter);
        // Errors and unreadable replies leave the raw reply in the text area. A reply without
        // trades puts the window's own sentence there.
        EXPECT_EQ(w.Memo1->toPlainText(), c.memo);
        // An empty text in the table means that no message appears, so it is compared with an
        // empty list, not with a list holding one empty string.
        EXPECT_EQ(msg->texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_TRUE(commandsEnabled(w));
    }
}

TEST_F(TaobaoFormTest, TransportFailuresKeepTheListAndTheTextAndFreeTheWindow) {
    TTaobao_Form& w = withTrades();
    // A marker text. After withTrades() the memo already holds the same reply that the stalled
    // case carries, so an overwrite would go unnoticed without it.
    w.Memo1->setPlainText("上次的回复");
    // Lets the stalled reply time out after 300 ms. Set after the first fetch, which keeps the
    // normal limit; TearDown sets 30000 again.
    TTaobao_Form::setReadTimeoutMs(300);
    TestHttpServer::Reply stall = answer(ShopReplies::threeTrades());
    stall.mode = TestHttpServer::Reply::Mode::Stall;
    TestHttpServer::Reply broken = answer("内部错误");
    broken.status = 500;
    broken.reason = "Internal Server Error";
    // Its body stays unset, since this mode is to end the connection without a status line.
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
        // Replaces the reply for the same path, so each case meets its own failure.
        shop->route("/router/rest", reply);
        w.RzButton2Click();
        w.waitForReply();
        EXPECT_EQ(msg->texts(), QStringList{QString::fromUtf8(text)});
        EXPECT_EQ(w.MemTableEh1->count(), 6);
        EXPECT_EQ(w.Memo1->toPlainText(), "上次的回复");
        EXPECT_TRUE(commandsEnabled(w));
        // After a failure the window must be ready again, or the next case's fetch would be
        // refused as busy.
        EXPECT_FALSE(w.isBusy());
    }
    // Nobody listens at the address any more.
    QTcpServer closed;
    // Port 0 asks the system for a free port. Closing the socket leaves a number where nothing
    // listens, so the connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Read before close(), because serverPort() returns 0 once the server no longer listens.
    const quint16 port = closed.serverPort();
    closed.close();
    // Changed while the window is open, so the next fetch has to use the new address without the
    // window being opened again.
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
    // The wait of 150 ms below is shorter than this delay, so the checks in between run while the
    // reply is still on its way.
    slow.dripMs = 400;
    shop->route("/router/rest", slow);
    w.RzButton2Click();
    QTest::qWait(150);
    // Still waiting: the window paints and takes no second request.
    EXPECT_TRUE(w.isBusy());
    EXPECT_FALSE(w.grab().isNull());
    EXPECT_TRUE(commandsDisabled(w));
    // Calls the handler directly, past the disabled button, so it is the handler itself that must
    // turn down a second fetch.
    w.RzButton2Click();
    w.waitForReply();
    // Only the first fetch arrived. Signing in adds nothing to the count, as the browser does not
    // follow here.
    EXPECT_EQ(shop->requests().size(), 1);
    EXPECT_EQ(w.MemTableEh1->count(), 6);
    EXPECT_TRUE(commandsEnabled(w));
    EXPECT_TRUE(msg->texts().isEmpty());
}
