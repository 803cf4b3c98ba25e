#pragma once
// 新建客户资料: a new customer or member registered at the till.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace Cash {

class TQRV_KehuADD : public QDialog {
    Q_OBJECT
public:
    TQRV_KehuADD();

    void FormShow();           // number, discount, birthday and lists renewed
    void FlatButton6Click();   // 确定保存
    void FlatButton4Click();   // 清  空
    void FlatComboBox7Exit();  // leaving 价格类型
    void FlatComboBox8Exit();  // leaving 客户类型
    void FlatEdit6KeyUp();     // the name typed: the mnemonic follows

    QTabWidget* pages;
    QLineEdit *FlatEdit1 /*编号*/, *FlatEdit6 /*名称*/, *contact, *phone, *discount, *email, *fax, *msn, *qq,
        *mnemonic, *other;
    QComboBox *FlatComboBox8 /*类型*/, *FlatComboBox7 /*价格类型*/, *region, *address, *remark, *brand, *hobbies;
    QDateEdit* birthday;
    QPlainTextEdit* profile;
    QPushButton *FlatButton6, *FlatButton4, *FlatButton3;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The new-member window, created on first use.
TQRV_KehuADD& KehuAddForm();
}  // namespace Cash
