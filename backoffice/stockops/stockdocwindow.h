#pragma once
// The body the four stock-document windows (新建/查看调拨单, 新建/查看盘点单) build once: the title
// over the tool bar ending in 打印格式, the header grid of caption and box pairs, the line grid with
// its menu, and the footer row; the number and date boxes, the line table, the grid layout kept
// per window, printing through the chosen template and the export of the list. transferwindow.h and
// stocktakewindow.h add each document's header boxes; the entry and view windows their commands.
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "backoffice/stockops/stockopsui.h"

class DataGrid;
class MemTable;
class TSales_SelectPro;
class QAction;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

class StockDocWindow : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        QString title;        // the caption and the title over the tool bar
        int width;            // the window's first width
        QString section;      // data/dbgirdset.ini section of the grid
        QString templates;    // the report folder under data/
        QString exportTitle;  // 导出列表到EXCEL's title; empty: the number
    };

    void N1Click();           // 导出列表到EXCEL
    void FlatButton1Click();  // 取  消(&N): the lines emptied, the window closed
    Q_INVOKABLE void linesChanged();
    virtual void FormShow() = 0;
    virtual QVariant frxReport1GetValue(const QString& name) const = 0;

    QLineEdit* RzEdit1;
    QDateEdit* RzDateTimeEdit1;
    QComboBox* ComboBox1;
    MemTable* MemTableEh1;
    DataGrid* DBGridEh1;
    QMenu* PopupMenu1;

protected:
    explicit StockDocWindow(const Shape& shape);

    // A tool button running `action`, before 打印格式 or the button toolsBefore names.
    QToolButton* tool(const char* caption, std::function<void()> action);
    void toolsBefore(QToolButton* b);
    // A caption and its box in the header grid, at row r, pair c.
    void put(int r, int c, const char* caption, QWidget* w);
    QHBoxLayout* foot() const { return foot_; }
    const Shape& shape() const { return shape_; }
    // 打印 or 预览 through the template 打印格式 names.
    void print(bool preview);
    // Deletes the grid's current line.
    void removeCurrentLine();
    // The product chooser, opened for this window's lines as `kind`.
    TSales_SelectPro& chooser(const QString& kind);
    // A code typed or scanned into an entry window's barcode box (`box`, its text cut to 8 characters
    // when the option says so): one match in the chooser adds its line or raises its quantity in
    // `qtyField` at once, several show the chooser or go to `several` when set. With qtyMode the box
    // then holds "1" and its next text is that line's quantity. Returns whether a line was added or
    // raised (scanned_ names it).
    bool scanCode(QLineEdit* box, QString text, const QString& kind, const QString& qtyField, bool qtyMode,
                  const std::function<void(TSales_SelectPro&)>& several = {});
    // The stock-taking terminal's text file, chosen by the user; empty when none.
    static QString terminalFile();
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;  // keeps the grid's layout

    bool quantityPhase_ = false;        // the barcode box waits for a quantity
    StockOpsUi::ScannedLine scanned_;   // the line the last scan added or raised

private:
    Shape shape_;
    QToolBar* bar_;
    QAction* before_;
    QGridLayout* head_;
    QHBoxLayout* foot_;
};
