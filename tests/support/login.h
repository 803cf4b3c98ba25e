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

