#pragma once
// 淘宝网店数据管理: signs in to the online shop in an embedded browser, fetches the shop's sold
// trades of one status into a list, prepares a sales order in the sales entry window from the
// selected trade, and sends the shipping notice of a trade. Requests run while the window stays
// usable; the API itself is ShopApi (shopapi.h).
#include <QPointer>
#include <QString>
#include <QWidget>

#include "backoffice/sales/shopapi.h"

class DataGrid;
class MemTable;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ShopBrowser;

namespace Http {
class Client;
class Transfer;
struct Result;
}  // namespace Http

class TTaobao_Form : public QWidget {
    Q_OBJECT
public:
    TTaobao_Form();
    ~TTaobao_Form() override;

    // Commands.
    void RzButton1Click();                        // 1.登录淘宝
    void RzButton2Click();                        // 2.获取数据: the chosen status
    void fetch(const QString& status);            // the drop-down's 获取【…】订单
    void RzButton3Click();                        // 3生成订单
    void RzButton4Click();                        // 4.发货操作
    void exportList();                            // 导出列表到EXCEL
    void fullTradeOfSelected();                   // 获取所选行的收货信息

    bool isBusy() const;  // a request is on its way
    // Waits for the request on its way, handling events meanwhile.
    void waitForReply();
    // How long a request may go without a byte from the platform.
    static void setReadTimeoutMs(int ms);

    // The address the browser last arrived at, and the session key the last fetch took from it.
    // Both live as long as the program; neither is stored or written anywhere.
    QString BrowserLocation;
    QString ShopSession;
    QString chosenStatus;  // empty until a status is chosen

    QLabel* Heading;
    QPushButton* RzButton1;
    QToolButton* RzButton2;
    QMenu* StatusMenu;
    QAction *N_waitBuyerPay, *N_waitSellerSend, *N_waitBuyerConfirm, *N_tradeFinished, *N_statusCancel;
    QPushButton *RzButton3, *RzButton4;
    QComboBox* FlatComboBox14;  // 快递：
    QComboBox* FlatComboBox1;   // 单号：
    QStackedWidget* Views;
    QWidget* BrowserHost;
    QPointer<ShopBrowser> WebBrowser1;  // made at the first sign-in
    QPlainTextEdit* Memo1;
    DataGrid* DBGridEh1;
    MemTable* MemTableEh1;
    QMenu* GridMenu;
    QAction *N_export, *N_fullTrade, *N_gridCancel;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    enum class Pending { None, SoldTrades, FullTrade, Shipping };
    void send(Pending kind, const Http::Fields& fields, const QString& apiUrl);
    void finished();
    void fetched(const QString& reply);
    void setSignedIn(bool on);
    void applyEnabled();
    int selectedRow() const;  // the list's row of the grid's current row; 0 when none
    QString selectedTid() const;

    Http::Client* client_;
    QPointer<Http::Transfer> pending_;
    Pending pendingKind_ = Pending::None;
    bool signedIn_ = false;
};

TTaobao_Form& Taobao_Form();
bool hasTaobao_Form();

// Registers "TTaobao_Form" with WindowRegistry: restores and shows the window. The main window's
// 淘宝网店数据管理 tests permission 21 ("您没有权限!") first.
void registerTaobaoWindow();
