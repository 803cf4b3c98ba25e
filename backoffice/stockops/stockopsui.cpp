/*
 * Shared helpers for the stock-operation windows: they build drop-downs and tool buttons, load and
 * print report templates, apply grid options and follow a scanned line. The user name, the rights
 * and the numbering user are read from the main form's state at each call, not kept here. A
 * template name goes from templates() through fillTemplates() into the box, and printDocument()
 * takes it back from there. scannedLine() has to run the pick itself, since it compares quantities
 * before and after, and its result is then handed to applyScannedQuantity().
 */
#include "backoffice/stockops/stockopsui.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QTableView>
#include <QFileInfo>
#include <QWidget>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/ui/listbox.h"
#include "platform/ui/windowfit.h"
#include "common/listvalues.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"

namespace StockOpsUi {

QComboBox* listBox(QWidget* parent, const QString& objectName) {
    auto* b = ListBox::create(parent);
    b->setObjectName(objectName);
    return b;
}

QStringList pickList(const QString& category) {
    try {
        return ListValues::texts(Db::main(), category);
    } catch (const DbError&) {
        // Only a DbError ends in an empty list; other exceptions pass on to the caller.
        return {};
    }
}

DocNumberUser numberUser() { return Form1().state().numberUser(); }

void showRestored(QWidget* w) { WindowFit::showRestored(w); }

QString user() { return Form1().state().CurrentUser; }

bool hasRight(int n) { return Form1().state().hasRight(n); }

QStringList templates(const QString& folder) {
    QStringList out;
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + folder + QLatin1Char('/'), QStringLiteral(".fr3")))
        out << QFileInfo(f).fileName();
    out.sort();
    return out;
}

QToolButton* toolBefore(QToolBar* bar, QAction* before, QWidget* owner, const char* caption, std::function<void()> action) {
    auto* b = new QToolButton(owner);
    b->setText(QString::fromUtf8(caption));
    bar->insertWidget(before, b);
    // With owner as the context object the connection ends when owner is destroyed, so the action
    // may use owner's members.
    QObject::connect(b, &QToolButton::clicked, owner, std::move(action));
    return b;
}

void fillTemplates(QComboBox* box, const QString& folder, const QString& configured, const QString& shipped) {
    fill(box, templates(folder), configured.isEmpty() ? shipped : configured);
}

void printDocument(QWidget* owner, const QString& folder, const QComboBox* templateBox, MemTable* lines,
                   std::function<QVariant(const QString&)> values, bool preview) {
    Report::Document doc = Report::Document::open(folder, templateBox->currentText().trimmed());
    doc.setModel(lines);
    doc.setVariables(std::move(values));
    if (preview) {
        doc.preview(owner);
        return;
    }
    Report::PrintOptions o;
    o.askPrinter = Form1().state().opt.OptAskPrinter;
    doc.print(o);
}

void postEditing(const DataGrid& grid) {
    // Losing the focus is what ends a cell editor. isAncestorOf() is false for the view itself, so
    // a grid that has the focus without an open editor keeps it.
    if (QWidget* f = QApplication::focusWidget(); f && grid.view()->isAncestorOf(f)) f->clearFocus();
}

void restoreGrid(DataGrid& grid, const QString& section, const MainState& s) {
    if (s.opt.OptNoGridHints) grid.setToolTip({});
    // The layout comes first: restored after the hiding below, it could show those columns again.
    grid.restoreLayout(section);
    auto hide = [&grid](const char* field) {
        // A negative index means the grid has no such field, so grids without these columns can
        // use the same call.
        if (const int c = grid.columnIndex(QString::fromLatin1(field)); c >= 0) grid.setColumnVisible(c, false);
    };
    if (s.opt.OptHideColourSize) {
        hide("yanse");
        hide("chima");
    }
    if (s.opt.OptHideBatch) hide("pici");
}

void popupOnGrid(DataGrid& grid, QMenu* menu) {
    QAbstractItemView* view = grid.view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, hence the mapping through viewport(). Each
    // call adds a connection, so call it once per grid and menu.
    QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                     [view, menu](const QPoint& p) { menu->popup(view->viewport()->mapToGlobal(p)); });
}

void releaseOnQuit(QWidget* window, const QString& table, const QString& marker) {
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window, table, marker] {
        // Visibility and user are looked up at quitting time, not when connecting; a window
        // already closed by then clears nothing.
        if (window->isVisible()) ClearEmptyDan(Db::main(), table, marker, user());
    });
}

// An added row wins and is taken to be the last one, with before left at 0. Otherwise the
// quantities are compared: 2 and 5 turning into 2 and 6 gives row 1 with before 5. If nothing
// changed, row stays -1. The pick must not remove rows, as the comparison runs over the old count.
ScannedLine scannedLine(MemTable& lines, const QString& qtyField, const std::function<void()>& pick) {
    const int before = lines.count();
    QList<double> qty;
    for (int r = 0; r < before; ++r) qty << lines.value(r, qtyField).toDouble();
    pick();
    ScannedLine at;
    if (lines.count() > before) {
        at.row = lines.count() - 1;
        return at;
    }
    for (int r = 0; r < before; ++r)
        if (lines.value(r, qtyField).toDouble() != qty[r]) {
            at.row = r;
            at.before = qty[r];
        }
    return at;
}

void applyScannedQuantity(MemTable& lines, const QString& qtyField, const ScannedLine& at, double qty) {
    // Also catches the -1 of a scan that changed nothing.
    if (at.row < 0 || at.row >= lines.count()) return;
    // The typed figure replaces what the scan added: 5 before, 6 after the scan and 3 typed gives
    // 8, not 9.
    lines.setValue(at.row, qtyField, at.before + qty);
    lines.post(at.row);
}

}  // namespace StockOpsUi
