#pragma once
// 库存信息: the stock of every variant in every warehouse, with its filters, alarms and the
// commands on the selected row.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "backoffice/catalogue/stockquery.h"

class DataGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TKuCunForm : public QWidget {
    Q_OBJECT
public:
    TKuCunForm();

    void FormShow();      // prepares; does not run the query
    void RzBitBtn1Click();  // 开始查询
    void N2Click();       // 添加到进货单
    void FlatButton5Click();  // 查看所选库存的商品明细账
    void N1Click() { FlatButton5Click(); }
    void FlatButton6Click();  // 全部库存统一到默认仓库
    void FirstClick();    // 首条
    void LastClick();     // 末条
    void RefreshClick();  // 刷 新
    void PrintClick();    // 打印
    void ExportClick();   // 导出
    void QueryPanelClick();  // 查 询
    void ThisMonthClick();   // 本月
    void LastMonthClick();   // 上月
    void ThisYearClick();    // 今年
    void AllClick();         // 全部
    void LowStockClick();    // 库存不足商品
    void HighStockClick();   // 库存过多商品
    void ShowAllClick();     // 显示所有仓库类别的商品
    void ViewProductClick(); // 查看商品档案资料
    void UnifyBarcodeClick();  // 所选商品的条码统一改为此记录的条码
    void BlankVariantClick();  // 所选商品的颜色条码尺码改为空白(重叠)
    void DeleteProductClick(); // 删除所选商品资料
    void TreeView1Click(QTreeWidgetItem* item);

    // The reminders' "添加到进货单" on a low-stock row: prepares without showing, looks the row up
    // by warehouse, code, name and 规格 (both checks cleared) and adds the first row.
    void AddLowStockRow(const QString& warehouse, const QString& code, const QString& name, const QString& spec);

    StockQuery::Filters filters() const;
    StockQuery::Alarm alarm() const { return alarm_; }
    StockQuery::Result* result() const { return Result_; }

    // A large shop's stock comes in pieces: the first rows show as soon as they are read, the
    // rest follow while the window stays in use. firstRows: the stored rows read before the window
    // returns to the user (those of them that pass the filters show); stepRows: stored rows read
    // per turn of the event loop. Tests make them small.
    static void setPageRows(int firstRows, int stepRows);
    bool loading() const { return reader_ != nullptr; }

    // Once in the program's run, 300 ms after the first preparation: the hint on the grid's
    // corner, unless grid hints are off or a query has shown its result.
    QTimer* HintTimer;
    void ShowHint();

    QGroupBox* QueryPanel;
    QComboBox *CangkuBox, *LeibieBox, *PinmingBox, *GuigeBox, *BeizhuBox, *PinpaiBox;
    QLineEdit *BianhaoEdit, *ZjmaEdit, *TiaomaEdit;
    QPushButton* LeibieButton;
    QTreeWidget* TreeView1;
    QCheckBox *XiaoyuCheck, *ChongdieCheck;
    QDateEdit *StartDate, *EndDate;
    QPushButton* RzBitBtn1;
    QPushButton *FirstButton, *LastButton, *RefreshButton, *PrintButton, *ExportButton, *QueryButton, *ThisMonthButton,
        *LastMonthButton, *ThisYearButton, *AllButton;
    QPushButton *LowButton, *HighButton, *ShowAllButton, *ViewButton, *AddToPurchaseButton, *FlatButton5, *FlatButton6;
    QMenu* PopupMenu1;
    QAction *AddToPurchaseAction, *LedgerAction, *UnifyBarcodeAction, *BlankVariantAction, *DeleteProductAction,
        *ExportAction;
    DataGrid* DBGridEh1;
    QLabel *StatusPanel0, *StatusPanel1, *StatusPanel2;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runQuery(bool whole = false);
    void readMore();
    void stopReading();
    std::unique_ptr<StockQuery::Reader> reader_;
    std::vector<StockQuery::Rows> waiting_;  // read, not yet in the grid
    size_t waitingRows_ = 0;
    QTimer* readTimer_ = nullptr;
    void updateStatus();
    void clearTextFilters(bool warehouseToo);
    bool hasRow() const;
    QVariant current(const QString& field) const;
    bool backupFirst();
    StockQuery::Result* Result_;
    StockQuery::Alarm alarm_ = StockQuery::Alarm::None;
    bool ran_ = false;
    bool hintStarted_ = false;
    QPointer<QWidget> balloon_;
};

TKuCunForm& KuCunForm();
void destroyKuCunForm();
