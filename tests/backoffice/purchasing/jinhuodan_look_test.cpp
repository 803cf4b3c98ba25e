/*
 * Exercises the purchase order view from opening a stored order through editing, re-saving,
 * paying, paging and copying it into other windows, and checks both the screen and the database.
 * An order opens locked; ToolButton3Click unlocks it, and FlatButton2Click asks for confirmation
 * and stores it. Message boxes are answered by a test double, so an answer has to be set before
 * the click that raises the question. Rights and options are read from the shared main window
 * state, which tests change on the way. The expected sums all start from the fixture's order: 77.5
 * of goods less 5 gives 72.5.
 */
#include "common/stock.h"
#include "jinhuodan_look_fixture.h"
#include "refusewrite.h"

namespace {

// The order's values differ from field to field where a mix-up is likely: the buyer is 小王 and the
// clerk 小李, the account is 银行 while the settlement used 现金.
TEST_F(PurchaseLookTest, OpensTheStoredOrderLocked) {
    EXPECT_TRUE(WindowRegistry::has("TJinHuoDan_Look"));
    TJinHuoDan_Look& w = open();
    EXPECT_EQ(w.windowTitle(), "查看进货单");
    EXPECT_EQ(w.FlatPanel2->text(), "JH0001");
    EXPECT_EQ(w.RzDateTimeEdit1->date(), QDate(2026, 3, 5));
    EXPECT_EQ(w.FlatComboBox3->currentText(), "宏达批发");
    EXPECT_EQ(w.FlatComboBox1->text(), "G01");
    EXPECT_EQ(w.RzComboBox1->currentText(), "东街1号");
    EXPECT_EQ(w.FlatDBEdit2->text(), "13900000001");
    EXPECT_EQ(w.RzEdit1->text(), "老李");
    EXPECT_EQ(w.FlatComboBox5->currentText(), "小王");
    EXPECT_EQ(w.FlatComboBox2->currentText(), "总仓");
    EXPECT_EQ(w.Label8->currentText(), "急用");
    EXPECT_EQ(w.edit1->currentText(), "三月");
    EXPECT_EQ(w.FlatEdit7->currentText(), "银行");
    EXPECT_EQ(w.RzComboBox2->currentText(), "小李");
    // The discount and the paid amount carry the ￥ sign, the freight does not. Tests that compare
    // these boxes compare the formatted text.
    EXPECT_EQ(w.RzNumericEdit1->text(), "￥5");
    EXPECT_EQ(w.RzNumericEdit3->text(), "￥20");
    EXPECT_EQ(w.FlatEdit1->text(), "4");
    EXPECT_EQ(w.DBNumberEditEh2->text(), "￥72.5");
    EXPECT_TRUE(w.RzCheckBox1->isChecked());
    ASSERT_EQ(w.MemTableEh1->count(), 3);
    EXPECT_EQ(w.MemTableEh1->value(0, "商品编号").toString(), "P001");
    EXPECT_EQ(w.MemTableEh1->value(0, "beizhu").toString(), "冰镇");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "jinjia").toDouble(), 2);
    EXPECT_EQ(w.MemTableEh1->value(1, "yanse").toString(), "红");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(1, "pifajia").toDouble(), 47.9);
    // 12 bottles in boxes of 10 are 1 box and 2 over. The third line is the one with a box unit.
    EXPECT_EQ(w.MemTableEh1->value(2, "fzshuliang").toString(), "1箱2瓶");
    EXPECT_EQ(w.MemTableEh1->value(2, "cangku").toString(), "总仓");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(2, "fandian").toDouble(), 0);
    // The footer sums the lines before the discount, hence 77.5 here against 72.5 in the total
    // box.
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnIndex("xiaoji")).toDouble(), 77.5);
    // Locked: only the discount may be changed until 编  辑.
    EXPECT_TRUE(w.DBGridEh1->isReadOnly());
    for (QWidget* x : std::initializer_list<QWidget*>{w.RzDateTimeEdit1, w.FlatComboBox3, w.RzComboBox1, w.FlatDBEdit2,
                                                      w.RzEdit1, w.FlatComboBox5, w.FlatComboBox2, w.ToolButton4,
                                                      w.ToolButton5, w.DBNumberEditEh2, w.RzNumericEdit3, w.Label8,
                                                      w.edit1, w.FlatEdit1, w.FlatButton2, w.FlatEdit7, w.RzComboBox2})
        EXPECT_FALSE(x->isEnabled()) << x->metaObject()->className();
    // The discount is the exception to the lock; the test of the totals relies on it.
    EXPECT_TRUE(w.RzNumericEdit1->isEnabled());
    EXPECT_FALSE(w.PaymentPanel->isVisible());
    EXPECT_FALSE(w.RzCheckBox1->isEnabled());
}

