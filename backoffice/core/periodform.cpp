/*
 * Assembles a report window around two date boxes. dates makes the two editors, build lays them
 * out with the caller's own boxes and wires the buttons, and thisMonth and allWarehouses put in
 * starting values. The editors pass from call to call in a Dates value, and nothing is remembered
 * here between windows.
 */
#include "backoffice/core/periodform.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/windowfit.h"

namespace PeriodForm {

Dates dates(QWidget& w) {
    const Dates d{new QDateEdit(&w), new QDateEdit(&w)};
    for (QDateEdit* e : {d.from, d.to}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    return d;
}

void build(QWidget& w, const QString& heading, const Dates& d, const QList<QPair<QString, QWidget*>>& rows,
           const QString& runCaption, const std::function<void()>& run) {
    auto* root = new QVBoxLayout(&w);
    root->addWidget(new QLabel(heading, &w));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("开始时间："), d.from);
    form->addRow(QStringLiteral("结束时间："), d.to);
    for (const auto& [caption, box] : rows) form->addRow(caption, box);
    root->addLayout(form);
    auto* runButton = new QPushButton(runCaption, &w);
    auto* close = new QPushButton(QStringLiteral("关  闭"), &w);
    root->addWidget(runButton);
    root->addWidget(close);
    // The button holds its own copy of run, so whatever run refers to has to live as long as the
    // window.
    QObject::connect(runButton, &QPushButton::clicked, &w, [run] { run(); });
    QObject::connect(close, &QPushButton::clicked, &w, &QWidget::close);
    WindowFit::fit(&w, 360, 260);
}

// On the 1st of a month both boxes show the same day.
void thisMonth(const Dates& d) {
    const QDate today = QDate::currentDate();
    d.from->setDate(QDate(today.year(), today.month(), 1));
    d.to->setDate(today);
}

void allWarehouses(QComboBox* box, const QStringList& warehouses) {
    const QString all = QStringLiteral("所有仓库");
    box->clear();
    box->addItems(warehouses);
    // Added after the warehouses, so the entry comes last whatever order they arrive in.
    box->addItem(all);
    box->setCurrentText(all);
}

}  // namespace PeriodForm
