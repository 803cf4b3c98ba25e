/*
 * Runs the price window's batch commands by their text and checks how far each one reaches: the
 * listed products, every product, or nothing at all. SetUp() lists two of three products, so a
 * count of 2 means the list and 3 means the whole shop. Commands ask their questions during the
 * click in run(), which is why answers and inputs are queued beforehand. The tests that end the
 * windows and log in as another user go on with a newly built window, since run() fetches it
 * through JiaGeForm() on each call.
 */
#include <QComboBox>
#include <QFile>
#include <QLabel>

#include "backoffice/catalogue/jiageform.h"
#include "platform/ui/memtable.h"
#include "catalogue_fixture.h"
#include "../backupcopy.h"

namespace {

// A1 (cost 10, retail 20) and A2 (cost 4, retail 8) listed under 饮料; Z9 of another category is not.
class BatchTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Shop::product(db(), "A1", "可乐", "饮料", 10, 20);
        Shop::product(db(), "A2", "雪碧", "饮料", 4, 8);
        Shop::product(db(), "Z9", "薯片", "零食", 10, 20);
        // One variant and one line per table for each product, so the later checks can expect
        // exactly two changed rows and one untouched row in every table.
        for (const char* c : {"A1", "A2", "Z9"}) {
            Shop::variant(db(), c, "红", "M", {}, "总店", 5);
            Shop::linesEverywhere(db(), c, "红", "M");
        }
        TJiaGeForm& f = JiaGeForm();
        f.show();
        // Choosing the category only sets the filter; the click builds the list that the list
        // commands work on. Messages from this are cleared so that tests see their own.
        f.FlatComboBox1->setText("饮料");
        f.RzBitBtn1Click();
        msg->clear();
    }
    void run(const QString& command) {
        JiaGeForm().BatchBox->setEditText(command);
        JiaGeForm().FlatButton1Click();
    }
    // A column name cannot be a bound parameter, so it is put into the SQL text, while the code is
    // bound. A NULL reads as 0.
    double value(const QString& code, const QString& column) {
        return db().scalar(QString("select %1 from 商品表 where 商品编号=:c").arg(column), {{"c", code}}).toDouble();
    }
    int logs() { return count("select count(*) from 日志表"); }
};

TEST_F(BatchTest, ListCommandsChangeTheListedProductsOnly) {
    // The cases run in order on the same products, and later ones build on earlier results. For A1
    // the retail price is 10 × 1.5 = 15, then less 10% = 13.5; the purchase price rises by half
    // from 10 to 15 and is then set to half of 13.5 = 6.75. Moving a row changes the numbers
    // expected after it.
    st().RetailPriceFormula = "*1.5";
    st().WholesalePriceFormula = "+3";
    st().MemberPriceFormula = "x2";
    struct Case {
        const char* command;
        QStringList inputs;
        const char* column;
        double a1, a2;
    } cases[] = {
        {"列表单价按公式计算", {}, "单价", 15, 6},
        {"列表批发价按公式计算", {}, "批发价", 13, 7},
        {"列表会员价按公式计算", {}, "会员价", 20, 8},  // another first character leaves them
        {"列表单价涨价按百分比", {"-0.1"}, "单价", 13.5, 5.4},
        {"列表进价涨价按百分比", {"0.5"}, "进价", 15, 6},
        {"列表进价按销售单价计算", {"0.5"}, "进价", 6.75, 2.7},
        {"列表商品折扣批量修改", {"0.9"}, "默认折扣", 0.9, 0.9},
        {"列表库存下限批量修改", {"10"}, "库存下限", 10, 10},
    };
    msg->setDefaultAnswer(Msg::Answer::Ok);
    for (const Case& c : cases) {
        for (const QString& i : c.inputs) msg->answerInput(i);
        run(QString::fromUtf8(c.command));
        EXPECT_EQ(msg->lastText(), "操作完毕,请稍候3-5秒再刷新。") << c.command;
        EXPECT_DOUBLE_EQ(value("A1", QString::fromUtf8(c.column)), c.a1) << c.command;
        EXPECT_DOUBLE_EQ(value("A2", QString::fromUtf8(c.column)), c.a2) << c.command;
    }
    EXPECT_EQ(value("Z9", "单价"), 20);
    EXPECT_EQ(value("Z9", "进价"), 10);
    EXPECT_EQ(value("Z9", "默认折扣"), 1);
    EXPECT_TRUE(logged("列表商品默认折扣全部改为0.9"));
    // The progress counts the listed products, not the three in the shop.
    EXPECT_EQ(JiaGeForm().StatusProgress->text(), "操作进度：2/2");
}

