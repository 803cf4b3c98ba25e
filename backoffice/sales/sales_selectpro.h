#pragma once
// 请选择一种商品: the product chooser with live stock shared by the sales and stock documents.
// The caller names its document kind, its line table and itself; the chooser reads the warehouse
// from the caller's box of that kind (by the box's name) and appends the chosen variants.
#include <QPointer>
#include <QWidget>

#include "backoffice/sales/chooserservice.h"

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class QTreeWidget;

class TSales_SelectPro : public QWidget {
    Q_OBJECT
public:
    TSales_SelectPro();

    QString DocKind;
    QPointer<MemTable> TargetDataSet;
    QPointer<QWidget> ReturnForm;
    QString SearchMode;

    void FormShow();
    // 查询: runs the stock query; false when it failed (the message has been shown).
    bool FlatButton7Click();
    void SpeedButton1Click();  // 添加
    void FlatButton1Click();   // 添加两条
    void FlatButton2Click();   // 列表添加
    void closeAndReturn();

    int resultCount() const;
    const QList<Row>& result() const { return rows_; }
    MemTable* resultTable() const { return table_; }

    QComboBox* FlatComboBox4;  // search text
    QLineEdit *RzEdit5, *RzEdit6, *RzEdit1, *RzEdit2;  // colour, size, barcode, batch of the exact lookup
    QCheckBox* ZeroShowCheck;  // 小于1不显示
    QTreeWidget* TreeView1;
    DataGrid* DBGridEh1;
    QPushButton *FlatButton7, *SpeedButton1, *FlatButton1, *FlatButton2;
    QStatusBar* StatusBar1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void addCurrent(bool separate);
    void fillTable();
    QString warehouse() const;

    QList<Row> rows_;
    MemTable* table_;
    QTimer* addTimer_;
    bool listAdd_ = false;
};

TSales_SelectPro& Sales_SelectPro();
bool hasSales_SelectPro();
void destroySales_SelectPro();
