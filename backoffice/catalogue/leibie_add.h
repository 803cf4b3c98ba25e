/*
 * Window for entering one new category, reached through a single shared instance.
 */
#pragma once
// 新增商品类别
#include "backoffice/catalogue/categoryform.h"

class Tleibie_add : public CategoryForm {
    Q_OBJECT
public:
    Tleibie_add();

    QPushButton *AddButton, *ClearButton;  // 确定添加, 清   空

    void AddClick();
    void ClearClick();
};

Tleibie_add& leibie_add();
void destroyleibie_add();
