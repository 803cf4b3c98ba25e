#pragma once
// 其他收支明细: the vouchers of a period with filters; view, new, delete, confirm (确认有效进账),
// print and export; the launchers of 其他收支汇总查询 (TShouZhiHuizong) and 收支明细记录查询.
#include <QVariantMap>
#include <QWidget>

#include "backoffice/finance/voucherservice.h"

class DataGrid;
class MemTable;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;
class QFrame;

class TShouZhiManger : public QWidget {
    Q_OBJECT
public:
    TShouZhiManger();

    void FormShow();
    void SpeedButton1Click();  // 开始查询
    void ToolButton12Click();  // 今天
    void ToolButton13Click();  // 本月
    void ToolButton17Click();  // 上月
    void ToolButton18Click();  // 今年
    void ToolButton19Click();  // 全部
    void ToolButton1Click();   // 首条
    void ToolButton2Click();   // 末条
    void ToolButton14Click();  // 刷新
    void ToolButton6Click();   // 查 询 (the filter panel)
    void ToolButton3Click();   // 新增
    void ToolButton5Click();   // 删除
    void ToolButton7Click();   // 打印
    void ToolButton8Click();   // 预览
    void ToolButton16Click();  // 导出
    void FlatButton8Click();   // 查看所选收支单
    void FlatButton6Click();   // 确认有效进账
    void FlatButton11Click();  // 其他收支汇总表
    void FlatButton1Click();   // 收支明细记录查询

    // The current row (whole 临时收支表 row), empty when none.
    QVariantMap currentRow() const;

    QDateEdit *RzDateTimeEdit1, *RzDateTimeEdit2;
    QComboBox *RzComboBox1, *RzComboBox2, *RzComboBox3, *RzComboBox4, *RzComboBox5, *RzComboBox6;
    QFrame* FilterPanel;
    QPushButton *SpeedButton1, *FlatButton8, *FlatButton6, *FlatButton11, *FlatButton1;
    QToolButton *ToolButton12, *ToolButton13, *ToolButton17, *ToolButton18, *ToolButton19, *ToolButton1, *ToolButton2,
        *ToolButton14, *ToolButton6, *ToolButton3, *ToolButton5, *ToolButton7, *ToolButton8, *ToolButton16;
    MemTable* ADOQuery1;
    DataGrid* DBGridEh1;
    QLabel *StatusCount, *StatusHint;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void run(const Voucher::Statement& s);
    void quickRange(const QDate& from, const QDate& to);
    void DataSource1DataChange();
    Voucher::Statement last_;
    bool haveLast_ = false;
    bool columnsSet_ = false;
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
