/*
 * Tests what happens when a user types a document number while the program already holds a
 * reserved one. A reservation is a row whose marker column is null; claiming moves this program's
 * reservation to the typed number, unless another row already has that number. The tests reserve,
 * claim and then compare the rows of the table, so a row lost or left over shows as well as a
 * wrong answer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/docnumber.h"
#include "fixture.h"

namespace {

// A number typed into a document window's number box.
class DocNumberClaimTest : public DbTest {
public:
    // The marker column tells the two kinds of row apart: null is a reservation, and a value, even
    // 0, is a stored document.
    const QString table = QStringLiteral("采购明细表"), marker = QStringLiteral("运费"), dateColumn = QStringLiteral("日期");
    QString reserveOwn() const {
        return DocNumber::reserve(db(), table, QDate(2026, 3, 16), marker, dateColumn, {"张三", "3", false, 6});
    }
    // Its date differs from those used by reserveOwn (the 16th) and insert (the 1st), so the date
    // in a row shows which of the three wrote it.
    DocNumber::Claim claim(const QString& number) const {
        return DocNumber::claim(db(), table, marker, dateColumn, number, QDate(2026, 3, 14), QStringLiteral("张三"));
    }
    void insert(const QString& number, const QString& user, const QVariant& freight) const {
        db().exec("INSERT INTO 采购明细表(单号,日期,操作员,运费) VALUES(:n,'2026-03-01',:u,:f)",
                  {{"n", number}, {"u", user}, {"f", freight}});
    }
    // 单号 / 操作员 / 运费 of every row, in number order.
    QStringList rows() const {
        QStringList out;
        for (const Row& r : db().rows("SELECT 单号, 操作员, 运费, 日期 FROM 采购明细表 ORDER BY 单号"))
            out << r["单号"].toString() + "/" + r["操作员"].toString() + "/" +
                       (r["运费"].isNull() ? QStringLiteral("-") : r["运费"].toString()) + "/" + r["日期"].toString();
        // A null marker is written as "-" so that it cannot be mistaken for a stored 0.
        return out;
    }
};

// A row with the same user and a null marker can still belong to another program, so those two
// columns alone do not make a reservation one's own. JH77 in that state must survive, while the
// program's own placeholder goes.
TEST_F(DocNumberClaimTest, TypedNumbersInOrder) {
    struct Case {
        const char* what;
        std::function<void(DocNumberClaimTest&)> setup;  // may insert rows of other users and programs
        QString typed;                                     // "own": the number this program holds
        DocNumber::Claim expected;
        QStringList after;  // the rows afterwards; "own" stands for this program's first number
    } cases[] = {
        {"a free number replaces this program's placeholder", [](DocNumberClaimTest&) {}, "JH88",
         DocNumber::Claim::Claimed, {"JH88/张三/-/2026-03-14"}},
        {"a stored document's number", [](DocNumberClaimTest& t) { t.insert("JH88", "李四", 0); }, "JH88",
         DocNumber::Claim::Taken, {"JH88/李四/0/2026-03-01", "own/张三/-/2026-03-16"}},
        {"the user's own stored document", [](DocNumberClaimTest& t) { t.insert("JH88", "张三", 5); }, "JH88",
         DocNumber::Claim::Taken, {"JH88/张三/5/2026-03-01", "own/张三/-/2026-03-16"}},
        {"another user's reservation", [](DocNumberClaimTest& t) { t.insert("JH88", "李四", QVariant()); }, "JH88",
         DocNumber::Claim::Taken, {"JH88/李四/-/2026-03-01", "own/张三/-/2026-03-16"}},
        {"the user's reservation in another program stays", [](DocNumberClaimTest& t) { t.insert("JH88", "张三", QVariant()); },
         "JH88", DocNumber::Claim::Taken, {"JH88/张三/-/2026-03-01", "own/张三/-/2026-03-16"}},
        {"another program's placeholder is kept when a free number is claimed",
         [](DocNumberClaimTest& t) { t.insert("JH77", "张三", QVariant()); }, "JH88", DocNumber::Claim::Claimed,
         {"JH77/张三/-/2026-03-01", "JH88/张三/-/2026-03-14"}},
        {"this program's own number typed again", [](DocNumberClaimTest&) {}, "own", DocNumber::Claim::Claimed,
         {"own/张三/-/2026-03-14"}},
        {"an empty number", [](DocNumberClaimTest&) {}, "", DocNumber::Claim::Taken, {"own/张三/-/2026-03-16"}},
    };
    for (const Case& c : cases) {
        db().exec("DELETE FROM 采购明细表");
        // Deleting the rows is followed by a clear, so each case starts with nothing reserved
        // before reserveOwn runs.
        ClearEmptyDan(db(), table, marker, QStringLiteral("张三"));
        const QString own = reserveOwn();
        // Runs after the reservation, so the rows it adds have no influence on the number
        // reserved.
        c.setup(*this);
        const QString typed = c.typed == QLatin1String("own") ? own : c.typed;
        EXPECT_EQ(claim(typed), c.expected) << c.what;
        QStringList after = c.after;
        // The real number is not known beforehand, so "own/张三/-/2026-03-16" gets it here. The list
        // is sorted afterwards because that number may belong elsewhere in the order than the word
        // did.
        after.replaceInStrings(QStringLiteral("own/"), own + "/");
        after.sort();
        EXPECT_EQ(rows(), after) << c.what;
    }
}

// The claimed number is this program's: a later reservation or clear removes it, the next claim too.
TEST_F(DocNumberClaimTest, AClaimedNumberIsHeldAsThisProgramsOwn) {
    reserveOwn();
    ASSERT_EQ(claim("JH88"), DocNumber::Claim::Claimed);
    ASSERT_EQ(claim("JH99"), DocNumber::Claim::Claimed);
    // One row is left after three steps: JH88 took the place of the reserved number, then JH99 the
    // place of JH88.
    EXPECT_EQ(rows(), QStringList{"JH99/张三/-/2026-03-14"});
    ClearEmptyDan(db(), table, marker, QStringLiteral("张三"));
    EXPECT_TRUE(rows().isEmpty());
}

// Inside a save's transaction the claim joins it: a save that fails leaves no claimed placeholder.
TEST_F(DocNumberClaimTest, ItJoinsTheCallersTransaction) {
    {
        // Nothing commits this transaction, so leaving the block rolls it back. A claim that
        // committed by itself would leave the JH88 row behind.
        Db::Transaction tx(db());
        ASSERT_EQ(claim("JH88"), DocNumber::Claim::Claimed);
    }  // rolled back
    EXPECT_TRUE(rows().isEmpty());
}

}  // namespace
