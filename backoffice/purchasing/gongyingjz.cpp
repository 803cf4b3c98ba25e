/*
 * Runs the window that settles a supplier's open purchase orders in one payment. supplierShape()
 * hands the shared SettlementWindow its texts, permissions and settings; this class adds the
 * supplier's own database calls, a second grid with past payments and the statement preview. The
 * payments grid DBGrideh1 and the order grid DBGridEh5 take turns in the same window, and
 * TogglePaymentsClick() switches between them and loads the payments. Sums are added and compared
 * in whole cents. Loading, deleting and previewing show a DbError as a message, while the balance
 * and discount calls let it pass to their caller.
 */
#include "backoffice/purchasing/gongyingjz.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backoffice/core/orderlistwindow.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/purchasing/purchaseservice.h"
#include "backoffice/purchasing/purchasesummary.h"
#include "common/db.h"
#include "platform/msg.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/report.h"
#include "platform/windowlife.h"

using namespace Settlement;

namespace {
const QString kStatements = QStringLiteral("进货对账单格式");
// Must differ from the listLayout name in supplierShape(), or the two grids would overwrite each
// other's saved column layout.
const QString kPaymentsLayout = QStringLiteral("GongyingJZ2");
// One order serves three uses: the record fields read in loadPayments(), the keys of the saved
// layout and, by position, the header texts set in the constructor. Inserting or moving a column
// means changing those headers and the constants below as well; 付款金额 is at index 5 of 9.
const char* kPaymentColumns[] = {"日期", "类型", "单号", "单位名称", "单位编号", "付款金额", "备注", "付款方式", "操作员"};
enum { PAmount = 5, PCount = 9 };

const MainState& state() { return Form1().state(); }
// QPointer turns null by itself when the window is destroyed, so no dangling pointer stays behind.
QPointer<TGongyingJZ> g_window;

// Everything that makes the shared window a supplier window is gathered here and passed to the
// base constructor, so it must not touch any widget: none exists yet.
SettlementWindow::Shape supplierShape() {
    SettlementWindow::Shape s;
    s.family = &suppliers();
    s.title = QStringLiteral("供应商批量结帐");
    s.panel = QStringLiteral(" 供应商批量结帐");
    s.nameLabel = QStringLiteral("单位名称：");
    s.codeLabel = QStringLiteral("单位编号：");
    s.numberLabel = QStringLiteral("付款单号：");
    s.paymentLabel = QStringLiteral("付款金额：");
    s.partnerTitle = QStringLiteral("供货单位");
    s.codeTitle = QStringLiteral("单位编号");
    s.extra = {{QStringLiteral("附加说明"), QStringLiteral("附加说明"), true},
               {QStringLiteral("运费"), QStringLiteral("运费"), false},
               {QStringLiteral("摘要"), QStringLiteral("摘要"), false},
               {QStringLiteral("采购员"), QStringLiteral("采购员"), false},
               {QStringLiteral("操作员"), QStringLiteral("操作员"), false}};
    s.paidEditable = true;
    s.rowsRemovable = true;
    s.listEnteredFlag = false;
    s.from = QDate(2001, 1, 1);
    s.remarkCategory = QStringLiteral("供应商余额明细账备注");
    s.templateFolder = kStatements;
    s.defaultTemplate = QStringLiteral("供应商交易表.fr3");
    // A pointer to member: it names which field of MainState holds the template without tying the
    // shape to a particular object.
    s.templateSetting = &MainState::SupplierStatementTemplate;
    s.blankSearch = PartnerSearch::Kind::Suppliers;
    s.hint = QStringLiteral("提示：点击这里可以选择供应商。\r还可在这里只输入供应商姓氏\r或手机号后按回车键自动查询。");
    s.nameClosesHint = false;
    s.nameDblClickPicks = true;
    s.status = {QStringLiteral("输入付款金额后请按回车键。"), QStringLiteral("在列表按右键有菜单")};
    s.noPartner = QStringLiteral("请先选择一个供应商。");
    s.missingPartner = QStringLiteral("注意：供应商资料不存在，可能被删除了，可在[供应商管理]里新增这个供应商。");
    s.nothingOwed = QStringLiteral("供应商当前没有欠款，如果要预存，请修改供应商资料里面的期初金额。");
    s.balanceZero = QStringLiteral(
        "供应商当前往来余额为0，不能批量结帐，要把进货单改为已清款，可直接在【进货明细】按右键使用【所选已清款】选项");
    s.confirmTail = QStringLiteral("，支付总额足够的进货单会被改为已清款，确认无误吗?");
    s.paymentNoun = QStringLiteral("付款金额");
    s.viewItem = QStringLiteral("查看所选进货单");
    s.viewWindow = QStringLiteral("TJinHuoManger");
    // The number also appears inside the refusal text below, so the two have to change together.
    s.viewRight = 2;
    s.viewRefusal = QStringLiteral("您没有2权限!");
    // The purchase list, driven without showing it: every filter but 清款状态 and 有效 set.
    s.viewArgs = [](const QString& number) {
        return OrderListWindow::openOrderArgs(number, {QStringLiteral("RzComboBox1"), QStringLiteral("RzComboBox2"),
                                                       QStringLiteral("RzButtonEdit2"), QStringLiteral("RzComboBox3"),
                                                       QStringLiteral("RzComboBox4")});
    };
    s.discountItem = QStringLiteral("更改所选进货单的优惠金额");
    s.discountRight = 3;
    s.exportItem = QStringLiteral("导出EXCEL");
    s.listLayout = QStringLiteral("GongyingJZ1");
    return s;
}

QStringList paymentFields() {
    QStringList f;
    // The literals are read as UTF-8, as they are in loadPayments(); another decoding would no
    // longer match the field names.
    for (const char* c : kPaymentColumns) f << QString::fromUtf8(c);
    return f;
}
}  // namespace

