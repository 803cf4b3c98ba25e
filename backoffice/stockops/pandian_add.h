#pragma once
// 新建盘点单: one stock-taking sheet at a time. Each showing reserves a number; lines come from the
// product chooser (its button, the barcode box, a stock-taking terminal's text file) or from the
// user's drafts; the save is the stock-taking service's (common/documents/stocktake.h).
#include "backoffice/stockops/stockopsui.h"
#include "backoffice/stockops/stocktakewindow.h"

class QPushButton;

class TPandian_add : public StockTakeWindow {
    Q_OBJECT
public:
    TPandian_add();

    void FormShow() override;
    void ToolButton2Click();   // 清空(&C): a new sheet
    void ToolButton6Click();   // 添加(&A)
    void ToolButton8Click();   // 删除(&D)
    void ToolButton9Click();   // 导入文本
    void importFile(const QString& path);
    void ToolButton10Click();  // 读取草稿
    void SpeedButton1Click();  // 确定保存(&S)
    void SpeedButton2Click();  // 保存草稿(&N)
    void FlatButton2Click();   // 盘点数等于库存数(&F)
    void N2Click();            // 列表盘点数全部改为第一行的值
    void RzButtonEdit2ButtonClick();  // the barcode box's Enter
    void RzDateTimeEdit1Exit();
    void FlatComboBox2Select();  // a warehouse picked from the list
    void totals();             // the four totals from the lines

    QLineEdit* RzButtonEdit2;
    QPushButton *SpeedButton1, *SpeedButton2, *FlatButton1, *FlatButton2;
    QToolButton *ToolButton2, *ToolButton6, *ToolButton8, *ToolButton3, *ToolButton5, *ToolButton9, *ToolButton10;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void save(bool draft);
    void reserveNumber();
    void postLines();
    QString printedOperator() const override;
    bool partsShown() const;
    bool importing_ = false;
};

TPandian_add& Pandian_add();
