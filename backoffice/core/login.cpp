#include "backoffice/core/login.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "common/datafile.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/dbini.h"
#include "common/schema.h"
#include "common/md5.h"
#include "common/oldlayout.h"
#include "common/settings.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/secret.h"

QStringList loginUsers(const Db& db) {
    QStringList names;
    for (const QVariant& v :
         db.column(QStringLiteral("select 姓名 from 员工资料表 where 可登录<>0 order by 上线时间 desc")))
        names << v.toString();
    return names;
}

QString rememberedPassword(const Db& db, bool* wasClear) {
    if (wasClear) *wasClear = false;
    const QString v = Settings::read(db, QStringLiteral("记住密码"));
    if (v.isEmpty() || v == QStringLiteral("否")) return {};
    if (Secret::isProtected(v)) return Secret::unprotect(v).value_or(QString());
    if (wasClear) *wasClear = true;
    return v;
}

bool loginNameRefused(const QString& name) {
    return name.contains(QLatin1Char('\'')) || name.contains(QLatin1Char('"')) ||
           name.contains(QStringLiteral("select")) || name.contains(QLatin1Char('*')) ||
           name.contains(QStringLiteral("del"));
}

LoginResult checkLogin(const Db& db, MainState& s, const QString& name, const QString& password, bool remember,
                       const std::function<void(LoginResult)>& beforeMessage) {
    if (loginNameRefused(name)) {
        Msg::info(QStringLiteral("姓名含有特殊符号，不能登录，请修改姓名。"));
        return LoginResult::BadName;
    }
    QString refusal;
    const LoginResult result = [&] {
        // The check and the stamp of 上线时间 go together, so two programs cannot both pass the guard.
        // A refusal leaves the transaction before its message shows: an open box must not hold the
        // write lock that the cash desk needs for its sales.
        Db::Transaction t(db, Db::Transaction::Immediate);
        const QList<Row> rows = db.rows(QStringLiteral("select * from 员工资料表 where 姓名=:str1 COLLATE NOCASE and 可登录<>0 "
                                                       "order by (姓名=:str1) desc, ID"),
                                        {{QStringLiteral(":str1"), name}});
        if (rows.isEmpty()) {
            refusal = QStringLiteral("该用户不存在或者没有在人员管理里面选中[可登录]的选项。");
            return LoginResult::NoUser;
        }
        const Row& row = rows.first();
        const QString online = row.value(QStringLiteral("上线时间")).toString();
        if (!online.trimmed().isEmpty()) {
            const QDateTime last = Clock::parse(online);
            if (last.isValid() && qAbs(last.secsTo(Clock::now())) / 60 < 3) {
                refusal = QStringLiteral("该用户已登录，不能重复登录，如是意外关闭，请等待3分钟再登录。");
                return LoginResult::AlreadyOnline;
            }
        }
        if (row.value(QStringLiteral("姓名")).toString() != name ||
            Md5Hex(password) != row.value(QStringLiteral("密码")).toString()) {
            refusal = QStringLiteral("密码错误！");
            return LoginResult::WrongPassword;
        }
        const auto field = [&row](const char* col) { return row.value(QString::fromUtf8(col)).toString(); };
        db.exec(QStringLiteral("update 员工资料表 set 上线时间=:s1 where ID=:id"),
                {{QStringLiteral("s1"), Clock::nowText()}, {QStringLiteral("id"), row.value(QStringLiteral("ID"))}});
        // No program of this user runs (the guard above): placeholders a crash left go.
        try {
            ClearAbandonedPlaceholders(db, name);
        } catch (const DbError&) {
        }
        QString stored = QStringLiteral("否");
        if (remember) {
            stored = Secret::protect(password);
            if (stored.isEmpty()) stored = QStringLiteral("否");  // no key: remember nothing rather than the clear text
        }
        Settings::write(db, QStringLiteral("记住密码"), stored);
        t.commit();
        s.CurrentUser = name;
        s.CurrentPassword = password;
        s.UserRights = field("权限");
        s.UserId = field("ID");
        s.UserDepartment = field("部门");
        s.UserJobNumber = field("工号");
        s.UserCommissionRate = field("提成率");
        s.UserPosition = field("职位");
        s.LastOnlineTime = online;
        return LoginResult::Ok;
    }();
    if (result != LoginResult::Ok) {
        if (beforeMessage) beforeMessage(result);
        Msg::info(refusal);
        return result;
    }
    s.LoggedIn = true;
    return LoginResult::Ok;
}

