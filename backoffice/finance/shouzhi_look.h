#pragma once
// 查看收支单: one stored voucher of the voucher list, locked until 编辑; steps through the list;
// re-saves with permission 73; copies the voucher into the entry window (转  入).
#include <QVariantMap>
#include <functional>
#include <QWidget>

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class Tshouzhi_Look : public QWidget {
    Q_OBJECT
public:
    Tshouzhi_Look();

    // Loads a row of the list (whole 临时收支表 row) and shows the window, locked.
    void load(const QVariantMap& row);
    void FormShow();
    void Button1Click();      // 锁定
    void ToolButton6Click();  // 编  辑
    void ToolButton8Click();  // 添加一行
    void ToolButton9Click();  // 删  除
    void FlatButton2Click();  // 保存修改(&S)
    void FlatButton1Click();  // 取  消(&N)
    void ToolButton1Click();  // 上  页
    void ToolButton2Click();  // 下  页
    void ToolButton10Click(); // 转  入
    void ToolButton5Click();  // 预览(&V)
    void ToolButton3Click();  // 打印(&P)
    void EXCEL1Click();
    void postLines();
    QVariant frxReport1GetValue(const QString& name) const;

    // Moves the list's current row by one: false when it stays (first or last row).
    std::function<bool(int step)> moveList;
    // The list's current row after a move.
    std::function<QVariantMap()> listRow;

    QDateEdit* RzDateTimeEdit1;
    QLineEdit *RzEdit1, *OperatorEdit;
    QComboBox *FlatComboBox1, *FlatComboBox2, *FlatComboBox3, *FlatComboBox4, *FlatComboBox5, *FlatComboBox6,
        *FlatComboBox7, *ComboBox1;
    QCheckBox* RzCheckBox1;
    QPushButton *FlatButton2, *FlatButton1;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton6, *ToolButton8, *ToolButton9, *ToolButton5, *ToolButton3,
        *ToolButton10;
    MemTable* MemTableEh1;
    DataGrid* DBGridEh1;
    QMenu* PopupMenu1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setLocked(bool locked);
    void step(int by);
    int atEnd_ = 0;  // -1 / 1: the last step stayed on the first / last row
};

Tshouzhi_Look& shouzhi_Look();
void destroyshouzhi_Look();
