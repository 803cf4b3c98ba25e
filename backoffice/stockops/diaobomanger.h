#pragma once
// 调拨明细: the transfers of a period with filters; open (查看所选调拨单), delete, confirm, new,
// print and export; the launchers of 调拨明细记录查询 and 调拨明细汇总表.
#include "backoffice/core/doclistwindow.h"

class TDiaoboManger : public DocListWindow {
    Q_OBJECT
public:
    TDiaoboManger();

    void FormShow() override;
    void FlatButton1Click();   // 查看所选调拨单
    void ToolButton5Click() override;  // 删除
    void FlatButton2Click();   // 确认有效进账
    void FlatButton10Click();  // 调拨明细记录查询
    void FlatButton3Click();   // 调拨明细汇总表
    void ToolButton3Click() override;  // 新增

    // 目标仓库, 来源仓库, 调拨原因, 附加说明, 经 手 人
    QComboBox *RzComboBox1, *RzComboBox2, *RzComboBox3, *RzComboBox4, *RzComboBox5;
    QPushButton *FlatButton1, *FlatButton2, *FlatButton10, *FlatButton3;

protected:
    Query listQuery() const override;
    void openSelected() override { FlatButton1Click(); }
};

TDiaoboManger& DiaoboManger();
