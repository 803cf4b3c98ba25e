#pragma once
// Compares a stored line row with what a save should have written, column by column: the columns
// named get their value, every other column of the table keeps its default (as a row inserted
// with its document number alone has it), so a column written that should not be shows too.
#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "common/db.h"

inline void expectLineColumns(const Db& db, const QString& table, const QString& number,
                              const QVariantMap& expected) {
    const QList<Row> rows =
        db.rows(QStringLiteral("select * from %1 where 单号=:n").arg(table), {{QStringLiteral("n"), number}});
    ASSERT_EQ(rows.size(), 1) << number.toStdString();
    const Row& row = rows.first();
    db.exec(QStringLiteral("insert into %1(单号) values('DEFAULTS')").arg(table));
    const Row defaults =
        db.rows(QStringLiteral("select * from %1 where 单号='DEFAULTS'").arg(table)).value(0);
    db.exec(QStringLiteral("delete from %1 where 单号='DEFAULTS'").arg(table));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        ASSERT_TRUE(row.contains(it.key())) << "no column " << it.key().toStdString();
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const QString& column = it.key();
        if (column == QStringLiteral("编号") || column == QStringLiteral("ID")) continue;
        const QVariant want = expected.contains(column) ? expected.value(column) : defaults.value(column);
        const QVariant got = it.value();
        // A column left to its default of "now" is only as equal as the two inserts' seconds.
        if (!expected.contains(column) && column == QStringLiteral("时间")) {
            EXPECT_EQ(got.isNull(), want.isNull()) << column.toStdString();
            continue;
        }
        EXPECT_EQ(got.isNull(), want.isNull()) << column.toStdString() << ": [" << got.toString().toStdString()
                                               << "] want [" << want.toString().toStdString() << "]";
        if (want.typeId() == QMetaType::Double || want.typeId() == QMetaType::Int)
            EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << column.toStdString();
        else
            EXPECT_EQ(got.toString(), want.toString()) << column.toStdString();
    }
}
