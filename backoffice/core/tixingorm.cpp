/*
 * Shows the reminder window: a list of reminder kinds on the left and one shared grid with the
 * rows of the kind loaded last. Showing the window runs a loader per kind, and clicking an entry
 * runs that kind's loader again. A loader reads its table through Reminders and hands it to
 * showRows, which refills ADOQuery1 and puts the row count and the red mark on the entry. The
 * stock lists also switch on the button that passes the selected row to the stock window through
 * WindowRegistry.
 */
#include "backoffice/core/tixingorm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QApplication>
#include <QPointer>

#include "backoffice/core/mainform.h"
#include "backoffice/core/options.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/windowlife.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"

namespace {
QPointer<TTiXingorm> g_window;
// The entry's text changes with the count, so the kind is kept apart in kKindRole and the red mark
// in kMarkRole.
constexpr int kKindRole = Qt::UserRole;
constexpr int kMarkRole = Qt::UserRole + 1;

// These captions are also the keys: entry() and ListView1Click compare them with kKindRole.
const QString kLow = QStringLiteral("库存不足商品");
const QString kOver = QStringLiteral("库存过多商品");
const QString kDebt = QStringLiteral("欠款客户提醒");
const QString kStaff = QStringLiteral("最近生日员工");
const QString kCustomer = QStringLiteral("最近生日客户");
const QString kService = QStringLiteral("售后服务提醒");
}  // namespace

TTiXingorm& TiXingorm() { return onceWindow(g_window); }

void destroyTiXingorm() { delete g_window.data(); }

QStringList TTiXingorm::kinds() { return {kLow, kOver, kDebt, kStaff, kCustomer, kService}; }

TTiXingorm::TTiXingorm() {
    setWindowTitle(QStringLiteral("自动提醒"));
    WindowFit::fit(this, 760, 460);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    RzPanel1 = new QLabel(QStringLiteral(" 自动提醒"), this);
    QFont f = RzPanel1->font();
    f.setPointSize(13);
    f.setBold(true);
    RzPanel1->setFont(f);
    RzCheckBox1 = new QCheckBox(QStringLiteral("启动软件时弹出本窗口"), this);
    FlatButton2 = new QPushButton(QStringLiteral("添加到进货单"), this);
    FlatButton1 = new QPushButton(QStringLiteral("导出EXCEL"), this);
    FlatButton3 = new QPushButton(QStringLiteral("关 闭"), this);
    top->addWidget(RzPanel1, 1);
    top->addWidget(RzCheckBox1);
    top->addWidget(FlatButton2);
    top->addWidget(FlatButton1);
    top->addWidget(FlatButton3);
    layout->addLayout(top);

    auto* body = new QHBoxLayout;
    ListView1 = new QListWidget(this);
    ListView1->setFixedWidth(160);
    // Only the first five kinds are listed here; kService, the sixth, is appended by FormShow.
    for (int i = 0; i < 5; ++i) {
        auto* item = new QListWidgetItem(kinds().at(i), ListView1);
        item->setData(kKindRole, kinds().at(i));
        mark(item, false);
    }
    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setModel(ADOQuery1);
    body->addWidget(ListView1);
    body->addWidget(DBGridEh1, 1);
    layout->addLayout(body, 1);
    StatusBar1 = new QLabel(
        QStringLiteral("提示：库存不足提醒是忽略颜色尺码批次的，所以只会显示商品编号的库存而不会细化到某个颜色尺码。"), this);
    layout->addWidget(StatusBar1);
    FlatButton2->setEnabled(false);

    connect(ListView1, &QListWidget::itemClicked, this, &TTiXingorm::ListView1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TTiXingorm::FlatButton2Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TTiXingorm::FlatButton1Click);
    connect(FlatButton3, &QPushButton::clicked, this, &QWidget::close);
    // The clicked signal comes from the user only, so setChecked in FormShow saves nothing.
    connect(RzCheckBox1, &QCheckBox::clicked, this, &TTiXingorm::RzCheckBox1Exit);
}

