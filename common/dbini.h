#pragma once
// data/db.ini: the installation's database settings and the values that used to be built into
// the programs. Created on first start with the defaults, readable by its owner only.
#include <QString>

namespace DbIni {
// Known keys and their defaults.
inline constexpr const char* kBackend = "database/backend";             // "sqlite"
inline constexpr const char* kDatabasePassword = "database/password";   // the server password (PostgreSQL)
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
}  // namespace DbIni
