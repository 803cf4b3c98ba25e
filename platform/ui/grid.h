#pragma once
// The data grid of every list and document window: a table over any Qt model with a footer row
// (sum, average, count), local sort by a title click, find (Ctrl+F), a column chooser, read-only
// or in-place editing with pick-list columns, the column layout saved per section in
// data/dbgirdset.ini, print preview and print.
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QColor>
#include <QWidget>
#include <functional>

class QAbstractItemModel;
class QMenu;
class QMimeData;
class QPrinter;
class QTableView;
class QHeaderView;
class MemTable;
class GridProxy;
class GridFooter;

// What an exporter or printer needs of a grid: its visible columns in their order, all rows.
struct GridContents {
    struct Column {
        QString title;
        bool numeric = false;
        int decimals = -1;  // -1: as the value comes
        int width = 62;     // on screen, pixels
    };
    QList<Column> columns;
    QList<QVariantList> values;  // raw values: numbers stay numbers
    QList<QStringList> texts;    // as the grid shows them
    bool hasFooter = false;
    QVariantList footerValues;   // number for a sum/average/count, text otherwise
    QStringList footerTexts;
};

class DataGrid : public QWidget {
    Q_OBJECT
public:
    enum class Format { Auto, Text, Money, Number, Integer, Date, Flag };
    enum class Footer { None, Sum, Avg, Count, Text };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Columns follow the model's columns; their field names are the model's horizontal header texts.
    void setModel(QAbstractItemModel* model);
    // Forgets the settings of every column (captions, formats, footers, hidden columns, widths).
    void resetColumns();
    QAbstractItemModel* model() const { return source_; }
    MemTable* memTable() const;
    QTableView* view() const { return view_; }

    int columnCount() const { return int(cols_.size()); }
    int columnIndex(const QString& field) const;  // any case; -1 when none
    QString fieldName(int column) const;

    void setCaption(int column, const QString& caption);
    QString caption(int column) const;
    void setFormat(int column, Format format, int decimals = 2);
    void setFooter(int column, Footer kind, const QString& text = {});
    Footer footerKind(int column) const;
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnReadOnly(int column, bool readOnly);
    void setPickList(int column, const QStringList& items);
    QStringList pickList(int column) const;
    // A value equal to the one in the row above is not drawn.
    void setHideDuplicates(int column, bool hide);
    // The column's text colour (the columns staff may edit are drawn in blue).
    void setColumnColour(int column, const QColor& colour);
    // A click on the title of a column that is not sortable changes nothing.
    void setSortable(int column, bool sortable);
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void setMinimumColumnWidth(int width);
    // Column positions on screen (the user may drag titles).
    int visualIndex(int column) const;
    void moveColumn(int column, int toVisual);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // Enter on the table moves to the next visible cell (the first of the next row after the last).
    void setEnterMovesToNextCell(bool on) { enterMoves_ = on; }
    // True for a focus-out of the table (an event seen by a filter on view()) whose focus goes
    // outside it: a cell editor taking the focus to edit a cell is not leaving the table.
    bool leavesTable(const QEvent* e) const;
    // Columns share the visible width (no horizontal scrolling).
    void setAutoFit(bool fit);
    bool autoFit() const { return autoFit_; }

    int rowCount() const;
    // Rows are counted in the order shown (after a sort).
    QString text(int row, int column) const;
    QVariant value(int row, int column) const;
    int currentRow() const;  // shown order, -1 when none
    void setCurrentRow(int row);
    int currentColumn() const;
    int sourceRow(int row) const;  // the model's row of a shown row

    void sortByColumn(int column, Qt::SortOrder order);
    int sortColumn() const;

    QVariant footerValue(int column) const;
    QString footerText(int column) const;
    void refreshFooter();

    // Finds the next cell (after the current row, wrapping) whose text contains `what`, any case.
    bool find(const QString& what);
    void findDialog();  // Ctrl+F
    // The column chooser: one checkable entry per column.
    QMenu* columnMenu();

    // Layout in data/dbgirdset.ini, one section per grid; section names compared without case.
    bool saveLayout(const QString& section) const;
    bool restoreLayout(const QString& section);
    static QString layoutFile();

    GridContents contents() const;

    struct PrintOptions {
        QString title;
        QFont titleFont;  // default 黑体 14
        QString pageFooter = QStringLiteral("第 &[Page] 页  共 &[Pages] 页          &[date]");
        bool fitToWidth = true;
        PrintOptions();
    };
    // Paints all pages; returns the page count.
    int render(QPrinter& printer, const PrintOptions& options) const;
    void printPreview(const PrintOptions& options);
    // With a dialog only when asked; false when cancelled or the printer fails.
    bool print(const PrintOptions& options, bool askPrinter);
    // Tests stand in for the preview window (which would wait for the user).
    static void setPreviewHook(std::function<void(DataGrid&, const PrintOptions&)> hook);

    // Pastes tab-separated clipboard rows into an in-memory table from the current cell.
    bool pasteFromClipboard();
    bool pasteText(const QString& text);
    // The clipboard's text as a spreadsheet put it there: the declared charset first, then (on
    // Windows) the system's Unicode text, then plain bytes decided for the whole block, then Qt's
    // own text; control characters (a NUL after or inside the text) are dropped.
    static QString clipboardText(const QMimeData* mime);
    void copySelection() const;

    static QString formatValue(const QVariant& v, Format format, int decimals);

signals:
    void currentRowChanged(int row);
    void rowsChanged();  // rows loaded, added, removed or edited

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void moveToNextCell();
    friend class GridProxy;
    friend class GridFooter;
    friend class GridDelegate;
    struct Col {
        QString field;
        QString caption;
        Format format = Format::Auto;
        int decimals = 2;
        Footer footer = Footer::None;
        QString footerText;
        bool readOnly = false;
        QStringList pickList;
        bool hideDuplicates = false;
        bool sortable = true;
        QColor colour;  // text colour; invalid: the style's
    };
    bool numericColumn(int column) const;
    void fitColumns();
    void modelChanged();

    QTableView* view_ = nullptr;
    GridProxy* proxy_ = nullptr;
    GridFooter* footer_ = nullptr;
    QAbstractItemModel* source_ = nullptr;
    QList<Col> cols_;
    QVariantList footerValues_;
    QString lastFind_;
    bool readOnly_ = true;
    bool autoFit_ = false;
    bool enterMoves_ = false;
    bool fitting_ = false;
};
