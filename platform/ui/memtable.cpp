/*
 * Holds typed columns and rows of QVariants behind a Qt table model. A single value passes through
 * setValue: convert to the field's type, inRange for the limits, fitted for the text width, then
 * dataChanged for the row. Pasted text takes the same three steps, for the whole block before the
 * first write, while loaded queries and row lists skip them and are stored as they come. A row is
 * finished by post, which runs the window's hook; setValue and append leave that call to their
 * caller. A stored row has a slot for each field, calculated ones included, so one index serves
 * both lists.
 */
#include "platform/ui/memtable.h"

#include <QRegularExpression>

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <climits>
#include <cmath>

#include "platform/gbk.h"
#include "platform/numberinput.h"
#include "platform/numbertype.h"

namespace {

// Cut text to a width in GBK bytes without splitting a character.
QString cutToBytes(const QString& text, int size) {
    // A size of 0 or less means no limit, and text that already fits is returned unchanged.
    if (size <= 0 || Gbk::byteLength(text) <= size) return text;
    QString out;
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        int len = 1;
        // A surrogate pair is measured and copied as one character, so the cut can't leave half of
        // it behind.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) len = 2;
        const QString ch = text.mid(i, len);
        const int b = Gbk::byteLength(ch);
        // Stops at the first character that does not fit, even if a narrower one follows. With
        // size 5, "ab统一" takes 1+1+2 bytes; the last character would make 6, so "ab统" stays.
        if (bytes + b > size) break;
        out += ch;
        bytes += b;
        // The loop's own ++i steps over one unit; this adds the second unit of a pair.
        i += len - 1;
    }
    return out;
}

// Control characters are no text: a NUL some programs put after the text, or one inside a cell.
// Tabs and line breaks stay, they lay out the cells.
bool isControl(QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\r') return false;
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

}  // namespace

MemTable::MemTable(QObject* parent) : QAbstractTableModel(parent) {}

// Rows that exist already get a null for the new field, which keeps their slots in step with
// fields_. Returns the index of the new field.
int MemTable::addField(const QString& name, QMetaType::Type type, int size) {
    beginResetModel();
    fields_.append({name, type, size, {}});
    for (auto& r : rows_) r.append(QVariant());
    endResetModel();
    return int(fields_.size()) - 1;
}

// The null put into each row is a placeholder: value() calls the function instead of reading it.
// Without the slot, fields added later would sit at the wrong index.
int MemTable::addCalcField(const QString& name, QMetaType::Type type, Calc calc) {
    beginResetModel();
    fields_.append({name, type, 0, std::move(calc)});
    for (auto& r : rows_) r.append(QVariant());
    endResetModel();
    return int(fields_.size()) - 1;
}

// An unknown field is ignored, which also covers the -1 that the overload by name may pass on.
// Values already stored are not checked again.
void MemTable::setRange(int field, NumberInput::Range range) {
    if (field >= 0 && field < fields_.size()) fields_[field].range = range;
}

// With duplicate names the first field wins; a later one can be reached by index alone.
int MemTable::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList MemTable::fieldNames() const {
    QStringList names;
    for (const auto& f : fields_) names << f.name;
    return names;
}

// The new row gets its full number of slots before endInsertRows, because views may read it as
// soon as that signal is out.
int MemTable::append() {
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    QVariantList r;
    r.reserve(fields_.size());
    for (int i = 0; i < fields_.size(); ++i) r.append(QVariant());
    rows_.append(r);
    endInsertRows();
    return row;
}

int MemTable::appendByFieldName(const QVariantMap& row, QStringList* refused) {
    const int r = append();
    for (auto it = row.begin(); it != row.end(); ++it) {
        const int f = fieldIndex(it.key());
        // setValue stands before the test of refused, so values are stored whether or not the
        // caller wants the list. Calculated fields are passed over without being reported.
        if (f >= 0 && !fields_[f].calc && !setValue(r, f, it.value()) && refused) *refused << fields_[f].name;
    }
    // Posted once, after the last value, so that the hook sees the whole row and not a half-filled
    // one.
    post(r);
    return r;
}

