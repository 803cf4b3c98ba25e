#pragma once
// 销 售 利 润 查 询: the period, warehouse and cost basis of one of the five profit reports, whose
// name the main window's command hands over (FlatComboBox10). The report shows in the result
// window and this window closes.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class TLiRun_form : public QWidget {
    Q_OBJECT
public:
    TLiRun_form();

    // The report's name into the hidden report box and the title; then shown.
    void openReport(const QString& report);
    void FormShow();
    void FlatButton89Click();  // " 开 始 统 计"

    QLabel* RzPanel1;
    QString FlatComboBox10;  // the report's name
    QDateEdit *RzDateTimeEdit1, *RzDateTimeEdit2;
    QComboBox* ComboBox1;
    QCheckBox* RzCheckBox1;
    QPushButton* FlatButton89;

protected:
    void showEvent(QShowEvent* e) override;
};

TLiRun_form& LiRun_form();
void destroyLiRun_form();
