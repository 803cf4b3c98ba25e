#pragma once
// 新建一种商品: one product with its variant rows and opening stock.
#include <QWidget>

#include "backoffice/catalogue/productpages.h"

class QAction;
class QLabel;
class QPushButton;

class TAdd_product_Form : public QWidget {
    Q_OBJECT
public:
    TAdd_product_Form();

    ProductPages p;
    QPushButton *FlatButton5, *FlatButton6;  // 批量新建商品, 保存到商品档案(&S)
    QAction *N2, *N3, *N1;                   // 款式设定, 款式不读取颜色, 商品价格标签打印
    QLabel* StatusLabel;

    bool CodeTypedByHand = false;
    QString PendingPictureCode;

    void FormShow();
    void Prepare();  // each showing and after each save
    void CategoryStep();
    void TreeView1Click();
    void FlatButton9Click();
    void FlatEdit3KeyPress();
    void FlatEdit3Exit();
    void FlatEdit1Click();
    void FlatEdit1KeyUp();
    void FlatEdit1Change();
    void RzNumericEdit1Change();
    void FlatButton14Click();  // 添加
    void FlatButton15Click();  // 删除
    void FlatButton17Click();  // 刷新
    void FlatButton7Click();   // 清空
    void FlatComboBox5Select(const QString& style);
    void FlatButton2Click();   // 选择商品图片
    void FlatButton11Click();  // 清空图片
    void FlatButton6Click();   // 保存
    void N1Click();
    void FlatButton5Click();
    void FormClose();
    // Copies into the boxes (the view's 复制到新建): the purchase price's formula step runs.
    void takeValues(const Product::Record& product, const QList<Product::Variant>& rows);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void MemTableEh1BeforePost(int row);
};

TAdd_product_Form& Add_product_Form();
void destroyAdd_product_Form();
