/*
 * Checks the in-memory table behind the grids: its typed fields, calculated columns, number
 * ranges, post hook, spreadsheet paste, clipboard decoding and loading from a query. Most tests
 * build the same purchase line table through purchaseLines, write to it by field name, through the
 * model or by paste, and read the cells back. Two rules recur: a value that does not fit leaves
 * its cell as it was, and a paste with one bad cell writes nothing. A post hook sees rows written
 * after it is set, so where a test installs it decides what is counted.
 */
#include <QSqlQuery>
#include <limits>
#include <gtest/gtest.h>

#include "common/db.h"
#include "fixture.h"
#include "platform/gbk.h"
#include "platform/ui/memtable.h"

namespace {

// A few fields of a purchase line table, with the subtotal calculated.
void purchaseLines(MemTable& t) {
    // The last argument is the text width in GBK bytes, in which a Chinese character takes two: 50
    // bytes of pinming hold 25 characters.
    t.addField(QStringLiteral("商品编号"), QMetaType::QString, 77);
    t.addField(QStringLiteral("pinming"), QMetaType::QString, 50);
    t.addField(QStringLiteral("Beizhu2"), QMetaType::QString, 55);
    t.addField(QStringLiteral("shijia"), QMetaType::Double);
    t.addField(QStringLiteral("shuliang"), QMetaType::Double);
    // The subtotal is worked out from the row at reading time, so it follows later changes of
    // price or quantity. An empty price or quantity reads as 0 and makes the subtotal 0.
    t.addCalcField(QStringLiteral("xiaoji"), QMetaType::Double, [](const MemTable& m, int r) {
        return m.value(r, QStringLiteral("shijia")).toDouble() * m.value(r, QStringLiteral("shuliang")).toDouble();
    });
}

}  // namespace

TEST(MemTable, AppendByFieldNameMatchesAnyCaseAndSkipsUnknownNames) {
    MemTable t;
    purchaseLines(t);
    // Starts at -1, which is no row, so the later check for 0 proves that the hook ran.
    int posted = -1;
    // Must be set before the append, which posts the new row as its last step. The hook may write
    // to the table itself; here it fills the quantity the row came without.
    t.setPostHook([&](MemTable& m, int row) {
        posted = row;
        // the line check completes a missing quantity
        if (m.value(row, QStringLiteral("shuliang")).isNull()) m.setValue(row, QStringLiteral("shuliang"), 1);
    });
    // The map tries one case of each kind: PINMING and beizhu2 differ in case from the fields,
    // 12.5 arrives as text for a number field, kcshuliang is no field and is dropped, and xiaoji
    // is calculated, so 999 is ignored.
    const int r = t.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("A001")},
                                       {QStringLiteral("PINMING"), QStringLiteral("毛巾")},
                                       {QStringLiteral("beizhu2"), QStringLiteral("赠品")},
                                       {QStringLiteral("shijia"), QStringLiteral("12.5")},
                                       {QStringLiteral("kcshuliang"), 7},
                                       {QStringLiteral("xiaoji"), 999}});
    EXPECT_EQ(r, 0);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(t.value(0, QStringLiteral("pinming")).toString(), QStringLiteral("毛巾"));
    EXPECT_EQ(t.value(0, QStringLiteral("Beizhu2")).toString(), QStringLiteral("赠品"));
    EXPECT_DOUBLE_EQ(t.value(0, QStringLiteral("shijia")).toDouble(), 12.5);
    // The map brings no quantity, so the 1 comes from the hook, and the subtotal below becomes
    // 12.5 × 1 = 12.5.
    EXPECT_DOUBLE_EQ(t.value(0, QStringLiteral("shuliang")).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(t.value(0, QStringLiteral("xiaoji")).toDouble(), 12.5);  // calculated, not the handed value
    EXPECT_EQ(t.fieldIndex(QStringLiteral("kcshuliang")), -1);
    // A row handed on to another window carries every field by name.
    const QVariantMap m = t.rowMap(0);
    EXPECT_EQ(m.value(QStringLiteral("商品编号")).toString(), QStringLiteral("A001"));
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("xiaoji")).toDouble(), 12.5);
}

