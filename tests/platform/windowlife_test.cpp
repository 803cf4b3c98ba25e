#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "platform/windowlife.h"

namespace {

QStringList g_ended;

// A window that notes its end; `onEnd` runs in its destructor (a window reaching another one).
class Noted : public QWidget {
public:
    explicit Noted(QString name, std::function<void()> onEnd = {}) : name_(std::move(name)), onEnd_(std::move(onEnd)) {}
    ~Noted() override {
        g_ended << name_;
        if (onEnd_) onEnd_();
    }

private:
    QString name_;
    std::function<void()> onEnd_;
};

QPointer<Noted> g_main, g_a, g_b, g_late;

Noted& Main() { return onceWindow(g_main, [] { return new Noted(QStringLiteral("main")); }, WindowLife::End::Last); }
Noted& A() { return onceWindow(g_a, [] { return new Noted(QStringLiteral("a")); }); }
// B reaches the main window as it closes, and makes the late window then.
Noted& B() {
    return onceWindow(g_b, [] {
        return new Noted(QStringLiteral("b"), [] {
            Main();
            onceWindow(g_late, [] { return new Noted(QStringLiteral("late")); });
        });
    });
}

class WindowLifeTest : public ::testing::Test {
protected:
    void SetUp() override { g_ended.clear(); }
    void TearDown() override { destroyWindows(); }
};

TEST_F(WindowLifeTest, AnAccessorCreatesItsWindowOnceAndRegistersIt) {
    Noted& first = A();
    EXPECT_EQ(&A(), &first);
    EXPECT_EQ(WindowLife::count(), 1);
    WindowLife::adopt(&first);  // a second registration changes nothing
    EXPECT_EQ(WindowLife::count(), 1);
    destroyWindows();
    EXPECT_TRUE(g_a.isNull());
    EXPECT_EQ(g_ended, QStringList{QStringLiteral("a")});
    EXPECT_EQ(WindowLife::count(), 0);
    // The next use makes a fresh window, registered again.
    A();
    EXPECT_EQ(WindowLife::count(), 1);
}

// The main window is made first and ends last; the others end newest first. A window made while
// the others end is ended too, and the main window a closing window reaches is still there.
TEST_F(WindowLifeTest, OthersEndNewestFirstThenTheMainWindow) {
    Main();
    A();
    B();
    destroyWindows();
    EXPECT_EQ(g_ended, (QStringList{"b", "late", "a", "main"}));
    EXPECT_EQ(WindowLife::count(), 0);
    EXPECT_TRUE(g_main.isNull());
    EXPECT_TRUE(g_late.isNull());
    destroyWindows();  // ending twice is harmless
    EXPECT_EQ(g_ended.size(), 4);
}

TEST_F(WindowLifeTest, AWindowDeletedElsewhereDropsOut) {
    A();
    Main();
    delete g_a.data();
    EXPECT_EQ(WindowLife::count(), 1);
    destroyWindows();
    EXPECT_EQ(g_ended, (QStringList{"a", "main"}));
}

// A main window created after the others (a test that opens a window before logging in) still ends
// last.
TEST_F(WindowLifeTest, TheMainWindowEndsLastWhenMadeLate) {
    A();
    Main();
    B();
    destroyWindows();
    EXPECT_EQ(g_ended.last(), QStringLiteral("main"));
    EXPECT_EQ(g_ended.first(), QStringLiteral("b"));
}

}  // namespace
