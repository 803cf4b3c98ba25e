/*
 * Covers bringing in partners in bulk, both through the grid window and by calling the import
 * service directly. Pasted, generated or added rows wait in the window's in-memory table; saving
 * passes them on, removes those that were stored and leaves the refused ones to be corrected. The
 * service tests check what the grid can't easily show: duplicates among many rows, odd characters,
 * row numbering, and behaviour inside a transaction. Two tests at the end do the same for the
 * window that pastes regions.
 */
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QLabel>
#include <QMimeData>

#include "backoffice/core/commands.h"
#include "backoffice/partners/kehu_excel.h"
#include "backoffice/partners/partnerimport.h"
#include "common/search/partnersearch.h"
#include "partners_fixture.h"
#include "platform/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "refusewrite.h"

namespace {

using namespace Shop;

class KehuExcelTest : public PartnersWindowTest {
protected:
    // grab() renders the window off screen, which makes Qt finish its layout before a test pastes
    // into the grid.
    TKehu_EXCEL_Form& open() {
        EXPECT_TRUE(WindowRegistry::open("TKehu_EXCEL_Form"));
        TKehu_EXCEL_Form& w = Kehu_EXCEL_Form();
        w.grab();
        return w;
    }
    // Pastes into the first shown column (单位编号) from the first row.
    void paste(TKehu_EXCEL_Form& w, const QString& text) {
        // Row -1 means no current row, which makes the paste start at the top. The ASSERT after it
        // ends only this helper, so the calling test goes on even if the paste fails.
        w.DBGridEh1->setCurrentRow(-1);
        ASSERT_TRUE(w.pasteText(text));
    }
    // An unknown code gives an empty Row, so a test fails on its values instead of reading past
    // the end of a list. The code is bound as a parameter, which lets codes with quotes or
    // backslashes be looked up unchanged.
    Row stored(const QString& code) {
        const auto rows = db().rows("select * from 客户表 where 客户编号=:c", {{"c", code}});
        return rows.isEmpty() ? Row{} : rows.first();
    }
};

TEST_F(KehuExcelTest, PastedCodesAndNamesGetTheDefaultsAndAreSaved) {
    TKehu_EXCEL_Form& w = open();
    // A02 has an empty name cell and must take its code as its name. The line break after A03 ends
    // that row and doesn't start a fourth.
    paste(w, "A01\t张三\r\nA02\t\r\nA03\t王五\r\n");
    ASSERT_EQ(w.ADOQuery1->count(), 3);
    // Posted rows show the defaults before anything is saved.
    EXPECT_EQ(w.ADOQuery1->value(1, "name").toString(), "A02");
    EXPECT_EQ(w.ADOQuery1->value(0, "kehutype").toString(), "客户");
    EXPECT_EQ(w.ADOQuery1->value(0, "pricetype").toString(), "零售价");

    w.FlatButton3Click();
    EXPECT_EQ(msg->lastText(), "保存操作完毕。");
    EXPECT_EQ(w.ADOQuery1->count(), 0);
    EXPECT_EQ(count("select count(*) from 客户表"), 3);
    const Row r = stored("A02");
    EXPECT_EQ(r.value("客户名称").toString(), "A02");
    EXPECT_EQ(r.value("客户类型").toString(), "客户");
    EXPECT_EQ(r.value("价格类型").toString(), "零售价");
    EXPECT_DOUBLE_EQ(r.value("期初余额").toDouble(), 0);
    EXPECT_DOUBLE_EQ(r.value("期初积分").toDouble(), 0);
    EXPECT_DOUBLE_EQ(r.value("会员折扣").toDouble(), 1);
    EXPECT_TRUE(r.value("客户生日").isNull());
    EXPECT_TRUE(r.value("助记码").toString().isEmpty());
    EXPECT_EQ(stored("A03").value("客户名称").toString(), "王五");
    // One log entry covers the whole save and carries the number of rows stored, here 3.
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='批量新增往来单位3个'"), 1);
}

TEST_F(KehuExcelTest, EveryPastedAndHiddenCellReachesItsOwnColumnTrimmed) {
    TKehu_EXCEL_Form& w = open();
    // The shown columns in paste order: 编号 名称 类型 价格类型 地址 联系方式 联系人 区域 邮箱 期初金额 期初积分 备注.
    paste(w, " K9 \t 甲店 \t会员\t会员价\t北路1号\t139001\t老甲\t城东\ta@b.cn\t-12.5\t30\t常客\r\n");
    // Writes straight into the table behind the grid, since a paste fills only the columns that
    // are shown.
    auto set = [&](const char* f, const QVariant& v) { ASSERT_TRUE(w.ADOQuery1->setValue(0, f, v)); };
    set("kehuchuanzhen", "传真1");
    set("kehuqq", "QQ2");
    set("kehumsn", "MSN3");
    set("yewu", "小李");
    set("kehuzhekou", 0.88);
    set("kehubirthday", QDate(1990, 5, 6));
    set("kehuxingqu", "钓鱼");
    set("kehupinpai", "牌子");
    set("qita", "其它4");
    w.FlatButton3Click();
    const Row r = stored("K9");
    ASSERT_FALSE(r.isEmpty());
    // No two values are alike, so a value that lands in another column can't pass unnoticed.
    const QList<QPair<const char*, QVariant>> expected = {
        {"客户名称", "甲店"},   {"客户类型", "会员"},   {"价格类型", "会员价"}, {"客户地址", "北路1号"},
        {"联系方式", "139001"}, {"联系人", "老甲"},     {"客户区域", "城东"},   {"客户邮箱", "a@b.cn"},
        {"期初余额", -12.5},    {"期初积分", 30.0},     {"客户备注", "常客"},   {"客户传真", "传真1"},
        {"QQ号码", "QQ2"},      {"MSN号码", "MSN3"},    {"业务员", "小李"},     {"会员折扣", 0.88},
        {"兴趣爱好", "钓鱼"},   {"消费品牌", "牌子"},   {"其它资料", "其它4"},
    };
    // Both sides are compared as text, so 30.0 and a stored 30 count as equal whatever type the
    // database returns.
    for (const auto& [column, value] : expected)
        EXPECT_EQ(r.value(QString::fromUtf8(column)).toString(), value.toString()) << column;
    EXPECT_TRUE(r.value("客户生日").toString().startsWith("1990-05-06"));
}

TEST_F(KehuExcelTest, RefusedRowsStayWithTheirMessageAndTheOthersLeave) {
    partner("0007", "老客户");
    TKehu_EXCEL_Form& w = open();
    // A blank code, an existing code, two rows of one new code.
    paste(w, " \t无编号\r\n0007\t重复的\r\nN1\t新一\r\nN1\t新一二\r\nN2\t新二\r\n");
    // Forgets earlier messages, because the whole list is compared below.
    msg->clear();
    w.FlatButton3Click();
    // One message for each refused row, in grid order: the blank code, 0007 which is registered,
    // and the second N1. The closing message still comes, since a refused row doesn't stop the
    // others.
    EXPECT_EQ(msg->texts(), QStringList({"客户编号不能为空", "客户编号有重复", "客户编号有重复", "保存操作完毕。"}));
    ASSERT_EQ(w.ADOQuery1->count(), 3);
    EXPECT_EQ(w.ADOQuery1->value(0, "name").toString(), "无编号");
    EXPECT_EQ(w.ADOQuery1->value(1, "name").toString(), "重复的");
    EXPECT_EQ(w.ADOQuery1->value(2, "name").toString(), "新一二");
    // The first of two rows with one code wins; the later one, 新一二, is the one left in the grid.
    EXPECT_EQ(stored("N1").value("客户名称").toString(), "新一");
    EXPECT_EQ(stored("N2").value("客户名称").toString(), "新二");
    EXPECT_EQ(stored("0007").value("客户名称").toString(), "老客户");

    // Corrected when told, the rest go in on the next save.
    w.ADOQuery1->setValue(0, "bianhao", "N3");
    w.ADOQuery1->setValue(1, "bianhao", "N4");
    w.ADOQuery1->setValue(2, "bianhao", "N5");
    w.FlatButton3Click();
    EXPECT_EQ(w.ADOQuery1->count(), 0);
    // 0007, N1 and N2 were there already, and the corrected rows add N3, N4 and N5.
    EXPECT_EQ(count("select count(*) from 客户表"), 6);
}

TEST_F(KehuExcelTest, TheServiceRefusesABlankNameThatTheGridWouldHaveFilled) {
    // The rows go in without withDefaults, which would have put the code in place of the name. A
    // name made only of spaces counts as blank.
    EXPECT_EQ(PartnerImport::saveRow(db(), {{"bianhao", "X1"}, {"name", "  "}}), PartnerImport::Outcome::NoName);
    EXPECT_EQ(PartnerImport::saveRow(db(), {{"bianhao", ""}, {"name", "甲"}}), PartnerImport::Outcome::NoCode);
    EXPECT_EQ(count("select count(*) from 客户表"), 0);
}

// Rows are checked and written many to a statement: a code is a duplicate of the register and of
// every earlier row, whichever statement either falls in, and a row that writes a birthday keeps
// it without giving one to its neighbours.
TEST_F(KehuExcelTest, ManyRowsAreCheckedAgainstTheRegisterAndEveryEarlierRow) {
    // Row 120 of the batch will carry this code, so it must be refused as a duplicate of the
    // register.
    partner("C120", "老客户");
    QList<QVariantMap> rows;
    for (int i = 0; i < 250; ++i)
        rows << PartnerImport::withDefaults({{"bianhao", QString("C%1").arg(i)}, {"name", QString("名%1").arg(i)}}, "零售价");
    // Changed after withDefaults has run, here and in the lines below, so no default can fill the
    // blanked name on row 200.
    rows[150]["bianhao"] = " C50 ";  // row 50's code, trimmed
    rows[200]["name"] = " ";
    rows[230]["bianhao"] = "";
    rows[100]["kehubirthday"] = QDate(1990, 5, 6);
    const QList<PartnerImport::Outcome> out = PartnerImport::saveRows(db(), rows);
    ASSERT_EQ(out.size(), 250);
    for (int i = 0; i < 250; ++i) {
        const PartnerImport::Outcome expected = i == 120 || i == 150 ? PartnerImport::Outcome::Duplicate
                                                : i == 200           ? PartnerImport::Outcome::NoName
                                                : i == 230           ? PartnerImport::Outcome::NoCode
                                                                     : PartnerImport::Outcome::Saved;
        EXPECT_EQ(out[i], expected) << i;
    }
    // Four of the 250 rows are refused, numbers 120, 150, 200 and 230. That leaves 246 beside the
    // partner registered beforehand.
    EXPECT_EQ(count("select count(*) from 客户表"), 1 + 246);
    // The name from row 50, not 名150, shows that the later row with the same code didn't overwrite
    // it.
    EXPECT_EQ(stored("C50").value("客户名称").toString(), "名50");
    EXPECT_EQ(stored("C120").value("客户名称").toString(), "老客户");
    EXPECT_EQ(stored("C249").value("客户名称").toString(), "名249");
    EXPECT_DOUBLE_EQ(stored("C249").value("会员折扣").toDouble(), 1);
    EXPECT_TRUE(stored("C100").value("客户生日").toString().startsWith("1990-05-06"));
    // C99 and C101 stand on either side of the row with a birthday, where a value written to the
    // wrong row would show first.
    EXPECT_TRUE(stored("C99").value("客户生日").isNull());
    EXPECT_TRUE(stored("C101").value("客户生日").isNull());
}

// Quotes, backslashes and a tab reach the register as typed, and a code holding them is still
// found as a duplicate of the register's.
TEST_F(KehuExcelTest, CodesAndTextsWithQuotesBackslashesAndTabsAreCheckedAndStoredAsTyped) {
    partner("O'1\\", "老客户");
    QList<QVariantMap> rows;
    // As a C++ literal, the second code holds a quote, a backslash and the letter t, not a tab.
    // The real tab is in the address of N3, so the two can't be confused when stored.
    rows << PartnerImport::withDefaults({{"bianhao", "O'1\\"}, {"name", "重复"}}, "零售价")
         << PartnerImport::withDefaults({{"bianhao", "N\"2\\t"}, {"name", "名\\二"}}, "零售价")
         << PartnerImport::withDefaults({{"bianhao", "N3"}, {"name", "三"}, {"address", "东街\t1号"}}, "零售价");
    EXPECT_EQ(PartnerImport::saveRows(db(), rows),
              QList<PartnerImport::Outcome>({PartnerImport::Outcome::Duplicate, PartnerImport::Outcome::Saved,
                                             PartnerImport::Outcome::Saved}));
    EXPECT_EQ(count("select count(*) from 客户表"), 3);
    EXPECT_EQ(stored("O'1\\").value("客户名称").toString(), "老客户");
    EXPECT_EQ(stored("N\"2\\t").value("客户名称").toString(), "名\\二");
    EXPECT_EQ(stored("N3").value("客户地址").toString(), "东街\t1号");
}

// A write the database refuses in the second hundred rows (a full disk): the import is one
// transaction, so the first hundred are not kept either, and every row stays in the grid.
TEST_F(KehuExcelTest, AWriteRefusedPartWayKeepsNothingAndEveryRowStays) {
    QString text;
    for (int i = 0; i < 150; ++i) text += QString("K%1\t名%1\r\n").arg(i);
    TKehu_EXCEL_Form& w = open();
    paste(w, text);
    ASSERT_EQ(w.ADOQuery1->count(), 150);
    // K140 is the 141st row, so 140 good rows come before the refusal, more than one hundred's
    // worth.
    RefuseWrite::make(db(), "diskfull", "BEFORE INSERT", "客户表", "new.客户编号 = 'K140'");
    msg->clear();
    w.FlatButton3Click();
    // Only the failure is reported; the closing message must not follow it.
    EXPECT_EQ(msg->texts().size(), 1);
    EXPECT_FALSE(msg->saw("保存操作完毕。"));
    EXPECT_EQ(count("select count(*) from 客户表"), 0);
    EXPECT_EQ(w.ADOQuery1->count(), 150);
    RefuseWrite::drop(db(), "diskfull", "客户表");
    // With the trigger gone, the same click stores all 150 rows, which shows that the failed
    // attempt left both the grid and the register fit for a retry.
    w.FlatButton3Click();
    EXPECT_EQ(count("select count(*) from 客户表"), 150);
    EXPECT_EQ(w.ADOQuery1->count(), 0);
}

// The imported rows are numbered as one insert after another would number them: after the
// highest number the register ever gave (a row given number 10 and then deleted leaves 11 next),
// in row order, also across a row that writes another set of columns, and the next insert goes on
// after them. The same where another trigger watches the register.
TEST_F(KehuExcelTest, ImportedRowsTakeTheNumbersOneInsertAfterAnotherWouldTake) {
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "another trigger on the register" : "the register alone");
        // Empties the register between the rounds. Later numbers are measured from base, so it
        // doesn't matter where the second round's numbering begins.
        db().exec("delete from 客户表");
        // Its condition never matches, so it refuses nothing; it only has to be there as a second
        // trigger on the table.
        if (watched) RefuseWrite::make(db(), "never", "BEFORE INSERT", "客户表", "new.客户编号 = '不会有'");
        const QString round = watched ? "B" : "A";
        // Adds a single partner the ordinary way, as the yardstick for the numbers an import
        // should give.
        auto one = [&](const QString& code) {
            PartnerInsert::NewPartner n;
            n.code = code;
            n.name = code;
            PartnerInsert::insert(db(), n);
        };
        auto id = [&](const QString& code) {
            return db().scalar("select ID from 客户表 where 客户编号=:c", {{"c", code}}).toLongLong();
        };
        one(round + "1");
        const qint64 base = id(round + "1");
        // If base is 1, this row takes number 10 and is deleted at once. The import must then give
        // 11, 12 and 13, and the single insert after it 14.
        db().exec("insert into 客户表(ID, 客户编号, 客户名称) values(:id, :c, :c)", {{"id", base + 9}, {"c", round + "10"}});
        db().exec("delete from 客户表 where 客户编号=:c", {{"c", round + "10"}});
        QList<QVariantMap> rows;
        for (int i = 1; i <= 3; ++i)
            rows << PartnerImport::withDefaults({{"bianhao", round + QString("I%1").arg(i)}, {"name", "导入"}}, "零售价");
        // The birthday gives the middle row a different set of columns. It must still get the
        // middle number, not one before or after both its neighbours.
        rows[1]["kehubirthday"] = QDate(1990, 5, 6);
        ASSERT_EQ(PartnerImport::saveRows(db(), rows), QList<PartnerImport::Outcome>(3, PartnerImport::Outcome::Saved));
        EXPECT_EQ(id(round + "I1"), base + 10);
        EXPECT_EQ(id(round + "I2"), base + 11);
        EXPECT_EQ(id(round + "I3"), base + 12);
        one(round + "after");
        EXPECT_EQ(id(round + "after"), base + 13);
        if (watched) RefuseWrite::drop(db(), "never", "客户表");
    }
}

