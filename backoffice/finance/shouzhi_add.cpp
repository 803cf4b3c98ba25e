#include "backoffice/finance/shouzhi_add.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "backoffice/finance/voucherlines.h"
#include "backoffice/finance/voucherservice.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace FinanceUi;

namespace {
QPointer<TShouzhi_Add> g_window;
}

TShouzhi_Add& Shouzhi_Add() { return onceWindow(g_window); }
bool hasShouzhi_Add() { return !g_window.isNull(); }
void destroyShouzhi_Add() { delete g_window.data(); }

TShouzhi_Add::TShouzhi_Add() {
    setWindowTitle(QStringLiteral("新建收支单"));
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setReadOnly(true);
    OperatorEdit = new QLineEdit(this);
    OperatorEdit->setReadOnly(true);
    FlatComboBox1 = listBox(this);
    FlatComboBox2 = listBox(this);
    FlatComboBox3 = listBox(this);
    FlatComboBox4 = listBox(this);
    FlatComboBox5 = listBox(this);
    FlatComboBox6 = listBox(this);
    FlatComboBox7 = listBox(this);
    ComboBox1 = listBox(this);
    ComboBox1->setMinimumWidth(160);
    RzCheckBox1 = new QCheckBox(QStringLiteral("直接生效"), this);
    RzCheckBox1->setChecked(true);

    auto* head = new QGridLayout;
    auto put = [&](int r, int c, const char* caption, QWidget* w) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        head->addWidget(w, r, c * 2 + 1);
    };
    put(0, 0, "日    期", RzDateTimeEdit1);
    put(0, 1, "单    号", RzEdit1);
    put(0, 2, "收支类别", FlatComboBox1);
    put(0, 3, "经 手 人", FlatComboBox2);
    put(1, 0, "收支单位", FlatComboBox3);
    put(1, 1, "使 用 人", FlatComboBox4);
    put(1, 2, "所属仓库", FlatComboBox5);

    MemTableEh1 = new MemTable(this);
    VoucherLines::define(*MemTableEh1);
    MemTableEh1->setPostHook([this](MemTable& t, int row) { fillLine(t, row); });
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setReadOnly(false);
    VoucherLines::setupGrid(*DBGridEh1, *MemTableEh1, QStringLiteral("备注"));

    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TShouzhi_Add::*slot)()) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(caption));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    ToolButton2 = tool("清  空", &TShouzhi_Add::ToolButton2Click);
    ToolButton6 = tool("添加一行", &TShouzhi_Add::ToolButton6Click);
    ToolButton8 = tool("删  除", &TShouzhi_Add::ToolButton8Click);
    ToolButton3 = tool("打印(&P)", &TShouzhi_Add::ToolButton3Click);
    ToolButton5 = tool("预览(&V)", &TShouzhi_Add::ToolButton5Click);
    bar->addWidget(new QLabel(QStringLiteral("  打印格式："), this));
    bar->addWidget(ComboBox1);

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("导出到EXCEL")), &QAction::triggered, this, &TShouzhi_Add::EXCEL1Click);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    auto* foot = new QGridLayout;
    foot->addWidget(new QLabel(QStringLiteral("附加说明"), this), 0, 0);
    foot->addWidget(FlatComboBox6, 0, 1, 1, 3);
    foot->addWidget(new QLabel(QStringLiteral("摘 要"), this), 1, 0);
    foot->addWidget(FlatComboBox7, 1, 1, 1, 3);
    foot->addWidget(new QLabel(QStringLiteral("操作员"), this), 2, 0);
    foot->addWidget(OperatorEdit, 2, 1);
    SpeedButton1 = new QPushButton(QStringLiteral("确  定(&S)"), this);
    FlatButton1 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzCheckBox1);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(FlatButton1);
    foot->addLayout(buttons, 2, 2, 1, 2);

    auto* v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addLayout(head);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(foot);
    WindowFit::fit(this, 820, 560);

    connect(SpeedButton1, &QPushButton::clicked, this, &TShouzhi_Add::SpeedButton1Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TShouzhi_Add::FlatButton1Click);
    RzDateTimeEdit1->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible()) ClearEmptyDan(Db::main(), Voucher::kTable, Voucher::kMarker, user());
    });
}

