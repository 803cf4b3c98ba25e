#pragma once
// 新建进货单: a new purchase order or return. Header, supplier search, the lines (see
// purchaseservice.h for the line table's field names, which other windows append to), totals,
// the save, printing.
#include <QVariantMap>
#include <optional>
#include <QWidget>

#include "backoffice/core/linegrid.h"
#include "backoffice/purchasing/purchaseservice.h"
#include "common/db.h"
#include "platform/ui/memtable.h"

namespace PurchaseHeader {
struct Boxes;
}

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

// The line table: only typing into 辅助数量 sets the quantity, and committing it unchanged is no
// typing.
class PurchaseLines : public TypedLines {
public:
    explicit PurchaseLines(QObject* parent = nullptr) : TypedLines(parent, {QStringLiteral("fzshuliang")}) {}
};

class TJinHuoDan : public QWidget {
    Q_OBJECT
public:
    TJinHuoDan();

    // Restores and shows the window, then takes what a caller hands over:
    //   "商品编号" text: a product whose variants become lines (the new product window)
    //   "lines" list of maps by line field name (the stock window's 添加到进货单)
    void ShowWith(const QVariantMap& args = {});
    void FormShow();

    void SpeedButton1Click();  // 确  定(&S): save
    void FlatButton1Click();   // 取  消(&N)
    void ToolButton6Click();   // 新建商品
    void ToolButton2Click();   // 清空(&C)
    void ToolButton9Click();   // 添加(&A): the picker
    void ToolButton8Click();   // 删除(&D)
    void ToolButton3Click();   // 打印(&P)
    void ToolButton1Click();   // 预览(&V)
    void ToolButton5Click();   // 导入文本
    void ToolButton10Click();  // 所选退货
    void FlatComboBox1ButtonClick();  // supplier search
    void DBGridEh2DblClick();         // take the searched supplier
    void NewSupplierClick();          // 新增供应商
    void BarcodeEnter();              // Enter in 条码录入
    void NumberLeft();                // the number box was left
    void DateLeft();                  // the date box was left
    void DiscountChanged();
    void PaidLeft();
    void PaidDblClick();

    // Grid menu
    void N1Click();   // 查看所选商品资料
    void N2Click();   // 列表商品售价按公式计算
    void N3Click();   // 所选商品进货历史记录
    void N4Click();   // 修改进货实价的小计(分摊)
    void N5Click();   // 复制最后一行数据粘贴到下一行
    void N6Click();   // 全部数量改为和第一行一样
    void N7Click();   // 全部批次改为
    void N8Click();   // 粘贴EXCEL数据
    void N9Click();   // 导出到EXCEL
    bool pasteText(const QString& text);  // the paste with the given clipboard text

    // The total from the lines: gross − discount.
    void recalcTotal();
    double gross() const { return gross_; }
    double total() const;
    PurchaseHeader::Boxes boxes() const;
    Purchase::Header header() const;
    QVariantMap printValues() const;

    MemTable* MemTableEh1;
    DataGrid* DBGridEh1;
    QLineEdit *RzEdit1, *FlatComboBox1, *FlatDBEdit1, *FlatDBEdit2, *FlatDBEdit3, *DBNumberEditEh2, *RzNumericEdit2,
        *DBNumberEditEh1, *RzNumericEdit1, *RzButtonEdit2;
    QString FlatComboBox3;  // the chosen supplier's code
    QDateEdit* RzDateTimeEdit1;
    QLabel *Label21, *Panel7, *Panel8, *NoteLabel;
    QComboBox *FlatComboBox2, *FlatComboBox6, *FlatComboBox5, *FlatComboBox4, *edit1, *ComboBox1;
    QCheckBox* RzCheckBox1;
    QWidget* SearchKehu;
    DataGrid* DBGridEh2;
    MemTable* ADOQuery1;
    QPushButton *SpeedButton1, *FlatButton1, *SearchClose, *SearchNew, *SearchRefresh, *SearchAll;
    QToolButton *ToolButton6, *ToolButton2, *ToolButton9, *ToolButton8, *ToolButton3, *ToolButton1, *ToolButton5,
        *ToolButton10, *SearchButton;
    QMenu* PopupMenu1;
    QAction *N1, *N2, *N3, *N4, *N5, *N6, *N7, *N8, *N9, *N10;

    bool qtyPending() const { return qtyPending_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A save whose answer the server's going away lost: found out before the order is saved again.
    std::optional<PendingCommit> pendingSave_;
    void settlePendingSave();
    void finishSaved(const QString& supplierCode);
    void reserveNumber();
    void checkLine(MemTable& t, int row);
    void linesChanged();
    void loadVariantLists();  // the colour and size drop-downs of the current line
    void takeArgs(const QVariantMap& args);
    QString lastSearch_;
    QVariantList lastQty_;
    QTimer* hintTimer_ = nullptr;  // each line's quantity as last posted
    double gross_ = 0;
    bool numberMarked_ = false;
    bool qtyPending_ = false;
    bool pasting_ = false;
    bool settingNumber_ = false;
    bool costHidden_ = false;
};

TJinHuoDan& JinHuoDan();
void destroyJinHuoDan();
