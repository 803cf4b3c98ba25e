/*
 * Chains text bytes into hex pairs and back: the first pair is the seed, and each later one is a
 * byte added to the pair before it, then XORed with the cycling key.
 */
#include "common/scramble.h"

#include "platform/gbk.h"

QString getstr(const QString& cipherHex, const QString& key) {
    // The deciphered characters are bytes of a code page 936 text.
    QByteArray out;
    if (cipherHex.size() < 4 || key.isEmpty()) return {};
    bool ok = false;
    int seed = cipherHex.mid(0, 2).toInt(&ok, 16);
    if (!ok) return {};
    int k = 0;
    for (int p = 3; p == 3 || p < cipherHex.size(); p += 2) {
        const int a = cipherHex.mid(p - 1, 2).toInt(&ok, 16);
        // A bad pair ends the text, but the bytes before it are still decoded.
        if (!ok) break;
        k = k < key.size() ? k + 1 : 1;
        const int b = a ^ key.at(k - 1).unicode();
        // A b not above the seed marks a sum that putstr reduced by 255: 45 with seed 100 gives
        // 200.
        out += char((b > seed ? b - seed : b + 255 - seed) & 0xFF);
        seed = a;
    }
    return Gbk::decode(out);
}

QString putstr(const QString& clear, const QString& key, int seed) {
    seed &= 0xFF;
    QString hex = QStringLiteral("%1").arg(seed, 2, 16, QLatin1Char('0')).toUpper();
    int k = 0;
    for (char ch : Gbk::encode(clear)) {
        const int c = static_cast<unsigned char>(ch);
        k = k < key.size() ? k + 1 : 1;
        const int b = c + seed <= 255 ? c + seed : c + seed - 255;
        // In hex, seed 10, byte 41 and key character 4B give 51, then 1A.
        const int a = (b ^ key.at(k - 1).unicode()) & 0xFF;
        hex += QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0')).toUpper();
        seed = a;
    }
    return hex;
}