// An index out of bounds gives an invalid QVariant, so the -1 of an unknown name needs no check by
// the caller. A calculated field is worked out anew on each read; its function may read other
// fields of the table, but reading its own would recurse without end.
QVariant MemTable::value(int row, int field) const {
    if (row < 0 || row >= rows_.size() || field < 0 || field >= fields_.size()) return {};
    if (fields_[field].calc) return fields_[field].calc(*this, row);
    return rows_[row][field];
}

QVariant MemTable::value(int row, const QString& field) const { return value(row, fieldIndex(field)); }

// Null input succeeds as null, which is how a cell is emptied. In the switch a return is a
// success, while a break leads to ok=false at the end. ok is written unchecked and must not be
// null.
QVariant MemTable::convert(const QVariant& value, QMetaType::Type type, bool* ok) {
    *ok = true;
    if (!value.isValid() || value.isNull()) return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    // The trimmed copy serves the other types; a text field keeps its spaces. For input that is
    // not text the copy is empty, so it matches none of the date patterns below.
    const QString text = isText ? value.toString().trimmed() : QString();
    if (isText && text.isEmpty() && type != QMetaType::QString) return QVariant();
    // Typed text goes through the shop's number forms ("1,200", "￥5"); other values convert as they are.
    auto number = [&](double* d) {
        const NumberInput::Reading r = NumberInput::parse(value, NumberInput::kFinite);
        *d = r.value;
        return r.ok();
    };
    switch (type) {
    case QMetaType::QString:
        if (value.typeId() == QMetaType::QDate) return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = 0;
        if (!number(&d)) break;
        return d;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        // Whole numbers go straight, not through a double: 64-bit values keep every digit.
        const int from = value.typeId();
        if (from == QMetaType::Int || from == QMetaType::LongLong || from == QMetaType::Short ||
            from == QMetaType::UInt || from == QMetaType::UShort) {
            const qlonglong n = value.toLongLong();
            // An Int field stores an int and the other whole-number types store a qlonglong, so 7
            // in a Short field is held as a 64-bit 7.
            if (type == QMetaType::Int && (n < INT_MIN || n > INT_MAX)) break;
            return type == QMetaType::Int ? QVariant(int(n)) : QVariant(n);
        }
        if (isText) {
            bool whole = false;
            // Plain digits are tried first, as "9007199254740993" would lose its last digit in a
            // double. "1,200" fails here and goes on to the number parser below, which gives 1200.
            const qlonglong n = text.toLongLong(&whole);
            if (whole && (type != QMetaType::Int || (n >= INT_MIN && n <= INT_MAX)))
                return type == QMetaType::Int ? QVariant(int(n)) : QVariant(n);
        }
        double d = 0;
        // A fraction is refused, not rounded: 2.5 differs from its floor 2.
        if (!number(&d) || d != std::floor(d)) break;
        // Must come before the casts, since casting a double outside the target's range is
        // undefined. 9.2e18 lies just under the 64-bit limit of about 9.223e18.
        if (std::fabs(d) >= 9.2e18 || (type == QMetaType::Int && std::fabs(d) > INT_MAX)) break;
        return type == QMetaType::Int ? QVariant(int(d)) : QVariant(qlonglong(d));
    }
    case QMetaType::Bool:
        if (isText) {
            if (text == QStringLiteral("是") || text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
                text == QStringLiteral("-1") || text == QStringLiteral("1"))
                return true;
            if (text == QStringLiteral("否") || text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 ||
                text == QStringLiteral("0"))
                return false;
            // Other text, "2" for example, fails instead of counting as false, though the number 2
            // converts to true.
            break;
        }
        // 0.4 becomes 0 as an int; toBool still sees that it is not zero.
        return value.toInt() != 0 || value.toBool();
    case QMetaType::QDate: {
        if (value.typeId() == QMetaType::QDate) return value;
        if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
        // The first pattern that fits wins. "2024-3-5" fails yyyy-MM-dd, which wants two digits,
        // and matches yyyy-M-d. "2024-03-05 14:30:00" matches the last pattern and loses its time.
        for (const char* f : {"yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d", "yyyy.M.d", "yyyy-MM-dd HH:mm:ss"}) {
            const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(f));
            if (dt.isValid()) return dt.date();
            const QDate d = QDate::fromString(text, QString::fromLatin1(f));
            if (d.isValid()) return d;
        }
        break;
    }
    case QMetaType::QDateTime: {
        if (value.typeId() == QMetaType::QDateTime) return value;
        const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid()) return dt;
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) return d.startOfDay();
        break;
    }
    default: {
        // QVariant::convert changes the variant in place, so it works on a copy.
        QVariant v = value;
        if (v.convert(QMetaType(type))) return v;
        break;
    }
    }
    *ok = false;
    return QVariant();
}

