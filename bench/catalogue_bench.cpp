// The product archive lists every product with the columns it shows and filters them by a keyword.
// Each case beside its floor: the plain select of the same rows, every value read once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>

#include "backoffice/catalogue/catalogue.h"
#include "backoffice/catalogue/jiageform.h"
#include "benchdata.h"
#include "common/db.h"
#include "platform/ui/memtable.h"

namespace {

const QString kAll = QStringLiteral("SELECT * from 商品表 order by 商品编号");

// The column count is taken once, before the loop. DoNotOptimize keeps the compiler from dropping
// the value reads, which would leave the floor timing only the row steps.
qint64 readAll(const QString& sql, const Params& params = {}) {
    QSqlQuery q = Db::main().exec(sql, params);
    const int columns = q.record().count();
    qint64 rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

// The statement goes out through the pointer and its parameters come back as the result. The two
// belong together, because filterSql fills both from the one filter.
Params keyword(QString* sql) {
    Catalogue::Filter f;
    f.name = QStringLiteral("商品12");
    Params p;
    *sql = Catalogue::filterSql(f, &p);
    return p;
}

void BM_ArchiveOpenFloor(benchmark::State& state) {
    qint64 rows = 0;
    // Assigned, not added up, so the counter shows the rows of one pass however many iterations
    // run.
    for (auto _ : state) rows = readAll(kAll);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ArchiveOpenFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The window's own path: the statement into its list, the grid's columns, captions and layout.
void BM_ArchiveOpen(benchmark::State& state) {
    TJiaGeForm& f = JiaGeForm();
    for (auto _ : state) {
        f.openList(kAll);
        // Events the window has queued while loading its list are handled here, inside the timed
        // iteration; without this call their cost would be missing from the figure.
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(f.ADOQuery1->count());
}
BENCHMARK(BM_ArchiveOpen)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

void BM_ArchiveKeywordFloor(benchmark::State& state) {
    QString sql;
    const Params p = keyword(&sql);
    qint64 rows = 0;
    for (auto _ : state) rows = readAll(sql, p);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ArchiveKeywordFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

void BM_ArchiveKeyword(benchmark::State& state) {
    TJiaGeForm& f = JiaGeForm();
    QString sql;
    // Built once outside the loop, so the case times opening the list and not composing the
    // statement.
    const Params p = keyword(&sql);
    for (auto _ : state) {
        f.openList(sql, p);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(f.ADOQuery1->count());
}
BENCHMARK(BM_ArchiveKeyword)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchData::openShop(BenchData::folder());
    JiaGeForm().show();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes while the application object still exists and before the database is closed.
    destroyJiaGeForm();
    Db::main().close();
    return 0;
}
