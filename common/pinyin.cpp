#include "common/pinyin.h"

#include <QHash>

#include "platform/gbk.h"

namespace {

struct Range {
    char letter;
    quint16 from, to;
};

// GB2312 level one, bounds inclusive; there is no i, u or v.
constexpr Range kRanges[] = {
    {'a', 0xB0A1, 0xB0C4}, {'b', 0xB0C5, 0xB2C0}, {'c', 0xB2C1, 0xB4EE}, {'d', 0xB4EF, 0xB6E9},
    {'e', 0xB6EA, 0xB7A1}, {'f', 0xB7A2, 0xB8C0}, {'g', 0xB8C1, 0xB9FD}, {'h', 0xB9FE, 0xBBF6},
    {'j', 0xBBF7, 0xBFA5}, {'k', 0xBFA6, 0xC0AB}, {'l', 0xC0AC, 0xC2E7}, {'m', 0xC2E8, 0xC4C2},
    {'n', 0xC4C3, 0xC5B5}, {'o', 0xC5B6, 0xC5BD}, {'p', 0xC5BE, 0xC6D9}, {'q', 0xC6DA, 0xC8BA},
    {'r', 0xC8BB, 0xC8F5}, {'s', 0xC8F6, 0xCBF9}, {'t', 0xCBFA, 0xCDD9}, {'w', 0xCDDA, 0xCEF3},
    {'x', 0xCEFE, 0xD1B8}, {'y', 0xD1B9, 0xD4D0}, {'z', 0xD4D1, 0xD7F9},
};

// Characters outside the ranges (or in the gap before x) that shop names use often.
// The letters are kept as they have always been, odd ones included (珂 h, 芮 b, 枇 f, 窈 m).
const QHash<char32_t, char>& exceptions() {
    static const QHash<char32_t, char> table = [] {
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
        QHash<char32_t, char> t;
        for (const auto& g : groups)
            for (char32_t c : QString::fromUtf8(g.chars).toUcs4()) t.insert(c, g.letter);
        return t;
    }();
    return table;
}

// The shared characters the cash desk's list does not have.
bool notAtCashDesk(char32_t c) {
    static const QList<uint> missing = QString::fromUtf8(
        "榛莓螨杷橄榄锉柚焗鹉璐珂娴琨晟昀婧鄢菁姣麟楠芸煜蓓婕嵩珺岚萱菡曦轶瞿茜筱漪琦鹦弋璇烨娆歆妤皓貂暖芙"
        "鑫瀚晖恺炎睿绮魅炫芮滢麸窈窕缪痱芪枇").toUcs4();
    return missing.contains(uint(c));
}

}  // namespace

QString get_onepym(char32_t c, PinyinTable table) {
    if (c == U' ') return {};
    const QString ch = QString::fromUcs4(&c, 1);
    const QByteArray bytes = Gbk::encode(ch);
    if (bytes.size() == 2) {
        const quint16 code = quint16((quint8(bytes[0]) << 8) | quint8(bytes[1]));
        for (const Range& r : kRanges)
            if (code >= r.from && code <= r.to) return QString(QLatin1Char(r.letter));
    }
    const auto hit = exceptions().constFind(c);
    if (hit != exceptions().constEnd() && !(table == PinyinTable::CashDesk && notAtCashDesk(c)))
        return QString(QLatin1Char(*hit));
    // Not Chinese as far as the table goes: the character as code page 936 has it.
    return Gbk::decode(bytes);
}

QString get_onepym(QChar c, PinyinTable table) { return get_onepym(char32_t(c.unicode()), table); }

QString get_pymX(const QString& text, PinyinTable table) {
    QString out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4()) out += get_onepym(c, table);
    return out;
}
