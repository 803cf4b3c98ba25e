#pragma once
// 新建销售单: a new sales order or return. Reserves a number when shown, takes the customer from
// the search panel (or a new one from the new-partner dialog), lines from the product chooser and
// the barcode box, prices them by the order's price type and discount, and saves, prints and
// previews the order.
#include <QVariantMap>
#include <QWidget>

#include "backoffice/core/linegrid.h"
#include "common/db.h"
#include "common/documents/sales.h"
#include "platform/ui/memtable.h"

namespace SalesHeader {
struct Boxes;
}

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The line table: knows which field the user typed into, so the discount and the price follow each other.
using SalesLines = TypedLines;

class TSales_Dan : public QWidget {
    Q_OBJECT
public:
    TSales_Dan();

    // What other windows hand over (the keys are the boxes and commands they set).
    void takeArgs(const QVariantMap& args);

    void FormShow();
    void ToolButton2Click();            // 清空: a new order
    void ToolButton1Click();            // 添加: the product chooser
    void ToolButton3Click();            // 删除
    void ToolButton6Click();            // 销售提示
    void ToolButton7Click();            // 退货换货
    void ToolButton5Click();            // 转进货单
    void importText(bool comma);        // 导入文本 / 导入文本(逗号间隔)
    void usePrice(int level);           // F2 / F3 / F4: 0 retail, 1 wholesale, 2 member
    void useLastPrice();                // F5
    bool SpeedButton1Click();           // 确  定: the save; true when saved
    void SpeedButton2Click();           // 取  消
    void printOrder();                  // 打印此单
    void previewOrder();                // 打印预览
    void RzButtonEdit1ButtonClick();    // customer search
    void DBGridEh2DblClick();           // choose the search row
    void FlatButton2Click();            // hide the search panel
    void FlatButton3Click();            // 新增客户
    void RzButtonEdit2ButtonClick();    // barcode entry
    Q_INVOKABLE void dozhekou();        // 总折 to every line
    Q_INVOKABLE void linesChanged();    // totals after lines came in
    void numberLeft();                  // the number box was left
    void dateLeft();                    // the date box was left
    void discountAmountChanged();       // 优惠金额 typed
    void paidEntered();
    void paidLeft();
    // Grid menu
    void splitSubtotal();               // 修改销售实价的小计(分摊)
    void firstQuantityToAll();          // 数量全部改为第一行的值
    void lastPriceToAll();              // 列表商品使用上次单价
    void wholePrices();                 // 列表商品实价取整数
    void listPriceTo(int level);        // 列表商品原价改为会员价 (2) / 批发价 (1)
    void retailForCurrent();            // 所选商品使用原价
    void priceQuery(bool thisCustomer); // 商品售价查询 / 所选客户商品售价查询
    void showProduct();                 // 查看所选商品资料

    // The value handler of the print templates; invalid for an unknown name.
    QVariant printValue(const QString& name) const;
    double lineSum() const;             // footer sum of 小计
    double total() const;
    SalesHeader::Boxes boxes() const;
    Sales::Header header() const;
    QList<Sales::LineRow> lines() const;
    QStringList templates() const;      // the template box's items

    SalesLines* MemTableEh1;
    MemTable* customers;                // the search grid's rows
    DataGrid *DBGridEh1, *DBGridEh2;
    QWidget* SearchKehu;
    QComboBox* RzComboBox2;             // region filter of the search
    QLineEdit *RzEdit1, *RzButtonEdit1, *FlatEdit1, *FlatEdit2, *FlatDBEdit3, *RzNumericEdit1, *RzNumericEdit2,
        *text2, *DBNumberEditEh2, *FlatEdit4, *RzButtonEdit2;
    QDateEdit* RzDateTimeEdit1;
    QLabel *Label9, *Label6, *Label1, *JiaLabel, *Panel7;
    QComboBox *FlatComboBox2, *FlatComboBox5, *FlatComboBox4, *edit1, *FlatComboBox6, *RzComboBox1, *ComboBox1;
    QCheckBox* RzCheckBox1;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5, *ToolButton6, *ToolButton7,
        *ToolButton8, *ToolButton9, *ToolButton10, *ToolButton11;
    QPushButton *SpeedButton1, *SpeedButton2;
    QMenu *PopupMenu1, *PrintMenu;
    QAction *N_print, *N_preview, *N_gridPreview, *N_export, *N_import, *N_importComma, *N_showProduct;

    bool qtyPhase = false;   // the barcode box waits for the quantity of the last line
    bool numberChanged = false;
    // The view window copying an order in ("已点击"): exact-name search, discounts left alone.
    QString CopyFlag;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    // A save whose answer the server's going away lost: found out before the order is saved again.
    std::optional<PendingCommit> pendingSave_;
    bool settlePendingSave();
    void finishSaved(const QString& customerCode);
    void beforePost(MemTable& t, int row);
    void recompute();
    void reserveNumber();
    void applyDiscount(int row, double zhekou);
    int level() const;
    QString lastPrice(const QString& code, QString* date = nullptr) const;
    bool openChooser();
    void chooseCustomer(const QVariantMap& r);
    bool refuseNoWarehouseOrCustomer();
    double num(QLineEdit* e) const;

    bool writing_ = false;
};

TSales_Dan& Sales_Dan();
bool hasSales_Dan();
void destroySales_Dan();