// Walks through the rights one after the other: without right 3 the order stays locked, with it
// but without 13 everything but the warehouse opens, and with both the warehouse opens as well.
TEST_F(PurchaseLookTest, EditModeNeedsTheRightAndTheWarehouseItsOwn) {
    TJinHuoDan_Look& w = open();
    denyRight(3);
    w.ToolButton3Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_FALSE(w.FlatButton2->isEnabled());
    // Rights are numbered from 1 but stored from position 0, so right 3 is character 2, and '1'
    // grants it.
    Form1().state().UserRights[2] = '1';
    denyRight(13);
    w.ToolButton3Click();
    EXPECT_FALSE(w.DBGridEh1->isReadOnly());
    for (QWidget* x : std::initializer_list<QWidget*>{w.RzDateTimeEdit1, w.FlatComboBox3, w.RzComboBox1, w.FlatDBEdit2,
                                                      w.RzEdit1, w.FlatComboBox5, w.ToolButton4, w.ToolButton5,
                                                      w.DBNumberEditEh2, w.RzNumericEdit3, w.Label8, w.edit1,
                                                      w.FlatEdit1, w.FlatButton2})
        EXPECT_TRUE(x->isEnabled()) << x->metaObject()->className();
    EXPECT_FALSE(w.FlatComboBox2->isEnabled());  // 进货单更改仓库 denied
    // The account and the clerk stay locked in edit mode too, whatever the warehouse right says.
    EXPECT_FALSE(w.FlatEdit7->isEnabled());
    EXPECT_FALSE(w.RzComboBox2->isEnabled());
    // The product and its prices stay; quantity, cost and remarks are typed.
    const auto editable = [&](const char* f) {
        QAbstractItemModel* m = w.DBGridEh1->view()->model();
        return bool(m->flags(m->index(0, w.DBGridEh1->columnIndex(QString::fromUtf8(f)))) & Qt::ItemIsEditable);
    };
    for (const char* f : {"商品编号", "pinming", "danjia", "pifajia", "huiyuanjia", "jinjia"}) EXPECT_FALSE(editable(f)) << f;
    for (const char* f : {"shuliang", "shijia", "beizhu", "fzshuliang"}) EXPECT_TRUE(editable(f)) << f;
    // Suppliers only in the supplier list.
    EXPECT_GE(w.FlatComboBox3->findText("新华贸易"), 0);
    // findText gives −1 for an entry it does not find, so below zero means the customer is not
    // offered.
    EXPECT_LT(w.FlatComboBox3->findText("张三"), 0);
    w.close();
    // Right 13 is character 12. The window is closed and opened again so that the order starts out
    // locked before the right is tried.
    Form1().state().UserRights[12] = '1';
    TJinHuoDan_Look& again = open();
    again.ToolButton3Click();
    EXPECT_TRUE(again.FlatComboBox2->isEnabled());
}

// Follows one total through a chain of edits, so each figure builds on the one before and the
// order of the steps matters.
TEST_F(PurchaseLookTest, LinesAndDiscountKeepTheTotal) {
    TJinHuoDan_Look& w = open();
    // The discount is open even while locked; the total follows it.
    w.RzNumericEdit1->setText("6.5");
    // Setting the text from code does not send textEdited, which Qt keeps for typing, so the test
    // sends it by hand. The total becomes 77.5 − 6.5 = 71.
    emit w.RzNumericEdit1->textEdited("6.5");
    EXPECT_EQ(w.DBNumberEditEh2->text(), "￥71");
    w.ToolButton3Click();
    type(w, 0, "shuliang", 4);  // 10 + 40 + 30 − 6.5
    EXPECT_EQ(w.DBNumberEditEh2->text(), "￥73.5");
    // Boxes typed into 辅助数量 set the quantity: 2 boxes of 10.
    type(w, 2, "fzshuliang", "2");
    // 2 boxes of 10 make 20 pieces, and the cell is then rewritten in full as 2箱0瓶. The goods are
    // 10 + 40 + 50 = 100, and less 6.5 the total is 93.5.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(2, "shuliang").toDouble(), 20);
    EXPECT_EQ(w.MemTableEh1->value(2, "fzshuliang").toString(), "2箱0瓶");
    EXPECT_EQ(w.DBNumberEditEh2->text(), "￥93.5");
    // The total cannot be typed away from the lines.
    w.DBNumberEditEh2->setText("50");
    // The typed 50 is replaced at once by the sum of the lines less the discount.
    emit w.DBNumberEditEh2->textEdited("50");
    EXPECT_EQ(w.DBNumberEditEh2->text(), "￥93.5");
    // The hint shows the goods before the discount, the 100 from which 93.5 was reached.
    EXPECT_EQ(w.DBNumberEditEh2->toolTip(), "100");
    // A double click on 已付金额 takes the total.
    w.PaidDblClick();
    EXPECT_EQ(w.RzNumericEdit3->text(), "￥93.5");
    w.DBGridEh1->setCurrentRow(1);
    // Acts on the current row, so the row is chosen first. Without the 40 of T恤 the goods are 60
    // and the total 53.5.
    w.ToolButton5Click();  // T恤 goes
    EXPECT_EQ(w.MemTableEh1->count(), 2);
    EXPECT_EQ(w.DBNumberEditEh2->text(), "￥53.5");
    // Only quantities were touched: no price is carried to the products.
    EXPECT_FALSE(w.pricesEdited());
    // The new value is compared with the old one: typing 2.5 over 2.5 leaves the mark unset, 2.6
    // sets it.
    type(w, 0, "shijia", 2.5);  // the same value is no change
    EXPECT_FALSE(w.pricesEdited());
    type(w, 0, "shijia", 2.6);
    EXPECT_TRUE(w.pricesEdited());
}

