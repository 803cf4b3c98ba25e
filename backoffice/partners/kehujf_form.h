#pragma once
// 客户积分明细账 (TKehuJF_Form): one customer's points movements over PointsLedger, the total in raw
// points, and the manual posting and deleting of points.
#include <QString>
#include <QWidget>

class DataGrid;
class MemTable;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

class TKehuJF_Form : public QWidget {
    Q_OBJECT
public:
    TKehuJF_Form();

    // Sets the customer and the title panel, then shows the window.
    void openFor(const QString& code, const QString& name);
    void FormShow();
    void Query();              // the list and the total
    void RzBitBtn1Click();     // 确 定
    void RzBitBtn2Click();     // 刷 新
    void RzBitBtn3Click();     // 删除所选行
    void RzBitBtn4Click();     // 积分清零 (also a double-click in 操作积分)
    void N1Click();            // 导出EXCEL

    QString PartnerCode, PartnerName;
    QLabel* Panel1;
    MemTable* ADOQuery1;
    DataGrid* DBGrideh1;
    QLabel* Label3;
    QDoubleSpinBox* RzNumericEdit2;
    QComboBox* FlatDBEdit1;
    QDateEdit* RzDateTimeEdit3;
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn3, *RzBitBtn4;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    int pointsColumn() const;
};

TKehuJF_Form& KehuJF_Form();
