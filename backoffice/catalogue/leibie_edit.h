#pragma once
// 修改商品类别: a new name reaches every product, line and product name of the category.
#include "backoffice/catalogue/categoryform.h"

class Tleibie_edit : public CategoryForm {
    Q_OBJECT
public:
    Tleibie_edit();

    QPushButton *EditButton, *CloseButton;  // 确定修改, 关    闭
    QString OldName, OldCode;

    // Fills the boxes from the category's row.
    bool openCategory(const QString& name);
    void EditClick();
};

Tleibie_edit& leibie_edit();
void destroyleibie_edit();
