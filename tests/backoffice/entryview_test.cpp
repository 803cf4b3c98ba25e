// An entry window and its view build one body: their captions agree but for the commands and boxes
// that only one of them has. A caption changed in the body changes in both; one changed in only one
// window shows up here as a difference that is not in the table.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTableView>

#include "backoffice/catalogue/leibie_add.h"
#include "backoffice/catalogue/leibie_edit.h"
#include "backoffice/core/mainform.h"
#include "backoffice/finance/shouzhi_add.h"
#include "backoffice/finance/shouzhi_look.h"
#include "backoffice/partners/kehu_add.h"
#include "backoffice/partners/kehu_edit.h"
#include "backoffice/stockops/caizhuang_look.h"
#include "backoffice/stockops/caizhuangform.h"
#include "backoffice/stockops/diaobo_add.h"
#include "backoffice/stockops/diaobo_look.h"
#include "backoffice/stockops/pandian_add.h"
#include "backoffice/stockops/pandian_look.h"
#include "core/backoffice_fixture.h"
#include "platform/ui/grid.h"

namespace {

using Texts = QSet<QString>;

// The captions a window shows: its labels (the captions, not figures such as "0" or "￥0") and its
// buttons and boxes.
Texts captions(const QWidget& w) {
    Texts out;
    for (const QLabel* l : w.findChildren<QLabel*>()) {
        QString t = l->text();
        bool figure = false;
        t.mid(t.startsWith(QChar(0xFFE5)) ? 1 : 0).toDouble(&figure);
        if (!t.isEmpty() && !figure) out << t;
    }
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (!b->text().isEmpty()) out << b->text();
    return out;
}

Texts columnTitles(const DataGrid& g) {
    Texts out;
    const QAbstractItemModel* m = g.view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!g.view()->isColumnHidden(c)) out << m->headerData(c, Qt::Horizontal).toString();
    return out;
}

struct Difference {
    Texts entryOnly, viewOnly;
};

Difference difference(const Texts& entry, const Texts& view) { return {entry - view, view - entry}; }

void expectDifference(const Difference& got, const Difference& want, const char* what) {
    EXPECT_EQ(got.entryOnly, want.entryOnly) << what << ": only in the entry window";
    EXPECT_EQ(got.viewOnly, want.viewOnly) << what << ": only in the view";
}

class EntryViewTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小李");
        s.UserRights = QString(100, QLatin1Char('1'));
        s.warehouses.items = {QStringLiteral("总店"), QStringLiteral("分店")};
    }
};

// 新建收支单 and 查看收支单: the tool bars differ by 清空 against paging, 编辑 and 转入; the save
// button by its caption; the remark column is "备注" in the entry and "费用备注" in the view.
TEST_F(EntryViewTest, VoucherWindowsDifferOnlyInTheirOwnCommands) {
    TShouzhi_Add& a = Shouzhi_Add();
    Tshouzhi_Look& v = shouzhi_Look();
    expectDifference(difference(captions(a), captions(v)),
                     {{"清  空", "确  定(&S)"}, {"上  页", "下  页", "编  辑", "转  入", "保存修改(&S)"}}, "captions");
    expectDifference(difference(columnTitles(*a.DBGridEh1), columnTitles(*v.DBGridEh1)), {{"备注"}, {"费用备注"}},
                     "columns");
    EXPECT_EQ(a.windowTitle(), "新建收支单");
    EXPECT_EQ(v.windowTitle(), "查看收支单");
}