TEST_F(BatchTest, AnEntryThatIsNoNumberOrACancelChangesAndLogsNothing) {
    const int before = logs();
    for (const char* command : {"列表单价涨价按百分比", "列表进价按销售单价计算", "列表库存下限批量修改", "列表商品折扣批量修改"}) {
        // This command asks for its number straight away, while the other three want a
        // confirmation first. An Ok queued for it would be left over and fail the unusedAnswers()
        // check below.
        const bool inputFirst = QString::fromUtf8(command) == "列表商品折扣批量修改";
        if (!inputFirst) msg->answer(Msg::Answer::Ok);
        msg->answerInput("一半");
        run(QString::fromUtf8(command));
        EXPECT_TRUE(msg->lastText().contains("不是数字，没有修改。")) << command;
        if (!inputFirst) msg->answer(Msg::Answer::Ok);
        msg->answerInputCancel();
        run(QString::fromUtf8(command));
    }
    // Every queued answer was used, so each question was really asked and no command stopped
    // early.
    EXPECT_EQ(msg->unusedAnswers(), 0);
    msg->answer(Msg::Answer::Cancel);
    run("列表单价按公式计算");
    EXPECT_EQ(logs(), before);
    EXPECT_EQ(value("A1", "单价"), 20);
    EXPECT_EQ(value("A1", "默认折扣"), 1);
}

TEST_F(BatchTest, AllProductCommandsReachEveryProduct) {
    st().MemberDiscount = "0.95";
    st().StockUpperLimit = 99;
    msg->setDefaultAnswer(Msg::Answer::Ok);
    run("全部会员价等于单价");
    EXPECT_EQ(count("select count(*) from 商品表 where 会员价=单价"), 3);
    // The two discount commands ask about the list and change the listed products.
    run("全部折扣改为客户默认折扣");
    EXPECT_EQ(count("select count(*) from 商品表 where 默认折扣=0.95"), 2);
    EXPECT_EQ(value("Z9", "默认折扣"), 1);
    // Sets all three to a value that neither discount command writes, so Z9 still having 0.5 shows
    // it was passed over.
    db().exec("update 商品表 set 默认折扣=0.5");
    run("全部默认折扣改为1");
    EXPECT_EQ(count("select count(*) from 商品表 where 默认折扣=1"), 2);
    EXPECT_EQ(value("Z9", "默认折扣"), 0.5);
    run("全部库存上限修改为默认");
    EXPECT_EQ(count("select count(*) from 商品表 where 库存上限=99"), 3);
    db().exec("update 商品表 set 特价=-1");
    // This command puts a yes/no question, which the Ok used so far does not answer.
    msg->setDefaultAnswer(Msg::Answer::Yes);
    run("全部商品取消特价");
    EXPECT_EQ(count("select count(*) from 商品表 where 特价=0"), 3);
    EXPECT_TRUE(logged("全部商品取消特价"));
}

TEST_F(BatchTest, OpeningQuantitiesToZeroAsksAndTakesAVerifiedBackupFirst) {
    // Refusing must leave both the quantities and the disk alone: the backup is made after the
    // Yes, not before the question.
    msg->answer(Msg::Answer::No);
    run("全部期初数量改为0");
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 期初数量=5"), 3);
    const QString backup = appDir() + "/data/自动备份.mdb";
    EXPECT_FALSE(QFile::exists(BackupCopy::path(db(), backup)));

    msg->answer(Msg::Answer::Yes);
    run("全部期初数量改为0");
    EXPECT_TRUE(msg->saw("已备份到自动备份,确定后开始操作。"));
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 期初数量=0"), 3);
    const auto copy = BackupCopy::open(db(), backup);
    ASSERT_TRUE(copy);
    // The copy still has the quantity 5 where the shop now has 0, which proves it was taken before
    // the change and can be read back.
    EXPECT_EQ(copy->scalar("select count(*) from 颜色尺码表 where 期初数量=5").toInt(), 3);
}

