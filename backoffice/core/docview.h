#pragma once
// What the views of a stored purchase order and a stored sales order share: the order's number,
// its lines' table and grid, the payments panel with its handlers, the print templates of the
// family's folder, and locking. Each family builds its boxes, commands and edit rules over it; its
// texts, permissions and template folder come as data.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "backoffice/core/docpayments.h"

class DataGrid;
class MemTable;
class QComboBox;
class QPushButton;

class DocViewWindow : public QWidget {
    Q_OBJECT
public:
    // Locked: nothing typed into, the payments panel hidden.
    void lock();
    void RzBitBtn1Click();    // 查看付款记录
    void FlatButton4Click();  // 添加付款
    void FlatButton6Click();  // 修改金额
    void FlatButton7Click();  // 删除所选
    void refreshPayments();   // 刷  新
    // The order templates of the family's folder (data/<folder>/), by name.
    QStringList templates() const;
    const QString& number() const { return number_; }

    // 上页/下页 over the list the order was opened from: moveList moves the list's current row by
    // one (false, and nothing changes, at either end); the window then opens listNumber's order,
    // or, without listNumber, the list has opened it. Unset when not opened from a list.
    std::function<bool(int step)> moveList;
    std::function<QString()> listNumber;

    MemTable* MemTableEh1 = nullptr;
    MemTable* payments = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    DataGrid* DBGridEh3 = nullptr;
    DocPaymentsPanel* PaymentPanel = nullptr;

protected:
    explicit DocViewWindow(const QString& templateFolder);
    // The panel, where the family lays it out; its ledger is connected by the family.
    DocPaymentsPanel* buildPayments(const DocPaymentsShape& shape, const QComboBox* account);
    virtual void setEditable(bool on) = 0;
    // Opens the stored order the list now stands on.
    virtual void openListed(const QString& number) = 0;
    // 上页 (-1) and 下页 (1).
    void page(int by);

    QString number_;
    bool editing_ = false;

private:
    QString templateFolder_;
};
