#pragma once
// 清空部分数据: empties the ticked groups of history after the login password, a question and a
// verified backup, then ends the program.
#include <QList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TClearHistory : public QWidget {
    Q_OBJECT
public:
    TClearHistory();

    void RzCheckBox1Click();    // 全选
    void FlatButton89Click();   // 开 始 清 空

    QList<QCheckBox*> items;    // the 19 items, in order
    QCheckBox* RzCheckBox1;     // 全选
    QLineEdit* PasswordEdit;    // 登录密码：
    QPushButton* FlatButton89;
};

TClearHistory& ClearHistory();