// The view's print offers no 经手人; both offer the header's other values from their own boxes.
TEST_F(EntryViewTest, VoucherPrintValuesComeFromEachWindowsBoxes) {
    TShouzhi_Add& a = Shouzhi_Add();
    Tshouzhi_Look& v = shouzhi_Look();
    const struct {
        const char* name;
        QComboBox* VoucherWindow::*box;
        bool inView;
    } cases[] = {
        {"收支类别", &VoucherWindow::FlatComboBox1, true}, {"收支单位", &VoucherWindow::FlatComboBox3, true},
        {"使用人", &VoucherWindow::FlatComboBox4, true},   {"附加说明", &VoucherWindow::FlatComboBox6, true},
        {"摘要", &VoucherWindow::FlatComboBox7, true},     {"经手人", &VoucherWindow::FlatComboBox2, false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        (a.*c.box)->setEditText(QStringLiteral("甲") + name);
        (v.*c.box)->setEditText(QStringLiteral("乙") + name);
        EXPECT_EQ(a.frxReport1GetValue(name).toString(), QStringLiteral("甲") + name) << c.name;
        if (c.inView) EXPECT_EQ(v.frxReport1GetValue(name).toString(), QStringLiteral("乙") + name) << c.name;
        else EXPECT_FALSE(v.frxReport1GetValue(name).isValid()) << c.name;
    }
}

// 新建调拨单 and 查看调拨单: the entry has the barcode entry and its own commands, the view paging,
// 编 辑 and its own 添 加 / 删 除; the header captions are the same.
TEST_F(EntryViewTest, TransferWindowsDifferOnlyInTheirOwnCommands) {
    TDiaobo_ADD& a = Diaobo_ADD();
    TDiaobo_Look& v = Diaobo_Look();
    expectDifference(difference(captions(a), captions(v)),
                     {{"新建调拨单", "条码录入：", "添加(&A)", "删除(&D)", "全部调拨", "导入文本", "清空(&C)", "确  定(&S)"},
                      {"查看调拨单", "编 辑", "添 加", "删 除", "上  页", "下  页", "保存修改(&S)"}},
                     "captions");
    for (const char* shared : {"单    号：", "日    期：", "调拨到哪个仓库：", "来源仓库：", "操 作 员：", "调拨原因：", "经 手 人：",
                               "附加说明：", "有效", "打印(&P)", "预览(&V)", "取  消(&N)"})
        EXPECT_TRUE(captions(v).contains(QString::fromUtf8(shared))) << shared;
    // The source box keeps each window's own name: the chooser and the tests find it by it.
    EXPECT_EQ(a.FlatComboBox3->objectName(), "FlatComboBox3");
    EXPECT_EQ(v.FlatComboBox5->objectName(), "FlatComboBox5");
}

// 新建盘点单 and 查看盘点单: the entry's barcode box stands where the view shows its operator.
TEST_F(EntryViewTest, StockTakeWindowsDifferOnlyInTheirOwnCommands) {
    TPandian_add& a = Pandian_add();
    TPandian_Look& v = Pandian_Look();
    expectDifference(difference(captions(a), captions(v)),
                     {{"新建盘点单", "条码录入：", "清空(&C)", "添加(&A)", "删除(&D)", "导入文本", "读取草稿", "确定保存(&S)",
                       "保存草稿(&N)", "取  消(&N)", "盘点数等于库存数(&F)"},
                      {"查看盘点单", "操 作 员：", "上  页", "下  页", "编 辑", "添 加", "删 除", "保存修改(&S)"}},
                     "captions");
    expectDifference(difference(columnTitles(*a.DBGridEh1), columnTitles(*v.DBGridEh1)), {}, "columns");
}

// 新建拆装单 and 查看拆装单 share the caption 库存商品拆装 and differ by heading and commands.
TEST_F(EntryViewTest, AssemblyWindowsDifferOnlyInTheirOwnCommands) {
    TCaiZhuangForm& a = CaiZhuangForm();
    TCaiZhuang_LOOK& v = CaiZhuang_LOOK();
    EXPECT_EQ(a.windowTitle(), "库存商品拆装");
    EXPECT_EQ(v.windowTitle(), "库存商品拆装");
    const Difference d = difference(captions(a), captions(v));
    EXPECT_EQ(d.entryOnly, (Texts{"新建拆装单", "清空(&C)", "添加(&A)", "删除(&D)", "确  定(&S)", "…"}));
    EXPECT_EQ(d.viewOnly, (Texts{"查看拆装单", "上  页", "下  页", "编  辑", "添 加", "删 除", "保存修改(&S)"}));
}

// 新增往来单位 and 查看客户资料 show the same partner boxes; the view adds its balance and points,
// its password panel and its three further tabs.
TEST_F(EntryViewTest, PartnerWindowsShowTheSameBoxes) {
    TKehu_ADD& a = Kehu_ADD();
    TKehu_EDIT& v = Kehu_EDIT();
    const Texts entry = captions(a), view = captions(v);
    for (const char* shared : {"客户名称已存在", "手机电话都填写在这里", "1为不打折",
                               "提示：客户类型为【会员】的话。将可以在会员管理里面看到。"})
        EXPECT_TRUE(entry.contains(QString::fromUtf8(shared)) && view.contains(QString::fromUtf8(shared))) << shared;
    EXPECT_TRUE(view.contains("必填"));
    EXPECT_FALSE(entry.contains("必填"));
    EXPECT_EQ(a.FlatEdit8->text(), "0");  // 期初余额
    EXPECT_EQ(a.FlatEdit9->text(), "0");  // 期初积分
    EXPECT_EQ(v.DBNumberEditEh2->text(), "1");
    EXPECT_EQ(v.DBNumberEditEh2->toolTip(), "不能为空");
    EXPECT_TRUE(a.DBNumberEditEh2->text().isEmpty());
}

// 新增商品类别 and 修改商品类别: the same three boxes; the add window marks the name 必填, the edit
// window tells that a new name reaches every copy.
TEST_F(EntryViewTest, CategoryWindowsDifferOnlyInTheirGuidance) {
    Tleibie_add& a = leibie_add();
    Tleibie_edit& v = leibie_edit();
    expectDifference(difference(captions(a), captions(v)),
                     {{" 请输入类别名，类别码可不填", "必填", "确定添加", "清   空"},
                      {" 请输入新的类别名或类别码", "提示：修改类别名会自动同步所有数据。", "确定修改", "关    闭"}},
                     "captions");
}

}  // namespace