void TTiXingorm::open() {
    WindowFit::showRestored(this);
}

void TTiXingorm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, such as after minimising; they keep the
    // present rows instead of querying everything again.
    if (!e->spontaneous()) FormShow();
}

void TTiXingorm::FormShow() {
    RzCheckBox1->setChecked(Form1().state().opt.OptShowReminders);
    // Later shows find the entry already there and do not add it twice.
    if (!entry(kService)) {
        auto* item = new QListWidgetItem(kService, ListView1);
        item->setData(kKindRole, kService);
        mark(item, false);
    }
    // The loaders share one grid, so their order counts: low stock comes last and stays visible,
    // matching the first entry selected below. The others leave their counts and marks on their
    // entries. Each reports its own database error, so the next one still runs.
    loadshouhou();
    loadmember();
    loadyuangong();
    loadqiankuan();
    loadkucunbuzu(true);
    loadkucunbuzu(false);
    ListView1->setCurrentRow(0);
}

QListWidgetItem* TTiXingorm::entry(const QString& kind) const {
    for (int i = 0; i < ListView1->count(); ++i)
        if (ListView1->item(i)->data(kKindRole).toString() == kind) return ListView1->item(i);
    return nullptr;
}

bool TTiXingorm::isMarked(const QListWidgetItem* item) const { return item && item->data(kMarkRole).toBool(); }

void TTiXingorm::mark(QListWidgetItem* item, bool marked) {
    item->setData(kMarkRole, marked);
    item->setForeground(marked ? Qt::red : Qt::black);
}

// The grid takes the rows; the kind's entry shows their count, or its bare caption when none.
void TTiXingorm::showRows(const QString& kind, const Reminders::Table& t) {
    ADOQuery1->reset();
    for (const QString& c : t.columns) {
        // A column takes its type from its first non-null value: int, long long and double become
        // Double; other types, and a column of nulls, stay text.
        QMetaType::Type type = QMetaType::QString;
        for (const QVariantList& row : t.rows) {
            // fieldCount() is the index of the column about to be added: with one field present,
            // the second column reads row.at(1). Each row must therefore be as wide as t.columns.
            const QVariant& v = row.at(ADOQuery1->fieldCount());
            if (v.isNull()) continue;
            const int id = v.typeId();
            type = id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong ? QMetaType::Double
                                                                                                 : QMetaType::QString;
            break;
        }
        ADOQuery1->addField(c, type);
    }
    for (const QVariantList& row : t.rows) {
        const int r = ADOQuery1->append();
        for (int i = 0; i < row.size(); ++i) ADOQuery1->setValue(r, i, row.at(i));
    }
    DBGridEh1->resetColumns();
    const MainState& s = Form1().state();
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) {
        // Only the grid's captions follow the main window's wording; FlatButton2Click still finds
        // 品名 and 规格 by field name in ADOQuery1.
        const QString field = DBGridEh1->fieldName(c);
        if (field == QStringLiteral("品名") && !s.NameCaption.isEmpty()) DBGridEh1->setCaption(c, s.NameCaption);
        if (field == QStringLiteral("规格") && !s.SpecCaption.isEmpty()) DBGridEh1->setCaption(c, s.SpecCaption);
        DBGridEh1->setColumnWidth(c, 55);
    }
    if (QListWidgetItem* item = entry(kind)) {
        // Three debtors give 欠款客户提醒[3] in red; no rows give the bare caption in black.
        const bool any = !t.rows.isEmpty();
        item->setText(any ? kind + QStringLiteral("[%1]").arg(t.rows.size()) : kind);
        mark(item, any);
    }
}

void TTiXingorm::loadkucunbuzu(bool over) {
    // The one place that enables the button. It comes before the query, so it holds after a failed
    // read too, and FlatButton2Click tests the grid's table itself.
    FlatButton2->setEnabled(true);
    try {
        // The query runs before showRows is entered, so an error leaves the grid and the entry as
        // they were; the other loaders work alike.
        showRows(over ? kOver : kLow, Reminders::stockAlarms(Db::main(), over));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取库存提醒出错，请确认连接状态。\n") + e.message());
    }
}

