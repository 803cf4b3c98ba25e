#pragma once
// What the catalogue windows share: the main window's state, the acting user, the category tree
// copy, the price label, and how a database failure reaches staff.
#include <QString>
#include <QVariantMap>
#include <functional>

#include "backoffice/catalogue/catalogue.h"
#include "backoffice/core/mainstate.h"

class DbError;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
namespace Report {
class Document;
}

namespace CatalogueWin {

MainState& state();
Catalogue::Actor actor();
void AddLog(const QString& text);

// A database failure in the system's words; the engine's text follows for the technician.
void dbFailed(const DbError& e, const QString& what = QStringLiteral("数据库操作失败，数据没有改变。"));

// Shows a window non-modally: restored when minimised, brought to the front.
void showWindow(QWidget* w);

// The main window's cached tree, expanded; with allRoot, a first node of that text. Each item
// carries its category name in Qt::UserRole (the text may show more).
void fillTree(QTreeWidget* tree, const QString& allRoot = {});
QString itemName(const QTreeWidgetItem* item);

// The price label: the template named by the setting from data/其他格式/, or a built-in label with
// the code as a Code 128 barcode when there is none. values: the label's fields by name.
void previewLabel(const QVariantMap& values);
// Tests stand in for the preview window, which would wait for the user.
void setLabelPreviewHook(std::function<void(Report::Document&)> hook);
// The label for checks without a window: the texts of its first page.
QStringList labelTexts(const QVariantMap& values);

// The verified safety copy before a destructive command, with its messages. False: stop.
bool backupFirst();

}  // namespace CatalogueWin
