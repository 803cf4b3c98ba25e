/*
 * Hands a grid's unused width to the columns whose texts are cut. spread does one pass: it
 * measures the shown columns, collects what each lacks and shares out the spare pixels. follow
 * ties a Follower to the grid, which runs spread again after row changes, resizes and shows,
 * through a timer so that a burst of them costs one pass.
 */
#include "platform/ui/gridfit.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "platform/ui/grid.h"

namespace GridFit {
namespace {
// A column never takes more than this for one long text; the rest is left to the other columns.
constexpr int kMostForOneColumn = 360;

class Follower : public QObject {
public:
    explicit Follower(DataGrid& grid) : QObject(&grid), grid_(&grid) {
        // With an interval of 0 the timer fires once control is back in the event loop, so spread
        // measures after the current change is done.
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (grid_) spread(*grid_);
        });
        connect(&grid, &DataGrid::rowsChanged, &timer_, qOverload<>(&QTimer::start));
        grid.view()->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        // Show matters as well as Resize, since spread does nothing while the view is invisible.
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) timer_.start();
        return false;
    }

private:
    QPointer<DataGrid> grid_;
    QTimer timer_;
};
}  // namespace

void spread(DataGrid& grid) {
    QTableView* view = grid.view();
    QHeaderView* h = view->horizontalHeader();
    if (grid.autoFit() || !view->isVisible()) return;
    const int avail = view->viewport()->width();
    struct Need {
        int column;
        int want;
    };
    QList<Need> cut;
    int used = 0;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c)) continue;
        const int width = h->sectionSize(c);
        used += width;
        // Called through the base class because QTableView makes sizeHintForColumn protected. The
        // header's own hint counts too, so a long caption can ask for width.
        const int want = std::min(kMostForOneColumn, std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c), h->sectionSizeHint(c)));
        if (want > width) cut << Need{c, want - width};
    }
    int spare = avail - used;
    if (spare <= 0 || cut.isEmpty()) return;
    // The narrowest needs first, so one long text does not take the width of several short ones.
    std::sort(cut.begin(), cut.end(), [](const Need& a, const Need& b) { return a.want < b.want; });
    for (int i = 0; i < cut.size() && spare > 0; ++i) {
        // Each column may take an equal part of what is left, and what it does not need passes on.
        // With 100 spare and needs of 10, 40 and 200, they get 10, 40 and 50.
        const int share = spare / int(cut.size() - i);
        const int give = std::min(cut[i].want, std::max(share, 1));
        h->resizeSection(cut[i].column, h->sectionSize(cut[i].column) + give);
        spare -= give;
    }
}

void follow(DataGrid& grid) {
    // The property marks a grid that already has a Follower, so repeated calls add no second one.
    // The grid owns the Follower as its parent.
    if (grid.property("gridFitFollows").toBool()) return;
    grid.setProperty("gridFitFollows", true);
    new Follower(grid);
}

}  // namespace GridFit
