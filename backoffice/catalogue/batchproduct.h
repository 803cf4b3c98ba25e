#pragma once
// Batch creation of products from typed or pasted rows: each row is one variant of a product with
// its opening stock. The rows are completed as they are posted, checked before anything is
// written, and saved in one transaction.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Db;
class MemTable;

namespace BatchProduct {

// What completion needs of the settings and the logged-in user.
struct Context {
    QString department;          // the user's default warehouse
    double stockTop = 0;         // 存货提醒上限
    double stockBottom = 0;      // 存货提醒下限
    bool priceFormula = false;   // option 15: sale prices follow the purchase price
    QString retailFormula, wholesaleFormula, memberFormula;  // "*1.3", "+5" ...
    bool autoMnemonic = true;    // 自动生成助记码
    qint64 codeBase = 0;         // 商品编号基数
    int codeDigits = 0;          // 商品编号位数
};

// The fields of the line table, in the grid's design order.
void addFields(MemTable& rows);
// The default pasting order (visible columns of the default layout).
QStringList defaultPasteOrder(bool hideColourSize);

// The first free code at or after `counter` (padded to the digits): not a code of 商品表 (any
// letter case) and not used by another row of the grid.
QString freeCode(const Db& db, const MemTable& rows, qint64 counter, int digits, int exceptRow = -1);
// The first free code counted from the number of products plus the base.
QString nextCode(const Db& db, const MemTable& rows, const Context& context, int exceptRow = -1);

// Completes a posted row: a free code, "暂无" for no name, zeros for empty numbers, the user's
// warehouse, formula prices, discount 1, default stock limits, the mnemonic.
void complete(const Db& db, MemTable& rows, int row, const Context& context);

// The first bad cell of the rows, or nothing: a code that cannot be stored, an opening quantity
// out of range. Row numbers count from 1.
struct Problem {
    int row = 0;
    QString field;  // the field's name in the table
    QString message;
};
std::optional<Problem> check(const MemTable& rows);

struct SaveResult {
    int products = 0;
    int variants = 0;
    QStringList duplicates;  // codes of rows whose variant exists already (they stay in the grid)
};
// Saves every row in one transaction and removes the saved rows from the table. Throws DbError
// (nothing saved, every row stays).
SaveResult save(const Db& db, MemTable& rows, const QString& user);

}  // namespace BatchProduct
