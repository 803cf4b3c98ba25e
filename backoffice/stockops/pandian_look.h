#pragma once
// 查看盘点单: one stored sheet of the stock-taking list, locked until 编 辑 (permission 58); steps
// through the list; re-saves through the stock-taking service.
#include <QWidget>
#include <functional>

class DataGrid;
class MemTable;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class TPandian_Look : public QWidget {
    Q_OBJECT
public:
    TPandian_Look();

    // Loads the sheet of that number, locked, and shows the window.
    void load(const QString& number);
    void FormShow();
    void ToolButton11Click();  // 编 辑
    void ToolButton12Click();  // 添 加
    void ToolButton2Click();   // 删 除
    void FlatButton2Click();   // 保存修改(&S)
    void ToolButton1Click();   // 上  页
    void ToolButton9Click();   // 下  页
    void ToolButton3Click();   // 打印(&P)
    void ToolButton5Click();   // 预览(&V)
    void N1Click();
    QVariant frxReport1GetValue(const QString& name) const;
    Q_INVOKABLE void linesChanged();

    std::function<bool(int step)> moveList;
    std::function<QString()> listNumber;

    QDateEdit* RzDateTimeEdit1;
    QLineEdit *RzEdit1, *OperatorEdit, *SummaryEdit;
    QComboBox *FlatComboBox1, *FlatComboBox2, *FlatComboBox3, *FlatComboBox4, *ComboBox1;
    QLabel *GainQty, *LossQty, *GainAmount, *LossAmount;
    QPushButton* FlatButton2;
    QToolButton *ToolButton11, *ToolButton12, *ToolButton2, *ToolButton1, *ToolButton9, *ToolButton3, *ToolButton5;
    MemTable* MemTableEh1;
    DataGrid* DBGridEh1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void lock();
    void showTotals();
    bool loading_ = false;
};

TPandian_Look& Pandian_Look();
