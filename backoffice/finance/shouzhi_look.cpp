#include "backoffice/finance/shouzhi_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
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
#include "backoffice/finance/shouzhi_add.h"
#include "backoffice/finance/voucherlines.h"
#include "backoffice/finance/voucherservice.h"
#include "common/db.h"
#include "common/utils.h"
#include "platform/appdir.h"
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
QPointer<Tshouzhi_Look> g_window;
}

Tshouzhi_Look& shouzhi_Look() { return onceWindow(g_window); }
void destroyshouzhi_Look() { delete g_window.data(); }

Tshouzhi_Look::Tshouzhi_Look() {
    setWindowTitle(QStringLiteral("查看收支单"));
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setReadOnly(true);
    OperatorEdit = new QLineEdit(this);
    OperatorEdit->setReadOnly(true);
    for (QComboBox** b : {&FlatComboBox1, &FlatComboBox2, &FlatComboBox3, &FlatComboBox4, &FlatComboBox5, &FlatComboBox6,
                          &FlatComboBox7, &ComboBox1})
        *b = listBox(this);
    RzCheckBox1 = new QCheckBox(QStringLiteral("直接生效"), this);
    RzCheckBox1->setEnabled(false);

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
    MemTableEh1->setPostHook([](MemTable& t, int row) {
        if (t.value(row, 1).isNull()) t.setValue(row, 1, 0.0);
        if (t.value(row, 2).isNull()) t.setValue(row, 2, 0.0);
    });
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    VoucherLines::setupGrid(*DBGridEh1, *MemTableEh1, QStringLiteral("费用备注"));

    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (Tshouzhi_Look::*slot)()) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(caption));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    ToolButton1 = tool("上  页", &Tshouzhi_Look::ToolButton1Click);
    ToolButton2 = tool("下  页", &Tshouzhi_Look::ToolButton2Click);
    ToolButton6 = tool("编  辑", &Tshouzhi_Look::ToolButton6Click);
    ToolButton8 = tool("添加一行", &Tshouzhi_Look::ToolButton8Click);
    ToolButton9 = tool("删  除", &Tshouzhi_Look::ToolButton9Click);
    ToolButton5 = tool("预览(&V)", &Tshouzhi_Look::ToolButton5Click);
    ToolButton3 = tool("打印(&P)", &Tshouzhi_Look::ToolButton3Click);
    ToolButton10 = tool("转  入", &Tshouzhi_Look::ToolButton10Click);
    bar->addWidget(new QLabel(QStringLiteral("  打印格式："), this));
    bar->addWidget(ComboBox1);

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("导出到EXCEL")), &QAction::triggered, this, &Tshouzhi_Look::EXCEL1Click);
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
    FlatButton2 = new QPushButton(QStringLiteral("保存修改(&S)"), this);
    FlatButton1 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzCheckBox1);
    buttons->addStretch();
    buttons->addWidget(FlatButton2);
    buttons->addWidget(FlatButton1);
    foot->addLayout(buttons, 2, 2, 1, 2);

    auto* v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addLayout(head);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(foot);
    WindowFit::fit(this, 820, 560);
    connect(FlatButton2, &QPushButton::clicked, this, &Tshouzhi_Look::FlatButton2Click);
    connect(FlatButton1, &QPushButton::clicked, this, &Tshouzhi_Look::FlatButton1Click);
    setLocked(true);
}

void Tshouzhi_Look::load(const QVariantMap& row) {
    atEnd_ = 0;
    MemTableEh1->clear();
    RzCheckBox1->setChecked(DbValue::isSet(row.value(QStringLiteral("有效"))));
    RzDateTimeEdit1->setDate(QDate::fromString(row.value(QStringLiteral("日期")).toString().left(10), QStringLiteral("yyyy-MM-dd")));
    RzEdit1->setText(row.value(QStringLiteral("单号")).toString());
    auto set = [](QComboBox* b, const QVariant& v) { b->setEditText(v.toString()); };
    set(FlatComboBox1, row.value(QStringLiteral("收支类别")));
    set(FlatComboBox2, row.value(QStringLiteral("经手人")));
    set(FlatComboBox6, row.value(QStringLiteral("附加说明")));
    set(FlatComboBox7, row.value(QStringLiteral("摘要")));
    set(FlatComboBox3, row.value(QStringLiteral("收支单位")));
    set(FlatComboBox4, row.value(QStringLiteral("使用人")));
    set(FlatComboBox5, row.value(QStringLiteral("仓库")));
    OperatorEdit->setText(row.value(QStringLiteral("操作员")).toString());
    Button1Click();
    try {
        for (const Voucher::Line& l : Voucher::loadLines(Db::main(), RzEdit1->text())) VoucherLines::append(*MemTableEh1, l);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取收支单明细出错。\n") + e.message());
    }
    showRestored(this);
}

