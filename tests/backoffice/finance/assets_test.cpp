// Fixed assets: the generic record windows' statements, the register's views and scrapping, and
// the opening grid that stores pasted rows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "backoffice/core/commands.h"
#include "backoffice/finance/assetservice.h"
#include "backoffice/finance/gudingform.h"
#include "backoffice/finance/recordforms.h"
#include "backoffice/finance/recordservice.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "finance_fixture.h"

namespace {

// Tests the asset register from its statements up to its windows. The Records tests pass a list of
// fields and a map of texts to insert, update and printLines, and read the stored row back; the
// Assets tests run the statements for views, search and scrapping; the last tests drive the
// register, add, look and opening windows and check both the grid and the table. The helper asset
// writes straight to the table, so it can set up rows that the add window would refuse. Rows are
// told apart by ID, because an asset code may occur twice.
class AssetsTest : public FinanceTest {
protected:
    // Returns the ID of the new row, which update, scrap and restore take. The row goes in past
    // the checks of Records::insert.
    qint64 asset(const QString& code, const QString& name, const QString& bought, double qty = 1, double now = 100,
                 double cost = 150) {
        return db().insert("insert into 固定资产表(资产编号,资产名称,资产规格,资产单位,资产数量,资产原价,资产现价,购置日期,已报废) "
                           "values(:c,:n,'标准','台',:q,:o,:p,:d,0)",
                           {{"c", code}, {"n", name}, {"q", qty}, {"o", cost}, {"p", now}, {"d", bought}});
    }
    QList<Records::Field> fields() { return Records::parse(Assets::addFields()); }
    // One text for each of the 13 columns, as the boxes of a window would hand them over. A test
    // changes the one entry it is about and leaves the rest valid.
    Records::Values values(const QString& code, const QString& name) {
        return {{"资产编号", code}, {"资产名称", name}, {"资产规格", "X1"}, {"资产数量", "2"}, {"资产单位", "台"},
                {"资产原价", "3000.5"}, {"资产现价", "2500"}, {"购置日期", "2026-01-05"}, {"保修信息", "一年"},
                {"厂家名称", "联想"}, {"厂家电话", "800"}, {"资产备注", "前台"}, {"已报废", "0"}};
    }
};

// The code starts from the number of rows plus one and moves on while that code is taken. With
// five rows it is 006. After 002 is deleted, four rows give 005, which exists, so it is 006 again;
// the gap at 002 is not filled.
TEST_F(AssetsTest, NextCodeIsTheNextFreeOne) {
    EXPECT_EQ(Records::nextCode(db(), "固定资产表", "资产编号"), "001");
    for (const char* c : {"001", "002", "003", "004", "005"}) asset(c, QString("电脑") + c, "2026-01-01");
    EXPECT_EQ(Records::nextCode(db(), "固定资产表", "资产编号"), "006");
    db().exec("delete from 固定资产表 where 资产编号='002'");
    EXPECT_EQ(Records::nextCode(db(), "固定资产表", "资产编号"), "006");  // the count gives 005, which is taken
    EXPECT_EQ(Records::nextCode(db(), "员工资料表", "姓名"), "");         // not a table of these windows
}

// Each case breaks one rule while the other box is acceptable, so its message can come from that
// rule alone. A code of one blank counts as empty.
TEST_F(AssetsTest, AddChecksKeyAndNameThenStoresEveryColumn) {
    asset("001", "电脑", "2026-01-01");
    struct Case {
        const char* code;
        const char* name;
        const char* message;
    } cases[] = {
        {" ", "打印机", "请输入资产编号"},
        {"001", "打印机", "该资产编号已经存在！"},
        {"002", "", "资产名称不能为空!"},
        {"002", "电脑", "该资产名称已经存在！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Records::Result r = Records::insert(db(), "固定资产表", fields(), values(c.code, c.name), "新建固定资产", "小李");
        EXPECT_EQ(Records::text(r), QString::fromUtf8(c.message));
    }
    // Still the one row from the start: a refused insert writes nothing.
    EXPECT_EQ(count("select count(*) from 固定资产表"), 1);
    ASSERT_EQ(Records::insert(db(), "固定资产表", fields(), values("002", "打印机"), "新建固定资产", "小李").check, Records::Check::Ok);
    const Row r = db().rows("select * from 固定资产表 where 资产编号='002'").first();
    EXPECT_EQ(r.value("资产名称").toString(), "打印机");
    EXPECT_EQ(r.value("资产规格").toString(), "X1");
    EXPECT_DOUBLE_EQ(r.value("资产数量").toDouble(), 2);
    EXPECT_DOUBLE_EQ(r.value("资产原价").toDouble(), 3000.5);
    EXPECT_DOUBLE_EQ(r.value("资产现价").toDouble(), 2500);
    EXPECT_EQ(r.value("购置日期").toString(), "2026-01-05");
    EXPECT_EQ(r.value("厂家电话").toString(), "800");
    EXPECT_EQ(r.value("已报废").toInt(), 0);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='新建固定资产'"), 1);
}

// The register's number boxes go through the shop's one number reader: nan, inf or more than
// money holds name the column, and nothing is written.
TEST_F(AssetsTest, AddAndUpdateRefuseNumbersTheColumnsCannotHold) {
    const qint64 id = asset("001", "电脑", "2026-01-01");
    struct Case {
        const char* column;
        const char* value;
        const char* message;
    } cases[] = {
        {"资产原价", "nan", "资产原价必须为数字。"},
        {"资产现价", "inf", "资产现价必须为数字。"},
        {"资产数量", "-Infinity", "资产数量必须为数字。"},
        {"资产原价", "1e308", "资产原价超出范围，必须在-922337203685477和922337203685477之间。"},
        {"资产现价", "-922337203685478", "资产现价超出范围，必须在-922337203685477和922337203685477之间。"},
    };
    // Insert and update must refuse the same value with the same words. One column is bad at a
    // time, so the message has to name that column.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Records::Values v = values("002", "打印机");
        v[c.column] = c.value;
        EXPECT_EQ(Records::text(Records::insert(db(), "固定资产表", fields(), v, "新建固定资产", "小李")), c.message);
        // The update gets the row's own name back, so the number is the sole reason for the
        // refusal.
        v["资产名称"] = "电脑";
        EXPECT_EQ(Records::text(Records::update(db(), "固定资产表", Records::parse(Assets::viewFields()), v, id)), c.message);
    }
    EXPECT_EQ(count("select count(*) from 固定资产表"), 1);
    // The price is still the 150 that asset gave, so the refused updates left the row alone.
    EXPECT_DOUBLE_EQ(db().scalar("select 资产原价 from 固定资产表").toDouble(), 150);
    // The largest amount money holds, and the forms a shop writes, go in.
    Records::Values v = values("002", "打印机");
    // This is the limit itself, while the case one beyond it on the negative side is refused. A
    // double holds whole numbers of this size exactly, so the comparison below is exact.
    v["资产原价"] = "922337203685477";
    // The reader accepts the currency sign and the thousands comma: this is stored as 1250.5.
    v["资产现价"] = "￥1,250.5";
    ASSERT_EQ(Records::insert(db(), "固定资产表", fields(), v, "新建固定资产", "小李").check, Records::Check::Ok);
    const Row r = db().rows("select * from 固定资产表 where 资产编号='002'").first();
    EXPECT_DOUBLE_EQ(r.value("资产原价").toDouble(), 922337203685477.0);
    EXPECT_DOUBLE_EQ(r.value("资产现价").toDouble(), 1250.5);
}

TEST_F(AssetsTest, OnlyTheProgramsOwnTablesAndColumns) {
    QList<Records::Field> f = fields();
    // A column name becomes part of the statement's text and cannot be bound like a value, so a
    // name that is not one of the register's columns must stop the whole insert, even though the
    // other fields are valid.
    f.append(Records::Field{"ID) values(1); drop table 商品表; --", "string"});
    EXPECT_EQ(Records::insert(db(), "固定资产表", f, values("009", "扫描仪"), "x", "小李").check, Records::Check::NotAllowed);
    // The table is tested as well as the columns: the staff table is refused with ordinary field
    // names.
    EXPECT_EQ(Records::insert(db(), "员工资料表", Records::parse({"姓名=string", "权限=string"}), {{"姓名", "甲"}, {"权限", "1"}},
                              "x", "小李")
                  .check,
              Records::Check::NotAllowed);
    EXPECT_EQ(count("select count(*) from 固定资产表"), 0);
    EXPECT_TRUE(db().tableExists("商品表"));
}

TEST_F(AssetsTest, UpdateKeepsAnEmptiedDateAndPrintsEveryLine) {
    const qint64 id = asset("001", "电脑", "2025-12-01");
    Records::Values v = values("001", "电脑");
    // An emptied date box means no change: the row keeps 2025-12-01.
    v["购置日期"] = "";
    // The box hands over "1", and the table stores it as -1, the value that marks a scrapped asset
    // here.
    v["已报废"] = "1";
    v["资产名称"] = " ";
    EXPECT_EQ(Records::text(Records::update(db(), "固定资产表", Records::parse(Assets::viewFields()), v, id)), "资产名称不能为空!");
    v["资产名称"] = "电脑";
    asset("002", "打印机", "2026-01-01");
    v["资产名称"] = "打印机";  // updating does not test uniqueness
    ASSERT_EQ(Records::update(db(), "固定资产表", Records::parse(Assets::viewFields()), v, id).check, Records::Check::Ok);
    const Row r = db().rows("select * from 固定资产表 where ID=:id", {{"id", id}}).first();
    EXPECT_EQ(r.value("购置日期").toString(), "2025-12-01");
    EXPECT_EQ(r.value("已报废").toInt(), -1);
    EXPECT_EQ(r.value("资产名称").toString(), "打印机");
    const QStringList lines = Records::printLines(fields(), v);
    ASSERT_EQ(lines.size(), 13);
    // One line per field, padded with blanks to 80 characters. QString counts a Chinese character
    // as one, so the length does not depend on the text.
    for (const QString& l : lines) EXPECT_EQ(l.size(), 80);
    EXPECT_TRUE(lines.first().startsWith("资产编号: 001"));
}

// Both rows carry the code 001, so only the ID can tell which one to scrap.
TEST_F(AssetsTest, ScrapAndRestoreTheChosenRowOnly) {
    const qint64 a = asset("001", "电脑", "2026-01-01");
    const qint64 b = asset("001", "电脑二", "2026-02-01");  // the opening grid allows a second "001"
    Assets::scrap(db(), a, QDate(2026, 3, 16));
    EXPECT_EQ(db().scalar("select 已报废 from 固定资产表 where ID=:id", {{"id", a}}).toInt(), -1);
    EXPECT_EQ(db().scalar("select 报废日期 from 固定资产表 where ID=:id", {{"id", a}}).toString(), "2026-03-16");
    EXPECT_EQ(db().scalar("select 已报废 from 固定资产表 where ID=:id", {{"id", b}}).toInt(), 0);
    Assets::restore(db(), a);
    EXPECT_EQ(db().scalar("select 已报废 from 固定资产表 where ID=:id", {{"id", a}}).toInt(), 0);
    // Restoring resets the flag but keeps the date of the last scrapping, so a date alone does not
    // mean that an asset is scrapped.
    EXPECT_EQ(db().scalar("select 报废日期 from 固定资产表 where ID=:id", {{"id", a}}).toString(), "2026-03-16");
}

// Both names begin with 电脑, so "电脑_" or "电脑%" read as a pattern would find two rows. Taken as
// typed, the first finds 电脑_旧 and the second finds none. "A-" fits both codes, and the maker then
// narrows it to one. With no box filled, all rows are shown.
TEST_F(AssetsTest, SearchNeedsEveryFilledBoxAndTakesTextAsTyped) {
    asset("A-1", "电脑_旧", "2026-01-01");
    asset("A-2", "电脑新", "2026-01-02");
    db().exec("update 固定资产表 set 厂家名称='联想' where 资产编号='A-1'");
    struct Case {
        Assets::Search s;
        int rows;
    } cases[] = {
        {{"", "电脑", "", "", "", ""}, 2},
        {{"", "电脑_", "", "", "", ""}, 1},      // "_" is no wildcard
        {{"", "电脑%", "", "", "", ""}, 0},
        {{"A-", "", "", " 联想 ", "", ""}, 1},   // the maker trimmed; both boxes must hold
        {{"", "", "", "", "", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s.name.toStdString() + "/" + c.s.maker.toStdString());
        const Assets::Statement st = Assets::search(c.s);
        EXPECT_EQ(db().rows(st.sql, st.params).size(), c.rows);
    }
}

// The 25 assets are bought on 1 to 25 January, so the latest ten run from the 16th to the 25th.
// One more bought on the 16th ties with the tenth, and the view shows 11 rather than dropping one
// of the two.
TEST_F(AssetsTest, RecentShowsTenAndTheTiesOfTheTenth) {
    for (int i = 1; i <= 25; ++i) asset(QString("%1").arg(i, 3, 10, QChar('0')), QString("资产%1").arg(i), QString("2026-01-%1").arg(i, 2, 10, QChar('0')));
    const Assets::Statement s = Assets::view(Assets::View::Recent);
    EXPECT_EQ(db().rows(s.sql, s.params).size(), 10);
    asset("026", "资产26", "2026-01-16");  // ties with the tenth latest
    EXPECT_EQ(db().rows(s.sql, s.params).size(), 11);
}

TEST_F(AssetsTest, RegisterAddsViewsScrapsAndDeletesThroughItsWindows) {
    ASSERT_TRUE(Commands::runEntry("CaiwuList1", "固定资产"));
    TGudingForm& g = GudingForm();
    g.grab();
    g.ToolButton3Click();
    TAdd_Data_Form& add = Add_Data_Form();
    ASSERT_TRUE(add.isVisible());
    add.grab();
    // The cast gives null when the column has another kind of control, as 资产名称 has with its combo
    // box; the assertion below stops the test before a null is used.
    auto edit = [&](const char* column) { return qobject_cast<QLineEdit*>(add.Panel->control(QString::fromUtf8(column))); };
    ASSERT_NE(edit("资产编号"), nullptr);
    EXPECT_EQ(edit("资产编号")->text(), "001");
    EXPECT_EQ(edit("购置日期")->text(), "2026-03-16");
    qobject_cast<QComboBox*>(add.Panel->control("资产名称"))->setEditText("收银机");
    edit("资产现价")->setText("800");
    add.FlatButton6Click();
    EXPECT_EQ(msg->lastText(), "保存成功!");
    // After a save the window stays open and offers the next code, ready for another asset.
    EXPECT_EQ(edit("资产编号")->text(), "002");
    qobject_cast<QComboBox*>(add.Panel->control("资产名称"))->setEditText("收银机");
    add.FlatButton6Click();
    EXPECT_EQ(msg->lastText(), "该资产名称已经存在！");
    add.close();
    // Closing empties the panel, so no fields are left over from the last asset.
    EXPECT_EQ(add.Panel->lines(), 0);

    asset("003", "货架", "2026-02-01");
    g.ToolButton14Click();
    ASSERT_EQ(g.DBGrideh1->rowCount(), 2);
    // 货架 stands in the first row and is the current one, which is why the look window opens on
    // 003.
    EXPECT_EQ(g.currentRow().value("资产名称").toString(), "货架");
    g.FlatButton7Click();
    TLOOK_DataForm& look = LOOK_DataForm();
    look.grab();
    EXPECT_EQ(qobject_cast<QLineEdit*>(look.Panel->control("资产编号"))->text(), "003");
    look.FlatButton7Click();  // 下个
    EXPECT_EQ(qobject_cast<QLineEdit*>(look.Panel->control("资产编号"))->text(), "001");
    look.FlatButton7Click();  // on the last row: nothing
    // The look window moves the register's own current row. The first step went from row 0 to row
    // 1, and the second found no further row.
    EXPECT_EQ(g.DBGrideh1->currentRow(), 1);
    QStringList page;
    Report::setPreviewHookForTests([&](Report::Document& d, bool) { page = d.pageTexts(0); });
    look.FlatButton2Click();
    Report::setPreviewHookForTests(nullptr);
    // The caption and the 13 fields.
    ASSERT_EQ(page.size(), 14);  // the caption and one line per field
    EXPECT_EQ(page[0], "固定资产信息");
    EXPECT_EQ(page[1], QString("资产编号: 001").leftJustified(80, ' '));
    look.close();

    g.ToolButton1Click();
    // The answer has to be set before the click, which asks for confirmation.
    msg->answer(Msg::Answer::Yes);
    g.FlatButton3Click();
    EXPECT_EQ(msg->lastText(), "操作完毕，请刷新数据。");
    EXPECT_EQ(count("select count(*) from 固定资产表 where 已报废=-1 and 资产名称='货架'"), 1);
    // Without this right the delete stops at the message, and both assets remain.
    denyRight(82);
    g.ToolButton5Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_EQ(count("select count(*) from 固定资产表"), 2);
}

TEST_F(AssetsTest, OpeningGridStoresPastedRows) {
    denyRight(80);
    ASSERT_TRUE(Commands::run("N24Click"));
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    // Rights are numbered from 1 and the string from 0, so right 80 is character 79. This gives
    // back what denyRight took.
    Form1().state().UserRights[79] = QLatin1Char('1');
    TQCGuDing& q = QCGuDing();
    q.open();
    q.grab();
    // With no current row the pasted lines become new rows.
    q.DBGrideh1->setCurrentRow(-1);
    ASSERT_TRUE(q.pasteText("A01\t电脑\ti5\t台\t2\t4000\t3500\t2026-01-02\t三年\t联想\t800\t前台\n"
                            "\t打印机\tP1\t台\t1\t900\t700\t2026-01-03\t一年\t惠普\t400\t\n"
                            "A03\t货架\t\t个\t4\t100\t80\t2026-01-04\t\t\t\t仓库\n"));
    // The paste itself stores the rows; no save button is pressed.
    EXPECT_EQ(count("select count(*) from 固定资产表"), 3);
    // The second line brings no code and is given 001, as A01 does not take up that number.
    EXPECT_EQ(db().scalar("select 资产编号 from 固定资产表 where 资产名称='打印机'").toString(), "001");
    EXPECT_DOUBLE_EQ(db().scalar("select 资产现价 from 固定资产表 where 资产名称='电脑'").toDouble(), 3500);
    EXPECT_EQ(db().scalar("select 厂家名称 from 固定资产表 where 资产名称='电脑'").toString(), "联想");
    EXPECT_EQ(q.Label1->text(), "记录总数：3");

    // With the box ticked, the new row copies the current one. It takes a code of its own, 004
    // after three stored rows, and leaves the name empty for the user to fill in.
    q.RzCheckBox1->setChecked(true);
    q.DBGrideh1->setCurrentRow(0);
    q.FlatButton4Click();
    const int last = q.ADOQuery1->count() - 1;
    EXPECT_EQ(q.ADOQuery1->value(last, "资产编号").toString(), "004");
    EXPECT_EQ(q.ADOQuery1->value(last, "资产规格").toString(), "i5");
    EXPECT_TRUE(q.ADOQuery1->value(last, "资产名称").toString().isEmpty());

    msg->answer(Msg::Answer::No);
    q.FlatButton1Click();
    // Answering no keeps everything. The count is still 3, so the copied row without a name has
    // not been stored either.
    EXPECT_EQ(count("select count(*) from 固定资产表"), 3);
    msg->answer(Msg::Answer::Yes);
    q.FlatButton1Click();
    EXPECT_EQ(count("select count(*) from 固定资产表"), 0);
}

// 购置日期 is a date and the prices are money: a row that holds anything else stays in the grid,
// with a message naming it, and nothing of it reaches the register.
TEST_F(AssetsTest, OpeningGridRefusesAnImpossibleDateOrPriceNamingTheRow) {
    TQCGuDing& q = QCGuDing();
    q.open();
    q.grab();
    // A date must exist in the calendar: 29 February is refused for 2026 and accepted for 2024.
    // Slashes and single digits are stored as yyyy-mm-dd, a time of day is kept, and an empty date
    // is allowed.
    struct Case {
        QString date;
        QString said;    // empty: stored
        QVariant stored;
    } cases[] = {
        {"2026-13-45", "第1行没有保存：购置日期“2026-13-45”不是日期。", {}},
        {"2026-02-29", "第1行没有保存：购置日期“2026-02-29”不是日期。", {}},
        {"明年", "第1行没有保存：购置日期“明年”不是日期。", {}},
        {"2026/3/5", "", "2026-03-05"},
        {"2024-2-29", "", "2024-02-29"},
        {"2026-01-02 08:30:00", "", "2026-01-02 08:30:00"},
        {"", "", QVariant()},
    };
    for (const Case& c : cases) {
        db().exec("delete from 固定资产表");
        q.FlatButton5Click();
        // A stored row is expected to say nothing, so a message left from the previous case would
        // fail the comparison below.
        msg->clear();
        q.DBGrideh1->setCurrentRow(-1);
        q.pasteText("A01\t电脑\ti5\t台\t2\t4000\t3500\t" + c.date + "\t三年\t联想\t800\t前台\n");
        EXPECT_EQ(msg->lastText(), c.said) << c.date.toStdString();
        EXPECT_EQ(count("select count(*) from 固定资产表"), c.said.isEmpty() ? 1 : 0) << c.date.toStdString();
        // The row is in the grid whether it was stored or not.
        ASSERT_EQ(q.ADOQuery1->count(), 1);
        if (c.said.isEmpty()) {
            EXPECT_EQ(db().scalar("select 购置日期 from 固定资产表").toString(), c.stored.toString());
            EXPECT_EQ(q.ADOQuery1->value(0, "购置日期").toString(), c.stored.toString());
        } else {
            EXPECT_EQ(q.ADOQuery1->value(0, "购置日期").toString(), c.date) << "the typed text stays for correction";
            // A row without an ID has not been stored.
            EXPECT_TRUE(q.ADOQuery1->value(0, "ID").isNull());
        }
    }

    // Among pasted rows, only the one with the impossible date stays out.
    db().exec("delete from 固定资产表");
    q.FlatButton5Click();
    q.DBGrideh1->setCurrentRow(-1);
    // These lines end after the date, so the last four columns may be left out.
    q.pasteText("A01\t电脑\t\t台\t1\t10\t10\t2026-01-02\n"
                "A02\t桌子\t\t张\t1\t10\t10\t2026-13-45\n"
                "A03\t椅子\t\t把\t1\t10\t10\t2026-01-03\n");
    EXPECT_TRUE(msg->saw("第2行没有保存：购置日期“2026-13-45”不是日期。"));
    // A03 comes after the refused line and is stored all the same: a bad date keeps back its own
    // row alone.
    EXPECT_EQ(db().column("select 资产编号 from 固定资产表 order by 资产编号"), (QVariantList{"A01", "A03"}));

    // A price beyond what money holds refuses the whole paste before any row is written.
    db().exec("delete from 固定资产表");
    q.FlatButton5Click();
    q.DBGrideh1->setCurrentRow(-1);
    for (const char* price : {"1e308", "inf", "nan"}) {
        msg->clear();
        EXPECT_FALSE(q.pasteText(QString("B01\t服务器\t\t台\t1\t10\t10\t2026-01-02\nB02\t机柜\t\t台\t1\t") + price +
                                 "\t10\t2026-01-02\n"));
        // 1e308 is a number, though too large, and gets the range message; inf and nan count as no
        // number at all. Both messages give the line and column within the pasted text.
        EXPECT_EQ(msg->lastText(), QString(price) == "1e308"
                                       ? "第2行第6列（资产原价）超出范围，必须在-922337203685477和922337203685477之间。"
                                       : QString("第2行第6列（资产原价）不是数字：") + price);
        // B01 on the first line is valid, yet it is neither stored nor shown in the grid.
        EXPECT_EQ(count("select count(*) from 固定资产表"), 0);
        EXPECT_EQ(q.ADOQuery1->count(), 0);
    }
}

}  // namespace
