/*
 * Joins a table view, a sorting proxy and a footer into one widget. Rows travel from the source
 * model through the proxy to the view, so row numbers taken and returned here are in shown order,
 * and sourceRow() leads back to the model. Settings per column sit in cols_, indexed by the
 * model's column wherever the user has dragged it; order, width and hidden state sit in the header
 * instead. The setters ignore columns that cols_ does not have, so a model with its columns has to
 * be set before they take effect. When the model resets, cols_ is rebuilt by field name.
 */
#include "platform/ui/grid.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/msg.h"
#include "platform/numberformat.h"
#include "platform/ui/grid_p.h"
#include "platform/ui/memtable.h"

using GridDetail::isIntegerType;
using GridDetail::isNumberType;

DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
    view_ = new QTableView(this);
    proxy_ = new GridProxy(this);
    proxy_->setSortRole(Qt::EditRole);
    footer_ = new GridFooter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);
    footer_->hide();

    view_->setItemDelegate(new GridDelegate(this));
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->verticalHeader()->hide();
    QHeaderView* h = view_->horizontalHeader();
    h->setSectionsMovable(true);
    h->setSortIndicatorShown(true);
    h->setSectionsClickable(true);
    h->setDefaultSectionSize(62);
    h->setMinimumSectionSize(20);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* m = columnMenu();
        // exec() returns once the menu is closed. The menu is a child of the grid, so without the
        // deleteLater() each right click would leave one more behind for as long as the grid
        // lives.
        m->exec(view_->horizontalHeader()->mapToGlobal(pos));
        m->deleteLater();
    });
    // The footer is drawn to match the columns above it, so it has to be painted again whenever
    // one is resized or moved or the table scrolls sideways.
    auto repaintFooter = [this] { footer_->update(); };
    connect(h, &QHeaderView::sectionResized, footer_, repaintFooter);
    connect(h, &QHeaderView::sectionMoved, footer_, repaintFooter);
    connect(h, &QHeaderView::geometriesChanged, footer_, repaintFooter);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    view_->setSortingEnabled(true);
    // Section -1 means no sort column: the rows keep the model's order until a column is chosen.
    h->setSortIndicator(-1, Qt::AscendingOrder);

    view_->installEventFilter(this);
    // Fitting follows the viewport, whose size settles only after the grid's own resize.
    view_->viewport()->installEventFilter(this);
}

DataGrid::~DataGrid() {
    // The view still asks for captions while it goes; it goes before the columns it asks about.
    view_->viewport()->removeEventFilter(this);
    // Both filters go before the view does, since eventFilter() uses view_ and could start fitting
    // columns on a view that is half destroyed.
    view_->removeEventFilter(this);
    delete view_;
    view_ = nullptr;
}

void DataGrid::setModel(QAbstractItemModel* model) {
    // Drops the connections made below for the former model, so its changes no longer reach the
    // footer or the listeners of this grid.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = model;
    proxy_->setSourceModel(model);
    // The view has no selection model until it is given a model, so the connection to it further
    // down has to come after this.
    view_->setModel(proxy_);
    if (model) {
        // The proxy connected itself to the model in setSourceModel(), and Qt calls slots in the
        // order they were connected. So the proxy has already taken in a change when rowsChanged()
        // goes out, and listeners read the new rows.
        connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::modelChanged);
        connect(model, &QAbstractItemModel::dataChanged, this, [this] {
            refreshFooter();
            emit rowsChanged();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
            refreshFooter();
            emit rowsChanged();
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            refreshFooter();
            emit rowsChanged();
        });
    }
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentRowChanged(cur.isValid() ? cur.row() : -1); });
    modelChanged();
}