bool TShouzhi_Add::eventFilter(QObject* o, QEvent* e) {
    if (o == RzDateTimeEdit1 && e->type() == QEvent::FocusOut) RzDateTimeEdit1Exit();
    if (o == DBGridEh1->view() && DBGridEh1->leavesTable(e)) postLines();
    if (o == DBGridEh1->view() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter posts the line without taking the focus from the table. A cell editor hands its text
        // to the table only once this key has been delivered: post after it, or the post would put
        // the old value back into the open editor.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QMetaObject::invokeMethod(
                this, [this] { for (int r = 0; r < MemTableEh1->count(); ++r) MemTableEh1->post(r); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(o, e);
}

void TShouzhi_Add::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TShouzhi_Add::FormShow() {
    const MainState& s = Form1().state();
    RzDateTimeEdit1->setDate(Clock::today());
    OperatorEdit->setText(s.CurrentUser);
    reserveNumber();
    fill(FlatComboBox4, s.salesmen.items, s.salesmen.text);
    fill(FlatComboBox2, s.salesmen.items, s.salesmen.text);
    fill(FlatComboBox5, s.warehouses.items, s.UserDepartment);
    accounts_ = s.accounts.items;
    DBGridEh1->setPickList(4, accounts_);
    DBGridEh1->restoreLayout(QStringLiteral("shouzhidan"));
    QStringList templates;
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + Voucher::kTemplates + QLatin1Char('/'),
                                       QStringLiteral(".fr3")))
        templates << QFileInfo(f).fileName();
    templates.sort();
    fill(ComboBox1, templates, s.VoucherTemplate.isEmpty() ? Voucher::kDefaultTemplate : s.VoucherTemplate);
    fillFirst(FlatComboBox1, QStringLiteral("收支单类别"));
    fillFirst(FlatComboBox3, QStringLiteral("收支单位"));
    DBGridEh1->setPickList(0, pickList(QStringLiteral("收支单费用名称")));
    DBGridEh1->setPickList(3, pickList(QStringLiteral("收支单费用备注")));
    fillFirst(FlatComboBox7, QStringLiteral("收支单摘要"));
    fillFirst(FlatComboBox6, QStringLiteral("收支单附加说明"));
}

void TShouzhi_Add::reserveNumber() {
    if (auto n = Makenewdanhao(Db::main(), Voucher::kTable, RzDateTimeEdit1->date(), Voucher::kMarker,
                               QStringLiteral("日期"), numberUser()))
        RzEdit1->setText(*n);
}

void TShouzhi_Add::RzDateTimeEdit1Exit() {
    if (isVisible()) reserveNumber();
}

QString TShouzhi_Add::firstAccount() const { return accounts_.isEmpty() ? QString() : accounts_.first(); }

void TShouzhi_Add::fillLine(MemTable& t, int row) {
    if (t.value(row, 1).isNull()) t.setValue(row, 1, 0.0);
    if (t.value(row, 2).isNull()) t.setValue(row, 2, 0.0);
    if (t.value(row, 4).toString().trimmed().isEmpty()) t.setValue(row, 4, firstAccount());
}

void TShouzhi_Add::postLines() {
    if (QWidget* f = QApplication::focusWidget(); f && DBGridEh1->view()->isAncestorOf(f)) f->clearFocus();
    for (int r = 0; r < MemTableEh1->count(); ++r) MemTableEh1->post(r);
}

void TShouzhi_Add::ToolButton6Click() {
    const int r = MemTableEh1->append();
    MemTableEh1->setValue(r, 1, 0.0);
    MemTableEh1->setValue(r, 2, 0.0);
    MemTableEh1->setValue(r, 4, firstAccount());
    MemTableEh1->post(r);
    DBGridEh1->setCurrentRow(r);
}

void TShouzhi_Add::ToolButton8Click() {
    const int r = DBGridEh1->currentRow();
    if (r >= 0) MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
}

