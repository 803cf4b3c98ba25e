#pragma once
// 进货月报表: the valid purchase orders of a period, line by line, printed through a template of
// data/进货月报表格式/.
#include <QWidget>

class QComboBox;
class QDateEdit;

class TJinhuoReport : public QWidget {
    Q_OBJECT
public:
    TJinhuoReport();
    void ShowWith();          // this month, the default template, every warehouse
    void FlatButton1Click();  // "打 印 预 览 "

    QDateEdit* RzDateTimeEdit1;
    QDateEdit* RzDateTimeEdit2;
    QComboBox* FlatComboBox1;  // 报表格式
    QComboBox* ComboBox1;      // 查询仓库
};

TJinhuoReport& JinhuoReport();
