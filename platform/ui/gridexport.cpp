#include "platform/ui/gridexport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "platform/gbk.h"
#include "platform/msg.h"

namespace {

void put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void putDouble(QByteArray& b, double d) {
    quint64 u;
    std::memcpy(&u, &d, 8);
    char c[8];
    qToLittleEndian(u, c);
    b.append(c, 8);
}
void set32(QByteArray& b, int pos, quint32 v) { qToLittleEndian(v, b.data() + pos); }

void record(QByteArray& out, quint16 type, const QByteArray& data) {
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

QByteArray utf16(const QString& s) {
    QByteArray b;
    for (QChar c : s) put16(b, c.unicode());
    return b;
}

// A string of up to 255 characters with a one-byte length (font and sheet names).
QByteArray shortString(const QString& s) {
    QByteArray b;
    b.append(char(s.size()));
    b.append(char(1));
    b.append(utf16(s));
    return b;
}

// A string with a two-byte length (shared strings, number formats).
QByteArray longString(const QString& s) {
    QByteArray b;
    put16(b, quint16(s.size()));
    b.append(char(1));
    b.append(utf16(s));
    return b;
}

QString cellText(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

bool numberCell(const GridContents::Column& col, const QVariant& v, double* out) {
    if (!col.numeric || v.isNull()) return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return false;
    *out = d;
    return true;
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
            out += QStringLiteral("\\line ");
        } else if (u == '\r' || u == '\t') {
            out += QLatin1Char(' ');
        } else if (u < 0x80) {
            out += c;
        } else {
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

QByteArray compoundFile(const QString& streamName, const QByteArray& streamIn) {
    // Sectors of 512 bytes; a stream under 4096 bytes would belong in the mini stream, so it is
    // padded up to that size (after the workbook's last record, where readers stop).
    const quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFat = 0xFFFFFFFD, kDif = 0xFFFFFFFC;
    QByteArray stream = streamIn;
    if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
    const quint32 dataSectors = quint32((stream.size() + 511) / 512);
    const quint32 dirSectors = 1;
    quint32 fatSectors = 1, difSectors = 0;
    for (;;) {
        const quint32 total = dataSectors + dirSectors + fatSectors + difSectors;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDif = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDif == difSectors) break;
        fatSectors = needFat;
        difSectors = needDif;
    }
    const quint32 dirStart = dataSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difStart = fatStart + fatSectors;
    const quint32 total = difStart + difSectors;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));  // class id
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);  // little-endian
    put16(header, 9);       // 512-byte sectors
    put16(header, 6);       // 64-byte mini sectors
    header.append(QByteArray(6, '\0'));
    put32(header, 0);  // directory sectors (version 3: always 0)
    put32(header, fatSectors);
    put32(header, dirStart);
    put32(header, 0);
    put32(header, 4096);
    put32(header, kEnd);  // no mini FAT
    put32(header, 0);
    put32(header, difSectors ? difStart : kEnd);
    put32(header, difSectors);
    for (quint32 i = 0; i < 109; ++i) put32(header, i < fatSectors ? fatStart + i : kFree);

    QByteArray body = stream;
    body.append(QByteArray(int(dataSectors * 512) - stream.size(), '\0'));

    auto dirEntry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        QByteArray n = utf16(name);
        put16(n, 0);
        e.append(n);
        e.append(QByteArray(64 - n.size(), '\0'));
        put16(e, quint16(n.size()));
        e.append(char(type));
        e.append(char(1));  // black
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 8 + 8, '\0'));  // class id, state bits, times
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir;
    dir.append(dirEntry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0));
    dir.append(dirEntry(streamName, 2, 0xFFFFFFFF, 0, quint32(stream.size())));
    QByteArray unused;
    unused.append(QByteArray(64 + 2 + 2, '\0'));
    put32(unused, 0xFFFFFFFF);
    put32(unused, 0xFFFFFFFF);
    put32(unused, 0xFFFFFFFF);
    unused.append(QByteArray(128 - unused.size(), '\0'));
    dir.append(unused);
    dir.append(unused);
    body.append(dir);

    QList<quint32> fat(int(fatSectors * 128), kFree);
    for (quint32 i = 0; i < dataSectors; ++i) fat[int(i)] = i + 1 < dataSectors ? i + 1 : kEnd;
    fat[int(dirStart)] = kEnd;
    for (quint32 i = 0; i < fatSectors; ++i) fat[int(fatStart + i)] = kFat;
    for (quint32 i = 0; i < difSectors; ++i) fat[int(difStart + i)] = kDif;
    for (quint32 v : fat) put32(body, v);

    // FAT sectors past the first 109 are listed in chained DIFAT sectors.
    for (quint32 d = 0; d < difSectors; ++d) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 idx = 109 + d * 127 + k;
            put32(body, idx < fatSectors ? fatStart + idx : kFree);
        }
        put32(body, d + 1 < difSectors ? difStart + d + 1 : kEnd);
    }
    Q_ASSERT(quint32(body.size()) == total * 512);
    return header + body;
}

