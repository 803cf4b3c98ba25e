#pragma once
// 款式设定 用于自动添加颜色尺码: the style templates, edited in place.
#include <QWidget>

class DataGrid;
class MemTable;
class QPushButton;

class TKuanshiForm : public QWidget {
    Q_OBJECT
public:
    TKuanshiForm();

    QPushButton *FlatButton3, *FlatButton1, *FlatButton89, *FlatButton2, *FlatButton6;  // 添加一行 保存 刷新 删除 关闭
    DataGrid* DBGridEh1;
    MemTable* ADOQuery1;

    void FormShow();
    void FlatButton3Click();
    void FlatButton1Click();
    void FlatButton89Click();
    void FlatButton2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void postRow(int row);
};

TKuanshiForm& KuanshiForm();
void destroyKuanshiForm();
