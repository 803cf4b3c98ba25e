/*
 * Shows the customer search window and carries the customer picked there over to the checkout and
 * payment windows. Opening it, searching or clicking a type stores a query in current_, which the
 * refresh button can run again. The rows read stay whole in rows_, and each grid cell carries its
 * row's index there, so a pick still finds the right customer after the grid is sorted. The pick
 * goes to chooseCustomer, which needs just the row and not this window.
 */
#include "cashdesk/selectkehu.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cashdesk/customers.h"
#include "cashdesk/kehuadd.h"
#include "cashdesk/mainform.h"
#include "cashdesk/showprice.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace Cash {
namespace {

// Each pair is the field read from the row and the heading shown for it; the two differ just for
// 客户备注, headed 备注. The grid is made with seven columns and fill() loops over seven, so a new pair
// needs both numbers changed too.
const char* const kGridColumns[][2] = {{"客户编号", "客户编号"}, {"客户区域", "客户区域"}, {"客户名称", "客户名称"},
                                       {"客户地址", "客户地址"}, {"联系人", "联系人"},     {"联系方式", "联系方式"},
                                       {"客户备注", "备注"}};

void dbTrouble(const DbError& e) { Msg::error(QStringLiteral("读取客户资料出错。\n") + e.message()); }

}  // namespace

namespace {
QPointer<TSelectKeHuForm> g_kehu;
}
TSelectKeHuForm& KehuForm() { return onceWindow(g_kehu); }

