#pragma once
// A fresh program folder and database as the back office leaves it, with data/data.ini written,
// and the cash desk's windows ending with each test.
#include <QComboBox>
#include <QLineEdit>

#include "cashdesk/loginform.h"
#include "cashdesk/mainform.h"
#include "cashdesk/jiesuo.h"
#include "cashdesk/kehuadd.h"
#include "cashdesk/readguadan.h"
#include "cashdesk/selectkehu.h"
#include "cashdesk/selectpro.h"
#include "cashdesk/showprice.h"
#include "common/md5.h"
#include "common/settings.h"
#include "fixture.h"
#include "platform/gbk.h"
#include "platform/windowlife.h"
#include "shop.h"

class CashTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        writeDataIni({{47, QStringLiteral("现金")}});
        Shop::warehouse(db(), "总店");
        db().exec("insert into 现金银行表(帐号名称) values('现金')");
        addCashier(QStringLiteral("小王"), QStringLiteral("123"), QStringLiteral("02"));
    }
    void TearDown() override {
        destroyWindows();
        DbTest::TearDown();
    }
    void writeDataIni(const QList<std::pair<int, QString>>& values) {
        QStringList lines(62);
        for (const auto& [line, value] : values) lines[line] = value;
        Gbk::writeLines(folder->file(QStringLiteral("data/data.ini")), lines);
    }
    void addCashier(const QString& name, const QString& password, const QString& jobNumber,
                    const QString& rights = QString(100, QLatin1Char('1')), bool canLogin = true) {
        db().exec("insert into 员工资料表(姓名,密码,权限,部门,工号,可登录) values(:n,:p,:r,'总店',:j,:c)",
                  {{"n", name}, {"p", Md5Hex(password)}, {"r", rights}, {"j", jobNumber}, {"c", canLogin ? -1 : 0}});
    }
    QString onlineTime(const QString& name) {
        return db().scalar("select 上线时间 from 员工资料表 where 姓名=:n", {{"n", name}}).toString();
    }
    // Logs in through the login window as the cashier would.
    bool login(const QString& name, const QString& password) {
        Cash::TLoginForm& l = Cash::LoginForm();
        if (!l.FormShow()) return false;
        l.ComboBox1->setEditText(name);
        l.Edit2->setText(password);
        l.FlatButton1Click();
        return Cash::CheckoutForm().state().LoggedIn;
    }
};
