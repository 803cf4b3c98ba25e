/*
 * Checks the operation log: AddLog writes one row with user, text and time into 日志表. The text is
 * stored as passed, with its blanks and quotes, but a text of nothing but blanks writes no row and
 * still counts as success. A failed write does not throw; the caller gets false and, in the string
 * it handed over, the reason.
 */
#include <gtest/gtest.h>

#include "common/oplog.h"
#include "fixture.h"

class OpLog : public DbTest {};

TEST_F(OpLog, WritesTextAsPassedWithUserAndTime) {
    AddLog(db(), "张三", "  新建商品 A001 ");
    const auto rows = db().rows("select * from 日志表");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["操作员"].toString(), QStringLiteral("张三"));
    EXPECT_EQ(rows[0]["操作"].toString(), QStringLiteral("  新建商品 A001 "));
    EXPECT_EQ(rows[0]["时间"].toString(), QStringLiteral("2026-03-16 09:30:00"));
}

TEST_F(OpLog, BlankTextWritesNothing) {
    AddLog(db(), "张三", "");
    AddLog(db(), "张三", "   ");
    EXPECT_EQ(db().scalar("select count(*) from 日志表").toInt(), 0);
}

TEST_F(OpLog, FailureIsSwallowedAndReportedToTheCaller) {
    QString error;
    EXPECT_TRUE(AddLog(db(), "张三", "x", &error));
    EXPECT_TRUE(error.isEmpty());
    db().exec("drop table 日志表");
    // Starts as true, so the check below passes only if AddLog really returned false.
    bool written = true;
    EXPECT_NO_THROW(written = AddLog(db(), "张三", "x", &error));
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    // A blank text is not a failure: there is nothing to write.
    EXPECT_TRUE(AddLog(db(), "张三", " "));
}

TEST_F(OpLog, QuotesInTextAreStoredAsData) {
    AddLog(db(), "O'Neil", "删除'); drop table 日志表; --");
    EXPECT_EQ(db().scalar("select 操作 from 日志表").toString(), QStringLiteral("删除'); drop table 日志表; --"));
}
