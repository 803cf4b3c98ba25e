/*
 * Shows one customer's points movements in a read-only grid and lets the user post or delete
 * points. openFor stores the customer and shows the window, FormShow resets the entry fields, and
 * Query fills the grid through load and then writes the balance label. That balance comes from the
 * grid's footer sum and is not a separately stored figure. Posting and deleting go through
 * PointsLedger, and a DbError stops either handler before it announces or reports success.
 * PartnerCode has to be set before the window is shown, because load selects by it.
 */
#include "backoffice/partners/kehujf_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/partnerui.h"
#include "backoffice/partners/pointsledger.h"
#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
// A QPointer becomes null by itself when the window is destroyed, so no dangling pointer is left
// here.
QPointer<TKehuJF_Form> g_form;
// These names serve both as table fields and as keys into the ledger rows, so they must match the
// column names PointsLedger returns. Their order is the grid's column order; the first one is
// hidden by index, so 编号 has to stay first.
const char* const kColumns[] = {"编号", "操作日期", "客户编号", "客户名称", "单号", "操作积分", "备注", "操作员"};

// "0.##": the points as typed, without trailing zeros.
QString pointsText(double v) { return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }
}  // namespace

TKehuJF_Form& KehuJF_Form() { return onceWindow(g_form); }

TKehuJF_Form::TKehuJF_Form() {
    setWindowTitle(QStringLiteral("客户积分明细账"));
    Panel1 = new QLabel(QStringLiteral(" 单位名称"), this);
    QFont f = Panel1->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    Panel1->setFont(f);
    ADOQuery1 = new MemTable(this);
    // Only 操作积分 is numeric, which lets the footer add it up. The other fields are held as text,
    // the date included.
    for (const char* c : kColumns)
        ADOQuery1->addField(QString::fromUtf8(c),
                            QString::fromUtf8(c) == QStringLiteral("操作积分") ? QMetaType::Double : QMetaType::QString);
    ADOQuery1->setReadOnly(true);
    DBGrideh1 = new DataGrid(this);
    GridFit::follow(*DBGrideh1);
    // The model is set before columns are hidden or given footers, since those calls address
    // columns that come from its fields.
    DBGrideh1->setModel(ADOQuery1);
    DBGrideh1->setColumnVisible(0, false);
    DBGrideh1->setFooter(1, DataGrid::Footer::Text, QStringLiteral("合计："));
    DBGrideh1->setFooter(pointsColumn(), DataGrid::Footer::Sum);
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("导出EXCEL")), &QAction::triggered, this, &TKehuJF_Form::N1Click);
    menu->addAction(QStringLiteral("取消"));
    DBGrideh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the table view, Qt reports the position in viewport coordinates,
    // so it is mapped through the viewport and not the view.
    connect(DBGrideh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGrideh1->view()->viewport()->mapToGlobal(p)); });

    Label3 = new QLabel(QStringLiteral("当前积分余额："), this);
    RzNumericEdit2 = new QDoubleSpinBox(this);
    // Negative values must be allowed, because points are taken off by posting a negative entry.
    // Without this call the spin box would keep Qt's default range of 0 to 99.99.
    RzNumericEdit2->setRange(-1e9, 1e9);
    RzNumericEdit2->setDecimals(2);
    RzNumericEdit2->installEventFilter(this);
    // Mouse clicks in the number land on the spin box's inner line edit, so the filter has to sit
    // there as well as on the spin box for a double-click to be seen.
    RzNumericEdit2->findChild<QLineEdit*>()->installEventFilter(this);
    FlatDBEdit1 = new QComboBox(this);
    FlatDBEdit1->setEditable(true);
    RzDateTimeEdit3 = new QDateEdit(this);
    RzDateTimeEdit3->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit3->setCalendarPopup(true);
    RzBitBtn1 = new QPushButton(QStringLiteral("确 定"), this);
    RzBitBtn2 = new QPushButton(QStringLiteral("刷 新"), this);
    RzBitBtn3 = new QPushButton(QStringLiteral("删除所选行"), this);
    RzBitBtn4 = new QPushButton(QStringLiteral("积分清零"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label3);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("操作积分"), this));
    bottom->addWidget(RzNumericEdit2);
    bottom->addWidget(new QLabel(QStringLiteral("备    注"), this));
    bottom->addWidget(FlatDBEdit1);
    bottom->addWidget(new QLabel(QStringLiteral("操作日期"), this));
    bottom->addWidget(RzDateTimeEdit3);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4}) bottom->addWidget(b);
    auto* status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("当前积分是根据所有积分明细合计出来的"), this));
    auto* v = new QVBoxLayout(this);
    v->addWidget(Panel1);
    v->addWidget(DBGrideh1, 1);
    v->addLayout(bottom);
    v->addWidget(status);
    WindowFit::fit(this, 900, 520);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TKehuJF_Form::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TKehuJF_Form::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TKehuJF_Form::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TKehuJF_Form::RzBitBtn4Click);
}

int TKehuJF_Form::pointsColumn() const { return DBGrideh1->columnIndex(QStringLiteral("操作积分")); }

void TKehuJF_Form::openFor(const QString& code, const QString& name) {
    PartnerCode = code;
    PartnerName = name;
    Panel1->setText(QLatin1Char(' ') + name);
    // A window that is already visible gets no new show event, so the reload for the new customer
    // is called directly. A hidden one is loaded by showEvent instead.
    if (isVisible()) FormShow();
    WindowFit::showRestored(this);
}

