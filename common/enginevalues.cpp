#include "common/enginevalues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace EngineValues {

// round(x, d) as the file's engine computes it: its own printf to d decimals (in long double, at
// most 16 significant digits, the rounder nudged up by 3e-16 of the value, so a half a few units in
// the last place short still goes up), read back by its own decimal reader (the digits as an integer
// over a power of ten, in long double).
double fileRound(double r, int decimals) {
    if (r < -4503599627370496.0 || r > 4503599627370496.0) return r;  // no fraction left
    long double v = r;
    const bool negative = v < 0.0;
    if (negative) v = -v;
    // Its table of halves, the 10th and further ones made by multiplying.
    static constexpr double kHalves[] = {5.0e-01, 5.0e-02, 5.0e-03, 5.0e-04, 5.0e-05,
                                         5.0e-06, 5.0e-07, 5.0e-08, 5.0e-09, 5.0e-10};
    double rounder = kHalves[decimals % 10];
    for (int i = decimals; i >= 10; i -= 10) rounder *= 1.0e-10;
    const double rx = double(v);
    std::uint64_t bits;
    std::memcpy(&bits, &rx, sizeof bits);
    const int binaryExponent = -1023 + int((bits >> 52) & 0x7ff);
    if (decimals + binaryExponent / 3 < 15) rounder += double(v * 3e-16);
    v += rounder;
    int exponent = 0;
    if (v > 0.0) {
        long double scale = 1.0;
        while (v >= 1e100 * scale && exponent <= 350) scale *= 1e100, exponent += 100;
        while (v >= 1e10 * scale && exponent <= 350) scale *= 1e10, exponent += 10;
        while (v >= 10.0 * scale && exponent <= 350) scale *= 10.0, exponent++;
        v /= scale;
        while (v < 1e-8) v *= 1e8, exponent -= 8;
        while (v < 1.0) v *= 10.0, exponent--;
    }
    // The text it prints: [-]digits.dddd, at most 16 significant digits.
    char text[400];
    char* p = text;
    int significant = 16;
    const auto digit = [&] {
        if (significant <= 0) return '0';
        --significant;
        const int d = int(v);
        v = (v - static_cast<long double>(d)) * 10.0;
        return char('0' + d);
    };
    int precision = decimals;
    int e2 = exponent;
    if (e2 < 0) *p++ = '0';
    else
        for (; e2 >= 0; e2--) *p++ = digit();
    *p++ = '.';
    for (e2++; e2 < 0; precision--, e2++) *p++ = '0';
    while (precision-- > 0) *p++ = digit();
    *p = 0;
    // Read back: up to 18 digits into an integer, the rest shift the exponent.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    std::int64_t s = 0;
    int e = 0;
    const char* z = text;
    while (*z >= '0' && *z <= '9') {
        s = s * 10 + (*z++ - '0');
        if (s >= (kLargest - 9) / 10)
            for (; *z >= '0' && *z <= '9'; ++z) ++e;
    }
    if (*z == '.')
        for (++z; *z >= '0' && *z <= '9'; ++z)
            if (s < (kLargest - 9) / 10) s = s * 10 + (*z - '0'), --e;
    if (s == 0) return negative ? -0.0 : 0.0;
    for (; e < 0 && s % 10 == 0; ++e) s /= 10;
    for (; e > 0 && s < kLargest / 10; --e) s *= 10;
    if (negative) s = -s;
    if (e == 0) return double(s);
    long double scale = 1.0;
    for (int k = e < 0 ? -e : e; k > 0; --k) scale *= 10.0;
    return e < 0 ? double(static_cast<long double>(s) / scale) : double(static_cast<long double>(s) * scale);
}

// round(CAST(x AS numeric), d)::float8 as the server computes it: the double to 15 significant
// digits, rounded at the d-th decimal with halves away from zero, read back.
double serverRound(double x, int decimals) {
    if (!std::isfinite(x)) return x;
    char text[40];
    // [-]d.dddddddddddddde±XX, exactly rounded as printf would
    const auto printed = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 14);
    const bool negative = text[0] == '-';
    const char* m = text + (negative ? 1 : 0);
    char digits[16];
    int n = 0;
    digits[n++] = m[0];
    const char* p = m + 2;
    for (; *p != 'e'; ++p) digits[n++] = *p;
    int exponent = 0;  // digits[i] counts 10^(exponent - i)
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), printed.ptr, exponent);
    const int kept = exponent + decimals + 1;  // the digits down to 10^-decimals
    double out = 0;
    if (kept < 0) return 0.0;
    if (kept >= n) {  // nothing below 10^-decimals among the digits
        std::from_chars(text, printed.ptr, out);
        return out;
    }
    std::int64_t units = 0;
    for (int i = 0; i < kept; ++i) units = units * 10 + (digits[i] - '0');
    if (digits[kept] >= '5') ++units;
    if (units == 0) return 0.0;
    char read[40];
    const auto end = std::to_chars(read, read + 30, negative ? -units : units);  // at most 20 characters
    char* e = end.ptr;
    *e++ = 'e';
    const auto exp = std::to_chars(e, read + sizeof read, -decimals);
    std::from_chars(read, exp.ptr, out);
    return out;
}

// Compares two texts as the database orders them: by code points (the file's bytes, the server's
// ucs_basic; QString's own order puts U+E000..U+FFFF after the characters beyond U+FFFF).
int compareTexts(const QString& a, const QString& b) {
    const auto point = [](char16_t u) { return u < 0xD800 ? int(u) : u < 0xE000 ? int(u) + 0x2000 : int(u) - 0x800; };
    if (a == b) return 0;  // the common case when grouping, and a fast one
    const qsizetype n = std::min(a.size(), b.size());
    const auto* p = reinterpret_cast<const char16_t*>(a.constData());
    const auto [x, y] = std::mismatch(p, p + n, reinterpret_cast<const char16_t*>(b.constData()));
    if (x != p + n) return point(*x) < point(*y) ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int compare(const Text& x, const Text& y, bool nullsFirst) {
    if (x.null || y.null) return x.null == y.null ? 0 : x.null == nullsFirst ? -1 : 1;
    return compareTexts(x.text, y.text);
}

void appendSortKey(SortKey& key, double number) {
    if (number == 0) number = 0;  // -0 groups with 0
    std::uint64_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    bits = (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
    key.push_back(char32_t(bits >> 32));
    key.push_back(char32_t(bits & 0xFFFFFFFFu));
}

}  // namespace EngineValues
