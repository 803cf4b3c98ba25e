// A window left minimised on the task bar comes back when its command opens it again.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "backoffice/core/commands.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice_fixture.h"
#include "shop.h"

namespace {

class RestoreTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        Shop::warehouse(db(), "总店");
        db().exec("update 员工资料表 set 部门='总店' where ID=1");
        // A fatal failure inside SetUp keeps the test body from running, so a failed login is
        // reported once and not as a window that didn't open.
        ASSERT_TRUE(loginAs(QStringLiteral("管理员"), QStringLiteral("594")));
        msg->clear();
        msg->setDefaultAnswer(Msg::Answer::Cancel);
    }
    // Pending events are handled first, so work queued by the open command is done before the
    // search. The class name must match exactly, and null means that no visible window has it. A
    // minimised window still counts as visible in Qt.
    static QWidget* shown(const char* className) {
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && QString::fromLatin1(w->metaObject()->className()) == QLatin1String(className))
                return w;
        return nullptr;
    }
};

// The second open goes through the same command as the first and must restore the very widget
// found before, not put a new window beside the minimised one.
TEST_F(RestoreTest, AMinimisedWindowComesBackWhenOpenedAgain) {
    struct Case {
        const char* window;
        std::function<void()> open;
    } cases[] = {
        {"TKeHuForm", [] { WindowRegistry::open("TKeHuForm"); }},
        {"TKehu_ADD", [] { WindowRegistry::open("TKehu_ADD"); }},
        {"TSMSForm", [] { WindowRegistry::open("TSMSForm"); }},
        {"TKehu_EXCEL_Form", [] { WindowRegistry::open("TKehu_EXCEL_Form"); }},
        {"TKehuQuyuEXCEL", [] { WindowRegistry::open("TKehuQuyuEXCEL"); }},
        {"TClearHistory", [] { WindowRegistry::open("TClearHistory"); }},
        {"TCangku", [] { WindowRegistry::open("TCangku"); }},
        {"TKuCunForm", [] { WindowRegistry::open("TKuCunForm"); }},
        {"TAdd_product3", [] { WindowRegistry::open("TAdd_product3"); }},
        {"TLeibie_Form", [] { WindowRegistry::open("TLeibie_Form"); }},
        {"TJinHuoDan", [] { WindowRegistry::open("TJinHuoDan"); }},
        {"TJinhuohuizong", [] { WindowRegistry::open("TJinhuohuizong"); }},
        {"TJinhuoReport", [] { WindowRegistry::open("TJinhuoReport"); }},
        {"TSales_Dan", [] { WindowRegistry::open("TSales_Dan"); }},
        {"TQuanXianForm", [] { Commands::run("FlatButton15Click"); }},
        {"THumanManger", [] { Commands::run("N56Click"); }},
        {"TLogForm", [] { Commands::runEntry("Qitalist1", "操作日志"); }},
    };
    for (const Case& c : cases) {
        c.open();
        QWidget* w = shown(c.window);
        ASSERT_NE(w, nullptr) << c.window << " did not open";
        // Or-ing the flag in keeps the other state bits, such as maximised.
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        // If the platform ignored the request, the later check would pass without proving
        // anything.
        ASSERT_TRUE(w->isMinimized()) << c.window;
        c.open();
        EXPECT_FALSE(w->isMinimized()) << c.window;
        EXPECT_TRUE(w->isVisible()) << c.window;
        // Hidden again so that no window of this case is still showing when the next one opens.
        w->hide();
    }
}

}  // namespace
