#pragma once
// Small pieces the stock-operation windows share: drop-downs, the numbering user, showing a window
// restored, the report templates of a folder.
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <functional>

#include "common/docnumber.h"
#include "platform/ui/listbox.h"

class DataGrid;
class MemTable;
struct MainState;
class QComboBox;
class QMenu;
class QWidget;

namespace StockOpsUi {
// An editable drop-down that takes no typed entry into its list.
QComboBox* listBox(QWidget* parent, const QString& objectName);
using ListBox::fill;
// 下拉值 of one 类别 of 属性设置表, in table order; empty when the list cannot be read.
QStringList pickList(const QString& category);
DocNumberUser numberUser();
void showRestored(QWidget* w);
QString user();
bool hasRight(int n);
// The ".fr3" files of data/<folder>/, names only, sorted.
QStringList templates(const QString& folder);
// The template box: the folder's templates, showing the configured one (or the shipped one).
void fillTemplates(QComboBox* box, const QString& folder, const QString& configured, const QString& shipped);
// 打印 (the printer dialog first when OptAskPrinter is on) or 预览 of a document's lines through
// the template chosen in the box; a template that cannot be found prints nothing.
void printDocument(QWidget* owner, const QString& folder, const QComboBox* templateBox, MemTable* lines,
                   std::function<QVariant(const QString&)> values, bool preview);
// Ends the grid's edit so that the line being edited is posted.
void postEditing(const DataGrid& grid);
// Each showing: the saved layout of the grid's section, then what the options hide (the hint, the
// colour and size columns, the batch column) whatever the layout shows.
void restoreGrid(DataGrid& grid, const QString& section, const MainState& s);
// The grid's right-click menu.
void popupOnGrid(DataGrid& grid, QMenu* menu);
// Drops the window's reservation when the program ends with the window open.
void releaseOnQuit(QWidget* window, const QString& table, const QString& marker);

// The line a scanned code added or raised, and its quantity before the scan: the barcode entry's
// second input (the quantity) goes there.
struct ScannedLine {
    int row = -1;
    double before = 0;
};
// Runs pick (the chooser adding its row) and finds the line it added or whose quantity field it raised.
ScannedLine scannedLine(MemTable& lines, const QString& qtyField, const std::function<void()>& pick);
// The quantity typed after a scan, on that line: its quantity before the scan plus qty, posted.
void applyScannedQuantity(MemTable& lines, const QString& qtyField, const ScannedLine& at, double qty);

// A tool button inserted before `before` in the tool bar, running `action`.
QToolButton* toolBefore(QToolBar* bar, QAction* before, QWidget* owner, const char* caption, std::function<void()> action);

// A tool button of the window's toolbar running one of its commands.
template <class W>
QToolButton* tool(QToolBar* bar, W* owner, const char* caption, void (W::*command)()) {
    auto* b = new QToolButton(owner);
    b->setText(QString::fromUtf8(caption));
    bar->addWidget(b);
    QObject::connect(b, &QToolButton::clicked, owner, command);
    return b;
}
}  // namespace StockOpsUi
