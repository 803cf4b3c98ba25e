// Reading templates and formatting values.
#include <QDate>
#include <QDateTime>
#include <QXmlStreamReader>
#include <cmath>

#include "platform/numberformat.h"
#include "platform/ui/report.h"

namespace Report {

// The pointer refers to an element of bands, so it must not be kept across changes to that list.
const Band* Template::band(BandKind kind) const {
    for (const Band& b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

namespace {

// Millimetres, short side first; readPage compares short with short and long with long.
constexpr QSizeF kA0{841, 1189};

// Carries the message from Reader::fail up to parseTemplate, which catches it and turns it into
// the error string.
struct ParseError {
    QString text;
};

// Walks the XML once, forwards only. Attributes belong to the current start tag, so they must be
// read before the stream moves on, and an element must be consumed up to its end tag before
// nextChild is called again; otherwise its children would be taken for siblings. Any problem
// leaves through fail as a ParseError.
class Reader {
public:
    explicit Reader(const QByteArray& xml) : x_(xml) {}

    Template read() {
        Template t;
        if (!nextElement() || x_.name() != u"report") fail(QStringLiteral("缺少 <report> 元素"));
        t.name = attr(u"name");
        if (!attr(u"dataset").isEmpty()) t.dataset = attr(u"dataset");
        t.font.family = QStringLiteral("Noto Sans CJK SC");
        // Children are handled in document order and a band copies the template font as it stands,
        // so a font element affects only the bands that come after it.
        while (nextChild()) {
            const QStringView n = x_.name();
            if (n == u"page") {
                readPage(t);
                // readPage looks at attributes only, so the element still has to be consumed here.
                x_.skipCurrentElement();
            } else if (n == u"font") {
                readFont(t.font);
                x_.skipCurrentElement();
            } else if (n == u"band") {
                readBand(t);
            } else {
                fail(QStringLiteral("不认识的元素 <%1>").arg(n.toString()));
            }
        }
        if (x_.hasError()) fail(x_.errorString());
        return t;
    }

    // Never returns, which lets the value readers end in a call to it. The line reported is where
    // the stream stands at that moment, not necessarily where the element began.
    [[noreturn]] void fail(const QString& what) {
        throw ParseError{QStringLiteral("第%1行：%2").arg(x_.lineNumber()).arg(what)};
    }

private:
    bool nextElement() {
        while (!x_.atEnd()) {
            x_.readNext();
            if (x_.isStartElement()) return true;
        }
        if (x_.hasError()) fail(x_.errorString());
        return false;
    }
    // The next child of the current element; false at its end.
    bool nextChild() {
        // A false result means either the end of the parent or broken XML; the error check tells
        // them apart, so a truncated file is not taken for a complete one.
        if (!x_.readNextStartElement()) {
            if (x_.hasError()) fail(x_.errorString());
            return false;
        }
        return true;
    }

    // A missing and an empty attribute both give an empty string here; has() is what tells them
    // apart.
    QString attr(QStringView name) const { return x_.attributes().value(name.toString()).toString().trimmed(); }
    bool has(QStringView name) const { return x_.attributes().hasAttribute(name.toString()); }

    // The fallback is returned without a range check, which readBand uses to detect a missing
    // height. An attribute that is present must parse, so an empty one fails. The default minimum
    // of 0 refuses negative sizes.
    double number(QStringView name, double fallback, double min = 0, double max = 5000) {
        if (!has(name)) return fallback;
        bool ok = false;
        double v = attr(name).toDouble(&ok);
        // NaN compares false with both limits and would slip through the range test, hence the
        // separate finiteness check.
        if (!ok || !std::isfinite(v) || v < min || v > max)
            fail(QStringLiteral("%1=\"%2\" 不是有效的数值").arg(name.toString(), attr(name)));
        return v;
    }
    bool flag(QStringView name, bool fallback) {
        if (!has(name)) return fallback;
        const QString v = attr(name).toLower();
        if (v == u"true" || v == u"yes" || v == u"1" || v == u"是") return true;
        if (v == u"false" || v == u"no" || v == u"0" || v == u"否") return false;
        fail(QStringLiteral("%1=\"%2\" 应为 yes 或 no").arg(name.toString(), attr(name)));
    }
    // The validity check covers only a colour that was written down. An absent fill therefore
    // comes back as the invalid QColor() passed in by the caller.
    QColor color(QStringView name, const QColor& fallback) {
        if (!has(name)) return fallback;
        QColor c = QColor::fromString(attr(name));
        if (!c.isValid()) fail(QStringLiteral("%1=\"%2\" 不是有效的颜色").arg(name.toString(), attr(name)));
        return c;
    }

    // The values already in f serve as fallbacks, so an attribute that is not given is inherited:
    // size="12" alone changes the size and keeps family, bold and the rest.
    void readFont(Font& f) {
        if (has(u"family")) f.family = attr(u"family");
        f.size = number(u"size", f.size, 1, 200);
        f.bold = flag(u"bold", f.bold);
        f.italic = flag(u"italic", f.italic);
        f.underline = flag(u"underline", f.underline);
    }

    void readPage(Template& t) {
        const QString paper = attr(u"paper").toUpper();
        if (!paper.isEmpty()) {
            static const QList<std::pair<QString, QSizeF>> sizes = {
                {QStringLiteral("A3"), {297, 420}}, {QStringLiteral("A4"), {210, 297}},
                {QStringLiteral("A5"), {148, 210}}, {QStringLiteral("A6"), {105, 148}},
                {QStringLiteral("B5"), {176, 250}}, {QStringLiteral("LETTER"), {215.9, 279.4}}};
            bool found = false;
            for (const auto& [name, size] : sizes)
                if (name == paper) {
                    t.pageSize = size;
                    found = true;
                }
            if (!found) fail(QStringLiteral("不认识的纸张 \"%1\"").arg(attr(u"paper")));
        }
        // Explicit sizes override the named paper one side at a time: paper="A4" with height="100"
        // gives 210 x 100.
        t.pageSize.setWidth(number(u"width", t.pageSize.width(), 20, 5000));
        t.pageSize.setHeight(number(u"height", t.pageSize.height(), 20, 5000));
        // Nothing prints on paper beyond A0, and a picture of such a page would take gigabytes.
        const double shortSide = std::min(t.pageSize.width(), t.pageSize.height());
        const double longSide = std::max(t.pageSize.width(), t.pageSize.height());
        // Sorting the sides first makes the limit independent of orientation: 1189 x 841 passes,
        // while 900 x 900 fails because its short side exceeds 841.
        if (shortSide > kA0.width() || longSide > kA0.height())
            fail(QStringLiteral("纸张 %1×%2 毫米超过了最大的 A0（841×1189 毫米）")
                     .arg(t.pageSize.width())
                     .arg(t.pageSize.height()));
        const QString o = attr(u"orientation").toLower();
        if (o == u"landscape") {
            // Swaps the sides only if the page is taller than wide, so a size already given as 297
            // x 210 is not turned back.
            if (t.pageSize.width() < t.pageSize.height()) t.pageSize.transpose();
        } else if (!o.isEmpty() && o != u"portrait") {
            fail(QStringLiteral("orientation 应为 portrait 或 landscape"));
        }
        // margin is the default for the four sides: margin="15" left="20" gives 20 on the left and
        // 15 elsewhere.
        double m = number(u"margin", 10, 0, 200);
        t.margins = QMarginsF(number(u"left", m, 0, 200), number(u"top", m, 0, 200), number(u"right", m, 0, 200),
                              number(u"bottom", m, 0, 200));
        // Tested after the orientation is applied, because the margins refer to the final page.
        // More than 5 mm must remain each way, so on portrait A4 left and right together must stay
        // below 205.
        if (t.margins.left() + t.margins.right() >= t.pageSize.width() - 5 ||
            t.margins.top() + t.margins.bottom() >= t.pageSize.height() - 5)
            fail(QStringLiteral("页边距超出了纸张"));
    }

    void readBand(Template& t) {
        static const QList<std::pair<QString, BandKind>> kinds = {
            {QStringLiteral("title"), BandKind::Title},       {QStringLiteral("header"), BandKind::PageHeader},
            {QStringLiteral("data"), BandKind::Data},         {QStringLiteral("footer"), BandKind::PageFooter},
            {QStringLiteral("summary"), BandKind::Summary}};
        Band b;
        const QString type = attr(u"type").toLower();
        bool found = false;
        for (const auto& [name, kind] : kinds)
            if (name == type) {
                b.kind = kind;
                found = true;
            }
        if (!found) fail(QStringLiteral("不认识的区域类型 \"%1\"（应为 title、header、data、footer、summary）").arg(type));
        // Template::band returns the first match, so a second band of the same kind could not be
        // reached through it. The new band is appended at the end of this function and cannot find
        // itself here.
        if (t.band(b.kind)) fail(QStringLiteral("区域 \"%1\" 出现了两次").arg(type));
        // -1 lies outside the allowed range and so can only mean that the attribute is missing;
        // height="0" is accepted.
        b.height = number(u"height", -1, 0, 5000);
        if (b.height < 0) fail(QStringLiteral("区域缺少 height"));
        const Font bandFont = t.font;
        while (nextChild()) b.objects.push_back(readObject(bandFont));
        t.bands.push_back(std::move(b));
    }

    // Positions may be negative, down to -1000, but width and height may not.
    QRectF box() {
        return QRectF(number(u"left", 0, -1000, 5000), number(u"top", 0, -1000, 5000), number(u"width", 0),
                      number(u"height", 0));
    }

    // Each branch reads its attributes first and then consumes the element, either with
    // readElementText or with skipCurrentElement, so readBand can go straight on to the next
    // child.
    Object readObject(const Font& defaultFont) {
        Object o;
        o.font = defaultFont;
        const QStringView n = x_.name();
        if (n == u"text") {
            o.kind = ObjectKind::Text;
            o.rect = box();
            readFont(o.font);
            // On a text element the font attribute names the family and wins over family, which
            // readFont has just applied.
            if (has(u"font")) o.font.family = attr(u"font");
            Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
            const QString a = attr(u"align").toLower();
            if (a == u"center") h = Qt::AlignHCenter;
            else if (a == u"right") h = Qt::AlignRight;
            else if (!a.isEmpty() && a != u"left") fail(QStringLiteral("align 应为 left、center 或 right"));
            const QString va = attr(u"valign").toLower();
            if (va == u"top") v = Qt::AlignTop;
            else if (va == u"bottom") v = Qt::AlignBottom;
            else if (!va.isEmpty() && va != u"middle" && va != u"center") fail(QStringLiteral("valign 应为 top、middle 或 bottom"));
            o.align = h | v;
            o.wrap = flag(u"wrap", true);
            o.format = attr(u"format");
            o.color = color(u"color", Qt::black);
            o.fill = color(u"fill", QColor());
            o.penWidth = number(u"framewidth", 0.2, 0, 10);
            const QString fr = attr(u"frame").toLower();
            // The sides are combined as flags, so "left, top" sets both; "none" adds nothing and
            // does not clear sides named beside it.
            for (const QString& side : fr.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString s = side.trimmed();
                if (s == u"all") o.frame |= FrameAll;
                else if (s == u"left") o.frame |= FrameLeft;
                else if (s == u"top") o.frame |= FrameTop;
                else if (s == u"right") o.frame |= FrameRight;
                else if (s == u"bottom") o.frame |= FrameBottom;
                else if (s != u"none") fail(QStringLiteral("frame 应为 all、none 或 left,top,right,bottom"));
            }
            // Taken as it stands, spaces included, unlike the barcode text below. A nested element
            // raises a reader error, which the check at the end of this function reports.
            o.text = x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        } else if (n == u"line") {
            o.kind = ObjectKind::Line;
            o.line = QLineF(number(u"x1", 0, -1000, 5000), number(u"y1", 0, -1000, 5000), number(u"x2", 0, -1000, 5000),
                            number(u"y2", 0, -1000, 5000));
            // On a line, width is the pen thickness. A rect needs width for its box and so uses
            // linewidth instead.
            o.penWidth = number(u"width", 0.2, 0, 10);
            o.color = color(u"color", Qt::black);
            x_.skipCurrentElement();
        } else if (n == u"rect") {
            o.kind = ObjectKind::Rect;
            o.rect = box();
            o.penWidth = number(u"linewidth", 0.2, 0, 10);
            o.color = color(u"color", Qt::black);
            o.fill = color(u"fill", QColor());
            x_.skipCurrentElement();
        } else if (n == u"picture") {
            o.kind = ObjectKind::Picture;
            o.rect = box();
            // text holds the file name and imageData the embedded picture; a template may give
            // either or both.
            o.text = attr(u"file");
            const QString data = x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
            if (!data.isEmpty()) {
                // fromBase64 skips characters outside the base64 alphabet, so line breaks in the
                // data do no harm; failure shows as an empty result.
                o.imageData = QByteArray::fromBase64(data.toLatin1());
                if (o.imageData.isEmpty()) fail(QStringLiteral("图片内容不是 base64"));
            }
        } else if (n == u"barcode") {
            o.kind = ObjectKind::Barcode;
            o.rect = box();
            const QString type = attr(u"type").toLower();
            if (type == u"ean13") o.barcode = BarcodeType::Ean13;
            else if (type == u"code128" || type.isEmpty()) o.barcode = BarcodeType::Code128;
            else fail(QStringLiteral("条码类型应为 ean13 或 code128"));
            o.showText = flag(u"showtext", true);
            // Replaces the inherited size before readFont runs, so a barcode caption is 8 unless
            // the element gives its own size.
            o.font.size = 8;
            readFont(o.font);
            o.text = x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
        } else {
            fail(QStringLiteral("不认识的元素 <%1>").arg(n.toString()));
        }
        // readElementText and skipCurrentElement do not throw; they leave the error in the reader,
        // and it is picked up here.
        if (x_.hasError()) fail(x_.errorString());
        return o;
    }

    QXmlStreamReader x_;
};

// The core runs from the first to the last 0 or # and everything around it is kept literally. In
// "￥#,##0.00元" the core is "#,##0.00": grouping on, two fixed decimals, none optional. "0.##"
// gives no fixed and two optional ones. An empty result tells formatValue to fall back to plain.
QString formatNumber(double v, const QString& pattern) {
    // prefix, then the digits pattern, then suffix ("￥#,##0.00元")
    qsizetype start = -1, end = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (c == u'0' || c == u'#') {
            if (start < 0) start = i;
            end = i;
        }
    }
    if (start < 0) return QString();
    // a comma or point right after the last digit belongs to the suffix
    const QString prefix = pattern.left(start);
    const QString core = pattern.mid(start, end - start + 1);
    const QString suffix = pattern.mid(end + 1);
    const bool group = core.contains(u',');
    const qsizetype dot = core.indexOf(u'.');
    int fixed = 0, optional = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < core.size(); ++i) {
            if (core[i] == u'0') ++fixed;
            else if (core[i] == u'#') ++optional;
        }
    const QString s = NumberFormat::format(v, fixed, optional, group);
    if (s.isEmpty()) return QString();
    return prefix + s + suffix;
}

// Text is tried against the formats in turn, and a format must match the whole string, so a value
// with minutes but no seconds fails the first and matches the second. A date without a time
// becomes midnight.
std::optional<QDateTime> asDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "yyyy/M/d"}) {
        QDateTime t = QDateTime::fromString(s, QString::fromLatin1(f));
        if (t.isValid()) return t;
    }
    return std::nullopt;
}

