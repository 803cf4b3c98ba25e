// Names, derived tables and orders as the server needs them.
#include <gtest/gtest.h>

#include "common/dialect.h"

namespace {
// Statements written for the file, as the server is to read them.
struct Case {
    const char* what;
    const char* file;
    const char* server;
};

// Results are compared character by character, blanks included: an order list loses the blank
// after its comma when rewritten. A plus goes only where no value stands before it, so 2 + +3
// becomes 2 + 3 while (a)+1 is kept. The alias _d1 is given just to a select in FROM or JOIN that
// has no name, whether it had AS or not.
const Case kCases[] = {
    {"a unary plus that keeps the file off an index goes",
     "SELECT 1 FROM t WHERE a = :a COLLATE NOCASE AND +仓库 = :wh AND +v.商品编号 = :c",
     "SELECT 1 FROM t WHERE a = :a COLLATE NOCASE AND 仓库 = :wh AND v.商品编号 = :c"},
    {"a plus between values stays", "SELECT a + b, (a)+1, 2 + +3 FROM t", "SELECT a + b, (a)+1, 2 + 3 FROM t"},
    {"a select in FROM gets a name", "SELECT x FROM (SELECT 1 AS x) WHERE x = 1",
     "SELECT x FROM (SELECT 1 AS x) AS _d1 WHERE x = 1"},
    {"a named one keeps its name", "SELECT x FROM (SELECT 1 AS x) g JOIN (SELECT 2 AS y) AS h ON true",
     "SELECT x FROM (SELECT 1 AS x) g JOIN (SELECT 2 AS y) AS h ON true"},
    {"a join by USING", "SELECT a FROM t JOIN (SELECT a FROM u) USING (a)",
     "SELECT a FROM t JOIN (SELECT a FROM u) AS _d1 USING (a)"},
    {"a select at the end of the statement", "SELECT count(*) FROM (SELECT 1)", "SELECT count(*) FROM (SELECT 1) AS _d1"},
    {"a select in a value list is no table", "SELECT (SELECT 1) AS a FROM t WHERE b IN (SELECT c FROM u)",
     "SELECT (SELECT 1) AS a FROM t WHERE b IN (SELECT c FROM u)"},
    {"a pinyin order reads the names' GBK bytes",
     "SELECT a FROM t ORDER BY t.名称 COLLATE PINYIN DESC, 编号",
     "SELECT a FROM t ORDER BY pinyin_key(t.名称) DESC NULLS LAST,编号 NULLS FIRST"},
};

// Both sides are compared as UTF-8 std::string, so a failure prints readable SQL next to the
// case's description.
TEST(DialectNames, StatementsReadAsTheServerNeeds) {
    for (const Case& c : kCases)
        EXPECT_EQ(Dialect::toServer(QString::fromUtf8(c.file)).toStdString(), std::string(c.server)) << c.what;
}
}  // namespace