// The picker writes straight into the order's table, so a chosen product appears as a fourth line
// without a further step in the view.
TEST_F(PurchaseLookTest, ProductsComeThroughThePicker) {
    productWithVariants("P004", "芬达", 1.5, 2.5, {{"", "", "6908888888888", ""}});
    TJinHuoDan_Look& w = open();
    // The button does nothing on a locked order, so the picker must not be on screen before edit
    // mode.
    w.ToolButton4Click();  // locked: no picker
    EXPECT_FALSE(Jinhuo_SelectProduct().isVisible());
    w.ToolButton3Click();
    w.ToolButton4Click();
    TJinhuo_SelectProduct& p = Jinhuo_SelectProduct();
    ASSERT_TRUE(p.isVisible());
    // This link decides which window receives the chosen product.
    EXPECT_EQ(p.TargetDataSet, w.MemTableEh1);
    p.FlatComboBox4->setText("芬达");
    p.FlatButton7Click();
    // The search has to find exactly one product, otherwise the line added next might be another
    // one.
    ASSERT_EQ(p.products().size(), 1);
    p.SpeedButton1Click();
    ASSERT_EQ(w.MemTableEh1->count(), 4);
    EXPECT_EQ(w.MemTableEh1->value(3, "商品编号").toString(), "P004");
    EXPECT_EQ(w.MemTableEh1->value(3, "cangku").toString(), "总仓");  // the header's warehouse
    const double added = w.MemTableEh1->value(3, "xiaoji").toDouble();
    EXPECT_GT(added, 0);
    // The added line's amount is read back rather than assumed, and formatted with 15 digits to
    // match the box. 72.5 already has the discount taken off, so the new amount is simply added.
    EXPECT_EQ(w.DBNumberEditEh2->text(), "￥" + QString::number(72.5 + added, 'g', 15));
    // A line bought in brings its prices to the product when saved.
    EXPECT_TRUE(w.pricesEdited());
    p.close();
}

TEST_F(PurchaseLookTest, ColourAndSizeListsComeFromTheProduct) {
    // A variant with a colour but an empty size. The size list below must be exactly M and L, so
    // the empty size may not become an entry of its own.
    db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初数量) values('P002','红','',' ','',0)");
    TJinHuoDan_Look& w = open();
    w.ToolButton3Click();
    // The lists belong to the product of the current row, so the row with T恤 is chosen before they
    // are read.
    w.DBGridEh1->setCurrentRow(1);
    const QStringList colours = w.DBGridEh1->pickList(w.DBGridEh1->columnIndex("yanse"));
    EXPECT_TRUE(colours.contains("红"));
    EXPECT_TRUE(colours.contains("蓝"));
    EXPECT_EQ(w.DBGridEh1->pickList(w.DBGridEh1->columnIndex("chima")), (QStringList{"M", "L"}));
}

TEST_F(PurchaseLookTest, ASupplierTypedInIsLookedUp) {
    TJinHuoDan_Look& w = open();
    w.ToolButton3Click();
    w.FlatComboBox3->setEditText("新华贸易");
    // Calls what runs when the supplier box is left; setting the text alone does not stand for
    // that. The code, address, phone and contact then come from the partner found.
    w.supplierLeft();
    EXPECT_EQ(w.FlatComboBox1->text(), "G02");
    EXPECT_EQ(w.RzComboBox1->currentText(), "西路2号");
    EXPECT_EQ(w.FlatDBEdit2->text(), "13800000002");
    EXPECT_EQ(w.RzEdit1->text(), "小赵");
    // A name no partner has changes nothing: the code of the last one found stays.
    w.FlatComboBox3->setEditText("不认识的厂");
    w.supplierLeft();
    EXPECT_EQ(w.FlatComboBox1->text(), "G02");
    EXPECT_EQ(w.RzEdit1->text(), "小赵");
}

