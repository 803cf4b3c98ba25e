// What an export or a printout takes of a grid, and the printout itself.
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>

#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid_p.h"
#include "platform/ui/pdftext.h"

namespace {

// One hook for the whole program, not one per grid. The local static is built at the first call,
// so it can be set at any point of start-up.
std::function<void(DataGrid&, const DataGrid::PrintOptions&)>& previewHook() {
    static std::function<void(DataGrid&, const DataGrid::PrintOptions&)> hook;
    return hook;
}


// Chinese fonts by their usual names first, then the CJK fonts a Linux system has (simplified forms).
QFont chineseFont(const QString& family, double points, bool bold = false) {
    QFont f;
    f.setFamilies({family, QStringLiteral("SimHei"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace

DataGrid::PrintOptions::PrintOptions() : titleFont(chineseFont(QStringLiteral("黑体"), 14)) {}

GridContents DataGrid::contents() const {
    GridContents gc;
    QHeaderView* h = view_->horizontalHeader();
    QList<int> cols;
    for (int vis = 0; vis < h->count(); ++vis) {
        // From here on cols holds logical indexes in screen order. Columns, values, texts and
        // footers are filled in this same order, so one position means the same column in each
        // list.
        const int c = h->logicalIndex(vis);
        if (h->isSectionHidden(c)) continue;
        cols << c;
        GridContents::Column col;
        col.title = cols_[c].caption;
        col.numeric = numericColumn(c);
        const Format f = cols_[c].format;
        // Money and Number take the column's own count, Integer gives 0 and the other formats give
        // -1.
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
        // A footer on a hidden column does not count. The two footer lists get an entry per shown
        // column even when hasFooter stays false.
        if (cols_[c].footer != Footer::None) gc.hasFooter = true;
        gc.footerValues << footerValue(c);
        gc.footerTexts << footerText(c);
    }
    return gc;
}

// Measures first, splits the rows into pages, then draws, because the page count must be known
// before the first page footer is printed. Returns the number of pages, or 0 when the printer
// cannot be started.
int DataGrid::render(QPrinter& printer, const PrintOptions& o) const {
    const GridContents gc = contents();
    QPainter p;
    if (!p.begin(&printer)) return 0;
    const QRect area(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    // Screen widths are taken as 96 dpi pixels. At 600 dpi the scale is 6.25, so a column of 80
    // pixels becomes 500 dots.
    const double scale = printer.resolution() / 96.0;
    const int pad = int(3 * scale);

    // Column widths from the screen, fitted to the page width.
    QList<int> widths;
    double total = 0;
    for (const auto& c : gc.columns) total += std::max(20, c.width) * scale;
    for (const auto& c : gc.columns) {
        double w = std::max(20, c.width) * scale;
        // Works both ways: narrow grids are stretched and wide ones squeezed. On a page 6000 dots
        // wide, a column of 2000 in a total of 8000 gets 1500.
        if (o.fitToWidth && total > 0) w = w * area.width() / total;
        widths << int(w);
    }
    const QFont cellFont = chineseFont(QStringLiteral("宋体"), 9);
    const QFont boldFont = chineseFont(QStringLiteral("宋体"), 9, true);

    // Leaves its font set in the painter, so code that measures or draws afterwards sets its own
    // first.
    auto rowHeight = [&](const QStringList& texts, const QFont& f) {
        p.setFont(f);
        int hgt = p.fontMetrics().height();
        for (int i = 0; i < texts.size() && i < widths.size(); ++i) {
            // The width is the column less the padding on both sides, just as drawRow lays the
            // text out; if the two differed, wrapped lines would be cut off. The great height
            // leaves the text free to wrap.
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
        // With room for 1000 dots and rows of 400, the third row would reach 1200 and starts a new
        // page. The test against first lets a row taller than the page stay on a page of its own
        // instead of leaving an empty one before it.
        if (y + heights[r] > bodyBottom && r > first) {
            pages.append({first, r - first});
            first = r;
            y = bodyTop;
        }
        y += heights[r];
    }
    // When the footer row does not fit below the last rows, it gets a page without rows, entered
    // as a count of 0 and still headed by the titles.
    if (gc.hasFooter && y + footerRowH > bodyBottom && heights.size() > first) {
        pages.append({first, int(heights.size()) - first});
        first = int(heights.size());
        y = bodyTop;
    }
    // Added even when there are no rows, so an empty grid prints one page with its titles.
    pages.append({first, int(heights.size()) - first});

    auto drawRow = [&](int top, int h, const QStringList& texts, const QFont& f, bool header) {
        p.setFont(f);
        int x = 0;
        for (int i = 0; i < widths.size(); ++i) {
            const QRect cell(x, top, widths[i], h);
            p.drawRect(cell);
            // The footer row is drawn with header false, so its sums line up with the numbers
            // above them.
            const bool right = !header && gc.columns[i].numeric;
            p.drawText(cell.adjusted(pad, pad, -pad, -pad),
                       Qt::TextWordWrap | Qt::AlignVCenter | (header ? Qt::AlignHCenter : right ? Qt::AlignRight : Qt::AlignLeft),
                       texts.value(i));
            x += widths[i];
        }
    };

    const int pageCount = int(pages.size());
    for (int pg = 0; pg < pageCount; ++pg) {
        // The painter's begin has already opened the first page.
        if (pg > 0) printer.newPage();
        // The pen draws both borders and text. It is half a screen pixel wide but at least one
        // dot, so lines do not vanish at low resolution.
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
        // Works on a fresh copy for each page. The closing bracket keeps "&[Page]" from matching
        // inside "&[Pages]": "&[Page]/&[Pages]" on page 2 of 5 gives "2/5".
        foot.replace(QStringLiteral("&[Page]"), QString::number(pg + 1));
        foot.replace(QStringLiteral("&[Pages]"), QString::number(pageCount));
        foot.replace(QStringLiteral("&[date]"), Clock::todayText());
        p.setFont(cellFont);
        p.drawText(QRect(0, bodyBottom, area.width(), footH), Qt::AlignCenter, foot);
    }
    // Ending the painter completes the file, which must happen before mendFile opens it below.
    p.end();
    // A PDF file's text layer names the characters printed (not radicals sharing their glyphs).
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        PdfText::mendFile(printer.outputFileName());
    return pageCount;
}

// Setting an empty function brings the normal preview dialog back, since printPreview tests the
// hook before it calls it.
void DataGrid::setPreviewHook(std::function<void(DataGrid&, const PrintOptions&)> hook) { previewHook() = std::move(hook); }

void DataGrid::printPreview(const PrintOptions& options) {
    if (previewHook()) {
        previewHook()(*this, options);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dlg(&printer, window());
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    // The dialog asks for the pages again when its settings change, and render lays them out anew
    // for the printer it is given. Holding options by reference works because exec does not return
    // before the dialog closes.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this, &options](QPrinter* pr) { render(*pr, options); });
    dlg.exec();
}

bool DataGrid::print(const PrintOptions& options, bool askPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    if (askPrinter) {
        const auto name = Msg::choosePrinter();
        // No name means the user cancelled; an empty name means go on with the default printer.
        // False thus covers both a cancelled choice and a printer that could not be started.
        if (!name) return false;
        if (!name->isEmpty()) printer.setPrinterName(*name);
    }
    return render(printer, options) > 0;
}

