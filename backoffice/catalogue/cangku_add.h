#pragma once
// 增加仓库: a new warehouse with a short code.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TCangku_Add : public QWidget {
    Q_OBJECT
public:
    TCangku_Add();

    void FlatButton4Click();   // 确定添加
    void SpeedButton1Click();  // 取  消

    QLineEdit* Edit1;     // 仓库名称
    QComboBox* ComboBox1;  // 仓库编码
    QPushButton *FlatButton4, *SpeedButton1;
};

TCangku_Add& Cangku_Add();
void destroyCangku_Add();