TEST(MemTable, AppendByFieldNameNamesTheValuesThatDoNotFit) {
    MemTable t;
    purchaseLines(t);
    QStringList refused;
    // A bad value does not stop the append: the row is added with its other values, the bad cell
    // stays empty, and the field's name goes into the list for the caller to report.
    t.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("A001")}, {QStringLiteral("shijia"), QStringLiteral("abc")}},
                        &refused);
    EXPECT_EQ(refused, QStringList{QStringLiteral("shijia")});
    EXPECT_TRUE(t.value(0, QStringLiteral("shijia")).isNull());
    EXPECT_EQ(t.value(0, QStringLiteral("商品编号")).toString(), QStringLiteral("A001"));
}

TEST(MemTable, ValuesAreConvertedToTheFieldTypeOrRefused) {
    MemTable t;
    purchaseLines(t);
    t.addField(QStringLiteral("scdate"), QMetaType::QDate);
    const int r = t.append();
    // Spaces around the number and the thousands comma are dropped before it is read, so text
    // copied from a spreadsheet is taken as 1200.
    EXPECT_TRUE(t.setValue(r, QStringLiteral("shuliang"), QStringLiteral(" 1,200 ")));
    EXPECT_DOUBLE_EQ(t.value(r, QStringLiteral("shuliang")).toDouble(), 1200.0);
    // A refusal returns false and must not clear the cell, so the 1200 from before is still there.
    EXPECT_FALSE(t.setValue(r, QStringLiteral("shuliang"), QStringLiteral("十二")));
    EXPECT_DOUBLE_EQ(t.value(r, QStringLiteral("shuliang")).toDouble(), 1200.0);  // unchanged
    // Empty text is a valid entry that clears a number cell to null; it is neither refused nor
    // stored as 0.
    EXPECT_TRUE(t.setValue(r, QStringLiteral("shuliang"), QString()));
    EXPECT_TRUE(t.value(r, QStringLiteral("shuliang")).isNull());
    // Slashes and a month or day of one digit are accepted, and the cell then holds a real date,
    // not the text.
    EXPECT_TRUE(t.setValue(r, QStringLiteral("scdate"), QStringLiteral("2026/3/5")));
    EXPECT_EQ(t.value(r, QStringLiteral("scdate")).toDate(), QDate(2026, 3, 5));
    EXPECT_FALSE(t.setValue(r, QStringLiteral("xiaoji"), 3));  // calculated
    EXPECT_FALSE(t.setValue(r, QStringLiteral("nosuch"), 3));
    // Text is cut to its width in GBK bytes, never through a character.
    EXPECT_TRUE(t.setValue(r, QStringLiteral("pinming"), QString(30, QChar(0x6BDB))));  // 60 bytes
    // Thirty characters of two bytes are 60 bytes against a width of 50, so 25 remain. The call
    // above still returns true: cutting text is not a refusal.
    EXPECT_EQ(t.value(r, QStringLiteral("pinming")).toString().size(), 25);
}

