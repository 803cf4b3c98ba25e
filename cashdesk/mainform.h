#pragma once
// The checkout window: the cash desk's main window, where the cashier works all day. It holds the
// state every other window of the cash desk reads (state()).
#include <QMainWindow>
#include <functional>
#include <optional>

#include <QMap>

#include "cashdesk/cart.h"
#include "cashdesk/cashstate.h"
#include "common/db.h"

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class DataGrid;
class QAction;
class QMenu;
class QShortcut;
class QTabWidget;
class QTreeWidget;

namespace Cash {

class TablePanel;

class Tform1 : public QMainWindow {
    Q_OBJECT
public:
    Tform1();

    CashState& state() { return state_; }
    const CashState& state() const { return state_; }

    // Start-up, once per run when the login shows the window. False when it ended the program or
    // stopped part-way (its message has been shown).
    bool FormShow();
    // The cash desk's operation log: a failure is reported and ends the calling action (false).
    bool AddLog(const QString& text);
    // Reserves the sale's number into RzEdit1 (nothing while a held order is loaded). Only this
    // program's earlier reservation goes; keep=true keeps a number that is still reserved.
    void Makenewdanhao(bool keep = false);
    void ClearEmptyDan();
    // The clock, each second; every kFoldEveryTicks-th tick also folds the pending stock changes.
    void Timer2Timer();
    static constexpr int kFoldEveryTicks = 30;
    void OnLineTimeTimer();
    void LoadSysset_Ini();
    // Rewrites the caption from the warehouse and payment account boxes.
    void updateCaption();

    // Top strip
    QLabel* RzLabel5;              // "单号:" (the lock notice while locked)
    QLabel* RzEdit1;               // the document number
    QDateEdit* RzDateTimeEdit1;    // the document date (hidden)
    QLineEdit* RzButtonEdit2;      // 条码：
    QComboBox* FlatEdit3;          // 业务员:
    QLabel* summaryLabel;          // 摘要： / 桌号:
    QComboBox* FlatComboBox1;      // 摘要
    QPushButton* SpeedButton1;     // 结  帐
    QPushButton* FlatButton18;     // ↑ (table mode)
    // Cart and barcode entry
    void SpeedButton2Click();        // one entry of the barcode box
    void RzButtonEdit2AltBtnClick(); // the picker for choosing (F1)
    void SpeedButton1Click();        // checkout
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void N8Click();    // 全部使用单价
    void N9Click();    // 全部使用批发价
    void N10Click();   // 全部使用会员价
    void N2Click();    // 增加1数量
    void N3Click();    // 减少1数量
    void N011Click();  // 删除所选商品
    void CHangeAllZhekou();
    void FlatComboBox2Exit();
    void editLastQuantity();  // F5
    // Empties the cart and starts a new sale ("清 空").
    void FlatButton1Click();
    // Before the cashier gives the cart up (clears, holds or replaces it): a sale whose COMMIT answer
    // was lost is found out first, so it is never rung up again unseen. False when the cart must stay
    // (still unknown) or is already gone (it had landed).
    bool mayLeaveCart();
    // After a line is added or changed: the totals and the footers follow.
    void cartChanged(int row = -1);
    void lineInserted(int row);
    // The customer's last actual price of a product, if any.
    std::optional<double> lastPrice(const QString& productCode) const;
    // The commit of the sale (also the hidden "直接确认交易(隐藏)").
    void N18Click();
    // The customer's balance as the customer panel shows it (往来余额).
    double customerBalance() const;
    // Devices: filled by the device layer; without it nothing is printed, opened or shown.
    std::function<void()> printReceipt;
    std::function<void()> openDrawer;
    std::function<void(double)> showOnDisplay;
    // Held orders, screen lock, shift end and skins: filled when those parts are present.
    std::function<void()> holdOrder, recallOrder, lockScreen, shiftEnd;
    std::function<void()> refreshHeldCount;  // the count label of held orders
    std::function<void(int)> setSkin;  // 1-8, 0 = no skin
    std::function<void()> loadSkin;    // at login: the stored skin
    // Runs the action of a key of the key map, as its help label and menu item do.
    void runKey(const QString& key);
    void N22Click();  // 查看商品图片
    QMenu* MiniMenu;
    QFrame* HelpPanel1;
    QLabel* HoldCountLabel = nullptr;  // "挂单[00]："
    QAction* PriceTypeItems[3] = {};   // 全部使用单价 / 批发价 / 会员价

    CartTable::Totals lastTotals;  // what the payment dialog shows
    QMap<QString, QShortcut*> keyMap;  // by key sequence text
    QString ScaleMarker;   // "条码称" while a scale barcode is being added
    int BarcodeTag = 0;    // 1: the next entry is the quantity of the last line
    CartTable* MemTableEh1;
    DataGrid* DBGridEh1;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    // The product page: "全部" (TabSheet1, with the entry-mode buttons) and one page per top category.
    QTabWidget* RzPageControl1;
    QWidget* TabSheet1;
    QTreeWidget* RzListView1;
    int QuickPickTag = 0;          // 1 while a quick-pick double click is being handled
    // Builds the category pages anew and fills the quick-pick lists.
    void loadrexiaoSp();
    // A double click on an item of a quick-pick list (RzListView1 or a category page's list).
    void RzListView1DblClick(QTreeWidget* list);
    // Alt+A: hides the product page, or shows it with the lists loaded again.
    void toggleProductPage();
    TablePanel* Panel12 = nullptr;  // restaurant table board (table mode)
    // Customer panel
    QFrame* KehuPanel;
    QLineEdit* FlatEdit1;
    QLabel *Label12, *Label4, *Label7, *JiaLabel, *Label8, *Label14, *Label5;
    // Floating panels
    QFrame *Panel5, *Panel3, *Panel7, *Panel8, *Panel11;
    QComboBox* edit1;              // 付款方式：
    QLineEdit* RzEdit2;            // 统一折扣：
    QComboBox* FlatComboBox2;      // 发货仓库：
    QComboBox* FlatComboBox3;      // 打印格式：
    QComboBox* FlatComboBox4;      // 附加说明:
    // Banner and status bar
    QLabel *RzLabel42, *RzLabel43;
    QLabel* StatusBar1[6];
    QTimer *Timer2, *OnLineTime;

signals:
    // The window has closed for good: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int foldTicks_ = 0;
    void buildLayout();
    void setUpCartGrid();
    void setUpKeys();
    void setUpMenus();
    void entryMode(int which);
    QTreeWidget* newQuickPickList();
    std::optional<double> pendingScaleValue_;
    // A commit whose answer the server's going away lost: found out before the cart is sold again.
    std::optional<PendingCommit> pendingCommit_;
    // After a sale landed: the held count, the dialog, the receipt, a clear cart.
    void finishSale(bool heldOrderLoading);
    bool settlePendingCommit();
    bool askPendingCommit();
    bool shown_ = false;
    bool closed_ = false;
    CashState state_;
};

// The checkout window: created on first use with its devices, panels, lock, skins, tables, held
// orders and shift end installed; it ends after the till's other windows.
Tform1& CheckoutForm();
}  // namespace Cash
