#pragma once
// 查看调拨单: one stored transfer of the transfer list, locked until 编 辑 (permission 60); steps
// through the list; re-saves through the transfer service.
#include <QWidget>
#include <functional>

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class TDiaobo_Look : public QWidget {
    Q_OBJECT
public:
    TDiaobo_Look();

    // Loads the transfer of that number into the window, locked, and shows it.
    void load(const QString& number);
    void FormShow();
    void Button1Click();       // 锁定
    void ToolButton11Click();  // 编 辑
    void ToolButton12Click();  // 添 加
    void ToolButton2Click();   // 删 除
    void FlatButton2Click();   // 保存修改(&S)
    void FlatButton1Click();   // 取  消(&N)
    void ToolButton1Click();   // 上  页
    void ToolButton9Click();   // 下  页
    void ToolButton3Click();   // 打印(&P)
    void ToolButton5Click();   // 预览(&V)
    void N1Click();
    void postLines();
    QVariant frxReport1GetValue(const QString& name) const;
    Q_INVOKABLE void linesChanged();

    // Moves the list's current row by one: false when it stays. listNumber: the list's current 单号.
    std::function<bool(int step)> moveList;
    std::function<QString()> listNumber;

    QLineEdit *RzEdit1, *FlatDBEdit3, *edit1;
    QDateEdit* RzDateTimeEdit1;
    QComboBox *FlatComboBox1, *FlatComboBox5, *FlatComboBox4, *FlatComboBox2, *ComboBox1;
    QCheckBox* RzCheckBox1;
    QPushButton *FlatButton2, *FlatButton1;
    QToolButton *ToolButton11, *ToolButton12, *ToolButton2, *ToolButton1, *ToolButton9, *ToolButton3, *ToolButton5;
    MemTable* MemTableEh1;
    DataGrid* DBGridEh1;
    QMenu* PopupMenu1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void step(int by);
    bool costsDetached_ = false;
};

TDiaobo_Look& Diaobo_Look();
bool hasDiaobo_Look();
