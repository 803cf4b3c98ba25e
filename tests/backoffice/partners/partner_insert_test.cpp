// The register's new partner, read back column by column.
#include <gtest/gtest.h>

#include "backoffice/partners/partnerservice.h"
#include "fixture.h"

namespace {

class PartnerAddRowTest : public DbTest {};

TEST_F(PartnerAddRowTest, EveryBoxLandsInItsColumn) {
    Partners::Partner p;
    // The code and name are typed with spaces around them; the lookup below asks for 'K88' and
    // expects 孙八, so add must trim both.
    p.code = " K88 ";
    p.name = " 孙八 ";
    p.kind = "会员";
    p.priceType = "批发价";
    // Six decimals go in and four come back: 0.955551 is stored rounded as 0.9556.
    p.discount = "0.955551";
    p.region = "北区";
    p.address = "人民路8号";
    p.contact = "孙女士";
    p.phone = "13800008888";
    p.fax = "021-8";
    p.email = "s8@example.com";
    p.remark = "大客户";
    p.bank = "建行 6217";
    p.hobbies = "钓鱼";
    p.brand = "安踏";
    p.qq = "88888";
    p.msn = "s8msn";
    p.profile = "开超市";
    p.pinyin = "sb";
    // A negative opening balance is accepted and rounded to four decimals as well, -12.34567
    // becoming -12.3457.
    p.openingBalance = "-12.34567";
    p.openingPoints = "45";
    p.salesman = "小李";
    p.birthday = "1985-08-08";
    ASSERT_EQ(Partners::add(db(), p, {"小王"}), Partners::Check::Ok);
    // value(0) yields an empty map when no row matches, so a failed insert shows up as mismatches
    // below, not as a crash.
    const QVariantMap r = db().rows("select * from 客户表 where 客户编号='K88'").value(0);
    const QList<std::pair<const char*, const char*>> expected = {
        {"客户名称", "孙八"},     {"客户类型", "会员"},      {"价格类型", "批发价"},   {"会员折扣", "0.9556"},
        {"客户区域", "北区"},     {"客户地址", "人民路8号"}, {"联系人", "孙女士"},     {"联系方式", "13800008888"},
        {"客户传真", "021-8"},    {"客户邮箱", "s8@example.com"}, {"客户备注", "大客户"}, {"其它资料", "建行 6217"},
        {"兴趣爱好", "钓鱼"},     {"消费品牌", "安踏"},      {"QQ号码", "88888"},      {"MSN号码", "s8msn"},
        {"客户简介", "开超市"},   {"助记码", "sb"},          {"期初余额", "-12.3457"}, {"期初积分", "45"},
        {"业务员", "小李"},       {"客户生日", "1985-08-08"}, {"录入员", "小王"}};
    for (const auto& [column, value] : expected)
        EXPECT_EQ(r.value(QString::fromUtf8(column)).toString(), QString::fromUtf8(value)) << column;
    // isNull is also true for a column absent from the map; the checks above prove that the row
    // was read.
    EXPECT_TRUE(r.value("客户密码").isNull());
}

}  // namespace
