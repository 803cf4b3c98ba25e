#pragma once
// Remembered secrets (the remembered login password): AES-256-GCM under a key that belongs to the
// user account (a key file readable by its owner only, in the user's config folder). The stored
// form is "v1:" + Base64 text; the clear text is never stored.
#include <QFileDevice>
#include <QString>
#include <optional>

namespace Secret {
// Empty when the key file cannot be made or read (a read-only home folder, a damaged key); `why`
// then says which file and what went wrong, in the staff's words. Callers keep what they had stored.
QString protect(const QString& clear, QString* why = nullptr);
// nullopt when the text is not in the protected form or does not open with this user's key.
std::optional<QString> unprotect(const QString& stored);
bool isProtected(const QString& stored);
// The same under another key file (created with `mode` on first use): the installation's database
// password, which every program of the installation reads whatever system user runs it.
QString protectWith(const QString& keyPath, const QString& clear, QFileDevice::Permissions mode,
                    QString* why = nullptr);
std::optional<QString> unprotectWith(const QString& keyPath, const QString& stored, QFileDevice::Permissions mode);

// The key file; created on first use with mode 0600. Tests point it into a temporary folder.
QString keyFile();
void setKeyFile(const QString& path);  // empty: the user's config folder again
}  // namespace Secret
