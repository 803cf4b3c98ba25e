#pragma once
// 下拉选项设定: edits one category of the drop-down lists (属性设置表).
#include <QWidget>

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;

class TTypeForm : public QWidget {
    Q_OBJECT
public:
    TTypeForm();

    QString ListCategory;  // set by the caller before showing

    // The caller's steps in one: the category, its heading, show.
    void open(const QString& category);
    void FormShow();      // also when the window becomes active again
    void FlatButton7Click();  // 添  加 (and Enter in FlatEdit6)
    void FlatButton1Click();  // 删  除
    void FormClose();

    QLabel *Panel2, *Label2;
    DataGrid* DBGridEh1;
    QStandardItemModel* Model;
    QLineEdit* FlatEdit6;
    QPushButton *FlatButton7, *FlatButton1;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    QString heading() const;
    void load();
    void itemEdited(QStandardItem* item);
    bool loading_ = false;
};

TTypeForm& TypeForm();
