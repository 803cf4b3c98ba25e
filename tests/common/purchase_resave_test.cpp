#include <gtest/gtest.h>

#include "common/docnumber.h"
#include "common/documents/purchase.h"
#include "fixture.h"
#include "shop.h"

namespace {

using namespace Purchase;

// A product whose every column carries its own value, one variant with opening stock, and an
// order for it stored by the new order's save; then re-saved as the view window does.
class PurchaseResaveTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Shop::partner(db(), {.code = "G01", .name = "宏达批发", .kind = "供应商"});
        Shop::partner(db(), {.code = "G02", .name = "新华贸易", .kind = "供应商"});
    }
    void addProduct(const QString& code) {
        Shop::product(db(),
                      {.code = code, .name = "可乐", .spec = "330ml", .unit = "罐", .remark = "冷藏", .cost = 2.0,
                       .retail = 3.0, .supplierCode = "G09", .category = "饮料", .pinyin = "kl", .brand = "可口",
                       .wholesale = 2.8, .special = Shop::no, .created = "2026-01-01 08:00:00", .upper = 200.0,
                       .lower = 10.0, .member = 2.9, .discount = 0.95, .commission = 0.05, .profile = "经典",
                       .uploaded = Shop::no, .supplierName = "旧供应商", .counted = Shop::yes,
                       .specialUntil = "2026-12-31 00:00:00", .box = "箱", .perBox = 24.0, .afterSaleDays = 7},
                      {{.barcode = "6901234567890", .warehouse = "总仓", .qty = 12.0, .cost = 1.8}});
    }
    // A stored order of one line of the product at its own prices (so the save leaves them), for
    // 宏达批发 on the day.
    QString enter(const QString& code, const QDate& day, bool valid = true) {
        DocNumberUser u;
        u.currentUser = "小王";
        Header h;
        h.number = DocNumber::reserve(db(), "采购明细表", day, "运费", "日期", u);
        h.date = day.toString("yyyy-MM-dd");
        h.supplierName = "宏达批发";
        h.supplierCode = "G01";
        h.balanceText = "0";
        h.warehouse = "总仓";
        h.account = "现金";
        h.handler = "老李";
        h.valid = valid;
        h.total = 20;
        Line l;
        l.productCode = code;
        l.name = "可乐";
        l.barcode = "6901234567890";
        l.quantity = 10;
        l.price = 2.0;
        l.cost = 2.0;
        l.retail = 3.0;
        l.wholesale = 2.8;
        l.member = 2.9;
        SaveContext c;
        c.user = "小王";
        c.department = "总仓";
        EXPECT_EQ(save(db(), Doc{h, {l}}, c, false).status, SaveStatus::Saved);
        return h.number;
    }
    // The view's line row of an edited price.
    static QVariantMap row(const QString& code, double qty, double cost, double retail, double wholesale,
                           double member, const QString& colour = "", const QString& size = "",
                           const QString& barcode = "", const QString& batch = "") {
        return {{"商品编号", code}, {"pinming", "可乐"},     {"shuliang", qty},       {"shijia", cost},
                {"jinjia", 2.0},   {"danjia", retail},     {"pifajia", wholesale}, {"huiyuanjia", member},
                {"fzxishu", 0},    {"yanse", colour},      {"chima", size},        {"tiaoma", barcode},
                {"pici", batch}};
    }
    ResaveResult resaveAs(const QString& number, const QList<QVariantMap>& rows, bool pricesEdited,
                          bool keepsPrices = false) {
        std::optional<StoredOrder> o = load(db(), number, false);
        EXPECT_TRUE(o.has_value());
        Header h = o->header;
        h.supplierCode = "G02";
        h.supplierName = "新华贸易";
        ResaveContext c;
        c.user = "小张";
        c.department = "分店";
        c.pricesEdited = pricesEdited;
        c.keepsPrices = keepsPrices;
        return resave(db(), h, rows, c);
    }
    // Every column of the row but its key, against the values written out by hand.
    static void expectRow(const Row& got, const QVariantMap& want, const char* what) {
        EXPECT_EQ(got.size() - 1, want.size()) << what;
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            ASSERT_TRUE(got.contains(it.key())) << what << " " << it.key().toStdString();
            const QVariant g = got.value(it.key());
            if (it.value().typeId() == QMetaType::Double || it.value().typeId() == QMetaType::Int)
                EXPECT_DOUBLE_EQ(g.toDouble(), it.value().toDouble()) << what << " " << it.key().toStdString();
            else
                EXPECT_EQ(g.toString(), it.value().toString()) << what << " " << it.key().toStdString();
        }
    }
};

