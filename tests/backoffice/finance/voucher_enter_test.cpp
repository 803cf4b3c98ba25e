// Enter in the voucher lines keeps what was just typed into the cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "backoffice/core/commands.h"
#include "backoffice/finance/shouzhi_add.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "finance_fixture.h"

namespace {

class VoucherEnterTest : public FinanceTest {
protected:
    TShouzhi_Add& openEntry() {
        EXPECT_TRUE(Commands::run("FlatButton19Click"));
        TShouzhi_Add& w = Shouzhi_Add();
        EXPECT_TRUE(w.isVisible());
        w.grab();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    // Types into a cell as a user does and ends the typing with Enter, not Tab.
    void typeThenEnter(TShouzhi_Add& w, int row, int column, const QString& text) {
        QAbstractItemView* v = w.DBGridEh1->view();
        v->setFocus();
        v->setCurrentIndex(v->model()->index(row, column));
        QTest::keyClick(v, Qt::Key_F2);  // opens the cell editor, as a double click does
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, v) << "no cell editor opened";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Chinese comes from an input method, not from key codes the test keyboard knows: insert it
        // as the input method does; Latin text goes key by key.
        QLineEdit* line = qobject_cast<QLineEdit*>(editor);
        if (auto* box = qobject_cast<QComboBox*>(editor)) line = box->lineEdit();
        if (!line) line = editor->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        bool latin = true;
        for (const QChar c : text) latin = latin && c.unicode() < 128;
        if (latin) QTest::keyClicks(editor, text);
        else line->insert(text);
        ASSERT_EQ(line->text(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

// An amount typed into the voucher line and confirmed with Enter is kept (on screen it went back to 0).
TEST_F(VoucherEnterTest, EnterKeepsTheAmountJustTyped) {
    TShouzhi_Add& w = openEntry();
    w.MemTableEh1->clear();
    w.ToolButton6Click();
    typeThenEnter(w, 0, 1, QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "inmoney").toDouble(), 50);
    w.close();
}

// An account typed into the line and confirmed with Enter is kept; it fell back to the first
// account, so the money was booked silently to 现金 instead of the account the user typed.
TEST_F(VoucherEnterTest, EnterKeepsTheAccountJustTyped) {
    TShouzhi_Add& w = openEntry();
    w.MemTableEh1->clear();
    w.ToolButton6Click();
    typeThenEnter(w, 0, 4, QStringLiteral("银行"));
    EXPECT_EQ(w.MemTableEh1->value(0, "zhanghu").toString().toStdString(), "银行");
    w.close();
}

}  // namespace
