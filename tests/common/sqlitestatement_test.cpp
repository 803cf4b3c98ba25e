// The statement helper: whatever way a loop ends, no statement stays open on the connection (an
// open one keeps the file from closing and holds its read lock), and engine errors arrive as
// DbError with the engine's text and the statement.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <stdexcept>

#include "common/sqlitestatement.h"

namespace {

// Each test works on its own in-memory database, whose table t starts with the rows 1 and 2. CHECK
// (n < 3) lets an insert prepare well and fail only when it is stepped.
class SqliteStatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &h_), SQLITE_OK);
        ASSERT_TRUE(Sqlite::execOk(h_, "CREATE TABLE t (n INTEGER CHECK (n < 3)); INSERT INTO t VALUES (1), (2)"));
    }
    void TearDown() override {
        // Closes only with every statement finalized.
        EXPECT_EQ(sqlite3_close(h_), SQLITE_OK);
    }
    // Given a null statement, sqlite3_next_stmt answers with the first open one of the connection,
    // so null back means none is left.
    bool nothingOpen() const { return sqlite3_next_stmt(h_, nullptr) == nullptr; }
    sqlite3* h_ = nullptr;
};

TEST_F(SqliteStatementTest, ReadsRowsAndFinalizesAtTheEndOfItsScope) {
    {
        Sqlite::Statement st(h_, QStringLiteral("SELECT n, 'x' || n FROM t WHERE n >= ?1 ORDER BY n"));
        st.bind(1, sqlite3_int64(1));
        QStringList seen;
        while (st.step()) seen << QString::number(st.int64(0)) + st.text(1);
        EXPECT_EQ(seen, (QStringList{"1x1", "2x2"}));
        // Again from the start with another value.
        st.reset();
        // SQLite refuses a bind on a statement that was stepped and not reset, so the reset has to
        // come first.
        st.bind(1, sqlite3_int64(2));
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.int64(0), 2);
        // The statement stands on a row here and was not run to its end, so it is the end of the
        // scope that must finalize it.
        EXPECT_FALSE(nothingOpen());
    }
    EXPECT_TRUE(nothingOpen());
}

TEST_F(SqliteStatementTest, AnEngineErrorWhileSteppingThrowsWithTheEngineTextAndTheStatement) {
    const QString sql = QStringLiteral("INSERT INTO t VALUES (?1)");
    Sqlite::Statement st(h_, sql);
    st.bind(1, sqlite3_int64(5));
    try {
        st.step();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.engineText().contains(QStringLiteral("CHECK constraint failed"))) << e.engineText().toStdString();
        EXPECT_EQ(e.sql(), sql);
    }
    // st is still in scope at this point, so the failed step itself must have finalized it; the
    // destructor has not run yet.
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(nothingOpen());
}

TEST_F(SqliteStatementTest, APreparationThatFailsThrowsOrAnswersAsAskedAndLeavesNothingOpen) {
    try {
        Sqlite::Statement st(h_, "SELECT * FROM no_such_table");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.engineText().contains(QStringLiteral("no such table"))) << e.engineText().toStdString();
        EXPECT_EQ(e.sql(), QStringLiteral("SELECT * FROM no_such_table"));
    }
    const auto probe = Sqlite::Statement::tryPrepare(h_, "SELECT * FROM no_such_table");
    EXPECT_FALSE(probe.ok());
    EXPECT_EQ(probe.code(), SQLITE_ERROR);
    // The temporary dies at the end of this line, so the good statement is gone too before the
    // check below.
    EXPECT_EQ(Sqlite::Statement::tryPrepare(h_, "SELECT n FROM t").code(), SQLITE_OK);
    EXPECT_TRUE(nothingOpen());
}

TEST_F(SqliteStatementTest, ALoopLeftByAnExceptionOfTheCallerFinalizes) {
    EXPECT_THROW(
        {
            Sqlite::Statement st(h_, "SELECT n FROM t");
            while (st.step())
                if (st.int64(0) == 1) throw std::runtime_error("caller gives up");
        },
        std::runtime_error);
    EXPECT_TRUE(nothingOpen());
}

TEST_F(SqliteStatementTest, AMovedStatementIsFinalizedOnceByItsLastOwner) {
    // Declared outside the block so that it outlives st, whose destructor must then leave the
    // moved statement alone.
    Sqlite::Statement kept;
    {
        Sqlite::Statement st(h_, "SELECT n FROM t ORDER BY n");
        ASSERT_TRUE(st.step());
        kept = std::move(st);
    }
    // The read goes on where it was.
    ASSERT_TRUE(kept.step());
    EXPECT_EQ(kept.int64(0), 2);
    EXPECT_FALSE(kept.step());
    // The assignment has to finalize the statement held so far, since kept itself lives on past
    // the check.
    kept = Sqlite::Statement();
    EXPECT_TRUE(nothingOpen());
}

}  // namespace
