#pragma once
// The collector: the aggregate stock_collect that the grouped readers feed each source's lines to,
// adding them into groups in memory without a sort, beside 商品表 read once.
#include "common/stock.h"
#include "common/sqlitestatement.h"
#include "common/stock/keycodec.h"

#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace Stock::detail {

// Binds the parameters the statement names (":code" or "code"); others are left out.
void bindAll(Sqlite::Statement& st, const QVariantMap& params);
QVariant columnValue(const Sqlite::Statement& st, int i);

struct Group {
    size_t keyAt, keyLength;  // in the collector's keys
    size_t hash;
    int product;
    double q[8];
};

// Product rows, each 商品编号 and then the product columns, packed one after another as
// appendValue writes them: one buffer for a shop's products where a list of values and a string
// per column cost a few allocations a product to make and as many to free. A value is made when
// asked for.
struct ProductRows {
    std::string bytes;
    std::vector<size_t> starts;  // where each row begins in bytes
    size_t size() const { return starts.size(); }
    // The first `columns` values of st's current row as one product row.
    void append(const Sqlite::Statement& st, int columns) {
        starts.push_back(bytes.size());
        for (int i = 0; i < columns; ++i) appendValue(bytes, st.value(i));
    }
    void append(const ProductRows& more) {
        const size_t offset = bytes.size();
        bytes += more.bytes;
        for (const size_t at : more.starts) starts.push_back(offset + at);
    }
    QVariant value(size_t row, int column) const {
        const std::string_view all(bytes);
        size_t pos = starts[row];
        for (int i = 0; i < column; ++i) skipKey(all, pos);
        return readKey(all, pos);
    }
};

// 商品表 read once: the first row of each code gives the product columns, and lines of other codes
// are dropped as they are read. Shared read-only by the workers.
struct Products {
    BytesMap index;    // code (as appendKey writes it) → row
    ProductRows rows;  // 商品编号, then the product columns
};

// The codes one reader takes: from (included) up to (excluded); empty = no bound.
struct CodeRange {
    std::string from, to;
};

QString rangeCondition(const CodeRange* range);
void bindRange(Sqlite::Statement& st, const CodeRange* range);
Products loadProducts(sqlite3* h, const QStringList& productColumns, const CodeRange* range,
                      const QString& condition = {}, const QVariantMap* params = nullptr);

// What stock_collect adds the lines into. Its arguments: the collector (a bound pointer), the
// caller's keys other than 商品编号, then 商品编号, then the line's quantity.
struct Collector {
    const BytesMap* products = nullptr;
    int keyCount = 0;
    bool codeInKey = false;
    int column = 0;  // the quantity column of the source being read
    std::string keys;  // every group's key, one after another
    std::vector<Group> groups;
    // Grouped per product, a product's few groups are searched in a short list (a long one gets a
    // map); otherwise one map for all.
    struct ProductGroups {
        std::vector<int> ids;
        std::unique_ptr<BytesMap> many;
    };
    std::vector<ProductGroups> perProduct;
    BytesMap allGroups;
    // Lines come in index order, so a line mostly has the code and the key of the line before.
    std::string code, lastCode, key, lastKey;
    int lastProduct = -1;
    int lastGroup = -1;

    int add(int product, size_t hash) {
        groups.push_back(Group{keys.size(), key.size(), hash, product, {0, 0, 0, 0, 0, 0, 0, 0}});
        keys += key;
        return int(groups.size()) - 1;
    }
    int group(int product) {
        const size_t hash = BytesHash()(key);
        if (!codeInKey) {
            const auto it = allGroups.find(std::string_view(key));
            if (it != allGroups.end()) return it->second;
            const int id = add(product, hash);
            allGroups.emplace(key, id);
            return id;
        }
        ProductGroups& p = perProduct[size_t(product)];
        if (p.many) {
            const auto it = p.many->find(std::string_view(key));
            if (it != p.many->end()) return it->second;
            const int id = add(product, hash);
            p.many->emplace(key, id);
            return id;
        }
        for (const int id : p.ids) {
            const Group& g = groups[size_t(id)];
            if (g.hash == hash && g.keyLength == key.size() && std::memcmp(keys.data() + g.keyAt, key.data(), key.size()) == 0)
                return id;
        }
        const int id = add(product, hash);
        p.ids.push_back(id);
        if (p.ids.size() > 32) {
            p.many = std::make_unique<BytesMap>();
            for (const int i : p.ids) p.many->emplace(keys.substr(groups[size_t(i)].keyAt, groups[size_t(i)].keyLength), i);
            p.ids.clear();
        }
        return id;
    }
};

void collectStep(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void collectFinal(sqlite3_context* ctx);
// Adds every source's lines (of the range) into c, on connection h. Throws DbError.
void collect(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QVariantMap& params, Collector& c,
             const CodeRange* range);

// One reader's share: its products and the groups of their lines.
struct Part {
    Products products;
    Collector collector;
};

void readPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
              const QVariantMap& params, const CodeRange* range, Part& part);

}  // namespace Stock::detail
