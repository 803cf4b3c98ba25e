#pragma once
// 销售日报: the sales of a date range, line by line, printed through a template of
// data/销售日报表格式/ (rows and values from dailysales.h). The partner register opens it for one
// customer (Label3 holds the code, its help keyword the name) until it closes.
#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class TSalesDayReport : public QWidget {
    Q_OBJECT
public:
    TSalesDayReport();
    // The opener's args: "Label3" the customer code, "Label3.HelpKeyword" its name; then shown.
    void takeArgs(const QVariantMap& args);
    void FormShow();          // today to today, the templates, every warehouse and employee
    void FlatButton89Click();  // "查 询 预 览"

    QDateEdit* RzDateTimeEdit1;
    QDateEdit* RzDateTimeEdit2;
    QComboBox* ComboBox1;      // 查询仓库
    QComboBox* FlatComboBox1;  // 报表格式
    QComboBox* FlatComboBox2;  // 操 作 员
    QComboBox* FlatComboBox3;  // 业 务 员
    QCheckBox* RzCheckBox6;    // by date
    QLabel* Label3;            // the customer code, "客户编号" for none
    QPushButton *FlatButton89, *FlatButton1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

TSalesDayReport& SalesDayReport();
