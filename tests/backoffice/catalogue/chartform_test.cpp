/*
 * Tests the price chart from its SQL statements to the exported picture. The fixture stores a few
 * purchases and a sale of one product, and openPurchaseChart() opens the window with statement,
 * field names and parameters, as a caller would. The tests then compare the values per day, switch
 * between the kinds of chart and read the exported files back.
 */
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPieSeries>
#include <QPushButton>
#include <QAction>
#include <QFileInfo>

#include "backoffice/catalogue/chartform.h"
#include "backoffice/catalogue/register_stock.h"
#include "backoffice/core/windowregistry.h"
#include "shop.h"
#include "tests/backoffice/core/backoffice_fixture.h"

namespace {

class ChartTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        Shop::stockProduct(db(), "P1");
        Shop::purchase(db(), "P1", 1, "总店", 10, "2026-03-01");
        // Same day as the line above but with another quantity. The average is taken over lines,
        // (10 + 12) / 2 = 11; weighted by quantity it would be 70 / 6, about 11.67.
        Shop::purchase(db(), "P1", 5, "总店", 12, "2026-03-01");
        Shop::purchase(db(), "p1", 1, "总店", 9, "2026-03-03");  // the code in another case is the same product
        Shop::purchase(db(), "P1", 1, "总店", 99, "2026-03-04", 0);  // invalid
        Shop::sale(db(), "P1", 1, "总店", 15, "2026-03-02");
    }
    void TearDown() override {
        BackofficeTest::TearDown();
    }
    void openPurchaseChart() {
        // A failing ASSERT leaves only this helper and not the test that called it.
        ASSERT_TRUE(WindowRegistry::open("TChart_Form", {{"ChartStatement", PriceChart::purchasePriceSql()},
                                                         {"ChartLabelField", "短日期"},
                                                         {"ChartValueField", "进价"},
                                                         {"ChartParams", QVariantMap{{":code", "P1"}}}}));
    }
};

TEST_F(ChartTest, PurchasePricesAreTheAverageOfEachDay) {
    openPurchaseChart();
    TChart_Form& w = Chart_Form();
    EXPECT_TRUE(w.isVisible());
    // The 9 comes from the line stored as p1, and the invalid line of 99 adds no day.
    const QList<QPair<QString, double>> expected{{"2026-03-01", 11}, {"2026-03-03", 9}};
    EXPECT_EQ(w.values(), expected);
    EXPECT_EQ(w.kind(), TChart_Form::Kind::Bar);
    EXPECT_EQ(w.DBChart1->chart()->series().size(), 1);
    w.grab();

    // The sales statement goes through the same loader without the window: one sale, so one day at
    // 15.
    const auto sales = PriceChart::load(db(), PriceChart::salesPriceSql(), {{":code", "P1"}}, "短日期", "售价");
    EXPECT_EQ(sales, (QList<QPair<QString, double>>{{"2026-03-02", 15}}));
}

TEST_F(ChartTest, SwitchingKindsKeepsTheDataAndADrawReturnsToBars) {
    openPurchaseChart();
    TChart_Form& w = Chart_Form();
    w.PieButton->click();
    EXPECT_EQ(w.kind(), TChart_Form::Kind::Pie);
    // value(0) gives null for an empty list, so a missing series ends in the ASSERT below and not
    // in a crash.
    auto* pie = qobject_cast<QPieSeries*>(w.DBChart1->chart()->series().value(0));
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->count(), 2);
    EXPECT_DOUBLE_EQ(pie->slices().at(0)->value(), 11);
    for (QAction* a : {w.PointAction, w.LineAction}) {
        a->trigger();
        // Each switch must replace the old series. If it only added one, the charts would lie on
        // top of each other.
        EXPECT_EQ(w.DBChart1->chart()->series().size(), 1);
        w.grab();
    }
    EXPECT_EQ(w.kind(), TChart_Form::Kind::Line);

    w.BackgroundAction->setChecked(false);
    // Drawing again resets the kind to bars but keeps the background switched off.
    w.FlatButton5Click();
    EXPECT_EQ(w.kind(), TChart_Form::Kind::Bar);
    EXPECT_FALSE(w.backgroundShown());
}

TEST_F(ChartTest, AFailingStatementDrawsAnEmptyChartWithoutAMessage) {
    // The table does not exist, so the statement fails. The window takes this as no data: no
    // values, no series and no message.
    Chart_Form().ShowChart("SELECT nothing FROM 无此表", "a", "b");
    EXPECT_TRUE(Chart_Form().values().isEmpty());
    EXPECT_TRUE(msg->texts().isEmpty());
    EXPECT_TRUE(Chart_Form().DBChart1->chart()->series().isEmpty());
}

TEST_F(ChartTest, ExportWritesARealPictureOfTheChosenKind) {
    openPurchaseChart();
    TChart_Form& w = Chart_Form();
    const struct {
        const char* name;
        QByteArray format;
    } cases[] = {{"图.jpg", "jpeg"}, {"图.png", "png"}, {"无扩展名", "jpeg"}};
    for (const auto& c : cases) {
        const QString path = folder->file(QString::fromUtf8(c.name));
        msg->answerFile(path);
        w.ExportAction->trigger();
        // A name without an extension gets .jpg added, and the picture is then written as a JPEG.
        const QString written = QFileInfo(path).suffix().isEmpty() ? path + ".jpg" : path;
        QImageReader reader(written);
        EXPECT_EQ(reader.format(), c.format) << c.name;
        EXPECT_FALSE(reader.read().isNull());
    }
    msg->answerFile(QString());  // cancelled: nothing
    w.ExportAction->trigger();
}

}  // namespace
