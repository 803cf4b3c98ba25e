// The online-shop window: the sales order prepared from the selected trade, the shipping notice,
// the full trade, closing and showing again, the export, and the whole road from sign-in to a
// saved order and its shipping notice.
#include "taobao_fixture.h"

using namespace TaobaoTest;

// Row 0 is trade 1001, whose buyer is partner K001 and whose product is A001. The order takes the
// customer's code and address from the partner row, since the nick is all the trade gives to find
// them by.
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
    // The same order form is filled a second time. One line, not two, shows that the line of the
    // first trade was cleared.
    w.RzButton3Click();
    EXPECT_EQ(order.RzButtonEdit1->text(), "tb_老王");
    ASSERT_EQ(order.MemTableEh1->count(), 1);
    EXPECT_EQ(order.MemTableEh1->value(0, "商品编号").toString(), "A002");
}

// With no partner of that name, the nick itself stands in both the name field and the label that
// otherwise holds the partner code.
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
    // Added after the trades were fetched, so the buyer has to be looked up when the order is
    // made, not when the list is filled.
    Shop::partner(db(), {.code = "K003", .name = "tb_阿花", .kind = "客户"});
    // This row is "  <2>" and its own nick cell is empty. The buyer comes from the heading row of
    // 1002, two rows up.
    w.DBGridEh1->setCurrentRow(3);  // an order row of the combined trade
    msg->clear();
    w.RzButton3Click();
    TSales_Dan& order = Sales_Dan();
    EXPECT_EQ(order.RzButtonEdit1->text(), "tb_阿花");
    EXPECT_EQ(order.Label9->text(), "K003");
    // None of the rows of 1002 has a product code, so the order gets its customer but no line, and
    // the message tells the user to add the products.
    EXPECT_EQ(order.MemTableEh1->count(), 0);
    EXPECT_EQ(msg->texts(), QStringList{"所选淘宝订单没有商品编号，请在销售单中添加商品。"});
}

// An empty nick must not pick a partner, although K001 and K002 exist. The product line still
// comes over, and the message asks for the customer.
TEST_F(TaobaoFormTest, AnEmptyBuyerNickLeavesTheOrderWithoutACustomer) {
    TTaobao_Form& w = withTrades(ShopReplies::tradeWithoutNick());
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    msg->clear();
    // No row is chosen first: with a single trade, the row that is current after the fetch is
    // used.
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
    // Withdrawn while the window is open, so the right is checked at the click. The list is still
    // empty, yet only the permission message appears: the right is tested before the list.
    denyRight(21);
    w.RzButton3Click();
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
}

// The checks run in order: a list with rows, a courier, a waybill number. Only when they pass does
// a request go out.
TEST_F(TaobaoFormTest, TheShippingNoticeChecksThenSendsTheSelectedTrade) {
    TTaobao_Form& w = signedIn();
    w.RzButton4Click();
    EXPECT_EQ(msg->texts(), QStringList{"列表没有数据，不能发货!"});
    shop->route("/router/rest", answer(ShopReplies::threeTrades()));
    w.RzButton2Click();
    w.waitForReply();
    // Taken before the refused attempts, which must not raise it.
    const int fetches = shop->requests().size();
    // Blanks count as empty: two spaces as the courier and one space as the waybill are both
    // refused, each while the other field is filled.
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
    // Entry 4 of the courier list must give the code STO, as entry 0 gives SF in the last test.
    w.FlatComboBox14->setCurrentIndex(4);
    // The inner blank has to arrive unchanged in out_sid, through form encoding and signature.
    w.FlatComboBox1->setEditText("ST 778899");
    QTest::mouseClick(w.RzButton4, Qt::LeftButton);
    w.waitForReply();
    const Fields f = TestHttpServer::fieldsOf(lastRequest().body);
    // The same eight leading fields as in the fetch, followed by the three of this call.
    EXPECT_EQ(names(f), (QStringList{"app_key", "method", "format", "v", "sign_method", "session", "timestamp", "sign",
                                     "tid", "company_code", "out_sid"}));
    EXPECT_EQ(field(f, "method"), "taobao.logistics.offline.send");
    // The selected row shows "  <1>", but the id sent is the one of its heading row.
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
    // The field is sent with an empty value. Were it missing, field() would return its marker
    // instead.
    EXPECT_EQ(field(TestHttpServer::fieldsOf(lastRequest().body), "company_code"), "");
}