void DataGrid::modelChanged() {
    // Keep the settings of columns whose field is still there; new fields get plain columns.
    QList<Col> old = cols_;
    cols_.clear();
    const int n = source_ ? source_->columnCount() : 0;
    for (int c = 0; c < n; ++c) {
        Col col;
        col.field = source_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        col.caption = col.field;
        // Matching by name lets settings follow a field to another position: "Price" at column 3
        // that comes back as "PRICE" at column 1 keeps its caption, format and footer there. The
        // old entry is copied whole, so the field also keeps its earlier spelling.
        for (const auto& o : old)
            if (o.field.compare(col.field, Qt::CaseInsensitive) == 0) col = o;
        cols_.append(col);
    }
    refreshFooter();
    if (autoFit_) fitColumns();
    emit rowsChanged();
}

void DataGrid::resetColumns() {
    // Emptied first, so that modelChanged() finds no old settings to carry over.
    cols_.clear();
    QHeaderView* h = view_->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        view_->setColumnHidden(c, false);
        // moveSection() takes positions on screen, not model columns. Going upwards, columns
        // before c are already in place and stay there. From the order 2, 0, 1, moving column 0
        // gives 0, 2, 1, and moving column 1 gives 0, 1, 2.
        h->moveSection(h->visualIndex(c), c);
        h->resizeSection(c, h->defaultSectionSize());
    }
    modelChanged();
}

// Null when there is no model or it is of another kind; callers use that to tell the two cases
// apart.
MemTable* DataGrid::memTable() const { return qobject_cast<MemTable*>(source_); }

int DataGrid::columnIndex(const QString& field) const {
    for (int c = 0; c < cols_.size(); ++c)
        if (cols_[c].field.compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QString DataGrid::fieldName(int column) const { return column >= 0 && column < cols_.size() ? cols_[column].field : QString(); }

void DataGrid::setCaption(int column, const QString& caption) {
    if (column < 0 || column >= cols_.size()) return;
    cols_[column].caption = caption;
    // The source model knows nothing of captions, so the proxy has to announce the change for the
    // header to read the title again.
    emit proxy_->headerDataChanged(Qt::Horizontal, column, column);
}
QString DataGrid::caption(int column) const { return column >= 0 && column < cols_.size() ? cols_[column].caption : QString(); }

void DataGrid::setFormat(int column, Format format, int decimals) {
    if (column < 0 || column >= cols_.size()) return;
    cols_[column].format = format;
    cols_[column].decimals = decimals;
    // A format changes only how values are shown, not the values, so painting again is enough and
    // no model signal is sent.
    view_->viewport()->update();
    footer_->update();
}

void DataGrid::setFooter(int column, Footer kind, const QString& text) {
    if (column < 0 || column >= cols_.size()) return;
    cols_[column].footer = kind;
    cols_[column].footerText = text;
    refreshFooter();
}
DataGrid::Footer DataGrid::footerKind(int column) const {
    return column >= 0 && column < cols_.size() ? cols_[column].footer : Footer::None;
}

void DataGrid::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= cols_.size()) return;
    view_->setColumnHidden(column, !visible);
    // Hiding or showing a column changes how many share the width, so the others are fitted again.
    if (autoFit_) fitColumns();
    footer_->update();
}
bool DataGrid::isColumnVisible(int column) const {
    return column >= 0 && column < cols_.size() && !view_->isColumnHidden(column);
}
void DataGrid::setColumnReadOnly(int column, bool readOnly) {
    if (column >= 0 && column < cols_.size()) cols_[column].readOnly = readOnly;
}
void DataGrid::setPickList(int column, const QStringList& items) {
    if (column >= 0 && column < cols_.size()) cols_[column].pickList = items;
}
QStringList DataGrid::pickList(int column) const {
    return column >= 0 && column < cols_.size() ? cols_[column].pickList : QStringList();
}
void DataGrid::setHideDuplicates(int column, bool hide) {
    if (column < 0 || column >= cols_.size()) return;
    cols_[column].hideDuplicates = hide;
    view_->viewport()->update();
}
void DataGrid::setColumnColour(int column, const QColor& colour) {
    if (column < 0 || column >= cols_.size()) return;
    cols_[column].colour = colour;
    view_->viewport()->update();
}
void DataGrid::setSortable(int column, bool sortable) {
    if (column < 0 || column >= cols_.size()) return;
    cols_[column].sortable = sortable;
}
void DataGrid::setColumnWidth(int column, int width) { view_->setColumnWidth(column, width); }
int DataGrid::columnWidth(int column) const { return view_->columnWidth(column); }
void DataGrid::setMinimumColumnWidth(int width) { view_->horizontalHeader()->setMinimumSectionSize(width); }
int DataGrid::visualIndex(int column) const { return view_->horizontalHeader()->visualIndex(column); }
void DataGrid::moveColumn(int column, int toVisual) {
    QHeaderView* h = view_->horizontalHeader();
    h->moveSection(h->visualIndex(column), toVisual);
}

