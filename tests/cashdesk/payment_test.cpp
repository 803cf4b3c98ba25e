// The payment dialog against the cart: what a commit writes when the cart changes under the open
// dialog, with the rounding option, and with a typed discount amount.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cash_fixture.h"
#include "cashdesk/cart.h"
#include "cashdesk/checkout.h"
#include "cashdesk/showprice.h"
#include "shop.h"

using Cash::CheckoutForm;

namespace {

class PaymentTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        // Each price of a product has its own value, so a swap of two shows.
        product("1001", "苹果", "6901001", 50, 42, 46, 31);
        product("1002", "大米", "6901002", 10.6, 9.2, 9.9, 7.3);
    }
    void product(const char* code, const char* name, const char* barcode, double retail, double wholesale,
                 double member, double cost) {
        Shop::product(db(), {.code = code, .name = name, .unit = "个", .cost = cost, .retail = retail, .wholesale = wholesale,
                             .member = member},
                      {{.colour = {}, .size = {}, .barcode = barcode, .batch = {}, .warehouse = "总店", .qty = 100, .cost = {}}});
    }
    void start(bool roundTotal = false) {
        QString options(50, QLatin1Char('0'));
        if (roundTotal) options[34] = QLatin1Char('1');  // round the total
        Settings::write(db(), QStringLiteral("系统设置"), options);
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
        CheckoutForm().state().OptPosNoPrinting = true;
    }
    void scan(const char* barcode) {
        CheckoutForm().RzButtonEdit2->setText(QString::fromUtf8(barcode));
        CheckoutForm().SpeedButton2Click();
    }
    Cash::TShowPrice& dialog() { return Cash::PriceForm(); }
    Row header(const QString& number) { return db().rows("select * from 销售记录表 where 单号=:n", {{"n", number}}).value(0); }
    QList<Row> payments(const QString& number) {
        return db().rows("select * from 客户余额明细账 where 单号=:n", {{"n", number}});
    }
    double lineQuantity(const QString& number) {
        return db().scalar("select sum(数量) from 销售记录明细表 where 单号=:n and 有效<>0", {{"n", number}}).toDouble();
    }
};

}  // namespace

// The dialog follows the cart while it is open; the commit writes the cart's total, and a payment
// that no longer covers it is questioned.
TEST_F(PaymentTest, TheCartChangedUnderTheOpenDialogIsWhatIsBooked) {
    const struct {
        const char* what;
        int apples;                    // scanned before the dialog opens
        const char* typedPaid;         // typed into 客户支付, or nullptr
        std::function<void()> change;  // what happens to the cart while the dialog is open
        const char* total;             // 本次总额 shown after the change
        const char* change_;           // 应找金额 shown after the change
        bool asked;                    // "付款金额不足" asked
        double paid;
        int settled;
        double payment, quantity;
    } cases[] = {
        {"one more scanned, the payment untouched", 1, nullptr, [this] { scan("6901001"); }, "100", "-50", true, 50,
         0, 50, 2},
        {"one more scanned, enough typed", 1, "120", [this] { scan("6901001"); }, "100", "20", false, 100, -1, 100, 2},
        {"another item scanned", 1, nullptr, [this] { scan("6901002"); }, "60.6", "-10.6", true, 50, 0, 50, 2},
        {"one taken off", 2, nullptr, [] { CheckoutForm().N3Click(); }, "50", "50", false, 50, -1, 50, 1},
        {"a quantity typed into the grid", 1, nullptr,
         [] {
             CartTable& cart = *CheckoutForm().MemTableEh1;
             ASSERT_TRUE(cart.setData(cart.index(0, cart.fieldIndex(QStringLiteral("shuliang"))), QStringLiteral("3")));
         },
         "150", "-100", true, 50, 0, 50, 3},
        {"the line deleted and another scanned", 1, nullptr,
         [this] {
             CheckoutForm().N011Click();
             scan("6901002");
         },
         "10.6", "39.4", false, 10.6, -1, 10.6, 1},
    };
    start();
    for (const auto& c : cases) {
        msg->clear();
        const QString number = CheckoutForm().RzEdit1->text();
        for (int i = 0; i < c.apples; ++i) scan("6901001");
        CheckoutForm().SpeedButton1Click();
        ASSERT_TRUE(dialog().isVisible()) << c.what;
        if (c.typedPaid) {
            dialog().kehuEdit1->setText(QString::fromUtf8(c.typedPaid));
            dialog().jisuanprice();
        }
        c.change();
        EXPECT_EQ(dialog().RzEdit1->text(), QString::fromUtf8(c.total)) << c.what;
        EXPECT_EQ(dialog().FlatEdit27->text(), QString::fromUtf8(c.change_)) << c.what;
        dialog().RzBitBtn2Click();
        EXPECT_EQ(msg->saw(QStringLiteral("提示：客户的付款金额不足，请确认，如果有预存余额将会从预存金额中扣除？。")), c.asked)
            << c.what;
        const Row h = header(number);
        EXPECT_EQ(h.value("有效").toInt(), -1) << c.what;
        EXPECT_DOUBLE_EQ(h.value("已付金额").toDouble(), c.paid) << c.what;
        EXPECT_EQ(h.value("已清款").toInt(), c.settled) << c.what;
        EXPECT_DOUBLE_EQ(lineQuantity(number), c.quantity) << c.what;
        const QList<Row> p = payments(number);
        if (c.payment == 0) {
            EXPECT_TRUE(p.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(p.size(), 1) << c.what;
            EXPECT_DOUBLE_EQ(p[0].value("付款金额").toDouble(), c.payment) << c.what;
        }
        EXPECT_TRUE(msg->saw(QStringLiteral("客户名称：临时客户，本次总额为：%1 应找：%2 ，确定吗?")
                                 .arg(QString::fromUtf8(c.total), QString::fromUtf8(c.change_))))
            << c.what << "\n" << msg->texts().join('\n').toStdString();
    }
}

TEST_F(PaymentTest, AShortPaymentAfterTheCartGrewCanStillBeCancelled) {
    start();
    const QString number = CheckoutForm().RzEdit1->text();
    scan("6901001");
    CheckoutForm().SpeedButton1Click();
    scan("6901001");
    msg->answer(Msg::Answer::Cancel);
    dialog().RzBitBtn2Click();
    EXPECT_TRUE(header(number).value("运费").isNull());
    EXPECT_DOUBLE_EQ(lineQuantity(number), 0);
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);
    EXPECT_TRUE(dialog().isVisible());
}