QString plain(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        return NumberFormat::trimmed(v.toDouble(), 4);
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return v.toString();
    }
}

}  // namespace

// On failure the result is empty and error, if given, receives the message with its line number;
// on success error is not touched.
std::optional<Template> parseTemplate(const QByteArray& xml, QString* error) {
    try {
        Reader r(xml);
        return r.read();
    } catch (const ParseError& e) {
        if (error) *error = e.text;
        return std::nullopt;
    }
}

QString formatValue(const QVariant& value, const QString& format) {
    // A missing value prints as nothing, whatever the format; without this a null number could
    // come out as 0.
    if (!value.isValid() || value.isNull()) return QString();
    if (format.isEmpty()) return plain(value);
    // What follows the five characters of "date:" is a QDateTime pattern. A value that cannot be
    // read as a date is shown plainly.
    if (format.startsWith(u"date:")) {
        auto t = asDateTime(value);
        return t ? t->toString(format.mid(5)) : plain(value);
    }
    // numbers: a value that is not one (a text such as "有预存") is shown as it is
    bool ok = false;
    double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    // A bool converts to 1 or 0 without complaint, so it is sent to plain explicitly to print as 是
    // or 否 even when a number format is set.
    if (!ok || !std::isfinite(d) || value.typeId() == QMetaType::Bool) return plain(value);
    QString out = formatNumber(d, format);
    return out.isEmpty() ? plain(value) : out;
}

}  // namespace Report
