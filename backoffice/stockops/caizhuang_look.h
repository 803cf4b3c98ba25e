#pragma once
// 查看拆装单 (库存商品拆装): one stored assembly or disassembly document of the list, locked until
// 编  辑 (permission 55); steps through the list; re-saves through the assembly service.
#include <functional>

#include "backoffice/stockops/assemblywindow.h"

class TCaiZhuang_LOOK : public AssemblyWindow {
    Q_OBJECT
public:
    TCaiZhuang_LOOK();

    void load(const QString& number);
    void Button1Click();       // 锁定
    void ToolButton6Click();   // 编  辑
    void ToolButton9Click();   // 添 加
    void SpeedButton1Click();  // 保存修改(&S)
    void FlatButton1Click();   // 取  消(&N)
    void ToolButton1Click();   // 上  页
    void ToolButton2Click();   // 下  页

    std::function<bool(int step)> moveList;
    std::function<QString()> listNumber;

    QToolButton *ToolButton1, *ToolButton2, *ToolButton6, *ToolButton9, *ToolButton8;

private:
    bool pastEnd_ = false;  // 下  页 ran on the last document
};

TCaiZhuang_LOOK& CaiZhuang_LOOK();
