#pragma once
// What the stock benchmarks share: pending changes as saves leave them, and a statement's rows
// fetched and counted.
#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <string>

#include "benchdata.h"
#include "common/db.h"
#include "common/stock.h"

namespace StockBench {

// Pending stock changes as saves leave them between two idle folds: n sales lines spread over the
// catalogue, saved with the triggers, there while the object lives; then the lines go and the
// changes are folded.
class Pending {
public:
    Pending(const Db& db, int n, int products) : db_(db) {
        Stock::foldPending(db_);
        if (n == 0) return;
        Db::Transaction tx(db_, Db::Transaction::Immediate);
        QSqlQuery insert(db_.handle());
        insert.prepare(QStringLiteral("INSERT INTO 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,进价,发货仓库,有效,时间,短日期) "
                                      "VALUES('XSPEND',?,' ',' ',' ',' ',1,1,'总仓',-1,'2026-03-16 10:00:00','2026-03-16')"));
        for (int i = 0; i < n; ++i) {
            insert.bindValue(0, BenchData::productCode(i * 7919 % products));
            insert.exec();
        }
        tx.commit();
    }
    ~Pending() {
        db_.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号='XSPEND'"));
        Stock::foldPending(db_);
    }
    static void label(benchmark::State& state) {
        state.SetLabel(state.range(0) == 0 ? "nothing pending" : std::to_string(state.range(0)) + " changes pending");
    }

private:
    const Db& db_;
};

inline qint64 fetchAll(const QString& sql, const Params& params = {}, const Db& db = Db::main()) {
    QSqlQuery q = db.exec(sql, params);
    qint64 n = 0;
    while (q.next()) ++n;
    return n;
}

// One product's stock summed from the union of its lines (the code bound as :code), as a peer
// without kept figures asks it.
inline QString oneProductUnionSql() {
    Stock::Grouping g;
    g.source.productParam = QStringLiteral(":code");
    g.source.quantitiesOnly = true;
    g.fromLines = true;
    return Stock::groupedSql(g);
}

// Times rowsOnce with the number of changes the case names pending (state.range(0)): the rows
// it gives per iteration as a counter, the pending changes as the label.
template <typename RowsOnce>
void timeWithPending(benchmark::State& state, RowsOnce rowsOnce) {
    const Pending pending(Db::main(), int(state.range(0)), BenchData::products());
    qint64 rows = 0;
    for (auto _ : state) rows += rowsOnce();
    state.counters["rows"] = double(rows) / double(state.iterations());
    Pending::label(state);
}

}  // namespace StockBench
