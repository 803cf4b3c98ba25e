#include "platform/ui/grid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/numberformat.h"
#include "platform/ui/memtable.h"
#include "platform/msg.h"

namespace {

std::function<void(DataGrid&, const DataGrid::PrintOptions&)>& previewHook() {
    static std::function<void(DataGrid&, const DataGrid::PrintOptions&)> hook;
    return hook;
}

bool isNumberType(int t) {
    return t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong ||
           t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Short || t == QMetaType::UShort;
}

bool isIntegerType(int t) {
    return t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong ||
           t == QMetaType::Short || t == QMetaType::UShort;
}

}  // namespace

// Sorts the loaded rows, shows the grid's captions and formats the values.
class GridProxy : public QSortFilterProxyModel {
public:
    explicit GridProxy(DataGrid* grid) : QSortFilterProxyModel(grid), grid_(grid) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < grid_->cols_.size())
            return grid_->cols_[section].caption;
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int c = index.column();
        if (role == Qt::DisplayRole && c < grid_->cols_.size()) {
            const auto& col = grid_->cols_[c];
            const QVariant v = QSortFilterProxyModel::data(index, Qt::EditRole);
            if (col.hideDuplicates && index.row() > 0) {
                const QVariant above = QSortFilterProxyModel::data(this->index(index.row() - 1, c), Qt::EditRole);
                if (above == v) return QString();
            }
            return DataGrid::formatValue(v, col.format, col.decimals);
        }
        if (role == Qt::TextAlignmentRole && c < grid_->cols_.size() && grid_->numericColumn(c))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QSortFilterProxyModel::data(index, role);
    }

    void sort(int column, Qt::SortOrder order) override {
        if (column >= 0 && column < grid_->cols_.size() && !grid_->cols_[column].sortable) {
            // Keep the indicator on the column the rows are really sorted by.
            QHeaderView* h = grid_->view_->horizontalHeader();
            const QSignalBlocker block(h);
            h->setSortIndicator(sortColumn(), sortOrder());
            return;
        }
        QSortFilterProxyModel::sort(column, order);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
        if (grid_->readOnly_ || (index.column() < grid_->cols_.size() && grid_->cols_[index.column()].readOnly))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

protected:
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override {
        const QVariant va = sourceModel()->data(a, Qt::EditRole);
        const QVariant vb = sourceModel()->data(b, Qt::EditRole);
        if (va.isNull() || vb.isNull()) return va.isNull() && !vb.isNull();
        if (isNumberType(va.typeId()) && isNumberType(vb.typeId())) return va.toDouble() < vb.toDouble();
        // Code page 936 byte order puts Chinese texts in pinyin order.
        return Gbk::encode(va.toString()) < Gbk::encode(vb.toString());
    }

private:
    DataGrid* grid_;
};

// Pick-list columns edit through a drop-down.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int c = index.column();
        if (c < grid_->cols_.size() && !grid_->cols_[c].pickList.isEmpty()) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->addItems(grid_->cols_[c].pickList);
            return box;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    DataGrid* grid_;
};

// The footer row, drawn under the columns it belongs to.
class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) { setAutoFillBackground(true); }
    QSize sizeHint() const override { return {100, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QHeaderView* h = grid_->view_->horizontalHeader();
        // The viewport is no ancestor of the footer: map both through the grid they share.
        const int offset = grid_->view_->viewport()->mapTo(grid_, QPoint(0, 0)).x() - mapTo(grid_, QPoint(0, 0)).x();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::WindowText));
        for (int c = 0; c < grid_->cols_.size(); ++c) {
            if (h->isSectionHidden(c)) continue;
            const QString t = grid_->footerText(c);
            if (t.isEmpty()) continue;
            const QRect r(offset + h->sectionViewportPosition(c) + 3, 0, h->sectionSize(c) - 6, height());
            p.drawText(r, (grid_->numericColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, t);
        }
    }

private:
    DataGrid* grid_;
};

