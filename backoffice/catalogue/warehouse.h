#pragma once
// Warehouses (仓库表) and the commands that carry a warehouse name through every table that holds
// one. Each command runs in one transaction: it lands whole or leaves everything as it was.
#include <QString>
#include <QStringList>
#include <utility>

class Db;

namespace Warehouse {

// Every table and column that holds a warehouse name, in the order a rename rewrites them.
const QList<std::pair<QString, QString>>& nameColumns();

enum class AddResult { Added, NameEmpty, CodeTooLong, NameTaken, CodeTaken };
// Adds a warehouse (name and code trimmed; the code at most 4 bytes in code page 936, measured as
// typed) and gives it a row of opening quantity 0 for every variant row of the default warehouse,
// with the same key and opening cost. copiedRows: how many variant rows were added.
AddResult add(const Db& db, const QString& name, const QString& code, const QString& defaultWarehouse,
              int* copiedRows = nullptr);

enum class RenameResult { Renamed, NameEmpty, Same, NameTaken, NotFound };
// Renames the warehouse in every column of nameColumns(). The new name is stored as entered (the
// list shows it so); it must not be the name of another warehouse.
RenameResult rename(const Db& db, const QString& oldName, const QString& newName);

// What still belongs to a warehouse: opening stock (variant rows with a quantity), document lines.
struct Holdings {
    double openingStock = 0;
    int documentLines = 0;
    bool empty() const { return openingStock == 0 && documentLines == 0; }
};
Holdings holdings(const Db& db, const QString& name);

enum class RemoveResult { Removed, HoldsStock, NotFound };
// Deletes the warehouse and its variant rows (all of opening quantity 0); refused while it holds
// opening stock or document lines.
RemoveResult remove(const Db& db, const QString& name);

// The warehouses in their order (编号): name and code.
struct Entry {
    QString name, code;
};
QList<Entry> list(const Db& db);

// Moves all stock into one warehouse: every line's and variant row's warehouse, and the document
// headers', become the target. Rows changed.
int moveAllStock(const Db& db, const QString& target);
// The tables and columns the move rewrites, in order.
const QList<std::pair<QString, QString>>& stockColumns();

// The safety copy taken before a command that rewrites line tables: the database copied online to
// <folder>/自动备份.mdb (through a temporary name, checked, then put in place). False with a message
// in *error when the copy fails or does not check; the previous copy then stays.
bool autoBackup(const Db& db, const QString& folder, QString* error = nullptr);

}  // namespace Warehouse