QByteArray xls(const GridContents& gc, QString* error) {
    const int ncols = int(gc.columns.size());
    const int nrows = 1 + int(gc.texts.size()) + (gc.hasFooter ? 1 : 0);
    if (ncols > 256 || nrows > 65536) {
        if (error)
            *error = QStringLiteral("EXCEL表格最多%1，请导出为文本或CSV文件。")
                         .arg(ncols > 256 ? QStringLiteral("256列") : QStringLiteral("65536行"));
        return {};
    }

    // Number formats: 0 and 2 decimals are built in, others get their own.
    auto formatId = [](int decimals) -> int {
        if (decimals < 0) return 0;
        if (decimals == 0) return 1;
        if (decimals == 2) return 2;
        return 164 + std::min(decimals, 10);
    };
    QMap<QPair<int, int>, int> xfIndex;  // (font, format) -> XF index
    QList<QPair<int, int>> xfs;
    auto xf = [&](bool bold, int decimals) {
        const QPair<int, int> key(bold ? 5 : 0, formatId(decimals));
        auto it = xfIndex.find(key);
        if (it != xfIndex.end()) return *it;
        const int idx = 15 + int(xfs.size());
        xfs.append(key);
        xfIndex.insert(key, idx);
        return idx;
    };
    xf(false, -1);  // 15: the default cell format

    // Shared strings and the sheet's cells.
    QStringList sst;
    QHash<QString, int> sstIndex;
    int sstTotal = 0;
    auto stringId = [&](QString s) {
        if (s.size() > 4000) s.truncate(4000);
        ++sstTotal;
        auto it = sstIndex.find(s);
        if (it != sstIndex.end()) return *it;
        const int i = int(sst.size());
        sst << s;
        sstIndex.insert(s, i);
        return i;
    };
    QByteArray cells;
    auto label = [&](int r, int c, const QString& s, int x) {
        if (s.isEmpty()) return;
        QByteArray d;
        put16(d, quint16(r));
        put16(d, quint16(c));
        put16(d, quint16(x));
        put32(d, quint32(stringId(s)));
        record(cells, 0x00FD, d);
    };
    auto number = [&](int r, int c, double v, int x) {
        QByteArray d;
        put16(d, quint16(r));
        put16(d, quint16(c));
        put16(d, quint16(x));
        putDouble(d, v);
        record(cells, 0x0203, d);
    };
    for (int c = 0; c < ncols; ++c) label(0, c, gc.columns[c].title, xf(true, -1));
    for (int r = 0; r < gc.texts.size(); ++r) {
        for (int c = 0; c < ncols; ++c) {
            double d;
            if (numberCell(gc.columns[c], gc.values[r].value(c), &d))
                number(r + 1, c, d, xf(false, gc.columns[c].decimals));
            else
                label(r + 1, c, gc.texts[r].value(c), xf(false, -1));
        }
    }
    if (gc.hasFooter) {
        const int r = nrows - 1;
        for (int c = 0; c < ncols; ++c) {
            const QVariant v = gc.footerValues.value(c);
            const bool num = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                             v.typeId() == QMetaType::LongLong;
            if (num)
                number(r, c, v.toDouble(), xf(true, gc.columns[c].decimals));
            else
                label(r, c, gc.footerTexts.value(c), xf(true, -1));
        }
    }

    // Workbook globals.
    QByteArray g;
    auto bof = [](QByteArray& out, quint16 kind) {
        QByteArray d;
        put16(d, 0x0600);
        put16(d, kind);
        put16(d, 0x0DBB);
        put16(d, 0x07CC);
        put32(d, 0);
        put32(d, 0x06);
        record(out, 0x0809, d);
    };
    bof(g, 0x0005);
    {
        QByteArray d;
        put16(d, 1200);  // strings are UTF-16
        record(g, 0x0042, d);
    }
    {
        QByteArray d;
        put16(d, 0);
        put16(d, 0);
        put16(d, 0x4000);
        put16(d, 0x2000);
        put16(d, 0x0038);
        put16(d, 0);
        put16(d, 0);
        put16(d, 1);
        put16(d, 0x0258);
        record(g, 0x003D, d);
    }
    for (int f = 0; f < 5; ++f) {  // fonts 0-3 and 5 (there is no font 4); 5 is bold
        QByteArray d;
        put16(d, 200);
        put16(d, 0);
        put16(d, 0x7FFF);
        put16(d, f == 4 ? 700 : 400);
        put16(d, 0);
        d.append(char(0));
        d.append(char(0));
        d.append(char(134));  // GB2312 character set
        d.append(char(0));
        d.append(shortString(QStringLiteral("宋体")));
        record(g, 0x0031, d);
    }
    QList<int> customFormats;
    for (const auto& k : xfs)
        if (k.second >= 164 && !customFormats.contains(k.second)) customFormats << k.second;
    for (int id : customFormats) {
        QByteArray d;
        put16(d, quint16(id));
        d.append(longString(QStringLiteral("0.") + QString(id - 164, QLatin1Char('0'))));
        record(g, 0x041E, d);
    }
    auto xfRecord = [&](int font, int format, bool style) {
        QByteArray d;
        put16(d, quint16(font));
        put16(d, quint16(format));
        put16(d, style ? 0xFFF5 : 0x0001);
        d.append(char(0x20));  // bottom aligned
        d.append(char(0));
        d.append(char(0));
        d.append(char(style ? 0 : 0xFC));
        put32(d, 0);
        put32(d, 0);
        put16(d, 0x20C0);
        record(g, 0x00E0, d);
    };
    for (int i = 0; i < 15; ++i) xfRecord(0, 0, true);
    for (const auto& k : xfs) xfRecord(k.first, k.second, false);
    {
        QByteArray d;
        put16(d, 0x8000);
        d.append(char(0));
        d.append(char(0xFF));
        record(g, 0x0293, d);
    }
    const int sheetPosField = int(g.size()) + 4;
    {
        QByteArray d;
        put32(d, 0);  // filled in below
        d.append(char(0));
        d.append(char(0));
        d.append(shortString(QStringLiteral("Sheet1")));
        record(g, 0x0085, d);
    }
    // Shared strings, continued in further records past 8224 bytes; a string never straddles two.
    {
        const int kMax = 8224;
        QList<QByteArray> parts;
        QByteArray cur;
        put32(cur, quint32(sstTotal));
        put32(cur, quint32(sst.size()));
        const int bucket = std::max(8, int((sst.size() + 127) / 128));
        QList<QPair<int, int>> marks;  // (part, offset in part) of each bucket's first string
        for (int i = 0; i < sst.size(); ++i) {
            const QByteArray s = longString(sst[i]);
            if (cur.size() + s.size() > kMax) {
                parts << cur;
                cur.clear();
            }
            if (i % bucket == 0) marks.append({int(parts.size()), int(cur.size())});
            cur.append(s);
        }
        parts << cur;
        const int sstStart = int(g.size());
        QList<int> partStart;
        int pos = sstStart;
        for (int p = 0; p < parts.size(); ++p) {
            partStart << pos;
            record(g, p == 0 ? 0x00FC : 0x003C, parts[p]);
            pos = int(g.size());
        }
        QByteArray ext;
        put16(ext, quint16(bucket));
        for (const auto& m : marks) {
            put32(ext, quint32(partStart[m.first] + 4 + m.second));
            put16(ext, quint16(4 + m.second));
            put16(ext, 0);
        }
        record(g, 0x00FF, ext);
    }
    record(g, 0x000A, {});
    set32(g, sheetPosField, quint32(g.size()));

    // The sheet.
    QByteArray s;
    bof(s, 0x0010);
    for (int c = 0; c < ncols; ++c) {
        QByteArray d;
        put16(d, quint16(c));
        put16(d, quint16(c));
        const int chars = std::clamp(gc.columns[c].width / 7, 6, 60);
        put16(d, quint16(chars * 256 + 182));
        put16(d, 15);
        put16(d, 0);
        put16(d, 0);
        record(s, 0x007D, d);
    }
    {
        QByteArray d;
        put32(d, 0);
        put32(d, quint32(nrows));
        put16(d, 0);
        put16(d, quint16(ncols));
        put16(d, 0);
        record(s, 0x0200, d);
    }
    s.append(cells);
    {
        QByteArray d;
        put16(d, 0x06B6);
        put16(d, 0);
        put16(d, 0);
        put32(d, 0x40);
        put16(d, 0);
        put16(d, 0);
        put32(d, 0);
        record(s, 0x023E, d);
    }
    record(s, 0x000A, {});
    return compoundFile(QStringLiteral("Workbook"), g + s);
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
    auto row = [&](const QStringList& texts, bool bold) {
        h += QStringLiteral("<tr>");
        for (int c = 0; c < gc.columns.size(); ++c) {
            const QString align = gc.columns[c].numeric ? QStringLiteral(" align=\"right\"") : QString();
            QString t = htmlEscape(texts.value(c));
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

bool write(const GridContents& gc, Kind kind, const QString& path, const QString& title, QString* error) {
    QByteArray bytes;
    switch (kind) {
    case Kind::Xls: {
        QString e;
        bytes = xls(gc, &e);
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
    int type = int(filters.indexOf(selected)) + 1;
    if (type < 1) type = 1;  // the dialog starts on the first type
    const Kind kind = Kind(type);
    const QString ext = QLatin1Char('.') + extension(kind).toUpper();
    // A name typed without an extension gets the chosen type's, as the dialog adds it.
    if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.'))) path += ext;
    const QString suffix = QFileInfo(path).suffix();
    if (QStringLiteral(".") + suffix.toUpper() != ext || suffix.isEmpty()) return;
    QString error;
    if (!write(grid.contents(), kind, path, suggestedName, &error)) {
        Msg::error(QStringLiteral("导出失败。\n") + error);
        return;
    }
    Msg::info(QStringLiteral("导出操作完毕"));
}
