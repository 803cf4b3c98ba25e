// The back office starts the updater as a program of its own, visibly from the menu and
// unattended from the start-up check.
#include <QFile>
#include <gtest/gtest.h>

#include "backoffice/app/register_updater.h"
#include "backoffice/core/windowregistry.h"
#include "fixture.h"
#include "platform/appdir.h"

namespace {

struct Started {
    QString program;
    QStringList args;
};

TEST(UpdaterStart, TheMenuStartsItVisiblyTheStartUpCheckWithDoit) {
    ProgramFolder folder;
    ScriptedMsg msg;
    folder.write("Renwold", "updater");
    QList<Started> started;
    const UpdaterStart::Starter record = [&started](const QString& p, const QStringList& a) {
        started << Started{p, a};
        return true;
    };
    struct Case {
        int tag;
        QString oem;
        QStringList args;  // {"-"}: not started
    };
    const Case cases[] = {
        {0, "", {}},
        {1, "", {"doit"}},
        {0, "http://shop.example", {}},
        {1, "about:bank", {"-"}},
        {0, "about:bank", {"-"}},
    };
    for (const Case& c : cases) {
        started.clear();
        UpdaterStart::start(c.tag, c.oem, record);
        if (c.args == QStringList{"-"}) {
            EXPECT_TRUE(started.isEmpty()) << c.tag << c.oem.toStdString();
        } else {
            ASSERT_EQ(started.size(), 1) << c.tag;
            EXPECT_EQ(started[0].program, folder.file("Renwold"));
            EXPECT_EQ(started[0].args, c.args);
        }
    }
    EXPECT_TRUE(msg.texts().isEmpty());

    // Without the file: the menu says so, the start-up check stays quiet.
    QFile::remove(folder.file("Renwold"));
    started.clear();
    UpdaterStart::start(1, "", record);
    EXPECT_TRUE(msg.texts().isEmpty());
    UpdaterStart::start(0, "", record);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(msg.texts(), QStringList{QStringLiteral("Renwold程序文件不存在，请重新安装软件。")});
}

TEST(UpdaterStart, TheCommandIsRegistered) {
    registerUpdaterCommand();
    EXPECT_TRUE(WindowRegistry::has(QStringLiteral("N21Click")));
}

}  // namespace
