// A window of the till left minimised comes back when the till opens it again.
#include <QApplication>
#include <functional>

#include "cash_fixture.h"
#include "cashdesk/guadan.h"
#include "cashdesk/readguadan.h"
#include "cashdesk/selectkehu.h"
#include "cashdesk/selectpro.h"
#include "shop.h"

namespace {

// Adds nothing to CashTest; the name of its own keeps this test in a separate suite.
class CashRestoreTest : public CashTest {};

// An opener runs twice: the first call shows the window, the second has to bring the same window
// back after it was minimised.
TEST_F(CashRestoreTest, AMinimisedWindowComesBackWhenOpenedAgain) {
    // The name starts with 城东, the text typed into FlatEdit1 below, so the customer search has a
    // row to find.
    Shop::partner(db(), {.code = "K001", .name = "城东便利店", .phone = "13905718888"});
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123"))) << msg->texts().join('|').toStdString();
    Cash::Tform1& main = Cash::CheckoutForm();
    const QList<std::pair<const char*, std::function<QWidget*()>>> windows = {
        {"选择商品", [&main] {
             main.RzButtonEdit2AltBtnClick();
             return static_cast<QWidget*>(&Cash::PickerForm());
         }},
        {"选择客户", [&main] {
             main.FlatEdit1->setText(QStringLiteral("城东"));
             Cash::loadmember(main);
             return static_cast<QWidget*>(&Cash::KehuForm());
         }},
        {"取单", [&main] {
             Cash::RzBitBtn10Click(main);
             return static_cast<QWidget*>(&Cash::ReadGuaDanForm());
         }},
    };
    for (const auto& [what, open] : windows) {
        QWidget* w = open();
        ASSERT_TRUE(w->isVisible()) << what;
        // Or-ing the flag in leaves other state bits, such as maximised, as they were.
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        // Without this check the last expectations could pass on a window that was never
        // minimised.
        ASSERT_TRUE(w->isMinimized()) << what;
        open();
        EXPECT_FALSE(w->isMinimized()) << what;
        EXPECT_TRUE(w->isVisible()) << what;
        w->hide();
    }
}

}  // namespace