// A number field takes a finite number within what its column holds (money by default), whether
// it arrives as text or as a number; anything else leaves the cell as it was.
TEST(MemTable, NumberFieldsRefuseWhatIsNotFiniteOrBeyondTheirRange) {
    MemTable t;
    purchaseLines(t);
    // Narrows the quantity to -99999 up to 99999999, while the price keeps the default money
    // range; the same kind of input can therefore pass in one field and fail in the other.
    t.setRange(QStringLiteral("shuliang"), NumberInput::kLineQuantity);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The stored figure counts only where taken is true; for a refused value the test expects the
    // earlier cell content instead. The limits themselves are allowed: 922337203685477 is taken
    // and 922337203685478 is not.
    struct Case {
        const char* field;
        QVariant value;
        bool taken;
        double stored;
    } cases[] = {
        {"shijia", QStringLiteral("nan"), false, 0},
        {"shijia", QStringLiteral("-inf"), false, 0},
        {"shijia", QStringLiteral("Infinity"), false, 0},
        {"shijia", QStringLiteral("1e400"), false, 0},
        {"shijia", nan, false, 0},
        {"shijia", inf, false, 0},
        {"shijia", 1e308, false, 0},
        {"shijia", QStringLiteral("922337203685478"), false, 0},
        {"shijia", QStringLiteral("-922337203685478"), false, 0},
        {"shijia", QStringLiteral("922337203685477"), true, 922337203685477.0},
        {"shijia", -922337203685477.0, true, -922337203685477.0},
        {"shijia", QStringLiteral("￥1,234.5"), true, 1234.5},
        {"shijia", QStringLiteral("1e3"), true, 1000},
        {"shuliang", QStringLiteral("100000000"), false, 0},
        {"shuliang", -100000.0, false, 0},
        {"shuliang", QStringLiteral("99999999"), true, 99999999},
        {"shuliang", QStringLiteral("-99999"), true, -99999},
    };
    for (const Case& c : cases) {
        const int r = t.append();
        // A valid 7 goes in first, so a refusal that wrongly cleared or overwrote the cell would
        // show. After a refused value the cell must still read 7.
        t.setValue(r, QString::fromUtf8(c.field), 7);
        EXPECT_EQ(t.setValue(r, QString::fromUtf8(c.field), c.value), c.taken) << c.field << " " << c.value.toString().toStdString();
        EXPECT_DOUBLE_EQ(t.value(r, QString::fromUtf8(c.field)).toDouble(), c.taken ? c.stored : 7)
            << c.field << " " << c.value.toString().toStdString();
    }
    // Handed on by field name, a refused number is named, not stored.
    QStringList refused;
    // A new row has no earlier value to keep, so the refused price stays null. The returned index
    // is needed because the cases above have already filled the table.
    const int r = t.appendByFieldName({{QStringLiteral("shijia"), nan}, {QStringLiteral("shuliang"), 2}}, &refused);
    EXPECT_EQ(refused, QStringList{QStringLiteral("shijia")});
    EXPECT_TRUE(t.value(r, QStringLiteral("shijia")).isNull());
}

TEST(MemTable, EditRemoveAndIterate) {
    MemTable t;
    purchaseLines(t);
    // Gives P0, P1 and P2 the quantities 1, 2 and 3, which the subtotal check further down relies
    // on.
    for (int i = 0; i < 3; ++i)
        t.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("P%1").arg(i)}, {QStringLiteral("shuliang"), i + 1}});
    // Later rows move up: P2 goes from index 2 to index 1 and is the row edited below.
    t.removeAt(1);
    ASSERT_EQ(t.count(), 2);
    QStringList codes;
    for (int r = 0; r < t.count(); ++r) codes << t.value(r, 0).toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("P0"), QStringLiteral("P2")}));
    // Editing through the model posts the row.
    int posts = 0;
    // Set after the rows are filled in, so the counter sees the edit through the model and not the
    // three appends.
    t.setPostHook([&](MemTable&, int) { ++posts; });
    EXPECT_TRUE(t.setData(t.index(1, t.fieldIndex(QStringLiteral("shijia"))), 4.5));
    EXPECT_EQ(posts, 1);
    // Row 1 is now P2 with quantity 3, so the new price gives 4.5 × 3 = 13.5.
    EXPECT_DOUBLE_EQ(t.data(t.index(1, t.fieldIndex(QStringLiteral("xiaoji")))).toDouble(), 13.5);
    // A calculated column must not offer an editor, since a value typed there could not be stored.
    EXPECT_FALSE(t.flags(t.index(0, t.fieldIndex(QStringLiteral("xiaoji")))) & Qt::ItemIsEditable);
    t.setReadOnly(true);
    EXPECT_FALSE(t.setData(t.index(1, 0), QStringLiteral("X")));
}

