// The average-cost profit reports over the kept purchase cost history: the same cents however the
// purchases and opening rows change after the sale, and on a file that had no history yet.
#include <gtest/gtest.h>

#include "backoffice/finance/profitservice.h"
#include "tests/backoffice/finance/profitrows.h"
#include "common/costhistory.h"
#include "common/schema.h"
#include "common/upgrade.h"
#include "finance_fixture.h"
#include "testserver.h"

namespace {

// Variant AB/红 (the code in three letter cases, its blank parts null, '' and spaces):
//   opening 10 at 2 (20); P2 03-02 10 at 4 (40); P3 03-03 5 at 100, a draft; P4 03-03 -3 at 7, a
//   return to the supplier; P5 03-05, the sales day, 5 at 6.2 (31); P6 03-10 4 at 50 (200).
//   AB/蓝, the same code in another colour: 10 at 1000 on 03-01, never mixed in.
// Sold: 03-05 AB/红 2 at 10; 03-06 Ab/红 -1 at 10 (a return); 03-10 aB/"红 " 1 at 20.
// Costs: 03-05 and 03-06 (20+40+31)/25 = 3.64; 03-10 (91+200)/29 = 10.0345, 10.03.
class AverageCostTest : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        opening = insert("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) "
                         "values('AB','红','',NULL,'','总仓',10,2)");
        p2 = purchase("ab", "红 ", 10, 4, "2026-03-02", -1);
        p3 = purchase("Ab", "红", 5, 100, "2026-03-03", 0);
        p4 = purchase("AB", "红", -3, 7, "2026-03-03", -1);
        p5 = purchase("AB", "红", 5, 6.2, "2026-03-05", -1);
        p6 = purchase("AB", "红", 4, 50, "2026-03-10 15:30:00", -1);
        purchase("AB", "蓝", 10, 1000, "2026-03-01", -1);
        sale("XS1", "2026-03-05", "AB", "红", 10, 2);
        sale("XS2", "2026-03-06", "Ab", "红", 10, -1);
        sale("XS3", "2026-03-10", "aB", "红 ", 20, 1);
    }
    qint64 insert(const QString& sql, const Params& p = {}) { return db().insert(sql, p); }
    qint64 purchase(const QString& code, const QString& colour, double qty, double price, const QString& date, int valid) {
        return insert("insert into 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,数量,实价,短日期,有效,仓库) "
                      "values('JH1',:c,:y,NULL,'',' ',:q,:p,:d,:v,'总仓')",
                      {{"c", code}, {"y", colour}, {"q", qty}, {"p", price}, {"d", date}, {"v", valid}});
    }
    void sale(const QString& no, const QString& date, const QString& code, const QString& colour, double price, double qty) {
        db().exec("insert into 销售记录明细表(单号,短日期,发货仓库,客户名,销售员,商品编号,颜色,尺码,条码,批次,品名,规格,单位,实价,进价,数量,有效,提成率) "
                  "values(:n,:d,'总仓','客户甲','小李',:c,:y,'',NULL,'','品','标准','个',:p,0,:q,-1,0)",
                  {{"n", no}, {"d", date}, {"c", code}, {"y", colour}, {"p", price}, {"q", qty}});
    }
    // 均价进价 of the detail report's line sold on `day`.
    double costOn(const QString& day) {
        const QList<Row> rows = profitRows("销售明细利润表", true, QDate(2026, 3, 1), QDate(2026, 3, 16), "所有仓库");
        EXPECT_EQ(rows.size(), 3);
        for (const Row& r : rows)
            if (r.value("短日期").toString() == day) return r.value("均价进价").toDouble();
        ADD_FAILURE() << "no line on " << day.toStdString();
        return -1;
    }
    // The kept rows, each "variant day 额 量".
    QList<std::pair<QString, QString>> keptRows() {
        QList<std::pair<QString, QString>> out;
        for (const Row& r : db().rows("SELECT 键, 色, 码, 条, 批, 日, 额, 量 FROM 进价日累计表 ORDER BY 键, 色, 码, 条, 批, 日"))
            out.append({QStringList{r["键"].toString(), r["色"].toString(), r["码"].toString(), r["条"].toString(), r["批"].toString()}.join('/'),
                        r["日"].toString() + ' ' + QString::number(r["额"].toDouble(), 'g', 17) + ' ' +
                            QString::number(r["量"].toDouble(), 'g', 17)});
        return out;
    }
    // The figures the triggers keep equal the lines' counted afresh (apart from the triggers): each
    // kept row holds what the latest counted row up to its day holds, and every counted row is kept.
    void expectKeptAsCounted() {
        const auto kept = keptRows();
        db().exec("CREATE TABLE 留存 AS SELECT * FROM 进价日累计表");
        CostHistory::rebuildKept(db());
        const auto counted = keptRows();
        db().exec("DELETE FROM 进价日累计表");
        db().exec("INSERT INTO 进价日累计表 SELECT * FROM 留存");
        db().exec("DROP TABLE 留存");
        for (const auto& c : counted) EXPECT_TRUE(kept.contains(c)) << (c.first + ' ' + c.second).toStdString();
        for (const auto& k : kept) {
            QString latest = k.second.left(10) + QStringLiteral(" 0 0");
            for (const auto& c : counted)
                if (c.first == k.first && c.second.left(10) <= k.second.left(10)) latest = k.second.left(10) + c.second.mid(10);
            EXPECT_EQ(k.second, latest) << k.first.toStdString();
        }
        // The server's rows each hold until the next kept day of their variant.
        if (TestServer::active()) {
            EXPECT_EQ(db().scalar("SELECT count(*) FROM (SELECT 止, LEAD(日) OVER (PARTITION BY 键, 色, 码, 条, 批 ORDER BY 日) AS 下 "
                                  "FROM 进价日累计表) x WHERE 止 IS DISTINCT FROM 下")
                          .toInt(),
                      0);
        }
    }
    qint64 opening = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, p6 = 0;
};

