// The purchase list's commands over stored orders: each one's permission, question, data effect and
// log row.
#include "jinhuomanger_fixture.h"
#include "refusewrite.h"

namespace {

// Runs each command with one right taken away and expects a single message, the refusal. Commands
// that would normally ask first must check the right before the question.
TEST_F(JinHuoMangerTest, CommandsWithoutTheirRightAreRefusedAndChangeNothing) {
    TJinHuoManger& w = open();
    select(w, "JH001");
    QVariantMap settlement;
    // Stands in for the settlement window and keeps its arguments, so an empty map at the end
    // shows that 所选供应商批量结帐 stopped before opening it.
    WindowRegistry::add("TGongyingJZ", [&](const QVariantMap& a) { settlement = a; });
    struct Case {
        const char* name;
        int right;
        void (TJinHuoManger::*command)();
        const char* refusal;
    } cases[] = {
        {"删除", 3, &TJinHuoManger::ToolButton5Click, "您没有权限!"},
        {"列表单据都改为已清款", 3, &TJinHuoManger::N3Click, "您没有权限!"},
        {"列表单据都改为未清款", 3, &TJinHuoManger::N4Click, "您没有权限!"},
        {"所有进货单仓库不对应问题修复", 3, &TJinHuoManger::N5Click, "您没有权限!"},
        {"所选供应商编号不一致批量处理", 3, &TJinHuoManger::N6Click, "您没有权限!"},
        {"所选供应商批量结帐", 2, &TJinHuoManger::FlatButton3Click, "您没有2权限!"},
        {"全部往来供应商余额", 2, &TJinHuoManger::FlatButton4Click, "您没有2权限!"},
        {"新增", 1, &TJinHuoManger::ToolButton3Click, "您没有权限!"},
        {"新增供应商", 29, &TJinHuoManger::SearchNewClick, "您没有权限!"},
    };
    const QString before = snapshot();
    for (const Case& c : cases) {
        // All rights are given back in each pass; otherwise a right denied for an earlier case
        // could cause the refusal seen here.
        Form1().state().UserRights = QString(60, '1');
        denyRight(c.right);
        msg->clear();
        (w.*c.command)();
        EXPECT_EQ(msg->texts(), QStringList{c.refusal}) << c.name;  // no question first
    }
    // The snapshot includes 日志表, so a refused command may not leave a log row either. It is
    // compared once after all the cases.
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(settlement.isEmpty());
    EXPECT_FALSE(ShowSQLTable().isVisible());
}

// Deletes the same order twice, with the two answers to the question about restoring the cost
// price. The first part cancels from the toolbar button, the loop confirms with the Delete key, so
// both ways in are covered.
TEST_F(JinHuoMangerTest, DeleteTakesTheOrderItsLinesAndEveryPaymentNamingIt) {
    TJinHuoManger& w = open();
    select(w, "JH001");
    const QString before = snapshot();
    msg->answer(Msg::Answer::Cancel);
    w.ToolButton5Click();
    EXPECT_EQ(snapshot(), before);

    // 进价 is 2 before each pass: No must leave it there, Yes must bring 2.5. The stored P001 lines
    // outside JH001 carry 2.5 in JH003 and 2 in the invalid ones.
    struct Case {
        Msg::Answer restore;
        double p001Cost;
    } cases[] = {{Msg::Answer::No, 2}, {Msg::Answer::Yes, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.restore));
        select(w, "JH001");
        msg->clear();
        // Answers are used in the order they are queued: Ok for the deletion, then the case's
        // answer for the cost price.
        msg->answer(Msg::Answer::Ok);
        msg->answer(c.restore);
        QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Delete);
        EXPECT_EQ(msg->texts(), (QStringList{"确认删除这张进货单吗?单号：JH001", "是否要恢复商品档案里面的商品进价为此之前的进价？",
                                             "操作完成，请稍候3-5秒再刷新，如果需要全部删除，请在[基础设置]中清空。"}));
        EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH001'"), 0);
        EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH001'"), 0);
        // FK001 is a separate payment with its own number, but its document is JH001, so it has to
        // go with the order.
        EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 单号 in ('JH001','FK001')"), 0);
        // Four payments were stored; without JH001 and FK001 those of JH003 and JH005 remain. The
        // order is put back without payments, so the second pass also ends at 2.
        EXPECT_EQ(count("select count(*) from 供应商余额明细账"), 2);
        EXPECT_DOUBLE_EQ(productPrice("P001", "进价"), c.p001Cost);
        EXPECT_EQ(logs("删除进货单,单号:JH001"), 1);
        EXPECT_EQ(numbers(w), (QStringList{"JH002", "JH003"}));  // listed again
        // Put the order back for the next case.
        db().exec("delete from 日志表 where 操作 like '删除进货单%'");
        // Yes is tried from the same starting cost as No, otherwise 2.5 could be left over from
        // something earlier.
        db().exec("update 商品表 set 进价=2 where 商品编号='P001'");
        PurchaseRow h1;
        h1.number = "JH001", h1.date = "2026-03-02", h1.supplierCode = "G01", h1.supplierName = "宏达批发";
        Shop::purchase(db(), h1, {line("P001", 10, 2.5)});
        // Lists the orders again, because select() in the next pass needs JH001 as a row of the
        // grid.
        w.ToolButton14Click();
    }
}