TEST(MemTablePaste, SpreadsheetRowsOverwriteFromTheCurrentRowThenAppend) {
    MemTable t;
    purchaseLines(t);
    t.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("OLD1")}});
    t.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("OLD2")}});
    int posts = 0;
    // Set after the two old rows exist, so the count of 3 covers the pasted rows alone.
    t.setPostHook([&](MemTable&, int) { ++posts; });
    // As a spreadsheet copies three rows: CRLF line ends, a quoted cell with a line break, a final line end.
    const QString text = QStringLiteral("A1\t纯棉毛巾\t12.5\r\nA2\t\"大号\n浴巾\"\t3\r\nA3\t牙刷\t1,000\r\n");
    // Starting at row 1, A1 overwrites OLD2, then the table ends and A2 and A3 are appended: one
    // written, two appended, four rows in all. The final line end adds no empty row, and OLD1
    // above the start is untouched.
    const auto res = t.pasteText(text, 1, {QStringLiteral("商品编号"), QStringLiteral("pinming"), QStringLiteral("shuliang")});
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    EXPECT_EQ(res.written, 1);
    EXPECT_EQ(res.appended, 2);
    EXPECT_EQ(posts, 3);
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t.value(0, 0).toString(), QStringLiteral("OLD1"));
    EXPECT_EQ(t.value(1, 0).toString(), QStringLiteral("A1"));
    // A line break inside quotes belongs to the cell and does not start a new row; the quotes
    // themselves are removed.
    EXPECT_EQ(t.value(2, QStringLiteral("pinming")).toString(), QStringLiteral("大号\n浴巾"));
    EXPECT_DOUBLE_EQ(t.value(3, QStringLiteral("shuliang")).toDouble(), 1000.0);
}

TEST(MemTablePaste, BadCellsAreReportedAndNothingIsWritten) {
    // The order of the names maps clipboard columns to fields. In the first case row 1 is fine and
    // row 2 is not, so the paste has to check every cell before it writes any; a write as it goes
    // would leave A1 behind.
    const QStringList fields{QStringLiteral("商品编号"), QStringLiteral("pinming"), QStringLiteral("shuliang")};
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"A1\t毛巾\t2\nA2\t浴巾\t两个\n", "第2行第3列（shuliang）不是数字：两个"},
        {"A1\t毛巾\t2\t多余\n", "第1行有4列数据，从当前列起只有3列可以粘贴，请先对应好表格的列。"},
        {"\r\n", "剪贴板中没有可以粘贴的数据。"},
    };
    for (const auto& c : cases) {
        MemTable t;
        purchaseLines(t);
        // A row with known values stands at the paste position, so both an overwrite and an extra
        // row would be noticed.
        t.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("KEEP")}, {QStringLiteral("shuliang"), 9}});
        const auto res = t.pasteText(QString::fromUtf8(c.text), 0, fields);
        EXPECT_FALSE(res.ok) << c.text;
        EXPECT_EQ(res.error, QString::fromUtf8(c.error));
        ASSERT_EQ(t.count(), 1);
        EXPECT_EQ(t.value(0, 0).toString(), QStringLiteral("KEEP"));
        EXPECT_DOUBLE_EQ(t.value(0, QStringLiteral("shuliang")).toDouble(), 9.0);
    }
    // Empty trailing cells (a copied range with blank columns) are not extra columns.
    MemTable t;
    // Two blank cells follow the three used ones, five against three fields. Since they are empty
    // they are ignored, unlike 多余 in the case above.
    purchaseLines(t);
    EXPECT_TRUE(t.pasteText(QStringLiteral("A1\t毛巾\t2\t\t\n"), 0, fields).ok);
}

