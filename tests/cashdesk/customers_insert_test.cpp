// The till's new customer, read back column by column: the row the till always wrote.
#include <gtest/gtest.h>

#include "cash_fixture.h"
#include "cashdesk/customers.h"
#include "platform/clock.h"

namespace {

// Adds nothing to the fixture; it only gives the test its own suite name on top of the CashTest
// setup.
class CustomerInsertTest : public CashTest {};

TEST_F(CustomerInsertTest, EveryTypedFieldLandsInItsColumn) {
    const QDate today = Clock::today();
    CashCustomers::NewCustomer c;
    c.code = "C77";
    c.name = "钱七";
    c.type = "会员";
    c.priceType = "会员价";
    c.contact = "钱先生";
    c.phone = "13912345678";
    c.region = "南区";
    c.address = "解放路9号";
    c.remark = "常客";
    // The blanks are deliberate: the column is expected to hold 0.88, so the discount must be
    // trimmed on its way into the table.
    c.discount = " 0.88 ";
    c.email = "q7@example.com";
    c.fax = "010-7";
    c.msn = "q7msn";
    c.qq = "77777";
    c.mnemonic = "qq";
    c.brand = "李宁";
    c.hobbies = "跑步";
    c.other = "工行 6222";
    c.profile = "老街坊";
    // The birthday must differ from the date passed to save, because a birthday equal to that date
    // is stored as null.
    c.birthday = QDate(1990, 7, 17);
    ASSERT_TRUE(CashCustomers::save(db(), c, "小王", today).error.isEmpty());
    // If no row was written, value(0) yields an empty map and the comparisons below fail on empty
    // text instead of crashing.
    const QVariantMap r = db().rows("select * from 客户表 where 客户编号='C77'").value(0);
    // Values are compared as text. The opening balance and opening points have no counterpart in
    // c, yet must read 0 rather than null.
    const QList<std::pair<const char*, const char*>> expected = {
        {"客户名称", "钱七"},   {"客户类型", "会员"},       {"价格类型", "会员价"},     {"联系人", "钱先生"},
        {"联系方式", "13912345678"}, {"客户区域", "南区"}, {"客户地址", "解放路9号"}, {"客户备注", "常客"},
        {"会员折扣", "0.88"},   {"客户邮箱", "q7@example.com"}, {"客户传真", "010-7"},  {"MSN号码", "q7msn"},
        {"QQ号码", "77777"},    {"助记码", "qq"},           {"客户生日", "1990-07-17"}, {"消费品牌", "李宁"},
        {"兴趣爱好", "跑步"},   {"其它资料", "工行 6222"},  {"客户简介", "老街坊"},     {"期初余额", "0"},
        {"期初积分", "0"}};
    for (const auto& [column, value] : expected)
        EXPECT_EQ(r.value(QString::fromUtf8(column)).toString(), QString::fromUtf8(value)) << column;
    // The till never wrote who entered the customer, a salesman or a password.
    for (const char* empty : {"录入员", "业务员", "客户密码"}) EXPECT_TRUE(r.value(QString::fromUtf8(empty)).isNull()) << empty;
}

}  // namespace
