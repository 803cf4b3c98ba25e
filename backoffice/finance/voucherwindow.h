#pragma once
// The body both voucher windows build: the header boxes, the lines grid with its footer, the tool
// bar ending in 打印格式, the grid's menu, the footer boxes with 直接生效 and the two buttons; the
// print, preview and export of a voucher. The entry window (新建收支单) and the view (查看收支单)
// add their own tool buttons and commands; what else differs is the shape.
#include <QString>
#include <QWidget>
#include <functional>

#include "backoffice/finance/voucherservice.h"

class DataGrid;
class MemTable;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;

class VoucherWindow : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        QString title;          // the caption
        QString remarkCaption;  // the caption of the lines' beizhu
        QString saveCaption;    // the save button's caption
        bool handlerVariable;   // the print offers 经手人
        bool postBeforePrint;   // 打印 posts the line being edited first (预览 always does)
    };

    void FlatButton1Click();  // 取  消(&N)
    void ToolButton3Click();  // 打印(&P)
    void ToolButton5Click();  // 预览(&V)
    void EXCEL1Click();       // 导出到EXCEL
    void postLines();         // the line being edited, then every line's blanks filled
    QVariant frxReport1GetValue(const QString& name) const;

    QDateEdit* RzDateTimeEdit1;
    QLineEdit *RzEdit1, *OperatorEdit;
    QComboBox *FlatComboBox1, *FlatComboBox2, *FlatComboBox3, *FlatComboBox4, *FlatComboBox5, *FlatComboBox6,
        *FlatComboBox7, *ComboBox1;
    QCheckBox* RzCheckBox1;
    QPushButton* FlatButton1;
    MemTable* MemTableEh1;
    DataGrid* DBGridEh1;
    QMenu* PopupMenu1;

protected:
    explicit VoucherWindow(const Shape& shape);

    // A tool button before 打印格式 running `action`.
    QToolButton* tool(const char* caption, std::function<void()> action);
    QPushButton* saveButton() const { return save_; }
    // 打印格式: the .fr3 files of the voucher templates, sorted, the setting's (or default) chosen.
    void fillTemplates();
    // The header as the boxes hold it.
    Voucher::Header header() const;
    void removeCurrentLine();
    void closeEvent(QCloseEvent* e) override;  // the grid layout kept in section shouzhidan

private:
    void print(bool preview);

    Shape shape_;
    QToolBar* bar_;
    QAction* formatLabel_;
    QPushButton* save_;
};
