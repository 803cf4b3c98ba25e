/*
 * Rings up one line at the till, pays for it and records what Notifier tells its listeners. The
 * fixture logs in and fills the cart first and connects its listener afterwards, so the recorded
 * list starts with the payment. While the signal is being handled, a second connection looks for
 * the sale's lines, which shows whether the commit came before the announcement.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "cash_fixture.h"
#include "cashdesk/cart.h"
#include "common/notifier.h"

namespace {

// The till's sale tells listeners once it is committed; a lost number or a failed write tells
// nothing.
class TillAnnounceTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        db().exec("insert into 商品表(商品编号,品名,单价,批发价,会员价,进价,单位,默认折扣,特价) "
                  "values('1001','苹果',9,7,8,6,'个',1,0)");
        db().exec("insert into 颜色尺码表(商品编号,条码,期初仓库,期初数量) values('1001','6901001','总店',10)");
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
        Cash::CheckoutForm().RzButtonEdit2->setText(QStringLiteral("6901001"));
        Cash::CheckoutForm().SpeedButton2Click();
        number = Cash::CheckoutForm().RzEdit1->text();
        other = secondConnection();
        // The connection is kept in link because the lambda captures the fixture and has to be cut
        // off before the fixture goes.
        link = QObject::connect(&Notifier::instance(), &Notifier::changed, [this](Notifier::Changes w) {
            heard << w;
            // Another program already sees the sale when listeners hear of it.
            committedWhenHeard = other->exists("select 1 from 销售记录明细表 where 单号=:n", {{"n", number}});
        });
        msg->setDefaultAnswer(Msg::Answer::Ok);
    }
    void TearDown() override {
        // Disconnect before other is reset: a later signal would otherwise query through a null
        // pointer.
        QObject::disconnect(link);
        other.reset();
        CashTest::TearDown();
    }
    void pay() {
        Cash::CheckoutForm().SpeedButton1Click();
        Cash::PriceForm().RzBitBtn2Click();
    }
    QMetaObject::Connection link;
    QList<Notifier::Changes> heard;
    bool committedWhenHeard = false;
    QString number;
    std::unique_ptr<Db> other;
};

TEST_F(TillAnnounceTest, APaidSaleIsAnnouncedOnceAfterItsCommit) {
    pay();
    ASSERT_EQ(heard.size(), 1);
    // One signal carries all three flags together, so a listener refreshes once per sale.
    EXPECT_EQ(heard.first(), Notifier::Sales | Notifier::Stock | Notifier::Partners);
    EXPECT_TRUE(committedWhenHeard);
    EXPECT_EQ(Cash::CheckoutForm().MemTableEh1->count(), 0);
}

TEST_F(TillAnnounceTest, ALostNumberOrAFailedWriteAnnouncesNothing) {
    // A number still held for this till has 运费 null. Writing 0 from another connection makes it
    // look used, so the first payment loses it.
    secondConnection()->exec("update 销售记录表 set 运费=0 where 单号=:n", {{"n", number}});
    pay();
    EXPECT_TRUE(heard.isEmpty());
    // The second payment fails for a different reason: the insert of its payment row is refused.
    refuseInserts(db(), "refuse", "客户余额明细账");
    pay();
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(Cash::CheckoutForm().MemTableEh1->count(), 1);
}

}  // namespace