void TShouzhi_Add::ToolButton2Click() {
    reserveNumber();
    MemTableEh1->clear();
    ToolButton6Click();
}

void TShouzhi_Add::FlatButton1Click() {
    MemTableEh1->clear();
    close();
}

void TShouzhi_Add::SpeedButton1Click() {
    postLines();
    const QList<Voucher::Line> lines = VoucherLines::read(*MemTableEh1);
    Voucher::Header h;
    h.number = RzEdit1->text();
    h.date = dateText(RzDateTimeEdit1->date());
    h.category = FlatComboBox1->currentText();
    h.handler = FlatComboBox2->currentText();
    h.counterparty = FlatComboBox3->currentText();
    h.user = FlatComboBox4->currentText();
    h.warehouse = FlatComboBox5->currentText();
    h.note = FlatComboBox6->currentText();
    h.summary = FlatComboBox7->currentText();
    h.valid = RzCheckBox1->isChecked();
    Voucher::Check c = Voucher::checkHeader(h, lines);
    if (c != Voucher::Check::Ok) {
        Msg::info(Voucher::text(c));
        return;
    }
    const Db& db = Db::main();
    try {
        if (!Voucher::stillReserved(db, h.number)) {
            Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return;
        }
        Voucher::Totals t;
        c = Voucher::checkLines(lines, false, &t);
        if (c != Voucher::Check::Ok) {
            Msg::info(Voucher::text(c));
            return;
        }
        if (Msg::ask(Voucher::question(t), QStringLiteral("提示"), Msg::Buttons::YesNo, Msg::Icon::Question) !=
            Msg::Answer::Yes)
            return;
        if (Voucher::saveNew(db, h, lines, user()) == Voucher::SaveResult::NumberTaken) {
            Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，本收支单没有保存。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完成!"));
    ToolButton2Click();
    Form1().RefreshSummary();
}

QVariant TShouzhi_Add::frxReport1GetValue(const QString& name) const {
    const MainState& s = Form1().state();
    if (name == QStringLiteral("公司名称")) return s.CompanyName;
    if (name == QStringLiteral("单号")) return RzEdit1->text();
    if (name == QStringLiteral("日期")) return RzDateTimeEdit1->text();
    if (name == QStringLiteral("收支类别")) return FlatComboBox1->currentText();
    if (name == QStringLiteral("收入总额")) return VoucherLines::footerText(*DBGridEh1, "inmoney");
    if (name == QStringLiteral("支出总额")) return VoucherLines::footerText(*DBGridEh1, "outmoney");
    if (name == QStringLiteral("收支单位")) return FlatComboBox3->currentText();
    if (name == QStringLiteral("使用人")) return FlatComboBox4->currentText();
    if (name == QStringLiteral("经手人")) return FlatComboBox2->currentText();
    if (name == QStringLiteral("附加说明")) return FlatComboBox6->currentText();
    if (name == QStringLiteral("摘要")) return FlatComboBox7->currentText();
    if (name == QStringLiteral("操作员")) return s.CurrentUser;
    return {};
}

void TShouzhi_Add::ToolButton5Click() {
    postLines();
    Report::Document doc = Report::Document::open(Voucher::kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return frxReport1GetValue(n); });
    doc.preview(this);
}

void TShouzhi_Add::ToolButton3Click() {
    postLines();
    Report::Document doc = Report::Document::open(Voucher::kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return frxReport1GetValue(n); });
    Report::PrintOptions o;
    o.askPrinter = Form1().state().opt.OptAskPrinter;
    doc.print(o);
}

void TShouzhi_Add::EXCEL1Click() { ExportGrid(*DBGridEh1, QStringLiteral("收支单") + RzEdit1->text()); }

std::pair<QString, QString> TShouzhi_Add::borrowNumber() {
    showRestored(this);
    return {RzEdit1->text(), dateText(RzDateTimeEdit1->date())};
}

void TShouzhi_Add::closeEvent(QCloseEvent* e) {
    ClearEmptyDan(Db::main(), Voucher::kTable, Voucher::kMarker, user());
    DBGridEh1->saveLayout(QStringLiteral("shouzhidan"));
    QWidget::closeEvent(e);
}