// Follows an order from invalid to valid: an order already valid is turned away with a message, No
// leaves the header at 0, and Yes validates header and lines and carries the line's prices into
// the product.
TEST_F(JinHuoMangerTest, MakeValidWritesTheLinesPricesAndValidatesTheOrder) {
    TJinHuoManger& w = open();
    select(w, "JH001");
    w.FlatButton2Click();
    EXPECT_EQ(msg->texts(), QStringList{"该进货单已是有效状态！"});

    // With the box unticked the list holds invalid orders instead of valid ones, which is what
    // makes JH004 selectable.
    w.YouxiaoCheck->setChecked(false);
    w.SpeedButton1Click();
    select(w, "JH004");
    msg->clear();
    msg->answer(Msg::Answer::No);
    w.FlatButton2Click();
    EXPECT_EQ(header("JH004", "有效").toInt(), 0);
    msg->answer(Msg::Answer::Yes);
    w.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "操作完毕，单机版有3-5秒的延迟，请稍后刷新。");
    EXPECT_EQ(header("JH004", "有效").toInt(), -1);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH004' and 有效=-1"), 2);
    // The four prices come from JH004's P003 line: list 4.2, wholesale 4.0, member 3.8 and cost 3.
    EXPECT_DOUBLE_EQ(productPrice("P003", "单价"), 4.2);
    EXPECT_DOUBLE_EQ(productPrice("P003", "批发价"), 4.0);
    EXPECT_DOUBLE_EQ(productPrice("P003", "会员价"), 3.8);
    EXPECT_DOUBLE_EQ(productPrice("P003", "进价"), 3);
    EXPECT_EQ(logs("进货单确认为有效，单号：JH004"), 1);
    EXPECT_TRUE(numbers(w).isEmpty());  // no invalid order left
}

// Settling one order asks first and overwrites 已付金额 with the row's total, here 20 becomes 36.
// Opening it again resets the flag but does not bring the 20 back.
TEST_F(JinHuoMangerTest, MarksOneOrderSettledOrOpen) {
    TJinHuoManger& w = open();
    select(w, "JH001");
    msg->answer(Msg::Answer::Cancel);
    w.N1Click();
    EXPECT_EQ(header("JH001", "已清款").toInt(), 0);

    msg->clear();
    msg->answer(Msg::Answer::Ok);
    w.N1Click();
    EXPECT_EQ(msg->texts(), (QStringList{"确认改为已清款?单号：JH001", "操作完毕,请刷新。"}));
    EXPECT_EQ(header("JH001", "已清款").toInt(), -1);
    EXPECT_DOUBLE_EQ(header("JH001", "已付金额").toDouble(), 36);  // the listed 本次总额
    EXPECT_EQ(logs("进货单改为已清款状态，单号：JH001"), 1);

    // Open again: no question, no permission, 已付金额 kept.
    Form1().state().UserRights = QString(60, '0');
    select(w, "JH001");
    msg->clear();
    w.N2Click();
    EXPECT_EQ(msg->texts(), QStringList{"操作完毕,请刷新。"});
    EXPECT_EQ(header("JH001", "已清款").toInt(), 0);
    EXPECT_DOUBLE_EQ(header("JH001", "已付金额").toDouble(), 36);
    EXPECT_EQ(logs("进货单改为未清款,单号:JH001"), 1);
}

// 本次总额 is summed from the lines, so with none it is null and not 0. Settling copies that total
// into 已付金额, hence the command has to stop and leave the paid 3 alone.
TEST_F(JinHuoMangerTest, AnOrderWithoutLinesCannotBeMarkedSettled) {
    PurchaseRow h;
    h.number = "JH007", h.date = "2026-03-11", h.supplierCode = "G01", h.supplierName = "宏达批发", h.paid = 3.0;
    Shop::purchase(db(), h);
    TJinHuoManger& w = open();
    select(w, "JH007");
    EXPECT_TRUE(cell(w, "JH007", "本次总额").isNull());
    const QString before = snapshot();
    msg->answer(Msg::Answer::Ok);
    w.N1Click();
    EXPECT_EQ(msg->lastText(), "这张进货单没有商品，本次总额为空，不能改为已清款。");
    EXPECT_EQ(snapshot(), before);
}