// Chinese fonts by their usual names first, then the CJK fonts a Linux system has (simplified forms).
static QFont chineseFont(const QString& family, double points, bool bold = false) {
    QFont f;
    f.setFamilies({family, QStringLiteral("SimHei"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

DataGrid::PrintOptions::PrintOptions() : titleFont(chineseFont(QStringLiteral("黑体"), 14)) {}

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
        m->exec(view_->horizontalHeader()->mapToGlobal(pos));
        m->deleteLater();
    });
    auto repaintFooter = [this] { footer_->update(); };
    connect(h, &QHeaderView::sectionResized, footer_, repaintFooter);
    connect(h, &QHeaderView::sectionMoved, footer_, repaintFooter);
    connect(h, &QHeaderView::geometriesChanged, footer_, repaintFooter);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    view_->setSortingEnabled(true);
    h->setSortIndicator(-1, Qt::AscendingOrder);

    view_->installEventFilter(this);
    // Fitting follows the viewport, whose size settles only after the grid's own resize.
    view_->viewport()->installEventFilter(this);
}

DataGrid::~DataGrid() {
    // The view still asks for captions while it goes; it goes before the columns it asks about.
    view_->viewport()->removeEventFilter(this);
    view_->removeEventFilter(this);
    delete view_;
    view_ = nullptr;
}

void DataGrid::setModel(QAbstractItemModel* model) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = model;
    proxy_->setSourceModel(model);
    view_->setModel(proxy_);
    if (model) {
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
        for (const auto& o : old)
            if (o.field.compare(col.field, Qt::CaseInsensitive) == 0) col = o;
        cols_.append(col);
    }
    refreshFooter();
    if (autoFit_) fitColumns();
    emit rowsChanged();
}

void DataGrid::resetColumns() {
    cols_.clear();
    QHeaderView* h = view_->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        view_->setColumnHidden(c, false);
        h->moveSection(h->visualIndex(c), c);
        h->resizeSection(c, h->defaultSectionSize());
    }
    modelChanged();
}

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
    emit proxy_->headerDataChanged(Qt::Horizontal, column, column);
}
QString DataGrid::caption(int column) const { return column >= 0 && column < cols_.size() ? cols_[column].caption : QString(); }

