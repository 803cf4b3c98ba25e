/*
 * Declares a window that shows categories in a tree, with buttons to add at either level, edit,
 * delete and reload. Leibie_Form() hands the window out by reference, so callers never hold a
 * pointer they might delete.
 */
#pragma once
// 商品类别管理: the two-level category tree.
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

class TLeibie_Form : public QWidget {
    Q_OBJECT
public:
    TLeibie_Form();

    QTreeWidget* TreeView1;
    QPushButton *AddRootButton, *AddChildButton, *EditButton, *DeleteButton, *RefreshButton;
    QLabel *StatusHint, *StatusCount;

    void FormShow();
    void RebuildTree();        // showing, 刷新
    void AddRootClick();       // 新增一级类别
    void AddChildClick();      // 新增二级类别
    void EditClick();          // 修改
    void DeleteClick();        // 删除

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

TLeibie_Form& Leibie_Form();
void destroyLeibie_Form();
