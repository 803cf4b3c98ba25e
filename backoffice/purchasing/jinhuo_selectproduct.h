#pragma once
// The purchase documents' product picker: products by keyword and category, the variants of the
// current one, and adds to the caller's purchase lines (field names of the purchase line table).
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include "backoffice/purchasing/purchaseservice.h"
#include "common/search/productsearch.h"

class DataGrid;
class MemTable;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

class TJinhuo_SelectProduct : public QWidget {
    Q_OBJECT
public:
    TJinhuo_SelectProduct();

    QPointer<QWidget> ReturnForm;  // shown again when the picker closes
    MemTable* TargetDataSet = nullptr;

    // Shows the picker for a caller's lines.
    void ShowFor(QWidget* returnForm, MemTable* target);
    void FormShow();
    // The product query for the search box; exact: the code equals the text.
    void FlatButton7Click(bool exact = false);
    void loadkucun();          // the variants of the current product
    void SpeedButton1Click();  // 添加(&A): the current product in the current add mode
    void FlatButton1Click();   // 列表添加(&S)
    void FlatButton2Click();   // 重复添加(&C)
    void ProductClicked();     // a left click on a product: variants and stock at once
    void VariantDblClick();    // adds the current variant alone
    void TreeClick();

    Purchase::AddMode mode = Purchase::AddMode::Plain;
    QString barcode;  // the barcode mode's scanned text

    const ProductSearch::Table& products() const { return products_; }
    const QList<Row>& variants() const { return variants_; }
    Row currentProduct() const;

    QLineEdit* FlatComboBox4;
    QPushButton *FlatButton7, *SpeedButton1, *FlatButton1, *FlatButton2;
    QTreeWidget* TreeView1;
    DataGrid *DBGrideh1, *DBGridEh2;
    QLabel *StatusCount, *StatusStock;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void productMoved();
    void loadTree();
    QString category() const;
    MemTable *productTable_, *variantTable_;
    ProductSearch::Table products_;
    QList<Row> variants_;
    QString variantsOfCode_;
    QTimer* moveTimer_;
    bool stop_ = false;
    bool queried_ = false;
};

TJinhuo_SelectProduct& Jinhuo_SelectProduct();
void destroyJinhuo_SelectProduct();
