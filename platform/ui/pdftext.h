#pragma once
// Qt's PDF writer names each glyph in the file's text layer by the lowest code point the font maps
// to it. CJK fonts draw a radical and its ideograph with one glyph, so 页 went in as the radical
// ⻚ (U+2EDA) and 日 as ⼇ (U+2F47): printed right, but a search of the PDF for 页 found nothing.
// This puts the ideographs in place of the radicals in the file's character maps.
#include <QByteArray>
#include <QString>

namespace PdfText {

// The ideograph a radical stands for; 0 for a character that is not a radical.
char16_t ideographFor(char16_t radical);
// The PDF with its character maps mended; entries keep their length, so offsets stay valid.
QByteArray withIdeographs(const QByteArray& pdf);
// Mends a written file in place; false when it cannot be read or written.
bool mendFile(const QString& path);

}  // namespace PdfText
