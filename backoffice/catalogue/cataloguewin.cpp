/*
 * Joins the catalogue windows to the main form and to the report and message layers. State, acting
 * user and log calls are fetched from Form1() on every call, so nothing is cached here and Form1()
 * must be usable first. Label printing and label checking both go through labelDocument, so a test
 * reads the same template choice and field values that the preview shows. The one thing kept
 * between calls is the preview hook.
 */
#include "backoffice/catalogue/cataloguewin.h"

#include <QFileInfo>
#include <QTreeWidget>
#include <QWidget>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"

namespace CatalogueWin {

MainState& state() { return Form1().state(); }

Catalogue::Actor actor() { return {state().CurrentUser, state().UserDepartment}; }

void AddLog(const QString& text) { Form1().AddLog(text); }

void dbFailed(const DbError& e, const QString& what) { Msg::error(what + QStringLiteral("\n") + e.message()); }

void showWindow(QWidget* w) { WindowFit::showRestored(w); }

// Rebuilds from the cached categoryTree, so earlier items, and pointers to them, are gone after
// the call. Two levels are built: a category and its children.
void fillTree(QTreeWidget* tree, const QString& allRoot) {
    tree->clear();
    tree->setHeaderHidden(true);
    if (!allRoot.isEmpty()) {
        auto* all = new QTreeWidgetItem(tree, {allRoot});
        // The empty name stands for no category. itemName also returns an empty string for a null
        // item, so callers cannot tell this node from no selection by name alone.
        all->setData(0, Qt::UserRole, QString());
    }
    for (const CategoryNode& n : state().categoryTree) {
        auto* root = new QTreeWidgetItem(tree, {n.name});
        root->setData(0, Qt::UserRole, n.name);
        for (const QString& c : n.children) {
            auto* child = new QTreeWidgetItem(root, {c});
            child->setData(0, Qt::UserRole, c);
        }
    }
    tree->expandAll();
}

QString itemName(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toString() : QString(); }

namespace {
// The 60 x 40 page less margins of 2 leaves 56 x 36, which sets the text width and the band
// height. The last text starts at 31 and is 4 high, ending at 35, so it still fits.
Report::Template builtinLabel() {
    using namespace Report;
    Template t;
    t.name = QStringLiteral("商品价格标签");
    t.pageSize = {60, 40};
    t.margins = {2, 2, 2, 2};
    Band b;
    b.kind = BandKind::Title;
    b.height = 36;
    // Appends to b by reference, so every call must come before b is copied into the template.
    auto text = [&](double y, double h, const QString& s, double size, bool bold = false) {
        Object o;
        o.kind = ObjectKind::Text;
        o.rect = QRectF(0, y, 56, h);
        o.text = s;
        o.font.size = size;
        o.font.bold = bold;
        b.objects.push_back(o);
    };
    text(0, 5, QStringLiteral("[品名]"), 10, true);
    text(5, 4, QStringLiteral("[规格] [单位] [品牌]"), 7);
    text(9, 5, QStringLiteral("价格：[单价|0.00]"), 10, true);
    Object bar;
    bar.kind = ObjectKind::Barcode;
    bar.barcode = BarcodeType::Code128;
    bar.rect = QRectF(2, 15, 52, 16);
    bar.text = QStringLiteral("[商品编号]");
    b.objects.push_back(bar);
    text(31, 4, QStringLiteral("[商品编号]"), 7);
    t.bands.push_back(b);
    return t;
}

Report::Document labelDocument(const QVariantMap& values) {
    const QString name = state().ProductLabelTemplate.trimmed();
    const QString file = appPath(QStringLiteral("data/其他格式/") + name);
    // A blank name, one with a forward slash, or one with no such file gives the built-in label.
    Report::Document doc = !name.isEmpty() && !name.contains(QLatin1Char('/')) && QFileInfo(file).isFile()
                               ? Report::Document::open(QStringLiteral("其他格式"), name)
                               : Report::Document(builtinLabel());
    doc.setRows({});
    // The map is captured by copy, so the document does not depend on the caller's map staying
    // alive. An unknown field yields an invalid QVariant.
    doc.setVariables([values](const QString& n) { return values.value(n); });
    return doc;
}
}  // namespace

namespace {
std::function<void(Report::Document&)>& previewHook() {
    static std::function<void(Report::Document&)> h;
    return h;
}
}  // namespace

void setLabelPreviewHook(std::function<void(Report::Document&)> hook) { previewHook() = std::move(hook); }

void previewLabel(const QVariantMap& values) {
    Report::Document doc = labelDocument(values);
    // A set hook replaces the window entirely; setting an empty function brings the window back.
    if (previewHook()) return previewHook()(doc);
    doc.preview(nullptr, QStringLiteral("商品价格标签"));
}

QStringList labelTexts(const QVariantMap& values) {
    Report::Document doc = labelDocument(values);
    doc.prepare();
    return doc.pageCount() > 0 ? doc.pageTexts(0) : QStringList();
}

bool backupFirst() {
    QString why;
    if (!Catalogue::autoBackup(Db::main(), state().BackupFolder, &why)) {
        Msg::error(QStringLiteral("备份数据库失败，操作已取消。\n") + why);
        return false;
    }
    Msg::info(QStringLiteral("已备份到自动备份,确定后开始操作。"));
    return true;
}

}  // namespace CatalogueWin
