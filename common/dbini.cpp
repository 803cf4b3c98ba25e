/*
 * Keeps the installation's settings in an INI file and falls back on a built-in table for a key
 * the file lacks. No settings object is kept: each read or write opens its own QSettings on the
 * same path. A write first runs ensure(), which creates the file, fills in absent keys, narrows
 * its permissions and seals the password. The password alone goes through Secret with a separate
 * key file, and databasePassword() opens it again.
 */
#include "common/dbini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <map>
#include <string>

#include "platform/appdir.h"
#include "platform/secret.h"

namespace DbIni {
namespace {
// Keyed by std::string so that find() compares the characters of a key; a map on const char* would
// compare addresses. ensure() copies each entry into the file, so a key added here also reaches
// existing files.
const std::map<std::string, QString>& defaults() {
    static const std::map<std::string, QString> d = {
        {kBackend, QStringLiteral("sqlite")},
        {kHost, QStringLiteral("127.0.0.1")},
        {kPort, QStringLiteral("5432")},
        {kDatabaseName, QStringLiteral("storvane")},
        {kUser, QStringLiteral("storvane")},
        {kDatabasePassword, QStringLiteral("qoplivensk")},
        {kLockWaitSeconds, QStringLiteral("30")},
        {kIdleInTransactionSeconds, QStringLiteral("60")},
        {kDefaultPassword, QStringLiteral("594")},
        {kBrandingKey, QStringLiteral("Qv7Lm2Xr9Tk4")},
        {kDefaultTitle, QStringLiteral("Ambrel商铺进销存系统")},
        {kBrandTitles, QStringLiteral("Ambrel,Dorrisk")},
        {kReleaseNotes, QStringLiteral("数据库结构已更新到最新版本。")},
        {kVendorUrl, QString()},
    };
    return d;
}

// The installation's key: its programs may run under several system users of one group.
constexpr QFileDevice::Permissions kKeyMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

// Repeated after writes, because QSettings normally saves through a new file that replaces the old
// one, and the mode must hold for that one too.
void restrict(const QString& file) {
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
}  // namespace

QString path() { return dataDir() + QStringLiteral("/db.ini"); }

QString defaultValue(const char* key) {
    auto it = defaults().find(key);
    return it == defaults().end() ? QString() : it->second;
}

void ensure() {
    QDir().mkpath(dataDir());
    const QString p = path();
    const bool existed = QFileInfo::exists(p);
    if (!existed) {
        // Create it closed to others before any value is written.
        QFile f(p);
        if (f.open(QIODevice::WriteOnly)) f.close();
        restrict(p);
    }
    {
        // The scope ends this QSettings, flushing what is pending, before the mode is set and
        // sealPassword() opens the file itself.
        QSettings s(p, QSettings::IniFormat);
        bool changed = false;
        for (const auto& [k, v] : defaults()) {
            const QString key = QString::fromStdString(k);
            // Tests for presence, not content: a key left blank in the file stays blank.
            if (!s.contains(key)) {
                s.setValue(key, v);
                changed = true;
            }
        }
        if (changed) s.sync();
    }
    restrict(p);
    sealPassword();
}

void sealPassword() {
    const QString p = path();
    if (!QFileInfo::exists(p)) return;
    // The server password never stands in clear in the file.
    QSettings s(p, QSettings::IniFormat);
    const QString pw = s.value(QString::fromLatin1(kDatabasePassword)).toString();
    if (Secret::isProtected(pw)) return;
    const QString sealed = Secret::protectWith(keyPath(), pw, kKeyMode);
    // An empty result is not stored, as it would replace the password with nothing.
    if (sealed.isEmpty()) return;
    s.setValue(QString::fromLatin1(kDatabasePassword), sealed);
    s.sync();
    restrict(p);
}

QString keyPath() { return dataDir() + QStringLiteral("/db.key"); }

QString databasePassword() {
    const QString stored = value(kDatabasePassword);
    if (!Secret::isProtected(stored)) return stored;
    return Secret::unprotectWith(keyPath(), stored, kKeyMode).value_or(QString());
}

void setDatabasePassword(const QString& clear) {
    const QString sealed = Secret::protectWith(keyPath(), clear, kKeyMode);
    if (!sealed.isEmpty()) setValue(kDatabasePassword, sealed);
}

bool usesServer() {
    // Case and outer spaces do not count: " PostgreSQL " means the server, while any other word,
    // or a blank, means the local file.
    const QString b = value(kBackend).trimmed().toLower();
    return b == QLatin1String("postgresql") || b == QLatin1String("postgres") || b == QLatin1String("pgsql");
}

Server server() {
    Server s;
    s.host = value(kHost).trimmed();
    bool ok = false;
    const int port = value(kPort).trimmed().toInt(&ok);
    s.port = ok && port > 0 ? port : 5432;
    s.database = value(kDatabaseName).trimmed();
    s.user = value(kUser).trimmed();
    s.password = databasePassword();
    return s;
}

namespace {
// For a default of "30", a stored "45" gives 45, while "0", "-5" and "1.5" all give 30.
int seconds(const char* key) {
    bool ok = false;
    const int v = value(key).trimmed().toInt(&ok);
    return ok && v > 0 ? v : defaultValue(key).toInt();
}
}  // namespace

int lockWaitSeconds() { return seconds(kLockWaitSeconds); }
int idleInTransactionSeconds() { return seconds(kIdleInTransactionSeconds); }

QString Server::shown() const {
    return QStringLiteral("PostgreSQL 服务器 %1:%2 数据库 %3").arg(host).arg(port).arg(database);
}

QString value(const char* key) {
    QSettings s(path(), QSettings::IniFormat);
    const QString k = QString::fromLatin1(key);
    if (!s.contains(k)) return defaultValue(key);
    return s.value(k).toString();
}

// Stores the value as given, so a password comes in through setDatabasePassword(), which seals it
// first.
void setValue(const char* key, const QString& value) {
    ensure();
    QSettings s(path(), QSettings::IniFormat);
    s.setValue(QString::fromLatin1(key), value);
    s.sync();
    restrict(path());
}
}  // namespace DbIni
