#pragma once
// 商品档案: the list of products with its filters, the product view, deletions, price and mnemonic
// regeneration, purchase history, charts and the batch commands.
#include <QWidget>

#include <functional>

#include "common/db.h"

class DataGrid;
class MemTable;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QFrame;

class TJiaGeForm : public QWidget {
    Q_OBJECT
public:
    TJiaGeForm();

    // Filter panel "查 询 条 件"
    QFrame* FilterPanel;
    QLineEdit* FlatComboBox1;  // 商品类别
    QPushButton* CategoryButton;
    QTreeWidget* TreeView1;
    QLineEdit *CodeEdit, *MnemonicEdit, *BarcodeEdit;
    QComboBox *NameBox, *SpecBox, *RemarkBox, *BrandBox;
    QPushButton* RzBitBtn1;  // 开始查询
    // Buttons
    QPushButton *FlatButton2, *AddButton, *DeleteButton, *MnemonicButton, *HistoryButton, *NewestButton,
        *RefreshButton, *FirstButton, *LastButton, *QueryButton, *PrintButton, *PreviewButton, *ExportButton;
    QComboBox* BatchBox;        // 批量处理命令
    QPushButton* FlatButton1;   // 执行批量处理命令
    QMenu* PopupMenu;
    DataGrid* DBGrideh1;
    MemTable* ADOQuery1;  // the listed rows
    QLabel *StatusCount, *StatusHint, *StatusProgress;

    // The statement of the list and its values: "刷新" runs it again.
    QString ListSql;
    Params ListParams;
    bool CostColumnHidden = false;

    void FormShow();
    void RzBitBtn1Click();          // 开始查询
    void TreeView1Click();
    void FlatButton2Click();        // 查看商品资料
    void AddClick();                // 新增
    void DeleteClick();             // 删除, 所选商品删除
    void DeleteListClick();         // 列表商品批表删除
    void RegeneratePricesClick();   // 列表销售单价重新生成
    void MnemonicsClick();          // 列表生成助记码
    void HistoryClick();            // 进货历史记录查询
    void ChartClick(bool salePrice);
    void NewestClick();             // 新 品
    void RefreshClick();
    void PreviewClick();
    void PrintClick();
    void ExportClick();
    void FlatButton1Click();        // 执行批量处理命令

    // Runs a statement as the list.
    void openList(const QString& sql, const Params& params = {});
    // The product view's 上个/下个: false when the list is already at its start or end.
    bool moveBy(int delta);
    QList<qint64> listedIds() const;
    QStringList listedCodes() const;
    // Other windows: the product of a document line (code box, query, open), or the stock query's
    // one product listed by its exact code and opened.
    void openLineProduct(const QString& code);
    void openExactProduct(const QString& code);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void applyColumns();
    void updateCount();
    int currentSourceRow() const;
    QVariant currentValue(const QString& field) const;
    bool runBatch(const QString& command);
    std::function<void(int, int)> progress();
};

TJiaGeForm& JiaGeForm();
void destroyJiaGeForm();
