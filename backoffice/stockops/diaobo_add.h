#pragma once
// 新建调拨单: one transfer between two warehouses at a time. Each showing reserves a number; lines
// come from the product chooser (its button, the barcode entry, a terminal's text file) and stay
// until a save, 清空 or 取消. The save is the transfer service's (common/documents/transfer.h).
#include "backoffice/stockops/stockopsui.h"
#include "backoffice/stockops/transferwindow.h"

class TDiaobo_ADD : public TransferWindow {
    Q_OBJECT
public:
    TDiaobo_ADD();

    void FormShow() override;
    void ToolButton6Click();  // 添加(&A)
    void RzButtonEdit2ButtonClick();  // the barcode entry's Enter
    void ToolButton9Click();  // 导入文本
    void importFile(const QString& path);
    void ToolButton1Click();  // 全部调拨
    void ToolButton8Click();  // 删除(&D)
    void FlatComboBox3Select();  // a source picked from the list
    void SpeedButton1Click();  // 确  定(&S)
    void ToolButton2Click();   // 清空(&C)
    void RzDateTimeEdit1Exit();
    void RzEdit1Exit();        // a typed number is claimed

    QLineEdit* RzButtonEdit2;
    QComboBox* FlatComboBox3;  // the source warehouse
    QPushButton* SpeedButton1;
    QToolButton *ToolButton6, *ToolButton9, *ToolButton1, *ToolButton8, *ToolButton2;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reserveNumber();
    void fillLine(MemTable& t, int row);
    bool sameWarehouses();
    bool numberTyped_ = false;
    bool qtyModeForImport_ = false;
    bool lastAdded_ = false;
};

TDiaobo_ADD& Diaobo_ADD();
bool hasDiaobo_ADD();
void destroyDiaobo_ADD();
