#pragma once
// data/db.ini: the installation's database settings and the values that used to be built into
// the programs. Created on first start with the defaults, readable by its owner only.
#include <QString>

namespace DbIni {
// Known keys and their defaults.
inline constexpr const char* kBackend = "database/backend";             // "sqlite" or "postgresql"
// The PostgreSQL server, when the backend names it.
inline constexpr const char* kHost = "database/host";                   // "127.0.0.1"
inline constexpr const char* kPort = "database/port";                   // "5432"
inline constexpr const char* kDatabaseName = "database/name";           // "storvane"
inline constexpr const char* kUser = "database/user";                   // "storvane"
// The server password: stored enciphered ("v1:..."), under the installation's key file
// data/db.key (readable by the installation's owner and group only). A value typed in clear by a
// technician is enciphered the next time a program starts.
inline constexpr const char* kDatabasePassword = "database/password";
// How long a statement waits for another computer's save before it tells staff so.
inline constexpr const char* kLockWaitSeconds = "database/lock_wait_seconds";  // "30"
// How long the server keeps a session that went silent inside a save (a computer that hangs or lost
// its network) before it ends it and frees the shop's write lock for the other computers.
inline constexpr const char* kIdleInTransactionSeconds = "database/idle_in_transaction_seconds";  // "60"
inline constexpr const char* kDefaultPassword = "login/DefaultPassword"; // "594"
// Key of the enciphered branding rows (OEM...) of 缺省值设定表.
inline constexpr const char* kBrandingKey = "branding/Key";
// Title shown when the installation carries no company branding.
inline constexpr const char* kDefaultTitle = "branding/DefaultTitle";   // "Ambrel商铺进销存系统"
// The two brand titles; a login title that starts with neither hides the maker's label.
inline constexpr const char* kBrandTitles = "branding/BrandTitles";     // "Ambrel,Dorrisk"
// What the completion message of the database adjustment lists, and the vendor's site it offers.
inline constexpr const char* kReleaseNotes = "branding/ReleaseNotes";
inline constexpr const char* kVendorUrl = "branding/VendorUrl";

QString path();                 // appDir()/data/db.ini
// Creates the file with every default when it is missing; a missing key gets its default.
void ensure();
QString value(const char* key);
void setValue(const char* key, const QString& value);
QString defaultValue(const char* key);

// The key file of the server password: appDir()/data/db.key.
QString keyPath();
// The server password in clear (empty when it cannot be read).
QString databasePassword();
void setDatabasePassword(const QString& clear);
// Enciphers a password the file holds in clear (Db::open does, before it connects to the server).
void sealPassword();

struct Server {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // "PostgreSQL 服务器 127.0.0.1:5432 数据库 storvane": what the login's data file box shows.
    QString shown() const;
};
// Whether the installation's database is a server rather than data/data.mdb.
bool usesServer();
Server server();
// The two bounds above as whole seconds (a blank or bad value gives the default).
int lockWaitSeconds();
int idleInTransactionSeconds();
}  // namespace DbIni
