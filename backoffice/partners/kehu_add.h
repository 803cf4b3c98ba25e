#pragma once
// 新增往来单位: adds one partner. Proposes the next free code, derives the pinyin initials from
// the name, warns about a name that exists, refuses a code that exists, and after saving either
// prepares the next partner or hands the new customer to the sales order being entered.
#include "backoffice/partners/partnerwindow.h"

class QDateEdit;
class QPushButton;

class TKehu_ADD : public PartnerWindow {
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

    QDateEdit* RzDateTimeEdit1;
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
