#pragma once
// 新增往来单位: adds one partner. Proposes the next free code, derives the pinyin initials from
// the name, warns about a name that exists, refuses a code that exists, and after saving either
// prepares the next partner or hands the new customer to the sales order being entered.
#include <QWidget>

#include "backoffice/partners/partnerservice.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TKehu_ADD : public QWidget {
    Q_OBJECT
public:
    TKehu_ADD();

    // What a caller does: restore, show (the show step runs when it becomes visible), then set
    // the kind box when it names one.
    void ShowFor(const QString& kind = {});
    void FormShow();
    void FlatButton1Click();  // 确定保存
    void FlatButton2Click();  // 清  空
    void FlatButton3Click();  // 关  闭
    void FlatButton4Click();  // 批量新增
    void NameChanged();       // the name box changed or was left
    void NameKeyUp();         // pinyin initials while typing

    Partners::Partner boxes() const;

    QTabWidget* RzPageControl1;
    QLineEdit *FlatEdit3, *FlatEdit6, *FlatEdit7, *FlatEdit5, *FlatEdit2, *FlatEdit4, *FlatEdit8, *FlatEdit9,
        *FlatEdit10, *DBNumberEditEh1, *DBNumberEditEh2, *RzNumericEdit1, *FlatComboBox2;
    QLabel* Label15;  // 客户名称已存在
    QComboBox *FlatComboBox8, *FlatComboBox4, *FlatComboBox1, *FlatComboBox6, *FlatComboBox7, *FlatComboBox5,
        *FlatComboBox3, *FlatComboBox9;
    QDateEdit* RzDateTimeEdit1;
    QPlainTextEdit* FlatDBMemo1;
    QPushButton *FlatButton1, *FlatButton2, *FlatButton3, *FlatButton4;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool nameMarked_ = false;
};

TKehu_ADD& Kehu_ADD();
void destroyKehu_ADD();
