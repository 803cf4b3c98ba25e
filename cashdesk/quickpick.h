#pragma once
// The quick-pick lists beside the cart: the catalogue, and one list per top category, for goods
// that carry no barcode.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Db;

namespace QuickPick {

// A list shows at most this many products, the first by 商品编号.
constexpr int kLimit = 999;

struct Item {
    QString code, name, spec, unit;
};

// 类别名 of the top categories (级别 0), by name. Throws DbError.
QStringList topCategories(const Db& db);
// The children (级别 1) of a top category, by name. Throws DbError.
QStringList subCategories(const Db& db, const QString& parent);
// The products of one category, or of the whole catalogue without one. Throws DbError.
QList<Item> products(const Db& db, const std::optional<QString>& category = std::nullopt);

}  // namespace QuickPick
