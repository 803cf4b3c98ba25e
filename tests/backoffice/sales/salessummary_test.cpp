/*
 * Runs each kind of sales summary over March 2026 and compares its rows with sums made by hand.
 * SalesSummary::statement() turns a mode, a value and two dates into SQL, its parameters and a
 * title, or into nothing for a mode it does not know; run() executes that and flattens the rows to
 * text, and columns() keeps just the column names. The last test covers the step before, the
 * values and the picker offered for a mode. An expected row can be traced to the orders and ledger
 * rows of SetUp().
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "backoffice/sales/salessummary.h"
#include "common/listvalues.h"
#include "fixture.h"
#include "shop.h"

namespace {

using namespace Shop;

// March 2026, summed by hand below. Each line field has its own value.
//   XS1 03-02 总店 小王 张三(K01) 优惠 5:  P001 可乐 10 × 3 (单价 3.5, 折扣 0.9, 备注 冷藏, 商品备注 热销)
//                                        P002 饼干  4 × 6 (商品备注 新品)
//   XS2 03-05 分店 李四商行(K02) 优惠 2:   P001 可乐  2 × 3 by 小李; P003 薯片 −1 × 8 by 小王 (备注 退货)
//   XS3 03-06 总店 小王 张三 优惠 5:       P002 饼干  1 × 6, twice
//   XS6 03-31 总店 小李 王五(K03) 优惠 1:  P002 饼干  1 × 6 (the last day)
//   Not counted: XS4 (invalid), XS5 (April).
// Ledger: 40 现金 by 小王 (XS1), 100 银行 by 小李 (a settlement), 50 现金 by 小李 (a top-up), a
// reserved row without amount, 30 in April.
class SalesSummaryTest : public DbTest {
protected:
    // The price is deliberately not list × discount: 3.5 × 0.9 is 3.15, not 3. Ten bottles must
    // therefore come to 10 × 3 = 30, which shows that a subtotal uses 实价 and not the other two
    // fields.
    SaleLineRow cola(double qty) {
        return {.code = "P001", .name = "可乐", .spec = "330ml", .unit = "瓶", .category = "饮料", .brand = "可口",
                .productRemark = "热销", .qty = qty, .list = 3.5, .price = 3, .discount = 0.9};
    }
    // No discount is given, and the summaries show it as 1.
    SaleLineRow biscuit(double qty) {
        return {.code = "P002", .name = "饼干", .spec = "100g", .unit = "包", .category = "零食", .brand = "乐事",
                .productRemark = "新品", .qty = qty, .list = 6, .price = 6};
    }
    void SetUp() override {
        DbTest::SetUp();
        // A copy, so that the remark 冷藏 sits on this one line and the other cola lines stay
        // without it.
        SaleLineRow chilled = cola(10);
        chilled.remark = "冷藏";
        sale(db(), {.number = "XS1", .date = "2026-03-02", .customerCode = "K01", .customerName = "张三", .salesman = "小王",
                    .discount = 5.0, .paid = 40.0},
             {chilled, biscuit(4)});
        // The line names its own salesman, 小王, on an order of 小李: the summaries by salesman must
        // go by the line and not by the header.
        SaleLineRow crisps{.code = "P003", .name = "薯片", .spec = "70g", .unit = "袋", .category = "零食", .brand = "乐事",
                           .remark = "退货", .qty = -1.0, .list = 8, .price = 8, .salesman = "小王"};
        // Without a salesman of its own the line counts for the order's, 小李.
        SaleLineRow colaByLi = cola(2);
        colaByLi.productRemark = "热销";
        sale(db(), {.number = "XS2", .date = "2026-03-05", .customerCode = "K02", .customerName = "李四商行",
                    .salesman = "小李", .warehouse = "分店", .discount = 2.0},
             {colaByLi, crisps});
        // Two identical lines, which the modes that list an order's goods must add up into one row
        // of 2. The discount equals XS1's, so a sum that dropped equal discounts would take off 5
        // instead of 10.
        sale(db(), {.number = "XS3", .date = "2026-03-06", .customerCode = "K01", .customerName = "张三", .salesman = "小王",
                    .discount = 5.0, .paid = 7.0},
             {biscuit(1), biscuit(1)});
        // Falls on the last day asked for; leaving that day out would lose its 1 piece and 6 of
        // sales.
        sale(db(), {.number = "XS6", .date = "2026-03-31", .customerCode = "K03", .customerName = "王五", .salesman = "小李",
                    .discount = 1.0, .paid = 5.0},
             {biscuit(1)});
        // Large quantity and discount, so a statement that forgot to check 有效 would be far off in
        // its sums.
        sale(db(), {.number = "XS4", .date = "2026-03-03", .customerCode = "K01", .customerName = "张三", .salesman = "小王",
                    .discount = 9.0, .valid = no},
             {cola(100)});
        // The first day after the range.
        sale(db(), {.number = "XS5", .date = "2026-04-01", .customerCode = "K01", .customerName = "张三", .salesman = "小王"},
             {cola(50)});
        payment(db(), {.number = "XS1", .amount = 40.0, .date = "2026-03-02", .account = "现金", .clerk = "小王",
                       .partnerCode = "K01", .partnerName = "张三", .document = "XS1"});
        payment(db(), {.number = "FK000001", .warehouse = "分店", .amount = 100.0, .date = "2026-03-10", .account = "银行",
                       .clerk = "小李", .partnerCode = "K02", .partnerName = "李四商行", .remark = "批量结帐"});
        // A payment tied to no order and without a number. It still counts in the payment
        // summaries, where its row begins with an empty field.
        payment(db(), {.number = "", .amount = 50.0, .date = "2026-03-12", .account = "现金", .clerk = "小李",
                       .partnerCode = "K03", .partnerName = "王五", .remark = "会员充值"});
        // The amount is a null of type double, as on a number reserved but not yet booked. It must
        // add no row to the payment lists.
        payment(db(), {.number = "FK000002", .amount = QVariant(QMetaType(QMetaType::Double)), .date = "2026-03-15",
                       .account = "银行", .clerk = "小李"});
        payment(db(), {.number = "XS7", .amount = 30.0, .date = "2026-04-02", .account = "现金", .clerk = "小李",
                       .partnerCode = "K01", .partnerName = "张三"});
    }
    // Each row as its values joined by "|", numbers in shortest form.
    QStringList run(const QString& mode, const QString& value, QString* title = nullptr) {
        // The range is the same for each caller, so the tests differ in mode and value alone.
        const auto s = SalesSummary::statement(mode, value, QDate(2026, 3, 1), QDate(2026, 3, 31));
        EXPECT_TRUE(s.has_value()) << mode.toStdString();
        // EXPECT_TRUE lets the test go on after a failure, so the missing statement has to be
        // caught here before it is used.
        if (!s) return {};
        if (title) *title = s->title;
        QSqlQuery q = db().exec(s->sql, s->params);
        QStringList out;
        while (q.next()) {
            QStringList v;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant x = q.value(c);
                // A sum may come back as a whole number or as a double; both are written the same
                // way, so 10 and 10.0 read "10" in the expected rows. A null or empty text becomes
                // an empty field between two bars.
                const bool num = x.typeId() == QMetaType::Double || x.typeId() == QMetaType::LongLong ||
                                 x.typeId() == QMetaType::Int;
                v << (num ? QString::number(x.toDouble(), 'g', 10) : x.toString());
            }
            out << v.join('|');
        }
        return out;
    }
    // Reads the names off the result without fetching a row. The mode must be one that statement()
    // knows, because its result is used unchecked.
    QStringList columns(const QString& mode) {
        const auto s = SalesSummary::statement(mode, "全部", QDate(2026, 3, 1), QDate(2026, 3, 31));
        QSqlQuery q = db().exec(s->sql, s->params);
        QStringList out;
        for (int c = 0; c < q.record().count(); ++c) out << q.record().fieldName(c);
        return out;
    }
};

// Rows are compared in the order they come back, so sorting is checked too. Traced for 总店 小王 in
// 按业务员汇总: 10 + 4 + 1 + 1 = 16 pieces and 30 + 24 + 6 + 6 = 66, less 10 of discounts, gives 56. 分店
// 小李 has 6 − 2 = 4, and 小王 on the same order takes no discount, so XS2's 2 comes off once. The
// summary by warehouse takes no discounts off: 总店 stays at 30 + 24 + 12 + 6 = 72.
TEST_F(SalesSummaryTest, EveryModeAgainstHandSums) {
    struct Case {
        const char* mode;
        const char* value;
        const char* title;
        QStringList rows;
    } cases[] = {
        {"按商品编号", "全部", " 商品编号-全部",
         {"总店|XS1|P001|可乐|330ml|瓶|可口|0.9|小王|0|10|冷藏|3.5|3|30", "总店|XS1|P002|饼干|100g|包|乐事|1|小王|0|4||6|6|24",
          "分店|XS2|P001|可乐|330ml|瓶|可口|0.9|小李|0|2||3.5|3|6", "分店|XS2|P003|薯片|70g|袋|乐事|1|小王|0|-1|退货|8|8|-8",
          // two equal lines of one order add up in one row
          "总店|XS3|P002|饼干|100g|包|乐事|1|小王|0|2||6|6|12", "总店|XS6|P002|饼干|100g|包|乐事|1|小李|0|1||6|6|6"}},
        {"按商品编号", "P002", " 商品编号-P002",
         {"总店|XS1|P002|饼干|100g|包|乐事|1|小王|0|4||6|6|24", "总店|XS3|P002|饼干|100g|包|乐事|1|小王|0|2||6|6|12",
          "总店|XS6|P002|饼干|100g|包|乐事|1|小李|0|1||6|6|6"}},
        {"按仓库", "分店", " 仓库-分店",
         {"李四商行|分店|XS2|饮料|P001|可乐|330ml|瓶|可口||小李|0|0.9|3.5|3|2|6",
          "李四商行|分店|XS2|零食|P003|薯片|70g|袋|乐事|退货|小王|0|1|8|8|-1|-8"}},
        {"按仓库汇总", "全部", " 仓库-全部", {"分店|1|-2", "总店|17|72"}},
        {"按仓库汇总", "分店", " 仓库-分店", {"分店|1|-2"}},
        {"按商品类别汇总", "全部", " 商品类别-全部", {"零食|6|34", "饮料|12|36"}},
        // Each order's discount once, on its first warehouse-and-salesman row: 总店 小王 has XS1 and
        // XS3, both with 优惠 5, so 10 comes off.
        {"按业务员汇总", "全部", " 业务员-全部",
         {"分店|小李|2|4|2", "分店|小王|-1|-8|0", "总店|小李|1|5|1", "总店|小王|16|56|10"}},
        {"按业务员汇总", "小王", " 业务员-小王", {"分店|小王|-1|-8|0", "总店|小王|16|56|10"}},
        {"按业务员查询", "全部", " 业务员-全部",
         {"分店|小李|P001|可乐|330ml|瓶|2|6", "分店|小王|P003|薯片|70g|袋|-1|-8", "总店|小李|P002|饼干|100g|包|1|6",
          "总店|小王|P001|可乐|330ml|瓶|10|30", "总店|小王|P002|饼干|100g|包|6|36"}},
        {"按品名汇总", "全部", " 品名-全部", {"可乐|瓶|12|36", "薯片|袋|-1|-8", "饼干|包|7|42"}},
        {"按品名汇总", "饼干", " 品名-饼干", {"饼干|包|7|42"}},
        {"按品牌汇总", "全部", " 品牌-全部", {"乐事|6|34", "可口|12|36"}},
        {"按备注行", "冷藏", " 商品行-冷藏", {"XS1|P001|可乐|330ml|瓶|10|冷藏|3|30"}},
        // An empty value is a value: the lines without a remark.
        {"按备注行", "", " 商品行-",
         {"XS1|P002|饼干|100g|包|4||6|24", "XS2|P001|可乐|330ml|瓶|2||3|6", "XS3|P002|饼干|100g|包|2||6|12",
          "XS6|P002|饼干|100g|包|1||6|6"}},
        {"按负数销售统计", "全部", " 按负数销售统计", {"分店|P003|薯片|70g|袋|-1|-8"}},
        {"按负数销售统计", "总店", " 按负数销售统计", {}},
        // The value is only shown: every warehouse is listed.
        {"按优惠金额统计", "总店", " 仓库-总店",
         {"XS1|总店|P001|可乐|330ml|瓶|可口|0.9|小王|10|3.5|35|3|30", "XS1|总店|P002|饼干|100g|包|乐事|1|小王|4|6|24|6|24",
          "XS2|分店|P001|可乐|330ml|瓶|可口|0.9|小李|2|3.5|7|3|6", "XS2|分店|P003|薯片|70g|袋|乐事|1|小王|-1|8|-8|8|-8",
          "XS3|总店|P002|饼干|100g|包|乐事|1|小王|2|6|12|6|12", "XS6|总店|P002|饼干|100g|包|乐事|1|小李|1|6|6|6|6"}},
        // Every ledger row of the range, whatever it belongs to; a reserved row without amount is none.
        {"按付款方式汇总", "全部", " 付款方式-全部", {"现金|90", "银行|100"}},
        {"按付款方式查询", "银行", " 付款方式-银行", {"FK000001|分店|李四商行|K02|2026-03-10|100|银行|小李"}},
        {"按付款方式以操作员筛选", "小李", " 操作员-小李",
         {"FK000001|分店|李四商行|K02|2026-03-10|100|银行|小李", "|总店|王五|K03|2026-03-12|50|现金|小李"}},
        {"按客户名称", "李四", " 按客户名称李四",
         {"XS2|K02|李四商行|P001|可乐|330ml|瓶|2|3.5|3|6", "XS2|K02|李四商行|P003|薯片|70g|袋|-1|8|8|-8"}},
        {"按客户名称", "%", " 按客户名称%", {}},  // typed as a plain character
        {"按发货数量累计", "全部", " 仓库-全部",
         {"分店|P001|可乐|330ml|瓶|热销|2", "分店|P003|薯片|70g|袋||-1", "总店|P001|可乐|330ml|瓶|热销|10",
          "总店|P002|饼干|100g|包|新品|7"}},
        // Typed by hand, not in the list.
        {"按商品备注", "新品", " 商品备注-新品",
         {"XS1|P002|饼干|100g|包|4|新品|6|24", "XS3|P002|饼干|100g|包|2|新品|6|12", "XS6|P002|饼干|100g|包|1|新品|6|6"}},
        // A typed value is a value, never part of the statement.
        {"按仓库汇总", "总店' OR '1'='1", " 仓库-总店' OR '1'='1", {}},
    };
    for (const Case& c : cases) {
        QString title;
        // run() fills the title while it is called, so the title can be compared only afterwards.
        EXPECT_EQ(run(QString::fromUtf8(c.mode), QString::fromUtf8(c.value), &title), c.rows) << c.mode << " " << c.value;
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.mode;
    }
}

// run() drops the column names, so they are checked here, in their order. The same warehouse
// column is 发货仓库 in the detailed modes and 仓库 in the summary by salesman, so a renamed column
// would show up here and nowhere else.
TEST_F(SalesSummaryTest, ColumnsAreNamedAsTheResultWindowShowsThem) {
    EXPECT_EQ(columns("按商品编号"), (QStringList{"发货仓库", "单号", "商品编号", "品名", "规格", "单位", "品牌", "折扣", "业务员",
                                              "特价", "数量", "备注", "单价", "实价", "实价小计"}));
    EXPECT_EQ(columns("按仓库"), (QStringList{"客户名称", "发货仓库", "单号", "商品类别", "商品编号", "品名", "规格", "单位",
                                          "品牌", "备注行", "业务员", "特价", "折扣", "单价", "实价", "数量", "小计"}));
    EXPECT_EQ(columns("按业务员汇总"), (QStringList{"仓库", "业务员", "销量", "实价小计", "优惠金额"}));
    EXPECT_EQ(columns("按付款方式查询"),
              (QStringList{"单号", "仓库", "单位名称", "单位编号", "付款日期", "付款金额", "付款方式", "操作员"}));
}

TEST_F(SalesSummaryTest, TheLastDayCountsWholeAndTextsOutsideTheListRunNothing) {
    // A line stamped with a time of day on the last day is still that day's.
    db().exec("update 销售记录明细表 set 短日期='2026-03-31 18:30:00' where 单号='XS6'");
    // Compared as text, "2026-03-31 18:30:00" sorts after "2026-03-31", so a plain "up to the last
    // day" would drop XS6 and leave 总店 at 16 pieces and 66.
    EXPECT_EQ(run("按仓库汇总", "全部"), (QStringList{"分店|1|-2", "总店|17|72"}));
    EXPECT_FALSE(SalesSummary::statement("按天汇总", "全部", QDate(2026, 3, 1), QDate(2026, 3, 31)).has_value());
    // Close to the known mode 按负数销售统计 but not the same text: modes are matched exactly. This one
    // does have a value list, as the next test shows, yet no statement.
    EXPECT_FALSE(SalesSummary::statement("统计负数销售", "全部", QDate(2026, 3, 1), QDate(2026, 3, 31)).has_value());
    EXPECT_EQ(SalesSummary::modes().size(), 16);
    EXPECT_EQ(SalesSummary::modes().first(), "按商品编号");
    // 按商品备注 can be run when typed, as the table of modes above does, but the list does not offer
    // it.
    EXPECT_FALSE(SalesSummary::modes().contains("按商品备注"));
}

// Where the values come from depends on the mode: salesmen, warehouses, accounts and categories
// are taken from the cached lists in the order given, while product names, line remarks and brands
// are read from the database.
TEST_F(SalesSummaryTest, ValueListsFollowTheMode) {
    ListValues::add(db(), "销售单备注行", "冷藏", "销售单备注行", "管理员");
    ListValues::add(db(), "销售单备注行", "加急", "销售单备注行", "管理员");
    ListValues::add(db(), "品牌", "可口", "品牌", "管理员");
    // 饼干 is inserted first but expected after 可乐, so the names do not simply come in the order
    // they were entered.
    db().exec("insert into 品名表(类别名,品名) values('零食','饼干'),('饮料','可乐')");
    // The four lists go by position: salesmen, warehouses, payment accounts, categories. Swapping
    // two would still compile and offer the wrong values.
    const SalesSummary::CachedLists cached{{"小王", "小李"}, {"总店", "分店"}, {"现金", "银行"}, {"饮料", "碳酸", "零食"}};
    struct Case {
        const char* mode;
        QStringList values;
    } cases[] = {
        {"按业务员汇总", {"小王", "小李", "全部"}},
        {"按付款方式以操作员筛选", {"小王", "小李", "全部"}},
        {"按仓库", {"总店", "分店", "全部"}},
        {"统计负数销售", {"总店", "分店", "全部"}},
        {"按负数销售统计", {}},
        {"按付款方式查询", {"现金", "银行", "全部"}},
        {"按商品类别汇总", {"全部", "饮料", "碳酸", "零食"}},
        {"按品名汇总", {"全部", "可乐", "饼干"}},
        {"按备注行", {"全部", "冷藏", "加急"}},
        {"按品牌汇总", {"全部", "可口"}},
        {"按客户名称", {}},
        {"按商品编号", {}},
    };
    // The place of 全部 is part of the check: last after salesmen, warehouses and accounts, first
    // before categories, product names, remarks and brands. A mode without a list gives an empty
    // one, without 全部.
    for (const Case& c : cases)
        EXPECT_EQ(SalesSummary::valueList(db(), QString::fromUtf8(c.mode), cached), c.values) << c.mode;
    // The picker is separate from the value list: 按品名汇总 has both, 按商品编号 and 按客户名称 have a picker
    // and no list, and 按仓库 has a list and no picker.
    EXPECT_EQ(SalesSummary::picker("按商品编号"), SalesSummary::Picker::ProductCode);
    EXPECT_EQ(SalesSummary::picker("按品名汇总"), SalesSummary::Picker::ProductName);
    EXPECT_EQ(SalesSummary::picker("按客户名称"), SalesSummary::Picker::Partner);
    EXPECT_EQ(SalesSummary::picker("按仓库"), SalesSummary::Picker::None);
}

}  // namespace