TEST(MemTablePaste, ClipboardBytesInGbkOrUtf8) {
    // GBK bytes that are valid UTF-8 as well ("统一" would read "ͳһ", "皮鞋" "ƤЬ"), whole blocks
    // of them, Latin letters and signs a shop writes, a mixed block decided as a whole.
    for (const char* t : {"B1\t蓝色毛巾\t3\r\n", "统一", "皮鞋", "统一\t皮鞋\r\n", "Café 200ml\t×2\t￥5.00",
                          "A1\t统一\t2\r\nA2\t纯棉毛巾 50×70cm\t3\r\n"}) {
        // Each text goes through four ways: UTF-8 and GBK bytes with the encoding guessed, then
        // both with the encoding named. A named encoding settles what the bytes alone leave open.
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(MemTable::decodeClipboard(text.toUtf8()), text) << t;
        EXPECT_EQ(MemTable::decodeClipboard(Gbk::encode(text)), text) << t;
        EXPECT_EQ(MemTable::decodeClipboard(Gbk::encode(text), QStringLiteral("GBK")), text) << t;
        EXPECT_EQ(MemTable::decodeClipboard(text.toUtf8(), QStringLiteral("utf-8")), text) << t;
    }
    // NULs after the text, or inside it, and other control bytes are no text; what is around them stays.
    EXPECT_EQ(MemTable::decodeClipboard(QByteArray("A1\t2\r\n\0\0", 8)), QStringLiteral("A1\t2\r\n"));
    // The NUL is removed before the x, so the text after it is kept. Treating the bytes as a C
    // string would end at that point and lose it.
    EXPECT_EQ(MemTable::decodeClipboard(Gbk::encode(QStringLiteral("统一\r\n")) + QByteArray(1, '\0') + "x"),
              QStringLiteral("统一\r\nx"));
    // The literal is split because a hex escape would otherwise swallow the digit after it. The
    // length of 7 is given by hand, and the tab survives the removal of control characters since
    // it separates cells.
    EXPECT_EQ(MemTable::decodeClipboard(QByteArray("A\x01" "1\t\x1b" "2\x7f", 7)), QStringLiteral("A1\t2"));
    EXPECT_EQ(MemTable::decodeClipboard(Gbk::encode(QStringLiteral("皮")) + QByteArray(1, '\0') + Gbk::encode(QStringLiteral("鞋")),
                                        QStringLiteral("GBK")),
              QStringLiteral("皮鞋"));
}

TEST(MemTablePaste, ControlCharactersAreDroppedAndNoRowAfterThemIsLost) {
    MemTable t;
    purchaseLines(t);
    t.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("A1")}});
    t.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("A2")}});
    t.appendByFieldName({{QStringLiteral("商品编号"), QStringLiteral("A3")}});
    const QChar nul(0);
    // NULs and control characters stand inside a cell, before one, after one and behind the last
    // line end. The two trailing NULs must not count as a fourth row, hence three written and none
    // appended.
    const QString text = QStringLiteral("B1\r\nB") + nul + QStringLiteral("2\r\n\x1b") + QStringLiteral("B3\x7f\r\n") + nul + nul;
    const auto res = t.pasteText(text, 0, {QStringLiteral("商品编号")});
    ASSERT_TRUE(res.ok);
    EXPECT_EQ(res.written, 3);
    EXPECT_EQ(res.appended, 0);
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.value(0, 0).toString(), QStringLiteral("B1"));
    EXPECT_EQ(t.value(1, 0).toString(), QStringLiteral("B2"));
    EXPECT_EQ(t.value(2, 0).toString(), QStringLiteral("B3"));
}