// An import inside a longer transaction leaves the triggers of the writes after it working.
TEST_F(KehuExcelTest, WritesAfterAnImportInTheSameTransactionStillMeetTheirTriggers) {
    // Made without a condition, so it refuses every insert into 属性设置表. The import writes to 客户表
    // and isn't touched by it.
    RefuseWrite::make(db(), "diskfull", "BEFORE INSERT", "属性设置表");
    Db::Transaction t(db());
    QList<QVariantMap> rows;
    for (int i = 1; i <= 3; ++i) rows << PartnerImport::withDefaults({{"bianhao", QString("T%1").arg(i)}}, "零售价");
    ASSERT_EQ(PartnerImport::saveRows(db(), rows), QList<PartnerImport::Outcome>(3, PartnerImport::Outcome::Saved));
    // The region is written while the outer transaction is still open, so the exception proves
    // that the trigger fires again after the import.
    EXPECT_THROW(PartnerImport::addRegion(db(), "东区"), DbError);
}

// Codes of any characters are asked of the register as they are: each registered one is a
// duplicate, the same code with one more character is new.
TEST_F(KehuExcelTest, CodesOfAnyCharactersAreFoundInTheRegister) {
    // These strings are easily damaged by quoting or escaping: quotes and backslashes, control
    // characters, a character that needs two UTF-16 units, full-width forms, brackets, and a
    // literal backslash-u sequence that must not turn into the letter A.
    const QStringList codes = {QString::fromUtf8("甲\"乙\\丙"), QString::fromUtf8("控\x01制\x1f"),
                               QString::fromUcs4(U"\U00020BB7"), QString::fromUtf8("ＡＢ＼ｕ００４１"), "[\"]", "\\u0041"};
    QList<QVariantMap> rows;
    for (const QString& c : codes) {
        // Each code is registered, then offered twice: unchanged, and with 新 added. Even positions
        // must therefore be duplicates and odd ones saved.
        partner(c, "老客户");
        rows << PartnerImport::withDefaults({{"bianhao", c}}, "零售价")
             << PartnerImport::withDefaults({{"bianhao", c + "新"}}, "零售价");
    }
    const QList<PartnerImport::Outcome> out = PartnerImport::saveRows(db(), rows);
    ASSERT_EQ(out.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(out[i], i % 2 ? PartnerImport::Outcome::Saved : PartnerImport::Outcome::Duplicate) << i;
    // No name was given, so withDefaults used the code, and both columns must hold the same text.
    for (const QString& c : codes) EXPECT_EQ(stored(c + "新").value("客户名称").toString(), c + "新");
}

TEST_F(KehuExcelTest, FiveHundredMembersFromAStartNumberKeepTheExistingCodes) {
    // Both codes fall inside the range generated below, 1001 to 1500, so two of the 500 rows will
    // be refused.
    partner("1001", "早一");
    partner("1250", "早二");
    TKehu_EXCEL_Form& w = open();
    // The number entered is the one before the first code: 1000 gives 1001 for row 0 and 1500 for
    // row 499.
    msg->answerInput("1000");
    w.FlatButton6Click();
    ASSERT_EQ(w.ADOQuery1->count(), 500);
    EXPECT_EQ(w.ADOQuery1->value(0, "bianhao").toString(), "1001");
    EXPECT_EQ(w.ADOQuery1->value(499, "bianhao").toString(), "1500");
    EXPECT_EQ(w.ADOQuery1->value(499, "name").toString(), "1500");
    EXPECT_EQ(w.ADOQuery1->value(0, "kehutype").toString(), "会员");
    EXPECT_EQ(w.ADOQuery1->value(0, "pricetype").toString(), "会员价");
    msg->clear();
    w.FlatButton3Click();
    EXPECT_EQ(msg->texts().count("客户编号有重复"), 2);
    ASSERT_EQ(w.ADOQuery1->count(), 2);
    EXPECT_EQ(w.ADOQuery1->value(0, "bianhao").toString(), "1001");
    EXPECT_EQ(w.ADOQuery1->value(1, "bianhao").toString(), "1250");
    // 500 generated rows less the two refused. The two older partners aren't counted, so they have
    // kept their own kind or price type.
    EXPECT_EQ(count("select count(*) from 客户表 where 客户类型='会员' and 价格类型='会员价'"), 498);
    EXPECT_EQ(stored("1001").value("客户名称").toString(), "早一");
}

TEST_F(KehuExcelTest, GeneratedWholesaleRowsAndStartNumbersThatAreNotNumbers) {
    TKehu_EXCEL_Form& w = open();
    msg->answerInput("abc");
    w.FlatButton7Click();
    EXPECT_EQ(w.ADOQuery1->count(), 0);
    // The message repeats what was typed, so the user sees which entry was refused.
    EXPECT_TRUE(msg->lastText().contains("abc"));
    // An entry of spaces generates nothing either. Only a number does: 20 below starts the codes
    // at 21.
    msg->answerInput("  ");
    w.FlatButton7Click();
    EXPECT_EQ(w.ADOQuery1->count(), 0);
    msg->answerInput("20");
    w.FlatButton7Click();
    ASSERT_EQ(w.ADOQuery1->count(), 500);
    EXPECT_EQ(w.ADOQuery1->value(0, "bianhao").toString(), "21");
    EXPECT_EQ(w.ADOQuery1->value(0, "kehutype").toString(), "批发");
    EXPECT_EQ(w.ADOQuery1->value(0, "pricetype").toString(), "批发价");
}

TEST_F(KehuExcelTest, NewRowsCountOnFromTheNextFreeCodeWithoutItsZeros) {
    partner("0001", "甲");
    partner("0002", "乙");
    TKehu_EXCEL_Form& w = open();
    // The highest registered code is 0002, so the counter stands at 3. It is a plain number, which
    // is why the new rows read 3 and 4 without leading zeros.
    EXPECT_EQ(w.counter(), 3);
    w.FlatButton1Click();
    w.FlatButton1Click();
    ASSERT_EQ(w.ADOQuery1->count(), 2);
    EXPECT_EQ(w.ADOQuery1->value(0, "bianhao").toString(), "3");
    EXPECT_EQ(w.ADOQuery1->value(1, "bianhao").toString(), "4");
    EXPECT_EQ(w.ADOQuery1->value(1, "name").toString(), "4");
    EXPECT_DOUBLE_EQ(w.ADOQuery1->value(1, "kehuzhekou").toDouble(), 1);
    w.DBGridEh1->setCurrentRow(0);
    // Removes the current row only, so the row with code 4 is left.
    w.FlatButton2Click();
    ASSERT_EQ(w.ADOQuery1->count(), 1);
    EXPECT_EQ(w.ADOQuery1->value(0, "bianhao").toString(), "4");
    // Emptying the grid asks first. No must keep the row; the Yes set further down lets it go.
    msg->answer(Msg::Answer::No);
    w.FlatButton5Click();
    EXPECT_EQ(w.ADOQuery1->count(), 1);
    msg->answer(Msg::Answer::Yes);
    w.FlatButton5Click();
    EXPECT_EQ(w.ADOQuery1->count(), 0);
}

TEST_F(KehuExcelTest, ALongPastedNameIsCutToFiftyBytesOfCodePage936) {
    TKehu_EXCEL_Form& w = open();
    const QString name = QString(30, QChar(0x4E2D));  // 30 Chinese characters, 60 bytes
    paste(w, "L1\t" + name + "\r\n");
    w.FlatButton3Click();
    // Each of these characters takes two bytes in code page 936, so 50 bytes hold 25 of the 30.
    EXPECT_EQ(stored("L1").value("客户名称").toString(), QString(25, QChar(0x4E2D)));
}

// A NUL or another control character inside a pasted row is no text: it goes, the rows around it stay.
TEST_F(KehuExcelTest, ControlCharactersInAPasteAreDroppedAndNoRowIsLost) {
    TKehu_EXCEL_Form& w = open();
    // Kept as a QChar because a NUL inside a plain string literal would end the text there when
    // converted to QString.
    const QChar nul(0);
    // The NUL sits inside the name in A02, and the cell after it must still arrive. The two NULs
    // after the last line break must not count as a fourth row.
    paste(w, QString("A01\t张三\r\nA02\t李") + nul + "四\t会员\r\nA03\t王\x01五\x7f\r\n" + nul + nul);
    ASSERT_EQ(w.ADOQuery1->count(), 3);
    w.FlatButton3Click();
    EXPECT_EQ(msg->lastText(), "保存操作完毕。");
    EXPECT_EQ(count("select count(*) from 客户表"), 3);
    EXPECT_EQ(stored("A02").value("客户名称").toString(), "李四");
    EXPECT_EQ(stored("A02").value("客户类型").toString(), "会员");
    EXPECT_EQ(stored("A03").value("客户名称").toString(), "王五");

    // The same through the clipboard, as code page 936 bytes without a declared charset.
    auto* mime = new QMimeData;
    // The NUL bytes are added as byte arrays of a given length, since they can't travel through
    // the text literals given to the encoder.
    mime->setData("text/plain", Gbk::encode("B01\t甲\r\nB02\t乙") + QByteArray(1, '\0') +
                                    Gbk::encode("丙\t会员\r\nB03\t丁\r\n") + QByteArray(2, '\0'));
    // The clipboard takes ownership of the mime object, so the test must not delete it.
    QApplication::clipboard()->setMimeData(mime);
    w.DBGridEh1->setCurrentRow(-1);
    ASSERT_TRUE(w.MenuItem2Click());
    ASSERT_EQ(w.ADOQuery1->count(), 3);
    w.FlatButton3Click();
    EXPECT_EQ(stored("B02").value("客户名称").toString(), "乙丙");
    EXPECT_EQ(stored("B02").value("客户类型").toString(), "会员");
    EXPECT_EQ(stored("B03").value("客户名称").toString(), "丁");
}

TEST_F(KehuExcelTest, TheMenuCommandNeedsPermission29) {
    denyRight(29);
    // Runs the menu entry by its command name, so the permission check on that path is tested and
    // not just the window. A refused command must leave the window hidden.
    Commands::run("N16Click");
    EXPECT_EQ(msg->lastText(), "您没有29号权限!");
    EXPECT_FALSE(Kehu_EXCEL_Form().isVisible());
    Form1().state().UserRights[28] = QLatin1Char('1');
    ASSERT_TRUE(Commands::run("N16Click"));
    EXPECT_TRUE(Kehu_EXCEL_Form().isVisible());
}

// ---- 批量粘贴客户区域 ----

TEST_F(PartnersWindowTest, PastedRegionsAreAllAddedToTheListEvenRepeatsAndBlanks) {
    // Already in the list, so the pasted 城东 is a repeat.
    db().exec("insert into 属性设置表(类别,下拉值) values('客户区域','城东')");
    ASSERT_TRUE(WindowRegistry::open("TKehuQuyuEXCEL"));
    TKehuQuyuEXCEL& w = KehuQuyuEXCEL();
    w.grab();
    w.DBGridEh1->setCurrentRow(-1);
    ASSERT_TRUE(w.pasteText("城东\r\n 城西 \r\n\r\n城南\r\n"));
    // The empty line between 城西 and 城南 counts as a row, while the line break at the very end
    // doesn't start one.
    ASSERT_EQ(w.ADOQuery1->count(), 4);
    w.FlatButton4Click();
    EXPECT_EQ(msg->lastText(), "保存操作完毕。");
    EXPECT_EQ(w.ADOQuery1->count(), 0);
    QStringList values;
    for (const Row& r : db().rows("select 下拉值 from 属性设置表 where 类别='客户区域' order by 编号"))
        values << r.value("下拉值").toString();
    // One value from before and four pasted, in the order they were added. Repeats and blanks
    // aren't refused here as they are for partner codes, and 城西 has lost its spaces.
    EXPECT_EQ(values, QStringList({"城东", "城东", "城西", "", "城南"}));
}

TEST_F(PartnersWindowTest, RegionRowsAreRemovedOnlyWhenTheUserSaysYes) {
    ASSERT_TRUE(WindowRegistry::open("TKehuQuyuEXCEL"));
    TKehuQuyuEXCEL& w = KehuQuyuEXCEL();
    // Two clicks add two rows, so that deleting one can be told apart from emptying the grid.
    w.FlatButton1Click();
    w.FlatButton1Click();
    ASSERT_EQ(w.ADOQuery1->count(), 2);
    w.DBGridEh1->setCurrentRow(0);
    msg->answer(Msg::Answer::No);
    w.FlatButton3Click();
    EXPECT_EQ(w.ADOQuery1->count(), 2);
    // The question is recorded even when the answer is No, so the refusal came from the user and
    // not from a missing selection.
    EXPECT_EQ(msg->lastText(), "确定删除所选行的记录吗?");
    msg->answer(Msg::Answer::Yes);
    w.FlatButton3Click();
    EXPECT_EQ(w.ADOQuery1->count(), 1);
    msg->answer(Msg::Answer::Yes);
    // Emptying asks its own question, so it needs a fresh answer after the one used for the single
    // row.
    w.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "确定要清空这里的数据吗?");
    EXPECT_EQ(w.ADOQuery1->count(), 0);
}

}  // namespace