void writeDataPathIni(const QString& dataFileText, bool server) {
    QDir().mkpath(dataDir());
    // On a server its lines name it; the password never (it stays enciphered in data/db.ini).
    const DbIni::Server sv = server ? DbIni::server() : DbIni::Server{};
    const QString host = server ? sv.host : QString(), user = server ? sv.user : QString();
    const QString port = server ? QString::number(sv.port) : QString(), name = server ? sv.database : QString();
    Gbk::writeLines(dataDir() + QStringLiteral("/DataPath.INI"),
                    {QStringLiteral("[数据库地址]"), dataFileText, QStringLiteral("[服务器IP]"), host,
                     QStringLiteral("[用户名]"), user, QStringLiteral("[密码]"), QString(), QStringLiteral("[端口]"),
                     port, QStringLiteral("[网络]"), QString(), QStringLiteral("[服务器数据名]"), name});
}

QString switchFromServerQuestion(const QString& serverShown) {
    return QStringLiteral("现在使用的是%1，店里的电脑共用这个数据库。\n"
                          "改用数据文件后，本机这次运行只在那个文件里记账，其它电脑看不到，服务器上的数据也不会改变；"
                          "下次打开软件时仍然连接服务器。\n确定要改用数据文件吗？")
        .arg(serverShown);
}

bool checkClock() {
    if (Clock::today().year() >= 2013) return true;
    Msg::info(QStringLiteral("电脑时间不正确，请双击屏幕右下角的时间处更改后再打开软件。"));
    return false;
}

bool startDatabase() {
    if (!checkClock()) return false;
    // Only a new installation (no data/db.ini yet) gets a new database; where the file of an
    // existing one has gone missing or is not the shop's, nothing takes its place.
    const bool newInstallation = !QFileInfo::exists(DbIni::path());
    DbIni::ensure();
    // A file of the older generation is left closed and untouched: the login offers to convert it.
    // A shop on a server does not use data/data.mdb, whatever is in it.
    if (!DbIni::usesServer() && OldLayout::detect(DataFile::path()) != OldLayout::Kind::None) return true;
    return DataFile::openAtStart(Db::main(), DataFile::path(), newInstallation);
}

bool databaseAnswers(const Db& db) {
    return db.isOpen() && db.checkopensql(QStringLiteral("select 默认值 from 缺省值设定表 where 类别='OEM软件名称'"));
}

QList<Row> fileSwitchUser(const Db& db, const QString& name) {
    return db.rows(QStringLiteral("select * from 员工资料表 where 姓名=:str1 COLLATE NOCASE and 可登录<>0 "
                                  "order by (姓名=:str1) desc, ID"),
                   {{QStringLiteral(":str1"), name}});
}

void releaseLogin(const Db& db, const QString& user) {
    db.exec(QStringLiteral("update 员工资料表 set 上线时间=:s1 where 姓名=:str1"),
            {{QStringLiteral("s1"), Clock::timeText(Clock::now().addDays(-1))}, {QStringLiteral(":str1"), user}});
}

void signOffStamp(const Db& db, const QString& user) {
    db.exec(QStringLiteral("update 员工资料表 set 上线时间=:s1 where 姓名=:str1"),
            {{QStringLiteral("s1"), Clock::nowText()}, {QStringLiteral("str1"), user}});
}
