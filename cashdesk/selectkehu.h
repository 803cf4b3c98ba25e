#pragma once
// 请选择一个客户: the cash desk's customer search. Choosing a customer fills the checkout window's
// customer panel, price type, discount, balance and points.
#include <QDialog>

#include "common/db.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace Cash {

class Tform1;

class TSelectKeHuForm : public QDialog {
    Q_OBJECT
public:
    TSelectKeHuForm();

    void FormShow();           // all customers, the type tree rebuilt
    void FlatButton1Click();   // 刷新: the current query again
    void FlatButton7Click();   // 查询: fuzzy search of the search box
    void TreeView1Click(const QString& node);
    void SpeedButton1Click();  // 选择: take the current row
    void FlatButton2Click();   // 新增客户

    QComboBox* FlatComboBox4;  // 模糊查询：
    QTableWidget* DBGrideh1;
    QTreeWidget* TreeView1;
    QPushButton *FlatButton1, *FlatButton7, *SpeedButton1, *FlatButton2, *FlatButton3;
    QLabel* footer;            // 合计：

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void fill(const QList<Row>& rows);
    std::function<QList<Row>()> current_;
    QList<Row> rows_;
};

// The customer of the current row onto the checkout window (also held orders reload through it).
void chooseCustomer(Tform1& main, const Row& customer);
// Enter in the customer box: the search window, filtered by the box's text.
void loadmember(Tform1& main);
// The customer box's keys (Enter, Esc) and its button.
void installCustomerPanel(Tform1& main);

// The customer picker, created on first use.
TSelectKeHuForm& KehuForm();
}  // namespace Cash
