// The .xls writer: a BIFF8 workbook of one sheet inside an OLE2 compound file.
#include <QHash>
#include <QMap>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/gridexport.h"

namespace {

// BIFF8 record types.
enum Record : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kCodePage = 0x0042,
    kWindow1 = 0x003D,
    kFont = 0x0031,
    kNumberFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kWindow2 = 0x023E,
};

// BOF kinds.
constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kWorkbookGlobals = 0x0005;
constexpr quint16 kWorksheet = 0x0010;
constexpr quint16 kUtf16CodePage = 1200;

// Limits of the format.
constexpr int kMaxRecordData = 8224;   // bytes of one record's data; more goes into CONTINUE records
constexpr int kMaxCellChars = 32767;   // characters of one cell's text
constexpr int kMaxColumns = 256;
constexpr int kMaxRows = 65536;
constexpr int kStyleXfs = 15;          // the style formats every workbook starts with
constexpr int kBoldFont = 5;           // there is no font 4
constexpr int kFirstCustomFormat = 164;
constexpr quint8 kWideChars = 0x01;    // string option: UTF-16 characters
constexpr double kExactIntegers = 9007199254740992.0;  // 2^53: whole numbers a double holds exactly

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
    b.append(char(kWideChars));
    b.append(utf16(s));
    return b;
}

// A string with a two-byte length (number formats).
QByteArray longString(const QString& s) {
    QByteArray b;
    put16(b, quint16(s.size()));
    b.append(char(kWideChars));
    b.append(utf16(s));
    return b;
}

bool isIntegerType(int t) {
    return t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong ||
           t == QMetaType::Short || t == QMetaType::UShort;
}

// A number cell for a value of a number column; whole numbers a double cannot hold exactly go as text.
bool numberCell(const GridContents::Column& col, const QVariant& v, double* out) {
    if (!col.numeric || v.isNull()) return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return false;
    if (isIntegerType(v.typeId()) && std::fabs(d) >= kExactIntegers) return false;
    *out = d;
    return true;
}

// The shared string table: SST, then CONTINUE records of at most kMaxRecordData bytes each. A
// string's length and options never straddle two records; its characters may, and the part in
// the next record starts again with the options byte. EXTSST points at every bucket's first string.
void writeSharedStrings(QByteArray& g, const QStringList& sst, int total) {
    QList<QByteArray> parts;
    QByteArray cur;
    put32(cur, quint32(total));
    put32(cur, quint32(sst.size()));
    const int bucket = std::max(8, int((sst.size() + 127) / 128));
    QList<QPair<int, int>> marks;  // (part, offset in part) of each bucket's first string
    auto next = [&] {
        parts << cur;
        cur.clear();
    };
    for (int i = 0; i < sst.size(); ++i) {
        const QString& s = sst[i];
        if (kMaxRecordData - cur.size() < 3 + (s.isEmpty() ? 0 : 2)) next();
        if (i % bucket == 0) marks.append({int(parts.size()), int(cur.size())});
        put16(cur, quint16(s.size()));
        cur.append(char(kWideChars));
        for (qsizetype pos = 0; pos < s.size();) {
            const qsizetype n = std::min<qsizetype>(s.size() - pos, (kMaxRecordData - cur.size()) / 2);
            if (n <= 0) {
                next();
                cur.append(char(kWideChars));
                continue;
            }
            cur.append(utf16(s.mid(pos, n)));
            pos += n;
        }
    }
    parts << cur;
    QList<int> partStart;
    for (int p = 0; p < parts.size(); ++p) {
        partStart << int(g.size());
        record(g, p == 0 ? kSst : kContinue, parts[p]);
    }
    QByteArray ext;
    put16(ext, quint16(bucket));
    for (const auto& m : marks) {
        put32(ext, quint32(partStart[m.first] + 4 + m.second));
        put16(ext, quint16(4 + m.second));
        put16(ext, 0);
    }
    record(g, kExtSst, ext);
}

}  // namespace