// Rounding the total, and a discount amount typed by the cashier: the stored 优惠金额, the total and
// the payment agree.
TEST_F(PaymentTest, TheRoundingOptionAndATypedDiscountAmountAgreeWithWhatIsStored) {
    const struct {
        const char* what;
        bool roundTotal;
        const char* typed;  // typed into 优惠金额, or nullptr
        const char* discountShown, *total;
        double discount, paid;
    } cases[] = {
        {"rounded up", true, nullptr, "-0.4", "11", -0.4, 11},
        {"rounded, then 1 typed", true, "1", "1", "9.6", 1, 9.6},
        {"rounded, then 0.6 typed", true, "0.6", "0.6", "10", 0.6, 10},
        {"rounded, then 0 typed", true, "0", "0", "10.6", 0, 10.6},
        {"no rounding, 1 typed", false, "1", "1", "9.6", 1, 9.6},
        {"no rounding, nothing typed", false, nullptr, "0", "10.6", 0, 10.6},
    };
    for (const auto& c : cases) {
        start(c.roundTotal);
        const QString number = CheckoutForm().RzEdit1->text();
        scan("6901002");
        CheckoutForm().SpeedButton1Click();
        if (c.typed) {
            dialog().FlatEdit25->clear();
            QTest::keyClicks(dialog().FlatEdit25, QString::fromUtf8(c.typed));
        }
        EXPECT_EQ(dialog().FlatEdit25->text(), QString::fromUtf8(c.discountShown)) << c.what;
        EXPECT_EQ(dialog().RzEdit1->text(), QString::fromUtf8(c.total)) << c.what;
        EXPECT_EQ(dialog().kehuEdit1->text(), QString::fromUtf8(c.total)) << c.what;
        dialog().RzBitBtn2Click();
        const Row h = header(number);
        EXPECT_EQ(h.value("有效").toInt(), -1) << c.what;
        EXPECT_DOUBLE_EQ(h.value("优惠金额").toDouble(), c.discount) << c.what;
        EXPECT_DOUBLE_EQ(h.value("已付金额").toDouble(), c.paid) << c.what;
        EXPECT_DOUBLE_EQ(h.value("客户支付").toDouble(), c.paid) << c.what;
        EXPECT_EQ(h.value("已清款").toInt(), -1) << c.what;
        ASSERT_EQ(payments(number).size(), 1) << c.what;
        EXPECT_DOUBLE_EQ(payments(number)[0].value("付款金额").toDouble(), c.paid) << c.what;
        // The walk-in customer keeps no balance from the sale: lines less discount equal what was paid.
        EXPECT_NEAR(db().scalar("select sum(实价*数量) from 销售记录明细表 where 单号=:n", {{"n", number}}).toDouble() -
                        h.value("优惠金额").toDouble() - h.value("已付金额").toDouble(),
                    0, 1e-9)
            << c.what;
        CheckoutForm().state().Tag = 1;
        CheckoutForm().close();
        destroyWindows();
    }
}