void TTiXingorm::loadqiankuan() {
    try {
        showRows(kDebt, Reminders::debtors(Db::main()));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取欠款客户出错，请确认连接状态。\n") + e.message());
    }
}

void TTiXingorm::loadyuangong() {
    try {
        showRows(kStaff, Reminders::staffBirthdays(Db::main(), Clock::today()));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取员工生日出错。\n") + e.message());
    }
}

void TTiXingorm::loadmember() {
    try {
        showRows(kCustomer, Reminders::customerBirthdays(Db::main(), Clock::today()));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取客户生日出错。\n") + e.message());
    }
}

void TTiXingorm::loadshouhou() {
    try {
        showRows(kService, Reminders::afterSales(Db::main(), Clock::today()));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("售后提醒读取错误。\n") + e.message());
    }
}

void TTiXingorm::ListView1Click() {
    // Off for every kind at first; loadkucunbuzu turns it on again for the two stock lists.
    FlatButton2->setEnabled(false);
    QListWidgetItem* item = ListView1->currentItem();
    if (!item) return;
    FlatButton2->setText(QStringLiteral("加入进货单"));
    // The loader sets the mark again when it finds rows. After a failed read the entry stays
    // unmarked with its old text.
    mark(item, false);
    const QString kind = item->data(kKindRole).toString();
    if (kind == kStaff) loadyuangong();
    else if (kind == kService) loadshouhou();
    else if (kind == kCustomer) loadmember();
    else if (kind == kOver) loadkucunbuzu(true);
    else if (kind == kLow) loadkucunbuzu(false);
    else if (kind == kDebt) loadqiankuan();
    ListView1->update();
}

void TTiXingorm::FlatButton2Click() {
    // ADOQuery1 is read by source row, not by the grid's display row, so the row is translated
    // first. Nothing happens without a selected row or when the loaded table has no 仓库 column.
    const int row = DBGridEh1->currentRow() >= 0 ? DBGridEh1->sourceRow(DBGridEh1->currentRow()) : -1;
    if (row < 0 || ADOQuery1->fieldIndex(QStringLiteral("仓库")) < 0) return;
    // The stock query window finds the product and appends it to a new purchase order (which tests
    // permission 1). Args: the boxes it fills, and "call" the command it runs.
    const QVariantMap args{{QStringLiteral("仓库"), ADOQuery1->value(row, QStringLiteral("仓库"))},
                           {QStringLiteral("商品编号"), ADOQuery1->value(row, QStringLiteral("商品编号"))},
                           {QStringLiteral("品名"), ADOQuery1->value(row, QStringLiteral("品名"))},
                           {QStringLiteral("规格"), ADOQuery1->value(row, QStringLiteral("规格"))},
                           {QStringLiteral("call"), QStringLiteral("添加到进货单")}};
    if (!WindowRegistry::open(QStringLiteral("TKuCunForm"), args))
        Msg::info(QStringLiteral("本程序没有安装【库存信息】窗口，不能添加到进货单。"));
}

void TTiXingorm::FlatButton1Click() { ExportGrid(*DBGridEh1, RzPanel1->text()); }

void TTiXingorm::RzCheckBox1Exit() {
    MainState& s = Form1().state();
    // The whole option set is handed over for saving, so the new value goes into the shared state
    // first and the other options pass along as they are.
    s.opt.OptShowReminders = RzCheckBox1->isChecked();
    try {
        Savesysformset(Db::main(), s, s.opt);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("保存设置出错。\n") + e.message());
    }
}

void TTiXingorm::closeEvent(QCloseEvent* e) {
    FlatButton2->setEnabled(false);
    QWidget::closeEvent(e);
}

void TTiXingorm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
