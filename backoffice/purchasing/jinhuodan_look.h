#pragma once
// 查看进货单: one stored purchase order or return, opened locked from the purchase list. With
// permission 3 it is edited and re-saved (Purchase::resave, one transaction), its payments are
// listed, added, changed and deleted, and it is copied into the new purchase window as a return or
// a copy, or into the new sales order. Printing goes through the templates of data/进货单格式/.
//
// The list opens it by class name (register_purchasing.cpp): "单号" the order, and for 上  页/下  页
// the list's numbers in shown order ("numbers") with the current one's index ("row"). A caller in
// this area may instead hand moveList/listNumber, which move the list's own cursor.
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "backoffice/core/docview.h"
#include "backoffice/purchasing/purchaseservice.h"

namespace PurchaseHeader {
struct Boxes;
}

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class TJinHuoDan_Look : public DocViewWindow {
    Q_OBJECT
public:
    TJinHuoDan_Look();

    // Takes the list's arguments (above): opens the order and shows the window.
    void ShowWith(const QVariantMap& args);
    // Fills the window from the stored order and shows it locked; false (a message said why) when
    // there is no such order.
    bool openOrder(const QString& number);

    void ToolButton1Click();   // 上  页
    void ToolButton2Click();   // 下  页
    void ToolButton3Click();   // 编  辑
    void ToolButton4Click();   // 添  加
    void ToolButton5Click();   // 删  除
    void ToolButton6Click();   // 打  印
    void ToolButton7Click();   // 预  览
    void ToolButton8Click();   // 退  货
    void ToolButton9Click();   // 转进货
    void ToolButton10Click();  // 转销售
    bool FlatButton2Click();   // 保存修改(&S): true when saved
    void N1Click();            // 导出到EXCEL
    void supplierLeft();       // the 供货单位 box was left
    void PaidDblClick();       // a double click on 已付金额

    // The value handler of the order templates; invalid for an unknown name.
    QVariant printValue(const QString& name) const;
    double lineSum() const;   // Σ 进价小计
    double total() const;     // 本次总额 as the box holds it
    bool pricesEdited() const { return PricesEdited; }


    QLineEdit *FlatPanel2, *FlatComboBox1, *FlatDBEdit2, *RzEdit1, *RzNumericEdit1, *RzNumericEdit3, *DBNumberEditEh2,
        *FlatEdit1;
    QComboBox *FlatComboBox3, *RzComboBox1, *FlatComboBox2, *Label8, *edit1, *FlatComboBox5, *FlatEdit7, *RzComboBox2,
        *ComboBox1;
    QLabel* NoteLabel;
    QDateEdit* RzDateTimeEdit1;
    QCheckBox* RzCheckBox1;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5, *ToolButton6, *ToolButton7,
        *ToolButton8, *ToolButton9, *ToolButton10;
    QPushButton *FlatButton2, *FlatButton1, *RzBitBtn1, *FlatButton3, *FlatButton4, *FlatButton5, *FlatButton6,
        *FlatButton7;
    QMenu* PopupMenu1;
    QAction *N1, *N2;
    bool PricesEdited = false;

protected:
    void setEditable(bool on) override;
    void openListed(const QString& number) override { openOrder(number); }
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void connectPayments();
    void lineRules(MemTable& t, int row);
    void recompute();
    void discountEdited();
    void loadVariantLists();
    void copyInto(Purchase::CopyKind kind);
    PurchaseHeader::Boxes boxes() const;
    Purchase::Header header() const;
    Purchase::StoredOrder current() const;
    double amountOf(const QLineEdit* e) const;
    QStringList numbers_;  // the list's order numbers, for paging
    int row_ = -1;
    bool loading_ = false;
};

TJinHuoDan_Look& JinHuoDan_Look();
bool hasJinHuoDan_Look();