void TKehuJF_Form::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example when the window is restored
    // from minimised. Skipping them keeps a half-typed entry from being reset.
    if (!e->spontaneous()) FormShow();
}

bool TKehuJF_Form::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed only on the spin box and its line edit, so a double-click that
    // arrives here needs no check of the watched object.
    if (event->type() == QEvent::MouseButtonDblClick) {
        RzBitBtn4Click();
        return true;
    }
    // Keyboard focus belongs to the spin box, as its line edit forwards focus to it, so testing
    // the spin box alone is enough. Returning true consumes the key, so Enter posts once and goes
    // no further.
    if (event->type() == QEvent::KeyPress && watched == RzNumericEdit2) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RzBitBtn1Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TKehuJF_Form::FormShow() {
    DBGrideh1->restoreLayout(QStringLiteral("KehuJF1"));
    RzNumericEdit2->setEnabled(true);
    RzNumericEdit2->setValue(0);
    RzDateTimeEdit3->setDate(Clock::today());
    AddLog(Db::main(), Form1().state().CurrentUser, windowTitle());
    FlatDBEdit1->clear();
    // Adding items to an empty combo box selects the first one and puts it in the edit field, so
    // the default remark has to be set after the list is filled.
    FlatDBEdit1->addItems(PartnerUi::pickList(QStringLiteral("积分明细备注")));
    FlatDBEdit1->setEditText(QStringLiteral("修改积分"));
    Query();
}

void TKehuJF_Form::load() {
    // The old rows go first, so after a failed query the grid does not show another customer's
    // movements.
    ADOQuery1->clear();
    try {
        for (const Row& r : PointsLedger::rows(Db::main(), PartnerCode)) {
            const int i = ADOQuery1->append();
            for (const char* c : kColumns) ADOQuery1->setValue(i, QString::fromUtf8(c), r.value(QString::fromUtf8(c)));
        }
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    // This runs after a database error too, so that the total follows whatever rows the grid now
    // holds.
    DBGrideh1->refreshFooter();
}

void TKehuJF_Form::Query() {
    // load has to come first: the label copies the footer text, which is current only after load
    // has refreshed it.
    load();
    Label3->setText(QStringLiteral("当前积分余额：") + DBGrideh1->footerText(pointsColumn()));
}

void TKehuJF_Form::RzBitBtn1Click() {
    const double points = RzNumericEdit2->value();
    // The same text goes into the question and to PointsLedger::post. A value of 12.50 becomes
    // "12.5" and 100.00 becomes "100"; zeros before the decimal point survive because the pattern
    // must reach the end of the text.
    const QString text = pointsText(points);
    if (!Msg::yes(QStringLiteral("本次操作积分为：") + text + QStringLiteral("，确认无误吗?"))) return;
    const MainState& s = Form1().state();
    PointsLedger::Entry e;
    e.points = points;
    e.date = RzDateTimeEdit3->date().toString(QStringLiteral("yyyy-MM-dd"));
    e.user = s.CurrentUser;
    e.name = PartnerName;
    e.code = PartnerCode;
    e.remark = FlatDBEdit1->currentText();
    e.warehouse = s.UserDepartment;
    // On failure the handler returns with the entry fields untouched, so the user can try again
    // without retyping.
    try {
        PointsLedger::post(Db::main(), e, text);
    } catch (const DbError& err) {
        Msg::error(PartnerUi::dbErrorText(err));
        return;
    }
    Notifier::announce(Notifier::Partners);
    Msg::info(QStringLiteral("结帐操作完毕！"));
    Query();
}

void TKehuJF_Form::RzBitBtn2Click() { load(); }

void TKehuJF_Form::RzBitBtn3Click() {
    // The current row is a position in the grid as displayed. sourceRow turns it into the table's
    // row, without which the 编号 of a different record could be read.
    const int r = DBGrideh1->currentRow();
    if (r < 0) return;
    const QString id = ADOQuery1->value(DBGrideh1->sourceRow(r), QStringLiteral("编号")).toString();
    // 编号 is the only key passed to the delete, so a row without one is refused before the user is
    // asked.
    if (id.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("这个积分记录不能删除"));
        return;
    }
    if (!Msg::okCancel(QStringLiteral("确定删除?？"))) return;
    try {
        PointsLedger::remove(Db::main(), id);
    } catch (const DbError& err) {
        Msg::error(PartnerUi::dbErrorText(err));
        return;
    }
    Notifier::announce(Notifier::Partners);
    Msg::info(QStringLiteral("操作完毕"));
    load();
}

// This only fills the entry field and writes nothing. With a footer total of 120.5 it enters
// -120.5, and posting that brings the sum to 0.
void TKehuJF_Form::RzBitBtn4Click() { RzNumericEdit2->setValue(-DBGrideh1->footerValue(pointsColumn()).toDouble()); }

void TKehuJF_Form::N1Click() { ExportGrid(*DBGrideh1, windowTitle()); }

void TKehuJF_Form::closeEvent(QCloseEvent* e) {
    // The key must be the one FormShow restores from, or column changes would not come back at the
    // next opening.
    DBGrideh1->saveLayout(QStringLiteral("KehuJF1"));
    QWidget::closeEvent(e);
}
