#pragma once
// What the stock window (库存信息) computes: the stock of every variant in every warehouse from the
// stock union (Stock::groupedTable), with the window's period, grouping, text filters and alarms,
// and the figures computed per row (subtotals, the stock in auxiliary units, the row colour).
// Also the movement ledger of one row and the three repairs of one product's data.
#include <QAbstractTableModel>
#include <QDate>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "common/stock.h"

class Db;

namespace StockQuery {

enum class Alarm { None, Low, High };

struct Filters {
    QString warehouse;  // 仓库 equals (trimmed; empty: every warehouse)
    QString category;   // 商品类别 equals, exactly: a parent category does not take in its children
    // "Contains" filters, letter case of Latin letters ignored as LIKE does.
    QString code, name, spec, mnemonic, remark, brand, barcode;
    bool positiveOnly = true;  // 小于1不显示: only 库存数 > 0
    Alarm alarm = Alarm::None;
    bool byProduct = false;  // 重叠库存: one row per product and warehouse
    bool batchCost = false;  // option 42: cost carried by the lines, a variant split by cost
    // The period of the movements; opening rows are never left out. The default period
    // (2001-01-01 – 2079-01-01) filters nothing, so every stored movement counts.
    QDate from = defaultFrom();
    QDate to = defaultTo();
    static QDate defaultFrom() { return QDate(2001, 1, 1); }
    static QDate defaultTo() { return QDate(2079, 1, 1); }
};

// The result's fields in the grid's order; the last three are computed per row.
const QStringList& columns();

// What one run found: the grouped table and the rows of it that pass the filters.
struct Rows {
    Stock::GroupedTable table;
    std::vector<int> rows;
    bool byProduct = false, batchCost = false;
};

// The rows of one run, as the grid shows them. Values are made when a cell is asked for.
class Result : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit Result(QObject* parent = nullptr);
    explicit Result(Rows rows, QObject* parent = nullptr);
    void assign(Rows rows);
    // Rows read after the first ones, added at the end (a sorted view places them).
    void append(std::vector<Rows> pieces);

    int count() const { return int(rows_.size()); }
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    double stock(int row) const;
    // Field -> value of one row (every column, computed ones included).
    QVariantMap rowMap(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Background of a row: the window sets the global low-stock level.
    void setLowLevel(double level) { lowLevel_ = level; }
    // Without the right to see costs, 进价 and 进价小计 hold nothing.
    void setCostsHidden(bool hidden) { costsHidden_ = hidden; }

private:
    struct Ref {
        int table, row;
    };
    std::vector<Stock::GroupedTable> tables_;  // the pieces the rows were read in
    std::vector<Ref> rows_;  // rows of the pieces that pass the filters
    std::vector<int> source_;  // per result column: table_ column or -1
    bool byProduct_ = false, batchCost_ = false;
    double lowLevel_ = 0;
    bool costsHidden_ = false;
};

// Runs the stock query. Throws DbError.
Rows run(const Db& db, const Filters& filters);

// The stock query a piece at a time (Stock::GroupedReader): the rows that pass the filters as
// they are read. The pieces together are run()'s rows.
class Reader {
public:
    Reader(const Db& db, const Filters& filters);
    // Reads on until at least `rows` more rows pass the filters, or `readAtMost` stored rows have
    // been read, or the read ends (rows <= 0: to the end). Throws DbError.
    std::vector<Rows> next(int rows, int readAtMost = 0);
    bool atEnd() const { return reader_.atEnd(); }

private:
    Filters filters_;
    Stock::GroupedReader reader_;
};

// The stock in auxiliary units: "2箱1个" for 25 at 12 per 箱; the unit alone without a factor.
QString auxQuantity(double stock, double factor, const QString& auxUnit, const QString& unit);

// Row colours: at or below the shop's low-stock level, and at or below zero (which wins).
enum class Shade { None, Low, Empty };
Shade shade(double stock, double lowLevel);
QColor shadeColour(Shade s);

// ---- Movement ledger of one stock row -------------------------------------------------------
// The eight branches (opening, purchase, sale, transfer in, transfer out, disassembly, assembly,
// stock-taking) of one variant in one warehouse with signed quantities; with a cost, only the
// lines carried at that cost. Codes are compared without regard to letter case. Values are bound.
struct LedgerKey {
    QString warehouse, code, yanse, chima, tiaoma, pici;
    bool withCost = false;
    QVariant cost;  // null: the lines without a cost
};
// The statement (the code is one of the values bound, whatever it is) and the values it binds.
QString ledgerSql(bool withCost, const QString& code);
QVariantMap ledgerParams(const LedgerKey& key);

// ---- Repairs of one product's data (each one transaction) -------------------------------------
// The tables, in order, whose rows of a product carry its variant texts.
const QStringList& variantTables();
// Sets 条码 of every row of the product (code letter case ignored) to the barcode. Rows changed.
int unifyBarcode(const Db& db, const QString& code, const QString& barcode);
// Sets 颜色, 尺码, 条码 and 批次 of every row of the product to the blank " ". Rows changed.
int blankVariantTexts(const Db& db, const QString& code);
// 删除所选商品资料: a code stored once loses its product row and variant rows (Product::remove);
// a code stored more than once (in any letter case) is a duplicate, and every duplicated code
// keeps only its first row (Product::removeDuplicates).
enum class Deleted { Product, Duplicates };
Deleted deleteProduct(const Db& db, const QString& code);

}  // namespace StockQuery
