#pragma once
// What the whole-table reader (groupedTable) and the piecewise one (GroupedReader) share.
#include "common/stock.h"
#include "common/stock/collector.h"

#include <stdexcept>

namespace Stock {

struct GroupedTable::Data {
    // The product rows: as values from the server; packed where the file's readers made them,
    // shared by the pieces of a GroupedReader's read.
    std::vector<QVariantList> products;
    std::shared_ptr<const detail::ProductRows> sharedProducts;
    QVariant product(int i, int column) const {
        if (sharedProducts) return sharedProducts->value(size_t(i), column);
        return products[size_t(i)].at(column);
    }
    // The groups in runs, one per reader, left where the reader made them (putting them side by
    // side in one buffer copied every group and key once more); a group's product is its run's
    // productOffset on.
    struct Run {
        std::string keys;
        std::vector<detail::Group> groups;
        int productOffset = 0;
    };
    std::vector<Run> runs;
    std::vector<size_t> ends;  // rows up to the end of each run; seal() sets them
    Run& addRun() { return runs.emplace_back(); }
    void seal() {
        ends.clear();
        size_t n = 0;
        for (const Run& r : runs) ends.push_back(n += r.groups.size());
    }
    size_t groupCount() const { return ends.empty() ? 0 : ends.back(); }
    // The run of a row, row made the index in that run. Throws std::out_of_range past the end.
    const Run& runOf(size_t& row) const {
        if (row >= groupCount()) throw std::out_of_range("GroupedTable row");
        size_t i = 0;
        while (row >= ends[i]) ++i;
        if (i > 0) row -= ends[i - 1];
        return runs[i];
    }
    int keyCount = 0;  // the caller's keys, 商品编号 included
    int codeAt = -1;
    int productColumns = 0;
    // The server's grouped rows, each as groupedSql gives it.
    bool isPlain = false;
    std::vector<QVariantList> plain;
};

namespace detail {
QStringList tableColumns(const Grouping& g, const QStringList& productColumns);
// The in-memory readers read a product, a warehouse or the whole shop, never a list of codes:
// throws DbError for a grouping that names one (productsParam), rather than reading too much.
void refuseCodeList(const Grouping& g);
}  // namespace detail

}  // namespace Stock
