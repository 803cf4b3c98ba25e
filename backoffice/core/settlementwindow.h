#pragma once
// The batch settlement window both partner kinds use: the customer's (TKehuJZ_Form, sales orders)
// and the supplier's (TGongyingJZ, purchase orders). One payment spread over the partner's open
// documents through common/settlement.h. This part holds what the two windows share (header boxes,
// partner search, the open-order list and its editing, allocation, confirmation, number reservation,
// the hint balloon, the list's menu); each window passes what differs as a `Shape` and adds its own
// statement view.
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

#include "backoffice/core/mainstate.h"
#include "common/search/partnersearch.h"
#include "common/settlement.h"

class DbError;

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class QVBoxLayout;

class SettlementWindow : public QWidget {
    Q_OBJECT
public:
    // A header column carried beside each order (Settlement::Family::extraColumns) shown in the list.
    struct ExtraColumn {
        QString field, title;
        bool visible = true;
    };
    // What the two windows do differently.
    struct Shape {
        const Settlement::Family* family = nullptr;
        QString title, panel;                                      // initial caption, header text
        QString nameLabel, codeLabel, numberLabel, paymentLabel;   // "客户名称：" …
        QString partnerTitle, codeTitle;                           // list titles of 名称 and 编号
        QList<ExtraColumn> extra;                                  // after 件数
        bool totalEditable = false, paidEditable = false;          // 本次总额 / 已付金额 typed into
        bool paidFooter = false;                                   // 已付金额 summed under the list
        bool rowsRemovable = false;                                // delete and append list rows
        bool clearsRemark = false;                                 // closing empties 备注 too
        bool listEnteredFlag = false;                              // one row reallocates only while the list was never entered
        QDate from;                                                // 从 on showing
        QString remarkCategory;                                    // 属性设置表 list of 备注
        QString templateFolder, defaultTemplate;                   // under data/; the default when the setting is empty
        QString MainState::*templateSetting = nullptr;             // the main window's current template
        PartnerSearch::Kind blankSearch = PartnerSearch::Kind::Customers;
        QString hint;                                              // the balloon 300 ms after showing
        bool nameClosesHint = false;
        bool nameDblClickPicks = false;                            // a double-click in the name takes the search's row
        QStringList status;                                        // the status bar's two texts
        QString noPartner, missingPartner, nothingOwed, balanceZero;
        QString confirmTail;                                       // after "本次付款金额为：" + amount
        QString paymentNoun;                                       // "付款总额" / "付款金额" in the raised notice
        // The list menu: opening the selected document through another area's list window.
        QString viewItem, viewWindow;
        int viewRight = 0;
        QString viewRefusal;
        std::function<QVariantMap(const QString& number)> viewArgs;
        QString discountItem;
        int discountRight = 0;
        QString exportItem;
        QString listLayout;                                        // data/dbgirdset.ini section of the list
    };

    explicit SettlementWindow(Shape shape);

    // The opener's fields ("caption" or "windowTitle", "Panel1", "Label15", "Label12"), then shown.
    void ShowWith(const QVariantMap& args);

    void QueryClick();          // 查询未清款
    void AutoAllocateClick();   // 自动分摊(&A)
    void ConfirmClick();        // 确  定(&S)
    void PaymentEnter();        // Enter in the payment: allocate, then settle
    void PaymentDblClick();     // payment := −往来余额, allocate
    void RowDblClick(int row);  // pay in full / nothing
    void SetTicked(int row, bool ticked);
    void SetPay(int row, const QString& text);    // typed into 本次支付
    void SetPaid(int row, const QString& text);   // typed into 已付金额 (where the list lets it)
    void SetTotal(int row, const QString& text);  // typed into 本次总额 (where the list lets it)
    void AllPaidClick();        // 列表全部清款
    void ViewOrderClick();      // 查看所选销售单 / 查看所选进货单
    void DiscountClick();       // 更改所选…单的优惠金额
    void ExportClick();         // the list through the grid export
    void DeleteRowClick();      // a row left out of this settlement (after a question)
    void AppendRowClick();      // an empty row: its empty 本次支付 stops the settlement
    void SearchClick();         // the partner name's search
    void SearchPick(int row);   // a result row chosen
    void ShowHint();            // the balloon, when no partner is named

    QLabel* Panel1;
    QLineEdit* Label12;  // partner name
    QLabel* Label15;     // partner code
    QLabel* Label7;      // 往来余额
    QLineEdit* RzEdit1;  // the reserved FK number
    QDateEdit* RzDateTimeEdit3;
    QLineEdit* RzNumericEdit2;  // the payment
    QComboBox* FlatComboBox6;   // 付款方式
    QComboBox* FlatDBEdit1;     // 备注
    QDateEdit* cxDateEdit1;
    QDateEdit* cxDateEdit2;
    QComboBox* ComboBox1;       // 打印格式
    QTableWidget* DBGridEh5;    // the open orders
    QWidget* SearchKehu;
    QTableWidget* SearchGrid;
    QLabel* PayFooter;   // Σ 本次支付, as the recomputation sets it
    QLabel* ListFooter;  // the list's other sums
    QPushButton* TogglePayments;
    QPushButton* PreviewButton;
    QMenu* ListMenu;
    QTimer* HintTimer;

    const QList<Settlement::Order>& orders() const { return rows_; }
    bool listEntered = false;
    // List columns: the fixed ones, then the shape's extra columns.
    enum Col { CTick, CDate, CWarehouse, CNumber, CName, CCode, CDiscount, CTotal, CPaid, CPay, CPieces, CExtra };

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // What differs in code.
    virtual std::optional<qint64> readBalance(const QString& code) = 0;  // none: no register row. Throws DbError.
    virtual void writeDiscount(const QString& number, double discount) = 0;  // Throws DbError.
    virtual void resetStatement(bool closing) { (void)closing; }  // showing and closing: the window's statement view
    QString dbErrorText(const DbError& e) const;

    // For the windows' statement views.
    QVBoxLayout* body() const { return body_; }            // statement widgets go here, below the list
    const Shape& shape() const { return shape_; }
    std::optional<qint64> balance() const { return balance_; }
    qint64 payment() const;
    int currentOrder() const;
    void showRows();
    static QString money(qint64 cents);
    void exportTable(const QTableWidget& list, const std::function<bool(int column)>& numeric);

    QList<Settlement::Order> rows_;

private:
    void reserveNumber();
    void recompute(bool followPayment = true);
    void setPayment(qint64 cents);
    void putPayment(const QString& text);
    bool paymentTyped() const;
    void cellEdited(int row, int column, const QString& text);
    void closeHint();
    QStringList listFields() const;

    Shape shape_;
    QPointer<QWidget> balloon_;
    std::optional<qint64> balance_;
    bool filling_ = false;
    // The payment as the window last wrote it, and whether the user typed into it since: a typed
    // amount stays through an allocation, one the window proposed follows the amounts given out.
    QString paymentSet_;
    bool paymentEdited_ = false;
    QVBoxLayout* body_ = nullptr;
};
