#pragma once
// What the whole-table reader (groupedTable) and the piecewise one (GroupedReader) share.
#include "common/stock.h"
#include "common/stock/collector.h"

namespace Stock {

struct GroupedTable::Data {
    std::vector<QVariantList> products;
    // A piece of a GroupedReader's read: the product rows every piece shares.
    std::shared_ptr<const std::vector<QVariantList>> sharedProducts;
    const QVariantList& product(int i) const { return sharedProducts ? (*sharedProducts)[size_t(i)] : products[size_t(i)]; }
    std::string keys;
    std::vector<detail::Group> groups;
    int keyCount = 0;  // the caller's keys, 商品编号 included
    int codeAt = -1;
    int productColumns = 0;
    // The server's grouped rows, each as groupedSql gives it.
    bool isPlain = false;
    std::vector<QVariantList> plain;
};

namespace detail {
QStringList tableColumns(const Grouping& g, const QStringList& productColumns);
}  // namespace detail

}  // namespace Stock