// Read-only grids select whole rows, editable ones single cells. The constructor sets up the
// read-only state by hand, matching the initial value of readOnly_; keep the two in step.
void DataGrid::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    view_->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view_->setSelectionBehavior(readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DataGrid::setAutoFit(bool fit) {
    autoFit_ = fit;
    QHeaderView* h = view_->horizontalHeader();
    if (fit) {
        fitColumns();
    } else {
        h->setSectionResizeMode(QHeaderView::Interactive);
    }
}

void DataGrid::fitColumns() {
    // The shown columns share the viewport's width in proportion to their widths; none goes below
    // the minimum width (when those alone are wider, the grid scrolls).
    if (fitting_ || !autoFit_) return;
    // Resizing sections can make a scroll bar come or go, which resizes the viewport and leads
    // back here through eventFilter(). The flag stops that inner call.
    fitting_ = true;
    QHeaderView* h = view_->horizontalHeader();
    const int avail = view_->viewport()->width();
    const int minWidth = h->minimumSectionSize();
    QList<int> shown;
    for (int c = 0; c < cols_.size(); ++c)
        if (!h->isSectionHidden(c)) shown << c;
    if (!shown.isEmpty() && avail > 0) {
        QList<double> weight;
        // At least 1, so that a column of zero width still gets a share and the sum of weights
        // stays above zero.
        for (int c : shown) weight << std::max(1, h->sectionSize(c));
        QList<bool> atMin(shown.size(), false);
        QList<int> widths(shown.size(), minWidth);
        // Columns that would fall below their minimum keep it; the others share what is left.
        for (bool again = true; again;) {
            // Each pass works out the shares anew, and another follows only if a column was newly
            // held at the minimum, so the loop ends. With 200 pixels, minimum 20 and widths 300,
            // 100 and 10, the first pass gives 146, 48 and 4. The third is held at 20, and the
            // second pass splits the remaining 180 into 135 and 45.
            again = false;
            double freeWeight = 0;
            int freeWidth = avail;
            for (int i = 0; i < shown.size(); ++i) {
                if (atMin[i]) freeWidth -= minWidth;
                else freeWeight += weight[i];
            }
            if (freeWeight <= 0) break;
            for (int i = 0; i < shown.size(); ++i) {
                if (atMin[i]) continue;
                widths[i] = int(weight[i] * std::max(0, freeWidth) / freeWeight);
                if (widths[i] < minWidth) {
                    atMin[i] = again = true;
                    widths[i] = minWidth;
                }
            }
        }
        // Whole pixels: what rounding left over goes to the last column that is not at its minimum.
        int used = 0;
        // Three equal columns in 100 pixels get 33 each, 99 in all; the last one then becomes 34.
        for (int w : widths) used += w;
        for (int i = int(shown.size()) - 1; i >= 0 && used < avail; --i)
            if (!atMin[i]) {
                widths[i] += avail - used;
                break;
            }
        for (int i = 0; i < shown.size(); ++i) h->resizeSection(shown[i], widths[i]);
    }
    fitting_ = false;
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (autoFit_) fitColumns();
}

int DataGrid::rowCount() const { return proxy_->rowCount(); }

// text() gives the value as shown, value() the raw one behind it. A row or column out of range
// makes an invalid index, which yields an empty result.
QString DataGrid::text(int row, int column) const { return proxy_->index(row, column).data(Qt::DisplayRole).toString(); }
QVariant DataGrid::value(int row, int column) const { return proxy_->index(row, column).data(Qt::EditRole); }

int DataGrid::currentRow() const {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : -1;
}
void DataGrid::setCurrentRow(int row) {
    // Keeps the current column, so moving between rows does not jump sideways; column 0 when there
    // is no current cell.
    int col = std::max(0, currentColumn());
    view_->setCurrentIndex(proxy_->index(row, col));
}
int DataGrid::currentColumn() const {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.column() : -1;
}
int DataGrid::sourceRow(int row) const {
    const QModelIndex s = proxy_->mapToSource(proxy_->index(row, 0));
    return s.isValid() ? s.row() : -1;
}

void DataGrid::sortByColumn(int column, Qt::SortOrder order) { view_->sortByColumn(column, order); }
int DataGrid::sortColumn() const { return proxy_->sortColumn(); }

// An explicit format decides by itself; only Auto looks further. An in-memory table answers with
// the field's declared type, even without rows. For other models the first value that is not null
// decides, so a column holding null, null, 12 is numeric by its third row, and one with nothing
// but nulls is not.
bool DataGrid::numericColumn(int column) const {
    if (column < 0 || column >= cols_.size()) return false;
    switch (cols_[column].format) {
    case Format::Money:
    case Format::Number:
    case Format::Integer:
        return true;
    case Format::Auto:
        break;
    default:
        return false;
    }
    if (auto* m = memTable()) return isNumberType(m->field(column).type);
    if (!source_) return false;
    for (int r = 0; r < source_->rowCount(); ++r) {
        const QVariant v = source_->index(r, column).data(Qt::EditRole);
        if (!v.isNull()) return isNumberType(v.typeId());
    }
    return false;
}


QString DataGrid::formatValue(const QVariant& v, Format format, int decimals) {
    if (!v.isValid() || v.isNull()) return {};
    switch (format) {
    case Format::Money:
    case Format::Number: {
        // Whole numbers without decimals must not pass through a double, which is exact only up to
        // 2^53: 9007199254740993 would turn into 9007199254740992.
        if (isIntegerType(v.typeId()) && decimals <= 0) return v.toString();
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Text that does not read as a number is shown unchanged rather than as zero.
        return ok ? NumberFormat::fixed(d, decimals) : v.toString();
    }
    case Format::Integer: {
        // Whole numbers as they are: a 64-bit value keeps every digit.
        if (isIntegerType(v.typeId())) return v.toString();
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? NumberFormat::fixed(d, 0) : v.toString();
    }
    case Format::Date:
        if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        // Dates held as text are cut to ten characters, the length of yyyy-MM-dd, which drops a
        // time that follows.
        return v.toString().left(10);
    case Format::Flag:
        // Both tests are needed for text: "true" gives 0 as an integer but true as a bool. As a
        // bool, text is false only when it is empty, "0" or "false".
        return v.toInt() != 0 || v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case Format::Text:
        return v.toString();
    case Format::Auto:
        break;
    }
    // Only Auto gets this far, the other formats having returned above; here the value's own type
    // picks the form.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberFormat::trimmed(v.toDouble(), 4);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    default:
        return v.toString();
    }
}

