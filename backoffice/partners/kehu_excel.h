#pragma once
// 批量新增往来单位 (TKehu_EXCEL_Form): a grid of pasted or generated partner rows, saved row by row
// through PartnerImport; saved rows leave the grid, refused rows stay with their message.
// 批量粘贴客户区域 (TKehuQuyuEXCEL): a one-column grid whose values join the list 客户区域.
#include <QWidget>

class DataGrid;
class MemTable;
class QLabel;
class QPushButton;

class TKehu_EXCEL_Form : public QWidget {
    Q_OBJECT
public:
    TKehu_EXCEL_Form();

    void open();  // restores and shows it
    void FormShow();
    void FlatButton1Click();  // 新增(&A)
    void FlatButton2Click();  // 删除(&D)
    void FlatButton3Click();  // 确定保存
    void FlatButton4Click();  // 刷新
    void FlatButton5Click();  // 清空
    void FlatButton6Click();  // 批量新增500个会员
    void FlatButton7Click();  // 批量新增500个批发
    void MenuItem1Click();    // 复制数据(&C)
    bool MenuItem2Click();    // 粘贴数据(&V)
    bool pasteText(const QString& text);

    MemTable* ADOQuery1;
    DataGrid* DBGridEh1;
    QLabel* Label1;
    QPushButton *FlatButton1, *FlatButton2, *FlatButton3, *FlatButton4, *FlatButton5, *FlatButton6, *FlatButton7;
    qint64 counter() const { return counter_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void postPending();
    void generate(const QString& kind, const QString& priceType);
    qint64 counter_ = 1;
};

class TKehuQuyuEXCEL : public QWidget {
    Q_OBJECT
public:
    TKehuQuyuEXCEL();

    void open();
    void FlatButton1Click();  // 添加
    void FlatButton2Click();  // 清空
    void FlatButton3Click();  // 删除
    void FlatButton4Click();  // 保存
    void FlatButton5Click();  // 刷新
    bool MenuItem1Click();    // 粘贴数据(&V)
    bool pasteText(const QString& text);

    MemTable* ADOQuery1;
    DataGrid* DBGridEh1;
    QPushButton *FlatButton1, *FlatButton2, *FlatButton3, *FlatButton4, *FlatButton5;

private:
    void postPending();
};

TKehu_EXCEL_Form& Kehu_EXCEL_Form();
TKehuQuyuEXCEL& KehuQuyuEXCEL();
