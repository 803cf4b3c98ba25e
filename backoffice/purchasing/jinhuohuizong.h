#pragma once
// 进货汇总: the eight purchase summaries (purchasesummary.h) shown in the result window.
#include <QWidget>

class QComboBox;
class QDateEdit;

class TJinhuohuizong : public QWidget {
    Q_OBJECT
public:
    TJinhuohuizong();
    void ShowWith();         // the range this month, every warehouse, then shown
    void FlatButton1Click();  // " 开 始 统 计"

    QDateEdit* RzDateTimeEdit1;
    QDateEdit* RzDateTimeEdit2;
    QComboBox* ComboBox1;
    QComboBox* FlatComboBox10;
};

TJinhuohuizong& Jinhuohuizong();
