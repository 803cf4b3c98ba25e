// The one partner search as each pick list asks it, and the one insert of a new partner.
#include <gtest/gtest.h>

#include "common/db.h"
#include "common/search/partnersearch.h"
#include "fixture.h"

namespace {

using PartnerSearch::Kind;

// The register is laid out so that one text hits different columns and kinds: 张 is in the name of
// customer K001 and in the contact of supplier G001, and a % stands in the remark of K002. K003
// has no kind at all, and a search for customers must still find it.
class PartnerSearchTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // code, name, kind, contact, phone, mnemonic, address, remark, region
        partner("K001", "张三", "客户", "李小姐", "13800001111", "zs", "北京路1号", "老客户", "东区");
        partner("K002", "李四", "会员", "", "", "ls", "", "50%折", "西区");
        partner("K003", "王五", nullptr, "", "", "ww", "", "", "东区");
        partner("G001", "华润供应", "供应商", "张经理", "", "hrgy", "", "", "东区");
        partner("G002", "可口可乐", "供应商", "", "", "kkkl", "上海路", "", "");
    }
    void partner(const char* code, const char* name, const char* kind, const char* contact, const char* phone,
                 const char* mnemonic, const char* address, const char* remark, const char* region) {
        // All texts are bound as parameters. A nullptr kind is bound as a null of text type, so
        // the column holds NULL and not an empty text.
        db().exec("insert into 客户表(客户编号,客户名称,客户类型,联系人,联系方式,助记码,客户地址,客户备注,客户区域) "
                  "values(:c,:n,:k,:p,:t,:z,:a,:r,:g)",
                  {{"c", QString::fromUtf8(code)}, {"n", QString::fromUtf8(name)},
                   {"k", kind ? QVariant(QString::fromUtf8(kind)) : QVariant(QMetaType(QMetaType::QString))},
                   {"p", QString::fromUtf8(contact)}, {"t", QString::fromUtf8(phone)}, {"z", QString::fromUtf8(mnemonic)},
                   {"a", QString::fromUtf8(address)}, {"r", QString::fromUtf8(remark)}, {"g", QString::fromUtf8(region)}});
    }
    // Returns one column of the found rows in the order the search gives them, so a comparison
    // checks order as well as content. The column is a parameter because a pick may rename it, as
    // the sales pick does with 单位编号; a name the rows lack would give empty texts, not an error.
    QStringList codes(const PartnerSearch::Query& q, const char* column = "客户编号") {
        QStringList out;
        for (const QVariantMap& r : PartnerSearch::rows(db(), q)) out << r.value(QString::fromUtf8(column)).toString();
        return out;
    }
};

TEST_F(PartnerSearchTest, KindsAndTypedText) {
    // The expected lists are in code order, so the G codes come before the K codes when both kinds
    // are searched.
    const struct {
        const char* what;
        Kind kind;
        const char* text;
        QStringList expected;
    } cases[] = {
        {"customers, an empty kind among them", Kind::Customers, "", {"K001", "K002", "K003"}},
        {"suppliers", Kind::Suppliers, "", {"G001", "G002"}},
        {"all", Kind::All, "", {"G001", "G002", "K001", "K002", "K003"}},
        {"a customer's name, not a supplier's contact", Kind::Customers, "张", {"K001"}},
        {"every partner", Kind::All, "张", {"G001", "K001"}},
        {"a supplier's address", Kind::Suppliers, "上海", {"G002"}},
        {"initials in any case, blanks around", Kind::Customers, " ZS ", {"K001"}},
        {"a phone number", Kind::Customers, "0000111", {"K001"}},
        {"% is a plain character", Kind::Customers, "%", {"K002"}},
        {"_ is a plain character", Kind::All, "_", {}},
        {"nothing", Kind::Customers, "赵", {}},
    };
    for (const auto& c : cases) {
        PartnerSearch::Query q;
        q.kind = c.kind;
        q.text = QString::fromUtf8(c.text);
        EXPECT_EQ(codes(q), c.expected) << c.what;
    }
}

TEST_F(PartnerSearchTest, ColumnsFiltersAndOrder) {
    PartnerSearch::Query q;
    q.in = {QStringLiteral("客户名称")};
    q.text = QStringLiteral("北京");  // only in K001's address, which is not searched here
    EXPECT_EQ(codes(q), QStringList{});
    q = {};
    q.kind = Kind::All;
    // The blanks around 会 are dropped, and the empty text for 客户名称 sets no condition. What remains
    // is a kind containing 会, which K002 alone has.
    q.contains = {{QStringLiteral("客户类型"), QStringLiteral(" 会 ")}, {QStringLiteral("客户名称"), QString()}};
    EXPECT_EQ(codes(q), QStringList{"K002"});
    q = {};
    q.equals = {{QStringLiteral("客户区域"), QStringLiteral("东区")}};
    q.orderBy = QStringLiteral("客户编号 desc");
    EXPECT_EQ(codes(q), (QStringList{"K003", "K001"}));
    // This condition is added to the filter on 东区, which is still set, and does not replace it:
    // K003 and K001 are left by the region, and shutting out 王五 leaves K001. The :not gets its
    // value from params.
    q.where = {QStringLiteral("客户名称 <> :not")};
    q.params = {{QStringLiteral("not"), QStringLiteral("王五")}};
    EXPECT_EQ(codes(q), QStringList{"K001"});
    // A query left at its defaults finds the three customers and no supplier. The select then cuts
    // each row down to the one column.
    q = {};
    q.select = QStringLiteral("客户名称");
    const QList<QVariantMap> rows = PartnerSearch::rows(db(), q);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.first().keys(), QStringList{"客户名称"});
}

