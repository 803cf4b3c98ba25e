#pragma once
// What staff read must be the system's Chinese words: an English sentence may only stand on the
// technician's line ("技术信息：..."), never alone.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "common/db.h"

// The text without the technician's lines.
inline QString staffPart(const QString& shown) {
    QStringList kept;
    for (const QString& line : shown.split(QLatin1Char('\n')))
        if (!line.startsWith(DbError::technicalLabel())) kept << line;
    return kept.join(QLatin1Char('\n'));
}

// Two or more English words in a row, outside the technician's line.
inline bool hasEnglishSentence(const QString& shown) {
    static const QRegularExpression words(QStringLiteral("[A-Za-z]{2,}[\\s:,.]+[A-Za-z]{2,}"));
    return staffPart(shown).contains(words);
}

inline bool hasChinese(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}