// Expects a value that convert has already accepted. Null is returned as it is, because toString
// would turn it into an empty string.
QVariant MemTable::fitted(int field, const QVariant& v) const {
    const Field& f = fields_[field];
    if (f.type == QMetaType::QString && f.size > 0 && !v.isNull()) return cutToBytes(v.toString(), f.size);
    return v;
}

// Tests Double and Float fields; whole-number fields have just the limits set in convert. Null
// passes, so that a number can be cleared.
bool MemTable::inRange(int field, const QVariant& converted) const {
    const Field& f = fields_[field];
    if ((f.type != QMetaType::Double && f.type != QMetaType::Float) || converted.isNull()) return true;
    return NumberInput::parse(converted, f.range).ok();
}

bool MemTable::setValue(int row, int field, const QVariant& value) {
    if (row < 0 || row >= rows_.size() || field < 0 || field >= fields_.size()) return false;
    if (fields_[field].calc) return false;
    bool ok = false;
    const QVariant v = convert(value, fields_[field].type, &ok);
    // A refusal leaves the old value in the cell. The range is tested on the converted value, so
    // typed text and real numbers meet the same limits.
    if (!ok || !inRange(field, v)) return false;
    rows_[row][field] = fitted(field, v);
    rowChanged(row);
    return true;
}

bool MemTable::setValue(int row, const QString& field, const QVariant& value) {
    return setValue(row, fieldIndex(field), value);
}

// Calculated fields are evaluated here through value(). If two fields share the exact name, the
// later one's value replaces the earlier one's in the map.
QVariantMap MemTable::rowMap(int row) const {
    QVariantMap m;
    for (int f = 0; f < fields_.size(); ++f) m.insert(fields_[f].name, value(row, f));
    return m;
}

