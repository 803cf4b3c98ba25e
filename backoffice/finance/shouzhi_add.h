#pragma once
// 新建收支单: one new income and expense voucher at a time. Each showing reserves a number; the lines
// stay until a save, 清空 or 取消. The transfer and correction dialogs borrow its reserved number
// and date (borrowNumber), then close it.
#include <QWidget>

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class TShouzhi_Add : public QWidget {
    Q_OBJECT
public:
    TShouzhi_Add();

    void FormShow();
    void SpeedButton1Click();  // 确  定(&S)
    void FlatButton1Click();   // 取  消(&N)
    void ToolButton2Click();   // 清  空
    void ToolButton6Click();   // 添加一行
    void ToolButton8Click();   // 删  除
    void ToolButton3Click();   // 打印(&P)
    void ToolButton5Click();   // 预览(&V)
    void EXCEL1Click();        // 导出到EXCEL
    void RzDateTimeEdit1Exit();
    void postLines();          // the line being edited, then every line's blanks filled
    QVariant frxReport1GetValue(const QString& name) const;

    // Shows the window (a number is reserved when it becomes visible) and hands over its number and
    // date text.
    std::pair<QString, QString> borrowNumber();

    QDateEdit* RzDateTimeEdit1;
    QLineEdit *RzEdit1, *OperatorEdit;
    QComboBox *FlatComboBox1, *FlatComboBox2, *FlatComboBox3, *FlatComboBox4, *FlatComboBox5, *FlatComboBox6,
        *FlatComboBox7, *ComboBox1;
    QCheckBox* RzCheckBox1;
    QPushButton *SpeedButton1, *FlatButton1;
    QToolButton *ToolButton2, *ToolButton6, *ToolButton8, *ToolButton3, *ToolButton5;
    MemTable* MemTableEh1;
    DataGrid* DBGridEh1;
    QMenu* PopupMenu1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reserveNumber();
    void fillLine(MemTable& t, int row);
    QString firstAccount() const;
    QStringList accounts_;
};

TShouzhi_Add& Shouzhi_Add();
bool hasShouzhi_Add();
void destroyShouzhi_Add();
