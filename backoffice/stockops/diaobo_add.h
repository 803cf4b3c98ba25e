#pragma once
// 新建调拨单: one transfer between two warehouses at a time. Each showing reserves a number; lines
// come from the product chooser (its button, the barcode entry, a terminal's text file) and stay
// until a save, 清空 or 取消. The save is the transfer service's (common/documents/transfer.h).
#include <QWidget>

#include "backoffice/stockops/stockopsui.h"

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class TDiaobo_ADD : public QWidget {
    Q_OBJECT
public:
    TDiaobo_ADD();

    void FormShow();
    void ToolButton6Click();  // 添加(&A)
    void RzButtonEdit2ButtonClick();  // the barcode entry's Enter
    void ToolButton9Click();  // 导入文本
    void importFile(const QString& path);
    void ToolButton1Click();  // 全部调拨
    void ToolButton8Click();  // 删除(&D)
    void FlatComboBox3Select();  // a source picked from the list
    void SpeedButton1Click();  // 确  定(&S)
    void ToolButton2Click();   // 清空(&C)
    void FlatButton1Click();   // 取  消(&N)
    void ToolButton3Click();   // 打印(&P)
    void ToolButton5Click();   // 预览(&V)
    void N1Click();            // 导出列表到EXCEL
    void RzDateTimeEdit1Exit();
    void RzEdit1Exit();        // a typed number is claimed
    void postLines();
    QVariant frxReport1GetValue(const QString& name) const;
    Q_INVOKABLE void linesChanged();

    QLineEdit *RzEdit1, *RzButtonEdit2, *FlatDBEdit3, *edit1;
    QDateEdit* RzDateTimeEdit1;
    QComboBox *FlatComboBox1, *FlatComboBox3, *FlatComboBox4, *FlatComboBox2, *ComboBox1;
    QCheckBox* RzCheckBox1;
    QPushButton *SpeedButton1, *FlatButton1;
    QToolButton *ToolButton6, *ToolButton9, *ToolButton1, *ToolButton8, *ToolButton2, *ToolButton3, *ToolButton5;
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
    bool sameWarehouses();
    bool quantityPhase_ = false;  // the barcode entry waits for a quantity
    bool numberTyped_ = false;
    bool qtyModeForImport_ = false;
    bool lastAdded_ = false;
    StockOpsUi::ScannedLine scanned_;  // the line the last scan added or raised
};

TDiaobo_ADD& Diaobo_ADD();
bool hasDiaobo_ADD();
void destroyDiaobo_ADD();