// Changes lines, header and supplier together, saves once, and then looks at every table the save
// touches. The first attempt is cancelled, the second confirmed, with no edit in between.
TEST_F(PurchaseLookTest, EditedAndResavedInOneGo) {
    TJinHuoDan_Look& w = open();
    w.ToolButton3Click();
    type(w, 0, "shuliang", 4);
    type(w, 0, "shijia", 2.6);  // 可乐 4 × 2.6 = 10.4
    w.DBGridEh1->setCurrentRow(1);
    w.ToolButton5Click();  // T恤 dropped
    w.RzNumericEdit1->setText("6");
    // The discount is counted only when the box reports the edit, so the signal follows the text
    // as it would when typing.
    emit w.RzNumericEdit1->textEdited("6");  // 10.4 + 30 − 6 = 34.4
    w.FlatComboBox3->setEditText("新华贸易");
    w.supplierLeft();
    w.FlatComboBox5->setEditText("小李");
    w.edit1->setEditText("四月");
    w.FlatEdit1->setText("6");
    w.RzDateTimeEdit1->setDate(QDate(2026, 3, 20));
    // The paid amount equals the new total, which is what makes the order count as settled after
    // the save.
    w.RzNumericEdit3->setText("34.4");

    msg->answer(Msg::Answer::Cancel);
    // The question already names the new total, but after Cancel the stored order still has its
    // three lines and its old supplier. The edit stays in the window for the second attempt.
    EXPECT_FALSE(w.FlatButton2Click());
    EXPECT_EQ(msg->lastText(), "本次总额为：￥34.4 ,确认修改吗？");
    EXPECT_EQ(lines(), 3);
    EXPECT_EQ(head("商号").toString(), "G01");

    msg->answer(Msg::Answer::Ok);
    ASSERT_TRUE(w.FlatButton2Click());
    // A successful save closes the window, so from here on the checks read the database.
    EXPECT_EQ(msg->lastText(), "修改进货单成功，请稍候3-5秒再刷新查看");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(head("商号").toString(), "G02");
    EXPECT_EQ(head("商名").toString(), "新华贸易");
    EXPECT_EQ(head("供应商地址").toString(), "西路2号");
    EXPECT_EQ(head("供应商联系人").toString(), "小赵");
    EXPECT_EQ(head("采购员").toString(), "小李");
    EXPECT_EQ(head("摘要").toString(), "四月");
    EXPECT_EQ(head("日期").toString(), "2026-03-20");
    EXPECT_DOUBLE_EQ(head("运费").toDouble(), 6);
    EXPECT_DOUBLE_EQ(head("优惠金额").toDouble(), 6);
    EXPECT_DOUBLE_EQ(head("已付金额").toDouble(), 34.4);
    // A true flag is stored as −1 in these tables. The 34.4 paid covers the total of 34.4; an
    // order that is not fully paid has 0 here.
    EXPECT_EQ(head("已清款").toInt(), -1);
    EXPECT_EQ(head("付款账户").toString(), "银行");  // never changed here
    // The clerk who entered the order is kept, although the lines written by this save name 小王 as
    // 录入员.
    EXPECT_EQ(head("操作员").toString(), "小李");
    const auto stored = db().rows("select 商品编号,数量,实价,短日期,商号,商名,经手人,录入员,有效 from 采购明细记录表 "
                                  "where 单号='JH0001' order by 编号");
    // The dropped line must be gone from the table, not just emptied, so two rows are left in
    // their old order.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].value("商品编号").toString(), "P001");
    EXPECT_DOUBLE_EQ(stored[0].value("数量").toDouble(), 4);
    EXPECT_DOUBLE_EQ(stored[0].value("实价").toDouble(), 2.6);
    EXPECT_EQ(stored[1].value("商品编号").toString(), "P003");
    EXPECT_DOUBLE_EQ(stored[1].value("数量").toDouble(), 12);
    // Date, supplier and handler belong to the header but are repeated in the lines, so a line
    // that was not edited itself must carry the new ones too.
    EXPECT_EQ(stored[1].value("短日期").toString(), "2026-03-20");
    EXPECT_EQ(stored[1].value("商名").toString(), "新华贸易");
    EXPECT_EQ(stored[1].value("经手人").toString(), "小李");
    EXPECT_EQ(stored[1].value("录入员").toString(), "小王");
    EXPECT_EQ(stored[1].value("有效").toInt(), -1);
    // The cost was edited and the order now lies after 可乐's newest other purchase (JH0002 of 03-07):
    // the product takes the new cost.
    EXPECT_DOUBLE_EQ(db().scalar("select 进价 from 商品表 where 商品编号='P001'").toDouble(), 2.6);
    // The order's own payment follows the supplier; the settlement's row keeps its own.
    EXPECT_EQ(db().scalar("select 单位名称 from 供应商余额明细账 where 单号='JH0001'").toString(), "新华贸易");
    EXPECT_EQ(db().scalar("select 单位名称 from 供应商余额明细账 where 单号='FK9'").toString(), "宏达批发");
    // Exactly one entry: the cancelled attempt must not have been logged.
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='修改进货单，单号：JH0001'"), 1);
}

// Every case spoils one field of an otherwise good edit. The save has to stop with that field's
// message before the confirmation appears.
TEST_F(PurchaseLookTest, RefusalsComeBeforeTheQuestionAndWriteNothing) {
    // The change is applied after edit mode has been entered; the message is the full text
    // expected, and the ￥ sign typed before nan is not part of it.
    struct Case {
        const char* name;
        std::function<void(TJinHuoDan_Look&)> change;
        QString message;
    } cases[] = {
        {"a quantity without a product",
         [](TJinHuoDan_Look& w) { w.MemTableEh1->appendByFieldName({{"shuliang", 2}, {"shijia", 1}}); },
         "提醒：商品编号不能为空，请填上商品编号。"},
        {"no freight", [](TJinHuoDan_Look& w) { w.FlatEdit1->clear(); }, "运费不能为空!"},
        // A box that holds text but no number is refused, never saved as 0.
        {"freight not a number", [](TJinHuoDan_Look& w) { w.FlatEdit1->setText("abc"); }, "运费“abc”不是数字。"},
        {"paid not a number", [](TJinHuoDan_Look& w) { w.RzNumericEdit3->setText("￥nan"); }, "已付金额“nan”不是数字。"},
    };
    for (const Case& c : cases) {
        TJinHuoDan_Look& w = open();
        w.ToolButton3Click();
        // A valid edit goes along with the bad one: if anything were written, the stored quantity
        // would be 9 instead of 3.
        type(w, 0, "shuliang", 9);
        c.change(w);
        // Earlier messages are dropped so that the list compared below holds what this one save
        // has shown. A single text proves that the question was not asked.
        msg->clear();
        EXPECT_FALSE(w.FlatButton2Click()) << c.name;
        EXPECT_EQ(msg->texts(), QStringList{c.message}) << c.name;
        EXPECT_TRUE(w.isVisible()) << c.name;
        EXPECT_EQ(db().scalar("select 数量 from 采购明细记录表 where 单号='JH0001' and 商品编号='P001'").toDouble(), 3) << c.name;
        // The next case opens the order again and needs a freshly loaded one, not the edit left
        // here.
        w.close();
    }
    // An entirely empty grid row is no line: it is left out.
    TJinHuoDan_Look& w = open();
    w.ToolButton3Click();
    // A row whose one given field is empty text. It must neither block the save, as the row
    // without a product did, nor be stored as a fourth line.
    w.MemTableEh1->appendByFieldName({{"beizhu", ""}});
    msg->answer(Msg::Answer::Ok);
    ASSERT_TRUE(w.FlatButton2Click());
    EXPECT_EQ(lines(), 3);
}

