#pragma once
// 查看客户资料: one partner for viewing and editing. Saving carries a changed code or name into
// every table holding a copy. Also the customer password, the recent and favourite products, the
// sales and returns queries, and the after-sales records (tab 售后服务).
#include "backoffice/partners/partnerwindow.h"
#include "common/db.h"

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TKehu_EDIT : public PartnerWindow {
    Q_OBJECT
public:
    TKehu_EDIT();

    // Filled from one register row (all 客户表 columns).
    void LoadPartner(const Row& row);
    QString LoadedCode;            // the code the partner was loaded under
    QString StoredPasswordDigest;  // 客户密码 at load time

    void FormShow();
    void FormClose();
    void FlatButton6Click();   // 保存修改
    void FlatButton4Click();   // 清 空
    void FlatButton1Click();   // 上个
    void FlatButton2Click();   // 下个
    void FlatButton5Click();   // 关  闭
    void NameChanged();
    void OpeningBalanceExit();
    // Password panel.
    void FlatButton11Click();  // 修改客户密码
    void FlatButton12Click();  // 保存修改 (panel)
    void FlatButton13Click();  // 取  消 (panel)
    void FlatButton14Click();  // 重置密码
    // Tab 销售明细 and 退货明细.
    void LoadSalesLists();
    void FlatButton7Click();   // 开 始 统 计 (sales)
    void FlatButton8Click();   // 开 始 统 计 (returns)
    // Tab 售后服务.
    void LoadAfterSales();     // 刷新
    void FlatButton15Click();  // 添加记录
    void FlatButton16Click();  // 保存添加
    void FlatButton17Click();  // 取  消 (entry panel)
    void FlatButton18Click();  // 删除
    void FlatButton19Click();  // 全部提醒取消
    void FlatButton20Click();  // 取消所选提醒
    void FlatButton21Click();  // 导出

    QLabel* RzPanel1;  // title
    QLineEdit *FlatEdit1, *FlatEdit11, *FlatEdit12,
        *RzDateTimeEdit1;  // birthday as text: blank keeps the stored one
    QLabel* Label9;
    QPushButton *FlatButton1, *FlatButton2, *FlatButton4, *FlatButton6, *FlatButton5, *FlatButton11;
    QWidget* RzPanel2;  // password panel
    QLineEdit *FlatEdit13, *Edit2, *FlatEdit14;
    QPushButton *FlatButton12, *FlatButton13, *FlatButton14;
    QDateEdit *RzDateTimeEdit2, *RzDateTimeEdit3, *RzDateTimeEdit4, *RzDateTimeEdit5;
    QCheckBox *RzCheckBox1, *RzCheckBox2;
    QPushButton *FlatButton7, *FlatButton8;
    DataGrid *DBGridEh1, *DBGridEh2;  // 客户最近交易商品清单, 客户热衷商品排名
    MemTable *RecentQuery, *FavouriteQuery;
    // After-sales.
    DataGrid* DBGridEh3;
    MemTable* AfterSalesQuery;
    QWidget* RzPanel4;
    QDateEdit* cxDateEdit1;
    QLineEdit *FlatEdit17, *FlatEdit15;
    QComboBox *FlatComboBox10, *FlatComboBox11, *FlatComboBox13;
    QPushButton *FlatButton15, *FlatButton16, *FlatButton17, *FlatButton18, *FlatButton19, *FlatButton20,
        *FlatButton21, *FlatButton22;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tabChanged(int tab);
    void reloadLists();
    qint64 selectedAfterSale(QString* content = nullptr) const;
    bool salesLoaded_ = false, afterSalesLoaded_ = false;
    bool openingMarked_ = false;
};

TKehu_EDIT& Kehu_EDIT();
void destroyKehu_EDIT();