// The batch command differs from settling a single order: it sets the flag and leaves 已付金额 as it
// was, so JH001 stays at 20 and not 36. It works on the listed rows, which the filters decide.
TEST_F(JinHuoMangerTest, MarksEveryListedOrderKeepingWhatWasPaid) {
    TJinHuoManger& w = open();
    msg->answer(Msg::Answer::Cancel);
    w.N3Click();
    EXPECT_EQ(count("select count(*) from 采购明细表 where 已清款<>0"), 2);  // JH002, JH005 as before

    msg->clear();
    msg->answer(Msg::Answer::Ok);
    w.N3Click();
    EXPECT_EQ(msg->texts(), (QStringList{"确认把列表进货单都改为已清款状态吗?", "操作完成，请稍候3-5秒再刷新。"}));
    EXPECT_EQ(w.StatusPanel1->text(), "操作进度：3/3");
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号 in ('JH001','JH002','JH003') and 已清款=-1"), 3);
    EXPECT_DOUBLE_EQ(header("JH001", "已付金额").toDouble(), 20);
    EXPECT_EQ(header("JH004", "已清款").toInt(), 0);  // not listed
    for (const char* n : {"JH001", "JH002", "JH003"}) EXPECT_EQ(logs(QStringLiteral("进货单改为已清款,单号:") + n), 1);

    // Within March the 分店 filter leaves JH002 alone, so reopening the list must not touch JH001,
    // settled a moment ago.
    w.RzComboBox1->setEditText("分店");
    w.SpeedButton1Click();
    msg->answer(Msg::Answer::Ok);
    w.N4Click();
    EXPECT_EQ(header("JH002", "已清款").toInt(), 0);
    EXPECT_EQ(header("JH001", "已清款").toInt(), -1);
    EXPECT_EQ(logs("进货单改为未清款,单号:JH002"), 1);
}

// Breaks the data first, then repairs it with two commands of different reach: N5Click goes over
// all orders whatever is listed, N6Click over the orders and payments bearing the selected
// supplier's name.
TEST_F(JinHuoMangerTest, RepairsLineWarehousesAndUnifiesSupplierCodes) {
    db().exec("update 采购明细记录表 set 仓库='总店' where 单号='JH002'");
    db().exec("update 采购明细表 set 商号='G09' where 单号='JH003'");
    db().exec("update 供应商余额明细账 set 单位编号='G09' where 单号='FK001'");
    TJinHuoManger& w = open();
    // Narrowing the list to JH001 keeps JH002 out of sight, so its repair proves that the filter
    // does not limit the command.
    w.RzComboBox5->setEditText("JH001");
    w.SpeedButton1Click();
    msg->answer(Msg::Answer::Ok);
    w.N5Click();
    EXPECT_EQ(msg->lastText(), "更新调整完毕。");
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号='JH002' and 仓库='分店'"), 2);  // not listed, repaired

    // A refused statement is said, not taken for success.
    db().exec("update 采购明细记录表 set 仓库='总店' where 单号='JH002'");
    RefuseWrite::make(db(), "refuse", "BEFORE UPDATE OF 仓库", "采购明细记录表", {}, "locked");
    msg->clear();
    msg->answer(Msg::Answer::Ok);
    w.N5Click();
    EXPECT_FALSE(msg->saw("更新调整完毕。"));
    EXPECT_TRUE(msg->lastText().startsWith("修复失败，进货单没有改变。"));
    RefuseWrite::drop(db(), "refuse", "采购明细记录表");

    // The selected row supplies both name and code: everything under 宏达批发 gets G01, which corrects
    // JH003 and the payment FK001 from G09.
    select(w, "JH001");
    msg->clear();
    msg->answer(Msg::Answer::Ok);
    w.N6Click();
    EXPECT_EQ(msg->texts(), (QStringList{"所选供应商编号不一致批量处理?所选供应商名称的所有进货单将统一为所选的供应商编号。建议先备份数据库",
                                         "更新调整完毕。"}));
    EXPECT_EQ(header("JH003", "商号").toString(), "G01");
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 单位名称='宏达批发' and 单位编号<>'G01'"), 0);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 商号='G02'"), 2);  // another supplier's orders stay
}

}  // namespace
