/*
 * Sets up the customer side of the shared settlement window. customerShape supplies the texts,
 * permission numbers and report settings that the SettlementWindow constructor receives, and the
 * form's own constructor then adds four statement pages and the print menu. The pages start hidden
 * and empty; loadPage fills them once TogglePaymentsClick or PageChange asks for rows. The three
 * overrides read the customer's balance, write an order's discount, and reset the pages on opening
 * and closing.
 */
#include "backoffice/partners/kehujz_form.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backoffice/core/orderlistwindow.h"
#include "backoffice/partners/kehujz_form_p.h"
#include "common/db.h"
#include "common/documents/sales.h"
#include "common/notifier.h"
#include "common/oplog.h"
#include "common/partners.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/windowlife.h"

using namespace Settlement;
using namespace KehuJZParts;


namespace {
QPointer<TKehuJZ_Form> g_window;

// A free function, because its result is an argument to the base constructor, which runs before
// any member of TKehuJZ_Form exists.
SettlementWindow::Shape customerShape() {
    SettlementWindow::Shape s;
    s.family = &customers();
    s.title = QStringLiteral("客户批量结帐");
    s.panel = QStringLiteral(" 客户批量结帐");
    s.nameLabel = QStringLiteral("客户名称：");
    s.codeLabel = QStringLiteral("客户编号：");
    s.numberLabel = QStringLiteral("单    号：");
    s.paymentLabel = QStringLiteral("付款总额：");
    s.partnerTitle = QStringLiteral("购货单位");
    s.codeTitle = QStringLiteral("客户编号");
    s.extra = {{QStringLiteral("业务员"), QStringLiteral("业务员"), true},
               {QStringLiteral("运费"), QStringLiteral("运费"), false},
               {QStringLiteral("有效"), QStringLiteral("有效"), false},
               {QStringLiteral("附加说明"), QStringLiteral("附加说明"), false},
               {QStringLiteral("摘要"), QStringLiteral("摘要"), false},
               {QStringLiteral("时间"), QStringLiteral("时间"), false}};
    s.totalEditable = true;
    s.paidFooter = true;
    s.listEnteredFlag = true;
    s.clearsRemark = true;
    s.from = QDate(2010, 1, 1);
    s.remarkCategory = QStringLiteral("客户余额明细账备注");
    // PreviewClick spells out this folder and the default template name again, so a change to
    // either has to be made in both places.
    s.templateFolder = QStringLiteral("销售对账单格式");
    s.defaultTemplate = QStringLiteral("客户对账单.fr3");
    // A pointer to a member names which field of MainState holds the template setting, without
    // needing a MainState object here.
    s.templateSetting = &MainState::CustomerStatementTemplate;
    s.blankSearch = PartnerSearch::Kind::Customers;
    s.hint = QStringLiteral("提示：点击这里可以选择一个客户。\r还可以在这里只输入客户姓氏\r或手机号后按回车键自动查询。");
    s.nameClosesHint = true;
    s.status = {QStringLiteral("注意：本次支付列的值等于所选单据欠款余额时才会改为清款，可用鼠标双击本次支付来自动实现。"),
                QStringLiteral("在列表按右键有更多功能。")};
    s.noPartner = QStringLiteral("请先选择一个客户。");
    s.missingPartner = QStringLiteral("注意：客户资料不存在，可能被删除了，请到往来单位里面新增这个客户。");
    s.nothingOwed = QStringLiteral("客户当前没有欠款，如果需要预存可以在【会员管理】里面充值。");
    s.balanceZero = QStringLiteral(
        "客户当前往来余额为0，不能批量结帐，要把销售单改为已清款，可直接在【销售明细】按右键使用【所选已清款】选项");
    s.confirmTail = QStringLiteral("，选中的单据将会被改为已清款，确认无误吗?");
    s.paymentNoun = QStringLiteral("付款总额");
    s.viewItem = QStringLiteral("查看所选销售单");
    s.viewWindow = QStringLiteral("TSales_Manger");
    s.viewRight = 10;
    s.viewRefusal = QStringLiteral("您没有权限!");
    // The sales list, driven without showing it: every filter but the warehouse and 有效 set.
    s.viewArgs = [](const QString& number) {
        return OrderListWindow::openOrderArgs(number,
                                              {QStringLiteral("RzComboBox2"), QStringLiteral("RzButtonEdit2"),
                                               QStringLiteral("RzComboBox3"), QStringLiteral("RzComboBox4")},
                                              {{QStringLiteral("RzComboBox6"), QStringLiteral("全部")}});
    };
    s.discountItem = QStringLiteral("更改所选销售单的优惠金额");
    // The same permission number guards ChangePaymentClick and DeletePaymentClick, so whoever may
    // change discounts there may also correct payments.
    s.discountRight = 23;
    s.exportItem = QStringLiteral("列表导出EXCEL");
    // The list takes KehuJZ1 and pageLayout numbers the pages after it: page 0 gives KehuJZ2 and
    // page 3 gives KehuJZ5. The keys must stay distinct or one grid would overwrite another's
    // layout.
    s.listLayout = QStringLiteral("KehuJZ1");
    return s;
}

// The statement pages keep their layouts beside the list's.
QString pageLayout(int page) { return QStringLiteral("KehuJZ%1").arg(page + 2); }
}  // namespace

