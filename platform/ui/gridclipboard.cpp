// Copying from and pasting into a grid.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMap>
#include <QMimeData>
#include <QTableView>

#include "platform/msg.h"
#include "platform/ui/grid_p.h"
#include "platform/ui/memtable.h"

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
#ifdef Q_OS_WIN
    // The system's Unicode clipboard: Qt's text is what the program put there.
    if (mime->hasText()) {
        const QString text = MemTable::withoutControls(mime->text());
        if (!text.isEmpty()) return text;
    }
#endif
    // Plain bytes without a charset: decided for the whole block.
    if (mime->hasFormat(QStringLiteral("text/plain"))) {
        const QString text = MemTable::decodeClipboard(mime->data(QStringLiteral("text/plain")));
        if (!text.isEmpty()) return text;
    }
    // Qt's own text (the system's Unicode clipboard).
    return MemTable::withoutControls(mime->text());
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

