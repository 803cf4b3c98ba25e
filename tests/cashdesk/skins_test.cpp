/*
 * Checks the till's skins: the style sheets, the menu that picks one, and the stored setting that
 * brings it back. A pick goes through the menu to the setting, the application's style sheet and
 * the window's minimum height; relogin then shows what the next start makes of the setting. The
 * style sheet belongs to qApp and is shared by all windows and tests, so it has to be cleared by
 * hand.
 */
#include <QApplication>
#include <QMenu>

#include "cash_fixture.h"
#include "cashdesk/skins.h"
#include "common/settings.h"

using Cash::CheckoutForm;

namespace {

class SkinsTest : public CashTest {
protected:
    // A skin left on the application would otherwise colour the tests that follow.
    void TearDown() override {
        qApp->setStyleSheet(QString());
        CashTest::TearDown();
    }
    QString stored() { return Settings::read(db(), QStringLiteral("收银台皮肤风格")); }
    // Ends the run and logs in again, as the next program start would.
    void relogin() {
        CheckoutForm().state().Tag = 1;
        CheckoutForm().close();
        destroyWindows();
        // Cleared so that a style seen after the login can only come from the stored setting.
        qApp->setStyleSheet(QString());
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    }
    // Searches the 更改界面风格 submenu by text; nullptr if nothing matches, so check the result before
    // triggering it.
    QAction* skinItem(const QString& text) {
        for (QAction* a : CheckoutForm().MiniMenu->actions())
            if (a->menu() && a->text() == QStringLiteral("更改界面风格"))
                for (QAction* s : a->menu()->actions())
                    if (s->text() == text) return s;
        return nullptr;
    }
};

}  // namespace

TEST_F(SkinsTest, EightDistinctLooks) {
    QStringList sheets;
    for (int t = 0; t < Cash::Skins::kCount; ++t) {
        const QString s = Cash::Skins::styleSheet(t);
        EXPECT_FALSE(s.isEmpty());
        EXPECT_FALSE(sheets.contains(s));
        sheets << s;
    }
    // Valid numbers run from 0 to 7; the first one past them gives an empty sheet.
    EXPECT_TRUE(Cash::Skins::styleSheet(8).isEmpty());
}

TEST_F(SkinsTest, ChosenSkinIsStoredAndComesBackAtTheNextLogin) {
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::Tform1& f = CheckoutForm();
    EXPECT_EQ(f.minimumHeight(), 650);
    QAction* third = skinItem(QStringLiteral("皮肤三"));
    ASSERT_TRUE(third);
    third->trigger();
    // Skins are stored counting from zero, so 皮肤三 is kept as 2 and 皮肤五 as 4.
    EXPECT_EQ(stored(), "2");
    EXPECT_EQ(qApp->styleSheet(), Cash::Skins::styleSheet(2));
    // The first skin raises the minimum height by 10, from 650.
    EXPECT_EQ(f.minimumHeight(), 660);
    skinItem(QStringLiteral("皮肤五"))->trigger();  // a second skin does not grow the window again
    EXPECT_EQ(f.minimumHeight(), 660);
    EXPECT_EQ(stored(), "4");
    f.grab();

    relogin();
    EXPECT_EQ(Cash::Skins::current(), 4);
    EXPECT_EQ(qApp->styleSheet(), Cash::Skins::styleSheet(4));
    EXPECT_EQ(CheckoutForm().minimumHeight(), 660);

    skinItem(QStringLiteral("取消皮肤"))->trigger();
    EXPECT_EQ(stored(), "无");
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    // 无 must come back as no skin, numbered -1, and with the plain height.
    relogin();
    EXPECT_EQ(Cash::Skins::current(), -1);
    EXPECT_EQ(CheckoutForm().minimumHeight(), 650);
}

TEST_F(SkinsTest, StoredValueThatIsNoSkinStartsPlainWithAMessage) {
    Settings::write(db(), QStringLiteral("收银台皮肤风格"), QStringLiteral("蓝色"));
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    EXPECT_EQ(Cash::Skins::current(), -1);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    // Exactly one message names the bad value; repeating it would fail as well.
    EXPECT_EQ(msg->texts().filter(QStringLiteral("蓝色")).size(), 1);
}
