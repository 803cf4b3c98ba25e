#pragma once
// 其他收支明细: the vouchers of a period with filters; view, new, delete, confirm (确认有效进账),
// print and export; the launchers of 其他收支汇总查询 (TShouZhiHuizong) and 收支明细记录查询.
#include <QWidget>

#include "backoffice/core/doclistwindow.h"
#include "backoffice/finance/voucherservice.h"

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;

class TShouZhiManger : public DocListWindow {
    Q_OBJECT
public:
    TShouZhiManger();

    void FormShow() override;
    void ToolButton3Click() override;  // 新增
    void ToolButton5Click() override;  // 删除
    void FlatButton8Click();   // 查看所选收支单
    void FlatButton6Click();   // 确认有效进账
    void FlatButton11Click();  // 其他收支汇总表
    void FlatButton1Click();   // 收支明细记录查询

    // 收支类别, 经 手 人, 收支单位, 使 用 人, 附加说明, 摘    要
    QComboBox *RzComboBox1, *RzComboBox2, *RzComboBox3, *RzComboBox4, *RzComboBox5, *RzComboBox6;
    QFrame* FilterPanel;
    QPushButton *FlatButton8, *FlatButton6, *FlatButton11, *FlatButton1;
    DataGrid* DBGridEh1;

protected:
    Query listQuery() const override;
    void openSelected() override { FlatButton8Click(); }
};

class TShouZhiHuizong : public QWidget {
    Q_OBJECT
public:
    TShouZhiHuizong();
    void FormShow();
    void FlatButton89Click();  // 开始统计

    QDateEdit *RzDateTimeEdit1, *RzDateTimeEdit2;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4;  // 收支类别, 收支单位, 经手人, 使用人
    QPushButton* FlatButton89;

protected:
    void showEvent(QShowEvent* e) override;
};

TShouZhiManger& ShouZhiManger();
TShouZhiHuizong& ShouZhiHuizong();
void destroyShouZhiManger();
void destroyShouZhiHuizong();
