#include "backoffice/stockops/stockopsui.h"

#include <QComboBox>
#include <QFileInfo>
#include <QWidget>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/listvalues.h"
#include "common/utils.h"
#include "platform/appdir.h"

namespace StockOpsUi {

QComboBox* listBox(QWidget* parent, const QString& objectName) {
    auto* b = new QComboBox(parent);
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::NoInsert);
    b->setObjectName(objectName);
    return b;
}

void fill(QComboBox* box, const QStringList& items, const QString& text) {
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

QStringList pickList(const QString& category) {
    try {
        return ListValues::texts(Db::main(), category);
    } catch (const DbError&) {
        return {};
    }
}

DocNumberUser numberUser() {
    const MainState& s = Form1().state();
    DocNumberUser u;
    u.currentUser = s.CurrentUser;
    u.jobNumber = s.UserJobNumber;
    u.dailyNumbers = s.opt.OptDailyDocNumbers;
    const int w = s.DocNumberWidth.toInt();
    u.width = w > 0 ? std::min(w, 8) : 6;
    return u;
}

void showRestored(QWidget* w) {
    if (w->windowState() & Qt::WindowMinimized) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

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
