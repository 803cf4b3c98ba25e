/*
 * Exercises the purchase service from typing a line to printing: header and line checks, default
 * values and price formulas, adding products by picker or barcode, supplier search, saving, and
 * print variables. The fixture's line table runs checkLine after each post with the shared ctx, so
 * a test steers that check by changing ctx before it posts. Saving tests take a header with a
 * freshly reserved number, call save and then query the order, catalogue, variant, payment and
 * partner tables. The plain tests at several points need no database and call the rule functions
 * directly.
 */
#include <gtest/gtest.h>

#include "backoffice/purchasing/purchaseservice.h"
#include "common/docnumber.h"
#include "common/documents/settled.h"
#include "common/partners.h"
#include "common/pinyin.h"
#include "common/stock.h"
#include "purchasing_fixture.h"
#include "shop.h"
#include "refusewrite.h"

using namespace Purchase;

namespace {

// The first callback decides whether cost figures may be shown. With a null parent the caller owns
// the table and has to delete it.
MemTable* lineTable(QObject* parent, bool showCost = true) {
    auto* t = new MemTable(parent);
    defineLineTable(*t, {[showCost] { return showCost; }, [] { return false; }});
    return t;
}

class PurchaseServiceTest : public PurchasingTest {
protected:
    void SetUp() override {
        PurchasingTest::SetUp();
        lines = lineTable(nullptr);
        // The hook reads ctx at the moment of posting, so a change to ctx affects later posts and
        // not lines already in the table.
        lines->setPostHook([this](MemTable& t, int row) { checkLine(db(), t, row, ctx); });
        Shop::partner("G01", "宏达批发", "供应商");
    }
    void TearDown() override {
        // No parent owns the table, so the fixture frees it, and does so before the base class
        // tears down.
        delete lines;
        PurchasingTest::TearDown();
    }
    // Inserts the placeholder order that save later fills; without it save answers NumberLost.
    QString reserve() {
        DocNumberUser u;
        u.currentUser = QStringLiteral("小王");
        return *Makenewdanhao(db(), "采购明细表", QDate(2026, 3, 5), "运费", "日期", u);
    }
    // Each call reserves another number, so two calls in one test stand for two separate orders.
    // The paid amount defaults to 0, which writes no payment.
    Header header(double paid = 0) {
        Header h;
        h.number = reserve();
        h.date = "2026-03-05";
        h.supplierName = "宏达批发";
        h.supplierCode = "G01";
        h.balanceText = "0";
        h.warehouse = "总仓";
        h.account = "现金";
        h.handler = "小王";
        h.freightText = "0";
        h.totalText = "0";
        h.paid = paid;
        return h;
    }
    QVariantMap line(const QString& code, double qty, double cost, double retail, const QString& barcode = {}) {
        // One cost fills both cost fields and one retail price all three selling prices, so tests
        // can state a line in four values. The variant parts are blank.
        return {{"商品编号", code}, {"pinming", "品" + code}, {"shuliang", qty}, {"shijia", cost}, {"jinjia", cost},
                {"danjia", retail}, {"pifajia", retail}, {"huiyuanjia", retail}, {"fzxishu", 0}, {"tiaoma", barcode},
                {"yanse", ""}, {"chima", ""}, {"pici", ""}};
    }
    SaveContext context() {
        SaveContext c;
        c.user = "小王";
        c.department = "总仓";
        c.retailCaption = "零售价";
        // Partner codes are three digits wide and count from 1, which gives codes such as 012.
        c.codeDigits = 3;
        c.codeBase = 1;
        return c;
    }
    MemTable* lines = nullptr;
    LineCheckContext ctx;
};

// ---- 已清款 ----

TEST(PurchaseSettled, FollowsTheRulesInOrder) {
    // Negative totals are returns and turn the comparison round: -80 with -80 is settled, but -80
    // with 0 is not, although 0 is the larger number. A plain "paid is at least the total" would
    // get that case wrong.
    struct Case {
        double T, P, B;
        bool settled;
    } cases[] = {
        {100, 100, 0, true},   {100, 60, 0, false},  {100, 120, 0, true},
        {100, 60, 40, true},    // B + P = T
        {100, 0, 150, true},    // the shop's credit covers it
        {100, 0, 50, false},   {-80, -80, 0, true},  {-80, 0, 0, false},
        {100, 30, 100, false},  // T equal to B is not below it, and B + P is not T
        {-80, -30, 0, false},  {-80, 0, 20, true},   // credit step for a return
        {0, 0, 0, true},
        {50, -10, 100, false},  // credit would cover it, but money paid back is not a payment
    };
    for (const Case& c : cases)
        EXPECT_EQ(Documents::settled(c.T, c.P, c.B), c.settled) << "T=" << c.T << " P=" << c.P << " B=" << c.B;
}

// ---- Checks ----

TEST(PurchaseChecks, HeaderRefusalsComeInOrder) {
    Header ok;
    ok.warehouse = "总仓";
    ok.account = "现金";
    ok.supplierName = "宏达";
    ok.supplierCode = "G01";
    ok.balanceText = "0";
    ok.totalText = "0";
    ok.freightText = "0";
    ok.date = "2026-03-05";
    // The unspoiled header must pass, or the refusals below would prove nothing.
    EXPECT_EQ(headerRefusal(ok), "");
    // Several cases spoil two fields at once, and the expected message belongs to the check that
    // must come first. With warehouse and account both blank, for instance, the warehouse is
    // reported. The focus flag is expected only for a missing supplier name and a blank balance.
    struct Case {
        std::function<void(Header&)> spoil;
        QString message;
        bool focus;
    } cases[] = {
        {[](Header& h) { h.warehouse = " "; h.account = ""; }, "收货仓库不能为空!", false},
        {[](Header& h) { h.account = ""; h.supplierName = ""; }, "付款方式不能为空!", false},
        {[](Header& h) { h.supplierName = " "; h.supplierCode = ""; }, "供货单位不能为空，请先选择一个供货单位。", true},
        {[](Header& h) { h.supplierCode = ""; h.balanceText = ""; }, "注意：没有此供应商，请先新建供应商，再选择这个供应商。", false},
        {[](Header& h) { h.balanceText = " "; }, "供货单位的往来余额为空，请重新选择供货单位。", true},
        {[](Header& h) { h.note = QString(101, QChar(0x4E2D)); }, "附加说明的长度过长!", false},
        {[](Header& h) { h.summary = QString(201, 'a'); }, "摘要的长度过长!", false},
        {[](Header& h) { h.totalText = ""; h.freightText = ""; }, "总额不能为空，请改为0", false},
        {[](Header& h) { h.freightText = " "; }, "运费不能为空，可以填写为0", false},
        {[](Header& h) { h.date = "2026-13-40"; }, "下单日期时间格式不正确!", false},
    };
    for (const Case& c : cases) {
        Header h = ok;
        c.spoil(h);
        // Reset for each case, so a true value can only come from the call below.
        bool focus = false;
        EXPECT_EQ(headerRefusal(h, &focus), c.message);
        EXPECT_EQ(focus, c.focus) << c.message.toStdString();
    }
    Header twoHundred = ok;
    // Length is measured in bytes, two for each Chinese character: 100 of them just fit, while the
    // 101 in the table make 202 and are refused.
    twoHundred.note = QString(100, QChar(0x4E2D));  // exactly 200 bytes
    EXPECT_EQ(headerRefusal(twoHundred), "");
}

TEST(PurchaseChecks, LineFieldsAreCheckedInOrderAfterTheLossWarning) {
    // The retail price of 4 lies below the cost of 5, which is the only thing to warn about; a
    // warning does not become a refusal.
    QVariantMap full{{"商品编号", "P1"}, {"shuliang", 1}, {"shijia", 5}, {"danjia", 4}, {"pifajia", 4},
                     {"huiyuanjia", 4}, {"jinjia", 5}, {"fzxishu", 0}};
    LineReview r = reviewLines({full}, false);
    EXPECT_EQ(r.refusal, "");
    EXPECT_EQ(r.warnings, QStringList{"提醒：P1 的销售单价低于进货实价，建议修改销售单价。"});
    // The second argument switches the loss warning off.
    EXPECT_TRUE(reviewLines({full}, true).warnings.isEmpty());

    // Listed in the order the checks run. All fields are emptied first and then filled one at a
    // time, so each pass must report the next field in the list.
    const char* order[][2] = {{"shuliang", "数量不能为空！"}, {"shijia", "进货实价不能为空！"},
                              {"danjia", "销售单价不能为空！"}, {"pifajia", "批发价不能为空！"},
                              {"huiyuanjia", "会员价不能为空！"}, {"jinjia", "进价不能为空！"},
                              {"fzxishu", "单位系数不能为空！"}};
    QVariantMap l = full;
    l["danjia"] = 9;
    for (auto& f : order) l[f[0]] = QVariant();
    for (auto& f : order) {
        EXPECT_EQ(reviewLines({l}, false).refusal, QString::fromUtf8(f[1]));
        l[f[0]] = 1;
    }
    QVariantMap noCode = full;
    noCode["商品编号"] = "  ";
    // The first line is in order, so this also shows that the review goes on to later lines. A
    // code made of blanks counts as empty.
    EXPECT_EQ(reviewLines({full, noCode}, false).refusal, "提醒：商品编号不能为空，请填上商品编号。");
}

// ---- Line check ----

TEST_F(PurchaseServiceTest, LineCheckFillsDefaultsFormulasAndAuxiliaryQuantity) {
    ctx.priceFormula = true;
    ctx.retailFormula = "*1.5";
    ctx.wholesaleFormula = "+3";
    ctx.memberFormula = "";
    // From the cost of 10, "*1.5" gives 15 retail and "+3" gives 13 wholesale. The member formula
    // is empty, so the 7 given with the line stays. The missing name is taken from the code and
    // the missing quantity becomes 1.
    lines->appendByFieldName({{"商品编号", "X1"}, {"shijia", 10}, {"huiyuanjia", 7}});
    EXPECT_EQ(lines->value(0, "pinming").toString(), "X1");
    EXPECT_EQ(lines->value(0, "shuliang").toDouble(), 1);
    EXPECT_EQ(lines->value(0, "danjia").toDouble(), 15);
    EXPECT_EQ(lines->value(0, "pifajia").toDouble(), 13);
    EXPECT_EQ(lines->value(0, "huiyuanjia").toDouble(), 7);
    EXPECT_EQ(lines->value(0, "fandian").toDouble(), 0);

    // 25 pieces at 12 to a box are 2 boxes and 1 piece.
    lines->appendByFieldName({{"商品编号", "X2"}, {"shuliang", 25}, {"fzxishu", 12}, {"fzdanwei", "箱"}, {"danwei", "个"}});
    EXPECT_EQ(lines->value(1, "fzshuliang").toString(), "2箱1个");
    lines->setValue(1, "fzshuliang", "3");  // typed into 辅助数量
    // Tells the check that the text came from the user: 3 boxes × 12 become 36 pieces. Without the
    // flag the quantity leads and the text is derived from it, so it has to be switched off again
    // after the post.
    ctx.auxTyped = true;
    lines->post(1);
    ctx.auxTyped = false;
    EXPECT_EQ(lines->value(1, "shuliang").toDouble(), 36);
    EXPECT_EQ(lines->value(1, "fzshuliang").toString(), "3箱0个");
    lines->post(1);  // posted again: the shown text is not read back
    EXPECT_EQ(lines->value(1, "shuliang").toDouble(), 36);
    // With no factor there are no boxes to count, and only the unit is shown.
    lines->appendByFieldName({{"商品编号", "X3"}, {"shuliang", 5}, {"danwei", "个"}});
    EXPECT_EQ(lines->value(2, "fzshuliang").toString(), "个");

    // An operator or operand that can't be used gives no price at all, not 0.
    EXPECT_EQ(applyFormula("/2", 10), std::nullopt);
    EXPECT_EQ(applyFormula("*abc", 10), std::nullopt);
    // Both parts carry the sign: -25 is -2 × 12 - 1.
    EXPECT_EQ(auxQuantityText(-25, 12, "箱", "个"), "-2箱-1个");
}

TEST(PurchaseAuxQuantity, ATypedTextCountsBoxesAndPieces) {
    // A bare number counts boxes, even fractional ones: 1.5 × 12 = 18. After the box unit the
    // piece unit may be missing, but the box count may not. Other units, numbers written as words
    // and a factor of 0 give no quantity, so nothing is guessed from a text that is only half
    // understood.
    struct Case {
        const char* text;
        double factor;
        const char* aux;
        const char* unit;
        std::optional<double> quantity;
    } cases[] = {
        {"3", 12, "箱", "个", 36},          {"1.5", 12, "箱", "个", 18},     {"2箱1个", 12, "箱", "个", 25},
        {"2箱", 12, "箱", "个", 24},        {"2箱1", 12, "箱", "个", 25},    {"-2箱-1个", 12, "箱", "个", -25},
        {" 2 箱 1 个 ", 12, "箱", "个", 25}, {"箱1个", 12, "箱", "个", {}},   {"两箱", 12, "箱", "个", {}},
        {"2盒", 12, "箱", "个", {}},        {"2箱x个", 12, "箱", "个", {}},  {"3", 0, "箱", "个", {}},
        {"", 12, "箱", "个", {}},           {"2x", 12, "", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(auxQuantityTyped(QString::fromUtf8(c.text), c.factor, QString::fromUtf8(c.aux), QString::fromUtf8(c.unit)),
                  c.quantity)
            << c.text;
}

TEST_F(PurchaseServiceTest, LineCheckTakesTheLastCostPaidToThisSupplier) {
    Shop::purchaseHeader("JH1", "G01", "宏达批发");
    Shop::purchaseLine("JH1", "G01", "宏达批发", 1.8, 5);
    Shop::purchaseLine("JH1", "G01", "宏达批发", 0, 5);  // a gift line does not count
    // Cheaper and added last, but bought from another supplier, so it must not replace the 1.8
    // found for G01.
    Shop::purchaseLine("JH1", "G02", "别家", 1.5, 5);
    ctx.mayReadCost = true;
    ctx.supplierCode = "G01";
    lines->appendByFieldName({{"商品编号", "P001"}});  // as the sales order hands it: no quantity
    EXPECT_EQ(lines->value(0, "shuliang").toDouble(), 1);
    EXPECT_DOUBLE_EQ(lines->value(0, "scjinjia").toDouble(), 1.8);
    // Without the right to read costs the field stays null instead of showing 0.
    ctx.mayReadCost = false;
    lines->appendByFieldName({{"商品编号", "P001"}});
    EXPECT_TRUE(lines->value(1, "scjinjia").isNull());
    ctx.mayReadCost = true;
    // Pasted lines skip the lookup even when the user may see costs.
    ctx.pasting = true;
    lines->appendByFieldName({{"商品编号", "P001"}});
    EXPECT_TRUE(lines->value(2, "scjinjia").isNull());
}

TEST_F(PurchaseServiceTest, SubtotalsCountEvenWhenTheUserMayNotSeeThem) {
    // This table has no post hook, so each value the sum needs is given here.
    std::unique_ptr<MemTable> hidden(lineTable(nullptr, false));
    hidden->appendByFieldName({{"商品编号", "A"}, {"shijia", 2.25}, {"shuliang", 3}});
    hidden->appendByFieldName({{"商品编号", "B"}, {"shijia", 10}, {"shuliang", 2}});
    // The hidden subtotal is null, so grossSum has to work from price and quantity: 2.25 × 3 + 10
    // × 2 = 26.75, or 6.8 + 20 = 26.8 when each line is rounded as displayed.
    EXPECT_TRUE(hidden->value(0, "xiaoji").isNull());
    EXPECT_DOUBLE_EQ(grossSum(*hidden, false), 26.8);  // 6.75 shows as 6.8
    EXPECT_DOUBLE_EQ(grossSum(*hidden, true), 26.75);
}

// ---- Picker adds ----

TEST_F(PurchaseServiceTest, AddingAProductRaisesItsLineOrAppendsEveryVariant) {
    // P001 has a single variant, so the second add finds its line and raises the quantity.
    const Row cola = findProducts(db(), "P001", true).first();
    EXPECT_EQ(addProduct(*lines, cola, variantsOf(db(), "P001"), AddMode::Plain), AddResult::Added);
    EXPECT_EQ(addProduct(*lines, cola, variantsOf(db(), "P001"), AddMode::Plain), AddResult::Raised);
    ASSERT_EQ(lines->count(), 1);
    EXPECT_EQ(lines->value(0, "shuliang").toDouble(), 2);
    EXPECT_EQ(lines->value(0, "shijia").toDouble(), 2);
    EXPECT_EQ(lines->value(0, "ID").toString(), "0");

    const Row shirt = findProducts(db(), "P002", true).first();
    const QList<Row> v = variantsOf(db(), "P002");
    ASSERT_EQ(v.size(), 3);
    // Appends one line for each of the three variants, as rows 1 to 3.
    addProduct(*lines, shirt, v, AddMode::Plain);
    EXPECT_EQ(lines->count(), 4);
    addProduct(*lines, shirt, v, AddMode::Plain);  // the first matching line only
    EXPECT_EQ(lines->count(), 4);
    EXPECT_EQ(lines->value(1, "shuliang").toDouble(), 2);
    EXPECT_EQ(lines->value(2, "shuliang").toDouble(), 1);
    // Adds only the variant at index 2, whose line is row 3, and raises it from 1 to 2.
    addProduct(*lines, shirt, v, AddMode::Single, 2);
    EXPECT_EQ(lines->value(3, "shuliang").toDouble(), 2);
    // appendLine does not look for an existing line, so the same variant now stands twice.
    appendLine(*lines, shirt, v[2]);  // 重复添加
    EXPECT_EQ(lines->count(), 5);

    Shop::productWithVariants("P009", "无码", 1, 2);
    // A product without variants can't become a line, and the caller is told so.
    EXPECT_EQ(addProduct(*lines, findProducts(db(), "P009", true).first(), {}, AddMode::Plain), AddResult::NoVariants);
}

TEST_F(PurchaseServiceTest, BarcodeAndKeywordEntry) {
    // The barcode names one variant, here size L, so only that variant's line is added.
    EXPECT_EQ(enterBarcode(db(), *lines, "2000000000012"), EntryResult::Added);
    ASSERT_EQ(lines->count(), 1);
    EXPECT_EQ(lines->value(0, "chima").toString(), "L");
    // Scanning again raises the existing line, yet the result is still Added.
    EXPECT_EQ(enterBarcode(db(), *lines, "2000000000012"), EntryResult::Added);
    EXPECT_EQ(lines->count(), 1);
    EXPECT_EQ(lines->value(0, "shuliang").toDouble(), 2);
    EXPECT_EQ(enterBarcode(db(), *lines, "雪碧"), EntryResult::Added);  // one product: its first variant
    EXPECT_EQ(lines->count(), 2);
    // Several products match this text and none matches the next one; both lead to the picker and
    // leave the lines untouched.
    EXPECT_EQ(enterBarcode(db(), *lines, "P00"), EntryResult::OpenPicker);
    EXPECT_EQ(enterBarcode(db(), *lines, "nothing"), EntryResult::OpenPicker);
    EXPECT_EQ(lines->count(), 2);
}

TEST(PurchaseImport, QuantityIsReadWhole) {
    // The tab separates barcode and quantity, and the carriage return left by the line end must
    // not stay in the quantity.
    const ImportLine a = parseImportLine("12\t12345\r");
    EXPECT_EQ(a.barcode, "12");
    EXPECT_EQ(a.quantity, "12345");
    const ImportLine b = parseImportLine("6901234567890");
    EXPECT_FALSE(b.hasTab);
    // Without a tab the text is not taken as a barcode; callers have to look at hasTab.
    EXPECT_EQ(b.barcode, "");
}

TEST_F(PurchaseServiceTest, PickerSearchesKeywordAndCategory) {
    Shop::productWithVariants("Q100", "饼干", 1, 2, {{"", "", "111", ""}}, "总仓", "零食");
    EXPECT_EQ(findProducts(db(), "", false).size(), 4);
    EXPECT_EQ(findProducts(db(), "", false, "零食").size(), 1);
    // Keyword and category must both match: the biscuit is filed under 零食, not 饮料.
    EXPECT_EQ(findProducts(db(), "饼", false, "饮料").size(), 0);
    EXPECT_EQ(findProducts(db(), "P00", false).size(), 3);
    // With the flag set the whole code must match, letter case included.
    EXPECT_EQ(findProducts(db(), "p001", true).size(), 0);  // exact code
}

// ---- Suppliers ----

TEST_F(PurchaseServiceTest, SupplierSearchListsSuppliersOnly) {
    // Its name matches the search, but a customer must not turn up among suppliers.
    Shop::partner("C01", "宏达超市", "客户");
    Shop::partner("G02", "新宏达", "供应商", 0, 0, {{"联系方式", "13900000000"}});
    EXPECT_EQ(searchSuppliers(db(), "宏达").size(), 2);
    // The search also covers the contact number, by any part of it.
    EXPECT_EQ(searchSuppliers(db(), "1390").size(), 1);
    EXPECT_EQ(searchSuppliers(db(), "").size(), 2);
    EXPECT_EQ(balanceText(db(), "G01"), "0");
    Shop::supplierPayment("G01", "宏达批发", 40);
    // Compared with the shared balance function rather than a fixed figure, so the purchase window
    // can't drift from the balance used elsewhere.
    EXPECT_EQ(balanceText(db(), "G01"), QString::number(PartnerBalance::supplier(db(), "G01")));
}

// ---- Saving ----

TEST_F(PurchaseServiceTest, SaveWritesHeaderLinesVariantsAndPayment) {
    Header h = header(60);
    h.total = 100;
    h.freight = 0;
    h.discount = 4;
    h.note = "急";
    // The barcode of P001 belongs to its existing variant, which must be reused. NEW1 is unknown
    // and comes with two barcodes, so it needs one product and two variants.
    const QList<QVariantMap> ls = {line("P001", 10, 2, 3, "6901234567890"), line("NEW1", 4, 21, 30, "999"),
                                   line("NEW1", 1, 21, 30, "998")};
    const SaveResult r = save(db(), h, ls, context(), false);
    EXPECT_EQ(r.status, SaveStatus::Saved);
    const Row head = db().rows("select * from 采购明细表 where 单号=:n", {{"n", h.number}}).first();
    EXPECT_EQ(head["商号"].toString(), "G01");
    EXPECT_EQ(head["备注"].toString(), "进货单");
    EXPECT_EQ(head["运费"].toDouble(), 0);
    // Null would also read as 0 in the line above. Only this check shows that the placeholder has
    // become an order.
    EXPECT_FALSE(head["运费"].isNull());
    EXPECT_EQ(head["已付金额"].toDouble(), 60);
    EXPECT_EQ(head["优惠金额"].toDouble(), 4);
    EXPECT_EQ(head["有效"].toInt(), -1);
    // 60 paid of 100 leaves the order open.
    EXPECT_EQ(head["已清款"].toInt(), 0);
    EXPECT_EQ(head["操作员"].toString(), "小王");
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号=:n", {{"n", h.number}}), 3);
    // Two lines of one new product: the first creates it, the second finds it.
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号='NEW1'"), 1);
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='NEW1'"), 2);
    EXPECT_EQ(db().scalar("select 期初仓库 from 颜色尺码表 where 条码='999'").toString(), "总仓");
    // A new product gets its search code from the pinyin of its name, in lower case.
    EXPECT_EQ(db().scalar("select 助记码 from 商品表 where 商品编号='NEW1'").toString(), get_pymX("品NEW1").toLower());
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='P001'"), 1);
    const Row pay = db().rows("select * from 供应商余额明细账 where 进货单号=:n", {{"n", h.number}}).first();
    EXPECT_EQ(pay["付款金额"].toDouble(), 60);
    EXPECT_EQ(pay["备注"].toString(), "进货单付款");
    // The payment made with the order carries the order's number as its own as well.
    EXPECT_EQ(pay["单号"].toString(), h.number);
    EXPECT_EQ(Stock::loadkucun_number(db(), "P001"), 10);
    // 4 + 1 pieces from the two lines; stock follows from the saved lines.
    EXPECT_EQ(Stock::loadkucun_number(db(), "NEW1"), 5);
}

TEST_F(PurchaseServiceTest, PaymentRowFollowsTheSignOfThePaidAmount) {
    struct Case {
        double total, paid;
        int rows;
        const char* remark;
    } cases[] = {{100, 50, 1, "进货单付款"}, {-80, -30, 1, "进货退货扣款"}, {-80, 0, 0, ""}, {100, 0, 0, ""}};
    for (const Case& c : cases) {
        Header h = header(c.paid);
        h.total = c.total;
        // The quantity is chosen to agree with the total: -40 × 2 = -80 and 50 × 2 = 100.
        save(db(), h, {line("P001", c.total < 0 ? -40 : 50, 2, 3)}, context(), false);
        EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 进货单号=:n", {{"n", h.number}}), c.rows);
        if (c.rows) {
            EXPECT_EQ(db().scalar("select 备注 from 供应商余额明细账 where 进货单号=:n", {{"n", h.number}}).toString(),
                      QString::fromUtf8(c.remark));
        }
    }
}

TEST_F(PurchaseServiceTest, AReturnIsMarkedOnHeaderAndNegativeLines) {
    Header h = header();
    h.total = -60;
    // -80 + 20 = -60: the header is a return because the total is negative, while each line is
    // marked by its own quantity. The positive line therefore stays a normal purchase within a
    // return.
    save(db(), h, {line("P001", -40, 2, 3), line("P003", 10, 2, 3)}, context(), false);
    EXPECT_EQ(db().scalar("select 备注 from 采购明细表 where 单号=:n", {{"n", h.number}}).toString(), "进货退货");
    EXPECT_EQ(db().scalar("select 付款说明 from 采购明细记录表 where 商品编号='P001'").toString(), "进货退货");
    EXPECT_EQ(db().scalar("select 付款说明 from 采购明细记录表 where 商品编号='P003'").toString(), "进货单");
}

TEST_F(PurchaseServiceTest, PricesAreWrittenBackOnlyForAValidOrderAndAsTheOptionSays) {
    Header h = header();
    save(db(), h, {line("P001", 1, 2.2, 3.3)}, context(), false);
    auto p001 = [&](const char* col) { return db().scalar(QString("select %1 from 商品表 where 商品编号='P001'").arg(col)).toDouble(); };
    EXPECT_DOUBLE_EQ(p001("进价"), 2.2);
    EXPECT_DOUBLE_EQ(p001("单价"), 3.3);
    EXPECT_EQ(db().scalar("select 供应商编号 from 商品表 where 商品编号='P001'").toString(), "G01");

    // With this option the cost is still written back, but the retail price of 9 is not.
    SaveContext keep = context();
    keep.keepsPrices = true;
    save(db(), header(), {line("P001", 1, 2.4, 9)}, keep, false);
    EXPECT_DOUBLE_EQ(p001("进价"), 2.4);
    EXPECT_DOUBLE_EQ(p001("单价"), 3.3);

    Header invalid = header();
    invalid.valid = false;
    // An invalid order must not touch the prices of P001. Its lines are still stored, marked
    // invalid, and its unknown product still enters the catalogue.
    save(db(), invalid, {line("P001", 1, 7, 9), line("NEW2", 1, 5, 6)}, context(), false);
    EXPECT_DOUBLE_EQ(p001("进价"), 2.4);
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号='NEW2'"), 1);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号=:n and 有效=0", {{"n", invalid.number}}), 2);
}

TEST_F(PurchaseServiceTest, ANewSupplierTakesTheNextPartnerCode) {
    // Creates 001 to 011 without 005, and G01 is removed, leaving 10 partners. Counting them and
    // adding one would give 011, which is taken, and the gap at 005 is not filled either; the
    // expected code is 012.
    for (int i = 1; i <= 11; ++i)
        if (i != 5) Shop::partner(QString::asprintf("%03d", i), QString("单位%1").arg(i), "供应商");
    db().exec("delete from 客户表 where 客户编号='G01'");
    ASSERT_EQ(count("select count(*) from 客户表"), 10);
    Header h = header();
    h.supplierName = "远方贸易公司";
    h.address = "北京路1号";
    // The last argument asks save to register the supplier. The new code replaces the G01 still
    // held in the header, both in the result and in the stored order.
    const SaveResult r = save(db(), h, {}, context(), true);
    EXPECT_EQ(r.supplierCode, "012");
    const Row p = db().rows("select * from 客户表 where 客户名称='远方贸易公司'").first();
    EXPECT_EQ(p["客户编号"].toString(), "012");
    EXPECT_EQ(p["客户类型"].toString(), "供应商");
    EXPECT_EQ(p["价格类型"].toString(), "零售价");
    EXPECT_EQ(p["客户地址"].toString(), "北京路1号");
    EXPECT_EQ(db().scalar("select 商号 from 采购明细表 where 单号=:n", {{"n", h.number}}).toString(), "012");
    // Now registered, so the question need not be asked again.
    EXPECT_FALSE(needsRegistration(db(), "远方贸易公司"));
    EXPECT_FALSE(needsRegistration(db(), "李"));  // one Chinese character: never registered
    EXPECT_TRUE(needsRegistration(db(), "李四"));
}

TEST_F(PurchaseServiceTest, AFailureInTheMiddleLeavesNothingWritten) {
    // Fires on the third line, after the new supplier, NEW3 and the new cost of P001 have had
    // their turn. All of that must be rolled back, which the checks below confirm table by table.
    RefuseWrite::make(db(), "refuse", "AFTER INSERT", "采购明细记录表", "NEW.商品编号 = 'BAD'");
    Header h = header(30);
    h.supplierName = "新供应商行";
    const int partners = count("select count(*) from 客户表");
    EXPECT_THROW(save(db(), h, {line("NEW3", 1, 5, 6), line("P001", 1, 9, 9), line("BAD", 1, 1, 1)}, context(), true),
                 DbError);
    EXPECT_EQ(count("select count(*) from 客户表"), partners);
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号 in ('NEW3','BAD')"), 0);
    EXPECT_EQ(count("select count(*) from 采购明细记录表"), 0);
    EXPECT_EQ(count("select count(*) from 供应商余额明细账"), 0);
    EXPECT_EQ(db().scalar("select 进价 from 商品表 where 商品编号='P001'").toDouble(), 2);
    EXPECT_TRUE(numberReserved(db(), h.number));  // still the window's placeholder: it can save again
}

TEST_F(PurchaseServiceTest, ALostReservationIsNotSaved) {
    Header h = header();
    // Removes the user's placeholder orders, as can happen while the window is still open.
    ClearEmptyDan(db(), "采购明细表", "运费", "小王");
    EXPECT_EQ(save(db(), h, {line("P001", 1, 2, 3)}, context(), false).status, SaveStatus::NumberLost);
    EXPECT_EQ(count("select count(*) from 采购明细记录表"), 0);
}

TEST_F(PurchaseServiceTest, ACodeTypedInAnotherLetterCaseIsTheStoredProduct) {
    // The line says p001, but everything written must use the catalogue's P001. The counts use
    // LIKE so that a duplicate under either spelling would show.
    save(db(), header(), {line("p001", 2, 2.5, 3, "6901234567890")}, context(), false);
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号 like 'p001'"), 1);
    EXPECT_EQ(db().scalar("select 商品编号 from 采购明细记录表").toString(), "P001");
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号 like 'p001'"), 1);
    EXPECT_EQ(db().scalar("select 进价 from 商品表 where 商品编号='P001'").toDouble(), 2.5);
}

TEST_F(PurchaseServiceTest, ABlankVariantPartStoredAsASpaceIsTheSameVariant) {
    Shop::productWithVariants("P010", "旧货", 1, 2, {{" ", " ", "777", " "}});
    // The line's parts are empty strings and the stored ones single blanks; no second variant may
    // be created.
    save(db(), header(), {line("P010", 3, 1, 2, "777")}, context(), false);
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='P010'"), 1);
}

TEST_F(PurchaseServiceTest, AVariantFiledUnderAnotherLetterCaseOfTheCodeIsNotTheProductsVariant) {
    // The variant is looked up through an index that ignores case; the code must still match exactly.
    Shop::opening(db(), {.code = "p001", .barcode = "555", .warehouse = "总仓"});
    save(db(), header(), {line("P001", 1, 2, 3, "555")}, context(), false);
    // P001 gets a variant row of its own for the barcode, and the row under p001 stays as it was.
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='P001' and 条码='555'"), 1);
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='p001'"), 1);
}

// ---- Printing ----

TEST(PurchasePrint, VariablesAnswerEveryName) {
    // The paid amount and the discount are left unset, so the variables have to cope with a header
    // that is only partly filled.
    Header h;
    h.number = "JH000001";
    h.total = -80;
    h.totalText = "-80";
    h.balanceText = "20";
    h.freightText = "5";
    const QVariantMap v = printVariables(h, {"小店", "www.x.cn", "123", "小王"});
    // A template may refer to any of these names, so each must be present even when its value is
    // empty.
    for (const char* name : {"单号", "日期", "商号", "商名", "供应商地址", "供应商联系方式", "供应商联系人", "收货仓库", "付款账户",
                             "大写金额", "公司名称", "公司地址", "公司电话", "公司备注", "运费", "已付金额", "优惠金额",
                             "往来余额", "欠款余额", "本次总额", "采购员", "经手人", "操作员", "附加说明", "摘要"})
        EXPECT_TRUE(v.contains(QString::fromUtf8(name))) << name;
    // The total is -80, and the amount in words has to start with the sign.
    EXPECT_TRUE(v["大写金额"].toString().startsWith("负"));
    EXPECT_EQ(v["公司地址"].toString(), "www.x.cn");
    // No company remark is supplied, and a fixed word is printed in its place.
    EXPECT_EQ(v["公司备注"].toString(), "无");
    // Equal to the 20 in balanceText; the order's own -80 does not enter here.
    EXPECT_EQ(v["欠款余额"].toString(), "20");
    EXPECT_EQ(v["运费"].toString(), "5");
}

}  // namespace