// The sales order's customer pick, branch by branch.
TEST_F(PartnerSearchTest, SalesOrderCustomerPick) {
    // With nothing typed, blanks included, the region narrows the customers, and 全部区域 or an empty
    // region means no limit. A typed text searches every partner and ignores the region: 张 with 西区
    // still finds two partners of 东区. For a copied order the name, without its outer blanks, has
    // to match in full, so 可口 does not find 可口可乐.
    const struct {
        const char* what;
        const char* typed;
        bool copied;
        const char* region;
        QStringList expected;
    } cases[] = {
        {"empty: the customers", "", false, "全部区域", {"K001", "K002", "K003"}},
        {"empty, no region chosen", "", false, "", {"K001", "K002", "K003"}},
        {"empty with a region: its customers", " ", false, "东区", {"K001", "K003"}},
        {"typed: every partner", "张", false, "西区", {"G001", "K001"}},
        {"copied order: the exact name, any kind", " 可口可乐 ", true, "东区", {"G002"}},
        {"copied order: no near names", "可口", true, "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codes(PartnerSearch::salesCustomerPick(QString::fromUtf8(c.typed), c.copied, QString::fromUtf8(c.region)),
                        "单位编号"),
                  c.expected)
            << c.what;
    // value(0) gives an empty map when nothing was found, so a miss shows as failed checks and not
    // as a crash.
    const QVariantMap first = PartnerSearch::rows(db(), PartnerSearch::salesCustomerPick("张三", false, {})).value(0);
    EXPECT_EQ(first["单位名称"].toString(), "张三");
    EXPECT_EQ(first["单位地址"].toString(), "北京路1号");
    EXPECT_EQ(first["联系人"].toString(), "李小姐");
    EXPECT_EQ(first["客户备注"].toString(), "老客户");
    // For these two just their presence is checked, as the fixture's insert sets neither.
    EXPECT_TRUE(first.contains("价格类型"));
    EXPECT_TRUE(first.contains("会员折扣"));
}

TEST_F(PartnerSearchTest, PurchaseSupplierPick) {
    EXPECT_EQ(codes(PartnerSearch::supplierPick("")), (QStringList{"G001", "G002"}));
    EXPECT_EQ(codes(PartnerSearch::supplierPick("张")), QStringList{"G001"});
    EXPECT_EQ(codes(PartnerSearch::supplierPick("KKKL")), QStringList{"G002"});
    // This text stands in the remark of K001, a customer, so the supplier pick must not find it.
    EXPECT_EQ(codes(PartnerSearch::supplierPick("老客户")), QStringList{});
    const QVariantMap g = PartnerSearch::rows(db(), PartnerSearch::supplierPick("上海")).value(0);
    // A QVariantMap keeps its keys sorted, so this is the sorted order and not that of the select.
    // Comparing the whole list also shows that no other column is fetched.
    EXPECT_EQ(g.keys(), (QStringList{"客户名称", "客户地址", "客户备注", "客户编号", "联系人", "联系方式"}));
}

class PartnerInsertTest : public DbTest {
protected:
    // Reads a partner back by its code; an unknown code gives an empty map, whose values are all
    // null.
    QVariantMap row(const QString& code) {
        return db().rows("select * from 客户表 where 客户编号=:c", {{"c", code}}).value(0);
    }
};

TEST_F(PartnerInsertTest, WritesTheSetColumnsOnly) {
    PartnerInsert::NewPartner n;
    n.code = QStringLiteral("N1");
    n.name = QStringLiteral("新客");
    // Set, but to a null of text type: it has to reach the table as NULL.
    n.birthday = QVariant(QMetaType(QMetaType::QString));
    n.discount = 0.85;
    PartnerInsert::insert(db(), n);
    const QVariantMap r = row("N1");
    EXPECT_EQ(r["客户名称"].toString(), "新客");
    EXPECT_DOUBLE_EQ(r["会员折扣"].toDouble(), 0.85);
    EXPECT_TRUE(r["客户生日"].isNull());
    EXPECT_TRUE(r["客户类型"].isNull());
    EXPECT_TRUE(r["录入员"].isNull());
    // Columns not written keep their defaults.
    EXPECT_DOUBLE_EQ(r["期初余额"].toDouble(), 0);
    EXPECT_FALSE(r["时间"].toString().isEmpty());
}

