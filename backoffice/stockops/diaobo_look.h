#pragma once
// 查看调拨单: one stored transfer of the transfer list, locked until 编 辑 (permission 60); steps
// through the list; re-saves through the transfer service.
#include <functional>

#include "backoffice/stockops/transferwindow.h"

class TDiaobo_Look : public TransferWindow {
    Q_OBJECT
public:
    TDiaobo_Look();

    // Loads the transfer of that number into the window, locked, and shows it.
    void load(const QString& number);
    void FormShow() override;
    void Button1Click();       // 锁定
    void ToolButton11Click();  // 编 辑
    void ToolButton12Click();  // 添 加
    void ToolButton2Click();   // 删 除
    void FlatButton2Click();   // 保存修改(&S)
    void ToolButton1Click();   // 上  页
    void ToolButton9Click();   // 下  页

    // Moves the list's current row by one: false when it stays. listNumber: the list's current 单号.
    std::function<bool(int step)> moveList;
    std::function<QString()> listNumber;

    QComboBox* FlatComboBox5;  // the source warehouse
    QPushButton* FlatButton2;
    QToolButton *ToolButton11, *ToolButton12, *ToolButton2, *ToolButton1, *ToolButton9;

private:
    void step(int by);
    bool costsDetached_ = false;
};

TDiaobo_Look& Diaobo_Look();
bool hasDiaobo_Look();
