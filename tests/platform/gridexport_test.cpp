/*
 * Checks the grid's exports from the outside: workbooks are parsed back by a small reader, the
 * other formats are compared as text. readXls gets the Workbook stream from readStream, walks its
 * records and has readSst decode the shared strings before the cells that index them. Cell keys
 * count from 0, with the titles in row 0. ExportTest supplies a filled table, a grid on it, a
 * program folder and scripted dialogs; some tests call the GridExport functions directly, others
 * go through ExportGrid and look at its messages.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"

namespace {

quint16 u16(const QByteArray& b, qsizetype p) { return qFromLittleEndian<quint16>(b.constData() + p); }
quint32 u32(const QByteArray& b, qsizetype p) { return qFromLittleEndian<quint32>(b.constData() + p); }

// Reads one stream out of an OLE2 compound file (512-byte sectors, no mini stream needed here).
QByteArray readStream(const QByteArray& file, const QString& name) {
    if (file.size() < 512 || !file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return {};
    // Sector 0 begins right after the 512-byte header, so sector 2 lies at 512 + 2 * 512 = 1536.
    auto sector = [&](quint32 s) { return file.mid(512 + qsizetype(s) * 512, 512); };
    QList<quint32> fatSectors;
    const quint32 nFat = u32(file, 0x2C);
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < nFat; ++i) fatSectors << u32(file, 0x4C + i * 4);
    quint32 dif = u32(file, 0x44);
    // A DIFAT sector holds 127 more FAT sector numbers and, in its last four bytes, the number of
    // the next DIFAT sector. Numbers from 0xFFFFFFFA up are markers and end the walk. With 130 FAT
    // sectors, the header names 109 and one DIFAT sector the other 21.
    while (quint32(fatSectors.size()) < nFat && dif < 0xFFFFFFFA) {
        const QByteArray d = sector(dif);
        for (int i = 0; i < 127 && quint32(fatSectors.size()) < nFat; ++i) fatSectors << u32(d, i * 4);
        dif = u32(d, 127 * 4);
    }
    QList<quint32> fat;
    // The order must be kept, as entry s of the joined table belongs to sector s: sector 300 is
    // entry 44 of the third FAT sector (2 * 128 + 44).
    for (quint32 s : fatSectors) {
        const QByteArray d = sector(s);
        for (int i = 0; i < 128; ++i) fat << u32(d, i * 4);
    }
    auto chain = [&](quint32 start) {
        QByteArray out;
        // fat[s] names the sector that follows s, so data is gathered in chain order, not file
        // order. A marker or a number beyond the table ends the chain.
        for (quint32 s = start; s < 0xFFFFFFFA && s < quint32(fat.size()); s = fat[int(s)]) out += sector(s);
        return out;
    };
    const QByteArray dir = chain(u32(file, 0x30));
    for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
        // The length is in bytes and counts the closing zero: "Workbook" has len 18, and 18 / 2 -
        // 1 gives its 8 characters. Entries with no name are skipped.
        const int len = u16(dir, e + 64);
        if (len < 2) continue;
        const QString n = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + e), len / 2 - 1);
        // Type 2 is a stream. The chain yields whole sectors, so the padding is cut to the
        // recorded size: 5000 bytes come out of ten sectors, 5120 bytes.
        if (n == name && dir[e + 66] == 2) return chain(u32(dir, e + 116)).left(u32(dir, e + 120));
    }
    return {};
}

// The shared strings of a workbook: the SST record and its CONTINUE records. A string's characters
// may go on in the next record, which then starts with the string's options byte again.
QStringList readSst(const QList<QByteArray>& chunks) {
    QStringList sst;
    if (chunks.isEmpty()) return sst;
    int k = 0;
    // Two 32-bit counts come first; the second, at offset 4, is the number of strings stored here.
    qsizetype p = 8;
    const int count = int(u32(chunks[0], 4));
    auto atEnd = [&] { return p >= chunks[k].size(); };
    // p is an offset into chunks[k], so the two move together. After a false result chunks[k] must
    // not be read.
    auto nextChunk = [&] {
        ++k;
        p = 0;
        return k < chunks.size();
    };
    for (int i = 0; i < count; ++i) {
        // When a record ends between two strings, the next string starts with its own length and
        // no extra options byte, unlike the break inside a string below.
        if (atEnd() && !nextChunk()) break;
        const int cch = u16(chunks[k], p);
        bool wide = chunks[k][p + 2] & 1;
        p += 3;
        QString s;
        while (s.size() < cch) {
            if (atEnd()) {
                if (!nextChunk()) return sst;
                // The width is read anew because the rest may be stored differently, one byte a
                // character before the break and two after it. The count in cch runs on across the
                // break.
                wide = chunks[k][p] & 1;
                ++p;
            }
            if (wide) {
                s += QChar(u16(chunks[k], p));
                p += 2;
            } else {
                s += QChar(uchar(chunks[k][p++]));
            }
        }
        sst << s;
    }
    return sst;
}

// The cells of the first sheet of a BIFF8 workbook: (row, column) -> text or number.
QMap<QPair<int, int>, QVariant> readXls(const QByteArray& file) {
    const QByteArray wb = readStream(file, QStringLiteral("Workbook"));
    QMap<QPair<int, int>, QVariant> cells;
    QList<QByteArray> sstChunks;
    bool inSst = false;
    QStringList sst;
    for (qsizetype p = 0; p + 4 <= wb.size();) {
        const quint16 type = u16(wb, p), len = u16(wb, p + 2);
        const QByteArray d = wb.mid(p + 4, len);
        // Stepping past the record before looking at its type lets the continue below and the
        // types not handled here go on correctly.
        p += 4 + len;
        if (type == 0x003C && inSst) {
            sstChunks << d;
            continue;
        }
        if (inSst) {  // the shared strings end with their last continuation
            inSst = false;
            sst = readSst(sstChunks);
        }
        if (type == 0x00FC) {
            sstChunks = {d};
            inSst = true;
        } else if (type == 0x00FD) {
            // The row, column and format index take two bytes each, then comes the string index at
            // offset 6. value() gives an empty string for an index outside the list.
            cells[{u16(d, 0), u16(d, 2)}] = sst.value(int(u32(d, 6)));
        } else if (type == 0x0203) {
            double v;
            quint64 bits = qFromLittleEndian<quint64>(d.constData() + 6);
            std::memcpy(&v, &bits, 8);
            cells[{u16(d, 0), u16(d, 2)}] = v;
        }
    }
    return cells;
}

// The save dialog is recorded in shown() as well, with kind "save", so the size of that list is
// not the number of message boxes.
int boxes(const ScriptedMsg& msg) {
    int n = 0;
    for (const auto& s : msg.shown()) n += s.kind == QStringLiteral("box");
    return n;
}

// Two rows under three visible columns, with a comma, quotes and angle brackets in the names to
// exercise each format's escaping. The first column has no caption and is titled by its field
// name. The hidden column holds "secret", which makes a leak easy to search for.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.addField(QStringLiteral("商品编号"), QMetaType::QString);
        table.addField(QStringLiteral("pinming"), QMetaType::QString);
        table.addField(QStringLiteral("danjia"), QMetaType::Double);
        table.addField(QStringLiteral("hidden"), QMetaType::QString);
        table.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("1001")},
                                 {QStringLiteral("pinming"), QStringLiteral("纯棉毛巾, \"大号\"")},
                                 {QStringLiteral("danjia"), 12.5},
                                 {QStringLiteral("hidden"), QStringLiteral("secret")}});
        table.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("1002")},
                                 {QStringLiteral("pinming"), QStringLiteral("牙刷<软毛>")},
                                 {QStringLiteral("danjia"), 3}});
        grid.setModel(&table);
        grid.setCaption(1, QStringLiteral("品名"));
        grid.setCaption(2, QStringLiteral("单价"));
        grid.setFormat(2, DataGrid::Format::Money);
        grid.setColumnVisible(3, false);
        grid.setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
        grid.setFooter(2, DataGrid::Footer::Sum);
    }
    QString path(const QString& name) const { return folder.file(name); }

    ProgramFolder folder;
    ScriptedMsg msg;
    MemTable table;
    // Must stay below table: members are destroyed in reverse order, so the grid goes before the
    // model it points to.
    DataGrid grid;
};

}  // namespace

TEST_F(ExportTest, XlsIsAWorkbookWithTitlesRowsAndFooter) {
    QFile f(path(QStringLiteral("list.xls")));
    ASSERT_TRUE(GridExport::write(grid.contents(), GridExport::Kind::Xls, f.fileName(), QStringLiteral("商品档案"), nullptr));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto cells = readXls(f.readAll());
    EXPECT_EQ(cells.value({0, 0}).toString(), QStringLiteral("商品编号"));
    EXPECT_EQ(cells.value({0, 1}).toString(), QStringLiteral("品名"));
    EXPECT_EQ(cells.value({1, 0}).toString(), QStringLiteral("1001"));  // a code stays text
    EXPECT_EQ(cells.value({1, 1}).toString(), QStringLiteral("纯棉毛巾, \"大号\""));
    // The workbook gets the number itself; the Money format must not turn it into the text
    // "12.50".
    EXPECT_EQ(cells.value({1, 2}).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(cells.value({1, 2}).toDouble(), 12.5);
    EXPECT_EQ(cells.value({3, 0}).toString(), QStringLiteral("合计："));
    EXPECT_DOUBLE_EQ(cells.value({3, 2}).toDouble(), 15.5);
    EXPECT_FALSE(cells.contains({0, 3}));  // the hidden column is not exported
    // Three titles, two rows of three and two footer cells make 3 + 6 + 2 = 11; the column without
    // a footer gets no cell.
    EXPECT_EQ(cells.size(), 11);
}

TEST_F(ExportTest, LargeXlsKeepsEveryString) {
    // Enough distinct texts to spread the shared strings over several records and the file over many sectors.
    for (int i = 0; i < 3000; ++i)
        table.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("编号%1").arg(i)},
                                 {QStringLiteral("pinming"), QStringLiteral("商品名称第%1号").arg(i)},
                                 {QStringLiteral("danjia"), i}});
    QString error;
    const QByteArray bytes = GridExport::xls(grid.contents(), &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const auto cells = readXls(bytes);
    // Appended row i lands in sheet row i + 3, after the titles and the fixture's two rows. Cells
    // refer to strings by index, so one misread record break would shift the texts after it.
    EXPECT_EQ(cells.value({3002, 0}).toString(), QStringLiteral("编号2999"));
    EXPECT_EQ(cells.value({3002, 1}).toString(), QStringLiteral("商品名称第2999号"));
    EXPECT_EQ(cells.value({1502, 1}).toString(), QStringLiteral("商品名称第1499号"));
    // The fixture's 12.5 + 3 plus 0 + 1 + ... + 2999 = 4498500 gives 4498515.5.
    EXPECT_DOUBLE_EQ(cells.value({3003, 2}).toDouble(), 15.5 + 2999.0 * 3000 / 2);
}

TEST(CompoundFile, StreamsPastTheHeaderFatListAreChainedThroughDifatSectors) {
    // 8 MB needs more than the 109 FAT sectors the header can list.
    QByteArray stream(8 * 1024 * 1024 + 77, '\0');
    // Numbers each 4096-byte block, modulo 256. In a stream of zeros alone, sectors chained in the
    // wrong order would go unnoticed.
    for (int i = 0; i < stream.size(); i += 4096) stream[i] = char(i / 4096);
    const QByteArray file = GridExport::compoundFile(QStringLiteral("Workbook"), stream);
    // The stream takes 16385 sectors, and at 128 entries each that is at least 129 FAT sectors, 20
    // more than fit in the header.
    EXPECT_GT(qFromLittleEndian<quint32>(file.constData() + 0x48), 0u);  // DIFAT sectors used
    EXPECT_EQ(readStream(file, QStringLiteral("Workbook")), stream);
    // A small stream is padded to the mini-stream cut-off, never stored in a mini stream.
    EXPECT_EQ(readStream(GridExport::compoundFile(QStringLiteral("Workbook"), "abc"), QStringLiteral("Workbook")).size(), 4096);
}

TEST_F(ExportTest, TextCsvHtmlAndRtfHoldTheVisibleColumns) {
    const GridContents gc = grid.contents();
    const QStringList txt = Gbk::decode(GridExport::txt(gc)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(txt.value(0), QStringLiteral("商品编号\t品名\t单价"));
    EXPECT_EQ(txt.value(1), QStringLiteral("1001\t纯棉毛巾, \"大号\"\t12.50"));
    // The column without a footer keeps its tab, so the sum stays under the prices.
    EXPECT_EQ(txt.value(3), QStringLiteral("合计：\t\t15.50"));

    const QStringList csv = Gbk::decode(GridExport::csv(gc)).split(QStringLiteral("\r\n"));
    // A comma or quote puts the field in quotes and doubles the quotes inside it; the angle
    // brackets in the next row need neither.
    EXPECT_EQ(csv.value(1), QStringLiteral("1001,\"纯棉毛巾, \"\"大号\"\"\",12.50"));
    EXPECT_EQ(csv.value(2), QStringLiteral("1002,牙刷<软毛>,3.00"));

    const QString htm = QString::fromUtf8(GridExport::htm(gc, QStringLiteral("商品档案")));
    EXPECT_TRUE(htm.contains(QStringLiteral("<th>品名</th>")));
    EXPECT_TRUE(htm.contains(QStringLiteral("<td>牙刷&lt;软毛&gt;</td>")));
    EXPECT_TRUE(htm.contains(QStringLiteral("<b>15.50</b>")));
    EXPECT_FALSE(htm.contains(QStringLiteral("secret")));

    const QByteArray rtf = GridExport::rtf(gc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_EQ(rtf.count("\\row"), 4);
    // Four rows of three cells, so the empty footer cell is written too. The line break in the
    // pattern keeps \cellx control words out of the count.
    EXPECT_EQ(rtf.count("\\cell\r\n"), 12);
    // 牙 is U+7259 = 29273: written as a Unicode escape
    EXPECT_TRUE(rtf.contains("\\u29273?"));
    EXPECT_FALSE(rtf.contains("secret"));
}

TEST_F(ExportTest, ExportGridWritesOnlyWhenTheExtensionMatchesTheType) {
    const QStringList types = GridExport::dialogFilter().split(QStringLiteral(";;"));
    ASSERT_EQ(types.size(), 5);
    struct Case {
        QString name;
        int type;  // 1-based, 0: the dialog's first type
        // Case does not matter but the whole extension does: "f.Rtf" passes for *.rtf, "h.html"
        // fails for *.htm.
        bool written;
    } cases[] = {
        {QStringLiteral("a.xls"), 1, true},  {QStringLiteral("b.XLS"), 1, true},  {QStringLiteral("c.txt"), 2, true},
        {QStringLiteral("d.csv"), 3, true},  {QStringLiteral("e.htm"), 4, true},  {QStringLiteral("f.Rtf"), 5, true},
        {QStringLiteral("g.xls"), 2, false}, {QStringLiteral("h.html"), 4, false}, {QStringLiteral("i.xls"), 0, true},
    };
    for (const auto& c : cases) {
        // Clearing here ties the checks to one case. After the loop the list still holds the last
        // case, i.xls, which is what the checks on shown().first() read.
        msg.clear();
        msg.answerFile(path(c.name), c.type ? types[c.type - 1] : QString());
        ExportGrid(grid, QStringLiteral("商品档案"));
        EXPECT_EQ(QFileInfo::exists(path(c.name)), c.written) << c.name.toStdString();
        EXPECT_EQ(msg.saw(QStringLiteral("导出操作完毕")), c.written) << c.name.toStdString();
        EXPECT_EQ(boxes(msg), c.written ? 1 : 0) << c.name.toStdString();  // nothing but the dialog otherwise
    }
    // The dialog offers the types in order and starts with the suggested name.
    EXPECT_EQ(msg.shown().first().kind, QStringLiteral("save"));
    EXPECT_EQ(msg.shown().first().text, GridExport::dialogFilter());
    EXPECT_TRUE(types[0].startsWith(QStringLiteral("Excel表格(*.xls)")));

    // A name typed without an extension gets the chosen type's.
    msg.answerFile(path(QStringLiteral("库存列表")), types[1]);
    ExportGrid(grid, QStringLiteral("库存列表"));
    // The added extension is in capitals, which counts where file names are case-sensitive.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("库存列表.TXT"))));
}

TEST_F(ExportTest, AFailedWriteSaysSoAndNeverClaimsSuccess) {
    msg.clear();
    // Name and type agree, so the export gets past the extension check and fails only because the
    // folder does not exist.
    msg.answerFile(path(QStringLiteral("no/such/folder/x.xls")), GridExport::dialogFilter().split(QStringLiteral(";;"))[0]);
    ExportGrid(grid, QStringLiteral("商品档案"));
    EXPECT_FALSE(msg.saw(QStringLiteral("导出操作完毕")));
    ASSERT_EQ(msg.shown().size(), 2);
    EXPECT_EQ(msg.shown().last().icon, Msg::Icon::Error);
    EXPECT_TRUE(msg.lastText().startsWith(QStringLiteral("导出失败。")));

    // Cancelling the dialog writes and shows nothing.
    msg.clear();
    // No answer is queued after clear(), which the scripted dialog treats as a cancel.
    ExportGrid(grid, QStringLiteral("商品档案"));
    EXPECT_EQ(boxes(msg), 0);
}

TEST(XlsLimits, MoreRowsThanAWorksheetHoldsAreRefusedAndNothingIsWritten) {
    ProgramFolder folder;
    GridContents gc;
    gc.columns.append({QStringLiteral("编号"), false, -1, 62});
    for (int i = 0; i < 65536; ++i) {  // with the title row: one row too many
        // values and texts run in parallel, one entry per row, so they have to grow and shrink
        // together.
        gc.values.append(QVariantList{QVariant(i)});
        gc.texts.append(QStringList{QString::number(i)});
    }
    QString error;
    const QString file = folder.file(QStringLiteral("big.xls"));
    EXPECT_FALSE(GridExport::write(gc, GridExport::Kind::Xls, file, QStringLiteral("big"), &error));
    EXPECT_EQ(error, QStringLiteral("EXCEL表格最多65536行，请导出为文本或CSV文件。"));
    EXPECT_FALSE(QFileInfo::exists(file));
    // 65535 rows and the titles fill the sheet exactly. The last one sits in row 65535 and holds
    // 65534, as i started at 0.
    gc.values.removeLast();
    gc.texts.removeLast();
    EXPECT_TRUE(GridExport::write(gc, GridExport::Kind::Xls, file, QStringLiteral("big"), &error));
    EXPECT_EQ(readXls([&] {
                  QFile f(file);
                  f.open(QIODevice::ReadOnly);
                  return f.readAll();
              }())
                  .value({65535, 0})
                  .toString(),
              QStringLiteral("65534"));
}

TEST_F(ExportTest, XlsKeepsLongTextWholeAndSaysWhatItHadToCut) {
    // Notes of every length around the record size, enough of them that strings go on in CONTINUE
    // records mid-text; one beyond what a cell holds.
    table.clear();
    QStringList notes;
    // The digits replace as many characters as they have, so the length stays n and each note
    // names its own: "5000" and 4996 more. At two bytes a character, 4112 of them make 8224 bytes,
    // the most a BIFF8 record holds.
    for (int n : {5000, 4096, 4111, 4112, 8000, 100, 32767, 12345, 1})
        notes << QString(n, QChar(u'备')).replace(0, QString::number(n).size(), QString::number(n));
    for (const QString& note : notes)
        table.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("N")}, {QStringLiteral("pinming"), note}});
    table.appendByFieldName({{QStringLiteral("pinming"), QString(40000, QChar(u'长'))}});
    QString error, notice;
    const auto cells = readXls(GridExport::xls(grid.contents(), &error, &notice));
    // Comparing inside EXPECT_TRUE keeps a failure down to the index and length instead of
    // printing texts of up to 32767 characters.
    for (int i = 0; i < notes.size(); ++i)
        EXPECT_TRUE(cells.value({i + 1, 1}).toString() == notes[i]) << i << " " << cells.value({i + 1, 1}).toString().size();
    EXPECT_EQ(cells.value({int(notes.size()) + 1, 1}).toString(), QString(32767, QChar(u'长')));
    // Nine notes come before the long text, so it is row 10: the notice counts data rows from 1,
    // leaves out the titles and names the column by its caption.
    EXPECT_EQ(notice.toStdString(), "EXCEL表格每格最多32767个字符，以下单元格的文字已截断：第10行“品名”列");

    // The export button says so too, and still finishes.
    const QString file = path(QStringLiteral("长文字.xls"));
    msg.answerFile(file, GridExport::dialogFilter().split(QStringLiteral(";;"))[0]);
    ExportGrid(grid, QStringLiteral("长文字"));
    EXPECT_TRUE(msg.saw(notice));
    EXPECT_TRUE(msg.saw(QStringLiteral("导出操作完毕")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(readXls(f.readAll()).value({1, 1}).toString(), notes[0]);
}

TEST_F(ExportTest, XlsKeepsSixtyFourBitIntegersExact) {
    MemTable t;
    t.addField(QStringLiteral("ID"), QMetaType::LongLong);
    t.addField(QStringLiteral("shuliang"), QMetaType::LongLong);
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; it would come
    // back ending in 992.
    t.appendByFieldName({{QStringLiteral("ID"), Q_INT64_C(9007199254740993)}, {QStringLiteral("shuliang"), 12}});
    t.appendByFieldName({{QStringLiteral("ID"), Q_INT64_C(-9223372036854775807)}, {QStringLiteral("shuliang"), -3}});
    t.appendByFieldName({{QStringLiteral("ID"), Q_INT64_C(9007199254740993)}, {QStringLiteral("shuliang"), 1}});
    DataGrid g;
    g.setModel(&t);
    g.setFormat(1, DataGrid::Format::Integer);
    g.setFooter(0, DataGrid::Footer::Sum);
    g.setFooter(1, DataGrid::Footer::Sum);
    // The footer adds whole numbers exactly.
    EXPECT_EQ(g.footerText(0).toStdString(), "-9205357638345293821");
    EXPECT_EQ(g.footerText(1).toStdString(), "10");
    const auto cells = readXls(GridExport::xls(g.contents()));
    EXPECT_EQ(cells.value({4, 0}).toString().toStdString(), "-9205357638345293821");
    EXPECT_DOUBLE_EQ(cells.value({4, 1}).toDouble(), 10);
    // readXls returns text or doubles, so an exact match means the cell was stored as text.
    EXPECT_EQ(cells.value({1, 0}).toString().toStdString(), "9007199254740993");
    EXPECT_EQ(cells.value({2, 0}).toString().toStdString(), "-9223372036854775807");
    // Small whole numbers stay numbers.
    EXPECT_EQ(cells.value({1, 1}).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(cells.value({2, 1}).toDouble(), -3);
    EXPECT_EQ(g.text(0, 0).toStdString(), "9007199254740993");
}