TKehuJZ_Form& KehuJZ_Form() { return onceWindow(g_window); }

TKehuJZ_Form::TKehuJZ_Form() : SettlementWindow(customerShape()) {
    RzPageControl1 = new QTabWidget(this);
    // The order matters: loadPage casts the tab index to CustomerStatement::Page, so each entry
    // must stand at the position of its enum value. The field names are also the keys by which
    // loadPage copies values out of the database rows.
    const struct {
        const char* title;
        QStringList fields;
        const char* amountCaption;
    } pagesDef[] = {
        {"客户往来汇总",
         {"时间", "编号", "日期", "单号", "客户名称", "客户编号", "付款金额", "类型", "备注", "付款方式", "操作员"},
         "本次总额"},
        {"客户付款汇总", {"编号", "日期", "客户名称", "单号", "付款金额", "备注", "付款方式", "操作员", "销售单号", "客户编号"}, "付款金额"},
        {"销售单据汇总", {"编号", "日期", "客户名称", "单号", "付款金额", "备注", "付款方式", "操作员", "客户编号"}, "本次总额"},
        {"退货单据汇总", {"编号", "日期", "客户名称", "单号", "付款金额", "备注", "付款方式", "操作员", "客户编号"}, "本次总额"},
    };
    // The count has to agree with pagesDef, with the PageRows and PageGrid arrays, and with the
    // loops in resetStatement.
    for (int i = 0; i < 4; ++i) {
        MemTable* t = new MemTable(this);
        for (const QString& fld : pagesDef[i].fields)
            t->addField(fld, fld == QStringLiteral("付款金额") ? QMetaType::Double : QMetaType::QString);
        t->setReadOnly(true);
        DataGrid* g = new DataGrid(RzPageControl1);
        GridFit::follow(*g);
        g->setModel(t);
        for (const char* hidden : {"时间", "编号", "客户编号"}) {
            const int c = g->columnIndex(QString::fromUtf8(hidden));
            // 时间 exists on the first page only, so the index can be negative and is tested first.
            // 客户编号 is hidden on every page but the first, while 编号 is hidden everywhere and still
            // serves as the key for payment corrections.
            if (c >= 0 && !(i == 0 && QString::fromUtf8(hidden) == QStringLiteral("客户编号"))) g->setColumnVisible(c, false);
        }
        g->setFooter(g->columnIndex(QStringLiteral("日期")), DataGrid::Footer::Text, QStringLiteral("合计："));
        // The field is 付款金额 on every page even where the heading reads 本次总额. The index is looked
        // up once, before the caption changes, and used for both calls.
        const int amountColumn = g->columnIndex(QStringLiteral("付款金额"));
        g->setCaption(amountColumn, QString::fromUtf8(pagesDef[i].amountCaption));
        g->setFooter(amountColumn, DataGrid::Footer::Sum);
        PageRows[i] = t;
        PageGrid[i] = g;
        RzPageControl1->addTab(g, QString::fromUtf8(pagesDef[i].title));
    }
    auto* pageMenu = new QMenu(this);
    connect(pageMenu->addAction(QStringLiteral("修改所选付款记录")), &QAction::triggered, this, [this] { ChangePaymentClick(); });
    connect(pageMenu->addAction(QStringLiteral("所选付款记录删除")), &QAction::triggered, this, [this] { DeletePaymentClick(); });
    connect(pageMenu->addAction(QStringLiteral("列表导出EXCEL")), &QAction::triggered, this,
            [this] { ExportGrid(*PageGrid[0], windowTitle()); });
    pageMenu->addAction(QStringLiteral("取消"));
    // Only the first page gets this menu. ChangePaymentClick, DeletePaymentClick and the export
    // all read PageGrid[0], so attaching it to another page would make them act on the wrong grid.
    PageGrid[0]->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageGrid[0]->view(), &QWidget::customContextMenuRequested, this,
            [this, pageMenu](const QPoint& p) { pageMenu->popup(PageGrid[0]->view()->viewport()->mapToGlobal(p)); });
    RzPageControl1->hide();
    body()->addWidget(RzPageControl1, 1);
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged and would start a query during construction.
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this] { PageChange(); });

    PreviewButton->setToolTip(QStringLiteral("按右键有更多选项"));
    auto* printMenu = new QMenu(this);
    connect(printMenu->addAction(QStringLiteral("直接打印预览")), &QAction::triggered, this, [this] { PreviewClick(); });
    // The action's check mark is the mode itself: PreviewClick reads it, and no separate flag is
    // kept. It starts unchecked, so the first preview uses the rows from
    // CustomerStatement::printRows.
    OneRowMode = printMenu->addAction(QStringLiteral("对账单切换模式(1单1行)"));
    OneRowMode->setCheckable(true);
    connect(OneRowMode, &QAction::triggered, this, [this] { OneRowModeClick(); });
    connect(printMenu->addAction(QStringLiteral("列表导出EXCEL")), &QAction::triggered, this, [this] { ExportClick(); });
    printMenu->addAction(QStringLiteral("取消"));
    PreviewButton->setContextMenuPolicy(Qt::CustomContextMenu);
    // A plain button reports the position in its own coordinates, so no viewport is involved here,
    // unlike with the grid above.
    connect(PreviewButton, &QWidget::customContextMenuRequested, this,
            [this, printMenu](const QPoint& p) { printMenu->popup(PreviewButton->mapToGlobal(p)); });
    // A left click previews too: the button says what it does.
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewClick(); });
    connect(TogglePayments, &QPushButton::clicked, this, [this] { TogglePaymentsClick(); });
}