TEST_F(AverageCostTest, CostsOfTheSalesDaysFollowEveryChangeOfThePurchases) {
    EXPECT_DOUBLE_EQ(costOn("2026-03-05"), 3.64);
    EXPECT_DOUBLE_EQ(costOn("2026-03-06"), 3.64);
    EXPECT_DOUBLE_EQ(costOn("2026-03-10"), 10.03);
    qint64 p7 = 0;
    struct Step {
        const char* what;
        std::function<void()> change;
        double on05, on10;
    };
    const QList<Step> steps = {
        // P7 03-04 5 at 1.3 (6.5): 97.5/30 = 3.25; 297.5/34 = 8.75.
        {"a purchase dated back", [&] { p7 = purchase("aB", "红", 5, 1.3, "2026-03-04", -1); }, 3.25, 8.75},
        // P2 at 4.5 (+5): 102.5/30 = 3.4167; 302.5/34 = 8.8971.
        {"a price edited", [&] { db().exec("update 采购明细记录表 set 实价=4.5 where 编号=:i", {{"i", p2}}); }, 3.42, 8.90},
        // P5 gone (-31, -5): 71.5/25 = 2.86; 271.5/29 = 9.3621.
        {"the sales day's purchase deleted", [&] { db().exec("delete from 采购明细记录表 where 编号=:i", {{"i", p5}}); }, 2.86, 9.36},
        // Opening at 3 (+10): 81.5/25 = 3.26; 281.5/29 = 9.7069.
        {"the opening cost changed",
         [&] { db().exec("update 颜色尺码表 set 期初进价=3 where 编号=:i", {{"i", opening}}); }, 3.26, 9.71},
        // P6 made a draft (-200, -4): 81.5/25 = 3.26 on both days.
        {"a purchase made a draft", [&] { db().exec("update 采购明细记录表 set 有效=0 where 编号=:i", {{"i", p6}}); }, 3.26, 3.26},
        // P7 moved to 03-08 (out of 03-05): 75/20 = 3.75; 81.5/25 = 3.26.
        {"a purchase moved to a later day",
         [&] { db().exec("update 采购明细记录表 set 短日期='2026-03-08' where 编号=:i", {{"i", p7}}); }, 3.75, 3.26},
        // The draft P3 made valid (+500, +5 on 03-03): 575/25 = 23.00; 581.5/30 = 19.3833.
        {"a draft made valid", [&] { db().exec("update 采购明细记录表 set 有效=-1 where 编号=:i", {{"i", p3}}); }, 23.00, 19.38},
        // P4's quantity made positive (+21, +3): 596/28 = 21.2857; 602.5/33 = 18.2576.
        {"a return's quantity made positive",
         [&] { db().exec("update 采购明细记录表 set 数量=3 where 编号=:i", {{"i", p4}}); }, 21.29, 18.26},
        // P2 (10 at 4.5) moved to another product (-45, -10): 551/18 = 30.6111; 557.5/23 = 24.2391.
        {"a purchase's code changed", [&] { db().exec("update 采购明细记录表 set 商品编号='ZZ' where 编号=:i", {{"i", p2}}); }, 30.61, 24.24},
        // Opening 20 at 3 (+30, +10): 581/28 = 20.75; 587.5/33 = 17.8030.
        {"the opening quantity changed",
         [&] { db().exec("update 颜色尺码表 set 期初数量=20 where 编号=:i", {{"i", opening}}); }, 20.75, 17.80},
        // P4 to another colour (-21, -3): 560/25 = 22.40; 566.5/30 = 18.8833.
        {"a purchase's colour changed", [&] { db().exec("update 采购明细记录表 set 颜色='黑' where 编号=:i", {{"i", p4}}); }, 22.40, 18.88},
        // The opening row deleted (-60, -20): 500/5 = 100.00; 506.5/10 = 50.65.
        {"the opening row deleted", [&] { db().exec("delete from 颜色尺码表 where 编号=:i", {{"i", opening}}); }, 100.00, 50.65},
        // Every purchase of the variant gone: nothing bought, cost 0.
        {"every purchase deleted", [&] { db().exec("delete from 采购明细记录表 where 商品编号 IN ('AB','Ab','aB','ab')"); }, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_DOUBLE_EQ(costOn("2026-03-05"), s.on05);
        EXPECT_DOUBLE_EQ(costOn("2026-03-10"), s.on10);
        expectKeptAsCounted();
    }
}

// One statement that adds days of a variant before, between and after its kept days (two of them
// next to each other), then one that moves two of its lines to a single new day.
// A period that starts after several purchase days: the cost on its first sales day is the one
// of the latest day before it (03-05: 3.64), not an earlier one (the opening's 2.00, 03-02's 3.00).
TEST_F(AverageCostTest, APeriodStartingAfterThePurchasesTakesTheLatestDayBeforeIt) {
    QMap<QString, double> costs;
    for (const Row& r : profitRows("销售明细利润表", true, QDate(2026, 3, 6), QDate(2026, 3, 16), "所有仓库"))
        costs.insert(r.value("短日期").toString(), r.value("均价进价").toDouble());
    EXPECT_EQ(costs.size(), 2);
    EXPECT_DOUBLE_EQ(costs.value("2026-03-06"), 3.64);
    EXPECT_DOUBLE_EQ(costs.value("2026-03-10"), 10.03);
}

TEST_F(AverageCostTest, OneStatementAddingAndMovingSeveralDaysOfAVariant) {
    // 03-04 5 at 2 (10), 03-06 5 at 3.8 (19), 03-08 1 at 100, 03-12 10 at 1:
    // 03-05 (91+10)/30 = 3.3667; 03-06 120/35 = 3.4286; 03-10 (120+100+200)/40 = 10.50.
    db().exec("insert into 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,数量,实价,短日期,有效,仓库) values "
              "('JH2','AB','红','','','',5,2,'2026-03-04',-1,'总仓'), ('JH2','AB','红','','','',5,3.8,'2026-03-06',-1,'总仓'), "
              "('JH2','AB','红','','','',1,100,'2026-03-08',-1,'总仓'), ('JH2','AB','红','','','',10,1,'2026-03-12',-1,'总仓')");
    EXPECT_DOUBLE_EQ(costOn("2026-03-05"), 3.37);
    EXPECT_DOUBLE_EQ(costOn("2026-03-06"), 3.43);
    EXPECT_DOUBLE_EQ(costOn("2026-03-10"), 10.50);
    expectKeptAsCounted();
    // The 03-04 and 03-06 lines moved to 03-07: 03-05 and 03-06 91/25 = 3.64; 03-10 still 10.50.
    db().exec("update 采购明细记录表 set 短日期='2026-03-07' where 单号='JH2' and 短日期 in ('2026-03-04','2026-03-06')");
    EXPECT_DOUBLE_EQ(costOn("2026-03-05"), 3.64);
    EXPECT_DOUBLE_EQ(costOn("2026-03-06"), 3.64);
    EXPECT_DOUBLE_EQ(costOn("2026-03-10"), 10.50);
    expectKeptAsCounted();
}

// Quantities of 0.1 and 0.2 added and taken out again leave a residue in binary (5.6e-17): the kept
// quantity is exactly 0 again, so the variant counts as never bought, not as bought at a huge cost.
TEST_F(AverageCostTest, QuantitiesThatComeBackToZeroLeaveNoResidue) {
    const qint64 a = purchase("R1", "", 0.1, 0.7, "2026-03-01", -1);
    const qint64 b = purchase("R1", "", 0.2, 0.7, "2026-03-01", -1);
    sale("XS4", "2026-03-05", "R1", "", 5, 1);
    db().exec("delete from 采购明细记录表 where 编号=:i", {{"i", a}});
    db().exec("delete from 采购明细记录表 where 编号=:i", {{"i", b}});
    EXPECT_EQ(db().scalar("select 量 from 进价日累计表 where 键='R1'").toDouble(), 0.0);
    bool found = false;
    for (const Row& r : profitRows("销售明细利润表", true, QDate(2026, 3, 5), QDate(2026, 3, 5), "所有仓库"))
        if (r.value("商品编号").toString() == "R1") {
            found = true;
            EXPECT_DOUBLE_EQ(r.value("均价进价").toDouble(), 0);
            EXPECT_DOUBLE_EQ(r.value("利润").toDouble(), 5);
        }
    EXPECT_TRUE(found);
}

// A sales line without a code has no cost rows: it stays in the reports at a cost of 0, as on the
// other basis, rather than falling out of them.
TEST_F(AverageCostTest, ALineWithoutACodeCostsNothingAndStays) {
    db().exec("insert into 销售记录明细表(单号,短日期,发货仓库,客户名,销售员,商品编号,颜色,尺码,条码,批次,品名,实价,进价,数量,有效,提成率) "
              "values('XS5','2026-03-12','总仓','客户甲','小李',NULL,'','','','','散装',8,0,2,-1,0)");
    const QList<Row> rows = profitRows("销售每日利润表", true, QDate(2026, 3, 12), QDate(2026, 3, 12), "所有仓库");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().value("总额").toDouble(), 16);
    EXPECT_DOUBLE_EQ(rows.first().value("总利润").toDouble(), 16);
}

