/*
 * Turns text into barcode modules, a left-to-right list of bools. EAN-13 input is completed or
 * checked to 13 digits and assembled from fixed seven-module patterns. Code 128 input is first
 * turned into symbol values, moving between set B (single characters) and set C (digit pairs),
 * then closed with a checksum and a stop symbol and expanded through a table of bar widths.
 */
#include "platform/ui/reportbarcode.h"

#include <array>

namespace Report::Barcode {
namespace {

void appendBits(std::vector<bool>& out, const char* bits) {
    for (const char* p = bits; *p; ++p) out.push_back(*p == '1');
}

// Widths of bar, space, bar, space... for symbol values 0-106 (106 = stop, 13 modules).
const std::array<const char*, 107> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

enum : int { kCodeB = 100, kCodeC = 99, kStartB = 104, kStartC = 105, kStop = 106 };

int digitRun(const QString& s, int from) {
    int n = 0;
    while (from + n < s.size() && s[from + n] >= u'0' && s[from + n] <= u'9') ++n;
    return n;
}

}  // namespace

int ean13CheckDigit(const QString& twelve) {
    if (twelve.size() != 12) return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        QChar c = twelve[i];
        if (c < u'0' || c > u'9') return -1;
        sum += (c.unicode() - u'0') * (i % 2 ? 3 : 1);
    }
    // Weights run 1, 3, 1, 3 from the left. For 400638133393 the sum is 89, so the check digit is
    // 10 - 9 = 1; the outer % 10 turns the 10 that a sum of 90 would give into 0.
    return (10 - sum % 10) % 10;
}

std::vector<bool> ean13(const QString& text, QString* digits) {
    QString s = text.trimmed();
    if (s.size() == 12) {
        int check = ean13CheckDigit(s);
        if (check < 0) return {};
        s += QChar(u'0' + check);
    } else if (s.size() == 13) {
        if (ean13CheckDigit(s.left(12)) != s[12].unicode() - u'0') return {};
    } else {
        return {};
    }
    // Written only once the text is accepted, so a failed call leaves the caller's string as it
    // was.
    if (digits) *digits = s;

    static const char* L[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char* G[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                              "0111001", "0000101", "0010001", "0001001", "0010111"};
    static const char* R[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                              "1001110", "1010000", "1000100", "1001000", "1110100"};
    // Which of the left digits use the even (G) set is what encodes the first digit.
    static const char* parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    auto d = [&](int i) { return s[i].unicode() - u'0'; };
    std::vector<bool> out;
    appendBits(out, "101");
    // The first digit has no bars of its own: a leading 4 picks LGLLGG for the next six. The whole
    // symbol is 3 + 42 + 5 + 42 + 3 = 95 modules.
    const char* p = parity[d(0)];
    for (int i = 1; i <= 6; ++i) appendBits(out, p[i - 1] == 'L' ? L[d(i)] : G[d(i)]);
    appendBits(out, "01010");
    for (int i = 7; i <= 12; ++i) appendBits(out, R[d(i)]);
    appendBits(out, "101");
    return out;
}

std::vector<bool> code128(const QString& text) {
    if (text.isEmpty()) return {};
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126) return {};

    std::vector<int> values;
    bool setC = false;
    int i = 0;
    // Code set C for a run of four or more digits (the whole text may also be an even digit run of two).
    auto wantC = [&](int at) {
        int run = digitRun(text, at);
        return run >= 4 || (at == 0 && run == text.size() && run % 2 == 0);
    };
    if (wantC(0)) {
        setC = true;
        values.push_back(kStartC);
    } else {
        values.push_back(kStartB);
    }
    while (i < text.size()) {
        if (setC) {
            if (digitRun(text, i) >= 2) {
                values.push_back((text[i].unicode() - u'0') * 10 + (text[i + 1].unicode() - u'0'));
                i += 2;
                continue;
            }
            // Fewer than two digits are left, so no pair can be formed: 12345 becomes start C, 12,
            // 34, code B, then the 5 as value 21.
            values.push_back(kCodeB);
            setC = false;
            continue;
        }
        if (wantC(i)) {
            int run = digitRun(text, i);
            // Set C takes digits in pairs. A12345 becomes 104, 33, 17, 99, 23, 45: the 1 stays in
            // set B, and an even run follows the switch.
            if (run % 2) {  // the odd digit goes in set B first
                values.push_back(text[i].unicode() - 32);
                ++i;
            }
            values.push_back(kCodeC);
            setC = true;
            continue;
        }
        values.push_back(text[i].unicode() - 32);
        ++i;
    }
    // The start value counts once, later values are multiplied by their position: for the text 12
    // the sum is 105 + 1 * 12 = 117, and 117 % 103 = 14. The stop symbol takes no part in the sum,
    // so it is added afterwards.
    int check = values[0];
    for (size_t k = 1; k < values.size(); ++k) check += values[k] * int(k);
    values.push_back(check % 103);
    values.push_back(kStop);

    std::vector<bool> out;
    for (int v : values) {
        bool bar = true;
        // A symbol starts with a bar. Ordinary ones have six widths and so end in a space, which
        // keeps neighbours apart; stop has seven and ends in a bar.
        for (const char* w = kCode128[size_t(v)]; *w; ++w) {
            out.insert(out.end(), size_t(*w - '0'), bar);
            bar = !bar;
        }
    }
    return out;
}

}  // namespace Report::Barcode
