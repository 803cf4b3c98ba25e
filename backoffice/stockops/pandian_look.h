#pragma once
// 查看盘点单: one stored sheet of the stock-taking list, locked until 编 辑 (permission 58); steps
// through the list; re-saves through the stock-taking service.
#include <functional>

#include "backoffice/stockops/stocktakewindow.h"

class QPushButton;

class TPandian_Look : public StockTakeWindow {
    Q_OBJECT
public:
    TPandian_Look();

    // Loads the sheet of that number, locked, and shows the window.
    void load(const QString& number);
    void FormShow() override;
    void ToolButton11Click();  // 编 辑
    void ToolButton12Click();  // 添 加
    void ToolButton2Click();   // 删 除
    void FlatButton2Click();   // 保存修改(&S)
    void ToolButton1Click();   // 上  页
    void ToolButton9Click();   // 下  页

    std::function<bool(int step)> moveList;
    std::function<QString()> listNumber;

    QLineEdit* OperatorEdit;
    QPushButton* FlatButton2;
    QToolButton *ToolButton11, *ToolButton12, *ToolButton2, *ToolButton1, *ToolButton9, *ToolButton3, *ToolButton5;

private:
    QString printedOperator() const override;
    void lock();
    bool loading_ = false;
};

TPandian_Look& Pandian_Look();
