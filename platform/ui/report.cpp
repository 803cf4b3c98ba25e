// Preparing pages and drawing them (the outputs are in reportoutput.cpp).
#include "platform/ui/report.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QSet>
#include <cmath>

#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/reportbarcode.h"

namespace Report {

// ---- datasets ----

namespace {

// Owns its rows. The field list is the union over all rows in the order met, and since a
// QVariantMap iterates by key, rows {b, a} and {c} give a, b, c.
class RowsDataset final : public Dataset {
public:
    explicit RowsDataset(QList<QVariantMap> rows) : rows_(std::move(rows)) {
        for (const QVariantMap& r : rows_)
            for (auto it = r.begin(); it != r.end(); ++it)
                if (!fields_.contains(it.key())) fields_ << it.key();
    }
    int rowCount() const override { return int(rows_.size()); }
    QStringList fields() const override { return fields_; }
    QVariant value(int row, const QString& field) const override {
        // Bands without a data row of their own are placed with row 0, so an empty dataset is
        // asked for row 0 and must answer with an invalid value.
        if (row < 0 || row >= rows_.size()) return {};
        const QVariantMap& r = rows_[row];
        auto it = r.find(field);
        if (it != r.end()) return *it;
        // The exact key is tried first because it is a quick lookup; this scan ignores case, and
        // the first match in key order wins.
        for (auto i = r.begin(); i != r.end(); ++i)
            if (i.key().compare(field, Qt::CaseInsensitive) == 0) return *i;
        return {};
    }

private:
    QList<QVariantMap> rows_;
    QStringList fields_;
};

// Copies nothing: cells are read from the model each time a page is drawn, while the page breaks
// stay as prepare() found them.
class ModelDataset final : public Dataset {
public:
    explicit ModelDataset(const QAbstractItemModel* m) : m_(m) {}
    int rowCount() const override { return m_ ? m_->rowCount() : 0; }
    QStringList fields() const override {
        QStringList out;
        if (!m_) return out;
        for (int c = 0; c < m_->columnCount(); ++c) out << name(c);
        return out;
    }
    QVariant value(int row, const QString& field) const override {
        if (!m_) return {};
        for (int c = 0; c < m_->columnCount(); ++c)
            if (name(c).compare(field, Qt::CaseInsensitive) == 0)
                return m_->data(m_->index(row, c), Qt::EditRole);
        return {};
    }

private:
    QString name(int c) const {
        // a grid's view shows captions but answers the field name for the edit role
        for (int role : {int(Qt::UserRole), int(Qt::EditRole), int(Qt::DisplayRole)}) {
            const QString n = m_->headerData(c, Qt::Horizontal, role).toString();
            if (!n.isEmpty()) return n;
        }
        return {};
    }
    const QAbstractItemModel* m_;
};

// Each faulty template file is reported once per program run.
bool firstNotice(const QString& key) {
    static QSet<QString> told;
    if (told.contains(key)) return false;
    told.insert(key);
    return true;
}

// A picture file named by a template: inside the program folder only.
QString safePicturePath(const QString& name) {
    QString n = name.trimmed();
    // Must come before the split below, so that the ".." in a name like a\..\b becomes a part of
    // its own.
    n.replace(u'\\', u'/');
    if (n.isEmpty() || QDir::isAbsolutePath(n) || n.contains(u':')) return {};
    for (const QString& part : n.split(u'/'))
        if (part == u"..") return {};
    const QString path = appPath(n);
    // Canonical paths have symbolic links resolved, so a link inside the folder that leads out of
    // it is refused. A file that does not exist has an empty canonical path. The slash added to
    // root keeps a sibling such as /app2 from matching /app.
    const QString root = QFileInfo(appDir()).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(root + u'/')) return {};
    return real;
}

}  // namespace

std::shared_ptr<Dataset> rowsDataset(QList<QVariantMap> rows) { return std::make_shared<RowsDataset>(std::move(rows)); }
std::shared_ptr<Dataset> modelDataset(const QAbstractItemModel* model) { return std::make_shared<ModelDataset>(model); }

// ---- the report ----

