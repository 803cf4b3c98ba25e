/*
 * Gathers the filter for a daily sales report, reads its rows and variables through DailySales and
 * previews them in a chosen .fr3 template. Showing the window resets the dates, templates,
 * warehouse and staff boxes, but not the customer label. A caller can therefore set the customer
 * first and show the window afterwards, and closing puts the label back to its placeholder.
 * Nothing is queried until the preview button is pressed.
 */
#include "backoffice/sales/salesdayreport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "backoffice/sales/dailysales.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
// A QPointer turns null by itself when the window is deleted, so no dangling pointer is left
// behind.
QPointer<TSalesDayReport> g_window;
// Serves both as the folder name under data and as the first argument when the template is opened,
// so the listing and the opening must go on sharing it.
const QString kTemplates = QStringLiteral("销售日报表格式");
const QString kDefault = QStringLiteral("销售日报表.fr3");
// Both the label's caption and the mark for "no customer chosen"; the query compares the label's
// text with it.
const QString kNoCustomer = QStringLiteral("客户编号");
const char* kHelpKeyword = "HelpKeyword";

// The closing entry is the "all" choice and ends up selected: items A and B with last L give A, B,
// L with L current.
void refill(QComboBox* box, const QStringList& items, const QString& last) {
    box->clear();
    box->addItems(items);
    box->addItem(last);
    box->setCurrentText(last);
}
}  // namespace

TSalesDayReport& SalesDayReport() { return onceWindow(g_window); }

TSalesDayReport::TSalesDayReport() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("销售日报"));
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit2 = new QDateEdit(this);
    for (QDateEdit* d : {RzDateTimeEdit1, RzDateTimeEdit2}) {
        // This format also reaches the report, because the query passes on the text of the date
        // boxes.
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    ComboBox1 = new QComboBox(this);
    FlatComboBox1 = new QComboBox(this);
    FlatComboBox2 = new QComboBox(this);
    FlatComboBox3 = new QComboBox(this);
    RzCheckBox6 = new QCheckBox(QStringLiteral("按销售日期排序(没选中则按单号排序)"), this);
    Label3 = new QLabel(kNoCustomer, this);
    FlatButton89 = new QPushButton(QStringLiteral("查 询 预 览"), this);
    FlatButton1 = new QPushButton(QStringLiteral("关  闭"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("开始时间："), RzDateTimeEdit1);
    form->addRow(QStringLiteral("结束时间："), RzDateTimeEdit2);
    form->addRow(QStringLiteral("查询仓库："), ComboBox1);
    form->addRow(QStringLiteral("报表格式："), FlatComboBox1);
    form->addRow(QStringLiteral("操 作 员："), FlatComboBox2);
    form->addRow(QStringLiteral("业 务 员："), FlatComboBox3);
    form->addRow(QStringLiteral("客户："), Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton89);
    buttons->addWidget(FlatButton1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(RzCheckBox6);
    root->addLayout(buttons);
    WindowFit::fit(this, 400, 320);

    connect(FlatButton89, &QPushButton::clicked, this, [this] { FlatButton89Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, &QWidget::close);
}

// A missing key leaves its value as it was. The label is filled before the window is shown, and
// FormShow does not overwrite it.
void TSalesDayReport::takeArgs(const QVariantMap& args) {
    if (args.contains(QStringLiteral("Label3"))) Label3->setText(args.value(QStringLiteral("Label3")).toString());
    if (args.contains(QStringLiteral("Label3.HelpKeyword")))
        Label3->setProperty(kHelpKeyword, args.value(QStringLiteral("Label3.HelpKeyword")).toString());
    WindowFit::showRestored(this);
}

void TSalesDayReport::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Resetting on those would throw away the choices already made.
    if (!e->spontaneous()) FormShow();
}

void TSalesDayReport::FormShow() {
    const QDate today = Clock::now().date();
    RzDateTimeEdit1->setDate(today);
    RzDateTimeEdit2->setDate(today);
    const MainState& s = Form1().state();
    FlatComboBox1->clear();
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + kTemplates + QLatin1Char('/'), QStringLiteral(".fr3")))
        FlatComboBox1->addItem(QFileInfo(f).fileName());
    // findText gives -1 when the remembered template is no longer in the folder; the box then
    // stays on its first entry, or empty if there are no templates.
    const int at = FlatComboBox1->findText(s.SalesDayReportTemplate.isEmpty() ? kDefault : s.SalesDayReportTemplate);
    if (at >= 0) FlatComboBox1->setCurrentIndex(at);
    refill(ComboBox1, s.warehouses.items, DailySales::kAllWarehouses);
    refill(FlatComboBox2, s.salesmen.items, DailySales::kAllStaff);
    refill(FlatComboBox3, s.salesmen.items, DailySales::kAllStaff);
}

void TSalesDayReport::FlatButton89Click() {
    DailySales::Filter f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.warehouse = ComboBox1->currentText();
    f.clerk = FlatComboBox2->currentText();
    f.salesman = FlatComboBox3->currentText();
    // With the placeholder showing, customerCode keeps its default, so the filter names no
    // customer.
    if (Label3->text() != kNoCustomer) f.customerCode = Label3->text();
    f.byDate = RzCheckBox6->isChecked();
    const MainState& s = Form1().state();
    // Values are matched by position, and the 业务员 box comes before the 操作员 box here. Both are
    // strings, so swapping them would compile and go unnoticed.
    const DailySales::Context c{s.CompanyName,
                                s.CompanyUrl,
                                s.CompanyPhone,
                                s.CurrentUser,
                                ComboBox1->currentText(),
                                FlatComboBox3->currentText(),
                                FlatComboBox2->currentText(),
                                RzDateTimeEdit1->text(),
                                RzDateTimeEdit2->text(),
                                Clock::now()};
    // The box is blank when the folder holds no template, and the default name is used instead.
    const QString file = FlatComboBox1->currentText().trimmed().isEmpty() ? kDefault : FlatComboBox1->currentText().trimmed();
    Report::Document doc = Report::Document::open(kTemplates, file);
    // Only what the template shows is read; the built-in layout shows every column.
    const QStringList fields = doc.isBuiltin() ? QStringList() : Report::datasetFields(doc.layout());
    QList<QVariantMap> rows;
    QVariantMap vars;
    // Both reads finish before the document receives anything, so a database error shows its
    // message and no half-filled preview opens.
    try {
        rows = DailySales::rows(Db::main(), f, fields);
        vars = DailySales::variables(Db::main(), f, c);
    } catch (const DbError& e) {
        Msg::error(e.message());
        return;
    }
    doc.setRows(std::move(rows));
    // The lambda holds its own copy of vars, so it stays usable after this method returns. An
    // unknown name gives an invalid QVariant.
    doc.setVariables([vars](const QString& name) { return vars.value(name); });
    doc.preview(this, windowTitle());
}

void TSalesDayReport::closeEvent(QCloseEvent* e) {
    // The customer ends with the window; its name stays with the label.
    ComboBox1->setCurrentText(DailySales::kAllWarehouses);
    // FormShow leaves this label alone, so without the reset a window shown again would still
    // filter by the previous customer.
    Label3->setText(kNoCustomer);
    QWidget::closeEvent(e);
}