TEST_F(PurchaseLookTest, AFailedResaveLeavesTheStoredOrder) {
    // The database itself refuses the line of P003, while P001 and P002 are accepted, so a save
    // can fail with part of its work done. The trigger is made after the set-up, which has to
    // store P003 itself.
    RefuseWrite::make(db(), "refuse", "BEFORE INSERT", "采购明细记录表", "new.商品编号='P003'");
    TJinHuoDan_Look& w = open();
    w.ToolButton3Click();
    type(w, 0, "shuliang", 8);
    w.FlatComboBox3->setEditText("新华贸易");
    w.supplierLeft();
    msg->answer(Msg::Answer::Ok);
    // The confirmation is answered with Ok, so the failure comes from the write and not from a
    // cancelled question.
    EXPECT_FALSE(w.FlatButton2Click());
    EXPECT_TRUE(msg->lastText().startsWith("修改进货单失败，进货单没有改变，请重试。")) << msg->lastText().toStdString();
    // The window keeps the edit for another try; the database kept the order.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.FlatButton2->isEnabled());
    // Lines, header, payment row and log are checked one after the other, since a partly kept save
    // could leave its trace in any of them.
    EXPECT_EQ(lines(), 3);
    EXPECT_DOUBLE_EQ(db().scalar("select 数量 from 采购明细记录表 where 单号='JH0001' and 商品编号='P001'").toDouble(), 3);
    EXPECT_EQ(head("商号").toString(), "G01");
    EXPECT_EQ(db().scalar("select 单位编号 from 供应商余额明细账 where 单号='JH0001'").toString(), "G01");
    EXPECT_EQ(count("select count(*) from 日志表 where 操作 like '修改进货单%'"), 0);
}

// Adds, changes and deletes a payment from the panel, each time with a refused or cancelled
// attempt somewhere before it, so the row counts also show that those wrote nothing.
TEST_F(PurchaseLookTest, PaymentsOfTheOrder) {
    // The clock is fixed because a new payment takes the day as its date; the end of the test sets
    // it back for the others.
    Clock::setNow(QDateTime(QDate(2026, 3, 9), QTime(11, 0)));
    TJinHuoDan_Look& w = open();
    w.RzBitBtn1Click();
    EXPECT_TRUE(w.PaymentPanel->isVisible());
    ASSERT_EQ(w.payments->count(), 2);  // the order's own and the settlement's
    EXPECT_EQ(w.DBGridEh3->caption(0), "付款单号");
    // 20 paid with the order and 7 from the settlement.
    EXPECT_EQ(w.DBGridEh3->footerText(1).toDouble(), 27);

    // One right guards adding, changing and deleting alike, so all three buttons are tried before
    // it is given back.
    denyRight(3);
    w.FlatButton4Click();
    EXPECT_EQ(msg->lastText(), "您没有3号权限!");
    w.FlatButton6Click();
    EXPECT_EQ(msg->lastText(), "您没有3号权限!");
    w.FlatButton7Click();
    EXPECT_EQ(msg->lastText(), "您没有3号权限!");
    Form1().state().UserRights[2] = '1';

    msg->answerInput("12..5");
    w.FlatButton4Click();
    EXPECT_EQ(msg->lastText(), "付款金额必须为数字，请重新输入。");
    // Two ways of adding nothing come in a row, a text that is no number and a cancelled input.
    // The ledger must still have its two rows afterwards.
    msg->answerInputCancel();
    w.FlatButton4Click();
    EXPECT_EQ(count("select count(*) from 供应商余额明细账"), 2);

    // Cleared so that the first message shown is the input box itself, whose title and text are
    // checked below.
    msg->clear();
    msg->answerInput("-12.5");  // a refund from the supplier, stored as typed
    w.FlatButton4Click();
    ASSERT_FALSE(msg->shown().isEmpty());
    EXPECT_EQ(msg->shown().first().title, "请输入付款金额");
    EXPECT_EQ(msg->shown().first().text, "请输入付款金额,付款方式为:银行" + QString(17, ' '));
    EXPECT_EQ(msg->lastText(), "操作完毕。");
    // The new row has the same 单号 as the order's own payment, so it is looked up by its remark.
    // Supplier, account and warehouse come from the order, the date from the clock.
    const auto added = db().rows("select * from 供应商余额明细账 where 备注='查看进货单付款'");
    ASSERT_EQ(added.size(), 1);
    EXPECT_DOUBLE_EQ(added[0].value("付款金额").toDouble(), -12.5);
    EXPECT_EQ(added[0].value("单号").toString(), "JH0001");
    EXPECT_EQ(added[0].value("进货单号").toString(), "JH0001");
    EXPECT_EQ(added[0].value("付款日期").toString(), "2026-03-09");
    EXPECT_EQ(added[0].value("付款方式").toString(), "银行");
    EXPECT_EQ(added[0].value("操作员").toString(), "小王");
    EXPECT_EQ(added[0].value("单位编号").toString(), "G01");
    EXPECT_EQ(added[0].value("单位名称").toString(), "宏达批发");
    EXPECT_EQ(added[0].value("仓库").toString(), "总仓");
    EXPECT_EQ(w.payments->count(), 3);
    // The header keeps its paid amount until a re-save.
    EXPECT_DOUBLE_EQ(head("已付金额").toDouble(), 20);
    EXPECT_EQ(head("已清款").toInt(), 0);

    // Change and delete the row chosen in the panel.
    int row = -1;
    // Two rows of the panel show JH0001, and the remark tells them apart. The grid may order its
    // rows differently from the table, so sourceRow translates before the table is read.
    for (int r = 0; r < w.DBGridEh3->rowCount(); ++r)
        if (w.DBGridEh3->text(r, 0) == "JH0001" && w.payments->value(w.DBGridEh3->sourceRow(r), "备注") == "查看进货单付款") row = r;
    ASSERT_GE(row, 0);
    w.DBGridEh3->setCurrentRow(row);
    msg->answerInput("15");
    w.FlatButton6Click();
    EXPECT_EQ(msg->lastText(), "操作完毕!");
    EXPECT_DOUBLE_EQ(db().scalar("select 付款金额 from 供应商余额明细账 where 备注='查看进货单付款'").toDouble(), 15);
    EXPECT_EQ(w.payments->count(), 3);

    // The row is searched again after the change instead of trusting the position found before it.
    for (int r = 0; r < w.DBGridEh3->rowCount(); ++r)
        if (w.payments->value(w.DBGridEh3->sourceRow(r), "备注") == "查看进货单付款") w.DBGridEh3->setCurrentRow(r);
    msg->answer(Msg::Answer::Cancel);
    w.FlatButton7Click();
    // The number in the question is the payment's own, which for this row is the same as the
    // order's.
    EXPECT_EQ(msg->lastText(), "确定删除所选付款记录吗？付款单号：JH0001");
    EXPECT_EQ(count("select count(*) from 供应商余额明细账"), 3);
    msg->answer(Msg::Answer::Ok);
    w.FlatButton7Click();
    EXPECT_EQ(msg->lastText(), "操作完毕!");
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 备注='查看进货单付款'"), 0);
    EXPECT_EQ(w.payments->count(), 2);
    // One entry for each action that went through; the refused and cancelled attempts above have
    // left none.
    for (const char* t : {"添加付款记录,进货单号:JH0001", "修改付款记录,进货单号:JH0001", "删除付款记录,进货单号:JH0001"})
        EXPECT_EQ(count("select count(*) from 日志表 where 操作=:t", {{"t", QString::fromUtf8(t)}}), 1) << t;
    w.FlatButton5->click();
    EXPECT_FALSE(w.PaymentPanel->isVisible());
    Clock::reset();
}