struct Document::Placed {
    // Points into layout_.bands, so the layout must not change while pages_ is in use;
    // setDataset() drops both together.
    const Band* band;
    double y;  // top of the band on the page
    int row;   // the dataset row its fields read
};
// Bands in drawing order: title, header, data rows, summary, footer, as far as the page has them.
struct Document::Page {
    std::vector<Placed> bands;
};
struct Document::Context {
    BandKind band;
    // Row and page count from zero; expand() adds 1 when it prints them.
    int row;
    int page;
    int pages;
};

// The layout is left unbuilt here because it depends on kind_ and the dataset's fields, which are
// set later.
Document::Document() : builtin_(true) {}
// A layout passed in counts as ready and builtin_ stays false, so a later setDataset() keeps it.
Document::Document(Template layout) : layout_(std::move(layout)), haveLayout_(true) {}

Document Document::open(const QString& folder, const QString& fileName) {
    const QString name = fileName.trimmed();
    const bool bare = !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." &&
                      name != u".." && !name.contains(u':');
    if (!bare) {
        Document r;
        // ensureLayout() uses the kind to find the fallback layout. The warning below shows once
        // per key, but the fallback is returned every time.
        r.kind_ = folder;
        const QString key = folder + u'|' + name;
        if (firstNotice(key))
            Msg::warn(name.isEmpty() ? QStringLiteral("没有选择打印格式文件，将使用默认格式打印。")
                                     : QStringLiteral("打印格式文件名无效：%1，将使用默认格式打印。").arg(name));
        return r;
    }
    return load(dataDir() + u'/' + folder + u'/' + name, folder);
}

// A missing, oversized, unreadable or unparsable file each leaves its message in problem and falls
// through to the built-in layout at the end; only a parsed template returns early. The size is
// checked before opening, so a file above 16777216 bytes is never read into memory.
Document Document::load(const QString& path, const QString& kind) {
    const QString shown = QFileInfo(path).fileName();
    QString problem;
    QFile f(path);
    if (!f.exists()) {
        problem = QStringLiteral("打印格式文件不存在：%1，将使用默认格式打印。").arg(shown);
    } else if (f.size() > 16 * 1024 * 1024 || !f.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("打印格式文件无法读取：%1，将使用默认格式打印。").arg(shown);
    } else {
        QString why;
        auto t = parseTemplate(f.readAll(), &why);
        if (t) {
            Document r(std::move(*t));
            r.kind_ = kind;
            return r;
        }
        problem = QStringLiteral("打印格式文件有错误（%1）：%2，将使用默认格式打印。").arg(why, shown);
    }
    if (firstNotice(QFileInfo(path).absoluteFilePath())) Msg::warn(problem);
    Document r;
    r.kind_ = kind;
    return r;
}

void Document::setRows(QList<QVariantMap> rows) { setDataset(rowsDataset(std::move(rows))); }
void Document::setModel(const QAbstractItemModel* model) { setDataset(modelDataset(model)); }
// Dropping pages_ is enough to refresh everything, since the next prepare() also clears the cached
// variables and sums.
void Document::setDataset(std::shared_ptr<Dataset> dataset) {
    data_ = std::move(dataset);
    pages_.reset();
    if (builtin_) haveLayout_ = false;  // the generic layout follows the dataset's fields
}
void Document::setVariables(Variables variables) {
    variables_ = std::move(variables);
    pages_.reset();
}

void Document::ensureLayout() {
    if (haveLayout_) return;
    layout_ = builtinLayout(kind_, data_ ? data_->fields() : QStringList());
    haveLayout_ = true;
}

const Template& Document::layout() {
    ensureLayout();
    return layout_;
}

