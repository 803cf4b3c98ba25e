// A shop's first day, as a new user goes through it.
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "backoffice/catalogue/add_product.h"
#include "backoffice/catalogue/jiage_edit.h"
#include "backoffice/catalogue/jiageform.h"
#include "backoffice/catalogue/leibie_add.h"
#include "backoffice/catalogue/leibie_form.h"
#include "common/product.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "catalogue_fixture.h"

namespace {

using WalkthroughTest = CatalogueTest;

// One long run on one database, in which each stage needs the one before it: the category gives
// the product its code, the product is searched for and renamed, and the renamed product is what
// the deletion must spare.
TEST_F(WalkthroughTest, CategoriesAProductWithVariantsFindingRenamingAndDeleting) {
    // Categories: 服装 with 上衣 under it.
    WindowRegistry::open("TLeibie_Form");
    Leibie_Form().AddRootClick();
    leibie_add().NameEdit->setText("服装");
    leibie_add().CodeEdit->setText("FZ");
    leibie_add().AddClick();
    // The tree has to be rebuilt before its first item can be selected, and 服装 has to be the
    // current item when AddChildClick runs, as that makes 上衣 its child.
    Leibie_Form().RebuildTree();
    Leibie_Form().TreeView1->setCurrentItem(Leibie_Form().TreeView1->topLevelItem(0));
    Leibie_Form().AddChildClick();
    leibie_add().NameEdit->setText("上衣");
    leibie_add().CodeEdit->setText("SY");
    leibie_add().AddClick();
    Leibie_Form().close();
    ASSERT_EQ(st().categoryTree.size(), 1);
    EXPECT_EQ(st().categoryTree.first().children, QStringList{"上衣"});

    // A product in 上衣 with three colours and two sizes.
    WindowRegistry::open("TAdd_product_Form");
    TAdd_product_Form& f = Add_product_Form();
    f.FlatButton9Click();
    // 上衣 lies below 服装, so the search must be recursive. Selecting the item in code is not a
    // click, hence the separate call of the handler that fills in the product code.
    QTreeWidgetItem* shirt = f.p.TreeView1->findItems("上衣", Qt::MatchExactly | Qt::MatchRecursive).first();
    f.p.TreeView1->setCurrentItem(shirt);
    f.TreeView1Click();
    EXPECT_EQ(f.p.FlatEdit3->text(), "SY000");  // the category code, its product count plus the base 0
    f.p.FlatEdit1->setEditText("纯棉T恤");
    // Made from the name as it is entered: the pinyin initials of 纯, 棉 and 恤, with the T in lower
    // case between them.
    EXPECT_EQ(f.p.FlatEdit2->text(), "cmtx");
    f.p.RzNumericEdit1->setText("20");
    f.p.RetailEdit->setText("59");
    f.p.WholesaleEdit->setText("45");
    f.p.MemberEdit->setText("52");
    f.FlatButton7Click();
    MemTable& t = *f.p.MemTableEh1;
    int n = 0;
    for (const char* colour : {"红", "白", "黑"})
        for (const char* size : {"M", "L"}) {
            f.FlatButton14Click();
            const int r = t.count() - 1;
            t.setValue(r, "yanse", QString::fromUtf8(colour));
            t.setValue(r, "chima", QString::fromUtf8(size));
            // Gives 690123450001 to 690123450006 in loop order, so 0004 is 白/L, the variant sold
            // below, and 0005 is 黑/M, the one searched for by barcode.
            t.setValue(r, "tiaoma", QString("69012345%1").arg(++n, 4, 10, QChar('0')));
            t.setValue(r, "QCnumber", 3.0);
            t.post(r);
        }
    QStringList label;
    // Has to be set before N1Click. It receives the label document, lays it out with prepare() and
    // keeps the texts of the first page for the check.
    CatalogueWin::setLabelPreviewHook([&](Report::Document& doc) {
        doc.prepare();
        label = doc.pageTexts(0);
    });
    f.N1Click();
    EXPECT_TRUE(label.contains("SY000"));
    msg->answerFile(jpeg());
    f.FlatButton2Click();
    msg->answer(Msg::Answer::No);
    f.FlatButton6Click();
    // Six rows are three colours times two sizes. The loop sets no warehouse, so 总店 has been
    // filled in by the window.
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='SY000' and 期初仓库='总店'"), 6);
    EXPECT_TRUE(Product::hasPicture("SY000"));

    // Found in the archive by code, name, initials and barcode.
    TJiaGeForm& a = JiaGeForm();
    a.show();
    const std::pair<QLineEdit*, const char*> searches[] = {{a.CodeEdit, "sy00"},
                                                           {a.NameBox->lineEdit(), "T恤"},
                                                           {a.MnemonicEdit, "cmtx"},
                                                           {a.BarcodeEdit, "690123450005"}};
    for (const auto& [box, value] : searches) {
        // All four boxes are emptied first, so each search has to find the product by its one
        // value alone. The code is given in part and in lower case, the name only in part.
        for (QLineEdit* e : {a.CodeEdit, a.NameBox->lineEdit(), a.MnemonicEdit, a.BarcodeEdit}) e->clear();
        box->setText(QString::fromUtf8(value));
        a.RzBitBtn1Click();
        EXPECT_EQ(a.listedCodes(), QStringList{"SY000"}) << value;
    }

    // A sale of one variant, then the code is renamed: variants, line and picture follow.
    Shop::saleLine(db(), {.number = "XS1", .code = "SY000", .barcode = "690123450004", .colour = "白", .size = "L",
                          .qty = 1, .price = 59, .day = "2026-03-16"});
    a.FlatButton2Click();
    TJiaGe_Edit& w = JiaGe_Edit();
    w.p.FlatEdit3->setText("SY-A");
    w.SpeedButton1Click();
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='SY-A'"), 6);
    EXPECT_EQ(text("select 商品编号 from 销售记录明细表"), "SY-A");
    EXPECT_TRUE(Product::hasPicture("SY-A"));

    // A product without documents is deleted; this one is refused.
    Shop::product(db(), "TMP");
    // The last barcode search would hide TMP, so every box is emptied and the list is loaded
    // again.
    a.CodeEdit->clear();
    a.MnemonicEdit->clear();
    a.BarcodeEdit->clear();
    a.NameBox->setEditText({});
    a.RzBitBtn1Click();
    msg->setDefaultAnswer(Msg::Answer::Yes);
    // The row count is read anew on each pass because a deletion can shorten the list. SY-A has a
    // sale line, which is why it must survive even though every question is answered with Yes.
    for (int r = 0; r < a.DBGrideh1->rowCount(); ++r) {
        a.DBGrideh1->setCurrentRow(r);
        a.DeleteClick();
    }
    EXPECT_EQ(count("select count(*) from 商品表"), 1);
    EXPECT_EQ(text("select 商品编号 from 商品表"), "SY-A");
}

}  // namespace
