#pragma once
// 请选择一个供应商: lists the partners of the register (客户表) through the one partner search and
// writes the chosen one's name into the caller's box (its code as the box's hint), then shows the
// caller again and closes. The caller says which partners are listed.
#include <QPointer>
#include <QWidget>

#include "common/search/partnersearch.h"

class DataGrid;
class MemTable;
class QComboBox;
class QPushButton;

class TSelectGongYingShang : public QWidget {
    Q_OBJECT
public:
    TSelectGongYingShang();

    // Set by the caller before showing.
    QPointer<QComboBox> TargetEdit;
    QPointer<QWidget> ReturnForm;
    PartnerSearch::Kind Kind = PartnerSearch::Kind::Suppliers;

    void FormShow();          // every partner of the kind
    void FlatButton7Click();  // "查询" (or Enter in the search box)
    void SelectClick();       // "选  择" or a double-click; nothing with an empty list
    int rowCount() const;

    QComboBox* FlatComboBox4;  // 模糊查询
    QPushButton *FlatButton7, *FlatButton1, *FlatButton2;  // 查询, 选  择, 取消
    DataGrid* DBGridEh1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load(const QString& text);
    MemTable* rows_;
};

TSelectGongYingShang& SelectGongYingShang();
