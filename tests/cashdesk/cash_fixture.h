/*
 * Gives the cash desk tests a shop with one warehouse, one cash account and one cashier, and a
 * login that goes through the real login window. CashTest builds on DbTest: the base class is set
 * up first, then the settings file and the rows a till needs are written. At the end the windows
 * go before the base is torn down. refuseInserts and allowInserts are a pair that makes inserts
 * into one table fail and then succeed again, on the file database and on the server.
 */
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

// A write that fails part-way, as a full disk would: inserts into the table (those where the
// condition holds, written with NEW.) are refused, on either database.
inline void refuseInserts(const Db& db, const QString& name, const QString& table, const QString& when = {}) {
    // The server needs a function and a trigger, and both get the same name. allowInserts relies
    // on that.
    if (db.isServer()) {
        const QString raise = QStringLiteral("RAISE EXCEPTION 'disk full';");
        // RETURN NEW lets rows outside the condition through. A BEFORE row trigger that returned
        // null would drop them without an error.
        db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN %2 RETURN NEW; END $f$")
                    .arg(name, when.isEmpty() ? raise : QStringLiteral("IF %1 THEN %2 END IF;").arg(when, raise)));
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, table));
    } else {
        // abort undoes the failing statement but leaves an open transaction open, so the rollback
        // of the earlier writes is up to the caller.
        db.exec(QStringLiteral("create trigger %1 before insert on %2 %3 begin select raise(abort,'disk full'); end")
                    .arg(name, table, when.isEmpty() ? QString() : QStringLiteral("when ") + when));
    }
}
// Name and table must be those given to refuseInserts. On the server the trigger goes first,
// because the function cannot be dropped while a trigger depends on it.
inline void allowInserts(const Db& db, const QString& name, const QString& table) {
    if (db.isServer()) {
        db.exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
        db.exec(QStringLiteral("DROP FUNCTION %1()").arg(name));
    } else {
        db.exec(QStringLiteral("drop trigger %1").arg(name));
    }
}

class CashTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Index 47, counted from zero, holds the payment account's name. It matches the 现金银行表 row
        // inserted below.
        writeDataIni({{47, QStringLiteral("现金")}});
        Shop::warehouse(db(), "总店");
        db().exec("insert into 现金银行表(帐号名称) values('现金')");
        addCashier(QStringLiteral("小王"), QStringLiteral("123"), QStringLiteral("02"));
    }
    void TearDown() override {
        // Windows go first, while the database they were opened on is still there.
        destroyWindows();
        DbTest::TearDown();
    }
    void writeDataIni(const QList<std::pair<int, QString>>& values) {
        // The file has 62 lines, so valid indexes are 0 to 61. Lines not named in values are
        // written empty.
        QStringList lines(62);
        for (const auto& [line, value] : values) lines[line] = value;
        Gbk::writeLines(folder->file(QStringLiteral("data/data.ini")), lines);
    }
    void addCashier(const QString& name, const QString& password, const QString& jobNumber,
                    const QString& rights = QString(100, QLatin1Char('1')), bool canLogin = true) {
        // The password is stored as its MD5 hex digest, and yes/no columns hold -1 for yes and 0
        // for no. By default the rights are 100 characters, each '1'.
        db().exec("insert into 员工资料表(姓名,密码,权限,部门,工号,可登录) values(:n,:p,:r,'总店',:j,:c)",
                  {{"n", name}, {"p", Md5Hex(password)}, {"r", rights}, {"j", jobNumber}, {"c", canLogin ? -1 : 0}});
    }
    QString onlineTime(const QString& name) {
        return db().scalar("select 上线时间 from 员工资料表 where 姓名=:n", {{"n", name}}).toString();
    }
    // Logs in through the login window as the cashier would.
    bool login(const QString& name, const QString& password) {
        Cash::TLoginForm& l = Cash::LoginForm();
        // A login window that declines to open ends the attempt before anything is typed.
        if (!l.FormShow()) return false;
        l.ComboBox1->setEditText(name);
        l.Edit2->setText(password);
        l.FlatButton1Click();
        // Success is read from the checkout window's state, which a refused name or password
        // leaves logged out.
        return Cash::CheckoutForm().state().LoggedIn;
    }
};