// A file from before the history (no table, no triggers), or one whose triggers were lost: the
// upgrade makes what is missing and fills the history from the lines, a line written meanwhile
// among them; later lines count as they come.
TEST_F(AverageCostTest, TheUpgradeMakesAndFillsAMissingHistory) {
    for (bool tableToo : {true, false}) {
        SCOPED_TRACE(tableToo ? "no table" : "no triggers");
        for (const char* t : {"采购明细记录表", "颜色尺码表"})
            for (const char* what : {"新增", "删除", "修改", "清空"})
                db().exec(QStringLiteral("DROP TRIGGER IF EXISTS \"均价_%1_%2\"%3")
                              .arg(QString::fromUtf8(t), QString::fromUtf8(what),
                                   TestServer::active() ? QStringLiteral(" ON ") + QString::fromUtf8(t) : QString()));
        if (tableToo) db().exec("DROP TABLE 进价日累计表");
        EXPECT_FALSE(CostHistory::keptInPlace(db()));
        // As in the steps: P7 03-04 5 at 1.3, 3.25 and 8.75; the second time P5 too is gone (-31,
        // -5): 66.5/25 = 2.66 and 266.5/29 = 9.1897.
        if (tableToo) purchase("aB", "红", 5, 1.3, "2026-03-04", -1);
        else db().exec("delete from 采购明细记录表 where 编号=:i", {{"i", p5}});
        if (TestServer::active()) Schema::ensure(db());
        else Upgrade::run(db());
        EXPECT_TRUE(CostHistory::keptInPlace(db()));
        EXPECT_DOUBLE_EQ(costOn("2026-03-05"), tableToo ? 3.25 : 2.66);
        EXPECT_DOUBLE_EQ(costOn("2026-03-10"), tableToo ? 8.75 : 9.19);
        expectKeptAsCounted();
    }
    // A line after the upgrade: P6 made a draft (-200, -4): 66.5/25 = 2.66 on the 10th too.
    db().exec("update 采购明细记录表 set 有效=0 where 编号=:i", {{"i", p6}});
    EXPECT_DOUBLE_EQ(costOn("2026-03-10"), 2.66);
}