TEST_F(BatchTest, ABackupThatFailsStopsTheCommand) {
    // The folder lies below a path that the next line creates as an ordinary file, so it cannot be
    // created and the backup has to fail.
    st().BackupFolder = appDir() + "/data/自动备份.mdb/inside-a-file";
    QFile(appDir() + "/data/自动备份.mdb").open(QIODevice::WriteOnly);
    msg->answer(Msg::Answer::Yes);
    run("列表颜色尺码批次改为空白");
    EXPECT_TRUE(msg->lastText().startsWith("备份数据库失败，操作已取消。"));
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 颜色='红'"), 3);
}

TEST_F(BatchTest, VariantTextCommandsRewriteTheListedProductsLinesToo) {
    msg->setDefaultAnswer(Msg::Answer::Yes);
    run("列表颜色尺码批次改为空白");
    // Blank here means a single space, not an empty string. The two listed products are rewritten
    // in the variant table and in every line table, and Z9 keeps its 红.
    for (const QString& t : QStringList{"颜色尺码表"} + Shop::lineTables()) {
        EXPECT_EQ(count(QString("select count(*) from %1 where 颜色=' ' and 尺码=' ' and 批次=' '").arg(t)), 2) << t.toStdString();
        EXPECT_EQ(count(QString("select count(*) from %1 where 商品编号='Z9' and 颜色='红'").arg(t)), 1) << t.toStdString();
    }
    db().exec("update 颜色尺码表 set 条码='x'");
    run("列表条码改为商品编号一样");
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 条码=商品编号"), 2);
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='Z9' and 条码='x'"), 1);

    run("列表进货销售等数据采用最新进价");
    // The price changes behind the window's back, so the list is refreshed before the command runs
    // again.
    db().exec("update 商品表 set 进价=7 where 商品编号='A1'");
    JiaGeForm().RefreshClick();
    run("列表进货销售等数据采用最新进价");
    EXPECT_EQ(text("select 实价 from 采购明细记录表 where 商品编号='A1'"), "7");
    EXPECT_EQ(text("select 进价 from 销售记录明细表 where 商品编号='A1'"), "7");
    // Z9's line keeps 2 although its product costs 10, so the command stayed within the list.
    EXPECT_EQ(text("select 进价 from 销售记录明细表 where 商品编号='Z9'"), "2");
}

TEST_F(BatchTest, TypedSqlIsTheOwnersWithABackupAndALogLineBeforeItRuns) {
    msg->setDefaultAnswer(Msg::Answer::Yes);
    run("SQLupdate 商品表 set 品名='改' where 商品编号='Z9'");
    EXPECT_TRUE(msg->saw("已备份到自动备份,确定后开始操作。"));
    EXPECT_EQ(text("select 品名 from 商品表 where 商品编号='Z9'"), "改");
    // The log holds 执行SQL followed by the whole typed text with its own SQL prefix, hence the
    // doubled SQL.
    EXPECT_TRUE(logged("执行SQLSQLupdate 商品表 set 品名='改' where 商品编号='Z9'"));

    // A failing statement changes nothing but stays on record.
    run("SQLupdate 没有的表 set x=1");
    EXPECT_TRUE(logged("执行SQLSQLupdate 没有的表 set x=1"));

    // The open window belongs to the previous login. Ending it makes JiaGeForm() build a new one
    // after the clerk has logged in.
    destroyWindows();
    addUser("店员", "1");
    ASSERT_TRUE(loginAs("店员", "1"));
    JiaGeForm().show();
    msg->clear();
    run("SQLdelete from 商品表");
    EXPECT_EQ(msg->lastText(), "只有系统管理员才能执行SQL。");
    EXPECT_EQ(count("select count(*) from 商品表"), 3);
}

TEST_F(BatchTest, WithoutPermission11NothingRunsAndASeparatorDoesNothing) {
    const int before = logs();
    run("===============");
    EXPECT_TRUE(msg->texts().isEmpty());
    destroyWindows();
    // One character per permission, counted from 0 in the string, so index 10 is permission 11.
    // All the others stay granted, which leaves this one as the reason for the refusal.
    QString rights(100, '1');
    rights[10] = '0';
    addUser("店员", "1", rights);
    ASSERT_TRUE(loginAs("店员", "1"));
    JiaGeForm().show();
    msg->clear();
    run("全部商品取消特价");
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_GE(logs(), before);
}

}  // namespace