TGongyingJZ& GongyingJZ() { return onceWindow(g_window); }

// The base constructor has already run with the shape, so body(), TogglePayments and PreviewButton
// can be used here.
TGongyingJZ::TGongyingJZ() : SettlementWindow(supplierShape()) {
    DBGrideh1 = new QTableWidget(0, PCount, this);
    DBGrideh1->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("类型"), QStringLiteral("单号"),
                                          QStringLiteral("供货单位"), QStringLiteral("单位编号"), QStringLiteral("本次总额"),
                                          QStringLiteral("备注"), QStringLiteral("付款方式"), QStringLiteral("操作员")});
    DBGrideh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrideh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Dragging a header changes only the visual order. Items are still addressed by logical
    // column, so PAmount and the record number in column 0 stay valid.
    DBGrideh1->horizontalHeader()->setSectionsMovable(true);
    // Without this policy customContextMenuRequested is not emitted and the menu below would not
    // open.
    DBGrideh1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrideh1->hide();
    body()->addWidget(DBGrideh1, 1);
    PaymentMenu = new QMenu(this);
    connect(PaymentMenu->addAction(QStringLiteral("所选付款记录删除")), &QAction::triggered, this, [this] { DeletePaymentClick(); });
    connect(PaymentMenu->addAction(QStringLiteral("导出EXCEL")), &QAction::triggered, this, [this] { ExportPaymentsClick(); });
    // Has no handler; choosing it merely closes the menu.
    PaymentMenu->addAction(QStringLiteral("取消"));
    // A scroll area reports this position relative to its viewport, so it is mapped from there;
    // mapping from the table itself would shift the menu by the header size.
    connect(DBGrideh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PaymentMenu->popup(DBGrideh1->viewport()->mapToGlobal(p)); });
    connect(TogglePayments, &QPushButton::clicked, this, [this] { TogglePaymentsClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewStatementClick(); });
}

// No balance stays nullopt rather than becoming 0, so callers can tell an unknown balance from a
// settled one.
std::optional<qint64> TGongyingJZ::readBalance(const QString& code) {
    const std::optional<double> b = Purchase::supplierBalance(Db::main(), code);
    if (!b) return std::nullopt;
    return cents(*b);
}

void TGongyingJZ::writeDiscount(const QString& number, double discount) {
    Purchase::changeDiscount(Db::main(), number, discount, state().CurrentUser);
}

// Called for both ends of the window's use: on closing it stores the column layout and drops the
// rows, otherwise it brings the layout back and hides the payments grid. The rows are not loaded
// here but when the grid is toggled on.
void TGongyingJZ::resetStatement(bool closing) {
    if (closing) {
        GridLayout::save(*DBGrideh1->horizontalHeader(), paymentFields(), kPaymentsLayout);
        DBGrideh1->setRowCount(0);
        return;
    }
    GridLayout::restore(*DBGrideh1->horizontalHeader(), paymentFields(), kPaymentsLayout);
    DBGrideh1->hide();
}

