/*
 * Checks that message boxes, inputs and file choosers go through one replaceable backend. A
 * ScriptedMsg takes that place while it exists, records what would have been shown and hands out
 * the answers queued beforehand; deleting it brings the default backend back.
 */
#include <gtest/gtest.h>

#include "platform/msg.h"
#include "platform/ui/msgdialogs.h"
#include "scriptedmsg.h"

TEST(MsgSeam, RecordsEveryTextAndAnswersFromTheScript) {
    ScriptedMsg m;
    // Answers are queued before the boxes appear. The No goes to the first question, and the two
    // input results are taken in the order given: text, then cancel.
    m.answer(Msg::Answer::No);
    m.answerInput(QStringLiteral("123"));
    m.answerInputCancel();

    Msg::info(QStringLiteral("保存完毕!"));
    EXPECT_FALSE(Msg::yes(QStringLiteral("确定删除吗？")));
    EXPECT_TRUE(Msg::okCancel(QStringLiteral("继续吗？")));  // unscripted: OK
    EXPECT_EQ(Msg::input(QStringLiteral("输入"), QStringLiteral("密码")).value(), QStringLiteral("123"));
    // A cancelled input is an empty optional, which differs from an entered empty text.
    EXPECT_FALSE(Msg::input(QStringLiteral("输入"), QStringLiteral("数量")).has_value());

    // One notice, two questions and two inputs make five; an unscripted box is recorded as well.
    ASSERT_EQ(m.shown().size(), 5);
    EXPECT_EQ(m.shown()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(m.shown()[0].icon, Msg::Icon::Information);
    EXPECT_TRUE(m.saw(QStringLiteral("保存完毕!")));
    EXPECT_EQ(m.shown()[1].buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(m.unusedAnswers(), 0);
}

TEST(MsgSeam, FileChoosersReturnScriptedPaths) {
    ScriptedMsg m;
    m.answerFile(QStringLiteral("/tmp/a.xls"), QStringLiteral("Excel 文件 (*.xls)"));
    QString filter;
    EXPECT_EQ(Msg::saveFile(QStringLiteral("导出"), {}, QStringLiteral("*.xls"), &filter), QStringLiteral("/tmp/a.xls"));
    EXPECT_EQ(filter, QStringLiteral("Excel 文件 (*.xls)"));
    EXPECT_TRUE(Msg::openFile(QStringLiteral("打开"), {}, QStringLiteral("*.mdb")).isEmpty());  // cancelled
}

TEST(MsgSeam, DefaultBackendReturnsWhenNoTestInstallsOne) {
    Msg::useDialogs();
    ScriptedMsg* m = new ScriptedMsg;
    // Creating the object is enough to install it.
    EXPECT_EQ(&Msg::backend(), m);
    delete m;
    EXPECT_EQ(&Msg::backend(), &Msg::widgetsBackend());
    Msg::setDefaultBackend(nullptr);
    // Without dialogs a box still answers: as a cancel, never as a yes.
    EXPECT_EQ(Msg::ask(QStringLiteral("删除吗？")), Msg::Answer::No);
    EXPECT_FALSE(Msg::input(QStringLiteral("输入"), QStringLiteral("数量")).has_value());
}
