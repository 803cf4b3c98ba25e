#pragma once
// What the assembly entry and view windows share: the two tabs with their product boxes (named as
// the chooser fills them), the one line table shown by both tabs' grids, the header boxes, and the
// conversion between the boxes and the assembly service's document.
#include <QLabel>
#include <QList>
#include <QString>

#include "common/documents/assembly.h"

class DataGrid;
class MemTable;
class QComboBox;
class QDateEdit;
class QTimer;
class QLineEdit;
class QTabWidget;
class QWidget;
struct MainState;

// The tab's hint "该商品没有历史拆装记录": it blinks while it is shown, so that it catches the eye
// beside the boxes; hiding it (a click on it, a line added, 清空) stops the blinking.
class BlinkLabel : public QLabel {
public:
    BlinkLabel(const QString& text, QWidget* parent);
    void setVisible(bool visible) override;
    bool blinking() const;
    bool lit() const { return lit_; }

private:
    void toggle();
    QTimer* timer_;
    bool lit_ = true;
};

struct AssemblyProductBoxes {
    QLineEdit *code, *count, *stock, *category, *remark, *name, *unit, *spec, *brand, *mnemonic;
    QLineEdit *barcode, *colour, *size, *price, *auxUnit, *auxFactor, *batch;  // invisible
    BlinkLabel* hint;
};

struct AssemblyUi {
    QLineEdit* RzEdit1;  // number
    QDateEdit* RzDateTimeEdit1;
    QComboBox *FlatComboBox2, *FlatComboBox4, *ComboBox1;  // warehouse, note, template
    QTabWidget* RzPageControl1;
    AssemblyProductBoxes apart, made;  // 拆开库存商品, 组装生成商品
    MemTable* MemTableEh1;
    DataGrid *C_DBGridEh, *Z_DBGridEh;

    // Builds the widgets into `owner` (whose layout the caller makes) and returns the header and tab part.
    QWidget* build(QWidget* owner, const MainState& s, bool view);
    bool apartActive() const;
    AssemblyProductBoxes& active();
    Assembly::Doc doc() const;
    void show(const Assembly::Doc& d);
    void appendLine(const Assembly::Item& it);
};