void Tshouzhi_Look::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tshouzhi_Look::FormShow() {
    const MainState& s = Form1().state();
    QStringList templates;
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + Voucher::kTemplates + QLatin1Char('/'),
                                       QStringLiteral(".fr3")))
        templates << QFileInfo(f).fileName();
    templates.sort();
    fill(ComboBox1, templates, s.VoucherTemplate.isEmpty() ? Voucher::kDefaultTemplate : s.VoucherTemplate);
    DBGridEh1->setPickList(4, s.accounts.items);
    // The texts loaded stay; only the item lists change.
    auto items = [](QComboBox* b, const QStringList& l) {
        const QString t = b->currentText();
        b->clear();
        b->addItems(l);
        b->setCurrentIndex(-1);
        b->setEditText(t);
    };
    items(FlatComboBox4, s.salesmen.items);
    items(FlatComboBox2, s.salesmen.items);
    DBGridEh1->restoreLayout(QStringLiteral("shouzhidan"));
    items(FlatComboBox1, pickList(QStringLiteral("收支单类别")));
    items(FlatComboBox3, pickList(QStringLiteral("收支单位")));
    // The same lists the entry window offers.
    DBGridEh1->setPickList(0, pickList(QStringLiteral("收支单费用名称")));
    DBGridEh1->setPickList(3, pickList(QStringLiteral("收支单费用备注")));
    items(FlatComboBox7, pickList(QStringLiteral("收支单摘要")));
    items(FlatComboBox6, pickList(QStringLiteral("收支单附加说明")));
}

void Tshouzhi_Look::setLocked(bool locked) {
    DBGridEh1->setReadOnly(locked);
    MemTableEh1->setReadOnly(locked);
    for (QWidget* w : {static_cast<QWidget*>(RzDateTimeEdit1), static_cast<QWidget*>(FlatComboBox1),
                       static_cast<QWidget*>(FlatComboBox2), static_cast<QWidget*>(FlatComboBox3),
                       static_cast<QWidget*>(FlatComboBox4), static_cast<QWidget*>(FlatComboBox6),
                       static_cast<QWidget*>(FlatComboBox7), static_cast<QWidget*>(ToolButton8),
                       static_cast<QWidget*>(ToolButton9)})
        w->setEnabled(!locked);
}

void Tshouzhi_Look::Button1Click() { setLocked(true); }

