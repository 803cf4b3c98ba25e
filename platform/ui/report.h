#pragma once
// The report engine: document templates (.fr3 files in our own declarative XML, see data/README),
// one dataset of rows and single values asked by name from the calling window.
// Rendered with QPainter to the preview, a printer, PDF or pictures. Nothing in a template is ever run.
#include <QColor>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QImage;
class QPainter;
class QPrinter;
class QWidget;

namespace Report {

// ---- template model (all lengths in millimetres) ----

struct Font {
    QString family;
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ObjectKind { Text, Line, Rect, Picture, Barcode };
enum class BarcodeType { Ean13, Code128 };

// Frame sides of a text object.
enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct Object {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;    // within the band
    QLineF line;    // Line objects
    QString text;   // text with [fields]; barcode content; picture file
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = true;
    QString format;  // applied to fields that carry no format of their own
    QColor color = Qt::black;
    QColor fill;             // invalid: none
    double penWidth = 0.2;   // lines, rectangles, frames
    int frame = 0;           // FrameSide bits
    BarcodeType barcode = BarcodeType::Code128;
    bool showText = true;    // digits under the bars
    QByteArray imageData;    // a picture kept inside the template
};

enum class BandKind { Title, PageHeader, Data, PageFooter, Summary };

struct Band {
    BandKind kind = BandKind::Data;
    double height = 0;
    std::vector<Object> objects;
};

struct Template {
    QString name;
    QString dataset = QStringLiteral("SalesMainDB");
    QSizeF pageSize{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    Font font;  // default for text objects
    std::vector<Band> bands;  // at most one of each kind

    const Band* band(BandKind kind) const;
};

// Reads a template; nullopt with a reason ("第3行：...") when it is not one.
std::optional<Template> parseTemplate(const QByteArray& xml, QString* error = nullptr);
// The fields of the template's dataset its objects show or sum, each once, in the order met.
QStringList datasetFields(const Template& t);

// ---- data ----

class Dataset {
public:
    virtual ~Dataset() = default;
    virtual int rowCount() const = 0;
    virtual QStringList fields() const = 0;
    // Invalid for a field the rows do not have.
    virtual QVariant value(int row, const QString& field) const = 0;
};

std::shared_ptr<Dataset> rowsDataset(QList<QVariantMap> rows);
// Columns are found by header text: Qt::UserRole, Qt::EditRole, then Qt::DisplayRole (any case).
// Values are read with Qt::EditRole. The model must outlive the report. For the rows in the order
// a DataGrid shows them, pass the grid's view()->model(); for a MemTable's own order, the table.
std::shared_ptr<Dataset> modelDataset(const QAbstractItemModel* model);

// The calling window's answer for a variable; an invalid QVariant for a name it does not know.
using Variables = std::function<QVariant(const QString& name)>;

// Value formats: "0.00", "#,##0.00", "0.###", "￥0.00元" (numbers) or "date:yyyy年M月d日" (dates).
QString formatValue(const QVariant& value, const QString& format);

// ---- built-in layouts, by document kind (the template folder's name, such as "销售单格式") ----

using LayoutBuilder = std::function<Template(const QStringList& datasetFields)>;
void registerBuiltinLayout(const QString& kind, LayoutBuilder builder);
void registerBuiltinLayout(const QString& kind, const QByteArray& xml);
// The kind's layout; a generic document layout over the dataset's fields for a kind without one.
Template builtinLayout(const QString& kind, const QStringList& datasetFields);
Template genericLayout(const QStringList& datasetFields);

// ---- printing ----

struct PrintOptions {
    bool askPrinter = false;  // let the user choose the printer first (Msg::choosePrinter)
    QString printerName;      // empty: the default printer
    int copies = 1;
};

// Tests redirect printing (to a PDF file, say) and see which printer was asked for;
// with a hook set, the printer is not checked for existence. nullptr removes it.
void setPrinterHookForTests(std::function<void(QPrinter& printer, const QString& printerName)> hook);
class Document;
// Tests stand in for the preview window (which would wait for the user). nullptr removes it.
void setPreviewHookForTests(std::function<void(Document& document, bool allowPrint)> hook);

class Document {
public:
    Document();  // the generic layout
    explicit Document(Template layout);

    // data/<folder>/<fileName>. A missing, unreadable or faulty template gives the built-in layout
    // of that folder's kind; the user is told once per file and program run. Only a bare file name
    // is accepted, so a template name never reaches outside its folder.
    static Document open(const QString& folder, const QString& fileName);
    // Any path; `kind` picks the fallback.
    static Document load(const QString& path, const QString& kind);

    bool isBuiltin() const { return builtin_; }
    const QString& kind() const { return kind_; }

    void setRows(QList<QVariantMap> rows);
    void setModel(const QAbstractItemModel* model);
    void setDataset(std::shared_ptr<Dataset> dataset);
    void setVariables(Variables variables);

    // Lays the pages out now; values are asked from the window once per preparation.
    void prepare();
    int pageCount();
    // The text of every object on one page, in drawing order (for checks without a picture).
    QStringList pageTexts(int page);
    // One page on a picture at `dpi`.
    QImage renderPage(int page, int dpi = 150);

    // Each says what went wrong and returns false; nothing is claimed on failure.
    bool exportPdf(const QString& path);
    // One picture per page: the first at `path`, the others at "<name>_2.png"... (png or jpg by suffix).
    bool exportImages(const QString& path, int dpi = 200, QStringList* written = nullptr);
    // Save dialog for PDF, PNG or JPEG; "导出操作完毕" when done.
    bool exportWithDialog(const QString& suggestedName);
    // False when the user cancels the printer choice or the printer fails.
    bool print(const PrintOptions& options = {});
    // allowPrint false: the preview's own print button is disabled (the user may not print).
    void preview(QWidget* parent = nullptr, const QString& title = QStringLiteral("打印预览"), bool allowPrint = true);

    // Paints every page on a painter that is already open on a printer-like device.
    void paintAll(QPainter& painter, const std::function<bool()>& newPage);

    const Template& layout();

private:
    struct Placed;
    struct Page;
    struct Context;

    void ensureLayout();
    void paintPage(QPainter& painter, int page);
    QString expand(const QString& text, const QString& format, const Context& ctx);
    QVariant variable(const QString& name);
    QVariant sum(const QString& field);

    Template layout_;
    bool haveLayout_ = false;
    bool builtin_ = false;
    QString kind_;
    std::shared_ptr<Dataset> data_;
    Variables variables_;
    std::shared_ptr<std::vector<Page>> pages_;
    QVariantMap cache_;  // variables asked during this preparation
    QVariantMap sums_;
};

}  // namespace Report
