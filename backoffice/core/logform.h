#pragma once
// The operation log viewer (操作日志).
#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class DataGrid;
class QSqlQuery;

class TLogForm : public QWidget {
    Q_OBJECT
public:
    TLogForm();

    void QueryByDate();   // 查询 beside the date boxes
    void QueryByText();   // 查询 beside the search box, or Enter in it
    void Preview();       // 预览
    void Export();        // 导出

    QDateEdit *StartDate, *EndDate;
    QLineEdit* SearchEdit;
    QPushButton *DateQueryButton, *TextQueryButton, *PreviewButton, *ExportButton;
    DataGrid* Grid;
    QStandardItemModel* Model;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fill(QSqlQuery& q);
};
