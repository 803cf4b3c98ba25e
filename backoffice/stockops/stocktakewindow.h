#pragma once
// What 新建盘点单 and 查看盘点单 share over the stock-document body: the header boxes (category,
// warehouse, method, taker, summary), the stock-taking line table and grid, the four totals under
// the grid, the header as the boxes hold it, and the print values (预览 wants permission 2).
#include "backoffice/stockops/stockdocwindow.h"
#include "common/documents/stocktake.h"

class QLabel;

class StockTakeWindow : public StockDocWindow {
    Q_OBJECT
public:
    void ToolButton3Click();  // 打印(&P)
    void ToolButton5Click();  // 预览(&V)
    QVariant frxReport1GetValue(const QString& name) const override;

    QLineEdit* SummaryEdit;
    QComboBox *FlatComboBox1, *FlatComboBox2, *FlatComboBox3, *FlatComboBox4;  // 类别 仓库 方法 人员
    QLabel *GainQty, *LossQty, *GainAmount, *LossAmount;

protected:
    // The header's (1, 2) is the window's own box (the barcode box, the operator).
    StockTakeWindow(const QString& title, const QString& section);
    // The header; the date as the box shows it for printing, else as stored.
    StockTake::Header header(bool printed = false) const;
    void showTotals(const StockTake::Totals& t);
    // The totals worked out from the lines.
    void showLineTotals();
    // Who the print names as operator.
    virtual QString printedOperator() const = 0;
};