// Places bands from the top margin down, starting a page whenever the next band would reach into
// the footer, then adds the footers in a second pass. Only positions and row numbers are stored;
// the texts are expanded when a page is drawn or listed.
void Document::prepare() {
    ensureLayout();
    cache_.clear();
    sums_.clear();
    auto pages = std::make_shared<std::vector<Page>>();
    const Template& t = layout_;
    const Band* title = t.band(BandKind::Title);
    const Band* header = t.band(BandKind::PageHeader);
    const Band* data = t.band(BandKind::Data);
    const Band* footer = t.band(BandKind::PageFooter);
    const Band* summary = t.band(BandKind::Summary);
    const double top = t.margins.top();
    // The lower limit for all other bands. With a 297 mm page, a 10 mm bottom margin and an 8 mm
    // footer it is 279, so 6 mm rows starting at 10 fit 44 times (ending at 274) and the 45th,
    // ending at 280, moves on.
    const double footerTop = t.pageSize.height() - t.margins.bottom() - (footer ? footer->height : 0);
    const int rows = data_ ? data_->rowCount() : 0;
    // Repeated addition of heights can end a hair above the limit; without this slack a row that
    // fits exactly would go to the next page.
    constexpr double eps = 1e-6;

    double y = 0;
    bool fresh = true;  // nothing but the title and header on this page yet
    int lastRow = 0;
    auto startPage = [&](int nextRow) {
        pages->emplace_back();
        y = top;
        // The title appears on the first page only, above the header.
        if (pages->size() == 1 && title) {
            pages->back().bands.push_back({title, y, 0});
            y += title->height;
        }
        if (header) {
            // The header reads the row that caused the page break, so its fields show the first
            // row below it.
            pages->back().bands.push_back({header, y, nextRow});
            y += header->height;
        }
        fresh = true;
    };
    // On a break the band that did not fit is placed on the new page, after startPage() has reset
    // y.
    auto place = [&](const Band* b, int row) {
        // A band taller than an empty page goes on a page of its own, cut off, rather than never.
        if (y + b->height > footerTop + eps && !fresh) startPage(row);
        pages->back().bands.push_back({b, y, row});
        y += b->height;
        fresh = false;
    };

    startPage(0);
    // A band without height would never move y, and all rows would be drawn on top of each other,
    // so it is skipped.
    if (data && data->height > 0)
        for (int r = 0; r < rows; ++r) {
            place(data, r);
            lastRow = r;
        }
    // The summary reads the last row placed, or row 0 when there was none, and gets a new page if
    // it does not fit.
    if (summary) place(summary, lastRow);
    // Footers wait until the rows are placed because each reads the last data row on its page; a
    // page without data rows uses row 0.
    if (footer)
        for (Page& p : *pages) {
            int row = 0;
            for (const Placed& pl : p.bands)
                if (pl.band == data) row = pl.row;
            p.bands.push_back({footer, footerTop, row});
        }
    pages_ = pages;
}

// At least 1, since prepare() starts a page even without rows. Calling this is also how other
// methods make sure pages_ is set before they use it.
int Document::pageCount() {
    if (!pages_) prepare();
    return int(pages_->size());
}

// Invalid answers are cached too, so the window is asked once per name and every page shows the
// same value until the next prepare().
QVariant Document::variable(const QString& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return *it;
    QVariant v = variables_ ? variables_(name) : QVariant();
    cache_.insert(name, v);
    return v;
}

// Totals the whole dataset, not the page; values that are not numbers count as 0. Rounding to four
// decimals removes binary noise, so 0.1 + 0.2 gives 0.3 and not 0.30000000000000004.
QVariant Document::sum(const QString& field) {
    auto it = sums_.find(field);
    if (it != sums_.end()) return *it;
    double total = 0;
    const int rows = data_ ? data_->rowCount() : 0;
    for (int r = 0; r < rows; ++r) total += data_->value(r, field).toDouble();
    QVariant v(std::round(total * 10000) / 10000);
    sums_.insert(field, v);
    return v;
}