// A server's history from before each row kept its end day: the upgrade makes it again, filled.
TEST_F(AverageCostTest, AServerHistoryWithoutEndDaysIsMadeAgain) {
    if (!TestServer::active()) GTEST_SKIP() << "the end days are the server's";
    db().exec("ALTER TABLE 进价日累计表 DROP COLUMN 止");
    EXPECT_FALSE(CostHistory::keptInPlace(db()));
    Schema::ensure(db());
    EXPECT_TRUE(CostHistory::keptInPlace(db()));
    EXPECT_DOUBLE_EQ(costOn("2026-03-05"), 3.64);
    EXPECT_DOUBLE_EQ(costOn("2026-03-10"), 10.03);
    expectKeptAsCounted();
}

}  // namespace

// The period's costs looked up in the program agree with the engine's own statement for every line,
// for a period starting before the purchases and one starting among them, a variant never bought,
// codes in another case than the purchase's and keys holding quotes.
TEST_F(AverageCostTest, PeriodCostsAgreeWithTheEnginePerLine) {
    sale("XS4", "2026-03-12", "ab", "蓝", 1500, 1);
    sale("XS5", "2026-03-12", "NEW", "", 5, 1);  // never bought
    // Quotes, a backslash and a tab in the keys.
    purchase("Q\"\\x", "红\t\"", 2, 3.5, "2026-03-02", -1);
    sale("XS6", "2026-03-12", "q\"\\X", "红\t\"", 9, 1);
    for (const auto& [from, to] : {std::pair{"2026-03-01", "2026-03-16"}, std::pair{"2026-03-06", "2026-03-12"}}) {
        SCOPED_TRACE(from);
        CostHistory::PeriodCosts costs = CostHistory::PeriodCosts::start(db(), from, to);
        std::vector<std::pair<std::uint32_t, QString>> lines;  // variant, day
        QStringList expected;
        db().readRows(QStringLiteral("SELECT %1, substr(x.短日期, 1, 10), x.单号 FROM 销售记录明细表 x "
                                     "WHERE x.短日期 >= :f AND x.短日期 <= :t ORDER BY x.编号")
                          .arg(CostHistory::variantKeyColumns("x").join(", ")),
                      {{":f", from}, {":t", to}}, [&](const DbRow& r) {
                          lines.emplace_back(costs.variant(r, 0), r.text(5));
                          expected << r.text(6);
                      });
        costs.wait();
        ASSERT_FALSE(lines.empty());
        for (size_t i = 0; i < lines.size(); ++i) {
            const Row line = db().rows("SELECT * FROM 销售记录明细表 WHERE 单号 = :n", {{":n", expected[qsizetype(i)]}}).first();
            const QVariant engine = db().scalar(
                "SELECT " + CostHistory::unitCostSql("UPPER(:c)", "COALESCE(TRIM(:y), '')", "COALESCE(TRIM(:s), '')",
                                                     "COALESCE(TRIM(:b), '')", "COALESCE(TRIM(:p), '')", ":d"),
                {{":c", line.value("商品编号")}, {":y", line.value("颜色")}, {":s", line.value("尺码")}, {":b", line.value("条码")},
                 {":p", line.value("批次")}, {":d", lines[i].second}});
            EXPECT_EQ(costs.unitCost(lines[i].first, lines[i].second.toStdString()), engine.toDouble())
                << expected[qsizetype(i)].toStdString() << " " << from;
        }
    }
}