bool DataGrid::find(const QString& what) {
    if (what.isEmpty() || rowCount() == 0) return false;
    const int rows = rowCount();
    const int start = currentRow();
    QHeaderView* h = view_->horizontalHeader();
    for (int k = 1; k <= rows; ++k) {
        // Starts below the current row and wraps, reaching the current row last. With 5 rows and
        // row 3 current the order is 4, 0, 1, 2, 3. With no current row start is -1, and adding
        // rows keeps the sum positive, so the search begins at row 0.
        const int r = (start + k + rows) % rows;
        // Cells are tried as they stand on screen, from the left, and hidden columns are skipped
        // because a hit there could not be seen.
        for (int vis = 0; vis < h->count(); ++vis) {
            const int c = h->logicalIndex(vis);
            if (h->isSectionHidden(c)) continue;
            const QString t = proxy_->index(r, c).data(Qt::EditRole).toString();
            // Looks in the raw value as well as the shown text, so a flag stored as 1 is found by
            // either 1 or 是.
            if (t.contains(what, Qt::CaseInsensitive) || text(r, c).contains(what, Qt::CaseInsensitive)) {
                view_->setCurrentIndex(proxy_->index(r, c));
                view_->scrollTo(proxy_->index(r, c));
                return true;
            }
        }
    }
    return false;
}

