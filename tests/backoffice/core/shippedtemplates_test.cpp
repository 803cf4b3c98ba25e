#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "backoffice/core/syssettings.h"
#include "common/settings.h"
#include "fixture.h"
#include "platform/ui/report.h"

namespace {
// The data folder the programs ship with.
QString shippedData() { return QStringLiteral(QT_TESTCASE_SOURCEDIR) + QStringLiteral("/../data"); }

class ShippedTemplatesTest : public DbTest {};
}  // namespace

// With the settings of a new installation (the settings table's rows and the settings window's
// defaults), the programs find the template that ships in data/其他格式, not the built-in layout.
TEST_F(ShippedTemplatesTest, DefaultNamesOfTheOtherFormatsAreTheShippedFiles) {
    const struct {
        const char *key, *caption;
    } kinds[] = {{"收银结算小票文件", "收银结算小票文件："}, {"商品标签文件", "商品档案标签文件："}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.key);
        const QString stored = Settings::read(db(), QString::fromUtf8(k.key));
        ASSERT_FALSE(stored.isEmpty());
        const QString file = shippedData() + QStringLiteral("/其他格式/") + stored;
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString why;
        EXPECT_TRUE(Report::parseTemplate(f.readAll(), &why).has_value()) << why.toStdString();

        bool found = false;
        for (const auto& t : SysSettings::templates())
            if (QString::fromUtf8(t.caption) == QString::fromUtf8(k.caption)) {
                found = true;
                EXPECT_EQ(QString::fromUtf8(t.folder), QStringLiteral("data/其他格式"));
                EXPECT_EQ(QString::fromUtf8(t.fallback), stored);
            }
        EXPECT_TRUE(found);
    }
}

// The receipt's default is named one way in the settings rows and another in the settings window:
// a new installation finds a shipped receipt template under either name.
TEST_F(ShippedTemplatesTest, BothDefaultNamesOfTheReceiptAreShipped) {
    QStringList names{Settings::read(db(), QStringLiteral("收银台文件"))};
    for (const auto& t : SysSettings::templates())
        if (QString::fromUtf8(t.caption) == QStringLiteral("收银台文件：")) names << QString::fromUtf8(t.fallback);
    ASSERT_EQ(names.size(), 2);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile f(shippedData() + QStringLiteral("/销售单格式/") + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString why;
        EXPECT_TRUE(Report::parseTemplate(f.readAll(), &why).has_value()) << why.toStdString();
    }
}
