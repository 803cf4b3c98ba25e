#include "platform/ui/pdftext.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>

namespace PdfText {

namespace {

// The CJK fonts tell which ideograph shares a radical's glyph (the simplified one in a simplified
// Chinese font: ⼾ draws as 户, where its decomposition would give 戶).
QHash<char16_t, char16_t> sharedGlyphs() {
    QHash<char16_t, char16_t> map;
    for (const char* family : {"Noto Sans CJK SC", "Noto Serif CJK SC", "WenQuanYi Micro Hei", "SimSun", "SimHei"}) {
        QFont f;
        f.setFamily(QString::fromLatin1(family));
        const QRawFont raw = QRawFont::fromFont(f);
        if (!raw.isValid()) continue;
        QString han;
        for (char16_t u = 0x4E00; u <= 0x9FFF; ++u) han += QChar(u);
        const QList<quint32> hanGlyphs = raw.glyphIndexesForString(han);
        QHash<quint32, char16_t> byGlyph;
        for (qsizetype i = 0; i < hanGlyphs.size(); ++i)
            if (hanGlyphs[i] != 0 && !byGlyph.contains(hanGlyphs[i])) byGlyph.insert(hanGlyphs[i], char16_t(0x4E00 + i));
        for (char16_t r = 0x2E80; r <= 0x2FDF; ++r) {
            if (map.contains(r)) continue;
            const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(r)));
            if (g.size() == 1 && g[0] != 0 && byGlyph.contains(g[0])) map.insert(r, byGlyph.value(g[0]));
        }
    }
    return map;
}

}  // namespace

char16_t ideographFor(char16_t radical) {
    if (radical < 0x2E80 || radical > 0x2FDF) return 0;
    static const QHash<char16_t, char16_t> map = sharedGlyphs();
    if (const char16_t han = map.value(radical, 0)) return han;
    // Without such a font: the radical's decomposition, where it has one.
    const QString n = QString(QChar(radical)).normalized(QString::NormalizationForm_KC);
    return n.size() == 1 && n[0].unicode() != radical ? n[0].unicode() : 0;
}

QByteArray withIdeographs(const QByteArray& pdf) {
    QByteArray out = pdf;
    // The character maps are the text between "begincmap" and "endcmap"; their targets are
    // four-digit hex codes in arrays ([<2EDA> ...]), single-glyph ranges and single entries.
    static const QRegularExpression code(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    qsizetype from = 0;
    for (;;) {
        const qsizetype begin = out.indexOf("begincmap", from);
        if (begin < 0) break;
        const qsizetype end = out.indexOf("endcmap", begin);
        if (end < 0) break;
        const QString map = QString::fromLatin1(out.mid(begin, end - begin));
        qsizetype lineStart = 0;
        while (lineStart < map.size()) {
            qsizetype lineEnd = map.indexOf(QLatin1Char('\n'), lineStart);
            if (lineEnd < 0) lineEnd = map.size();
            const QString line = map.mid(lineStart, lineEnd - lineStart);
            // Which codes on the line are targets: in an array all of them; "<a> <a> <x>" and "<a> <x>" the last.
            QList<QRegularExpressionMatch> codes;
            for (auto it = code.globalMatch(line); it.hasNext();) codes << it.next();
            QList<QRegularExpressionMatch> targets;
            const qsizetype bracket = line.indexOf(QLatin1Char('['));
            if (bracket >= 0) {
                for (const auto& m : codes)
                    if (m.capturedStart() > bracket) targets << m;
            } else if (codes.size() == 2 || (codes.size() == 3 && codes[0].captured(1) == codes[1].captured(1))) {
                targets << codes.last();
            }
            for (const auto& m : targets) {
                const char16_t u = char16_t(m.captured(1).toUInt(nullptr, 16));
                const char16_t han = ideographFor(u);
                if (!han) continue;
                const QByteArray hex = QByteArray::number(uint(han), 16).toUpper().rightJustified(4, '0');
                out.replace(begin + lineStart + m.capturedStart(1), 4, hex);
            }
            lineStart = lineEnd + 1;
        }
        from = end;
    }
    return out;
}

bool mendFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray pdf = in.readAll();
    in.close();
    const QByteArray mended = withIdeographs(pdf);
    if (mended == pdf) return true;
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(mended) == mended.size() && out.commit();
}

}  // namespace PdfText
