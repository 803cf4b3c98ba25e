#pragma once
// 请选择历史挂单: the cashier's held orders, newest first. Enter or a double click takes the chosen
// order back into the cart; orders can be deleted one by one or all at once.
#include <QDialog>

#include "common/db.h"

class QPushButton;
class DataGrid;
class MemTable;

namespace Cash {

class TReadGuaDan : public QDialog {
    Q_OBJECT
public:
    TReadGuaDan();

    // The list's statement and its parameters, set by the caller before the window shows.
    QString ListStatement;
    Params ListParams;

    void FormShow();           // runs the list, the grid takes the focus
    void FormActivate();       // the list again
    void DBGridEh1DblClick();  // load
    void SpeedButton1Click();  // 读取所选挂单(&A)
    void RzBitBtn1Click();     // 删除所选挂单&D)
    void FlatButton2Click();   // 清空全部挂单(&S)
    void FlatButton1Click();   // 关闭(&C)
    // Deletes the held orders with these numbers; false (and told) when nothing was deleted.
    bool ClearGuadan(const QStringList& numbers, bool all = false);
    // The number of the selected row; empty when none.
    QString selectedNumber() const;

    DataGrid* DBGridEh1;
    MemTable* ADOQuery1;
    QPushButton *SpeedButton1, *RzBitBtn1, *FlatButton2, *FlatButton1;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool query();
    void closeQuery();
};

// The held-orders window, created on first use.
TReadGuaDan& ReadGuaDanForm();
}  // namespace Cash