TEST_F(PaymentTest, WithRoundingALineScannedAfterATypedDiscountRoundsAgain) {
    start(true);
    const QString number = CheckoutForm().RzEdit1->text();
    scan("6901002");
    CheckoutForm().SpeedButton1Click();
    dialog().FlatEdit25->clear();
    QTest::keyClicks(dialog().FlatEdit25, QStringLiteral("1"));
    EXPECT_EQ(dialog().RzEdit1->text(), QStringLiteral("9.6"));
    scan("6901002");  // 21.2: the rounding takes over again
    EXPECT_EQ(dialog().FlatEdit25->text(), QStringLiteral("0.2"));
    EXPECT_EQ(dialog().RzEdit1->text(), QStringLiteral("21"));
    dialog().kehuEdit1->setText(QStringLiteral("21"));
    dialog().RzBitBtn2Click();
    const Row h = header(number);
    EXPECT_DOUBLE_EQ(h.value("优惠金额").toDouble(), 0.2);
    EXPECT_DOUBLE_EQ(h.value("已付金额").toDouble(), 21);
}

// A negative discount amount would raise the price behind a total nobody sees: it is refused.
TEST_F(PaymentTest, ANegativeOrNonNumericDiscountAmountIsRefusedAndNothingIsWritten) {
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {{"-5", "优惠金额不能小于0!"}, {"5a", "优惠金额只能为数字!"}};
    start();
    for (const auto& c : cases) {
        msg->clear();
        const QString number = CheckoutForm().RzEdit1->text();
        scan("6901001");
        CheckoutForm().SpeedButton1Click();
        dialog().FlatEdit25->clear();
        QTest::keyClicks(dialog().FlatEdit25, QString::fromUtf8(c.typed));
        dialog().RzBitBtn2Click();
        EXPECT_TRUE(msg->saw(QString::fromUtf8(c.message))) << c.typed;
        EXPECT_DOUBLE_EQ(lineQuantity(number), 0) << c.typed;
        EXPECT_TRUE(header(number).value("运费").isNull()) << c.typed;
        // Corrected, the same sale goes through.
        dialog().FlatEdit25->clear();
        QTest::keyClicks(dialog().FlatEdit25, QStringLiteral("5"));
        dialog().RzBitBtn2Click();
        EXPECT_DOUBLE_EQ(header(number).value("优惠金额").toDouble(), 5) << c.typed;
        EXPECT_DOUBLE_EQ(header(number).value("已付金额").toDouble(), 45) << c.typed;
    }
}

// A sold line records the discounted price in 实价 and the price before it in 单价; every other
// price keeps its own column.
TEST_F(PaymentTest, ASoldLineKeepsItsDiscountedPriceApartFromItsOtherPrices) {
    start();
    const QString number = CheckoutForm().RzEdit1->text();
    scan("6901001");
    CheckoutForm().MemTableEh1->addQuantity(0, 2);
    CheckoutForm().RzEdit2->setText(QStringLiteral("0.9"));
    CheckoutForm().CHangeAllZhekou();
    CheckoutForm().SpeedButton1Click();
    EXPECT_EQ(dialog().RzEdit1->text(), QStringLiteral("135"));
    dialog().RzBitBtn2Click();
    const Row l = db().rows("select * from 销售记录明细表 where 单号=:n", {{"n", number}}).value(0);
    EXPECT_DOUBLE_EQ(l.value("实价").toDouble(), 45);
    EXPECT_DOUBLE_EQ(l.value("单价").toDouble(), 50);
    EXPECT_DOUBLE_EQ(l.value("折扣").toDouble(), 0.9);
    EXPECT_DOUBLE_EQ(l.value("数量").toDouble(), 3);
    EXPECT_DOUBLE_EQ(l.value("批发价").toDouble(), 42);
    EXPECT_DOUBLE_EQ(l.value("会员价").toDouble(), 46);
    EXPECT_DOUBLE_EQ(l.value("进价").toDouble(), 31);
    EXPECT_DOUBLE_EQ(header(number).value("已付金额").toDouble(), 135);
}

// The prepaid step: a total exactly equal to the balance is not "less than the balance".
TEST(PaymentRules, ATotalEqualToThePrepaidBalanceIsNotPaidFromItUnlessThePaymentMakesItUp) {
    const struct {
        double T, P, B;
        double paid;
        bool settled;
        const char* note;
    } cases[] = {
        {50, 10, 50, 10, false, "收银台录入"},       // T = B: the balance does not cover it by rule 4
        {50, 0, 50, 50, true, "收银台，用预存付款"},  // T = B + P
        {49.99, 10, 50, 49.99, true, "收银台，用预存付款"},  // T < B
        {50, 10, 40, 50, true, "收银台，用预存付款"},  // T = B + P with cash
    };
    for (const auto& c : cases) {
        const Checkout::Settlement s = Checkout::settle(c.T, c.P, c.B);
        EXPECT_DOUBLE_EQ(s.paidAmount, c.paid) << c.T << " " << c.P << " " << c.B;
        EXPECT_EQ(s.settled, c.settled) << c.T << " " << c.P << " " << c.B;
        EXPECT_EQ(s.note, QString::fromUtf8(c.note)) << c.T << " " << c.P << " " << c.B;
    }
}
