#pragma once
// 商品销量汇总查询: picks a summary mode, a value and a date range and shows the summary
// (salessummary.h) in the result window. The mode is remembered between runs (销量查询方式).
#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;

class TSaleHuizong : public QWidget {
    Q_OBJECT
public:
    TSaleHuizong();
    void FormShow();               // this month, the remembered mode, the value "全部"
    void FlatComboBox10Exit();     // leaving the mode box: the value list of the mode shown
    void RzButtonEdit1ButtonClick();  // "选择": the picker of the mode
    void FlatButton89Click();      // " 开 始 统 计"

    QComboBox* FlatComboBox10;  // 查询方式
    QComboBox* RzButtonEdit1;   // 匹配范围
    QPushButton* RzButtonEdit1Button;
    QDateEdit* RzDateTimeEdit1;
    QDateEdit* RzDateTimeEdit2;
    QPushButton* FlatButton89;
    QPushButton* FlatButton1;  // 关  闭

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

TSaleHuizong& SaleHuizong();
