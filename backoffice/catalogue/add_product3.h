#pragma once
// 批量新建商品: many products at once, typed or pasted from a spreadsheet, one row per variant.
#include <QPointer>
#include <QWidget>

#include "backoffice/catalogue/batchproduct.h"

class DataGrid;
class MemTable;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

class TAdd_product3 : public QWidget {
    Q_OBJECT
public:
    TAdd_product3();

    void FormShow();
    void AddClick();        // 新增(&A)
    void CopyAddClick();    // 复制新增(&S)
    void Add100Click();     // 新增100个商品
    void DeleteClick();     // 删除(&D)
    void ClearClick();      // 清空
    void RefreshClick();    // 刷新
    void SaveClick();       // 确定保存
    void CopyClick();       // 复制数据(&C)
    void PasteClick();      // 粘贴数据(&V)
    // Pastes tab-separated rows from the current cell; false (nothing written) on a bad cell.
    bool pasteText(const QString& text);

    BatchProduct::Context context() const;

    // 300 ms after the window is prepared: the hint on the grid's corner, while the grid is empty.
    QTimer* HintTimer;
    void ShowHint();

    qint64 NextBatchCode = 0;
    MemTable* MemTableEh1;
    DataGrid* DBGridEh1;
    QPushButton *AddButton, *CopyAddButton, *Add100Button, *DeleteButton, *ClearButton, *RefreshButton, *SaveButton;
    QCheckBox *NoRepeatCheck, *MnemonicCheck;
    QMenu* PopupMenu1;
    QAction *CopyAction, *PasteAction, *FindAction;
    QLabel *StatusPanel0, *StatusPanel1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void closeHint();
    QPointer<QWidget> balloon_;
    QString padded(qint64 n) const;
    int appendRow();
    void updateStatus();
};

TAdd_product3& Add_product3();
void destroyAdd_product3();
