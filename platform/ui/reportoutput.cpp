// The prepared pages on their way out: previews, printers, PDF files and pictures.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <cmath>

#include "platform/msg.h"
#include "platform/ui/pdftext.h"
#include "platform/ui/report.h"

namespace Report {

namespace {

// Returned by reference so that the setter can assign through it. While the function is empty, its
// initial state, print() looks up a real printer.
std::function<void(QPrinter&, const QString&)>& printerHook() {
    static std::function<void(QPrinter&, const QString&)> hook;
    return hook;
}

void setUpPage(QPrinter& printer, const Template& t) {
    QSizeF size = t.pageSize;
    auto orientation = QPageLayout::Portrait;
    // The size is handed over in portrait form with the orientation apart: a template of 297 x 210
    // mm becomes 210 x 297 plus Landscape.
    if (size.width() > size.height()) {
        size.transpose();
        orientation = QPageLayout::Landscape;
    }
    // Full-page mode puts the painter's origin at the corner of the paper rather than of the
    // printable area, in line with the zero margins below.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setDocName(t.name);
}

}  // namespace

void setPrinterHookForTests(std::function<void(QPrinter&, const QString&)> hook) { printerHook() = std::move(hook); }

namespace {
std::function<void(Document&, bool)>& previewHook() {
    static std::function<void(Document&, bool)> hook;
    return hook;
}
}  // namespace
void setPreviewHookForTests(std::function<void(Document&, bool)> hook) { previewHook() = std::move(hook); }

void Document::paintAll(QPainter& painter, const std::function<bool()>& newPage) {
    const int n = pageCount();
    for (int i = 0; i < n; ++i) {
        // A printer opens its first page in begin(), so newPage runs only between pages: twice for
        // three pages. One more call would add a blank sheet.
        if (i > 0 && !newPage()) return;
        paintPage(painter, i);
    }
}

QImage Document::renderPage(int page, int dpi) {
    ensureLayout();
    if (!pages_) prepare();
    // Millimetres to pixels, rounded up so that a fraction of a pixel at the edge is kept: 210 x
    // 297 mm at 96 dpi gives 793.7 x 1122.5, hence 794 x 1123.
    const QSize size(int(std::ceil(layout_.pageSize.width() * dpi / 25.4)),
                     int(std::ceil(layout_.pageSize.height() * dpi / 25.4)));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Must be set before the painter opens: it takes its resolution from the image, and fonts
    // sized in points scale by it. 96 dpi becomes 3780 dots per metre.
    img.setDotsPerMeterX(int(std::round(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::round(dpi / 0.0254)));
    // A page number out of range yields a blank white page of the full size, not a null image.
    if (page < 0 || page >= pageCount()) return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(p, page);
    return img;
}

bool Document::exportPdf(const QString& path) {
    prepare();
    // Written beside the target and put in its place only when whole: a failed export never leaves
    // a half file, nor passes an older file of the same name off as the new one.
    const QString part = path + QStringLiteral(".part");
    // The check after painting asks only whether the part file exists, so one left by an earlier
    // run could pass for this export's result.
    QFile::remove(part);
    const auto fail = [&] {
        QFile::remove(part);
        Msg::warn(QStringLiteral("导出文件失败：%1").arg(QDir::toNativeSeparators(path)));
        return false;
    };
    {
        // The enclosing block ends the life of the painter and then the printer, so nothing holds
        // the part file open when it is mended and renamed.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(part);
        printer.setCreator(QStringLiteral("进销存系统"));
        setUpPage(printer, layout_);
        QPainter p;
        if (!p.begin(&printer)) return fail();
        paintAll(p, [&] { return printer.newPage(); });
        if (!p.end()) return fail();
    }
    if (!QFileInfo(part).isFile() || !PdfText::mendFile(part)) return fail();
    // QFile::rename() refuses to overwrite, so an older file has to go first. Until this point the
    // target has not been touched.
    if (QFileInfo::exists(path) && !QFile::remove(path)) return fail();
    if (!QFile::rename(part, path)) return fail();
    return true;
}

// Writes one picture per page: three pages to a.png give a.png, a_2.png and a_3.png. It stops at
// the first page that fails; pages saved before it stay on disk and are listed in written.
bool Document::exportImages(const QString& path, int dpi, QStringList* written) {
    prepare();
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().toLower();
    // Any suffix other than jpg or jpeg gets PNG data, whatever the file is called.
    const char* format = (suffix == u"jpg" || suffix == u"jpeg") ? "JPG" : "PNG";
    QStringList files;
    for (int i = 0; i < pageCount(); ++i) {
        const QString file =
            i == 0 ? path : fi.path() + u'/' + fi.completeBaseName() + u'_' + QString::number(i + 1) + u'.' + fi.suffix();
        if (!renderPage(i, dpi).save(file, format, 90)) {
            Msg::warn(QStringLiteral("导出文件失败：%1").arg(QDir::toNativeSeparators(file)));
            if (written) *written = files;
            return false;
        }
        files << file;
    }
    if (written) *written = files;
    return true;
}

bool Document::exportWithDialog(const QString& suggestedName) {
    const QString pdf = QStringLiteral("PDF文件 (*.pdf)");
    const QString png = QStringLiteral("PNG图片 (*.png)");
    const QString jpg = QStringLiteral("JPEG图片 (*.jpg)");
    QString filter;
    QString path = Msg::saveFile(QStringLiteral("导出"), suggestedName, pdf + QStringLiteral(";;") + png + QStringLiteral(";;") + jpg, &filter);
    if (path.isEmpty()) return false;
    // A suffix typed by the user wins over the chosen filter. The filter decides only when there
    // is none: "stock" with the PNG filter becomes "stock.png", and an unrecognised filter means
    // PDF.
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty()) {
        suffix = filter == png ? QStringLiteral("png") : filter == jpg ? QStringLiteral("jpg") : QStringLiteral("pdf");
        path += u'.' + suffix;
    }
    bool ok = false;
    if (suffix == u"pdf") ok = exportPdf(path);
    else if (suffix == u"png" || suffix == u"jpg" || suffix == u"jpeg") ok = exportImages(path);
    else Msg::warn(QStringLiteral("不支持的文件类型：%1").arg(suffix));
    // Only success is announced here, because both export methods show their own warning when they
    // fail.
    if (ok) Msg::info(QStringLiteral("导出操作完毕"));
    return ok;
}

bool Document::print(const PrintOptions& options) {
    QString name = options.printerName;
    if (options.askPrinter) {
        auto chosen = Msg::choosePrinter(QStringLiteral("打印"));
        // Cancelling is not an error, so no message appears, and it returns before the pages are
        // prepared.
        if (!chosen) return false;
        name = *chosen;
    }
    prepare();
    QPrinter printer(QPrinter::HighResolution);
    if (printerHook()) {
        // The hook stands in only for choosing the printer; page setup, copies and painting still
        // run on whatever it has configured.
        printerHook()(printer, name);
    } else {
        // An empty name asks for the default printer. A null info covers both an unknown name and
        // a machine without a default, and the warning tells them apart.
        const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
        if (info.isNull()) {
            Msg::warn(name.isEmpty() ? QStringLiteral("没有可用的打印机，请先安装打印机。")
                                     : QStringLiteral("找不到打印机：%1").arg(name));
            return false;
        }
        printer.setPrinterName(info.printerName());
    }
    setUpPage(printer, layout_);
    // Zero or negative counts print one copy.
    printer.setCopyCount(std::max(1, options.copies));
    QPainter p;
    if (!p.begin(&printer)) {
        Msg::warn(QStringLiteral("打印失败：打印机无法使用。"));
        return false;
    }
    paintAll(p, [&] { return printer.newPage(); });
    if (!p.end()) {
        Msg::warn(QStringLiteral("打印失败：打印机无法使用。"));
        return false;
    }
    return true;
}

void Document::preview(QWidget* parent, const QString& title, bool allowPrint) {
    prepare();
    // With a hook set no dialog is built; the hook receives the prepared document instead.
    if (previewHook()) {
        previewHook()(*this, allowPrint);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    setUpPage(printer, layout_);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(title);
    // The dialog asks for painting again whenever its page settings change, and on printing, so
    // the pages are painted afresh onto the printer it passes. Capturing this works because exec()
    // blocks until the dialog closes.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [this](QPrinter* pr) {
        QPainter p(pr);
        paintAll(p, [pr] { return pr->newPage(); });
    });
    if (QToolBar* bar = dlg.findChild<QToolBar*>()) {
        const QString name = layout_.name.isEmpty() ? kind_ : layout_.name;
        bar->addSeparator();
        bar->addAction(QStringLiteral("导出"), &dlg, [this, name] { exportWithDialog(name); });
        if (!allowPrint) {
            const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            // The dialog does not expose its print action, so it is found by its text, translated
            // or English. Export stays enabled.
            for (QAction* a : bar->actions())
                if (a->text() == printText || a->text() == QStringLiteral("Print")) a->setEnabled(false);
        }
    }
    dlg.exec();
}

}  // namespace Report
