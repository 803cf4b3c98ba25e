#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice_fixture.h"
#include "shop.h"

namespace {
class WindowsEndTest : public BackofficeTest {};

QList<QPointer<QWidget>> topLevelsOf(const char* className) {
    QList<QPointer<QWidget>> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className)) out << w;
    return out;
}
}  // namespace

// One end for the run's windows, whatever area they belong to: a test never inherits the window
// (and the lines in it) the test before left open.
TEST_F(WindowsEndTest, DestroyWindowsEndsTheWindowsOfEveryArea) {
    Shop::warehouse(db(), "总店");
    addUser("小李", "1");
    ASSERT_TRUE(loginAs("小李", "1"));
    msg->setDefaultAnswer(Msg::Answer::Cancel);
    const char* classes[] = {"TJinHuoDan", "TSales_Dan", "TKuCunForm", "TCangku", "TKeHuForm", "TLeibie_Form", "TSysSetForm"};
    QList<QPointer<QWidget>> opened;
    for (const char* c : classes) {
        ASSERT_TRUE(WindowRegistry::open(QString::fromLatin1(c))) << c;
        const auto found = topLevelsOf(c);
        ASSERT_FALSE(found.isEmpty()) << c << " was not opened";
        opened << found;
    }
    ShowSQLTable().ShowQuery(QStringLiteral("查询"), QStringLiteral("select 姓名 from 员工资料表"));
    opened << topLevelsOf("TShowSQLTable");
    opened << QPointer<QWidget>(&Form1());

    destroyWindows();
    for (const auto& w : opened) EXPECT_TRUE(w.isNull()) << (w ? w->metaObject()->className() : "");
    // Registering again and ending twice is harmless.
    registerAllWindows();
    registerAllWindows();
    destroyWindows();
    destroyWindows();
}