namespace {
// `SalesMainDB."field"` or `SalesMainDB.field` → field; empty when it names another dataset.
QString datasetField(const QString& expr, const QString& dataset) {
    // The dot belongs to the comparison, so a dataset whose name merely begins the same way does
    // not match.
    if (!expr.startsWith(dataset + u'.', Qt::CaseInsensitive)) return {};
    QString f = expr.mid(dataset.size() + 1).trimmed();
    // The length check keeps a lone quote from being taken as both ends of a pair.
    if (f.size() >= 2 && f.startsWith(u'"') && f.endsWith(u'"')) f = f.mid(1, f.size() - 2);
    return f;
}

// The inside of a [field]: the format follows a '|' outside the quotes of a field name. Returns the
// expression; `format` gets the field's own format when it has one.
QString splitFormat(QString inner, QString* format) {
    // For SalesMainDB."a|b"|0.00 the first bar lies inside quotes and is skipped; the second one
    // splits, giving the format 0.00.
    bool quoted = false;
    for (qsizetype k = 0; k < inner.size(); ++k) {
        if (inner[k] == u'"') quoted = !quoted;
        else if (inner[k] == u'|' && !quoted) {
            *format = inner.mid(k + 1).trimmed();
            // Only the first bar outside quotes splits; later ones stay in the format. A bar with
            // nothing after it sets an empty format, which still replaces the object's own.
            inner.truncate(k);
            break;
        }
    }
    return inner.trimmed();
}

// The dataset field an expression reads, plain or summed; empty for anything else.
QString fieldOf(const QString& expr, const QString& dataset) {
    // Four characters for "SUM(" and one for the bracket: SUM(SalesMainDB.qty) has 20, so the 15
    // from position 4 are the field.
    if (expr.startsWith(u"SUM(", Qt::CaseInsensitive) && expr.endsWith(u')'))
        return datasetField(expr.mid(4, expr.size() - 5).trimmed(), dataset);
    return datasetField(expr, dataset);
}
}  // namespace

// Scans by the same bracket rules as Document::expand(); a change to the syntax has to be made in
// both.
QStringList datasetFields(const Template& t) {
    QStringList out;
    for (const Band& b : t.bands)
        for (const Object& o : b.objects) {
            const QString& text = o.text;
            qsizetype i = 0;
            while ((i = text.indexOf(u'[', i)) >= 0) {
                if (i + 1 < text.size() && text[i + 1] == u'[') {
                    i += 2;
                    continue;
                }
                const qsizetype close = text.indexOf(u']', i + 1);
                if (close < 0) break;
                QString format;
                const QString field = fieldOf(splitFormat(text.mid(i + 1, close - i - 1), &format), t.dataset);
                if (!field.isEmpty() && !out.contains(field)) out << field;
                i = close + 1;
            }
        }
    return out;
}

// Goes through the text once and appends each value to out without scanning it again, so brackets
// inside the data print as they are.
QString Document::expand(const QString& text, const QString& format, const Context& ctx) {
    QString out;
    const QString& ds = layout_.dataset;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // A doubled bracket stands for a literal one: "[[a]" prints as "[a]".
        if (c == u'[' && i + 1 < text.size() && text[i + 1] == u'[') {
            out += u'[';
            i += 2;
            continue;
        }
        if (c != u'[') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype close = text.indexOf(u']', i + 1);
        // Without a closing bracket the rest is plain text.
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        QString fmt = format;
        const QString expr = splitFormat(text.mid(i + 1, close - i - 1), &fmt);
        i = close + 1;
        if (expr.isEmpty()) {
            out += QStringLiteral("[]");
            continue;
        }
        // The trailing # is dropped only for the built-in names below; dataset fields and
        // variables are looked up with expr unchanged. Built-in names are tested first, so the
        // window cannot supply a variable called Date or Page.
        const QString key = expr.endsWith(u'#') ? expr.chopped(1) : expr;
        if (key.compare(u"Page", Qt::CaseInsensitive) == 0) {
            out += QString::number(ctx.page + 1);
        } else if (key.compare(u"TotalPages", Qt::CaseInsensitive) == 0 ||
                   key.compare(u"Pages", Qt::CaseInsensitive) == 0) {
            out += QString::number(ctx.pages);
        } else if (key.compare(u"Line", Qt::CaseInsensitive) == 0) {
            // Numbers rows through the whole dataset and does not restart on a new page.
            out += QString::number(ctx.row + 1);
        } else if (key.compare(u"Date", Qt::CaseInsensitive) == 0) {
            out += formatValue(Clock::today(), fmt.isEmpty() ? QStringLiteral("date:yyyy-MM-dd") : fmt);
        } else if (key.compare(u"Time", Qt::CaseInsensitive) == 0) {
            out += formatValue(Clock::now(), fmt.isEmpty() ? QStringLiteral("date:HH:mm:ss") : fmt);
        } else if (expr.startsWith(u"SUM(", Qt::CaseInsensitive) && expr.endsWith(u')')) {
            // A sum over another dataset prints nothing; it is not passed on as a variable.
            const QString field = datasetField(expr.mid(4, expr.size() - 5).trimmed(), ds);
            out += field.isEmpty() ? QString() : formatValue(sum(field), fmt);
        } else if (const QString field = datasetField(expr, ds); !field.isEmpty()) {
            out += data_ ? formatValue(data_->value(ctx.row, field), fmt) : QString();
        } else {
            // Whatever is left goes to the window under its full text, including a field of
            // another dataset.
            out += formatValue(variable(expr), fmt);
        }
    }
    return out;
}

