#pragma once
// The category dialog 新增商品类别 and 修改商品类别 share: name, code and parent category boxes
// under a line of guidance, two buttons, the hints below; and the messages of a refused change.
#include <QStringList>
#include <QWidget>

#include "backoffice/catalogue/categories.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class CategoryForm : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        QString title, guidance;
        bool nameRequired;             // "必填" beside the name
        QString first, second;         // the buttons' captions
        QStringList hints;             // the lines below the buttons
    };

    QLineEdit *NameEdit, *CodeEdit;
    QComboBox* ParentBox;  // 所属类别

protected:
    explicit CategoryForm(const Shape& shape);
    QPushButton *first_, *second_;
    // Shows why the categories refused the change (nameTaken: the window's words for a name in use);
    // false when they did not.
    static bool refused(Categories::Result r, const QString& nameTaken);
};
