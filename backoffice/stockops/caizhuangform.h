#pragma once
// 新建拆装单 (库存商品拆装): one assembly or disassembly document at a time. Each showing reserves a
// number; the product comes from the chooser, the components from the chooser or from the product's
// last document (Enter in the code box); the save is the assembly service's.
#include "backoffice/stockops/assemblywindow.h"

class TCaiZhuangForm : public AssemblyWindow {
    Q_OBJECT
public:
    TCaiZhuangForm();

    void FormShow() override;
    void FlatComboBox6ButtonClick();  // choose the product to take apart
    void RzButtonEdit2ButtonClick();  // choose the product to make
    void ToolButton9Click();          // 添加(&A)
    void loadlastprolist();           // Enter in the disassembly code box
    void loadprolist();               // Enter in the assembly code box
    void SpeedButton1Click();         // 确  定(&S)
    void ToolButton2Click();          // 清空(&C)
    void FlatButton1Click();          // 取  消(&N)
    void RzDateTimeEdit1Exit();

    QToolButton *ToolButton9, *ToolButton8, *ToolButton2;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reserveNumber();
    void reload(AssemblyProductBoxes& b);
};

TCaiZhuangForm& CaiZhuangForm();
