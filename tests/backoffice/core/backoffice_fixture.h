#pragma once
#include "backoffice/app/registerwindows.h"
#include "backoffice/core/windowregistry.h"
#include "common/settings.h"
#include "fixture.h"
#include "login.h"

// A fresh program folder and database with the settings a shop has after installation; the
// windows of the test end with it.
class BackofficeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        registerAllWindows();
        for (auto [k, v] : {std::pair{"会员积分比率", "1"}, {"销售单文件", "销售单.fr3"}, {"收银台文件", "收银小票-小.fr3"},
                            {"收银台的资金帐号", "现金"}, {"单位名称", "小店"}, {"系统设置", "00000000000000000000000000000000000000000000000000"}})
            Settings::write(db(), QString::fromUtf8(k), QString::fromUtf8(v));
    }
    void TearDown() override {
        destroyWindows();
        WindowRegistry::clear();
        DbTest::TearDown();
    }
    QString onlineTime(const QString& name) {
        return db().scalar("select 上线时间 from 员工资料表 where 姓名=:n", {{"n", name}}).toString();
    }
};
