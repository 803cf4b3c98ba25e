#pragma once
// The generic record windows: TAdd_Data_Form adds rows to a table, TLOOK_DataForm shows the
// caller's current row, steps through the caller's rows, updates and prints it. Both build one
// input per "column=type" line of FieldList each time they are shown.
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "backoffice/finance/recordservice.h"

class QFrame;
class QPushButton;

// The caller's rows as the view window steps through them.
struct RecordSource {
    std::function<QVariantMap()> current;  // the current row, by column
    std::function<bool(int step)> move;    // false (no move) on the first / last row
};

class RecordPanel : public QWidget {
    Q_OBJECT
public:
    explicit RecordPanel(QWidget* parent);
    // Builds the controls; values: the row to show (empty: the add window's defaults).
    void build(const QList<Records::Field>& fields, bool viewing, const QVariantMap& values);
    void clearControls();
    void setValues(const QVariantMap& values);
    Records::Values values() const;
    QWidget* control(const QString& column) const;  // SearchControl
    QString lookforvalue(const QString& column) const;
    int lines() const { return int(fields_.size()); }

private:
    QList<Records::Field> fields_;
    QList<QWidget*> built_;
    QMap<QString, QWidget*> controls_;
};

class TAdd_Data_Form : public QWidget {
    Q_OBJECT
public:
    TAdd_Data_Form();
    QStringList FieldList;
    QString DataTable;
    int AutoNumber = 0;

    void FormShow();
    void FlatButton6Click();  // 保    存
    void FlatButton2Click();  // 关    闭
    void FlatButton3Click(const QString& column);  // 设定

    RecordPanel* Panel;
    QPushButton *FlatButton6, *FlatButton2;

    // The controls are built before the window shows, so it opens at its full height.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QList<Records::Field> fields_;
};

class TLOOK_DataForm : public QWidget {
    Q_OBJECT
public:
    TLOOK_DataForm();
    QStringList FieldList;
    QString DataTable;
    RecordSource SourceDataSet;
    QString RecordId;

    void FormShow();
    void FlatButton1Click();  // 保存修改
    void FlatButton6Click();  // 上个
    void FlatButton7Click();  // 下个
    void FlatButton2Click();  // 打印预览

    RecordPanel* Panel;
    QPushButton *FlatButton1, *FlatButton6, *FlatButton7, *FlatButton2;

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void step(int by);
    QList<Records::Field> fields_;
};

TAdd_Data_Form& Add_Data_Form();
TLOOK_DataForm& LOOK_DataForm();
void destroyRecordForms();
