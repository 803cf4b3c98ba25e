#pragma once
// 固定资产管理: the fixed-asset register (views, search, add and view through the record windows,
// delete, scrap and restore the chosen row, repair record, print, export, 资产汇总) and
// 期初建账-固定资产数据录入 (TQCGuDing), the grid that stores typed or pasted assets row by row.
#include <QWidget>

#include "backoffice/finance/assetservice.h"

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QFrame;

class TGudingForm : public QWidget {
    Q_OBJECT
public:
    TGudingForm();

    void FormShow();
    void ToolButton3Click();   // 新增
    void FlatButton7Click();   // 查看资产详细
    void ToolButton5Click();   // 删除
    void FlatButton3Click();   // 设为已报废资产
    void FlatButton2Click();   // 改为未报废资产
    void FlatButton5Click();   // 查看维修记录
    void FlatButton1Click();   // 所有数据
    void FlatButton11Click();  // 仅显示未报废
    void FlatButton4Click();   // 仅显示已报废
    void FlatButton6Click();   // 最近固定资产
    void SpeedButton1Click();  // 开始查询
    void FlatButton8Click();   // 资产汇总
    void ToolButton1Click();   // 首条
    void ToolButton2Click();   // 末条
    void ToolButton14Click();  // 刷新
    void ToolButton7Click();   // 打印
    void ToolButton8Click();   // 预览
    void ToolButton16Click();  // 导出

    QVariantMap currentRow() const;

    QComboBox *RzComboBox1, *RzComboBox2, *RzComboBox3, *RzComboBox4, *RzComboBox5, *RzComboBox6;
    QPushButton *SpeedButton1, *FlatButton7, *FlatButton3, *FlatButton2, *FlatButton5, *FlatButton1, *FlatButton11,
        *FlatButton4, *FlatButton6, *FlatButton8;
    QToolButton *ToolButton3, *ToolButton5, *ToolButton1, *ToolButton2, *ToolButton14, *ToolButton7, *ToolButton8,
        *ToolButton16;
    MemTable* ADOQuery1;
    DataGrid* DBGrideh1;
    QLabel* StatusCount;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void run(const Assets::Statement& s);
    Assets::Statement last_;
    bool columnsSet_ = false;
};

class TQCGuDing : public QWidget {
    Q_OBJECT
public:
    TQCGuDing();

    // Shows the window when the user may enter assets (permission 80), else "您没有权限!".
    void open();
    void FormShow();
    void FlatButton4Click();  // 新增
    void FlatButton3Click();  // 保存
    void FlatButton2Click();  // 删除
    void FlatButton5Click();  // 刷新
    void FlatButton1Click();  // 清空
    void MenuItem2Click();    // 复制数据(&C)
    bool MenuItem3Click();    // 粘贴数据(&V)
    bool pasteText(const QString& text);

    MemTable* ADOQuery1;
    DataGrid* DBGrideh1;
    QCheckBox* RzCheckBox1;
    QLabel* Label1;
    QPushButton *FlatButton4, *FlatButton3, *FlatButton2, *FlatButton5, *FlatButton1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    void postRow(MemTable& t, int row);
    void countChanged();
    bool loading_ = false;
    QString error_;
};

TGudingForm& GudingForm();
TQCGuDing& QCGuDing();
void destroyAssetWindows();
