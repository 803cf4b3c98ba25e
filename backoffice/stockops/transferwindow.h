#pragma once
// What 新建调拨单 and 查看调拨单 share over the stock-document body: the header boxes (target and
// source warehouse, reason, handler, operator, note, 有效), the transfer line table and grid, the
// header as the boxes hold it, and the print values.
#include "backoffice/stockops/stockdocwindow.h"
#include "common/documents/transfer.h"

class QCheckBox;
class QPushButton;

class TransferWindow : public StockDocWindow {
    Q_OBJECT
public:
    struct Shape {
        QString title, section;
        bool entry;               // the entry window: a barcode entry, the note beside the buttons
        QString sourceName;       // the source box's object name
        QString saveCaption;
    };

    void ToolButton3Click();  // 打印(&P)
    void ToolButton5Click();  // 预览(&V)
    QVariant frxReport1GetValue(const QString& name) const override;
    void postLines();  // ends the grid's edit

    QLineEdit *FlatDBEdit3, *edit1;
    QComboBox *FlatComboBox1, *FlatComboBox4, *FlatComboBox2;  // target, reason, handler
    QCheckBox* RzCheckBox1;
    QPushButton* FlatButton1;  // 取  消(&N)
    QToolButton *ToolButton3, *ToolButton5;  // the tool bar's last commands before 打印格式

protected:
    explicit TransferWindow(const Shape& shape);
    // The header; the date as the box shows it for printing, else as stored.
    Transfer::Header header(bool printed = false) const;
    QComboBox* source() const { return source_; }
    QPushButton* saveButton() const { return save_; }

private:
    bool entry_;
    QComboBox* source_;
    QPushButton* save_;
};