void DataGrid::findDialog() {
    const auto what = Msg::input(QStringLiteral("查找"), QStringLiteral("查找内容："), lastFind_);
    // An absent or empty answer returns before lastFind_ is touched, so the previous search text
    // is kept for the next time.
    if (!what || what->isEmpty()) return;
    lastFind_ = *what;
    if (!find(*what)) Msg::info(QStringLiteral("没有找到“%1”。").arg(*what));
}

QMenu* DataGrid::columnMenu() {
    auto* menu = new QMenu(this);
    QHeaderView* h = view_->horizontalHeader();
    for (int vis = 0; vis < h->count(); ++vis) {
        const int c = h->logicalIndex(vis);
        QAction* a = menu->addAction(cols_.value(c).caption);
        a->setCheckable(true);
        // Set before toggled is connected; the other way round, building the menu would already
        // call setColumnVisible() for each shown column.
        a->setChecked(!h->isSectionHidden(c));
        a->setData(c);
        connect(a, &QAction::toggled, this, [this, c](bool on) { setColumnVisible(c, on); });
    }
    return menu;
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    // The resize is not swallowed: after fitting, the event still goes on to the viewport.
    if (watched == view_->viewport() && event->type() == QEvent::Resize && autoFit_) fitColumns();
    // Ctrl+F find, Ctrl+C copy, Ctrl+V paste while the table has the focus (not inside a cell editor).
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->matches(QKeySequence::Find)) {
            findDialog();
            return true;
        }
        if (k->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
        // In a read-only grid the paste key is not taken here and goes on to the table like other
        // keys.
        if (k->matches(QKeySequence::Paste) && !readOnly_) {
            pasteFromClipboard();
            return true;
        }
        if (enterMoves_ && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            moveToNextCell();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool DataGrid::leavesTable(const QEvent* e) const {
    if (e->type() != QEvent::FocusOut) return false;
    // By the time the table hears of it, the focus is already on the widget that took it.
    const QWidget* to = QApplication::focusWidget();
    // No focus widget at all, as when another application takes the focus, also counts as leaving.
    return !(to && view_->isAncestorOf(to));
}

void DataGrid::moveToNextCell() {
    const QModelIndex at = view_->currentIndex();
    QAbstractItemModel* m = view_->model();
    if (!m || m->rowCount() == 0) return;
    auto* header = view_->horizontalHeader();
    int row = at.isValid() ? at.row() : 0;
    // -1 stands before the first position, so the first step lands on position 0 of row 0 when
    // there is no current cell.
    int visual = at.isValid() ? header->visualIndex(at.column()) : -1;
    // Twice the column count covers the rest of this row and the whole next one, enough to meet a
    // visible column if there is one; with all columns hidden the loop still ends.
    for (int step = 0; step < header->count() * 2; ++step) {
        if (++visual >= header->count()) {
            visual = 0;
            if (row + 1 >= m->rowCount()) return;  // the last cell stays current
            ++row;
        }
        const int column = header->logicalIndex(visual);
        if (!view_->isColumnHidden(column)) {
            view_->setCurrentIndex(m->index(row, column));
            return;
        }
    }
}
