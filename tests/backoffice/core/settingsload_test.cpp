/*
 * Checks how the text rows of the settings table become the fields of MainState when they are
 * blank, missing, padded or not numeric. Tests write rows through set(), load a fresh MainState
 * with loadMainSettings or loadLoginSettings, and compare its fields and the messages raised. A
 * value that is no number becomes 0 with a message, and the load goes on.
 */
#include <gtest/gtest.h>

#include "backoffice/core/settingsload.h"
#include "backoffice_fixture.h"

class SettingsLoad : public BackofficeTest {
protected:
    void set(const char* k, const char* v) { Settings::write(db(), QString::fromUtf8(k), QString::fromUtf8(v)); }
};

TEST_F(SettingsLoad, FallbacksForBlankAndMissingRows) {
    set("批发价设定", "   ");
    set("单价设定", "零售价");
    set("盘点时间", "  ");
    set("商品编号位数", "4");
    set("客户编号位数", "");
    MainState s;
    loadMainSettings(db(), s);
    EXPECT_EQ(s.RetailPriceCaption, QStringLiteral("零售价"));
    EXPECT_EQ(s.WholesalePriceCaption, QStringLiteral("批发价"));
    EXPECT_EQ(s.MemberPriceCaption, QStringLiteral("会员价"));
    EXPECT_EQ(s.LastStockTakeTime, QStringLiteral("2001-01-01 00:00:01"));
    // The blank customer digits take the product digits, "4", rather than a fixed default.
    EXPECT_EQ(s.CustomerCodeDigits, QStringLiteral("4"));
    EXPECT_EQ(s.ScaleBarcodePrefix, QStringLiteral("20"));
    EXPECT_EQ(s.ScaleBarcodeMode, QStringLiteral("金额"));
    EXPECT_EQ(s.ProductCodeBase, QStringLiteral("0"));
    EXPECT_TRUE(msg->texts().isEmpty());
}

// Leading zeros go, "03" becoming "3", although the count is still held as text.
TEST_F(SettingsLoad, DigitCountsAreHeldAsWholeNumbers) {
    set("商品编号位数", "03");
    set("客户编号位数", "05");
    MainState s;
    loadMainSettings(db(), s);
    EXPECT_EQ(s.ProductCodeDigits, QStringLiteral("3"));
    EXPECT_EQ(s.CustomerCodeDigits, QStringLiteral("5"));
}

TEST_F(SettingsLoad, PointsRateWarning) {
    const struct {
        const char* rate;
        bool warns;
    } cases[] = {{"0", true}, {"", true}, {"0.5", false}, {"1", false}};
    for (const auto& c : cases) {
        set("会员积分比率", c.rate);
        // Without this, the warning of an earlier case would still be found by saw().
        msg->clear();
        MainState s;
        loadMainSettings(db(), s);
        EXPECT_EQ(msg->saw("注意：客户积分比率有错误，请进入【基础设置】修改。"), c.warns) << c.rate;
    }
}

TEST_F(SettingsLoad, PointsRateThatIsNoNumberShowsOneMessage) {
    set("会员积分比率", "abc");
    MainState s;
    loadMainSettings(db(), s);
    // The whole list is compared: the bad value ends as 0, yet the warning that a stored "0"
    // raises must not follow as a second message.
    EXPECT_EQ(msg->texts(), QStringList{"设置[会员积分比率]的值“abc”不是有效的数字，请进入【基础设置】修改。"});
    EXPECT_EQ(s.MemberPointsRate, 0);
}

TEST_F(SettingsLoad, ValueThatIsNoNumberIsNamedAndTheLoadGoesOn) {
    set("存货提醒上限", "abc");
    set("存货提醒下限", "5");
    set("会员打折", " 0.85 ");
    set("默认单价公式", "*1.3");
    MainState s;
    loadLoginSettings(db(), s);
    EXPECT_TRUE(msg->saw("设置[存货提醒上限]的值“abc”不是有效的数字，请进入【基础设置】修改。"));
    EXPECT_EQ(s.StockUpperLimit, 0);
    // The lower limit still loads after the bad upper one.
    EXPECT_EQ(s.StockLowerLimit, 5);
    EXPECT_EQ(s.MemberDiscount, QStringLiteral("0.85"));
    EXPECT_EQ(s.RetailPriceFormula, QStringLiteral("*1.3"));
    // The tail is the formula without its leading operator.
    EXPECT_EQ(s.RetailPriceFormulaTail, QStringLiteral("1.3"));
}

TEST_F(SettingsLoad, ProgressCaptionsGrow) {
    QStringList captions;
    MainState s;
    loadMainSettings(db(), s, [&captions](const QString& c) { captions << c; });
    // Guards last() and the loop below, which would compare nothing on an empty list.
    ASSERT_GE(captions.size(), 5);
    for (int i = 1; i < captions.size(); ++i) EXPECT_GE(captions[i].size(), captions[i - 1].size());
    EXPECT_EQ(captions.last(), QStringLiteral("正在登录>>>>>>>>>>>>"));
}