// The variant and product rows after a re-save that adds a variant typed in another letter case
// and edits the prices: the catalogue's code on the variant and the lines, the new variant once
// with opening quantity and cost 0 in the user's department, the product's prices from its first
// line (to a later line of the product the earlier one is the newest purchase), the supplier the
// order's new one, every other column as it was.
TEST_F(PurchaseResaveTest, VariantAndProductRowsAfterAResave) {
    addProduct("P001");
    const QString number = enter("P001", QDate(2026, 3, 5));
    const ResaveResult r = resaveAs(number,
                                    {row("p001", 5, 2.4, 3.6, 3.3, 3.4, "蓝", " XL ", "555 ", "B7"),
                                     row("P001", 1, 9, 9.9, 9.8, 9.7, "蓝", "XL", "555", "B7"),
                                     row("P001", 2, 2.2, 3.1, 2.9, 3.0, "", "", "6901234567890", "")},
                                    true);
    ASSERT_EQ(r.status, ResaveStatus::Saved);

    const QList<Row> variants = db().rows("select * from 颜色尺码表 where 商品编号 like 'p001' order by 编号");
    ASSERT_EQ(variants.size(), 2);
    expectRow(variants[0],
              {{"商品编号", "P001"}, {"颜色", ""}, {"尺码", ""}, {"条码", "6901234567890"}, {"批次", ""},
               {"期初仓库", "总仓"}, {"期初数量", 12.0}, {"期初进价", 1.8}},
              "the product's own variant");
    expectRow(variants[1],
              {{"商品编号", "P001"}, {"颜色", "蓝"}, {"尺码", "XL"}, {"条码", "555"}, {"批次", "B7"},
               {"期初仓库", "分店"}, {"期初数量", 0.0}, {"期初进价", 0.0}},
              "the new variant");

    const QList<Row> products = db().rows("select * from 商品表 where 商品编号 like 'p001'");
    ASSERT_EQ(products.size(), 1);
    expectRow(products[0],
              {{"商品编号", "P001"}, {"品名", "可乐"}, {"规格", "330ml"}, {"单位", "罐"}, {"备注", "冷藏"},
               {"进价", 2.4}, {"单价", 3.6}, {"供应商编号", "G02"}, {"商品类别", "饮料"}, {"助记码", "kl"},
               {"品牌", "可口"}, {"批发价", 3.3}, {"特价", 0}, {"创建时间", "2026-01-01 08:00:00"},
               {"库存上限", 200.0}, {"库存下限", 10.0}, {"会员价", 3.4}, {"默认折扣", 0.95}, {"提成率", 0.05},
               {"简介", "经典"}, {"上传", 0}, {"供应商名称", "旧供应商"}, {"统计", -1},
               {"特价到期时间", "2026-12-31 00:00:00"}, {"辅助单位", "箱"}, {"单位系数", 24.0}, {"售后提醒", 7}},
              "the product");

    QStringList stored;
    for (const QVariant& v : db().column("select 商品编号 || '/' || 颜色 || '/' || 尺码 || '/' || 条码 || '/' || "
                                         "CAST(数量 AS INTEGER) from 采购明细记录表 where 单号=:n order by 编号",
                                         {{"n", number}}))
        stored << v.toString();
    EXPECT_EQ(stored.join(' '),
              "P001/蓝/XL/555/5 P001/蓝/XL/555/1 P001///6901234567890/2");
}

