/*
 * Declares a window that edits a memory table through a grid.
 */
#pragma once
// 品名下拉选项设定: the product names offered per category, edited in place.
#include <QWidget>

class DataGrid;
class MemTable;
class QPushButton;

class TPinMing_Form : public QWidget {
    Q_OBJECT
public:
    TPinMing_Form();

    QPushButton *AddButton, *DeleteButton, *SaveButton, *RefreshButton, *CloseButton;
    DataGrid* DBGridEh1;
    MemTable* ADOQuery1;

    void FormShow();
    void AddClick();
    void DeleteClick();
    void SaveClick();
    void RefreshClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Expects the table's own row index, as the post hook supplies it, not the row displayed in
    // the grid.
    void postRow(int row);
};

TPinMing_Form& PinMing_Form();
void destroyPinMing_Form();
