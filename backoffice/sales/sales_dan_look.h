#pragma once
// 查看销售单: one stored sales order or return, opened locked. With permission 23 it is edited and
// re-saved (Sales::resave), its payments are listed, added, changed and deleted
// (SalesPayments), and it is copied into the new order window as a return or a copy.
#include <QVariantMap>
#include <functional>

#include "backoffice/core/docview.h"
#include "backoffice/sales/salesview.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class TSales_Dan_Look : public DocViewWindow {
    Q_OBJECT
public:
    TSales_Dan_Look();

    // Fills the window from the stored order and shows it locked; false (a message said why)
    // when there is no such order. Without averageCost every line's 均价进价 is 0.
    bool openOrder(const QString& number, SalesView::LineOrder order = SalesView::LineOrder::ById,
                   bool averageCost = true);
    // The list it was opened from moves and opens the order (moveList, without listNumber).
    void ToolButton8Click();   // 上  页
    void ToolButton9Click();   // 下  页

    void ToolButton1Click();   // 编  辑
    void ToolButton2Click();   // 添  加
    void ToolButton3Click();   // 删  除
    void ToolButton11Click();  // 退  货
    void ToolButton10Click();  // 转  入
    void ToolButton6Click();   // 提 示
    bool FlatButton2Click();   // 保存修改: true when saved
    void listPrice(int level); // 列表改为单价 (0) / 批发价 (1) / 会员价 (2)
    void customerLeft();       // the 购货单位 box was left
    Q_INVOKABLE void linesChanged();  // the chooser added lines
    void printOrder();         // 打  印
    void previewOrder();       // 预  览
    void FlatButton1Click();   // 打印小票(&N)
    // The value handler of the order templates; invalid for an unknown name.
    QVariant printValue(const QString& name) const;
    double lineSum() const;
    double total() const;

    QLineEdit *FlatPanel2, *RzEdit1, *FlatDBEdit2, *RzEdit2, *RzNumericEdit4, *RzNumericEdit3, *DBNumberEditEh2, *text2,
        *FlatEdit1, *FlatComboBox1;
    QComboBox *FlatComboBox3, *FlatComboBox2, *RzComboBox1, *edit1, *RzComboBox2, *RzComboBox4, *FlatEdit7;
    QLabel *JiaLabel, *RzComboBox3, *HintPanel;
    QDateEdit* RzDateTimeEdit1;
    QCheckBox *RzCheckBox1, *RzCheckBox2;
    QComboBox* ComboBox1;  // the order template
    QPushButton* FlatButton1;  // 打印小票(&N)
    QToolButton *ToolButton8, *ToolButton9, *ToolButton4, *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton6, *ToolButton10, *ToolButton11;
    QPushButton *RzBitBtn1, *FlatButton2, *SpeedButton2;
    QMenu* PopupMenu1;
    QString CopyFlag;  // "已点击" while the new order window picks the copied customer

protected:
    void setEditable(bool on) override;
    void openListed(const QString& number) override { openOrder(number); }
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beforePost(MemTable& t, int row);
    void recompute();
    void connectPayments();
    void copyInto(bool asReturn);
    double num(const QLineEdit* e) const;
    bool writing_ = false;
};

TSales_Dan_Look& Sales_Dan_Look();
bool hasSales_Dan_Look();
