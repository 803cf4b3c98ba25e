#include "backoffice/purchasing/jinhuoreport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/purchasing/purchasesummary.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TJinhuoReport> g_window;
const QString kAll = QStringLiteral("所有仓库");
const QString kTemplates = QStringLiteral("进货月报表格式");
const QString kDefault = QStringLiteral("进货月报表.fr3");
}  // namespace

TJinhuoReport& JinhuoReport() { return onceWindow(g_window); }

TJinhuoReport::TJinhuoReport() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("进货月报表"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("  请选择一个时间段"), this));
    auto* form = new QFormLayout;
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit2 = new QDateEdit(this);
    for (QDateEdit* d : {RzDateTimeEdit1, RzDateTimeEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    FlatComboBox1 = new QComboBox(this);
    ComboBox1 = new QComboBox(this);
    form->addRow(QStringLiteral("开始时间："), RzDateTimeEdit1);
    form->addRow(QStringLiteral("结束时间："), RzDateTimeEdit2);
    form->addRow(QStringLiteral("报表格式："), FlatComboBox1);
    form->addRow(QStringLiteral("查询仓库："), ComboBox1);
    root->addLayout(form);
    auto* preview = new QPushButton(QStringLiteral("打 印 预 览 "), this);
    auto* close = new QPushButton(QStringLiteral("关  闭"), this);
    root->addWidget(preview);
    root->addWidget(close);
    connect(preview, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    WindowFit::fit(this, 360, 260);
}

void TJinhuoReport::ShowWith() {
    const QDate today = QDate::currentDate();
    RzDateTimeEdit1->setDate(QDate(today.year(), today.month(), 1));
    RzDateTimeEdit2->setDate(today);
    FlatComboBox1->clear();
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + kTemplates + QLatin1Char('/'), QStringLiteral(".fr3")))
        FlatComboBox1->addItem(QFileInfo(f).fileName());
    const QString chosen = Form1().state().PurchaseReportTemplate;
    FlatComboBox1->setEditable(false);
    const int at = FlatComboBox1->findText(chosen.isEmpty() ? kDefault : chosen);
    if (at >= 0) FlatComboBox1->setCurrentIndex(at);
    ComboBox1->clear();
    ComboBox1->addItems(Form1().state().warehouses.items);
    ComboBox1->addItem(kAll);
    ComboBox1->setCurrentText(kAll);
    WindowFit::showRestored(this);
}

void TJinhuoReport::FlatButton1Click() {
    QList<QVariantMap> rows;
    try {
        rows = PurchaseSummary::reportRows(Db::main(), RzDateTimeEdit1->date(), RzDateTimeEdit2->date(),
                                           ComboBox1->currentText());
    } catch (const DbError& e) {
        Msg::error(e.message());
        return;
    }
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
    doc.setVariables([vars](const QString& name) { return vars.value(name); });
    doc.preview(this, windowTitle());
}
