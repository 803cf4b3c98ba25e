// The file's SQL as the server reads it.
#include <gtest/gtest.h>

#include "common/dialect.h"

namespace {
struct Case {
    const char* file;
    const char* server;
};

// Each Case runs as a test of its own, with a fresh fixture object.
class DialectCases : public ::testing::TestWithParam<Case> {};

TEST_P(DialectCases, TranslatesToTheServersSql) {
    // The left side is a std::string, so the comparison with the char pointer is by content and
    // not by address.
    EXPECT_EQ(Dialect::toServer(QString::fromUtf8(GetParam().file)).toStdString(), GetParam().server);
}

// Some rewrites keep a result the same and others satisfy the server's types. SQLite's total()
// gives 0.0 over no rows where sum() gives null, hence the coalesce and the float8 cast.
// PostgreSQL's round with two arguments takes numeric only, so the value is cast there and back.
// max and min with two arguments pick within a row and become greatest and least; with one they
// stay aggregates. substr and length get a text cast because a number column would be refused.
INSTANTIATE_TEST_SUITE_P(
    Statements, DialectCases,
    ::testing::Values(
        // LIKE is blind to letter case on the file.
        Case{"SELECT 1 FROM 商品表 WHERE 品名 LIKE :s", "SELECT 1 FROM 商品表 WHERE 品名 ILIKE :s"},
        Case{"SELECT 1 WHERE a NOT like 'x%'", "SELECT 1 WHERE a NOT ILIKE 'x%'"},
        // Words inside texts and quoted names stay as they are; quoted names go to lower case.
        Case{"SELECT 'LIKE total(x)' FROM \"ID表\"", "SELECT 'LIKE total(x)' FROM \"id表\""},
        Case{"SELECT total(数量*单价) FROM t", "SELECT coalesce(sum(数量*单价),0)::float8 FROM t"},
        Case{"SELECT TOTAL(round(a, 2)) FROM t", "SELECT coalesce(sum(round(CAST(a AS numeric), 2)::float8),0)::float8 FROM t"},
        Case{"SELECT ifnull(a,0) FROM t", "SELECT coalesce(a,0) FROM t"},
        Case{"SELECT max(a, b), min(c,d), max(e) FROM t", "SELECT greatest(a, b), least(c,d), max(e) FROM t"},
        Case{"SELECT instr(a,'-') FROM t", "SELECT strpos(a,'-') FROM t"},
        Case{"SELECT substr(单号, 1, 3), length(编号) FROM t",
             "SELECT substr(CAST(单号 AS TEXT), 1, 3), length(CAST(编号 AS TEXT)) FROM t"},
        Case{"SELECT 1 WHERE a IS NOT b AND c IS d AND e IS NULL AND f IS NOT NULL",
             "SELECT 1 WHERE a IS DISTINCT FROM b AND c IS NOT DISTINCT FROM d AND e IS NULL AND f IS NOT NULL"},
        Case{"SELECT 1 WHERE a == 1", "SELECT 1 WHERE a = 1"},
        Case{"SELECT CAST(a AS REAL) FROM t", "SELECT CAST(a AS float8) FROM t"},
        Case{"CREATE TABLE t (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 金额 REAL)",
             "CREATE TABLE t (编号 BIGSERIAL PRIMARY KEY, 金额 float8)"},
        Case{"CREATE TABLE t (图片 BLOB, 说明 TEXT)", "CREATE TABLE t (图片 bytea, 说明 TEXT)"},
        Case{"INSERT OR IGNORE INTO t(a) VALUES(:a);", "INSERT INTO t(a) VALUES(:a) ON CONFLICT DO NOTHING;"},
        Case{"SELECT X'00ff'", "SELECT '\\x00ff'::bytea"},
        // Nulls sort first going up and last going down, as on the file.
        Case{"SELECT a FROM t ORDER BY a, b DESC LIMIT 5", "SELECT a FROM t ORDER BY a NULLS FIRST,b DESC NULLS LAST LIMIT 5"},
        Case{"SELECT a FROM t ORDER BY 品名 COLLATE PINYIN", "SELECT a FROM t ORDER BY pinyin_key(品名) NULLS FIRST"},
        Case{"SELECT (SELECT b FROM u ORDER BY c DESC LIMIT 1) AS x FROM t ORDER BY coalesce(a, 0) ASC",
             "SELECT (SELECT b FROM u ORDER BY c DESC NULLS LAST LIMIT 1) AS x FROM t ORDER BY coalesce(a, 0) ASC NULLS FIRST"},
        Case{"SELECT a FROM t ORDER BY a NULLS LAST", "SELECT a FROM t ORDER BY a NULLS LAST"},
        // Parameters and casts pass untouched.
        Case{"SELECT :total, x::text FROM t", "SELECT :total, x::text FROM t"}));

// PostgreSQL folds unquoted names to lower case, so a result column comes back as "id" or
// "sumqty". The statement is searched without regard to case, and an alias after AS counts as a
// spelling too.
TEST(Dialect, ColumnNamesComeBackInTheStatementsSpelling) {
    EXPECT_EQ(Dialect::spelling(QStringLiteral("SELECT ID, 姓名 FROM 员工资料表"), QStringLiteral("id")), QStringLiteral("ID"));
    EXPECT_EQ(Dialect::spelling(QStringLiteral("SELECT sum(x) AS SumQty FROM t"), QStringLiteral("sumqty")), QStringLiteral("SumQty"));
    // SELECT *: the layout's spelling.
    EXPECT_EQ(Dialect::spelling(QStringLiteral("SELECT * FROM 商品表"), QStringLiteral("id")), QStringLiteral("ID"));
    // Neither the statement nor the layout offers another spelling, so the name comes back as
    // given.
    EXPECT_EQ(Dialect::spelling(QStringLiteral("SELECT * FROM t"), QStringLiteral("c1")), QStringLiteral("c1"));
}
}  // namespace
