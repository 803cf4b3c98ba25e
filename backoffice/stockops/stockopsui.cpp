#include "backoffice/stockops/stockopsui.h"

#include <QComboBox>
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

}  // namespace StockOpsUi