// A month of many variants, whose costs are sought in several batches while the lines are read:
// each line has its own variant's cost. Variant i was bought once, 2 at (i % 100) + 0.25.
TEST_F(AverageCostTest, EveryVariantOfAManyVariantPeriodHasItsOwnCost) {
    const int variants = 12000;
    db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,数量,实价,短日期,有效,仓库) "
                             "SELECT 'JH2', 'V' || i, '红', '', '', '', 2, (i % 100) + 0.25, '2026-03-01', -1, '总仓' FROM n")
                  .arg(variants));
    db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO 销售记录明细表(单号,短日期,发货仓库,客户名,销售员,商品编号,颜色,尺码,条码,批次,品名,规格,单位,实价,进价,数量,有效,提成率) "
                             "SELECT 'XV' || i, '2026-03-05', '总仓', '客户甲', '小李', 'v' || i, '红', '', '', '', '品', '标准', '个', 9, 0, 1, -1, 0 FROM n")
                  .arg(variants));
    const QList<Row> rows = profitRows("销售明细利润表", true, QDate(2026, 3, 1), QDate(2026, 3, 16), "所有仓库");
    int seen = 0;
    for (const Row& r : rows) {
        const QString no = r.value("单号").toString();
        if (!no.startsWith(QStringLiteral("XV"))) continue;
        ++seen;
        ASSERT_EQ(r.value("均价进价").toDouble(), (no.mid(2).toInt() % 100) + 0.25) << no.toStdString();
    }
    EXPECT_EQ(seen, variants);
}