TSelectKeHuForm::TSelectKeHuForm() {
    setWindowTitle(QStringLiteral("请选择一个客户"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    WindowFit::fit(this, 820, 480);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    FlatComboBox4 = new QComboBox;
    FlatComboBox4->setEditable(true);
    FlatButton7 = new QPushButton(QStringLiteral("查询"));
    FlatButton1 = new QPushButton(QStringLiteral("刷新(&S)"));
    SpeedButton1 = new QPushButton(QStringLiteral("选择(&A)"));
    FlatButton2 = new QPushButton(QStringLiteral("新增客户(&N)"));
    FlatButton3 = new QPushButton(QStringLiteral("关闭(&C)"));
    top->addWidget(new QLabel(QStringLiteral("模糊查询：")));
    top->addWidget(FlatComboBox4, 1);
    for (QPushButton* b : {FlatButton7, FlatButton1, SpeedButton1, FlatButton2, FlatButton3}) {
        // Buttons in a QDialog are auto-default, so Enter could press one of them; here Enter on
        // the grid has to mean choosing the row.
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    v->addLayout(top);
    auto* mid = new QHBoxLayout;
    TreeView1 = new QTreeWidget;
    TreeView1->setHeaderHidden(true);
    TreeView1->setMaximumWidth(160);
    DBGrideh1 = new QTableWidget(0, 7);
    QStringList titles;
    for (const auto& c : kGridColumns) titles << QString::fromUtf8(c[1]);
    DBGrideh1->setHorizontalHeaderLabels(titles);
    DBGrideh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrideh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrideh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrideh1->setSortingEnabled(true);
    // Names and phones whole; the last column takes what is left.
    DBGrideh1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGrideh1->horizontalHeader()->setStretchLastSection(true);
    mid->addWidget(TreeView1);
    mid->addWidget(DBGrideh1, 1);
    v->addLayout(mid, 1);
    footer = new QLabel;
    v->addWidget(footer);
    v->addWidget(new QLabel(QStringLiteral("提示：选中记录后按回车键，或者鼠标双击来选择客户。")));

    connect(FlatButton7, &QPushButton::clicked, this, &TSelectKeHuForm::FlatButton7Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TSelectKeHuForm::FlatButton1Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TSelectKeHuForm::SpeedButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TSelectKeHuForm::FlatButton2Click);
    connect(FlatButton3, &QPushButton::clicked, this, &QDialog::close);
    connect(DBGrideh1, &QTableWidget::cellDoubleClicked, this, &TSelectKeHuForm::SpeedButton1Click);
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { TreeView1Click(item->text(0)); });
    auto* find = new QShortcut(QKeySequence(QStringLiteral("Alt+F")), this);
    connect(find, &QShortcut::activated, this, [this] { FlatComboBox4->setFocus(); });
    FlatComboBox4->lineEdit()->installEventFilter(this);
    DBGrideh1->installEventFilter(this);
}

// Each show reads the customers afresh through FormShow and so drops the query of the last visit.
// Code that wants a filtered list has to search after showing the window.
void TSelectKeHuForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TSelectKeHuForm::fill(const QList<Row>& rows) {
    rows_ = rows;
    // With sorting on, setting a cell in the sort column could move its row at once, and the cells
    // still to come would land in another customer's row. Sorting goes back on when the grid is
    // full.
    DBGrideh1->setSortingEnabled(false);
    DBGrideh1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(rows[r].value(QString::fromUtf8(kGridColumns[c][0])).toString());
            // The place in rows_, not on the screen: a customer read third keeps 2 here even when
            // sorting puts that row on top.
            item->setData(Qt::UserRole, r);
            DBGrideh1->setItem(r, c, item);
        }
    DBGrideh1->setSortingEnabled(true);
    // Done after sorting is back on, so the row taken is the one shown on top. An empty result
    // selects nothing.
    if (!rows.isEmpty()) DBGrideh1->selectRow(0);
    footer->setText(QStringLiteral("合计：%1").arg(rows.size()));
}

void TSelectKeHuForm::FormShow() {
    const Db& db = Db::main();
    try {
        // Stored before it runs, so if the read fails the refresh button can try it again.
        current_ = [&db] { return CashCustomers::all(db); };
        fill(current_());
        TreeView1->clear();
        for (const QString& node : CashCustomers::typeNodes(db)) TreeView1->addTopLevelItem(new QTreeWidgetItem({node}));
    } catch (const DbError& e) {
        dbTrouble(e);
    }
}

void TSelectKeHuForm::FlatButton1Click() {
    if (!current_) return;
    try {
        // The query runs before fill() touches anything, so a failed read leaves the earlier rows
        // in the grid.
        fill(current_());
    } catch (const DbError& e) {
        dbTrouble(e);
    }
}

void TSelectKeHuForm::FlatButton7Click() {
    const QString t = FlatComboBox4->currentText().trimmed();
    // The text is copied into the query, so a refresh repeats this search even if the box has been
    // edited since.
    current_ = [t] { return CashCustomers::search(Db::main(), t); };
    FlatButton1Click();
    DBGrideh1->setFocus();
}

void TSelectKeHuForm::TreeView1Click(const QString& node) {
    // The type replaces a text search instead of narrowing it; what stands in the search box is
    // not used.
    current_ = [node] { return CashCustomers::ofType(Db::main(), node); };
    FlatButton1Click();
}

void TSelectKeHuForm::SpeedButton1Click() {
    const int row = DBGrideh1->currentRow();
    if (rows_.isEmpty() || row < 0 || !DBGrideh1->item(row, 0)) return;
    const Row customer = rows_.value(DBGrideh1->item(row, 0)->data(Qt::UserRole).toInt());
    chooseCustomer(CheckoutForm(), customer);
    close();
}

void TSelectKeHuForm::FlatButton2Click() {
    TQRV_KehuADD& add = KehuAddForm();
    add.show();
    add.raise();
}

bool TSelectKeHuForm::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && o == FlatComboBox4->lineEdit()) {
            FlatButton7Click();
            return true;
        }
        if (enter && o == DBGrideh1) {
            SpeedButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Fills the customer's fields first, then applies price type and discount, then starts the payment
// dialog's amounts from the cart's total, and reads balance and points last. The total has to be
// taken after the price handlers and CHangeAllZhekou, as they may change the cart.
void chooseCustomer(Tform1& main, const Row& customer) {
    const auto f = [&customer](const char* c) { return customer.value(QString::fromUtf8(c)).toString(); };
    const CashState& s = main.state();
    const QString code = f("客户编号");
    main.FlatEdit1->setText(code);
    main.Label12->setText(f("客户名称"));
    main.StatusBar1[2]->setText(QStringLiteral("客户名称：") + f("客户名称"));
    main.Label14->setText(f("联系人"));
    main.Label8->setText(f("客户地址"));
    main.Label5->setText(f("联系方式"));
    TShowPrice& dialog = PriceForm();
    // The digest stays with the payment dialog; no widget shows it.
    const QString digest = f("客户密码").trimmed();
    dialog.customerDigest = digest;
    // Digest and state are set together for each choice, so nothing of the previous customer's
    // password stays in the dialog. A digest that is empty after trimming means there is none.
    dialog.passwordState = digest.isEmpty() ? Checkout::PasswordState::NoPassword : Checkout::PasswordState::HasPassword;
    const QVariant discount = customer.value(QStringLiteral("会员折扣"));
    main.RzEdit2->setText(discount.isNull() ? QString() : CartTable::plain(discount.toDouble()));
    const QString priceType = f("价格类型");
    main.JiaLabel->setText(priceType);
    // The type is compared with the captions kept in the state, and one that matches none of them
    // leaves the price choice as it was. setChecked() does not emit clicked(), so the handler is
    // called by hand after it.
    if (priceType == s.RetailPriceCaption) {
        main.RadioButton1->setChecked(true);
        main.RadioButton1Click();
    } else if (priceType == s.WholesalePriceCaption) {
        main.RadioButton2->setChecked(true);
        main.RadioButton2Click();
    } else if (priceType == s.MemberPriceCaption) {
        main.RadioButton3->setChecked(true);
        main.RadioButton3Click();
    }
    if (main.RzEdit2->text() != QLatin1String("1")) main.CHangeAllZhekou();
    const QString sum = CartTable::plain(main.MemTableEh1->totals().original);
    dialog.RzEdit1->setText(sum);
    dialog.RzEdit2->setText(sum);
    dialog.FlatEdit25->setText(QStringLiteral("0"));
    try {
        const CashCustomers::Standing st = CashCustomers::standing(Db::main(), code, s.MemberPointsRate);
        main.Label7->setText(CartTable::plain(st.balance));
        main.Label4->setText(CartTable::plain(st.points));
        // The hint says how to pay out of the prepaid balance, so it is kept for customers who
        // have one; at zero or below nothing pops up.
        if (st.balance > 0)
            Msg::info(QStringLiteral("该客户有预存余额，如果要从预存余额中扣除减少，结帐时，请把【客户支付】改为0，"
                                     "才会从预存余额扣除。"));
    } catch (const DbError& e) {
        dbTrouble(e);
    }
    main.show();
}

void loadmember(Tform1& main) {
    // Enter in an empty box opens nothing; the browse button leads to the whole list.
    if (main.FlatEdit1->text().isEmpty()) return;
    TSelectKeHuForm& f = KehuForm();
    f.FlatComboBox4->setEditText(main.FlatEdit1->text());
    WindowFit::showRestored(&f);
    // Has to come after showing: showEvent loads all customers and would replace a search made
    // earlier.
    f.FlatButton7Click();
}

namespace {
class PanelKeys : public QObject {
public:
    // The checkout window is the filter's parent and deletes it, so main_ does not outlive the
    // window it refers to.
    explicit PanelKeys(Tform1& main) : QObject(&main), main_(main) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == main_.FlatEdit1 && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                loadmember(main_);
                return true;
            }
            if (key == Qt::Key_Escape) {
                main_.KehuPanel->hide();
                main_.RzButtonEdit2->setFocus();
                return true;
            }
        }
        return false;
    }

private:
    Tform1& main_;
};
}  // namespace

// To be called once per window: a second call would add another filter and another browse button.
void installCustomerPanel(Tform1& main) {
    main.FlatEdit1->setToolTip(QStringLiteral("提示:输入关键字后请按回车键。"));
    main.FlatEdit1->installEventFilter(new PanelKeys(main));
    // The button inside the box: the search window without a search.
    QAction* browse = main.FlatEdit1->addAction(main.style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                QLineEdit::TrailingPosition);
    QObject::connect(browse, &QAction::triggered, &main, [] {
        TSelectKeHuForm& f = KehuForm();
        WindowFit::showRestored(&f);
    });
}

}  // namespace Cash
