#pragma once
// 请选择一种商品来进行查询: picks one product (the one product search, without stock) and writes its
// code or its name into the caller's box, then shows the caller again and closes.
#include <QPointer>
#include <QWidget>

class DataGrid;
class MemTable;
class QComboBox;
class QPushButton;

class TSelectProForm : public QWidget {
    Q_OBJECT
public:
    TSelectProForm();

    // Set by the caller before showing.
    QPointer<QComboBox> TargetEdit;  // receives the choice
    QPointer<QWidget> ReturnForm;    // shown again after a choice
    QString PickMode;                // "销量查询按品名": the name; empty: the code

    void FormShow();          // every product, the configured captions
    void FlatButton7Click();  // "查询" (or Enter in the search box)
    void SelectClick();       // "选  择", a double-click or Enter in the grid
    int rowCount() const;

    QComboBox* FlatComboBox4;  // 模糊查询
    QPushButton *FlatButton7, *FlatButton1, *FlatButton2;  // 查询, 选  择, 关  闭
    DataGrid* DBGrideh1;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(const QString& text);
    MemTable* rows_;
};

inline const QString kPickByName = QStringLiteral("销量查询按品名");

TSelectProForm& SelectProForm();