// Averages on the edge of a cent (x.xx5 and its neighbours, which binary doubles hold a little
// above or below): the reports' 均价进价 is the cent the database's own rounding gives, the same
// statement the file seeks per line and the server worked out per row before.
TEST_F(AverageCostTest, AveragesOnTheEdgeOfACentRoundAsTheDatabaseRounds) {
    const double prices[] = {0.005, 1.005, 1.015, 2.675, 1.115, 10.345, 0.125, 8.345, 1234.565, 0.995};
    for (int i = 0; i < 10; ++i)
        for (int k = 1; k <= 4; ++k) {
            const QString code = QStringLiteral("E%1-%2").arg(i).arg(k);
            // The average is the price itself, or lands near it after a second purchase.
            purchase(code, "", k, prices[i], "2026-03-02", -1);
            if (k > 1) purchase(code, "", 0.3 * k, prices[i] + 0.01 * k, "2026-03-03", -1);
            sale(QStringLiteral("E%1").arg(i), "2026-03-04", code, "", 99, 1);
        }
    int seen = 0;
    for (const Row& r : profitRows("销售明细利润表", true, QDate(2026, 3, 4), QDate(2026, 3, 4), "所有仓库")) {
        const QString code = r.value("商品编号").toString();
        if (!code.startsWith('E')) continue;
        ++seen;
        const QVariant engine = db().scalar(
            "SELECT " + CostHistory::unitCostSql("UPPER(:c)", "''", "''", "''", "''", "'2026-03-04'"), {{":c", code}});
        EXPECT_EQ(r.value("均价进价").toDouble(), engine.toDouble()) << code.toStdString();
    }
    EXPECT_EQ(seen, 40);
}
