// The footer row: sums, averages, counts or a fixed text under the columns.
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include "platform/numberformat.h"
#include "platform/ui/grid_p.h"

// Positions are read from the header at paint time and nothing is stored, so a change of column
// order, width or scrolling shows here after a repaint.
void GridFooter::paintEvent(QPaintEvent*) {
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
        // The section position already allows for horizontal scrolling. With an offset of 30 and a
        // section at 100, the text starts at 133, three pixels inside the column on either side.
        const QRect r(offset + h->sectionViewportPosition(c) + 3, 0, h->sectionSize(c) - 6, height());
        p.drawText(r, (grid_->numericColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, t);
    }
}

// Computes one value per column over the source rows, so neither sorting nor the order of the
// shown columns matters. A column without a footer still appends a null, which keeps footerValues_
// indexed by logical column.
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
            qint64 wholeSum = 0;  // whole numbers add up exactly, 64-bit ones too
            bool whole = true;
            int n = 0;
            for (int r = 0; r < rows; ++r) {
                const QVariant x = source_->index(r, c).data(Qt::EditRole);
                // Nulls and values that are not numbers count neither in the sum nor in n: 10,
                // null and 20 average 15, not 10.
                if (x.isNull()) continue;
                bool ok = false;
                const double d = x.toDouble(&ok);
                if (!ok) continue;
                sum += d;
                ++n;
                // The first value of another type, or an overflow, ends exact adding for good. sum
                // has been kept alongside from the first row, so the result can come from there,
                // and wholeSum is not read again.
                if (whole && (!GridDetail::isIntegerType(x.typeId()) ||
                              __builtin_add_overflow(wholeSum, x.toLongLong(), &wholeSum)))
                    whole = false;
            }
            // A sum over no usable values is not "whole" and shows as 0 through the next branch,
            // while an average over none stays null and its cell blank.
            if (col.footer == Footer::Sum && whole && n > 0)
                v = qlonglong(wholeSum);
            else if (col.footer == Footer::Sum)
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
    // A value that is not null proves the column was in range at the last refreshFooter, so cols_
    // must not shrink without another refresh.
    const Col& col = cols_[column];
    if (col.footer == Footer::Text) return v.toString();
    if (col.footer == Footer::Count) return v.toString();
    Format f = col.format;
    // These formats belong to the column's cells and would misread a computed number, so a sum or
    // average under them is shown as Auto.
    if (f == Format::Date || f == Format::Flag || f == Format::Text) f = Format::Auto;
    return formatValue(v, f, col.decimals);
}

