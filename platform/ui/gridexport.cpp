/*
 * Turns a grid's contents into the bytes of a worksheet, text, CSV, HTML or RTF file and saves
 * them under the name the user picks. ExportGrid runs the dialog, settles type and extension, then
 * hands the grid's contents to write, which picks the builder for the type and puts its bytes on
 * disk. The builders here work from the display texts in GridContents and touch neither grid nor
 * disk. Text and CSV share one list of rows, while HTML and RTF walk the columns themselves.
 * Failures come back as message strings, which ExportGrid shows.
 */
#include "platform/ui/gridexport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

#include "platform/gbk.h"
#include "platform/msg.h"

namespace {

QString cellText(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // CRLF goes before the single characters, so "a\r\nb" gets one space and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

QString htmlEscape(const QString& s) { return s.toHtmlEscaped(); }

QString rtfEscape(const QString& s) {
    QString out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            // The space ends the control word and is not printed. A CRLF in a cell comes out as a
            // space followed by the line break.
            out += QStringLiteral("\\line ");
        } else if (u == '\r' || u == '\t') {
            out += QLatin1Char(' ');
        } else if (u < 0x80) {
            out += c;
        } else {
            // The number is a signed 16-bit one, so code units from 0x8000 up turn negative:
            // U+FF0C is 65292 and is written as -244. The "?" is the fallback for readers without
            // Unicode. A character beyond 16 bits goes out as its two surrogates.
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return out;
}

// Text rows as they go to text-like files: titles, rows, footer.
QList<QStringList> textRows(const GridContents& gc) {
    QList<QStringList> rows;
    QStringList titles;
    for (const auto& c : gc.columns) titles << c.title;
    rows << titles;
    for (const auto& r : gc.texts) rows << r;
    if (gc.hasFooter) rows << gc.footerTexts;
    return rows;
}

}  // namespace

namespace GridExport {

// ExportGrid splits this at ";;" and finds the chosen entry by its exact text, so a new type needs
// its entry at the place its Kind number gives.
QString dialogFilter() {
    return QStringLiteral("Excel表格(*.xls);;文本文件(*.txt);;CSV文件(*.csv);;网页文件(*.htm);;RTF文档(*.rtf)");
}

QString extension(Kind kind) {
    switch (kind) {
    case Kind::Xls: return QStringLiteral("xls");
    case Kind::Txt: return QStringLiteral("txt");
    case Kind::Csv: return QStringLiteral("csv");
    case Kind::Htm: return QStringLiteral("htm");
    case Kind::Rtf: return QStringLiteral("rtf");
    }
    return {};
}

QByteArray txt(const GridContents& gc) {
    QStringList lines;
    for (const auto& r : textRows(gc)) {
        QStringList cells;
        for (const auto& c : r) cells << cellText(c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return Gbk::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QByteArray csv(const GridContents& gc) {
    QStringList lines;
    for (const auto& r : textRows(gc)) {
        QStringList cells;
        for (QString c : r) {
            // Outer blanks are quoted too, since some readers trim bare cells. Inner quotes are
            // doubled before the outer pair is added: 5" pipe, red becomes "5"" pipe, red".
            if (c.contains(QLatin1Char(',')) || c.contains(QLatin1Char('"')) || c.contains(QLatin1Char('\n')) ||
                c.contains(QLatin1Char('\r')) || c != c.trimmed()) {
                c.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                c = QLatin1Char('"') + c + QLatin1Char('"');
            }
            cells << c;
        }
        lines << cells.join(QLatin1Char(','));
    }
    return Gbk::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QByteArray htm(const GridContents& gc, const QString& title) {
    QString h;
    h += QStringLiteral("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
    h += QStringLiteral("<title>%1</title>\r\n</head>\r\n<body>\r\n").arg(htmlEscape(title));
    h += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<thead>\r\n<tr>");
    for (const auto& c : gc.columns) h += QStringLiteral("<th>%1</th>").arg(htmlEscape(c.title));
    h += QStringLiteral("</tr>\r\n</thead>\r\n<tbody>\r\n");
    // Walks the columns, not the texts, so a row with too few texts still gets a cell under each
    // title.
    auto row = [&](const QStringList& texts, bool bold) {
        h += QStringLiteral("<tr>");
        for (int c = 0; c < gc.columns.size(); ++c) {
            const QString align = gc.columns[c].numeric ? QStringLiteral(" align=\"right\"") : QString();
            QString t = htmlEscape(texts.value(c));
            // Must come after the escaping, which would turn the "&" of the entity into text.
            if (t.isEmpty()) t = QStringLiteral("&nbsp;");
            if (bold) t = QStringLiteral("<b>") + t + QStringLiteral("</b>");
            h += QStringLiteral("<td%1>%2</td>").arg(align, t);
        }
        h += QStringLiteral("</tr>\r\n");
    };
    for (const auto& r : gc.texts) row(r, false);
    h += QStringLiteral("</tbody>\r\n");
    if (gc.hasFooter) {
        h += QStringLiteral("<tfoot>\r\n");
        row(gc.footerTexts, true);
        h += QStringLiteral("</tfoot>\r\n");
    }
    h += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    return h.toUtf8();
}

QByteArray rtf(const GridContents& gc) {
    QString r = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\u23435?\\u20307?;}}\r\n");
    r += QStringLiteral("\\uc1\\f0\\fs18\r\n");
    QList<int> edges;
    int x = 0;
    for (const auto& c : gc.columns) {
        // RTF wants the right edge of a cell, not its width, so the widths add up. At 96 dpi a
        // pixel is 15 twips: widths of 100 and 10 give edges at 1500 and 1800, the second being
        // raised to 20 pixels.
        x += std::max(20, c.width) * 15;  // pixels to twips
        edges << x;
    }
    auto row = [&](const QStringList& texts, bool bold) {
        r += QStringLiteral("\\trowd\\trgaph60");
        for (int e : edges)
            r += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg(e);
        r += QStringLiteral("\r\n");
        for (int c = 0; c < gc.columns.size(); ++c) {
            r += QStringLiteral("\\pard\\intbl");
            // The blank after \qr or \ql ends the control word; without it a cell starting with
            // digits would be read as its parameter. Bold rows, the titles and the footer, stay
            // left-aligned even over numbers.
            r += gc.columns[c].numeric && !bold ? QStringLiteral("\\qr ") : QStringLiteral("\\ql ");
            if (bold) r += QStringLiteral("{\\b ");
            r += rtfEscape(texts.value(c));
            if (bold) r += QStringLiteral("}");
            r += QStringLiteral("\\cell\r\n");
        }
        r += QStringLiteral("\\row\r\n");
    };
    QStringList titles;
    for (const auto& c : gc.columns) titles << c.title;
    row(titles, true);
    for (const auto& t : gc.texts) row(t, false);
    if (gc.hasFooter) row(gc.footerTexts, true);
    r += QStringLiteral("\\pard\\par\r\n}\r\n");
    return r.toLatin1();
}

bool write(const GridContents& gc, Kind kind, const QString& path, const QString& title, QString* error,
           QString* notice) {
    QByteArray bytes;
    if (notice) notice->clear();
    switch (kind) {
    case Kind::Xls: {
        QString e;
        bytes = xls(gc, &e, notice);
        // Empty bytes are how xls reports failure; its reason is in e, which is passed on if the
        // caller wants it.
        if (bytes.isEmpty()) {
            if (error) *error = e;
            return false;
        }
        break;
    }
    case Kind::Txt: bytes = txt(gc); break;
    case Kind::Csv: bytes = csv(gc); break;
    case Kind::Htm: bytes = htm(gc, title); break;
    case Kind::Rtf: bytes = rtf(gc); break;
    }
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and puts it in place at commit. Leaving before that,
    // after a failed open or a short write, keeps a file already under that name as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

}  // namespace GridExport

void ExportGrid(DataGrid& grid, const QString& suggestedName) {
    using namespace GridExport;
    const QStringList filters = dialogFilter().split(QStringLiteral(";;"));
    QString selected;
    QString path = Msg::saveFile(QStringLiteral("另存为"), suggestedName, dialogFilter(), &selected);
    if (path.isEmpty()) return;
    // Kind counts from 1 and list positions from 0: the CSV entry is at 2 and gives 3, Kind::Csv.
    // An unknown or empty filter gives -1, hence 0, and falls back to Xls below.
    int type = int(filters.indexOf(selected)) + 1;
    if (type < 1) type = 1;  // the dialog starts on the first type
    const Kind kind = Kind(type);
    const QString ext = QLatin1Char('.') + extension(kind).toUpper();
    // A name typed without an extension gets the chosen type's, as the dialog adds it.
    if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.'))) path += ext;
    const QString suffix = QFileInfo(path).suffix();
    // Both sides are in upper case, so "list.xls" and "list.XLS" both pass for Xls. A name ending
    // in a dot got no extension above and stops here.
    if (QStringLiteral(".") + suffix.toUpper() != ext || suffix.isEmpty()) return;
    QString error, notice;
    if (!write(grid.contents(), kind, path, suggestedName, &error, &notice)) {
        Msg::error(QStringLiteral("导出失败。\n") + error);
        return;
    }
    if (!notice.isEmpty()) Msg::warn(notice);
    Msg::info(QStringLiteral("导出操作完毕"));
}
