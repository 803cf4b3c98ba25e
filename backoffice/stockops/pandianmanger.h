#pragma once
// 盘点明细: the stock-taking sheets of a period with filters; open (查看所选盘点单), delete one or every
// listed sheet, new, print and export; the launchers of 盘点明细记录查询 and 盘点明细汇总表.
#include "backoffice/core/doclistwindow.h"

class TPandianManger : public DocListWindow {
    Q_OBJECT
public:
    TPandianManger();

    void FormShow() override;
    void FlatButton2Click();   // 查看所选盘点单
    void ToolButton5Click() override;  // 删除
    void N3Click();            // 列表单据全部删除
    void FlatButton3Click();   // 盘点明细记录查询
    void FlatButton1Click();   // 盘点明细汇总表
    void ToolButton3Click() override;  // 新增

    // 盘点仓库, 盘点类别, 盘点人员, 盘点方法, 盘点概况
    QComboBox *RzComboBox1, *RzComboBox2, *RzComboBox3, *RzComboBox4, *RzComboBox5;
    QPushButton *FlatButton1, *FlatButton2, *FlatButton3;
    QLabel* StatusProgress;  // the mass deletion's progress

protected:
    Query listQuery() const override;
    void openSelected() override { FlatButton2Click(); }
    void enterKey() override { FlatButton1Click(); }  // the summary, as the list always did
};

TPandianManger& PandianManger();
