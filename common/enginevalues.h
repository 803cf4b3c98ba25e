#pragma once
// Values worked out in the program exactly as the database engines work them out, so a report
// grouped and rounded here shows what the same statement would.
#include <QString>
#include <QVariant>
#include <string>

namespace EngineValues {

// round(x, decimals) as the file's engine gives it (decimals 0-30).
double fileRound(double x, int decimals);
inline double fileRound4(double x) { return fileRound(x, 4); }
// round(x, decimals) as the server gives it for a double (through numeric, back to a double).
double serverRound(double x, int decimals);
inline double serverRound4(double x) { return serverRound(x, 4); }
inline double round4(bool server, double x) { return server ? serverRound4(x) : fileRound4(x); }

// Texts in the order both databases sort them: by code points.
int compareTexts(const QString& a, const QString& b);

// A text that may be missing.
struct Text {
    QString text;
    bool null = true;
    static Text of(const QVariant& v) { return {v.toString(), v.isNull()}; }
    QVariant value() const { return null ? QVariant(QMetaType::fromType<QString>()) : QVariant(text); }
    bool operator==(const Text& o) const { return null == o.null && text == o.text; }
};
// Missing texts first or last, as the statement being reproduced orders them.
int compare(const Text& x, const Text& y, bool nullsFirst);

// A key of several values that sorts, compared as a whole, as the values would one after another:
// each value a number, or a text's place in its column's order (one unit). Numbers sort by value,
// 0 and -0 alike. Sorting many rows by one key each is much faster than comparing field by field.
using SortKey = std::u32string;
void appendSortKey(SortKey& key, double number);

}  // namespace EngineValues
