#pragma once
// 用户权限设定: the staff as a tree on the left, the 100 permissions as a check tree of five groups.
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TQuanXianForm : public QWidget {
    Q_OBJECT
public:
    TQuanXianForm();

    void FormShow();
    // Shows the permissions of the user named by the node.
    void UserClick(QTreeWidgetItem* node);
    void SaveClick();    // 保 存
    void StaffClick();   // 人员管理

    // Selects the user's node as a click would; false when there is none.
    bool selectUser(const QString& name);
    // The permission string the ticks make: "1" ticked, "0" not, leaves in order.
    QString tickedRights() const;
    QTreeWidgetItem* leaf(int n) const;  // 1-based

    QTreeWidget* UserTree;
    QTreeWidget* RightsTree;
    QLabel *Header, *StatusText;
    QPushButton *SaveButton, *CloseButton, *StaffButton;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QList<QTreeWidgetItem*> leaves_;
};

TQuanXianForm& QuanXianForm();