TEST_F(PartnerInsertTest, TheDocumentsNewPartner) {
    // The document supplies eight texts and the rest is filled in: the mnemonic hrwj comes from
    // the initials of 华润万家 (hua run wan jia), the discount is 1, and the opening balance and
    // points are 0.
    PartnerInsert::insert(db(), PartnerInsert::fromDocument(QStringLiteral("供应商"), QStringLiteral("007"),
                                                            QStringLiteral("华润万家"), QStringLiteral("深圳路"),
                                                            QStringLiteral("刘经理"), QStringLiteral("0755-1"),
                                                            QStringLiteral("零售价"), QStringLiteral("小王")));
    const QVariantMap r = row("007");
    const QList<std::pair<const char*, QVariant>> expected = {
        {"客户名称", "华润万家"}, {"客户类型", "供应商"}, {"客户地址", "深圳路"}, {"联系人", "刘经理"},
        {"联系方式", "0755-1"},   {"会员折扣", 1.0},      {"价格类型", "零售价"}, {"助记码", "hrwj"},
        {"期初余额", 0.0},        {"期初积分", 0.0},      {"录入员", "小王"}};
    // Both sides are compared as text, so 1.0 here and the number read back both give "1" whatever
    // their types are.
    for (const auto& [column, value] : expected)
        EXPECT_EQ(r.value(QString::fromUtf8(column)).toString(), value.toString()) << column;
    // What the document does not know must be NULL, not an empty text.
    for (const char* empty : {"客户区域", "客户邮箱", "客户备注", "客户生日", "业务员", "客户密码"})
        EXPECT_TRUE(r.value(QString::fromUtf8(empty)).isNull()) << empty;
}

// Many at once (a stream on the server, long enough to be sent in several parts): every text
// arrives as given, whatever its characters, and a null text stays NULL beside an empty one.
TEST_F(PartnerInsertTest, ManyPartnersKeepEveryCharacterOfTheirTexts) {
    // Each of these two characters takes two QChars and four bytes in UTF-8, so code that counts
    // one QChar as one character would break them.
    const QString rare = QString::fromUcs4(U"\U00020BB7\U0001F600");  // beyond the 16-bit range
    // Tabs, line breaks and backslashes can be separators or escapes in a text stream, and a lone
    // \N can be its mark for null. Here they are plain data and must come back unchanged, as must
    // the blanks at both ends of the last text.
    const QList<QString> texts = {QStringLiteral("北京路1号"), QStringLiteral("a\tb"), QStringLiteral("行一\n行二\r"),
                                  QStringLiteral("C:\\新\\N"), QStringLiteral("\\N"), QStringLiteral("é ü ß"),
                                  rare, QStringLiteral("  两边空  ")};
    QList<PartnerInsert::NewPartner> many;
    // The eight texts go round over the 300 rows, so each is written at least 37 times at
    // different places; M10, for one, gets the text at 10 % 8 = 2, the one with line breaks. The
    // addresses alone come to 300 times 600, or 180,000 bytes.
    for (int i = 0; i < 300; ++i) {
        PartnerInsert::NewPartner n;
        n.code = QStringLiteral("M%1").arg(i);
        n.name = texts.at(i % texts.size());
        n.address = QString(200, QChar(0x4e00 + i));  // 600 bytes a row as UTF-8
        // The difference lies in the QString inside: QString() is null, while QStringLiteral("")
        // is empty but not null. Odd rows get the null and even rows the empty text, so the two
        // alternate all through the data.
        n.remark = i % 2 ? QVariant(QString()) : QVariant(QStringLiteral(""));
        n.openingBalance = i * 0.25;
        many << n;
    }
    PartnerInsert::insertAll(db(), many);
    EXPECT_EQ(db().scalar("select count(*) from 客户表").toInt(), 300);
    // Each row is looked up by its own code, and its address repeats a character no other row has,
    // so a text that slipped into a neighbouring row would be noticed.
    for (int i = 0; i < 300; ++i) {
        const QVariantMap r = row(QStringLiteral("M%1").arg(i));
        EXPECT_EQ(r["客户名称"].toString(), texts.at(i % texts.size())) << i;
        EXPECT_EQ(r["客户地址"].toString(), QString(200, QChar(0x4e00 + i))) << i;
        EXPECT_EQ(r["客户备注"].isNull(), i % 2 == 1) << i;
        EXPECT_EQ(r["客户备注"].toString(), "") << i;
        EXPECT_DOUBLE_EQ(r["期初余额"].toDouble(), i * 0.25) << i;
    }
}

}  // namespace