void MemTable::removeAt(int row) {
    if (row < 0 || row >= rows_.size()) return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

void MemTable::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void MemTable::reset() {
    beginResetModel();
    rows_.clear();
    fields_.clear();
    endResetModel();
}

// While the hook runs, posting_ turns nested posts into no-ops. A hook may therefore call
// appendByFieldName on this table: the row is added, but the hook does not run for it. Without the
// flag such a hook would call itself again and again.
void MemTable::post(int row) {
    if (posting_ || !postHook_ || row < 0 || row >= rows_.size()) return;
    posting_ = true;
    postHook_(*this, row);
    posting_ = false;
    // Tells the views about the row once more, as the hook may have changed it.
    rowChanged(row);
}

// Reports the whole row, not one cell, because calculated fields may depend on the value that
// changed. Without fields there is no last column to name.
void MemTable::rowChanged(int row) {
    if (fields_.isEmpty()) return;
    emit dataChanged(index(row, 0), index(row, int(fields_.size()) - 1));
}

namespace {
// A database server gives unquoted names back in lower case ("id" for ID): the name as the
// statement spells it, so that rows handed on by name keep the names their readers ask for.
QString spelledName(const QSqlQuery& query, const QString& name) {
    // A name with a capital is kept as it is. So is one that equals its own upper case, such as a
    // Chinese name, since it has no letters whose case could be lost.
    if (name != name.toLower() || name == name.toUpper()) return name;
    // The look-arounds demand a whole word, so "id" is not found inside "OrderID". With Unicode
    // properties on, Chinese characters count as word characters too. The first match in the
    // statement decides the spelling.
    const QRegularExpression word(QStringLiteral("(?<![\\w])") + QRegularExpression::escape(name) + QStringLiteral("(?![\\w])"),
                                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = word.match(query.lastQuery());
    if (m.hasMatch()) return m.captured(0);
    // SELECT *: the layout's keys are named ID.
    return name == QLatin1String("id") ? QStringLiteral("ID") : name;
}
}  // namespace

void MemTable::loadQuery(QSqlQuery& query) {
    beginResetModel();
    fields_.clear();
    rows_.clear();
    const QSqlRecord rec = query.record();
    QList<bool> unknown;
    for (int i = 0; i < rec.count(); ++i) {
        auto t = QMetaType::Type(rec.field(i).metaType().id());
        const bool u = t == QMetaType::UnknownType;
        // Int columns are widened, so whole numbers from either type land in 64-bit fields.
        if (t == QMetaType::LongLong || t == QMetaType::Int) t = QMetaType::LongLong;
        fields_.append({spelledName(query, rec.fieldName(i)), u ? QMetaType::QString : t, 0, {}});
        unknown.append(u);
    }
    // Reading goes on from the query's current position: a row the caller has already stepped to
    // with next() is not loaded. Values are stored as the driver returns them, without convert.
    while (query.next()) {
        QVariantList r;
        r.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i) r.append(query.value(i));
        rows_.append(r);
    }
    // Computed columns (sums, expressions) carry no declared type: look at the values.
    for (int i = 0; i < fields_.size(); ++i) {
        if (!unknown[i]) continue;
        bool anyValue = false, allNumbers = true;
        for (const auto& r : rows_) {
            const QVariant& v = r[i];
            if (v.isNull()) continue;
            anyValue = true;
            if (!NumberInput::isNumberType(v.typeId())) {
                allNumbers = false;
                break;
            }
        }
        // A column with nothing but nulls proves nothing and stays text. Just the field's type
        // changes here; the stored values keep theirs.
        if (anyValue && allNumbers) fields_[i].type = QMetaType::Double;
    }
    endResetModel();
}

void MemTable::loadRows(const QStringList& columns, const QList<QVariantList>& rows) {
    beginResetModel();
    fields_.clear();
    rows_ = rows;
    for (int i = 0; i < columns.size(); ++i) {
        bool anyValue = false, allNumbers = true;
        for (const auto& r : rows_) {
            // value(i) gives an invalid QVariant for a row shorter than the columns, where r[i]
            // would run past its end.
            const QVariant v = r.value(i);
            if (v.isNull()) continue;
            anyValue = true;
            if (!NumberInput::isNumberType(v.typeId())) {
                allNumbers = false;
                break;
            }
        }
        fields_.append({columns.at(i), anyValue && allNumbers ? QMetaType::Double : QMetaType::QString, 0, {}});
    }
    // Short rows are filled with nulls, because value() checks the field index against fields_ and
    // not against the row's own length.
    for (auto& r : rows_)
        while (r.size() < columns.size()) r.append(QVariant());
    endResetModel();
}

namespace {

// Characters a shop's spreadsheet holds: ASCII, Latin-1 signs and letters, CJK with its punctuation,
// full-width forms. Two-byte GBK read as UTF-8 turns into Greek, Cyrillic and other scripts instead.
bool plausible(const QString& text) {
    // One character outside the ranges rejects the whole text. Empty text passes, and U+FFFD, the
    // mark of a failed decoding, does not.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u >= 0x2000 && u <= 0x206F) || (u >= 0x2100 && u <= 0x22FF) ||
            (u >= 0x2460 && u <= 0x27BF) || (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
            (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate())
            continue;
        return false;
    }
    return true;
}

}  // namespace

QString MemTable::withoutControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isControl(c)) out += c;
    return out;
}

