#pragma once
// 查看商品资料: one product with its variants; a product administrator edits it here and the change
// reaches every copy in the document lines.
#include <QWidget>

#include "backoffice/catalogue/catalogue.h"
#include "backoffice/catalogue/productpages.h"

class QAction;
class QDateEdit;
class QPushButton;
class DataGrid;
class MemTable;

class TJiaGe_Edit : public QWidget {
    Q_OBJECT
public:
    TJiaGe_Edit();

    ProductPages p;
    QWidget* TabSheet4;  // 销售明细
    DataGrid* RecentGrid;
    MemTable* RecentSales;
    QDateEdit *StartDate, *EndDate;
    QPushButton* FlatButton7;  // 开始统计
    QPushButton *SpeedButton1, *FlatButton4, *FlatButton6, *FlatButton5;  // 保存修改 上个 下个 复制到新建
    QAction *N8, *N7, *N10, *N2, *N3, *N1;

    QString OpenedProductCode;
    // The stored purchase price: the box shows "*" to a user without permission 3, and the mask
    // never reaches 进价.
    double StoredCost = 0;
    bool CostMasked = false;
    bool RecentLoaded = false;

    // The archive fills the window with a product.
    void openProduct(const Product::Record& product, const QList<Product::Variant>& variants, double stock);

    void FormShow();
    void SpeedButton1Click();  // 保存修改
    void FlatButton4Click();   // 上个
    void FlatButton6Click();   // 下个
    void FlatButton5Click();   // 复制到新建
    void FlatButton8Click();   // 同步进价
    void TreeView1Click();
    void FlatButton14Click();  // 添加
    void FlatButton15Click();  // 删除
    void FlatButton3Click();   // 清空
    void FlatComboBox5Select(const QString& style);
    void N7Click();   // 此商品的颜色/尺码等清空
    void N10Click();  // 全部商品颜色/尺码等清空
    void N2Click();   // 全部商品用一样的颜色尺码
    void N3Click();   // 商品档案列表商品用一样的颜色尺码
    void N1Click();   // 商品价格标签打印
    void FlatButton2Click();   // 选择商品图片
    void FlatButton11Click();  // 清空图片
    void Image1DblClick();
    void LoadRecentSales();
    void FlatButton7Click();   // 开始统计
    void FormClose();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool mayRewrite();
    QList<Catalogue::ColourSize> gridColourSizes() const;
};

TJiaGe_Edit& JiaGe_Edit();
void destroyJiaGe_Edit();
