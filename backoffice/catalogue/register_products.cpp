#include "backoffice/catalogue/register_products.h"

#include "backoffice/catalogue/add_product.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "backoffice/catalogue/jiage_edit.h"
#include "backoffice/catalogue/jiageform.h"
#include "backoffice/catalogue/kuanshiform.h"
#include "backoffice/catalogue/leibie_add.h"
#include "backoffice/catalogue/leibie_edit.h"
#include "backoffice/catalogue/leibie_form.h"
#include "backoffice/catalogue/pinming_form.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"

// Arguments the openers read (every one optional; the main-window commands hand none):
//   TJiaGeForm  "商品编号"          the code box of the filter: the product of a document line is
//                                   listed by it and opened in the product view (purchase, sales).
//               "OpenedProductCode" the list becomes that one product (exact code) and it opens in
//                                   the product view (the stock query).
//   TAdd_product_Form, TLeibie_Form, TPinMing_Form, TKuanshiForm: none.
void registerProductWindows() {
    WindowRegistry::add(QStringLiteral("TAdd_product_Form"), [](const QVariantMap&) { CatalogueWin::showWindow(&Add_product_Form()); });
    WindowRegistry::add(QStringLiteral("TJiaGeForm"), [](const QVariantMap& args) {
        TJiaGeForm& f = JiaGeForm();
        CatalogueWin::showWindow(&f);
        if (args.contains(QStringLiteral("商品编号")))
            f.openLineProduct(args.value(QStringLiteral("商品编号")).toString());
        else if (args.contains(QStringLiteral("OpenedProductCode")))
            f.openExactProduct(args.value(QStringLiteral("OpenedProductCode")).toString());
    });
    WindowRegistry::add(QStringLiteral("TLeibie_Form"), [](const QVariantMap&) { CatalogueWin::showWindow(&Leibie_Form()); });
    WindowRegistry::add(QStringLiteral("TPinMing_Form"), [](const QVariantMap&) { CatalogueWin::showWindow(&PinMing_Form()); });
    WindowRegistry::add(QStringLiteral("TKuanshiForm"), [](const QVariantMap&) { CatalogueWin::showWindow(&KuanshiForm()); });
}
