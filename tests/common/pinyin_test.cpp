#include <gtest/gtest.h>

#include "common/pinyin.h"

namespace {

struct NameCase {
    const char* name;
    const char* initials;
};

// Real shop names; the expected initials are their pinyin readings.
const NameCase kNames[] = {
    {"可口可乐 330ml", "kkkl330ml"},
    {"康师傅红烧牛肉面", "ksfhsnrm"},
    {"农夫山泉", "nfsq"},
    {"怡宝纯净水", "ybcjs"},      // 怡 is level two: exception list
    {"茉莉花茶", "mlhc"},          // 茉 exception
    {"榛子", "zz"},
    {"琪琪童装", "qqtz"},
    {"奥利奥饼干", "alabg"},
    {"绿箭口香糖", "ljkxt"},
    {"蓝月亮洗衣液", "lylxyy"},
    {"金龙鱼食用油", "jlysyy"},
    {"娃哈哈AD钙奶", "whhADgn"},  // Latin letters keep their case
    {"鑫鑫超市", "xxcs"},
    {"西瓜", "xg"},                // 西 sits in the gap before x
    {"500g/袋", "500g/d"},
    {"（大）号", "（d）h"},        // full-width brackets stay
    {"A b", "Ab"},                 // the blank disappears
    {"硒鼓", "硒g"},               // gap character not in the list
    {"", ""},
};

TEST(Pinyin, RealProductNames) {
    for (const NameCase& c : kNames)
        EXPECT_EQ(get_pymX(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;
}

TEST(Pinyin, RangeBoundsAndGap) {
    const struct {
        const char* ch;
        const char* expect;
    } cases[] = {
        {"啊", "a"}, {"澳", "a"}, {"芭", "b"}, {"座", "z"}, {"牺", "x"}, {"误", "w"},
        {"哦", "o"}, {"沤", "o"}, {"啪", "p"},
        {"昔", "昔"},  // CEF4: between w and x, not listed
        {"琛", "琛"},  // level two, not listed
        {"1", "1"},   {"a", "a"}, {"Z", "Z"}, {",", ","},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_pymX(QString::fromUtf8(c.ch)), QString::fromUtf8(c.expect)) << c.ch;
}

TEST(Pinyin, CharacterOutsideCodePageBecomesQuestionMark) {
    EXPECT_EQ(get_pymX(QString::fromUtf8("😀水")), QStringLiteral("?s"));
}

// The whole exception list, letter by letter, as the shop's old program had it.
TEST(Pinyin, ExceptionListExactly) {
    const struct {
        char letter;
        const char* chars;
    } groups[] = {
        {'b', "孢煲簸槟杷蓓芮"},
        {'c', "萃锉"},
        {'d', "铛黛炖貂"},
        {'e', "鳄"},
        {'f', "翡芙麸痱枇"},
        {'g', "蝈橄"},
        {'h', "荟琥锆潢逅珂菡烨皓瀚晖"},
        {'j', "伽枸焗姣婕珺"},
        {'k', "蔻咔骷琨恺"},
        {'l', "镂髅笠浏靓榄籁璐麟岚"},
        {'m', "沐蟒咪喵茉莓螨魅窈缪"},
        {'n', "妞楠暖"},
        {'p', "珀"},
        {'q', "祺蜻琪倩杞婧菁瞿茜芪"},
        {'r', "娆睿"},
        {'s', "晟嵩"},
        {'t', "熨跆豚蜓婷钛窕"},
        {'w', "薇雯鹉"},
        {'x', "吸西析锡昕嘻瑕薰邂熙娴萱筱璇歆鑫炫"},
        {'y', "怡妍媛龈瑜俑胭柚昀鄢芸煜曦轶漪琦鹦弋妤炎绮滢"},
        {'z', "璋栀镯褶圳椥榛"},
    };
    int count = 0;
    for (const auto& g : groups) {
        for (QChar c : QString::fromUtf8(g.chars)) {
            EXPECT_EQ(get_onepym(c), QString(QLatin1Char(g.letter))) << QString(c).toStdString();
            ++count;
        }
    }
    EXPECT_EQ(count, 137);
}

// The cash desk's list is the shared one without 67 newer characters; those come out unmatched
// (the character itself), everything else as in the back office.
TEST(Pinyin, CashDeskListIsTheSharedOneWithout67Characters) {
    const QString missing = QString::fromUtf8(
        "榛莓螨杷橄榄锉柚焗鹉璐珂娴琨晟昀婧鄢菁姣麟楠芸煜蓓婕嵩珺岚萱菡曦轶瞿茜筱漪琦鹦弋璇烨娆歆妤皓貂暖芙"
        "鑫瀚晖恺炎睿绮魅炫芮滢麸窈窕缪痱芪枇");
    ASSERT_EQ(missing.size(), 67);
    for (QChar c : missing) {
        EXPECT_EQ(get_onepym(c).size(), 1) << QString(c).toStdString();
        EXPECT_NE(get_onepym(c), QString(c));
        // 暖 and 炎 lie in the ranges, so the list never decided them
        const bool inRange = c == QChar(u'暖') || c == QChar(u'炎');
        EXPECT_EQ(get_onepym(c, PinyinTable::CashDesk), inRange ? get_onepym(c) : QString(c)) << QString(c).toStdString();
    }
    const QString kept = QString::fromUtf8("孢煲簸槟萃铛黛炖鳄翡蝈荟琥锆潢逅伽枸蔻咔骷镂髅笠浏靓籁沐蟒咪喵茉妞珀"
                                           "祺蜻琪倩杞熨跆豚蜓婷钛薇雯吸西析锡昕嘻瑕薰邂熙怡妍媛龈瑜俑胭璋栀镯褶圳椥");
    for (QChar c : kept) EXPECT_EQ(get_onepym(c, PinyinTable::CashDesk), get_onepym(c)) << QString(c).toStdString();
    EXPECT_EQ(get_pymX(QStringLiteral("楠楠"), PinyinTable::Shared), "nn");
    EXPECT_EQ(get_pymX(QStringLiteral("楠楠"), PinyinTable::CashDesk), QStringLiteral("楠楠"));
    EXPECT_EQ(get_pymX(QStringLiteral("天籁"), PinyinTable::CashDesk), "tl");
    EXPECT_EQ(get_pymX(QStringLiteral("可口可乐"), PinyinTable::CashDesk), "kkkl");
}

}  // namespace
