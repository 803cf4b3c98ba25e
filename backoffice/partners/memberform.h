#pragma once
// 会员管理 (TMemberForm): the member list, card issue, prepaid top-ups with their voucher, and points
// adjustments, over Members (memberservice.h). Top-ups and adjustments act only on the member the
// panel's last lookup found; a failed lookup empties the panel.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
namespace Members {
struct Member;
}

class TMemberForm : public QWidget {
    Q_OBJECT
public:
    TMemberForm();

    void open();  // restores and shows it
    void FormShow();

    // Title bar: the four panels.
    void SpeedButton1Click();  // 会员列表
    void SpeedButton2Click();  // 发会员卡 (permission 32)
    void SpeedButton3Click();  // 充值消费
    void SpeedButton4Click();  // 积分调整

    // Member list.
    void RzBitBtn1Click();  // 查询 (also Enter in the search box)
    void RzBitBtn2Click();  // 删  除 (permission 34)
    void RzBitBtn3Click();  // 导出下表
    void RzBitBtn4Click();  // 批量发会员卡 (permission 29)
    void RzBitBtn5Click();  // 查看客户资料
    void DBGridEh2DblClick();

    // Card issue.
    void RzBitBtn6Click();  // 确  定(&S)
    void RzBitBtn7Click();  // 清  空(&N)
    void FlatEdit21KeyPress();  // Enter in 客户编号
    void FlatEdit1KeyPress();   // Enter in 客户名称

    // Top-up.
    void FlatEdit14KeyPress();  // Enter: load
    void RzBitBtn8Click();      // 确  定(&S)
    void RzBitBtn9Click();      // 查看客户充值记录

    // Points adjustment.
    void FlatEdit7KeyPress();  // Enter: load
    void RzBitBtn10Click();    // 确  定(&S)
    void RzBitBtn11Click();    // 清  空(&N)

    QStackedWidget* pages;
    QWidget *Panel2, *Panel4, *Panel5, *Panel6;
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4;
    // List.
    QLineEdit* FlatEdit6;
    MemTable* ADOQuery1;
    DataGrid* DBGridEh2;
    QLabel *StatusPanel1, *StatusPanel2;
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn3, *RzBitBtn4, *RzBitBtn5;
    // Card issue.
    QLineEdit *FlatEdit21, *FlatEdit1, *FlatEdit2, *FlatEdit10, *FlatEdit8, *FlatEdit9, *FlatEdit12, *FlatEdit18;
    QDateEdit* RzDateTimeEdit1;
    QPushButton *RzBitBtn6, *RzBitBtn7;
    // Top-up.
    QLineEdit *FlatEdit14, *FlatEdit13, *FlatEdit16, *FlatEdit17, *FlatEdit15, *FlatEdit3, *FlatEdit20, *FlatEdit22,
        *FlatEdit23;
    QComboBox *FlatComboBox7, *FlatComboBox5, *FlatComboBox1;
    QCheckBox* RzCheckBox1;
    QPushButton *RzBitBtn8, *RzBitBtn9;
    // Adjustment.
    QLineEdit *FlatEdit7, *FlatEdit4, *FlatEdit5, *FlatEdit11, *FlatEdit19;
    QComboBox *FlatComboBox4, *FlatComboBox2;
    QPushButton *RzBitBtn10, *RzBitBtn11;

    QString topUpCode() const { return topUp_.loaded; }
    QString adjustCode() const { return adjust_.loaded; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The top-up and the points panels alike: a number box whose Enter looks the member up, read-only
    // boxes showing what was found, and the member the last lookup found (none after a failed one).
    struct Lookup {
        QLineEdit* code = nullptr;
        QLineEdit* name = nullptr;  // 会员名称
        QList<std::pair<QLineEdit*, std::function<QString(const Members::Member&)>>> shows;
        QString loaded;
        bool load();         // shows the member, or empties the panel and says "没有该客户编号！"
        bool ready() const;  // a number typed and the member it names loaded, else says what is missing
    };

    void buildList();
    void buildIssue();
    void buildTopUp();
    void buildAdjust();
    bool loadTopUp() { return topUp_.load(); }
    bool loadAdjust() { return adjust_.load(); }
    void printVoucher(const QVariantMap& values);
    Lookup topUp_, adjust_;
};

TMemberForm& MemberForm();
