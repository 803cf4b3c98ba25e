#pragma once
// 新增商品类别
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

class Tleibie_add : public QWidget {
    Q_OBJECT
public:
    Tleibie_add();

    QLineEdit *NameEdit, *CodeEdit;
    QComboBox* ParentBox;  // 所属类别
    QPushButton *AddButton, *ClearButton;  // 确定添加, 清   空

    void AddClick();
    void ClearClick();
};

Tleibie_add& leibie_add();
void destroyleibie_add();
