// The shipped templates of the three stock documents print the document the window holds.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <functional>

#include "../core/backoffice_fixture.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/stockops/caizhuangform.h"
#include "backoffice/stockops/diaobo_add.h"
#include "backoffice/stockops/pandian_add.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "shop.h"

namespace {

// Prints a transfer, a stock-take sheet and an assembly document through their shipped templates
// and checks the texts on the first page. SetUp copies the template files into the test's data
// folder, where the windows find them. Each print then runs inside preview, which catches the
// finished document before it is shown and hands back its texts.
class StockTemplatesTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小李");
        s.CompanyName = QStringLiteral("小店");
        s.UserDepartment = QStringLiteral("分店");
        s.UserRights = QString(100, QLatin1Char('1'));
        s.warehouses.items = {QStringLiteral("总店"), QStringLiteral("分店")};
        s.salesmen.items = {QStringLiteral("老王")};
        s.salesmen.text = QStringLiteral("老王");
        Shop::catalogueProduct("P1", "可乐", 3, 2);
        Shop::openingStock("P1", "总店", 10, "6901");
        for (const char* f : {"调拨单格式/调拨单.fr3", "盘点单格式/盘点单.fr3", "拆装单格式/拆装单.fr3"}) {
            QFile src(QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/../data/" + QString::fromUtf8(f));
            // A fatal failure in SetUp makes the test framework skip the test body, so a missing
            // template is reported here by name and not as a wrong printout.
            ASSERT_TRUE(src.open(QIODevice::ReadOnly)) << f;
            folder->write("data/" + QString::fromUtf8(f), src.readAll());
        }
    }
    // builtin starts as true, so the check below also fails when run() never reaches a preview.
    // The hook refers to local variables and must be removed before this function returns.
    QStringList preview(const std::function<void()>& run) {
        QStringList texts;
        bool builtin = true;
        Report::setPreviewHookForTests([&](Report::Document& d, bool) {
            builtin = d.isBuiltin();
            texts = d.pageTexts(0);
        });
        run();
        Report::setPreviewHookForTests(nullptr);
        EXPECT_FALSE(builtin);
        return texts;
    }
};

TEST_F(StockTemplatesTest, EachDocumentPrintsThroughItsOwnTemplate) {
    TDiaobo_ADD& t = Diaobo_ADD();
    t.show();
    t.RzButtonEdit2->setText("6901");
    t.RzButtonEdit2ButtonClick();
    QStringList texts = preview([&] { t.ToolButton5Click(); });
    // contains() on a string list compares whole entries, so the company name and title must be
    // printed as one text. The stock-take title below is expected without the company name.
    EXPECT_TRUE(texts.contains("小店调拨单")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("单号：" + t.RzEdit1->text()));
    EXPECT_TRUE(texts.contains("可乐"));
    t.close();

    // Set before the stock-take window is first requested: the sheet must name 总店, which is also
    // where P1 has its stock.
    Form1().state().UserDepartment = QStringLiteral("总店");
    TPandian_add& s = Pandian_add();
    s.show();
    s.RzButtonEdit2->setText("6901");
    s.RzButtonEdit2ButtonClick();
    texts = preview([&] { s.ToolButton5Click(); });
    EXPECT_TRUE(texts.contains("盘点单")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("盘点仓库：总店"));
    EXPECT_TRUE(texts.contains("可乐"));
    s.close();

    TCaiZhuangForm& a = CaiZhuangForm();
    a.show();
    // Code and name are put straight into the boxes, with no product lookup. The checks below
    // cover the title and number alone.
    a.ui.apart.code->setText("P1");
    a.ui.apart.name->setText("可乐");
    texts = preview([&] { a.ToolButton5Click(); });
    EXPECT_TRUE(texts.contains("小店拆装单")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("单号：" + a.ui.RzEdit1->text()));
    a.close();
}

}  // namespace
