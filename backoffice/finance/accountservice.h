#pragma once
// The cash and bank accounts register (现金银行表) without the window: adding, renaming and deleting
// an account. An account is known everywhere by its name, so a rename rewrites every column that
// holds it, in one transaction; a name another account already has is refused.
#include <QString>
#include <QStringList>

class Db;

namespace Account {

// Every column that names an account, in the order a rename rewrites them.
struct NameColumn {
    const char* table;
    const char* column;
};
const QList<NameColumn>& nameColumns();

enum class Result { Done, Blank, Exists };

// A new account with 期初金额 0, named exactly as typed. Blank (after trimming) or an existing
// name: nothing written.
Result add(const Db& db, const QString& name, const QString& user);
// Rewrites the name in every column of nameColumns(), with the log row. Throws DbError (nothing
// written).
Result rename(const Db& db, const QString& oldName, const QString& newName, const QString& user);
// The register row goes; payments, voucher lines and documents that name it stay.
void remove(const Db& db, const QString& name, const QString& user);
// Names in table order.
QStringList names(const Db& db);

}  // namespace Account
