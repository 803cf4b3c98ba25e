#include "common/dbini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <map>
#include <string>

#include "platform/appdir.h"

namespace DbIni {
namespace {
const std::map<std::string, QString>& defaults() {
    static const std::map<std::string, QString> d = {
        {kBackend, QStringLiteral("sqlite")},
        {kDatabasePassword, QStringLiteral("qoplivensk")},
        {kDefaultPassword, QStringLiteral("594")},
        {kBrandingKey, QStringLiteral("Qv7Lm2Xr9Tk4")},
        {kDefaultTitle, QStringLiteral("Ambrel商铺进销存系统")},
        {kBrandTitles, QStringLiteral("Ambrel,Dorrisk")},
        {kReleaseNotes, QStringLiteral("数据库结构已更新到最新版本。")},
        {kVendorUrl, QString()},
    };
    return d;
}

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
    QSettings s(p, QSettings::IniFormat);
    bool changed = false;
    for (const auto& [k, v] : defaults()) {
        const QString key = QString::fromStdString(k);
        if (!s.contains(key)) {
            s.setValue(key, v);
            changed = true;
        }
    }
    if (changed) s.sync();
    restrict(p);
}

QString value(const char* key) {
    QSettings s(path(), QSettings::IniFormat);
    const QString k = QString::fromLatin1(key);
    if (!s.contains(k)) return defaultValue(key);
    return s.value(k).toString();
}

void setValue(const char* key, const QString& value) {
    ensure();
    QSettings s(path(), QSettings::IniFormat);
    s.setValue(QString::fromLatin1(key), value);
    s.sync();
    restrict(path());
}
}  // namespace DbIni
