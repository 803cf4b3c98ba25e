// Rows read elsewhere (a search's result) loaded into the table a grid shows.
#include <gtest/gtest.h>

#include "platform/ui/memtable.h"

TEST(MemTableLoadRows, NumberColumnsAreNumbersAndShortRowsArePadded) {
    MemTable t;
    t.addField(QStringLiteral("旧"), QMetaType::QString);
    t.loadRows({QStringLiteral("编号"), QStringLiteral("库存数"), QStringLiteral("单位系数"), QStringLiteral("备注")},
               {{QStringLiteral("001"), 5, QVariant(), QVariant()}, {QStringLiteral("002"), 2.5}});
    ASSERT_EQ(t.fieldCount(), 4);  // the earlier fields are gone
    EXPECT_EQ(t.field(0).type, QMetaType::QString);  // "001" stays text
    EXPECT_EQ(t.field(1).type, QMetaType::Double);
    EXPECT_EQ(t.field(3).type, QMetaType::QString);  // no value at all: text
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.value(0, QStringLiteral("编号")).toString(), "001");
    EXPECT_DOUBLE_EQ(t.value(1, QStringLiteral("库存数")).toDouble(), 2.5);
    EXPECT_TRUE(t.value(1, QStringLiteral("备注")).isNull());
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.columnCount(), 4);
}