TEST_F(PurchaseLookTest, PaidFromThePaymentRows) {
    // Set before the window opens, since it decides where the paid amount shown on loading comes
    // from: the header has 20, the payment rows add up to 27.
    Form1().state().opt.OptPaidFromPayments = true;
    TJinHuoDan_Look& w = open();
    EXPECT_EQ(w.RzNumericEdit3->text(), "￥27");  // 20 with the order, 7 from the settlement
    // Even when it is worked out from the rows, the paid amount can be edited once the order is
    // unlocked.
    EXPECT_FALSE(w.RzNumericEdit3->isEnabled());
    w.ToolButton3Click();
    EXPECT_TRUE(w.RzNumericEdit3->isEnabled());
    msg->answer(Msg::Answer::Ok);
    ASSERT_TRUE(w.FlatButton2Click());
    // The save writes the 27 shown into the header. That is less than the total of 72.5, so the
    // order stays unsettled.
    EXPECT_DOUBLE_EQ(head("已付金额").toDouble(), 27);
    EXPECT_EQ(head("已清款").toInt(), 0);
    // An order without payment rows shows 0.
    TJinHuoDan_Look& other = open("JH0002");
    EXPECT_EQ(other.RzNumericEdit3->text(), "￥0");
}

// Paying the rest of the order in two parts from the view; with the paid amount taken from the
// payment rows, the re-save marks it settled.
TEST_F(PurchaseLookTest, PaidInTwoPartsThenSettledByTheResave) {
    Form1().state().opt.OptPaidFromPayments = true;
    TJinHuoDan_Look& w = open();
    w.RzBitBtn1Click();
    msg->answerInput("20");
    w.FlatButton4Click();
    // The currency sign is accepted in the input. The rows now add up to 20 + 7 + 20 + 25.5 =
    // 72.5, the order's total.
    msg->answerInput("￥25.5");
    w.FlatButton4Click();
    EXPECT_EQ(w.payments->count(), 4);
    EXPECT_EQ(w.DBGridEh3->footerText(1).toDouble(), 72.5);
    EXPECT_EQ(head("已清款").toInt(), 0);  // the panel leaves the header alone
    // The balance is worked out from the payment rows and so is even before the re-save: −77.5 of
    // goods + 5 off + 72.5 paid = 0.
    EXPECT_DOUBLE_EQ(PartnerBalance::supplier(db(), "G01"), 0);
    // Opening again loads the paid amount from the payment rows; the save then carries it to the
    // header and sets the settled flag.
    TJinHuoDan_Look& again = open();
    EXPECT_EQ(again.RzNumericEdit3->text(), "￥72.5");
    again.ToolButton3Click();
    msg->answer(Msg::Answer::Ok);
    ASSERT_TRUE(again.FlatButton2Click());
    EXPECT_DOUBLE_EQ(head("已付金额").toDouble(), 72.5);
    EXPECT_EQ(head("已清款").toInt(), -1);
}

