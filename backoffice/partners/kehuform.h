#pragma once
// 往来单位: the register of all trading partners, on four tabs (all customers, members, wholesale
// buyers, suppliers), searched by ten boxes, optionally with each partner's balance.
#include <QWidget>

#include "common/db.h"

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

class TKeHuForm : public QWidget {
    Q_OBJECT
public:
    TKeHuForm();

    // The list query with the search boxes ("开始查询").
    void RzBitBtn1Click();
    void RzPageControl1Change(int tab);
    void FlatButton10Click();  // 查看单位资料 (also a double click)
    void FlatButton11Click();  // 所选客户批量结帐
    void FlatButton13Click();  // 往来销售日报
    void FlatButton14Click();  // 扩展功能↓
    void FlatButton6Click();   // 全部客户往来余额
    void FlatButton3Click();   // 客户往来分析
    void FlatButton4Click();   // 所选客户积分明细
    void FlatButton5Click();   // 全部客户积分汇总
    void FlatButton7Click();   // 欠款客户汇总表
    void FlatButton8Click();   // 客户欠款单数排名
    void FlatButton2Click();   // 全部供应商往来余额
    void FlatButton9Click();   // 所选供应商批量结帐
    void FlatButton12Click();  // 供应商往来分析
    void ToolButtonFirstClick();
    void ToolButtonLastClick();
    void ToolButtonRefreshClick();
    void ToolButtonAddClick();
    void ToolButtonDeleteClick();
    void ToolButtonPrintClick();
    void ToolButtonPreviewClick();
    void ToolButtonExportClick();
    void ToolButtonSearchClick();
    void FormShow();
    void FormClose();

    // The extension menu (扩展功能↓), in menu order.
    void BatchAddClick();            // 批量新增往来单位
    void ListDiscountClick();        // 列表客户使用会员折扣
    void ListMnemonicClick();        // 列表生成助记码
    void ListRetailPriceClick();     // 列表改为零售价
    void ListMemberPriceClick();     // 列表改为会员价
    void ListWholesalePriceClick();  // 列表改为批发价
    void ListZeroBalanceClick();     // 列表客户余额全部清零
    void ListZeroPointsClick();      // 列表客户积分全部清零
    void ClearOpeningBalanceClick(); // 全部客户期初余额清零
    void ClearOpeningPointsClick();  // 全部客户期初积分清零
    void CopyEmailsClick();          // 复制列表客户邮件地址
    void CopyMobilesClick();         // 复制列表客户手机号码
    void ListSmsClick();             // 列表客户群发短信
    void RepairCustomerCodesClick(); // 同步客户名称和编号的销售记录
    void RepairSupplierCodesClick(); // 同步供应商名称和编号的进货记录
    void SmsManagerClick();          // 群发短信管理

    // Moves the list one row back or forward; false when already at the end (上个 / 下个).
    bool MoveRow(int step);
    bool listOpen() const { return listOpen_; }
    int rowCount() const;
    DataGrid* currentGrid() const;

    // Search boxes.
    QComboBox *RzComboBox2, *RzComboBox7, *RzComboBox6, *RzComboBox3, *RzComboBox1, *RzComboBox8, *RzComboBox9,
        *RzComboBox10, *RzComboBox4, *RzComboBox5;
    QCheckBox* YouxiaoCheck;  // 显示往来余额(速度慢)
    QPushButton* RzBitBtn1;
    QWidget* SearchPanel;  // 查 询 条 件
    QTabWidget* RzPageControl1;
    DataGrid *DBGridEh1, *DBGridEh2, *DBGridEh3, *DBGridEh4;
    MemTable* ADOQuery1;
    QWidget *RzPanel3, *RzPanel4;  // customer and supplier button rows
    QPushButton *FlatButton10, *FlatButton11, *FlatButton13, *FlatButton14, *FlatButton6, *FlatButton3,
        *FlatButton4, *FlatButton5, *FlatButton7, *FlatButton8, *FlatButton2, *FlatButton9, *FlatButton12;
    QToolButton *ToolButtonFirst, *ToolButtonLast, *ToolButtonRefresh, *ToolButtonAdd, *ToolButtonDelete,
        *ToolButtonPrint, *ToolButtonPreview, *ToolButtonExport, *ToolButtonSearch;
    QLabel *StatusPanel1, *StatusPanel2;
    // The extension menu's commands, added by the area that builds them.
    QMenu* PopupMenu1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureFields();
    void setupGrid(DataGrid* grid, int tab);
    void emptyBoxes();
    void updateCount();
    void setGridsEnabled(bool on);
    // The current row as column values; empty when the list is closed or empty.
    Row currentRow() const;
    bool loadList(const QString& sql, const Params& params, bool withBalance);
    void buildExtensionMenu();
    // The listed rows, first to last as the current grid shows them; empty when the list is closed.
    QList<Row> listedRows() const;
    QStringList listedValues(const QString& column) const;
    // The safety copy "自动备份" before a zeroing or clearing command; false (told) when it failed.
    bool backupFirst();
    // Ends a list command: back to the first row, the closing message.
    void listDone(const QString& text);
    QString lastSql_;
    Params lastParams_;
    bool lastWithBalance_ = false;
    bool listOpen_ = false;
};

TKeHuForm& KeHuForm();
bool hasKeHuForm();
void destroyKeHuForm();
