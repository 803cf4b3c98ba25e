#pragma once
// The boxes the new product window and the product view share: the pages 基础资料, 附加资料 and
// 商品图片 with the variant grid. Each window builds one set and adds its own buttons.
#include <QString>
#include <QStringList>

#include "common/product.h"

class DataGrid;
class MemTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

struct ProductPages {
    // view: the product view's variant fields (ID, the loaded key, the edit flag).
    void build(QWidget* owner, bool view);

    QTabWidget* RzPageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    QLineEdit* FlatEdit3;  // 商品编号
    QComboBox* FlatEdit1;  // 品名
    QLabel* NameExistsLabel;  // "品名已存在"
    QLineEdit* FlatEdit2;  // 助记码
    QComboBox *UnitBox, *SpecBox, *BrandBox, *RemarkBox, *AuxUnitBox;
    QLineEdit* RzNumericEdit1;  // 进价
    QLineEdit *RetailEdit, *WholesaleEdit, *MemberEdit;
    QPushButton* SyncCostButton = nullptr;  // the view's "同步进价"
    QCheckBox* SpecialBox;
    QLineEdit* FlatComboBox8;  // 商品类别
    QPushButton* FlatButton9;  // "↓"
    QTreeWidget* TreeView1;
    QLabel *NameLabel, *SpecLabel, *BrandLabel, *RemarkLabel, *RetailLabel, *WholesaleLabel, *MemberLabel;
    QLineEdit* StockBox = nullptr;  // the view's "库存数："
    // variants
    DataGrid* DBGridEh2;
    MemTable* MemTableEh1;
    QPushButton *AddRowButton, *DeleteRowButton, *RefreshButton, *ClearButton, *ExtButton;
    QComboBox* FlatComboBox5;  // 款式
    QMenu* ExtMenu;
    // 附加资料
    QLineEdit *UpperEdit, *LowerEdit, *DiscountEdit, *FactorEdit, *ReminderEdit;
    QPlainTextEdit* Memo1;
    QLabel* WarehouseLabel;
    // 商品图片
    QLabel *Image1, *PictureLabel;
    QPushButton *ChoosePictureButton, *ClearPictureButton;

    // Captions and grid titles from the settings; grid columns hidden by the options.
    void applyCaptions();
    // The cached lists into the boxes (texts kept).
    void fillLists();
    // Pick lists of the grid: colours and sizes from 属性设置表, warehouses from the cache; the
    // style names. Once per run.
    void fillPickLists();
    // fillPickLists the first time only; a failure is told. Returns whether this was the first time.
    bool fillPickListsOnce();
    bool pickListsLoaded = false;
    // Shows the picture file, or clears the area.
    void showPicture(const QString& file);
    // 选择商品图片: a .jpg stored under the product code's name and shown. True when it was stored.
    bool choosePicture();
    // The name's pinyin initials into 助记码 once the name is more than one character.
    void nameMnemonic();
    // "品名已存在" when another product has the name; a failed look-up hides it when hideOnError.
    void markName(bool hideOnError);

    // A new variant row of the code: no colour, size or batch, barcode the code, opening stock 0 at
    // `openingCost` in `warehouse`; it becomes the grid's current row.
    void addVariant(double openingCost, const QString& warehouse);
    // The style's colours and sizes as variant rows (without the colour when withColour is off;
    // a style row without barcode takes the code when codeAsBarcode).
    void appendStyle(const QString& style, const QString& warehouse, bool withColour, bool codeAsBarcode);
    // The variant row's values.
    Product::Variant variant(int row) const;
    // The boxes from a product; the purchase price shows costText (set where the formula prices
    // it fills are overwritten by the product's own).
    void showRecord(const Product::Record& r, const QString& costText);
    // A blank 售后提醒天数 becomes 0; false when it is no whole number.
    bool reminderDaysValid();

    // The product as the boxes hold it (numbers already checked).
    Product::Record record() const;
    // The label's values by name.
    QVariantMap labelValues() const;
};

// A numeric box's text as a number; blank counts as 0.
double boxNumber(const QLineEdit* box);
