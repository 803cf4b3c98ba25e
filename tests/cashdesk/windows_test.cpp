#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include "cash_fixture.h"

namespace {

class TillWindowsTest : public CashTest {};

// Each window of the till has its own accessor, made once; one destroyWindows ends them all,
// the checkout window last, so the next test starts on fresh windows.
TEST_F(TillWindowsTest, EachAccessorMakesItsWindowOnceAndOneEndEndsThemAll) {
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    QList<QPointer<QWidget>> opened{&Cash::CheckoutForm(), &Cash::LoginForm(),    &Cash::PickerForm(),
                                    &Cash::PriceForm(),    &Cash::KehuForm(),     &Cash::KehuAddForm(),
                                    &Cash::JiesuoForm(),   &Cash::ReadGuaDanForm()};
    EXPECT_EQ(&Cash::PickerForm(), opened[2].data());
    EXPECT_EQ(&Cash::JiesuoForm(), opened[6].data());
    // The lock covers the windows that can change the cart, not the checkout or login window.
    for (QWidget* w : {opened[2], opened[3], opened[4], opened[5], opened[7]})
        EXPECT_TRUE(Cash::cartWindows().contains(w)) << w->metaObject()->className();
    EXPECT_FALSE(Cash::cartWindows().contains(opened[0]));
    EXPECT_FALSE(Cash::cartWindows().contains(opened[1]));

    destroyWindows();
    for (const auto& w : opened) EXPECT_TRUE(w.isNull());
    EXPECT_EQ(WindowLife::count(), 0);
    EXPECT_TRUE(Cash::cartWindows().isEmpty());
    // A fresh checkout window comes with its parts installed again.
    EXPECT_NE(&Cash::CheckoutForm(), nullptr);
    EXPECT_TRUE(Cash::CheckoutForm().lockScreen != nullptr);
}

}  // namespace
