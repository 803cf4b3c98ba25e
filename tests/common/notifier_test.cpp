/*
 * Checks which signals the notifier sends for a set of change flags, and that a saved sale sends
 * them once, after its commit, while a refused or failed one sends none. A Heard connects to the
 * one shared Notifier when it is made and disconnects when it dies, so it must exist before the
 * action under test and counts what happens during its life. The sale fixture reserves one
 * document number and sets up a customer, a product and its opening stock, so the default order
 * can be saved once.
 */
#include <gtest/gtest.h>

#include <QList>

#include "common/docnumber.h"
#include "common/notifier.h"
#include "common/documents/sales.h"
#include "fixture.h"
#include "platform/clock.h"
#include "shop.h"

namespace {

using namespace Shop;

// Records every signal of the notifier while it lives.
struct Heard {
    QList<Notifier::Changes> changed;
    int sales = 0, purchases = 0, stock = 0, partners = 0;
    // The notifier outlives each Heard and the lambdas below capture this, so the links are kept
    // for the destructor to cut. A link left behind would make a later signal write into a dead
    // object.
    QList<QMetaObject::Connection> links;
    Heard() {
        Notifier& n = Notifier::instance();
        links << QObject::connect(&n, &Notifier::changed, [this](Notifier::Changes w) { changed << w; });
        links << QObject::connect(&n, &Notifier::salesChanged, [this] { ++sales; });
        links << QObject::connect(&n, &Notifier::purchasesChanged, [this] { ++purchases; });
        links << QObject::connect(&n, &Notifier::stockChanged, [this] { ++stock; });
        links << QObject::connect(&n, &Notifier::partnersChanged, [this] { ++partners; });
    }
    ~Heard() {
        for (const auto& l : links) QObject::disconnect(l);
    }
};

TEST(NotifierAnnounce, OneChangedAndOneSignalPerKindNamed) {
    struct Case {
        const char* what;
        Notifier::Changes changes;
        int changed, sales, purchases, stock, partners;
    } cases[] = {
        {"nothing", {}, 0, 0, 0, 0, 0},
        {"a sale", Notifier::Sales | Notifier::Stock | Notifier::Partners, 1, 1, 0, 1, 1},
        {"a purchase", Notifier::Purchases | Notifier::Stock | Notifier::Partners, 1, 0, 1, 1, 1},
        {"a partner", Notifier::Partners, 1, 0, 0, 0, 1},
        {"stock only", Notifier::Stock, 1, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Heard h;
        Notifier::announce(c.changes);
        ASSERT_EQ(h.changed.size(), c.changed) << c.what;
        // With no flags nothing is heard, and first() must not be called on an empty list.
        if (c.changed) {
            EXPECT_EQ(h.changed.first(), c.changes) << c.what;
        }
        EXPECT_EQ(h.sales, c.sales) << c.what;
        EXPECT_EQ(h.purchases, c.purchases) << c.what;
        EXPECT_EQ(h.stock, c.stock) << c.what;
        EXPECT_EQ(h.partners, c.partners) << c.what;
    }
}

class SaleAnnounceTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Held for the whole test: order() puts this same number on every header, which is how a
        // second save meets a number already used.
        number = DocNumber::reserve(db(), "销售记录表", Clock::today(), "运费", "日期", {"小王", "", false, 6});
        partner("C1", "张三");
        catalogueProduct("P1", "可乐", 10, 6);
        openingStock("P1", "总店", 20);
    }
    Sales::Header order(const QString& name = "张三", const QString& code = "C1") const {
        Sales::Header h;
        h.number = number;
        h.date = "2026-03-16";
        h.customerName = name;
        h.customerCode = code;
        h.warehouse = "总店";
        h.account = "现金";
        h.salesman = "小李";
        h.priceType = "零售价";
        // Agrees with lines(): 3 pieces at 10 make 30, and the sale is paid in full.
        h.total = 30;
        h.paid = 30;
        return h;
    }
    static QList<Sales::LineRow> lines() {
        return {{{"商品编号", "P1"}, {"pinming", "可乐"}, {"shijia", 10}, {"shuliang", 3}, {"yuanjia", 10},
                 {"jinjia", 6}, {"zhekou", 1}, {"cangku", "总店"}, {"SHday", 0}, {"bujifen", false}}};
    }
    Sales::Context ctx() const { return {"小王", "零售价", 4, 0}; }
    QString number;
};

// Listeners refresh from the database: by the time they hear of the sale it is committed, and
// another program's connection sees it.
TEST_F(SaleAnnounceTest, ASavedSaleIsAnnouncedOnceAfterItsCommit) {
    Heard h;
    bool committed = false;
    // A count is never negative, so a -1 left here would show that the probe did not run.
    int seenByOther = -1;
    // A lambda connected without a context object runs directly inside the emit. Both reads
    // therefore describe the moment of the signal, not the state after save() has returned.
    const auto probe = QObject::connect(&Notifier::instance(), &Notifier::salesChanged, [&] {
        committed = !db().inTransaction();
        seenByOther = secondConnection()->scalar("select count(*) from 销售记录表 where 单号=:n and 有效<>0", {{"n", number}}).toInt();
    });
    const auto out = Sales::save(db(), order(), lines(), ctx());
    QObject::disconnect(probe);
    ASSERT_EQ(out.result, Sales::Result::Saved);
    ASSERT_EQ(h.changed.size(), 1);
    EXPECT_EQ(h.changed.first(), Notifier::Sales | Notifier::Stock | Notifier::Partners);
    EXPECT_EQ(h.sales, 1);
    EXPECT_EQ(h.stock, 1);
    EXPECT_EQ(h.purchases, 0);
    EXPECT_TRUE(committed);
    EXPECT_EQ(seenByOther, 1);
}

TEST_F(SaleAnnounceTest, ARefusedSaleAnnouncesNothing) {
    // No such customer, and none to be created.
    {
        Heard h;
        EXPECT_EQ(Sales::save(db(), order("李四", ""), lines(), ctx(), false).result, Sales::Result::NoCustomer);
        EXPECT_TRUE(h.changed.isEmpty());
    }
    // The number was saved already: the second save is refused.
    ASSERT_EQ(Sales::save(db(), order(), lines(), ctx()).result, Sales::Result::Saved);
    // Made after the successful save, so the signals of that one are not counted.
    Heard h;
    EXPECT_EQ(Sales::save(db(), order(), lines(), ctx()).result, Sales::Result::NumberTaken);
    EXPECT_TRUE(h.changed.isEmpty());
    EXPECT_EQ(h.sales + h.stock + h.partners, 0);
}

TEST_F(SaleAnnounceTest, ARolledBackSaleAnnouncesNothing) {
    // The header table stays, so the count at the end can show that the failed save left no valid
    // header under this number.
    db().exec("drop table 售后记录表");
    db().exec("drop table 销售记录明细表");
    Heard h;
    EXPECT_THROW(Sales::save(db(), order(), lines(), ctx()), DbError);
    EXPECT_TRUE(h.changed.isEmpty());
    EXPECT_EQ(db().scalar("select count(*) from 销售记录表 where 单号=:n and 有效<>0", {{"n", number}}).toInt(), 0);
}

}  // namespace