void DataGrid::setFormat(int column, Format format, int decimals) {
    if (column < 0 || column >= cols_.size()) return;
    cols_[column].format = format;
    cols_[column].decimals = decimals;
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
    fitting_ = true;
    QHeaderView* h = view_->horizontalHeader();
    const int avail = view_->viewport()->width();
    const int minWidth = h->minimumSectionSize();
    QList<int> shown;
    for (int c = 0; c < cols_.size(); ++c)
        if (!h->isSectionHidden(c)) shown << c;
    if (!shown.isEmpty() && avail > 0) {
        QList<double> weight;
        for (int c : shown) weight << std::max(1, h->sectionSize(c));
        QList<bool> atMin(shown.size(), false);
        QList<int> widths(shown.size(), minWidth);
        // Columns that would fall below their minimum keep it; the others share what is left.
        for (bool again = true; again;) {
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

QString DataGrid::text(int row, int column) const { return proxy_->index(row, column).data(Qt::DisplayRole).toString(); }
QVariant DataGrid::value(int row, int column) const { return proxy_->index(row, column).data(Qt::EditRole); }

int DataGrid::currentRow() const {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : -1;
}
void DataGrid::setCurrentRow(int row) {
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

void DataGrid::refreshFooter() {
    footerValues_.clear();
    bool any = false;
    const int rows = source_ ? source_->rowCount() : 0;
    for (int c = 0; c < cols_.size(); ++c) {
        const Col& col = cols_[c];
        QVariant v;
        switch (col.footer) {
        case Footer::None:
            break;
        case Footer::Text:
            v = col.footerText;
            break;
        case Footer::Count:
            v = rows;
            break;
        case Footer::Sum:
        case Footer::Avg: {
            double sum = 0;
            int n = 0;
            for (int r = 0; r < rows; ++r) {
                const QVariant x = source_->index(r, c).data(Qt::EditRole);
                if (x.isNull()) continue;
                bool ok = false;
                const double d = x.toDouble(&ok);
                if (!ok) continue;
                sum += d;
                ++n;
            }
            if (col.footer == Footer::Sum)
                v = NumberFormat::round(sum, 4);
            else if (n > 0)
                v = NumberFormat::round(sum / n, 4);
            break;
        }
        }
        if (col.footer != Footer::None) any = true;
        footerValues_.append(v);
    }
    footer_->setVisible(any);
    footer_->update();
}

QVariant DataGrid::footerValue(int column) const {
    return column >= 0 && column < footerValues_.size() ? footerValues_[column] : QVariant();
}

QString DataGrid::footerText(int column) const {
    const QVariant v = footerValue(column);
    if (v.isNull()) return {};
    const Col& col = cols_[column];
    if (col.footer == Footer::Text) return v.toString();
    if (col.footer == Footer::Count) return v.toString();
    Format f = col.format;
    if (f == Format::Date || f == Format::Flag || f == Format::Text) f = Format::Auto;
    return formatValue(v, f, col.decimals);
}

QString DataGrid::formatValue(const QVariant& v, Format format, int decimals) {
    if (!v.isValid() || v.isNull()) return {};
    switch (format) {
    case Format::Money:
    case Format::Number: {
        if (isIntegerType(v.typeId()) && decimals <= 0) return v.toString();
        bool ok = false;
        const double d = v.toDouble(&ok);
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
        return v.toString().left(10);
    case Format::Flag:
        return v.toInt() != 0 || v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case Format::Text:
        return v.toString();
    case Format::Auto:
        break;
    }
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
        const int r = (start + k + rows) % rows;
        for (int vis = 0; vis < h->count(); ++vis) {
            const int c = h->logicalIndex(vis);
            if (h->isSectionHidden(c)) continue;
            const QString t = proxy_->index(r, c).data(Qt::EditRole).toString();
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
        a->setChecked(!h->isSectionHidden(c));
        a->setData(c);
        connect(a, &QAction::toggled, this, [this, c](bool on) { setColumnVisible(c, on); });
    }
    return menu;
}

// ---- layout file -------------------------------------------------------------------------------

QString DataGrid::layoutFile() { return dataDir() + QStringLiteral("/dbgirdset.ini"); }

namespace {

// Lines of the file split into [section] blocks; `begin`/`end` of the wanted section, -1 when absent.
void findSection(const QStringList& lines, const QString& section, int* begin, int* end) {
    *begin = *end = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (!(t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))) continue;
        if (*begin >= 0) {
            *end = i;
            return;
        }
        if (t.mid(1, t.size() - 2).trimmed().compare(section.trimmed(), Qt::CaseInsensitive) == 0) *begin = i;
    }
    if (*begin >= 0) *end = int(lines.size());
}

}  // namespace

bool DataGrid::saveLayout(const QString& section) const {
    QStringList lines;
    if (QFileInfo::exists(layoutFile())) lines = Gbk::readLines(layoutFile());
    QStringList block;
    block << QStringLiteral("[%1]").arg(section.trimmed());
    QHeaderView* h = view_->horizontalHeader();
    block << QStringLiteral("Count=%1").arg(h->count());
    for (int vis = 0; vis < h->count(); ++vis) {
        const int c = h->logicalIndex(vis);
        // width, visible, field; the field goes last so any name reads back whole
        block << QStringLiteral("C%1=%2,%3,%4")
                     .arg(vis)
                     .arg(h->sectionSize(c) > 0 ? h->sectionSize(c) : h->defaultSectionSize())
                     .arg(h->isSectionHidden(c) ? 0 : 1)
                     .arg(cols_[c].field);
    }
    int b, e;
    findSection(lines, section, &b, &e);
    if (b >= 0) {
        lines.erase(lines.begin() + b, lines.begin() + e);
        for (int i = 0; i < block.size(); ++i) lines.insert(b + i, block[i]);
    } else {
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
        lines << block;
    }
    QDir().mkpath(QFileInfo(layoutFile()).absolutePath());
    return Gbk::writeLines(layoutFile(), lines);
}

bool DataGrid::restoreLayout(const QString& section) {
    if (!QFileInfo::exists(layoutFile())) return false;
    const QStringList lines = Gbk::readLines(layoutFile());
    int b, e;
    findSection(lines, section, &b, &e);
    if (b < 0) return false;
    struct Entry {
        int vis;
        int width;
        bool visible;
        QString field;
    };
    QList<Entry> entries;
    for (int i = b + 1; i < e; ++i) {
        const QString l = lines[i];
        if (!l.startsWith(QLatin1Char('C')) || l.startsWith(QStringLiteral("Count"))) continue;
        const int eq = int(l.indexOf(QLatin1Char('=')));
        if (eq < 0) continue;
        bool okVis = false;
        const int vis = l.mid(1, eq - 1).toInt(&okVis);
        const QString rest = l.mid(eq + 1);
        const int c1 = int(rest.indexOf(QLatin1Char(',')));
        const int c2 = c1 < 0 ? -1 : int(rest.indexOf(QLatin1Char(','), c1 + 1));
        if (!okVis || c2 < 0) continue;
        bool okW = false;
        const int width = rest.left(c1).toInt(&okW);
        if (!okW) continue;
        entries.append({vis, width, rest.mid(c1 + 1, c2 - c1 - 1).trimmed() != QStringLiteral("0"), rest.mid(c2 + 1)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.vis < b.vis; });
    QHeaderView* h = view_->horizontalHeader();
    int target = 0;
    for (const auto& en : entries) {
        const int c = columnIndex(en.field);
        if (c < 0) continue;  // a field the grid no longer has
        h->moveSection(h->visualIndex(c), target++);
        view_->setColumnHidden(c, !en.visible);
        if (en.width > 0) h->resizeSection(c, std::max(en.width, h->minimumSectionSize()));
    }
    if (autoFit_) fitColumns();
    footer_->update();
    return true;
}

// ---- contents, print -----------------------------------------------------------------------

GridContents DataGrid::contents() const {
    GridContents gc;
    QHeaderView* h = view_->horizontalHeader();
    QList<int> cols;
    for (int vis = 0; vis < h->count(); ++vis) {
        const int c = h->logicalIndex(vis);
        if (h->isSectionHidden(c)) continue;
        cols << c;
        GridContents::Column col;
        col.title = cols_[c].caption;
        col.numeric = numericColumn(c);
        const Format f = cols_[c].format;
        col.decimals = (f == Format::Money || f == Format::Number) ? cols_[c].decimals : f == Format::Integer ? 0 : -1;
        col.width = h->sectionSize(c);
        gc.columns << col;
    }
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        QVariantList vals;
        QStringList texts;
        for (int c : cols) {
            const QVariant v = value(r, c);
            texts << formatValue(v, cols_[c].format, cols_[c].decimals);
            vals << v;
        }
        gc.values << vals;
        gc.texts << texts;
    }
    for (int c : cols) {
        if (cols_[c].footer != Footer::None) gc.hasFooter = true;
        gc.footerValues << footerValue(c);
        gc.footerTexts << footerText(c);
    }
    return gc;
}

int DataGrid::render(QPrinter& printer, const PrintOptions& o) const {
    const GridContents gc = contents();
    QPainter p;
    if (!p.begin(&printer)) return 0;
    const QRect area(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const double scale = printer.resolution() / 96.0;
    const int pad = int(3 * scale);

    // Column widths from the screen, fitted to the page width.
    QList<int> widths;
    double total = 0;
    for (const auto& c : gc.columns) total += std::max(20, c.width) * scale;
    for (const auto& c : gc.columns) {
        double w = std::max(20, c.width) * scale;
        if (o.fitToWidth && total > 0) w = w * area.width() / total;
        widths << int(w);
    }
    const QFont cellFont = chineseFont(QStringLiteral("宋体"), 9);
    const QFont boldFont = chineseFont(QStringLiteral("宋体"), 9, true);

    auto rowHeight = [&](const QStringList& texts, const QFont& f) {
        p.setFont(f);
        int hgt = p.fontMetrics().height();
        for (int i = 0; i < texts.size() && i < widths.size(); ++i) {
            const QRect br = p.boundingRect(QRect(0, 0, std::max(1, widths[i] - 2 * pad), 100000),
                                            Qt::TextWordWrap | Qt::AlignLeft, texts[i]);
            hgt = std::max(hgt, br.height());
        }
        return hgt + 2 * pad;
    };

    p.setFont(o.titleFont);
    const int titleH = o.title.isEmpty() ? 0 : p.fontMetrics().height() * 2;
    p.setFont(cellFont);
    const int footH = p.fontMetrics().height() * 2;
    QStringList titles;
    for (const auto& c : gc.columns) titles << c.title;
    const int headH = rowHeight(titles, boldFont);
    const int bodyTop = titleH + headH;
    const int bodyBottom = area.height() - footH;

    // Pages as runs of rows; the footer row goes after the last one.
    QList<int> heights;
    for (const auto& t : gc.texts) heights << rowHeight(t, cellFont);
    const int footerRowH = gc.hasFooter ? rowHeight(gc.footerTexts, boldFont) : 0;
    QList<QPair<int, int>> pages;  // first row, row count
    int first = 0, y = bodyTop;
    for (int r = 0; r < heights.size(); ++r) {
        if (y + heights[r] > bodyBottom && r > first) {
            pages.append({first, r - first});
            first = r;
            y = bodyTop;
        }
        y += heights[r];
    }
    if (gc.hasFooter && y + footerRowH > bodyBottom && heights.size() > first) {
        pages.append({first, int(heights.size()) - first});
        first = int(heights.size());
        y = bodyTop;
    }
    pages.append({first, int(heights.size()) - first});

    auto drawRow = [&](int top, int h, const QStringList& texts, const QFont& f, bool header) {
        p.setFont(f);
        int x = 0;
        for (int i = 0; i < widths.size(); ++i) {
            const QRect cell(x, top, widths[i], h);
            p.drawRect(cell);
            const bool right = !header && gc.columns[i].numeric;
            p.drawText(cell.adjusted(pad, pad, -pad, -pad),
                       Qt::TextWordWrap | Qt::AlignVCenter | (header ? Qt::AlignHCenter : right ? Qt::AlignRight : Qt::AlignLeft),
                       texts.value(i));
            x += widths[i];
        }
    };

    const int pageCount = int(pages.size());
    for (int pg = 0; pg < pageCount; ++pg) {
        if (pg > 0) printer.newPage();
        p.setPen(QPen(Qt::black, std::max(1.0, scale / 2)));
        if (!o.title.isEmpty()) {
            p.setFont(o.titleFont);
            p.drawText(QRect(0, 0, area.width(), titleH), Qt::AlignCenter, o.title);
        }
        drawRow(titleH, headH, titles, boldFont, true);
        int top = bodyTop;
        for (int r = pages[pg].first; r < pages[pg].first + pages[pg].second; ++r) {
            drawRow(top, heights[r], gc.texts[r], cellFont, false);
            top += heights[r];
        }
        if (pg == pageCount - 1 && gc.hasFooter) drawRow(top, footerRowH, gc.footerTexts, boldFont, false);
        QString foot = o.pageFooter;
        foot.replace(QStringLiteral("&[Page]"), QString::number(pg + 1));
        foot.replace(QStringLiteral("&[Pages]"), QString::number(pageCount));
        foot.replace(QStringLiteral("&[date]"), Clock::todayText());
        p.setFont(cellFont);
        p.drawText(QRect(0, bodyBottom, area.width(), footH), Qt::AlignCenter, foot);
    }
    p.end();
    return pageCount;
}

void DataGrid::setPreviewHook(std::function<void(DataGrid&, const PrintOptions&)> hook) { previewHook() = std::move(hook); }

void DataGrid::printPreview(const PrintOptions& options) {
    if (previewHook()) {
        previewHook()(*this, options);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dlg(&printer, window());
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this, &options](QPrinter* pr) { render(*pr, options); });
    dlg.exec();
}

bool DataGrid::print(const PrintOptions& options, bool askPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    if (askPrinter) {
        const auto name = Msg::choosePrinter();
        if (!name) return false;
        if (!name->isEmpty()) printer.setPrinterName(*name);
    }
    return render(printer, options) > 0;
}

// ---- clipboard ---------------------------------------------------------------------------------

QString DataGrid::clipboardText(const QMimeData* mime) {
    if (!mime) return {};
    // A charset the source program declared comes first.
    for (const QString& f : mime->formats()) {
        const qsizetype at = f.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
        if (!f.startsWith(QStringLiteral("text/plain"), Qt::CaseInsensitive) || at < 0) continue;
        QString cs = f.mid(at + 8);
        cs = cs.left(cs.indexOf(QLatin1Char(';')) < 0 ? cs.size() : cs.indexOf(QLatin1Char(';'))).remove(QLatin1Char('"'));
        const QString text = MemTable::decodeClipboard(mime->data(f), cs);
        if (!text.isEmpty()) return text;
    }
    // Plain bytes without a charset: decided for the whole block.
    if (mime->hasFormat(QStringLiteral("text/plain"))) {
        const QString text = MemTable::decodeClipboard(mime->data(QStringLiteral("text/plain")));
        if (!text.isEmpty()) return text;
    }
    // Qt's own text (the system's Unicode clipboard).
    QString text = mime->text();
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

bool DataGrid::pasteFromClipboard() { return pasteText(clipboardText(QApplication::clipboard()->mimeData())); }

bool DataGrid::pasteText(const QString& text) {
    MemTable* m = memTable();
    if (readOnly_ || !m || m->isReadOnly()) {
        Msg::warn(QStringLiteral("只读状态无法粘贴。"));
        return false;
    }
    // The cells fill the shown columns from the focused one to the right.
    QHeaderView* h = view_->horizontalHeader();
    const int cur = std::max(0, currentColumn());
    QStringList fields, captions;
    for (int vis = h->visualIndex(cur); vis < h->count(); ++vis) {
        const int c = h->logicalIndex(vis);
        if (h->isSectionHidden(c)) continue;
        fields << cols_[c].field;
        captions << cols_[c].caption;
    }
    const int row = currentRow();
    const int start = row < 0 ? m->count() : sourceRow(row);
    // Pasted rows go below the cursor in the table's own order; a sort would hide where they land.
    if (sortColumn() >= 0) {
        view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        proxy_->sort(-1, Qt::AscendingOrder);
    }
    const auto res = m->pasteText(text, start, fields, captions);
    if (!res.ok) {
        Msg::warn(res.error);
        return false;
    }
    return true;
}

void DataGrid::copySelection() const {
    const QModelIndexList sel = view_->selectionModel() ? view_->selectionModel()->selectedIndexes() : QModelIndexList();
    if (sel.isEmpty()) return;
    QMap<int, QMap<int, QString>> cells;
    QHeaderView* h = view_->horizontalHeader();
    for (const auto& i : sel)
        if (!h->isSectionHidden(i.column())) cells[i.row()][h->visualIndex(i.column())] = i.data(Qt::DisplayRole).toString();
    QStringList lines;
    for (const auto& row : cells) lines << QStringList(row.values()).join(QLatin1Char('\t'));
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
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
        if (k->matches(QKeySequence::Paste) && !readOnly_) {
            pasteFromClipboard();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