// A code the catalogue lacks: the re-save makes its variant but no product.
TEST_F(PurchaseResaveTest, ACodeTheCatalogueLacksGetsAVariantButNoProduct) {
    addProduct("P001");
    const QString number = enter("P001", QDate(2026, 3, 5));
    ASSERT_EQ(resaveAs(number, {row("P001", 1, 2, 3, 2.8, 2.9, "", "", "6901234567890"), row("X9", 1, 5, 6, 5.5, 5.8)},
                       true)
                  .status,
              ResaveStatus::Saved);
    EXPECT_EQ(db().scalar("select count(*) from 商品表 where 商品编号 like 'x9'").toInt(), 0);
    const QList<Row> variants = db().rows("select * from 颜色尺码表 where 商品编号='X9'");
    ASSERT_EQ(variants.size(), 1);
    expectRow(variants[0],
              {{"商品编号", "X9"}, {"颜色", ""}, {"尺码", ""}, {"条码", ""}, {"批次", ""}, {"期初仓库", "分店"},
               {"期初数量", 0.0}, {"期初进价", 0.0}},
              "the variant");
}

// Which re-saves carry the edited prices (实价 2.4, 单价 3.6, 批发价 3.3, 会员价 3.4) to the product.
TEST_F(PurchaseResaveTest, PricesFollowOnlyAnEditOfTheNewestPurchase) {
    struct Case {
        const char* what;
        bool valid, edited, keeps;
        const char* otherDay;  // another order of the product, or none
        double cost, retail, wholesale, member;
        const char* supplier;
    } cases[] = {
        {"not edited", true, false, false, nullptr, 2.0, 3.0, 2.8, 2.9, "G01"},
        {"edited, no other purchase", true, true, false, nullptr, 2.4, 3.6, 3.3, 3.4, "G02"},
        {"edited, an older purchase", true, true, false, "2026-03-01", 2.4, 3.6, 3.3, 3.4, "G02"},
        {"edited, a later purchase", true, true, false, "2026-03-09", 2.0, 3.0, 2.8, 2.9, "G01"},
        {"edited, a purchase of the same day", true, true, false, "2026-03-05", 2.0, 3.0, 2.8, 2.9, "G01"},
        {"not valid, no other purchase", false, true, false, nullptr, 2.4, 3.6, 3.3, 3.4, "G02"},
        {"not valid, an older purchase", false, true, false, "2026-03-01", 2.0, 3.0, 2.8, 2.9, "G01"},
        {"keeping the sale prices", true, true, true, nullptr, 2.4, 3.0, 2.8, 2.9, "G02"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case its own product, so the orders of one case are no purchase of another's.
        const QString code = QStringLiteral("C%1").arg(++n);
        addProduct(code);
        const QString number = enter(code, QDate(2026, 3, 5), c.valid);
        if (c.otherDay) enter(code, QDate::fromString(c.otherDay, "yyyy-MM-dd"));
        db().exec("update 商品表 set 供应商编号='G01' where 商品编号=:c", {{"c", code}});
        ASSERT_EQ(resaveAs(number, {row(code, 4, 2.4, 3.6, 3.3, 3.4, "", "", "6901234567890")}, c.edited, c.keeps)
                      .status,
                  ResaveStatus::Saved)
            << c.what;
        const Row p = db().rows("select * from 商品表 where 商品编号=:c", {{"c", code}}).value(0);
        EXPECT_DOUBLE_EQ(p["进价"].toDouble(), c.cost) << c.what;
        EXPECT_DOUBLE_EQ(p["单价"].toDouble(), c.retail) << c.what;
        EXPECT_DOUBLE_EQ(p["批发价"].toDouble(), c.wholesale) << c.what;
        EXPECT_DOUBLE_EQ(p["会员价"].toDouble(), c.member) << c.what;
        EXPECT_EQ(p["供应商编号"].toString(), c.supplier) << c.what;
    }
}

}  // namespace