namespace GridExport {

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

QByteArray xls(const GridContents& gc, QString* error, QString* notice) {
    const int ncols = int(gc.columns.size());
    const int nrows = 1 + int(gc.texts.size()) + (gc.hasFooter ? 1 : 0);
    if (ncols > kMaxColumns || nrows > kMaxRows) {
        if (error)
            *error = QStringLiteral("EXCEL表格最多%1，请导出为文本或CSV文件。")
                         .arg(ncols > kMaxColumns ? QStringLiteral("256列") : QStringLiteral("65536行"));
        return {};
    }

    // Number formats: 0 and 2 decimals are built in, others get their own.
    auto formatId = [](int decimals) -> int {
        if (decimals < 0) return 0;
        if (decimals == 0) return 1;
        if (decimals == 2) return 2;
        return kFirstCustomFormat + std::min(decimals, 10);
    };
    QMap<QPair<int, int>, int> xfIndex;  // (font, format) -> XF index
    QList<QPair<int, int>> xfs;
    auto xf = [&](bool bold, int decimals) {
        const QPair<int, int> key(bold ? kBoldFont : 0, formatId(decimals));
        auto it = xfIndex.find(key);
        if (it != xfIndex.end()) return *it;
        const int idx = kStyleXfs + int(xfs.size());
        xfs.append(key);
        xfIndex.insert(key, idx);
        return idx;
    };
    xf(false, -1);  // the default cell format

    // Shared strings and the sheet's cells. Text past what a cell holds is cut, and said.
    QStringList sst;
    QHash<QString, int> sstIndex;
    int sstTotal = 0;
    QStringList cut;
    auto stringId = [&](QString s, int r, int c) {
        if (s.size() > kMaxCellChars) {
            s.truncate(kMaxCellChars);
            // never half of a surrogate pair
            if (s.back().isHighSurrogate()) s.chop(1);
            const QString where = r == 0 ? QStringLiteral("标题行") : QStringLiteral("第%1行").arg(r);
            cut << QStringLiteral("%1“%2”列").arg(where, gc.columns[c].title);
        }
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
        put32(d, quint32(stringId(s, r, c)));
        record(cells, kLabelSst, d);
    };
    auto number = [&](int r, int c, double v, int x) {
        QByteArray d;
        put16(d, quint16(r));
        put16(d, quint16(c));
        put16(d, quint16(x));
        putDouble(d, v);
        record(cells, kNumber, d);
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
            const bool num = (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble())) ||
                             ((v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) &&
                              std::fabs(v.toDouble()) < kExactIntegers);
            if (num)
                number(r, c, v.toDouble(), xf(true, gc.columns[c].decimals));
            else
                label(r, c, gc.footerTexts.value(c), xf(true, -1));
        }
    }
    if (notice) {
        notice->clear();
        if (!cut.isEmpty())
            *notice = QStringLiteral("EXCEL表格每格最多%1个字符，以下单元格的文字已截断：%2")
                          .arg(kMaxCellChars)
                          .arg(cut.mid(0, 10).join(QStringLiteral("、")) +
                               (cut.size() > 10 ? QStringLiteral("等%1处").arg(cut.size()) : QString()));
    }

    // Workbook globals.
    QByteArray g;
    auto bof = [](QByteArray& out, quint16 kind) {
        QByteArray d;
        put16(d, kBiff8);
        put16(d, kind);
        put16(d, 0x0DBB);  // build
        put16(d, 0x07CC);  // year
        put32(d, 0);
        put32(d, 0x06);
        record(out, kBof, d);
    };
    bof(g, kWorkbookGlobals);
    {
        QByteArray d;
        put16(d, kUtf16CodePage);
        record(g, kCodePage, d);
    }
    {
        QByteArray d;
        put16(d, 0);       // window position and size
        put16(d, 0);
        put16(d, 0x4000);
        put16(d, 0x2000);
        put16(d, 0x0038);  // options: scroll bars and sheet tabs shown
        put16(d, 0);       // active sheet
        put16(d, 0);
        put16(d, 1);       // sheets selected
        put16(d, 0x0258);  // tab bar width
        record(g, kWindow1, d);
    }
    for (int f = 0; f < 5; ++f) {  // fonts 0-3 and 5; 5 is bold
        QByteArray d;
        put16(d, 200);  // 10 points
        put16(d, 0);
        put16(d, 0x7FFF);  // automatic colour
        put16(d, f == 4 ? 700 : 400);
        put16(d, 0);
        d.append(char(0));
        d.append(char(0));
        d.append(char(134));  // GB2312 character set
        d.append(char(0));
        d.append(shortString(QStringLiteral("宋体")));
        record(g, kFont, d);
    }
    QList<int> customFormats;
    for (const auto& k : xfs)
        if (k.second >= kFirstCustomFormat && !customFormats.contains(k.second)) customFormats << k.second;
    for (int id : customFormats) {
        QByteArray d;
        put16(d, quint16(id));
        d.append(longString(QStringLiteral("0.") + QString(id - kFirstCustomFormat, QLatin1Char('0'))));
        record(g, kNumberFormat, d);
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
        record(g, kXf, d);
    };
    for (int i = 0; i < kStyleXfs; ++i) xfRecord(0, 0, true);
    for (const auto& k : xfs) xfRecord(k.first, k.second, false);
    {
        QByteArray d;
        put16(d, 0x8000);  // built-in style "Normal"
        d.append(char(0));
        d.append(char(0xFF));
        record(g, kStyle, d);
    }
    const int sheetPosField = int(g.size()) + 4;
    {
        QByteArray d;
        put32(d, 0);  // the sheet's position, filled in below
        d.append(char(0));
        d.append(char(0));
        d.append(shortString(QStringLiteral("Sheet1")));
        record(g, kBoundSheet, d);
    }
    writeSharedStrings(g, sst, sstTotal);
    record(g, kEof, {});
    set32(g, sheetPosField, quint32(g.size()));

    // The sheet.
    QByteArray s;
    bof(s, kWorksheet);
    for (int c = 0; c < ncols; ++c) {
        QByteArray d;
        put16(d, quint16(c));
        put16(d, quint16(c));
        const int chars = std::clamp(gc.columns[c].width / 7, 6, 60);
        put16(d, quint16(chars * 256 + 182));
        put16(d, quint16(kStyleXfs));
        put16(d, 0);
        put16(d, 0);
        record(s, kColInfo, d);
    }
    {
        QByteArray d;
        put32(d, 0);
        put32(d, quint32(nrows));
        put16(d, 0);
        put16(d, quint16(ncols));
        put16(d, 0);
        record(s, kDimensions, d);
    }
    s.append(cells);
    {
        QByteArray d;
        put16(d, 0x06B6);  // options: grid lines, headers, selected
        put16(d, 0);
        put16(d, 0);
        put32(d, 0x40);    // grid line colour: automatic
        put16(d, 0);
        put16(d, 0);
        put32(d, 0);
        record(s, kWindow2, d);
    }
    record(s, kEof, {});
    return compoundFile(QStringLiteral("Workbook"), g + s);
}

}  // namespace GridExport
