#pragma once
// 拆装明细: the assembly and disassembly documents of a period with filters; open (查看所选拆装单),
// delete, new, print and export; the launchers of 拆装明细记录查询 and 拆装明细汇总表.
#include "backoffice/core/doclistwindow.h"

class TCaiZhuangMange : public DocListWindow {
    Q_OBJECT
public:
    TCaiZhuangMange();

    void FormShow() override;
    void FlatButton3Click();   // 查看所选拆装单
    void ToolButton5Click() override;  // 删除
    void FlatButton10Click();  // 拆装明细记录查询
    void FlatButton1Click();   // 拆装明细汇总表
    void ToolButton3Click() override;  // 新增

    // 仓    库, 拆装类别, 拆装说明, 操 作 员
    QComboBox *RzComboBox1, *RzComboBox3, *RzComboBox4, *RzComboBox5;
    QPushButton *FlatButton3, *FlatButton10, *FlatButton1;

protected:
    Query listQuery() const override;
    void openSelected() override { FlatButton3Click(); }
};

TCaiZhuangMange& CaiZhuangMange();
