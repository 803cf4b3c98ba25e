// The pieces the document lists share: the quick ranges' periods and the header conditions.
#include <gtest/gtest.h>

#include "backoffice/core/doclistquery.h"
#include "backoffice/core/doclistwindow.h"
#include "platform/clock.h"

namespace {

// One row gives the day the clock is set to, the quick range, and the two dates the period must
// have.
struct RangeCase {
    QDate today;
    DocList::Range range;
    QDate from, to;
};

TEST(DocListParts, QuickRangePeriods) {
    // From 31 March 2024 the last month is a shorter one, and in a leap year, so it must end on 29
    // February. From 1 January 2026 the current month is a single day and the last month lies in
    // 2025.
    const QDate leap(2024, 3, 31), jan(2026, 1, 1);
    const RangeCase cases[] = {
        {leap, DocList::Range::Today, leap, leap},
        {leap, DocList::Range::ThisMonth, QDate(2024, 3, 1), leap},
        {leap, DocList::Range::LastMonth, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {leap, DocList::Range::ThisYear, QDate(2024, 1, 1), leap},
        {jan, DocList::Range::ThisMonth, jan, jan},
        {jan, DocList::Range::LastMonth, QDate(2025, 12, 1), QDate(2025, 12, 31)},  // across the year
        {jan, DocList::Range::All, QDate(2001, 1, 1), QDate(2079, 1, 1)},
    };
    for (const RangeCase& c : cases) {
        // One second before midnight, so the time of day must not push a period into the next day.
        Clock::setNow(QDateTime(c.today, QTime(23, 59, 59)));
        const DocList::Period p = DocList::period(c.range);
        EXPECT_EQ(p.from, c.from) << c.today.toString(Qt::ISODate).toStdString() << " " << int(c.range);
        EXPECT_EQ(p.to, c.to) << c.today.toString(Qt::ISODate).toStdString() << " " << int(c.range);
    }
    // The set time is shared by the whole process and would otherwise stay for the tests that
    // follow.
    Clock::reset();
}

TEST(DocListParts, ConditionsBindTypedValuesAndSkipBlanks) {
    DocListWhere w(QDate(2026, 2, 1), QDate(2026, 2, 28));
    // A null flag counts as not valid through COALESCE, while the opposite condition, <> 0, leaves
    // a null out by SQL's own rules.
    w.valid(false);
    w.cleared(QStringLiteral("全部"));  // no condition
    w.equal(QStringLiteral("  "), "仓库", "wh");  // blank: no condition
    // The blank inside the name is kept in the bound value; only a text that is blank throughout
    // drops the condition.
    w.equal(QStringLiteral("张 三"), "业务员", "sm");
    w.contains(QStringLiteral("5%_x"), "摘要", "zy");
    EXPECT_EQ(w.sql, QStringLiteral(" AND COALESCE(h.有效, 0) = 0 AND h.业务员 = :sm AND h.摘要 LIKE :zy ESCAPE '\\'"));
    // The dates of the constructor are bound as ISO text under from and to, though the sql member
    // holds only the conditions added later.
    EXPECT_EQ(w.params.value("from").toString(), "2026-02-01");
    EXPECT_EQ(w.params.value("to").toString(), "2026-02-28");
    EXPECT_EQ(w.params.value("sm").toString(), "张 三");
    EXPECT_EQ(w.params.value("zy").toString(), "%5\\%\\_x%");  // typed wildcards match themselves
    EXPECT_FALSE(w.params.contains("wh"));

    DocListWhere v(QDate(2026, 2, 1), QDate(2026, 2, 1));
    v.valid(true);
    v.cleared(QStringLiteral("已清款"));
    // A second call adds to the first and does not replace it: conditions pile up in call order.
    v.cleared(QStringLiteral("未清款"));
    EXPECT_EQ(v.sql, QStringLiteral(" AND h.有效 <> 0 AND h.已清款 <> 0 AND COALESCE(h.已清款, 0) = 0"));
}

TEST(DocListParts, ListedSumsRoundAsMoney) {
    // The totals are 10.105 + 20.2 - 3 = 27.305 and 0.1 + 0.2 + 0 = 0.3. The null discount counts
    // as zero, its row still counts as a record, and the third decimal of the total is kept.
    const QList<QVariantMap> listed = {{{"本次总额", 10.105}, {"优惠金额", 0.1}},
                                       {{"本次总额", 20.2}, {"优惠金额", 0.2}},
                                       {{"本次总额", -3}, {"优惠金额", QVariant()}}};
    const DocListSums s = listedSums(listed);
    EXPECT_EQ(s.count, 3);
    EXPECT_DOUBLE_EQ(s.total, 27.305);
    EXPECT_DOUBLE_EQ(s.discount, 0.3);
}

}  // namespace
