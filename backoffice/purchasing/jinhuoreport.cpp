/*
 * Asks for a month or other period, a print template and a warehouse, then previews the purchase
 * report for them. ShowWith must run before the window is used, since it fills the dates, the
 * template list and the warehouse list that the constructor leaves empty. The button handler reads
 * those boxes, has PurchaseSummary fetch the rows, and passes rows and company details to a
 * Report::Document.
 */
#include "backoffice/purchasing/jinhuoreport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QPointer>

#include "backoffice/core/mainform.h"
#include "backoffice/core/periodform.h"
#include "backoffice/core/windows.h"
#include "backoffice/purchasing/purchasesummary.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
// A QPointer turns null when the window is destroyed, so it is never left pointing at a deleted
// one.
QPointer<TJinhuoReport> g_window;
const QString kTemplates = QStringLiteral("进货月报表格式");
const QString kDefault = QStringLiteral("进货月报表.fr3");
}  // namespace

TJinhuoReport& JinhuoReport() { return onceWindow(g_window); }

TJinhuoReport::TJinhuoReport() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("进货月报表"));
    const PeriodForm::Dates d = PeriodForm::dates(*this);
    RzDateTimeEdit1 = d.from;
    RzDateTimeEdit2 = d.to;
    FlatComboBox1 = new QComboBox(this);
    ComboBox1 = new QComboBox(this);
    PeriodForm::build(*this, QStringLiteral("  请选择一个时间段"), d,
                      {{QStringLiteral("报表格式："), FlatComboBox1}, {QStringLiteral("查询仓库："), ComboBox1}},
                      QStringLiteral("打 印 预 览 "), [this] { FlatButton1Click(); });
}

// Resets the choices at each showing. The templates are read from the folder again, so files added
// meanwhile appear, and the clear() before it keeps names from doubling.
void TJinhuoReport::ShowWith() {
    PeriodForm::thisMonth({RzDateTimeEdit1, RzDateTimeEdit2});
    FlatComboBox1->clear();
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + kTemplates + QLatin1Char('/'), QStringLiteral(".fr3")))
        FlatComboBox1->addItem(QFileInfo(f).fileName());
    const QString chosen = Form1().state().PurchaseReportTemplate;
    FlatComboBox1->setEditable(false);
    // The configured template, or the default if none is configured, is selected only when its
    // file was found; otherwise findText gives -1 and the box keeps its current entry.
    const int at = FlatComboBox1->findText(chosen.isEmpty() ? kDefault : chosen);
    if (at >= 0) FlatComboBox1->setCurrentIndex(at);
    PeriodForm::allWarehouses(ComboBox1, Form1().state().warehouses.items);
    WindowFit::showRestored(this);
}

// The rows are read first, so a database error ends here before a template is opened.
void TJinhuoReport::FlatButton1Click() {
    QList<QVariantMap> rows;
    try {
        rows = PurchaseSummary::reportRows(Db::main(), RzDateTimeEdit1->date(), RzDateTimeEdit2->date(),
                                           ComboBox1->currentText());
    } catch (const DbError& e) {
        Msg::error(e.message());
        return;
    }
    // The box is empty when the folder holds no template; the default name is used then.
    const QString file = FlatComboBox1->currentText().trimmed().isEmpty() ? kDefault : FlatComboBox1->currentText().trimmed();
    Report::Document doc = Report::Document::open(kTemplates, file);
    doc.setRows(std::move(rows));
    const MainState& s = Form1().state();
    const QVariantMap vars{{QStringLiteral("汇总信息"), QString()},
                           {QStringLiteral("公司名称"), s.CompanyName},
                           {QStringLiteral("公司地址"), s.CompanyUrl},
                           {QStringLiteral("公司电话"), s.CompanyPhone},
                           {QStringLiteral("公司备注"), QStringLiteral("无")},
                           {QStringLiteral("操作员"), s.CurrentUser},
                           {QStringLiteral("仓库"), ComboBox1->currentText()}};
    // The lambda keeps its own copy of the map, so it does not depend on this function's locals. A
    // name the map lacks yields an empty value.
    doc.setVariables([vars](const QString& name) { return vars.value(name); });
    doc.preview(this, windowTitle());
}