// Fills the payments grid for the partner in Label15 and the two dates, then checks the sum
// against the balance; a missing balance brings the same message as a differing one. The query
// runs before the grid is touched, so when it fails the earlier rows and footer stay.
void TGongyingJZ::loadPayments() {
    try {
        const QList<Row> rows =
            Purchase::supplierRecords(Db::main(), Label15->text(), cxDateEdit1->date(), cxDateEdit2->date());
        // Has to come before setItem(), which ignores cells outside the table. It also removes
        // surplus rows of a longer earlier list.
        DBGrideh1->setRowCount(int(rows.size()));
        qint64 total = 0;
        for (int i = 0; i < rows.size(); ++i) {
            for (int c = 0; c < PCount; ++c) {
                const QVariant v = rows.at(i).value(QString::fromUtf8(kPaymentColumns[c]));
                auto* it = new QTableWidgetItem(c == PAmount ? money(cents(v.toDouble())) : v.toString());
                // The record number travels invisibly with the first cell; DeletePaymentClick()
                // reads it back from there.
                if (c == 0) it->setData(Qt::UserRole, rows.at(i).value(QStringLiteral("编号")));
                DBGrideh1->setItem(i, c, it);
            }
            // Each amount becomes whole cents before it is added, so no binary fractions pile up:
            // 0.10 and 0.20 add as 10 and 20 to exactly 30.
            total += cents(rows.at(i).value(QStringLiteral("付款金额")).toDouble());
        }
        PayFooter->setText(QStringLiteral("合计：本次总额 ") + money(total));
        // Compared as amounts to the cent, never as formatted texts.
        if (!balance() || *balance() != total)
            Msg::info(QStringLiteral("往来余额的明细和付款记录明细不对应，请尝试在往来单位里面找到这个客户资料，然后按保存修改。"));
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
    }
}

void TGongyingJZ::TogglePaymentsClick() {
    // isHidden() asks whether the grid itself was hidden. Testing isVisible() would also depend on
    // the window being shown.
    if (DBGrideh1->isHidden()) {
        DBGridEh5->hide();
        DBGrideh1->show();
        // The caption names the list that the next click brings, not the one on view.
        TogglePayments->setText(QStringLiteral("未清款进货单"));
        loadPayments();
    } else {
        DBGrideh1->hide();
        DBGridEh5->show();
        TogglePayments->setText(QStringLiteral("查看付款记录"));
    }
}

void TGongyingJZ::DeletePaymentClick() {
    if (!state().hasRight(3)) {
        Msg::info(QStringLiteral("您没有3号权限!"));
        return;
    }
    const int r = DBGrideh1->currentRow();
    // With no current row, or no item in the first cell, the number stays empty and ends in the
    // same refusal as a record numbered 0.
    const QString id = r >= 0 && DBGrideh1->item(r, 0) ? DBGrideh1->item(r, 0)->data(Qt::UserRole).toString().trimmed()
                                                       : QString();
    if (id.isEmpty() || id == QLatin1String("0")) {
        Msg::info(QStringLiteral("这个付款记录不能删除"));
        return;
    }
    if (!Msg::okCancel(QStringLiteral("确定删除此付款记录？"))) return;
    try {
        Purchase::deleteSupplierPayment(Db::main(), id.toLongLong());
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("操作完毕"));
    // Reading again renews the rows and the total; a failed deletion returns earlier and leaves
    // the list as it was.
    loadPayments();
}

void TGongyingJZ::ExportPaymentsClick() {
    exportTable(*DBGrideh1, [](int c) { return c == PAmount; });
}

void TGongyingJZ::PreviewStatementClick() {
    // Without a selected row the first one serves. The grid row is used directly as index into
    // rows_, so both must keep the same order.
    const int r = DBGridEh5->currentRow() >= 0 ? DBGridEh5->currentRow() : 0;
    // False when the list is empty: the preview then still opens, with no rows and a blank name.
    const bool has = r < rows_.size();
    const QString name = has ? rows_.at(r).partnerName : QString();
    const QString code = has ? rows_.at(r).partnerCode : QString();
    QList<QVariantMap> rows;
    if (has) {
        try {
            rows = PurchaseSummary::statementRows(Db::main(), code, cxDateEdit1->date(), cxDateEdit2->date());
        } catch (const DbError& e) {
            Msg::error(dbErrorText(e));
            return;
        }
    }
    // The fallback repeats the defaultTemplate given in supplierShape(); keep both names equal.
    const QString file = ComboBox1->currentText().trimmed().isEmpty() ? QStringLiteral("供应商交易表.fr3")
                                                                      : ComboBox1->currentText().trimmed();
    Report::Document doc = Report::Document::open(kStatements, file);
    doc.setRows(std::move(rows));
    const MainState& s = state();
    const QVariantMap vars{{QStringLiteral("汇总信息"), QStringLiteral("单位名称：") + name + QStringLiteral(" 的对账清单")},
                           {QStringLiteral("公司名称"), s.CompanyName},
                           {QStringLiteral("公司地址"), s.CompanyUrl},
                           {QStringLiteral("公司电话"), s.CompanyPhone},
                           {QStringLiteral("公司备注"), QStringLiteral("无")},
                           {QStringLiteral("付款金额"), amount(payment())}};
    // The values are captured by copy, so the document can ask for them independently of this
    // function's locals. An unknown name gets an invalid QVariant.
    doc.setVariables([vars](const QString& n) { return vars.value(n); });
    doc.preview(this);
}
