/*
 * Turns a prepared statement and a chosen date range into a report. The caller fills the public
 * members of the shared window and calls open; FormShow reads them to set the title, the dates and
 * the filter list. The start button lets statement join the pieces through DateSearch::build and
 * passes the result to the result window. Since FormShow reads the members, they have to be set
 * before open, and closing clears the statement pieces, so the next report sets them anew.
 */
#include "backoffice/core/pubdatesearch.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QApplication>
#include <QPointer>

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "platform/windowlife.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"

namespace {
QPointer<TPubDateSearch> g_window;
}  // namespace

TPubDateSearch& PubDateSearch() { return onceWindow(g_window); }

// Deleting null does nothing, so this may run when the window was never made; the QPointer turns
// null with the deletion.
void destroyPubDateSearch() { delete g_window.data(); }

TPubDateSearch::TPubDateSearch() {
    setWindowFlag(Qt::Dialog);
    WindowFit::keepInside(this);
    auto* layout = new QVBoxLayout(this);
    TitleText = new QLabel(this);
    QFont f = TitleText->font();
    f.setPointSize(13);
    f.setBold(true);
    TitleText->setFont(f);
    TitleText->setAlignment(Qt::AlignCenter);
    layout->addWidget(TitleText);

    filterRow_ = new QWidget(this);
    auto* filterLayout = new QHBoxLayout(filterRow_);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLabel = new QLabel(filterRow_);
    FlatComboBox10 = new QComboBox(filterRow_);
    FlatComboBox10->setEditable(true);
    filterLayout->addWidget(filterLabel);
    filterLayout->addWidget(FlatComboBox10, 1);
    layout->addWidget(filterRow_);

    auto* dates = new QFormLayout;
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit2 = new QDateEdit(this);
    for (QDateEdit* e : {RzDateTimeEdit1, RzDateTimeEdit2}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dates->addRow(QStringLiteral("开始时间："), RzDateTimeEdit1);
    dates->addRow(QStringLiteral("结束时间："), RzDateTimeEdit2);
    layout->addLayout(dates);
    FlatButton89 = new QPushButton(QStringLiteral(" 开 始 统 计"), this);
    layout->addWidget(FlatButton89);
    connect(FlatButton89, &QPushButton::clicked, this, &TPubDateSearch::FlatButton89Click);
}

// A dialog already visible gets no new show event, so FormShow is called directly there; a hidden
// one reaches it through showEvent.
void TPubDateSearch::open() {
    if (isVisible()) {
        // A new report while the dialog shows another: its title, filter list and dates, not the old ones.
        FormShow();
        raise();
        activateWindow();
        return;
    }
    WindowFit::showRestored(this);
}

void TPubDateSearch::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A restore by the window system must not reset the dates and filter the user has entered.
    if (!e->spontaneous()) FormShow();
}

void TPubDateSearch::FormShow() {
    const QDate today = Clock::today();
    // The range starts on 1 January and ends tomorrow: on 2024-05-17 it is 2024-01-01 to
    // 2024-05-18.
    RzDateTimeEdit1->setDate(QDate(today.year(), 1, 1));
    RzDateTimeEdit2->setDate(today.addDays(1));
    setWindowTitle(TitleText->text());
    filterLabel->setText(FilterField + QStringLiteral("："));
    const bool filtered = !FilterField.isEmpty();
    filterRow_->setVisible(filtered);
    if (filtered) {
        FlatComboBox10->clear();
        // When the list cannot be read, 全部 is added by hand, so the box still offers the entry
        // chosen below and the dialog can be used.
        try {
            FlatComboBox10->addItems(DateSearch::filterValues(Db::main(), FilterField));
        } catch (const DbError& e) {
            FlatComboBox10->addItem(QStringLiteral("全部"));
            Msg::error(QStringLiteral("读取筛选列表出错。\n") + e.message());
        }
        FlatComboBox10->setCurrentText(QStringLiteral("全部"));
    }
    // The filter row may have appeared or gone, which changes the height needed.
    adjustSize();
}

DateSearch::Statement TPubDateSearch::statement() const {
    // isHidden tells whether the row itself was hidden by FormShow; isVisible would also be false
    // whenever the dialog is not on screen.
    const QString value = filterRow_->isHidden() ? QString() : FlatComboBox10->currentText();
    // The condition names FilterColumn when it is set and FilterField otherwise. Without a
    // FilterField the value passed is empty.
    return DateSearch::build(SelectHead, DateField, SelectTail, FilterColumn.isEmpty() ? FilterField : FilterColumn,
                             FilterField.isEmpty() ? QString() : value, RzDateTimeEdit1->date(),
                             RzDateTimeEdit2->date(), HeadParams);
}

void TPubDateSearch::FlatButton89Click() {
    const QString title = TitleText->text();
    const DateSearch::Statement s = statement();
    Form1().AddLog(title);
    ShowSQLTable().ShowQuery(title, s.sql, s.params, AvgColumn1, AvgColumn2);
    // Closing comes last, because closeEvent clears the pieces and average columns used above.
    close();
}

void TPubDateSearch::closeEvent(QCloseEvent* e) {
    // The window is reused, so a filter, bound value or average column left here would slip into
    // the next report whose caller does not set it.
    FilterField.clear();
    FilterColumn.clear();
    SelectHead.clear();
    SelectTail.clear();
    DateField.clear();
    HeadParams.clear();
    AvgColumn1 = 0;
    AvgColumn2 = 0;
    FlatComboBox10->setCurrentText(QStringLiteral("全部"));
    QWidget::closeEvent(e);
}
