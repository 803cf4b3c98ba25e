#include "backoffice/sales/selectgongyingshang.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "common/db.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TSelectGongYingShang> g_window;
// The grid's columns as the supplier list named them, read from the register's own columns.
const QStringList kColumns = {"商号", "商名", "区域", "联系人", "公司地址"};
const QString kSelect = QStringLiteral("客户编号 AS 商号, 客户名称 AS 商名, 客户区域 AS 区域, 联系人, 客户地址 AS 公司地址");
const QStringList kSearched = {"客户编号", "客户名称", "客户区域", "联系人", "客户地址"};
}  // namespace

TSelectGongYingShang& SelectGongYingShang() { return onceWindow(g_window); }

TSelectGongYingShang::TSelectGongYingShang() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("请选择一个供应商"));
    FlatComboBox4 = new QComboBox(this);
    FlatComboBox4->setEditable(true);
    FlatButton7 = new QPushButton(QStringLiteral("查询"), this);
    FlatButton1 = new QPushButton(QStringLiteral("选  择"), this);
    FlatButton2 = new QPushButton(QStringLiteral("取消"), this);
    rows_ = new MemTable(this);
    for (const QString& c : kColumns) rows_->addField(c, QMetaType::QString);
    rows_->setReadOnly(true);
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // names take the spare width
    DBGridEh1->setModel(rows_);
    DBGridEh1->setReadOnly(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("模糊查询："), this));
    top->addWidget(FlatComboBox4, 1);
    top->addWidget(FlatButton7);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(FlatButton1);
    bottom->addWidget(FlatButton2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(bottom);
    WindowFit::fit(this, 640, 420);

    connect(FlatComboBox4->lineEdit(), &QLineEdit::returnPressed, this, [this] { FlatButton7Click(); });
    connect(FlatButton7, &QPushButton::clicked, this, [this] { FlatButton7Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { SelectClick(); });
    connect(FlatButton2, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] { SelectClick(); });
}

void TSelectGongYingShang::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
    FlatComboBox4->setFocus();
}

void TSelectGongYingShang::load(const QString& text) {
    rows_->clear();
    PartnerSearch::Query q;
    q.kind = Kind;
    q.select = kSelect;
    q.text = text;
    q.in = kSearched;
    QList<QVariantMap> found;
    try {
        found = PartnerSearch::rows(Db::main(), q);
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
    for (const QVariantMap& r : found) {
        const int i = rows_->append();
        for (const QString& c : kColumns) rows_->setValue(i, c, r.value(c).toString());
    }
    if (rows_->count() > 0) DBGridEh1->setCurrentRow(0);
}

void TSelectGongYingShang::FormShow() {
    setWindowTitle(Kind == PartnerSearch::Kind::Suppliers ? QStringLiteral("请选择一个供应商")
                                                           : QStringLiteral("请选择一个往来单位"));
    load(QString());
}

void TSelectGongYingShang::FlatButton7Click() {
    load(FlatComboBox4->currentText().trimmed());
    DBGridEh1->view()->setFocus();
}

int TSelectGongYingShang::rowCount() const { return rows_->count(); }

void TSelectGongYingShang::SelectClick() {
    const int shown = DBGridEh1->currentRow();
    if (rows_->count() == 0 || shown < 0) return;
    const int r = DBGridEh1->sourceRow(shown);
    if (TargetEdit) {
        TargetEdit->setCurrentText(rows_->value(r, QStringLiteral("商名")).toString());
        TargetEdit->setToolTip(rows_->value(r, QStringLiteral("商号")).toString());
    }
    if (ReturnForm) WindowFit::showRestored(ReturnForm.data());
    close();
}