// Tries both ways of paging: a fixed list of numbers with a starting row, and a pair of functions
// through which the caller moves its own cursor.
TEST_F(PurchaseLookTest, PagesThroughTheList) {
    TJinHuoDan_Look& w = open("JH0001", {{"numbers", QStringList{"JH0001", "JH0002", "JH0003"}}, {"row", 0}});
    w.ToolButton1Click();  // before the first: stays
    EXPECT_EQ(w.FlatPanel2->text(), "JH0001");
    w.ToolButton2Click();
    EXPECT_EQ(w.FlatPanel2->text(), "JH0002");
    EXPECT_EQ(w.FlatComboBox3->currentText(), "新华贸易");
    EXPECT_EQ(w.FlatComboBox2->currentText(), "分店");
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    w.ToolButton2Click();
    // An order without lines: an empty grid, the total is minus its discount.
    EXPECT_EQ(w.FlatPanel2->text(), "JH0003");
    EXPECT_EQ(w.MemTableEh1->count(), 0);
    // No goods less 2 off is −2, with the minus sign in front of the currency sign.
    EXPECT_EQ(w.DBNumberEditEh2->text(), "-￥2");
    w.ToolButton2Click();  // past the last: stays
    EXPECT_EQ(w.FlatPanel2->text(), "JH0003");
    w.ToolButton1Click();
    EXPECT_EQ(w.FlatPanel2->text(), "JH0002");
    // Paging locks again and hides the payments.
    w.ToolButton3Click();
    w.RzBitBtn1Click();
    w.ToolButton1Click();
    EXPECT_EQ(w.FlatPanel2->text(), "JH0001");
    EXPECT_FALSE(w.FlatButton2->isEnabled());
    EXPECT_FALSE(w.PaymentPanel->isVisible());

    // A list that moves its own cursor.
    int cursor = 1;
    const QStringList list{"JH0003", "JH0002"};
    // The type is written out because a QVariant hands a value back by its exact type, and a bare
    // lambda has a type of its own. At either end the function returns false and leaves the cursor
    // where it is.
    std::function<bool(int)> move = [&](int by) {
        if (cursor + by < 0 || cursor + by >= list.size()) return false;
        cursor += by;
        return true;
    };
    std::function<QString()> current = [&] { return list.at(cursor); };
    // The functions refer to locals of this test, so they must not be called after it ends.
    open("JH0002", {{"moveList", QVariant::fromValue(move)}, {"listNumber", QVariant::fromValue(current)}});
    w.ToolButton1Click();
    EXPECT_EQ(w.FlatPanel2->text(), "JH0003");
    w.ToolButton1Click();
    EXPECT_EQ(w.FlatPanel2->text(), "JH0003");
    EXPECT_EQ(cursor, 0);
    // Opened again without a list: that list is not paged any more.
    open("JH0002");
    w.ToolButton2Click();
    EXPECT_EQ(w.FlatPanel2->text(), "JH0002");
    EXPECT_EQ(cursor, 0);
}

TEST_F(PurchaseLookTest, NothingToOpen) {
    // Opening counts as handled even when there is no number to show, so the visible window is
    // what tells the cases apart.
    EXPECT_TRUE(WindowRegistry::open("TJinHuoDan_Look", {}));  // an empty list
    // Whether the window exists is asked first, so the accessor is not called when it does not.
    EXPECT_FALSE(hasJinHuoDan_Look() && JinHuoDan_Look().isVisible());
    EXPECT_TRUE(WindowRegistry::open("TJinHuoDan_Look", {{"单号", "JH9999"}}));
    EXPECT_EQ(msg->lastText(), "找不到这张进货单，单号：JH9999");
    EXPECT_FALSE(JinHuoDan_Look().isVisible());
    // A reserved number not yet saved is no order.
    db().exec("insert into 采购明细表(单号,日期,操作员) values('JH0009','2026-03-09','小王')");
    WindowRegistry::open("TJinHuoDan_Look", {{"单号", "JH0009"}});
    EXPECT_FALSE(JinHuoDan_Look().isVisible());
}

TEST_F(PurchaseLookTest, AReturnStartsANewOrderWithNegatedLinesAndNothingPaid) {
    // One stored quantity is already negative. The return must make 3, −2 and 12 into −3, −2 and
    // −12, so the sign is forced to minus rather than flipped.
    db().exec("update 采购明细记录表 set 数量=-2 where 单号='JH0001' and 商品编号='P002'");
    TJinHuoDan_Look& w = open();
    w.ToolButton8Click();
    // The view closes itself once its lines have gone over to the entry window.
    EXPECT_FALSE(w.isVisible());
    TJinHuoDan& e = JinHuoDan();
    EXPECT_TRUE(e.isVisible());
    ASSERT_EQ(e.MemTableEh1->count(), 3);
    QList<double> q;
    for (int r = 0; r < 3; ++r) q << e.MemTableEh1->value(r, "shuliang").toDouble();
    EXPECT_EQ(q, (QList<double>{-3, -2, -12}));
    EXPECT_EQ(e.MemTableEh1->value(1, "yanse").toString(), "红");
    EXPECT_DOUBLE_EQ(e.MemTableEh1->value(0, "shijia").toDouble(), 2.5);
    EXPECT_EQ(e.MemTableEh1->value(0, "gybianhao").toString(), "G01");
    // A return starts with nothing paid, although the original had 20 paid; account, note and
    // freight are taken over.
    EXPECT_EQ(e.DBNumberEditEh1->text(), "0");
    EXPECT_EQ(e.FlatComboBox1->text(), "宏达批发");
    EXPECT_EQ(e.FlatComboBox3, "G01");
    EXPECT_EQ(e.FlatComboBox6->currentText(), "银行");
    EXPECT_EQ(e.FlatComboBox4->currentText(), "急用");
    EXPECT_EQ(e.DBNumberEditEh2->text(), "4");
    // Nothing was written by the copy.
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 数量 < 0 and 单号 <> 'JH0001'"), 0);
}

