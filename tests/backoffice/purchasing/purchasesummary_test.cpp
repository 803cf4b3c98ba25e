/*
 * Checks the purchase summary statements against sums worked out by hand. Every test starts with
 * seven lines of six orders written straight into the purchase line table. run() asks
 * PurchaseSummary::statement for the SQL and its parameters for March, executes the two together
 * and flattens each row to one string, which the case table compares with its expected rows. The
 * same test also checks the list of kinds and which of them need a supplier.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "backoffice/purchasing/purchasesummary.h"
#include "fixture.h"

namespace {

// Lines of March 2026 (one shop, hand-computed sums below):
//   JH1 总仓 G01 可乐 P001 10 at 2 and 4 at 2.5; JH2 分店 G02 饼干 P005 6 at 3; JH3 总仓 G01 可乐 −3 at 2
//   (a return); JH6 总仓 G011 饼干 2 at 3. Not counted: JH4 (invalid), JH5 (April).
class PurchaseSummaryTest : public DbTest {
protected:
    // Writes one purchase line directly, without an order header. valid defaults to -1, the value
    // of a counted line; 0 marks a line the summaries have to leave out.
    void line(const QString& n, const QString& cat, const QString& code, const QString& name, const QString& spec,
              const QString& unit, double price, double qty, const QString& wh, const QString& supplier,
              const QString& brand, const QString& remark, const QString& day, int valid = -1) {
        db().exec("insert into 采购明细记录表(单号,商品类别,商品编号,品名,规格,单位,实价,数量,仓库,商号,品牌,商品备注,短日期,有效) "
                  "values(:n,:cat,:code,:name,:spec,:unit,:p,:q,:wh,:s,:b,:r,:d,:v)",
                  {{"n", n}, {"cat", cat}, {"code", code}, {"name", name}, {"spec", spec}, {"unit", unit},
                   {"p", price}, {"q", qty}, {"wh", wh}, {"s", supplier}, {"b", brand}, {"r", remark}, {"d", day},
                   {"v", valid}});
    }
    void SetUp() override {
        DbTest::SetUp();
        line("JH1", "饮料", "P001", "可乐", "330ml", "瓶", 2, 10, "总仓", "G01", "可口", "冷饮", "2026-03-02");
        line("JH1", "饮料", "P001", "可乐", "330ml", "瓶", 2.5, 4, "总仓", "G01", "可口", "冷饮", "2026-03-02");
        line("JH2", "零食", "P005", "饼干", "100g", "包", 3, 6, "分店", "G02", "乐事", "干货", "2026-03-03");
        line("JH3", "饮料", "P001", "可乐", "330ml", "瓶", 2, -3, "总仓", "G01", "可口", "冷饮", "2026-03-04");
        // If invalid lines were counted, this one would lift 可乐 from 11 to 111.
        line("JH4", "饮料", "P001", "可乐", "330ml", "瓶", 2, 100, "总仓", "G01", "可口", "冷饮", "2026-03-02", 0);
        // One day past the end of the range, so the upper date bound has to hold it back.
        line("JH5", "饮料", "P001", "可乐", "330ml", "瓶", 2, 50, "总仓", "G01", "可口", "冷饮", "2026-04-01");
        // G011 begins with G01, so a supplier code compared by prefix would bring this line into
        // the G01 results.
        line("JH6", "零食", "P005", "饼干", "100g", "包", 3, 2, "总仓", "G011", "乐事", "干货", "2026-03-05");
    }
    // Each row as its values joined by "|", numbers in shortest form.
    QStringList run(const QString& kind, const QString& wh, const QString& code = {}) {
        // The range is fixed to 1 to 31 March, so a case varies only the kind, the warehouse and
        // the supplier code.
        const auto s = PurchaseSummary::statement(kind, QDate(2026, 3, 1), QDate(2026, 3, 31), wh, code);
        EXPECT_TRUE(s.has_value()) << kind.toStdString();
        // A function that returns a value can't use ASSERT_TRUE, so the failure is recorded above
        // and this return keeps the empty optional from being dereferenced.
        if (!s) return {};
        QSqlQuery q = db().exec(s->sql, s->params);
        QStringList out;
        while (q.next()) {
            QStringList v;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant x = q.value(c);
                bool num = x.typeId() == QMetaType::Double || x.typeId() == QMetaType::LongLong || x.typeId() == QMetaType::Int;
                // Ten significant digits drop binary rounding noise and trailing zeros: 11.0
                // becomes "11" and 2.5 stays "2.5".
                v << (num ? QString::number(x.toDouble(), 'g', 10) : x.toString());
            }
            out << v.join('|');
        }
        return out;
    }
};

// The quantities are 10 + 4 − 3 = 11 for 可乐 and 6 + 2 = 8 for 饼干; the amounts are 20 + 10 − 6 = 24
// and 18 + 6 = 24. The supplier summary keeps prices apart, so G01 gives 10 − 3 = 7 at 2 and 4 at
// 2.5.
TEST_F(PurchaseSummaryTest, EveryKindAgainstHandSums) {
    struct Case {
        const char* kind;
        const char* warehouse;
        const char* code;
        QStringList rows;
        bool sorted;  // the kind has its own order
    } cases[] = {
        {"按进货量排名", "所有仓库", "", {"饮料|P001|可乐|330ml|瓶|11", "零食|P005|饼干|100g|包|8"}, true},
        {"按商品明细", "所有仓库", "",
         {"JH1|饮料|P001|可乐|330ml|瓶|2|10|20", "JH1|饮料|P001|可乐|330ml|瓶|2.5|4|10", "JH2|零食|P005|饼干|100g|包|3|6|18",
          "JH3|饮料|P001|可乐|330ml|瓶|2|-3|-6", "JH6|零食|P005|饼干|100g|包|3|2|6"},
         false},
        {"按品名汇总", "所有仓库", "", {"可乐|瓶|11|24", "饼干|包|8|24"}, false},
        {"按类别汇总", "所有仓库", "", {"饮料|11|24", "零食|8|24"}, false},
        {"按品牌汇总", "所有仓库", "", {"可口|11|24", "乐事|8|24"}, false},
        {"按商品备注汇总", "所有仓库", "", {"冷饮|11|24", "干货|8|24"}, false},
        {"按供应商编号", "所有仓库", "G01",
         {"JH1|2026-03-02|G01|P001|可乐|330ml|瓶|2|10", "JH1|2026-03-02|G01|P001|可乐|330ml|瓶|2.5|4",
          "JH3|2026-03-04|G01|P001|可乐|330ml|瓶|2|-3"},
         true},
        {"按供应商编号汇总", "所有仓库", "G01", {"G01|P001|可乐|330ml|瓶|2|7", "G01|P001|可乐|330ml|瓶|2.5|4"}, false},
        // The warehouse is the line's own; the code matches exactly.
        {"按类别汇总", "分店", "", {"零食|6|18"}, false},
        {"按供应商编号汇总", "所有仓库", "G0", {}, false},
        // Typed text is a value, never part of the statement.
        {"按类别汇总", "总仓' OR '1'='1", "", {}, false},
    };
    for (const Case& c : cases) {
        QStringList got = run(QString::fromUtf8(c.kind), QString::fromUtf8(c.warehouse), QString::fromUtf8(c.code));
        QStringList want = c.rows;
        // A kind without an order of its own may return its rows in any order, so both lists are
        // sorted first; for the others the order is part of the check.
        if (!c.sorted) {
            got.sort();
            want.sort();
        }
        EXPECT_EQ(got, want) << c.kind << " " << c.warehouse << " " << c.code;
    }
    // An unknown kind yields no statement at all rather than an empty result.
    EXPECT_FALSE(PurchaseSummary::statement("按天汇总", QDate(2026, 3, 1), QDate(2026, 3, 31), {}).has_value());
    // The cases above run each of the eight kinds at least once; adding a kind makes this line
    // fail as a reminder to add its case.
    EXPECT_EQ(PurchaseSummary::kinds().size(), 8);
    EXPECT_TRUE(PurchaseSummary::needsSupplier("按供应商编号"));
    EXPECT_FALSE(PurchaseSummary::needsSupplier("按进货量排名"));
}

}  // namespace