void Tshouzhi_Look::ToolButton6Click() {
    if (!hasRight(73)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    setLocked(false);
}

void Tshouzhi_Look::ToolButton8Click() {
    const int r = MemTableEh1->append();
    MemTableEh1->post(r);
    DBGridEh1->setCurrentRow(r);
}

void Tshouzhi_Look::ToolButton9Click() {
    const int r = DBGridEh1->currentRow();
    if (r >= 0) MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
}

void Tshouzhi_Look::postLines() {
    if (QWidget* f = QApplication::focusWidget(); f && DBGridEh1->view()->isAncestorOf(f)) f->clearFocus();
    for (int r = 0; r < MemTableEh1->count(); ++r) MemTableEh1->post(r);
}

void Tshouzhi_Look::FlatButton2Click() {
    if (!hasRight(73)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    postLines();
    const QList<Voucher::Line> lines = VoucherLines::read(*MemTableEh1);
    Voucher::Header h;
    h.number = RzEdit1->text();
    h.date = dateText(RzDateTimeEdit1->date());
    h.category = FlatComboBox1->currentText();
    h.handler = FlatComboBox2->currentText();
    h.counterparty = FlatComboBox3->currentText();
    h.user = FlatComboBox4->currentText();
    h.note = FlatComboBox6->currentText();
    h.summary = FlatComboBox7->currentText();
    h.valid = RzCheckBox1->isChecked();
    Voucher::Check c = Voucher::checkHeader(h, lines);
    Voucher::Totals t;
    if (c == Voucher::Check::Ok) c = Voucher::checkLines(lines, true, &t);
    if (c != Voucher::Check::Ok) {
        Msg::info(Voucher::text(c));
        return;
    }
    if (Msg::ask(Voucher::question(t), QStringLiteral("提示"), Msg::Buttons::YesNo, Msg::Icon::Question) != Msg::Answer::Yes)
        return;
    try {
        Voucher::resave(Db::main(), h, lines, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，本收支单没有改变。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完成!"));
    ToolButton2Click();
    Form1().RefreshSummary();
}

void Tshouzhi_Look::FlatButton1Click() {
    MemTableEh1->clear();
    close();
}

void Tshouzhi_Look::step(int by) {
    if (!moveList || !listRow) return;
    if (atEnd_ == by) return;  // already stayed on that end once
    const bool moved = moveList(by);
    load(listRow());
    atEnd_ = moved ? 0 : by;
}

void Tshouzhi_Look::ToolButton1Click() { step(-1); }
void Tshouzhi_Look::ToolButton2Click() { step(1); }

void Tshouzhi_Look::ToolButton10Click() {
    if (MemTableEh1->isEmpty()) return;
    TShouzhi_Add& a = Shouzhi_Add();
    showRestored(&a);
    a.FlatComboBox1->setEditText(FlatComboBox1->currentText());
    a.FlatComboBox2->setEditText(FlatComboBox2->currentText());
    a.FlatComboBox4->setEditText(FlatComboBox4->currentText());
    a.FlatComboBox3->setEditText(FlatComboBox3->currentText());
    a.FlatComboBox5->setEditText(FlatComboBox5->currentText());
    a.FlatComboBox6->setEditText(FlatComboBox6->currentText());
    a.FlatComboBox7->setEditText(FlatComboBox7->currentText());
    for (const Voucher::Line& l : VoucherLines::read(*MemTableEh1)) VoucherLines::append(*a.MemTableEh1, l);
}

QVariant Tshouzhi_Look::frxReport1GetValue(const QString& name) const {
    const MainState& s = Form1().state();
    if (name == QStringLiteral("公司名称")) return s.CompanyName;
    if (name == QStringLiteral("单号")) return RzEdit1->text();
    if (name == QStringLiteral("日期")) return RzDateTimeEdit1->text();
    if (name == QStringLiteral("收入总额")) return VoucherLines::footerText(*DBGridEh1, "inmoney");
    if (name == QStringLiteral("支出总额")) return VoucherLines::footerText(*DBGridEh1, "outmoney");
    if (name == QStringLiteral("收支类别")) return FlatComboBox1->currentText();
    if (name == QStringLiteral("收支单位")) return FlatComboBox3->currentText();
    if (name == QStringLiteral("使用人")) return FlatComboBox4->currentText();
    if (name == QStringLiteral("附加说明")) return FlatComboBox6->currentText();
    if (name == QStringLiteral("摘要")) return FlatComboBox7->currentText();
    if (name == QStringLiteral("操作员")) return s.CurrentUser;
    return {};
}

void Tshouzhi_Look::ToolButton5Click() {
    postLines();
    Report::Document doc = Report::Document::open(Voucher::kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return frxReport1GetValue(n); });
    doc.preview(this);
}

void Tshouzhi_Look::ToolButton3Click() {
    Report::Document doc = Report::Document::open(Voucher::kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return frxReport1GetValue(n); });
    Report::PrintOptions o;
    o.askPrinter = Form1().state().opt.OptAskPrinter;
    doc.print(o);
}

void Tshouzhi_Look::EXCEL1Click() { ExportGrid(*DBGridEh1, QStringLiteral("收支单") + RzEdit1->text()); }

void Tshouzhi_Look::closeEvent(QCloseEvent* e) {
    DBGridEh1->saveLayout(QStringLiteral("shouzhidan"));
    QWidget::closeEvent(e);
}
