/*
 * Gives the order views their payments panel, paging through the list they were opened from, and
 * the names of their print templates. buildPayments has to run before lock or a payment button,
 * since those use PaymentPanel directly.
 */
#include "backoffice/core/docview.h"

#include <QFileInfo>

#include "common/utils.h"
#include "platform/appdir.h"

DocViewWindow::DocViewWindow(const QString& templateFolder) : templateFolder_(templateFolder) {}

DocPaymentsPanel* DocViewWindow::buildPayments(const DocPaymentsShape& shape, const QComboBox* account) {
    PaymentPanel = new DocPaymentsPanel(shape, account, this);
    payments = PaymentPanel->rows;
    DBGridEh3 = PaymentPanel->grid;
    return PaymentPanel;
}

void DocViewWindow::lock() {
    setEditable(false);
    PaymentPanel->hide();
}

void DocViewWindow::page(int by) {
    // The list moves first, then its new number is opened; at either end moveList returns false
    // and the shown document stays.
    if (!moveList || !moveList(by)) return;
    if (listNumber) openListed(listNumber());
}

void DocViewWindow::RzBitBtn1Click() { PaymentPanel->open(); }
void DocViewWindow::FlatButton4Click() { PaymentPanel->addClick(); }
void DocViewWindow::FlatButton6Click() { PaymentPanel->changeClick(); }
void DocViewWindow::FlatButton7Click() { PaymentPanel->deleteClick(); }
void DocViewWindow::refreshPayments() { PaymentPanel->refresh(); }

QStringList DocViewWindow::templates() const {
    QStringList names;
    for (const QString& f : GetAllFile(appPath(QStringLiteral("data/") + templateFolder_ + QLatin1Char('/')), QStringLiteral(".fr3")))
        names << QFileInfo(f).fileName();
    // Sorted so that the order does not depend on how the folder is read.
    names.sort();
    return names;
}
