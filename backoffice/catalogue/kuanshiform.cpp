/*
 * Shows the rows of 款式表 in a grid and lets the user edit them in place. The grid works on a
 * MemTable, and posting a row there fires a hook that writes it to the database, so adding and
 * saving both reach the table by way of post. Deleting goes straight to RowStore. Each time the
 * program shows the window the table is read again and the column settings are rebuilt. Grid rows
 * must be translated to source rows before the MemTable is touched.
 */
#include "backoffice/catalogue/kuanshiform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "backoffice/catalogue/catalogue.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "backoffice/catalogue/rowstore.h"
#include "common/listvalues.h"
#include "common/db.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace CatalogueWin;

namespace {
// A QPointer turns null when the window is destroyed, so no dangling pointer is left here and
// destroyKuanshiForm may be called when there is no window.
QPointer<TKuanshiForm> g_form;
// The fields that are stored and that a new row copies. The key 编号 is left out on purpose: it is
// passed to RowStore separately, and a copied row must not carry the key of the row it came from.
const QStringList kFields = {QStringLiteral("款式"), QStringLiteral("颜色"), QStringLiteral("尺码"), QStringLiteral("条码"),
                             QStringLiteral("批次")};
}  // namespace

TKuanshiForm& KuanshiForm() { return onceWindow(g_form); }

void destroyKuanshiForm() { delete g_form.data(); }

TKuanshiForm::TKuanshiForm() {
    setWindowTitle(QStringLiteral("款式设定 用于自动添加颜色尺码"));
    WindowFit::keepInside(this);
    FlatButton3 = new QPushButton(QStringLiteral("添加一行"), this);
    FlatButton1 = new QPushButton(QStringLiteral("保存"), this);
    FlatButton89 = new QPushButton(QStringLiteral("刷新"), this);
    FlatButton2 = new QPushButton(QStringLiteral("删除"), this);
    FlatButton6 = new QPushButton(QStringLiteral("关  闭"), this);
    ADOQuery1 = new MemTable(this);
    // This hook is what makes an edit permanent. Without it post would change only the rows in
    // memory.
    ADOQuery1->setPostHook([this](MemTable&, int row) { postRow(row); });
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setModel(ADOQuery1);
    DBGridEh1->setReadOnly(false);
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral(" 款式设定"), this));
    title->addStretch();
    for (QPushButton* b : {FlatButton3, FlatButton1, FlatButton89, FlatButton2, FlatButton6}) title->addWidget(b);
    auto* status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("提示：这里自动按款式名称的拼音字母排序。"), this), 1);
    status->addWidget(new QLabel(QStringLiteral("添加款式后，重启软件才有效。"), this));
    auto* v = new QVBoxLayout(this);
    v->addLayout(title);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(status);
    setFixedSize(560, 420);
    connect(FlatButton3, &QPushButton::clicked, this, &TKuanshiForm::FlatButton3Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TKuanshiForm::FlatButton1Click);
    connect(FlatButton89, &QPushButton::clicked, this, &TKuanshiForm::FlatButton89Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TKuanshiForm::FlatButton2Click);
    connect(FlatButton6, &QPushButton::clicked, this, &QWidget::close);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. They are skipped so that the table is not read again in the middle of an edit.
void TKuanshiForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

// Runs inside MemTable's post, so the DbError is handled here and does not travel back through the
// grid and Qt's event handling, which must not be left by an exception.
void TKuanshiForm::postRow(int row) {
    try {
        RowStore::store(Db::main(), *ADOQuery1, row, QStringLiteral("款式表"), QStringLiteral("编号"), kFields);
    } catch (const DbError& e) {
        dbFailed(e, QStringLiteral("保存款式失败。"));
    }
}

void TKuanshiForm::FormShow() {
    AddLog(QStringLiteral("进入款式设定"));
    FlatButton89Click();
}

// The rows are loaded first because the columns are rebuilt from them, and every index below is
// looked up after that. 编号 is hidden but stays loaded, since storing and deleting find the row by
// it. Captions change only the headings: lookups go on using the field names, and an empty setting
// keeps the default heading.
void TKuanshiForm::FlatButton89Click() {
    const Db& db = Db::main();
    const MainState& s = state();
    try {
        QSqlQuery q = db.exec(Catalogue::styleTableSql());
        ADOQuery1->loadQuery(q);
        DBGridEh1->resetColumns();
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("编号")), false);
        auto list = [&](const char* kind) {
            return ListValues::texts(db, QString::fromUtf8(kind));
        };
        const int colour = DBGridEh1->columnIndex(QStringLiteral("颜色")), size = DBGridEh1->columnIndex(QStringLiteral("尺码")),
                  barcode = DBGridEh1->columnIndex(QStringLiteral("条码"));
        DBGridEh1->setPickList(colour, list("颜色"));
        DBGridEh1->setPickList(size, list("尺码"));
        if (!s.ColourCaption.isEmpty()) DBGridEh1->setCaption(colour, s.ColourCaption);
        if (!s.SizeCaption.isEmpty()) DBGridEh1->setCaption(size, s.SizeCaption);
        if (!s.BarcodeCaption.isEmpty()) DBGridEh1->setCaption(barcode, s.BarcodeCaption);
        DBGridEh1->setFooter(size, DataGrid::Footer::Text, QStringLiteral("合计"));
    } catch (const DbError& e) {
        dbFailed(e, QStringLiteral("读取款式失败。"));
    }
}

// Adds a row that starts as a copy of the current one, so a variant such as the same 款式 in another
// 尺码 needs one change. The values are taken before append, while the current row is still the
// template.
void TKuanshiForm::FlatButton3Click() {
    DBGridEh1->setFocus();
    const int shown = DBGridEh1->currentRow();
    QVariantMap copy;
    if (shown >= 0) {
        // The grid may show rows in another order than the table holds them, so the shown position
        // is translated first.
        const int src = DBGridEh1->sourceRow(shown);
        for (const QString& f : kFields) copy.insert(f, ADOQuery1->value(src, f));
    }
    const int r = ADOQuery1->append();
    for (const QString& f : kFields) ADOQuery1->setValue(r, f, copy.value(f));
    if (shown >= 0) ADOQuery1->post(r);  // an empty list starts an empty row, stored once typed in
    DBGridEh1->setCurrentRow(r);
}

// Posts the current row, and the post hook does the storing. With no current row there is nothing
// to do.
void TKuanshiForm::FlatButton1Click() {
    const int shown = DBGridEh1->currentRow();
    if (shown >= 0) ADOQuery1->post(DBGridEh1->sourceRow(shown));
}

void TKuanshiForm::FlatButton2Click() {
    const int shown = DBGridEh1->currentRow();
    if (shown < 0) return;
    try {
        RowStore::remove(Db::main(), *ADOQuery1, DBGridEh1->sourceRow(shown), QStringLiteral("款式表"), QStringLiteral("编号"));
    } catch (const DbError& e) {
        dbFailed(e);
    }
}
