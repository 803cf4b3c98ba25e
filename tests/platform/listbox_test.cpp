// A document's own value in a drop-down box, and new items under a kept text.
#include <gtest/gtest.h>

#include <QComboBox>

#include "platform/ui/listbox.h"

namespace {

TEST(ListBoxText, EditableBoxTakesTextWithoutListingIt) {
    QComboBox* b = ListBox::create(nullptr);
    // With no second argument the box is editable, so the text goes into the edit field and the
    // list stays empty.
    ListBox::setText(b, QStringLiteral("旧仓库"));
    EXPECT_EQ(b->currentText(), "旧仓库");
    EXPECT_EQ(b->count(), 0);
    delete b;
}

TEST(ListBoxText, FixedBoxAddsAnUnlistedTextOnce) {
    QComboBox* b = ListBox::create(nullptr, false);
    b->addItems({QStringLiteral("现金"), QStringLiteral("银行")});
    ListBox::setText(b, QStringLiteral("银行"));
    EXPECT_EQ(b->currentIndex(), 1);
    EXPECT_EQ(b->count(), 2);
    // The unlisted text has to become an item, because a fixed box can only show one of its items;
    // the count goes from 2 to 3.
    ListBox::setText(b, QStringLiteral("支付宝"));  // an old document's account
    EXPECT_EQ(b->currentText(), "支付宝");
    EXPECT_EQ(b->count(), 3);
    // The text is now found in the list and selected, so no duplicate is added.
    ListBox::setText(b, QStringLiteral("支付宝"));
    EXPECT_EQ(b->count(), 3);
    delete b;
}

TEST(ListBoxText, RefillKeepsTheText) {
    QComboBox* fixed = ListBox::create(nullptr, false);
    fixed->addItems({QStringLiteral("张三"), QStringLiteral("李四")});
    fixed->setCurrentIndex(1);
    // The new list is 王五 plus the kept 李四, while 张三 was not current and disappears, hence a count
    // of 2.
    ListBox::refill(fixed, {QStringLiteral("王五")});
    EXPECT_EQ(fixed->currentText(), "李四");  // no longer listed, still the document's
    EXPECT_EQ(fixed->count(), 2);

    QComboBox* editable = ListBox::create(nullptr);
    editable->setEditText(QStringLiteral("手写的说明"));
    // Free text survives in the edit field, so the list holds just the two new items.
    ListBox::refill(editable, {QStringLiteral("甲"), QStringLiteral("乙")});
    EXPECT_EQ(editable->currentText(), "手写的说明");
    EXPECT_EQ(editable->count(), 2);
    delete fixed;
    delete editable;
}

}  // namespace
