#pragma once
// The date-range query dialog: completes a report statement prepared by its caller with a date
// range and an optional filter value, and shows the rows in the result window.
//
// SelectHead, DateField and SelectTail are statement pieces from the program's own code, never text
// from a setting or a user. The dates and the filter value are bound parameters; a caller whose head
// needs a value of its own (a product code, say) names a parameter in the head and hands the value
// over in HeadParams.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

#include "backoffice/core/datesearch.h"

class TPubDateSearch : public QWidget {
    Q_OBJECT
public:
    TPubDateSearch();

    // Set by the caller before it shows the dialog; emptied whenever the dialog closes.
    QLabel* TitleText;
    QString SelectHead, DateField, SelectTail, FilterField;
    // The column the filter condition names, when it is not FilterField itself (a statement that
    // joins two tables holding the column names the table). FilterField still names the list.
    QString FilterColumn;
    Params HeadParams;
    int AvgColumn1 = 0, AvgColumn2 = 0;

    // Restore when minimised, then show; a dialog already on screen takes the new report at once.
    void open();
    void FormShow();
    void FlatButton89Click();  // " 开 始 统 计"
    DateSearch::Statement statement() const;

    QLabel* filterLabel;
    QComboBox* FlatComboBox10;
    QDateEdit *RzDateTimeEdit1, *RzDateTimeEdit2;
    QPushButton* FlatButton89;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* filterRow_;
};

TPubDateSearch& PubDateSearch();
void destroyPubDateSearch();
