#pragma once
// 盘点明细: the stock-taking sheets of a period with filters; open (查看所选盘点单), delete one or every
// listed sheet, new, print and export; the launchers of 盘点明细记录查询 and 盘点明细汇总表.
#include <QVariantMap>
#include <QWidget>

#include "common/documents/stocktake.h"

class DataGrid;
class MemTable;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

class TPandianManger : public QWidget {
    Q_OBJECT
public:
    TPandianManger();

    void FormShow();
    void SpeedButton1Click();  // 开始查询
    void ToolButton12Click();  // 今天
    void ToolButton13Click();  // 本月
    void ToolButton17Click();  // 上月
    void ToolButton18Click();  // 今年
    void ToolButton19Click();  // 全部
    void FlatButton2Click();   // 查看所选盘点单
    void ToolButton5Click();   // 删除
    void N3Click();            // 列表单据全部删除
    void FlatButton3Click();   // 盘点明细记录查询
    void FlatButton1Click();   // 盘点明细汇总表
    void ToolButton3Click();   // 新增
    void ToolButton1Click();   // 首条
    void ToolButton2Click();   // 末条
    void ToolButton14Click();  // 刷新
    void ToolButton6Click();   // 查 询
    void ToolButton7Click();   // 打印
    void ToolButton8Click();   // 预览
    void ToolButton16Click();  // 导出

    QVariantMap currentRow() const;

    QDateEdit *RzDateTimeEdit1, *RzDateTimeEdit2;
    QComboBox *RzComboBox1, *RzComboBox2, *RzComboBox3, *RzComboBox4, *RzComboBox5;
    QFrame* Panel3;
    QPushButton *SpeedButton1, *FlatButton1, *FlatButton2, *FlatButton3;
    QToolButton *ToolButton12, *ToolButton13, *ToolButton17, *ToolButton18, *ToolButton19, *ToolButton1, *ToolButton2,
        *ToolButton14, *ToolButton6, *ToolButton3, *ToolButton5, *ToolButton7, *ToolButton8, *ToolButton16;
    MemTable* ADOQuery1;
    DataGrid* DBGrideh1;
    QLabel *StatusCount, *StatusProgress;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void run(const StockTake::Statement& s);
    void quickRange(const QDate& from, const QDate& to);
    void report(const QString& title, const QString& head, const QString& tail);
    StockTake::Statement last_;
    bool haveLast_ = false;
    bool columnsSet_ = false;
};

TPandianManger& PandianManger();
