#pragma once
// The product chooser's work without its window: the ten document kinds it serves, its search (the
// shop's one product search, common/search/productsearch.h, in the chooser's terms), and the line a
// chosen variant becomes in the calling document's line table.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Db;
class MemTable;
using Row = QVariantMap;

namespace Chooser {

// The ten document kinds that use the chooser, each with the name of the caller's warehouse box.
const QStringList& kinds();
// Empty for a kind outside the ten.
QString warehouseBox(const QString& kind);
// Kinds whose rows fill the assembly window's boxes instead of a line.
bool fillsBoxes(const QString& kind);
bool isTransfer(const QString& kind);
bool isSales(const QString& kind);
// The zero-stock filter is never applied for these.
bool keepsZeroStock(const QString& kind);

struct Query {
    QString warehouse;
    QString mode;      // "精确查询", "条码查询" or empty (keyword)
    QString text;      // product code (exact) or keyword
    QString colour, size, barcode, batch;  // the exact lookup's variant keys; barcode for "条码查询"
    bool hideZero = false;                 // only stock above 0
    QString category;                      // empty or "所有类别": every category
    bool batchCost = false;                // one row per cost the variant was bought at
};

// ProductSearch::find for the chooser: its mode names, "所有类别" for every category. Columns of a
// result row: 仓库, 商品编号, 颜色, 尺码, 条码, 批次, the product columns, the eight movement sums,
// 库存数 and 辅助数量. Exact and barcode lookups come by stock ascending, the others by product code.
// Throws DbError.
QList<Row> rows(const Db& db, const Query& query);

// What the sales order tells the chooser about itself.
struct Order {
    QString priceType;
    QString retailCaption, wholesaleCaption, memberCaption;
    QString orderDiscount = QStringLiteral("1");  // the 总折 box
};

struct AddResult {
    int row = -1;             // the line written or raised
    bool appended = false;
    bool applyOrderDiscount = false;  // the sales order's 总折 now goes to all its lines
};

// Adds a chosen row to the caller's line table. An equal line (code, colour, cost, size, barcode,
// batch) gets one more unit (moved quantity for transfers; unchanged during a list add) unless
// separate is set; otherwise a line is appended and posted.
AddResult add(MemTable& target, const Row& row, const QString& kind, const Order& order, bool listAdd = false,
              bool separate = false, bool importing = false);

// The assembly window's boxes (by their names) and the row values they take, in the window's order.
QList<QPair<QString, QString>> boxValues(const QString& kind, const Row& row);

}  // namespace Chooser
