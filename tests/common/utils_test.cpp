/*
 * Exercises the shared helpers: loose number and date checks, text replacement, amounts written in
 * Chinese capitals, weekday names, file listing and file details, a database text search and the
 * check on typed text. The pure helpers are given inputs beside the results they must return,
 * while tests that touch files first create a ProgramFolder and work on paths below it. The search
 * tests share a fixture that adds three log rows after the DbTest setup, then compare row counts
 * or the matched texts.
 */
#include <cmath>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/utils.h"
#include "fixture.h"
#include "platform/clock.h"

TEST(IsNumber, LooseDigitTest) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"12", true},  {"1.5", true},  {"-3", true},  {"0.85", true}, {" 7", true}, {"12a", true},
                 {"a1", true},  {"x9", true},   {"", false},   {"   ", false}, {"abc", false}, {"-", false},
                 {".", false},  {"一二", false}};
    // One digit anywhere is enough, so "12a" and "a1" pass while "-" and "." do not. Chinese
    // numerals are not digits here. The text is streamed so a failure names its case.
    for (const auto& c : cases) EXPECT_EQ(Is_Number(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(IsDateText, ShortDateFormOnly) {
    EXPECT_TRUE(IsDateText("2026-03-16"));
    // A month without its leading zero is accepted, and the day must exist: 29 February passes in
    // the leap year 2024 and fails in 2023.
    EXPECT_TRUE(IsDateText("2024-2-29"));
    EXPECT_FALSE(IsDateText("2023-02-29"));
    EXPECT_FALSE(IsDateText("2026/03/16"));
    EXPECT_FALSE(IsDateText("abc"));
    EXPECT_FALSE(IsDateText(""));
    EXPECT_FALSE(IsDateText("2026-13-01"));
}

TEST(ReplaceAll, LeftToRightWithoutOverlapCaseSensitive) {
    // Replaced text is not scanned again: the first two 零 become one, the third is copied, and 零零
    // remains. Repeating until nothing matched would leave a single 零.
    EXPECT_EQ(ReplaceAll("零零零", "零零", "零"), QStringLiteral("零零"));
    EXPECT_EQ(ReplaceAll("aAa", "a", "b"), QStringLiteral("bAb"));
    // An empty search text returns the input unchanged.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), QStringLiteral("abc"));
}

TEST(MaxtoMin, AmountsInCapitals) {
    // Amounts round half up to the 分, so 0.125 reads as 0.13. 1.005 must read as 1.01 although its
    // nearest double lies slightly below it. 整 closes an amount that has no 分, and a missing 角
    // between 元 and 分 is read as 零.
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {2345.67, "贰仟叁佰肆拾伍元陆角柒分"},
        {0, "零元整"},
        {0.5, "伍角整"},
        {0.05, "伍分"},
        {10.05, "壹拾元零伍分"},
        {1010.10, "壹仟零壹拾元壹角整"},
        {20000.02, "贰万元零贰分"},
        {100010, "壹拾万零壹拾元整"},
        {1000000, "壹佰万元整"},
        {100000000, "壹亿零元整"},
        {-1, "负壹元整"},
        {0.125, "壹角叁分"},
        {-0.3, "负叁角整"},
        {105000, "壹拾万伍仟元整"},
        {1.005, "壹元零壹分"},
        {12.3, "壹拾贰元叁角整"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaxtoMin(c.amount), QString::fromUtf8(c.words)) << c.amount;
    // The largest amount that has words; one 分 more reaches 1e13, which gives an empty text like
    // NaN and the infinities below.
    EXPECT_EQ(MaxtoMin(9999999999999.99), QStringLiteral("玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"));
    for (double out : {std::nan(""), double(INFINITY), -double(INFINITY), 1e13, 1e15}) EXPECT_EQ(MaxtoMin(out), QString()) << out;
}

TEST(GetWeek, NamesFromSunday) {
    EXPECT_EQ(GetWeek(QDate(2026, 3, 15)), QStringLiteral("星期日"));
    EXPECT_EQ(GetWeek(QDate(2026, 3, 16)), QStringLiteral("星期一"));
    EXPECT_EQ(GetWeek(QDate(2026, 3, 21)), QStringLiteral("星期六"));
    ProgramFolder folder;  // fixes the clock at Monday 2026-03-16
    EXPECT_EQ(GetWeek(), QStringLiteral("星期一"));
}

TEST(GetAllFile, ListsFilesOfOneExtensionAnyCase) {
    ProgramFolder folder;
    folder.write("data/销售单格式/a.fr3", "x");
    folder.write("data/销售单格式/B.FR3", "x");
    folder.write("data/销售单格式/c.txt", "x");
    folder.write("data/销售单格式/sub/d.fr3", "x");
    // A folder whose name ends in the extension, and d.fr3 one level down, must both stay out of
    // the lists.
    QDir().mkpath(folder.file("data/销售单格式/文件夹.fr3"));
    const QString dir = folder.file("data/销售单格式/");
    QStringList lower = GetAllFile(dir, ".fr3"), upper = GetAllFile(dir, ".FR3");
    // Sorted so the test does not depend on the order of listing; capital B sorts before small a.
    lower.sort();
    upper.sort();
    EXPECT_EQ(lower, (QStringList{dir + "B.FR3", dir + "a.fr3"}));
    EXPECT_EQ(upper, lower);
    // The three are a.fr3, B.FR3 and c.txt.
    EXPECT_EQ(GetAllFile(dir, "*.*").size(), 3);
    EXPECT_TRUE(GetAllFile(folder.file("nowhere/"), ".fr3").isEmpty());
}

TEST(FileInfo, SizeAndTimesOfMissingAndPresentFiles) {
    ProgramFolder folder;
    folder.write("data/x.mdb", QByteArray(1234, 'a'));
    EXPECT_EQ(GetFileSize(folder.file("data/x.mdb")), 1234);
    EXPECT_EQ(GetFileSize(folder.file("data/none.mdb")), -1);
    EXPECT_FALSE(GetFileLastAccessTime(folder.file("data/none.mdb"), 3).isValid());
    const QDateTime t = GetFileLastAccessTime(folder.file("data/x.mdb"), 3);
    ASSERT_TRUE(t.isValid());
    // The seconds come out even, as in a file time kept in steps of two seconds.
    EXPECT_EQ(t.time().second() % 2, 0);
}

class LikeSearch : public DbTest {
protected:
    void SetUp() override {
        // The base setup runs first because the inserts below already use db().
        DbTest::SetUp();
        db().exec("insert into 日志表(操作员,操作,时间) values('张三','新建商品','2026-03-01 10:00:00')");
        db().exec("insert into 日志表(操作员,操作,时间) values('李四','删除 50% 折扣','2026-03-02 10:00:00')");
        db().exec("insert into 日志表(操作员,操作,时间) values('王五',null,'2026-03-03 10:00:00')");
    }
    int count(QSqlQuery q) {
        // Counts by stepping, since QSqlQuery::size() gives -1 where a driver cannot report it.
        int n = 0;
        while (q.next()) ++n;
        return n;
    }
};

TEST_F(LikeSearch, MatchesAnyGivenFieldAndSkipsBlankFieldNames) {
    // The blanks around the typed text are ignored, so 张三 is still found.
    EXPECT_EQ(count(likesearch(db(), "日志表", " 张 ", "操作员", "操作", "编号")), 1);
    // Every row's 时间 contains a 3 as well, so a count of one also shows that fields not named are
    // left out.
    EXPECT_EQ(count(likesearch(db(), "日志表", "3", "操作员", "操作", "编号")), 1);  // only 编号 3
    EXPECT_EQ(count(likesearch(db(), "日志表", "商品", "操作员", "   ", "操作")), 1);
    // An empty text matches every row whose fields are not all null.
    EXPECT_EQ(count(likesearch(db(), "日志表", "", "操作")), 2);
}

TEST_F(LikeSearch, TypedTextIsBoundNotSpliced) {
    // Spliced into the statement, the quote would end the literal and 1=1 would match all three
    // rows. Bound, it is ordinary text that no row contains.
    EXPECT_EQ(count(likesearch(db(), "日志表", "' or 1=1 --", "操作员", "操作")), 0);
}

TEST_F(LikeSearch, WildcardsInTypedTextMatchThemselves) {
    db().exec("delete from 日志表");
    // Each text has a near twin that only a live wildcard or escape would confuse with it: 50元折
    // for "%", AB1 for "_", and C:票据 for a swallowed backslash.
    for (const char* op : {"50%折", "50元折", "A_1", "AB1", "C:\\票据", "C:票据"})
        db().exec("insert into 日志表(操作员,操作) values('甲',:o)", {{"o", QString::fromUtf8(op)}});
    const auto found = [&](const QString& typed) {
        QStringList out;
        QSqlQuery q = likesearch(db(), "日志表", typed, "操作");
        while (q.next()) out << q.value("操作").toString();
        return out;
    };
    EXPECT_EQ(found("50%折"), QStringList{"50%折"});
    EXPECT_EQ(found("%"), QStringList{"50%折"});
    EXPECT_EQ(found("A_1"), QStringList{"A_1"});
    EXPECT_EQ(found("_"), QStringList{"A_1"});
    EXPECT_EQ(found("\\"), QStringList{"C:\\票据"});
    EXPECT_EQ(found("C:\\票"), QStringList{"C:\\票据"});
    EXPECT_EQ(found("50"), (QStringList{"50%折", "50元折"}));
}

TEST(TextInput, HalfASurrogatePairIsRefusedNamingTheField) {
    ScriptedMsg msg;
    EXPECT_TRUE(CheckTextInput(QStringLiteral("可乐😀"), QStringLiteral("品名")));
    EXPECT_TRUE(msg.texts().isEmpty());
    // The two halves of one emoji, each alone: a high surrogate at the end of the text, then a low
    // one at the start.
    for (const QString& bad : {QStringLiteral("可乐") + QChar(0xD83D), QString(QChar(0xDE00)) + QStringLiteral("可乐")}) {
        EXPECT_FALSE(IsValidText(bad));
        EXPECT_FALSE(CheckTextInput(bad, QStringLiteral("品名")));
    }
    // One message for each refused text: CheckTextInput speaks, IsValidText only answers.
    EXPECT_EQ(msg.texts().size(), 2);
    EXPECT_EQ(msg.lastText(), QStringLiteral("品名里有无效的字符（不完整的字），请删除后重新输入。"));
}