// An empty result means that no balance row was found, which callers can tell apart from a balance
// of zero. The amount is turned into whole cents so that later comparisons are exact.
std::optional<qint64> TKehuJZ_Form::readBalance(const QString& code) {
    const QList<Row> b = PartnerBalance::customerRows(Db::main(), code);
    if (b.isEmpty()) return std::nullopt;
    return cents(b.first().value(QStringLiteral("余额")).toDouble());
}

// Exceptions are not caught here, so a failed write reaches the caller.
void TKehuJZ_Form::writeDiscount(const QString& number, double discount) {
    Sales::changeDiscount(Db::main(), number, discount, state().CurrentUser);
}

void TKehuJZ_Form::resetStatement(bool closing) {
    // Closing stores the layouts and drops the rows, so the next customer does not start with
    // these. The early return keeps the opening steps below from running.
    if (closing) {
        for (int i = 0; i < 4; ++i) {
            PageGrid[i]->saveLayout(pageLayout(i));
            PageRows[i]->clear();
        }
        return;
    }
    for (int i = 0; i < 4; ++i) PageGrid[i]->restoreLayout(pageLayout(i));
    // Going back to the first page would otherwise emit currentChanged and let PageChange query
    // the database while the window is still being reset.
    RzPageControl1->blockSignals(true);
    RzPageControl1->setCurrentIndex(0);
    RzPageControl1->blockSignals(false);
    RzPageControl1->hide();
}
