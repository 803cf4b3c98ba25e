/*
 * Tests the window that edits one text column of one row, and the two hint popups that close by
 * themselves. The memo tests go from open(), which names table, column and row, through the save
 * click to the database and the message shown. The popup tests call the timer's handler or send
 * keys and clicks; the last one lets a shortened timer run.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "backoffice/core/balloon.h"
#include "backoffice/core/lookmemoform.h"
#include "backoffice_fixture.h"

class MemoTest : public BackofficeTest {};

TEST_F(MemoTest, SavesTheTextOfOneRow) {
    db().exec("insert into 固定资产表(ID) values(1),(2)");
    // Falls back to the table's last column where 维修记录 does not exist.
    const QString column = db().columns("固定资产表").contains("维修记录") ? "维修记录" : db().columns("固定资产表").last();
    TLookMemoForm& f = LookMemoForm();
    EXPECT_EQ(f.FlatDBMemo1->toPlainText(), "暂无");
    f.open("维修记录", "固定资产表", column, "2", "");
    f.grab();
    EXPECT_EQ(f.windowTitle(), "维修记录");
    const struct {
        const char* text;
    } cases[] = {{"换了'屏幕\"，\n第二行"}, {""}};
    // Both kinds of quotes and a line break must come back unchanged, and an empty text must
    // replace the earlier one.
    for (const auto& c : cases) {
        f.FlatDBMemo1->setPlainText(QString::fromUtf8(c.text));
        msg->clear();
        f.FlatButton6Click();
        EXPECT_EQ(msg->texts(), QStringList{"修改成功，请稍候，数据缓冲3-5秒才会刷新。"});
        EXPECT_EQ(db().scalar("select " + column + " from 固定资产表 where ID=2").toString(), QString::fromUtf8(c.text));
        // Row 1 was inserted without a text; still NULL, it shows that the save kept to ID 2.
        EXPECT_TRUE(db().scalar("select " + column + " from 固定资产表 where ID=1").isNull());
    }
    EXPECT_TRUE(f.isVisible());  // stays open after a save
}

TEST_F(MemoTest, UnknownColumnIsRefusedAndTheTextStays) {
    TLookMemoForm& f = LookMemoForm();
    f.open("x", "固定资产表", "没有这列", "1", "typed");
    f.FlatButton6Click();
    EXPECT_EQ(msg->texts().size(), 1);
    EXPECT_TRUE(msg->texts()[0].startsWith("保存失败"));
    EXPECT_EQ(f.FlatDBMemo1->toPlainText(), "typed");
    EXPECT_EQ(Memo::save(db(), "固定资产表 set x=1;--", "ID", "1", ""), Memo::Result::UnknownColumn);
}

TEST_F(MemoTest, HintPopupClosesAfterSixSecondsOnEscOrClick) {
    TBalloon& b = Balloon();
    b.show();
    b.Label1->setText("← 请点击这里选择一个客户。");
    b.grab();
    EXPECT_TRUE(b.Timer1->isActive());
    EXPECT_EQ(b.Timer1->interval(), 6000);
    b.Timer1Timer();  // six seconds later
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(b.Label1->text(), "← ");  // the next showing starts without the old hint

    b.show();
    QTest::keyRelease(&b, Qt::Key_Escape);
    EXPECT_FALSE(b.isVisible());
    EXPECT_TRUE(b.Timer1->isActive());  // an early close keeps the timer that runs
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(b.isVisible());

    TBalloonDown& d = BalloonDown();
    d.show();
    d.Label1->setText("请输入数量");
    d.grab();
    QTest::mouseClick(&d, Qt::LeftButton);  // only Esc and the timer close this one
    EXPECT_TRUE(d.isVisible());
    QTest::keyRelease(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Label1->text(), "请输入数量");
}

TEST_F(MemoTest, HintPopupReallyClosesByItsTimer) {
    TBalloonDown& d = BalloonDown();
    // 50 ms instead of 6000 keeps the test short. The loop below waits with qWait because the
    // timer needs running events, and gives up after 2000 ms.
    d.Timer1->setInterval(50);
    d.show();
    QElapsedTimer t;
    t.start();
    while (d.isVisible() && t.elapsed() < 2000) QTest::qWait(10);
    EXPECT_FALSE(d.isVisible());
}
