#pragma once
// 仓库设定: the list of warehouses with add, rename and delete.
#include <QWidget>

class DataGrid;
class QLabel;
class QPushButton;
class QStandardItemModel;

class TCangku : public QWidget {
    Q_OBJECT
public:
    TCangku();

    void FormShow();            // opens the list
    void SpeedButton1Click();   // 增  加
    void FlatButton4Click();    // 修  改
    void FlatButton5Click();    // 删  除
    void FlatButton1Click();    // 刷  新
    void FlatButton6Click();    // 关  闭

    QLabel* TitlePanel;
    DataGrid* DBGridEh1;
    QStandardItemModel* Model;
    QPushButton *SpeedButton1, *FlatButton5, *FlatButton4, *FlatButton1, *FlatButton6;
    QLabel* StatusLabel;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString currentName() const;
};

TCangku& Cangku();
void destroyCangku();