QStringList Document::pageTexts(int page) {
    QStringList out;
    // The pageCount() call here also prepares the pages, so pages_ can be read below.
    if (page < 0 || page >= pageCount()) return out;
    for (const Placed& pl : (*pages_)[size_t(page)].bands) {
        Context ctx{pl.band->kind, pl.row, page, pageCount()};
        for (const Object& o : pl.band->objects)
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
                out << expand(o.text, o.format, ctx);
    }
    return out;
}

// The caller must pass a page from 0 to pageCount() - 1; it is not checked here. Each object is
// drawn in the order the template lists it, so later ones cover earlier ones.
void Document::paintPage(QPainter& p, int page) {
    const double dpiX = p.device()->logicalDpiX();
    const double dpiY = p.device()->logicalDpiY();
    // Millimetres to device pixels at 25.4 mm per inch: 10 mm at 150 dpi is about 59 pixels. The
    // two axes are kept apart because a device may have different resolutions.
    auto px = [&](double mm) { return mm * dpiX / 25.4; };
    auto py = [&](double mm) { return mm * dpiY / 25.4; };
    auto devRect = [&](const QRectF& r, double ox, double oy) {
        return QRectF(px(ox + r.left()), py(oy + r.top()), px(r.width()), py(r.height()));
    };
    auto pen = [&](const QColor& color, double widthMm) {
        QPen pen(color);
        // At least one device pixel, as 0.2 mm at 96 dpi would be only 0.76 and could print faint.
        pen.setWidthF(std::max(1.0, px(widthMm)));
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    };
    auto font = [&](const Font& f) {
        QFont q(f.family);
        q.setPointSizeF(f.size);
        q.setBold(f.bold);
        q.setItalic(f.italic);
        q.setUnderline(f.underline);
        // Shaped glyphs (digits after Latin letters) lose their text in a PDF; plain Han and Latin need no shaping.
        q.setStyleStrategy(QFont::PreferNoShaping);
        return q;
    };

    const int pages = pageCount();
    // Only the left margin is added here; the top margin is already part of each band's y.
    const double ox = layout_.margins.left();
    // nothing is drawn outside the paper's printable margins
    const QRectF pageClip(px(0), py(0), px(layout_.pageSize.width()), py(layout_.pageSize.height()));
    for (const Placed& pl : (*pages_)[size_t(page)].bands) {
        Context ctx{pl.band->kind, pl.row, page, pages};
        for (const Object& o : pl.band->objects) {
            // Pen, font, clip and render hints changed for one object must not carry over to the
            // next.
            p.save();
            p.setClipRect(pageClip);
            switch (o.kind) {
            case ObjectKind::Text: {
                const QRectF r = devRect(o.rect, ox, pl.y);
                // Fill first, then frame, then text, so that the fill covers neither.
                if (o.fill.isValid()) p.fillRect(r, o.fill);
                if (o.frame) {
                    p.setPen(pen(Qt::black, o.penWidth));
                    if (o.frame & FrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
                    if (o.frame & FrameTop) p.drawLine(r.topLeft(), r.topRight());
                    if (o.frame & FrameRight) p.drawLine(r.topRight(), r.bottomRight());
                    if (o.frame & FrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
                }
                const QString s = expand(o.text, o.format, ctx);
                if (!s.isEmpty()) {
                    p.setFont(font(o.font));
                    p.setPen(o.color);
                    const QRectF inner = r.adjusted(px(0.5), 0, -px(0.5), 0);
                    // Text too long for its box is cut at the edge instead of running into its
                    // neighbours. The clip is set after the frame is drawn, since it would cut off
                    // the outer half of the frame's lines. It replaces the earlier clip, hence the
                    // intersection with the page.
                    p.setClipRect(r.intersected(pageClip));
                    p.drawText(inner, int(o.align) | (o.wrap ? Qt::TextWordWrap : 0), s);
                }
                break;
            }
            case ObjectKind::Line:
                p.setPen(pen(o.color, o.penWidth));
                p.drawLine(QPointF(px(ox + o.line.x1()), py(pl.y + o.line.y1())),
                           QPointF(px(ox + o.line.x2()), py(pl.y + o.line.y2())));
                break;
            case ObjectKind::Rect: {
                const QRectF r = devRect(o.rect, ox, pl.y);
                if (o.fill.isValid()) p.fillRect(r, o.fill);
                // A width of 0 leaves just the fill, without an outline.
                if (o.penWidth > 0) {
                    p.setPen(pen(o.color, o.penWidth));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(r);
                }
                break;
            }
            case ObjectKind::Picture: {
                QImage img;
                // A picture stored in the template wins over a file name. The name is expanded
                // first, so it can depend on the row.
                if (!o.imageData.isEmpty()) img.loadFromData(o.imageData);
                else if (const QString path = safePicturePath(expand(o.text, {}, ctx)); !path.isEmpty()) img.load(path);
                // Leaves the switch only, so restore() still runs and the other objects are drawn.
                if (img.isNull()) break;
                const QRectF r = devRect(o.rect, ox, pl.y);
                // Keeps the proportions and centres the picture: 200 x 100 pixels in a 40 x 40 box
                // become 40 x 20 with 10 free above and below.
                QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                QRectF target(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2,
                              s.width(), s.height());
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(target, img);
                break;
            }
            case ObjectKind::Barcode: {
                const QRectF r = devRect(o.rect, ox, pl.y);
                // The object's own format is left out so that it cannot alter the encoded content;
                // a format inside the brackets still applies.
                const QString content = expand(o.text, {}, ctx);
                QString shown = content;
                std::vector<bool> bars;
                int quiet = 10;
                if (o.barcode == BarcodeType::Ean13) {
                    bars = Barcode::ean13(content, &shown);
                    quiet = 11;
                } else {
                    bars = Barcode::code128(content);
                }
                double textH = 0;
                QFont f = font(o.font);
                // When no bars come back, the text is shown even with showText off, so the reader
                // still sees the content.
                if (o.showText || bars.empty()) textH = QFontMetricsF(f, p.device()).height();
                if (!bars.empty()) {
                    // whole device pixels per module keep the bars sharp for scanners
                    const int modules = int(bars.size()) + 2 * quiet;
                    // The quiet zone counts on both sides: 95 modules with 11 on each make 117,
                    // and a box 472 pixels wide gives 4 pixels per module. A very narrow box still
                    // gets 1.
                    const double unit = std::max(1.0, std::floor(r.width() / modules));
                    // Rounded so that the bar edges fall on whole pixels, as the unit does.
                    double x = std::round(r.left() + (r.width() - unit * double(bars.size())) / 2);
                    const double barH = std::max(1.0, r.height() - textH);
                    for (size_t k = 0; k < bars.size();) {
                        size_t run = 1;
                        while (k + run < bars.size() && bars[k + run] == bars[k]) ++run;
                        // Neighbouring dark modules are drawn as one rectangle, which leaves no
                        // hairline gaps within a wide bar.
                        if (bars[k]) p.fillRect(QRectF(x + unit * double(k), r.top(), unit * double(run), barH), Qt::black);
                        k += run;
                    }
                }
                if (textH > 0 && !shown.isEmpty()) {
                    p.setFont(f);
                    p.setPen(Qt::black);
                    p.drawText(QRectF(r.left(), r.bottom() - textH, r.width(), textH), Qt::AlignCenter, shown);
                }
                break;
            }
            }
            p.restore();
        }
    }
}

}  // namespace Report