// Row 4 is the last order row of the combined trade, so here too the id is taken from the heading
// row, 1002.
TEST_F(TaobaoFormTest, TheFullTradeOfTheSelectedRowIsShownAsText) {
    TTaobao_Form& w = withTrades();
    shop->route("/router/rest", answer(ShopReplies::kFullTrade));
    w.DBGridEh1->setCurrentRow(4);
    w.N_fullTrade->trigger();
    w.waitForReply();
    const Fields f = TestHttpServer::fieldsOf(lastRequest().body);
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

// Closing resets the buttons and takes the list out of view, but the rows and the session live on
// in the window object.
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
    // Enables the buttons again without a new fetch, so the session sent below is still the one
    // from before the closing.
    w.RzButton1Click();
    EXPECT_TRUE(commandsEnabled(w));
    shop->route("/router/rest", answer(ShopReplies::kShipped));
    // Without a waybill number the notice would be refused before a request is sent.
    w.FlatComboBox1->setEditText("SF1");
    w.RzButton4Click();
    w.waitForReply();
    EXPECT_EQ(field(TestHttpServer::fieldsOf(lastRequest().body), "session"), "abc");
}

TEST_F(TaobaoFormTest, SettingsThatCannotBeUsedStopTheSignIn) {
    // Overrides the value that SetUp wrote, before the window is opened.
    DbIni::setValue(ShopApi::kAppSecret, QString());
    TTaobao_Form& w = shown();
    w.RzButton1Click();
    EXPECT_EQ(msg->texts(), QStringList{"网店接口的应用密钥没有设置，请联系软件客服。"});
    EXPECT_TRUE(w.RzButton1->isEnabled());
    EXPECT_TRUE(commandsDisabled(w));
    // The settings are checked before the browser is sent anywhere. The window stays signed out
    // and the login button stays enabled.
    EXPECT_TRUE(FakeBrowser::navigated.isEmpty());
}

TEST_F(TaobaoFormTest, TheListIsExportedUnderItsSuggestedName) {
    TTaobao_Form& w = withTrades();
    const QString file = folder->file("淘宝数据.csv");
    // The answer to the file dialog must be ready before the export asks for it.
    msg->answerFile(file, "CSV文件(*.csv)");
    w.exportList();
    EXPECT_EQ(msg->lastText(), "导出操作完毕");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read as GBK. It must hold the column captions as well as the rows.
    const QString text = Gbk::decode(f.readAll());
    EXPECT_TRUE(text.contains("tb_小明")) << text.toStdString();
    EXPECT_TRUE(text.contains("买家昵称"));
}

// Signed in, the paid trades fetched, one turned into a sales order, saved, and the parcel reported.
TEST_F(TaobaoFormTest, FromSignInToASavedOrderAndTheShippingNotice) {
    // A session other than the usual "abc" shows that the value comes from this sign-in's
    // redirect. It contains a hyphen and ends at the ampersand.
    shop->redirect("/container?appkey=12345678", (shop->base() + "/callback?top_session=s-77&x=1").toUtf8());
    shop->route("/callback?top_session=s-77&x=1", answer("ok"));
    FakeBrowser::follow = true;
    TTaobao_Form& w = shown();
    w.RzButton1Click();
    // The fetch is refused until the callback address is reached, so the test waits for it here.
    QTRY_VERIFY(w.BrowserLocation.contains("top_session=s-77"));
    shop->route("/router/rest", answer(ShopReplies::threeTrades()));
    w.N_waitSellerSend->trigger();
    w.waitForReply();
    ASSERT_EQ(w.MemTableEh1->count(), 6);
    w.DBGridEh1->setCurrentRow(0);
    w.RzButton3Click();
    TSales_Dan& order = Sales_Dan();
    ASSERT_EQ(order.MemTableEh1->count(), 1);
    // Does the user's part: the prepared line stands at 1, and the trade's quantity of 2 is
    // entered by hand. post() completes the edit of the row before the order is saved.
    order.MemTableEh1->setValue(0, "shuliang", 2);
    order.MemTableEh1->post(0);
    // Read before saving and then used to find the saved rows.
    const QString number = order.RzEdit1->text();
    ASSERT_TRUE(order.SpeedButton1Click()) << msg->texts().join('|').toStdString();
    // The order is stored under the partner's code, not under the nick.
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录表 where 单号=:n", {{"n", number}}).toString(), "K001");
    EXPECT_DOUBLE_EQ(db().scalar("select 数量 from 销售记录明细表 where 单号=:n and 商品编号='A001'", {{"n", number}}).toDouble(), 2);

    // Replaces the trades on the same path, because both calls go to one address and differ only
    // in their fields.
    shop->route("/router/rest", answer(ShopReplies::kShipped));
    w.FlatComboBox14->setCurrentIndex(0);
    w.FlatComboBox1->setEditText("SF1234567890");
    w.RzButton4Click();
    w.waitForReply();
    const Fields f = TestHttpServer::fieldsOf(lastRequest().body);
    // Making and saving the order has not moved the selection, so the notice goes out for trade
    // 1001, the one the order was made from.
    EXPECT_EQ(field(f, "tid"), "1001");
    EXPECT_EQ(field(f, "company_code"), "SF");
    EXPECT_EQ(field(f, "session"), "s-77");
    EXPECT_TRUE(signatureHolds(f));
}
