#pragma once
// Logs a user in through the login window, as a back-office test's starting point. Needs DbTest
// (a program folder and Db::main()). Header only: only the back-office tests link the windows.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>

#include "backoffice/core/loginform.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/md5.h"
#include "platform/appdir.h"
#include "platform/secret.h"

// Keeps the remembered-password key of the test inside its program folder.
inline void useTestKeyFile() { Secret::setKeyFile(appDir() + QStringLiteral("/.config/secret.key")); }

// Creates the login window, shows it, types name and password and presses 登录.
// True when the login succeeded (the main window is then shown).
inline bool loginAs(const QString& name, const QString& password, bool remember = false) {
    useTestKeyFile();
    TLoginForm& login = LoginForm();
    if (!login.FormCreate()) return false;
    login.FormShow();
    login.ComboBox1->setEditText(name);
    login.Edit2->setText(password);
    login.RzCheckBox15->setChecked(remember);
    login.FlatButton1Click();
    return Form1().state().LoggedIn;
}

// Adds a user who may log in.
inline void addUser(const QString& name, const QString& password, const QString& rights = QString(100, QLatin1Char('1')),
                    const QString& department = QStringLiteral("总店")) {
    Db::main().exec(QStringLiteral("insert into 员工资料表(姓名,密码,权限,部门,可登录) values(:n,:p,:r,:d,-1)"),
                    {{QStringLiteral("n"), name}, {QStringLiteral("p"), Md5Hex(password)},
                     {QStringLiteral("r"), rights}, {QStringLiteral("d"), department}});
}

// A back-office test fixture: fresh program folder and database; the windows end with the test.
// TODO: the tables below come with the schema; remove once Schema::ensure creates them.
inline void ensureBackofficeTables() {
    const Db& db = Db::main();
    db.updatesql(QStringLiteral("alter table 员工资料表 add column 职位 TEXT"));
    db.updatesql(QStringLiteral("alter table 员工资料表 add column 提成率 REAL"));
    db.updatesql(QStringLiteral("create table if not exists 仓库表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 仓库 TEXT, 仓库编码 TEXT)"));
    db.updatesql(QStringLiteral("create table if not exists 现金银行表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 帐号名称 TEXT)"));
    db.updatesql(QStringLiteral("create table if not exists 属性设置表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 类别 TEXT, 下拉值 TEXT)"));
    db.updatesql(QStringLiteral("create table if not exists 类别表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 类别名 TEXT, 类别码 TEXT, 级别 INTEGER, 母类别名 TEXT, 时间 TEXT)"));
    db.updatesql(QStringLiteral("create table if not exists 品名表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 类别名 TEXT, 品名 TEXT, 时间 TEXT, 顺序 TEXT)"));
}
