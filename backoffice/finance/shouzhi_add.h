#pragma once
// 新建收支单: one new income and expense voucher at a time. Each showing reserves a number; the lines
// stay until a save, 清空 or 取消. The transfer and correction dialogs borrow its reserved number
// and date (borrowNumber), then close it.
#include <QStringList>
#include <utility>

#include "backoffice/finance/voucherwindow.h"

class TShouzhi_Add : public VoucherWindow {
    Q_OBJECT
public:
    TShouzhi_Add();

    void FormShow();
    void SpeedButton1Click();  // 确  定(&S)
    void ToolButton2Click();   // 清  空
    void ToolButton6Click();   // 添加一行
    void ToolButton8Click();   // 删  除
    void RzDateTimeEdit1Exit();

    // Shows the window (a number is reserved when it becomes visible) and hands over its number and
    // date text.
    std::pair<QString, QString> borrowNumber();

    QPushButton* SpeedButton1;
    QToolButton *ToolButton2, *ToolButton6, *ToolButton8, *ToolButton3, *ToolButton5;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reserveNumber();
    void fillLine(MemTable& t, int row);
    QString firstAccount() const;
    QStringList accounts_;
};

TShouzhi_Add& Shouzhi_Add();
bool hasShouzhi_Add();
void destroyShouzhi_Add();