TEST(MemTablePaste, RefusalsNameTheColumnByItsCaptionAndSayWhatIsWrong) {
    MemTable t;
    purchaseLines(t);
    // The returned index serves to look up the field's name here and to read the date cell further
    // down.
    const int date = t.addField(QStringLiteral("riqi"), QMetaType::QDate);
    const QStringList fields{QStringLiteral("shuliang"), t.field(date).name};
    // Captions run parallel to the field names and take their place in messages: the user reads
    // 数量, while the paste test without captions gets shuliang.
    const QStringList captions{QStringLiteral("数量"), QStringLiteral("日期")};
    auto res = t.pasteText(QStringLiteral("两个\t2026-03-01\r\n"), 0, fields, captions);
    EXPECT_EQ(res.error, QStringLiteral("第1行第1列（数量）不是数字：两个"));
    // The text has the form of a date, but February has no 30th day, so it is refused and not
    // moved into March.
    res = t.pasteText(QStringLiteral("2\t2026-02-30\r\n"), 0, fields, captions);
    EXPECT_EQ(res.error, QStringLiteral("第1行第2列（日期）不是日期：2026-02-30"));
    EXPECT_EQ(t.count(), 0);
    // The first row is good and the second is not; the table must still be empty after this and
    // the next attempt.
    res = t.pasteText(QStringLiteral("2\t2026-03-01\r\ninf\t2026-03-02\r\n"), 0, fields, captions);
    EXPECT_EQ(res.error, QStringLiteral("第2行第1列（数量）不是数字：inf"));
    // 1e308 is a finite number, so the message gives the allowed range, whereas inf is reported as
    // no number at all.
    res = t.pasteText(QStringLiteral("2\t2026-03-01\r\n1e308\t2026-03-02\r\n"), 0, fields, captions);
    EXPECT_EQ(res.error, QStringLiteral("第2行第1列（数量）超出范围，必须在-922337203685477和922337203685477之间。"));
    EXPECT_EQ(t.count(), 0);
    ASSERT_TRUE(t.pasteText(QStringLiteral("2\t2026-03-01\r\n"), 0, fields, captions).ok);
    EXPECT_EQ(t.value(0, date).toDate(), QDate(2026, 3, 1));

    // A read-only line table takes no paste.
    t.setReadOnly(true);
    // The refusal comes before any cell is written, so the quantity pasted earlier is still 2.
    res = t.pasteText(QStringLiteral("5\r\n"), 0, fields, captions);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.error, QStringLiteral("只读状态无法粘贴。"));
    EXPECT_DOUBLE_EQ(t.value(0, QStringLiteral("shuliang")).toDouble(), 2.0);
}

// Adds nothing to DbTest; it gives the query test a suite name of its own along with the db()
// connection.
class MemTableQuery : public DbTest {};

TEST_F(MemTableQuery, LoadsRowsWithNumberTypesForComputedColumns) {
    db().exec(QStringLiteral("create table t (名称 TEXT, 数量 REAL, 次数 INTEGER)"));
    db().exec(QStringLiteral("insert into t values ('甲', 1.5, 2), ('乙', 2.25, 3)"));
    // The last two columns are expressions and not columns of the table, yet they need a usable
    // type: 数量*2 must come out as Double and the joined text as text.
    QSqlQuery q = db().exec(QStringLiteral("select 名称, 数量, 次数, 数量*2 as 双倍, '' || 名称 as 文字 from t"));
    MemTable m;
    // No addField call is needed: the query's columns become the fields, in the order of the
    // select.
    m.loadQuery(q);
    ASSERT_EQ(m.count(), 2);
    ASSERT_EQ(m.fieldCount(), 5);
    EXPECT_EQ(m.field(0).type, QMetaType::QString);
    EXPECT_EQ(m.field(1).type, QMetaType::Double);
    EXPECT_EQ(m.field(2).type, QMetaType::LongLong);
    EXPECT_EQ(m.field(3).type, QMetaType::Double);
    EXPECT_EQ(m.field(4).type, QMetaType::QString);
    EXPECT_DOUBLE_EQ(m.value(1, QStringLiteral("双倍")).toDouble(), 4.5);
}
