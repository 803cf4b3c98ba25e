#pragma once
// 新建盘点单: one stock-taking sheet at a time. Each showing reserves a number; lines come from the
// product chooser (its button, the barcode box, a stock-taking terminal's text file) or from the
// user's drafts; the save is the stock-taking service's (common/documents/stocktake.h).
#include <QWidget>

#include "backoffice/stockops/stockopsui.h"

class DataGrid;
class MemTable;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class TPandian_add : public QWidget {
    Q_OBJECT
public:
    TPandian_add();

    void FormShow();
    void ToolButton2Click();   // 清空(&C): a new sheet
    void ToolButton6Click();   // 添加(&A)
    void ToolButton8Click();   // 删除(&D)
    void ToolButton3Click();   // 打印(&P)
    void ToolButton5Click();   // 预览(&V)
    void ToolButton9Click();   // 导入文本
    void importFile(const QString& path);
    void ToolButton10Click();  // 读取草稿
    void SpeedButton1Click();  // 确定保存(&S)
    void SpeedButton2Click();  // 保存草稿(&N)
    void FlatButton1Click();   // 取  消(&N)
    void FlatButton2Click();   // 盘点数等于库存数(&F)
    void N2Click();            // 列表盘点数全部改为第一行的值
    void N1Click();            // 导出列表到EXCEL
    void RzButtonEdit2ButtonClick();  // the barcode box's Enter
    void RzDateTimeEdit1Exit();
    void FlatComboBox2Select();  // a warehouse picked from the list
    void totals();             // the four totals from the lines
    QVariant frxReport1GetValue(const QString& name) const;
    Q_INVOKABLE void linesChanged();

    QDateEdit* RzDateTimeEdit1;
    QLineEdit *RzEdit1, *RzButtonEdit2, *SummaryEdit;
    QComboBox *FlatComboBox1, *FlatComboBox2, *FlatComboBox3, *FlatComboBox4, *ComboBox1;  // 类别 仓库 方法 人员 格式
    QLabel *GainQty, *LossQty, *GainAmount, *LossAmount;
    QPushButton *SpeedButton1, *SpeedButton2, *FlatButton1, *FlatButton2;
    QToolButton *ToolButton2, *ToolButton6, *ToolButton8, *ToolButton3, *ToolButton5, *ToolButton9, *ToolButton10;
    MemTable* MemTableEh1;
    DataGrid* DBGridEh1;
    QMenu* PopupMenu1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void save(bool draft);
    void reserveNumber();
    void postLines();
    bool partsShown() const;
    bool quantityPhase_ = false;
    bool importing_ = false;
    StockOpsUi::ScannedLine scanned_;  // the line the last scan added or raised
};

TPandian_add& Pandian_add();
