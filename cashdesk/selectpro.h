#pragma once
// The cash desk's product picker: the variants with their live stock in the warehouse the cash desk
// sells from; the chosen ones go into the cart.
#include <QWidget>

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class DataGrid;
class MemTable;

namespace Cash {

class TSales_SelectPro : public QWidget {
    Q_OBJECT
public:
    TSales_SelectPro();

    // Search mode as the callers set it: empty (fuzzy), "条码查询", "品名条码".
    QString mode;
    void FormShow();
    void FlatButton7Click();   // 查询
    void SpeedButton1Click();  // 添加(&A)
    void FlatButton1Click();   // 添加两条(W)
    void FlatButton2Click();   // 列表添加(&S)
    void TreeView1Click();
    // Adds the current result row to the cart of the checkout window.
    void addtoadolist();
    // Fills the category tree: 所有类别, then the top categories with their children.
    void loadCategories();
    int resultCount() const;
    // Closes and shows the checkout window again.
    void closeToCheckout();

    QComboBox* FlatComboBox4;  // 模糊查询：
    QTreeWidget* TreeView1;
    DataGrid* DBGrideh1;
    MemTable* results;
    QLineEdit *RzEdit1, *RzEdit2, *RzEdit5, *RzEdit6;  // hidden: 条码, 批次, 颜色, 尺码
    QPushButton *SpeedButton1, *FlatButton1, *FlatButton2, *FlatButton7;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Shows the grid's own columns only; after a query also in their order with the design's hidden ones.
    void applyColumns(bool arrange);
    bool addTwo_ = false;
    bool stop_ = false;
};

// The product picker, created on first use with its categories loaded.
TSales_SelectPro& PickerForm();
}  // namespace Cash