QString MemTable::decodeClipboard(const QByteArray& bytes) {
    // NULs (some programs put one, or more, after the text) and other control characters are no
    // text: they go once the block is decoded.
    // One decision for the whole block: UTF-8 when the bytes are UTF-8 and read as a shop's text;
    // else code page 936 when that reads as one ("统一" in GBK is also valid UTF-8, as "ͳһ").
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    const bool utf8Valid = !utf8.hasError();
    if (utf8Valid && plausible(asUtf8)) return withoutControls(asUtf8);
    const QString asGbk = Gbk::decode(bytes);
    // Bytes that are not UTF-8 end up as GBK however they read. If neither reading is plausible,
    // valid UTF-8 is kept by the last return.
    if (!utf8Valid || (!asGbk.contains(QChar(QChar::ReplacementCharacter)) && plausible(asGbk))) return withoutControls(asGbk);
    return withoutControls(asUtf8);
}

// A charset that is recognised is taken at its word, without the plausibility test. An empty or
// unknown name falls back to the guess of the other overload.
QString MemTable::decodeClipboard(const QByteArray& raw, const QString& charset) {
    const QString cs = charset.trimmed().toLower();
    if (cs.isEmpty()) return decodeClipboard(raw);
    QString text;
    // QStringConverter's own encodings are the UTF forms, Latin-1 and the system's, so the GBK
    // names are handled before it is asked.
    if (cs == u"gbk" || cs == u"gb2312" || cs == u"gb18030" || cs == u"cp936" || cs == u"windows-936") {
        text = Gbk::decode(raw);
    } else if (auto enc = QStringConverter::encodingForName(cs.toLatin1().constData())) {
        QStringDecoder d(*enc, QStringDecoder::Flag::Stateless);
        text = d.decode(raw);
    } else {
        return decodeClipboard(raw);
    }
    return withoutControls(text);
}