// The buyer's road: a return of two of the order's three lines, saved in the entry window; the
// supplier's balance and the stock follow.
TEST_F(PurchaseLookTest, AReturnOfTwoLinesIsSavedFromTheEntryWindow) {
    EXPECT_DOUBLE_EQ(PartnerBalance::supplier(db(), "G01"), -45.5);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P001"), 4);  // 3 of this order, 1 of JH0002
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P003"), 12);
    open().ToolButton8Click();
    TJinHuoDan& e = JinHuoDan();
    // The new order's number is read before saving, while the entry window still shows it; the
    // checks below find the return by it.
    const QString returnNumber = e.RzEdit1->text();
    // Removes T恤 from the return, which means the goods are kept and only the other two lines go
    // back.
    e.DBGridEh1->setCurrentRow(1);
    e.ToolButton8Click();  // T恤 is kept
    ASSERT_EQ(e.MemTableEh1->count(), 2);
    // A standing answer, so that however many questions the save asks, each of them is confirmed.
    msg->setDefaultAnswer(Msg::Answer::Ok);
    e.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "操作完成!");
    const auto ret = db().rows("select 商品编号, 数量, 实价 from 采购明细记录表 where 单号=:n order by 编号", {{"n", returnNumber}});
    ASSERT_EQ(ret.size(), 2);
    EXPECT_EQ(ret[0].value("商品编号").toString(), "P001");
    EXPECT_DOUBLE_EQ(ret[0].value("数量").toDouble(), -3);
    EXPECT_EQ(ret[1].value("商品编号").toString(), "P003");
    EXPECT_DOUBLE_EQ(ret[1].value("数量").toDouble(), -12);
    EXPECT_EQ(head("商号", returnNumber).toString(), "G01");
    EXPECT_DOUBLE_EQ(head("已付金额", returnNumber).toDouble(), 0);
    // With nothing paid, the save must not leave a payment row for the return either.
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 单号=:n", {{"n", returnNumber}}), 0);
    // 7.5 + 30 of goods went back: 37.5 less owed.
    EXPECT_DOUBLE_EQ(PartnerBalance::supplier(db(), "G01"), -8);
    // 4 − 3 leaves the one bottle of JH0002, and 12 − 12 leaves none of P003.
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P001"), 1);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P003"), 0);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P002"), 2);  // T恤 was kept
}

TEST_F(PurchaseLookTest, AnOrderNotValidIsNotReturned) {
    // The flag is cleared in the database before opening, and the check box of the view shows it.
    db().exec("update 采购明细表 set 有效=0 where 单号='JH0001'");
    TJinHuoDan_Look& w = open();
    EXPECT_FALSE(w.RzCheckBox1->isChecked());
    w.ToolButton8Click();
    EXPECT_EQ(msg->lastText(), "未过账的进货单不能退货！");
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(JinHuoDan().isVisible());
    // It can still be copied.
    w.ToolButton9Click();
    EXPECT_TRUE(JinHuoDan().isVisible());
    EXPECT_EQ(JinHuoDan().MemTableEh1->count(), 3);
    EXPECT_DOUBLE_EQ(JinHuoDan().MemTableEh1->value(2, "shuliang").toDouble(), 12);
    // A plain copy fills the paid box with the full total, 77.5 − 5 = 72.5, and not with the 20
    // paid on the original. A return has 0 here.
    EXPECT_EQ(JinHuoDan().DBNumberEditEh1->text(), "72.5");
}

// Return and copy do nothing without lines and leave the view open. The button for the sales order
// still brings that window up, with an empty grid.
TEST_F(PurchaseLookTest, AnOrderWithoutLinesCopiesNothing) {
    TJinHuoDan_Look& w = open("JH0003");
    w.ToolButton8Click();
    w.ToolButton9Click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(JinHuoDan().isVisible());
    w.ToolButton10Click();  // only shows the sales order
    EXPECT_TRUE(Sales_Dan().isVisible());
    EXPECT_EQ(Sales_Dan().MemTableEh1->count(), 0);
}

TEST_F(PurchaseLookTest, CopiesAddToTheSalesOrdersLines) {
    // Right 21 is the one for the sales order; it is character 20 where it is given back below.
    denyRight(21);
    TJinHuoDan_Look& w = open();
    w.ToolButton10Click();
    EXPECT_EQ(msg->lastText(), "您没有21号权限!");
    EXPECT_TRUE(w.isVisible());
    // The refusal must leave no sales order on screen, and the test accepts that its window has
    // not been made at all.
    EXPECT_FALSE(hasSales_Dan() && Sales_Dan().isVisible());
    Form1().state().UserRights[20] = '1';
    w.ToolButton10Click();
    EXPECT_FALSE(w.isVisible());
    TSales_Dan& s = Sales_Dan();
    ASSERT_EQ(s.MemTableEh1->count(), 3);
    EXPECT_EQ(s.FlatComboBox2->currentText(), "总仓");
    EXPECT_DOUBLE_EQ(s.MemTableEh1->value(0, "jinjia").toDouble(), 2.5);   // the purchase price is the cost
    EXPECT_DOUBLE_EQ(s.MemTableEh1->value(0, "shijia").toDouble(), 3.2);   // the retail price is the price
    EXPECT_DOUBLE_EQ(s.MemTableEh1->value(2, "shuliang").toDouble(), 12);
    EXPECT_EQ(s.MemTableEh1->value(1, "yanse").toString(), "红");
    // Twice: the lines are added again to the same order.
    open().ToolButton10Click();
    EXPECT_EQ(s.MemTableEh1->count(), 6);
}

}  // namespace
