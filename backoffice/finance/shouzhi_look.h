#pragma once
// 查看收支单: one stored voucher of the voucher list, locked until 编辑; steps through the list;
// re-saves with permission 73; copies the voucher into the entry window (转  入).
#include <QVariantMap>
#include <functional>

#include "backoffice/finance/voucherwindow.h"

class Tshouzhi_Look : public VoucherWindow {
    Q_OBJECT
public:
    Tshouzhi_Look();

    // Loads a row of the list (whole 临时收支表 row) and shows the window, locked.
    void load(const QVariantMap& row);
    void FormShow();
    void Button1Click();      // 锁定
    void ToolButton6Click();  // 编  辑
    void ToolButton8Click();  // 添加一行
    void ToolButton9Click();  // 删  除
    void FlatButton2Click();  // 保存修改(&S)
    void ToolButton1Click();  // 上  页
    void ToolButton2Click();  // 下  页
    void ToolButton10Click(); // 转  入

    // Moves the list's current row by one: false when it stays (first or last row).
    std::function<bool(int step)> moveList;
    // The list's current row after a move.
    std::function<QVariantMap()> listRow;

    QPushButton* FlatButton2;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton6, *ToolButton8, *ToolButton9, *ToolButton5, *ToolButton3,
        *ToolButton10;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setLocked(bool locked);
    void step(int by);
    int atEnd_ = 0;  // -1 / 1: the last step stayed on the first / last row
};

Tshouzhi_Look& shouzhi_Look();
void destroyshouzhi_Look();
