#pragma once
// 资金银行: every account with its movements and balance over a period (AccountBalance), adding,
// renaming and deleting accounts, one account's ledger (钱流明细账), and the three dialogs of the
// selected account: 资金调拨, 资金银行余额修改, 期初金额调整.
#include <QDate>
#include <QWidget>
#include <functional>

#include "backoffice/finance/accountservice.h"

class DataGrid;
class MemTable;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QCheckBox;

class TMoneyATMForm : public QWidget {
    Q_OBJECT
public:
    TMoneyATMForm();

    void FormShow();
    void FlatButton8Click();   // 统计
    void FlatButton1Click();   // 刷  新
    void SpeedButton1Click();  // 增加帐号
    void FlatButton4Click();   // 修改名称
    void FlatButton5Click();   // 删除所选
    void FlatButton3Click();   // 查看所选帐号钱流明细账
    void FlatButton2Click();   // 期初金额调整
    void FlatButton6Click();   // 修改资金余额
    void FlatButton7Click();   // 资金调拨

    // The selected row (AccountBalance's columns), empty when none.
    QVariantMap currentRow() const;
    // The selected row for a dialog, once the user has permission `right` (0: none needed); empty,
    // and the user told why, when there is none.
    QVariantMap accountFor(int right) const;

    QDateEdit *RzDateTimeEdit1, *RzDateTimeEdit2;
    QPushButton *FlatButton8, *FlatButton3, *FlatButton6, *SpeedButton1, *FlatButton5, *FlatButton4, *FlatButton1,
        *FlatButton2, *FlatButton7;
    MemTable* ADOQuery1;
    DataGrid* DBGridEh1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load(const QDate& from, const QDate& to);
    void nameAccount(const QString& prompt, const std::function<Account::Result(const QString&)>& change,
                     const QString& failed, const QString& done);
    QDate from_, to_;
};

class TMoneyDiaobo : public QWidget {
    Q_OBJECT
public:
    TMoneyDiaobo();
    void FormShow();
    void FlatButton1Click();  // 确定调拨
    void FlatButton2Click();  // 关  闭
    void amountChanged();

    QLineEdit *SourceEdit, *BalanceEdit, *AmountEdit, *RestEdit;
    QComboBox *TargetBox, *SummaryBox;
    QCheckBox* VoucherCheck;
    QPushButton *FlatButton1, *FlatButton2;

protected:
    void showEvent(QShowEvent* e) override;
};

class TMoney_Change_Form : public QWidget {
    Q_OBJECT
public:
    TMoney_Change_Form();
    void FlatButton1Click();  // 确定修改
    void FlatButton2Click();  // 关  闭
    void amountChanged();

    QLineEdit *AccountEdit, *OldEdit, *NewEdit, *DiffEdit, *SummaryEdit;
    QCheckBox* VoucherCheck;
    QPushButton *FlatButton1, *FlatButton2;
};

class TMoneySetForm : public QWidget {
    Q_OBJECT
public:
    TMoneySetForm();
    void FormShow();
    void FlatButton1Click();  // 保存修改
    void FlatButton2Click();  // 关  闭

    QLineEdit *AccountEdit, *OpeningEdit, *NewEdit;
    QComboBox* SummaryBox;
    QPushButton *FlatButton1, *FlatButton2;

protected:
    void showEvent(QShowEvent* e) override;
};

TMoneyATMForm& MoneyATMForm();
TMoneyDiaobo& MoneyDiaobo();
TMoney_Change_Form& Money_Change_Form();
TMoneySetForm& MoneySetForm();
void destroyMoneyWindows();