// Walks the text once, collecting a cell, then a row, then the list. The text a, tab, "x, tab, y",
// line break gives one row of two cells, the second holding a tab. Rows may differ in length.
QList<QStringList> MemTable::splitTabText(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool cellStarted = false;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A quote opens a quoted cell just at its start; in 5" pipe it is an ordinary character.
        if (!cellStarted && c == QLatin1Char('"')) {
            // Quoted cell: the spreadsheet quotes cells holding tabs, line breaks or quotes.
            int j = i + 1;
            QString q;
            bool closed = false;
            while (j < n) {
                if (text.at(j) == QLatin1Char('"')) {
                    // Two quotes in a row stand for one quote inside the cell.
                    if (j + 1 < n && text.at(j + 1) == QLatin1Char('"')) {
                        q += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                q += text.at(j++);
            }
            // The closing quote must be followed by a tab, a line break or the end. Otherwise, as
            // in "A" grade, or when no closing quote is found, the quotes are kept as plain text.
            const bool atCellEnd = closed && (j + 1 >= n || text.at(j + 1) == QLatin1Char('\t') ||
                                              text.at(j + 1) == QLatin1Char('\n') || text.at(j + 1) == QLatin1Char('\r'));
            if (atCellEnd) {
                cell = q;
                // Marks even an empty quoted cell as begun, so that one at the very end of the
                // text is still added after the loop.
                cellStarted = true;
                // Goes to the closing quote; the loop's ++i then reaches the separator, which
                // stores the cell.
                i = j;
                continue;
            }
        }
        if (c == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            cellStarted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR and LF together are one line break; counted singly they would add an empty row.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            cellStarted = false;
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // Takes in a last row without a line break. After a final line break both tests fail, so no
    // empty row follows; a final tab does leave an empty last cell.
    if (cellStarted || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

MemTable::PasteResult MemTable::pasteText(const QString& fullText, int startRow, const QStringList& fields,
                                          const QStringList& captions) {
    PasteResult res;
    const QString text = withoutControls(fullText);
    if (readOnly_) {
        res.error = QStringLiteral("只读状态无法粘贴。");
        return res;
    }
    QList<int> idx;
    // All names are looked up first, so an unknown one stops the paste before any cell is read.
    for (const auto& name : fields) {
        const int f = fieldIndex(name);
        if (f < 0) {
            res.error = QStringLiteral("表格中没有“%1”列。").arg(name);
            return res;
        }
        idx << f;
    }
    // Blank lines at the end are dropped. One in the middle stays as a row with a single empty
    // cell, so the lines after it keep their places.
    QList<QStringList> lines = splitTabText(text);
    while (!lines.isEmpty() && lines.last().join(QString()).trimmed().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) {
        res.error = QStringLiteral("剪贴板中没有可以粘贴的数据。");
        return res;
    }
    // A start outside the table means appending at the end.
    if (startRow < 0 || startRow > rows_.size()) startRow = int(rows_.size());

    // Check every cell before anything is written: a paste lands whole or not at all.
    QList<QList<QPair<int, QVariant>>> converted;
    for (int r = 0; r < lines.size(); ++r) {
        // Blank cells beyond the last field are dropped: four cells for three fields pass if the
        // fourth is blank, and fail otherwise.
        QStringList cells = lines[r];
        while (cells.size() > idx.size() && cells.last().trimmed().isEmpty()) cells.removeLast();
        if (cells.size() > idx.size()) {
            res.error = QStringLiteral("第%1行有%2列数据，从当前列起只有%3列可以粘贴，请先对应好表格的列。")
                            .arg(r + 1)
                            .arg(cells.size())
                            .arg(idx.size());
            return res;
        }
        QList<QPair<int, QVariant>> values;
        for (int c = 0; c < cells.size(); ++c) {
            const Field& f = fields_[idx[c]];
            // The cell is skipped but has used up its place, so the cells after it still meet
            // their own fields.
            if (f.calc) continue;
            bool ok = false;
            const QVariant v = convert(cells[c], f.type, &ok);
            if (ok && !inRange(idx[c], v)) {
                // Rows and columns are counted from 1 in the messages, relative to the pasted
                // block and not to the table.
                res.error = QStringLiteral("第%1行第%2列（%3）%4").arg(r + 1).arg(c + 1)
                                .arg(captions.value(c).isEmpty() ? f.name : captions.value(c))
                                .arg(NumberInput::outOfRangeText(f.range));
                return res;
            }
            if (!ok) {
                const bool number = NumberInput::isNumberType(f.type);
                res.error = QStringLiteral("第%1行第%2列（%3）%4：%5")
                                .arg(r + 1)
                                .arg(c + 1)
                                .arg(captions.value(c).isEmpty() ? f.name : captions.value(c))
                                .arg(number ? QStringLiteral("不是数字")
                                            : f.type == QMetaType::QDate ? QStringLiteral("不是日期")
                                                                          : QStringLiteral("格式不对"))
                                .arg(cells[c]);
                return res;
            }
            values.append({idx[c], fitted(idx[c], v)});
        }
        converted.append(values);
    }
    // With five rows, startRow 3 and four lines, rows 3 and 4 are overwritten and two are
    // appended. A line with fewer cells than fields leaves the remaining fields of an overwritten
    // row as they were.
    for (int r = 0; r < converted.size(); ++r) {
        int row = startRow + r;
        if (row >= rows_.size()) {
            row = append();
            ++res.appended;
        } else {
            ++res.written;
        }
        // Written directly, since the values are already converted, checked and cut; setValue
        // would repeat that and signal for each cell.
        for (const auto& [f, v] : converted[r]) rows_[row][f] = v;
        rowChanged(row);
        // The hook runs after each row, at a time when the later lines are not yet in the table.
        post(row);
    }
    res.ok = true;
    return res;
}

// A valid parent asks for the children of a cell, and a flat table has none.
int MemTable::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int MemTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

// Display and edit roles give the same value, so an editor opens with what the cell holds.
QVariant MemTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return value(index.row(), index.column());
    return {};
}

// The path of an edit in a view: unlike setValue it also posts the row, but not when the value was
// refused. Read-only is tested here and in pasteText; setValue called from code still writes.
bool MemTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || readOnly_) return false;
    if (!setValue(index.row(), index.column(), value)) return false;
    post(index.row());
    return true;
}

QVariant MemTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) && section >= 0 &&
        section < fields_.size())
        return fields_[section].name;
    // Row numbers are shown from 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return {};
}

Qt::ItemFlags MemTable::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Calculated fields are never offered for editing, in line with setValue, which refuses them.
    if (!readOnly_ && !fields_[index.column()].calc) f |= Qt::ItemIsEditable;
    return f;
}
