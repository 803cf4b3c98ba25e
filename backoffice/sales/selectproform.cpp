#include "backoffice/sales/selectproform.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/search/productsearch.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TSelectProForm> g_window;
const QStringList kColumns = {"商品类别", "商品编号", "品名", "规格", "单位", "单价", "品牌", "备注"};
}  // namespace

TSelectProForm& SelectProForm() { return onceWindow(g_window); }

TSelectProForm::TSelectProForm() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("请选择一种商品来进行查询"));
    FlatComboBox4 = new QComboBox(this);
    FlatComboBox4->setEditable(true);
    FlatButton7 = new QPushButton(QStringLiteral("查询"), this);
    FlatButton1 = new QPushButton(QStringLiteral("选  择"), this);
    FlatButton2 = new QPushButton(QStringLiteral("关  闭"), this);
    rows_ = new MemTable(this);
    for (const QString& c : kColumns) rows_->addField(c, QMetaType::QString);
    rows_->setReadOnly(true);
    DBGrideh1 = new DataGrid(this);
    GridFit::follow(*DBGrideh1);  // names take the spare width
    DBGrideh1->setModel(rows_);
    DBGrideh1->setReadOnly(true);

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
    v->addWidget(DBGrideh1, 1);
    v->addLayout(bottom);
    WindowFit::fit(this, 760, 480);

    connect(FlatComboBox4->lineEdit(), &QLineEdit::returnPressed, this, [this] { FlatButton7Click(); });
    connect(FlatButton7, &QPushButton::clicked, this, [this] { FlatButton7Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { SelectClick(); });
    connect(FlatButton2, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrideh1->view(), &QAbstractItemView::doubleClicked, this, [this] { SelectClick(); });
    DBGrideh1->view()->installEventFilter(this);
}

void TSelectProForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
    FlatComboBox4->setFocus();
}

bool TSelectProForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrideh1->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SelectClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSelectProForm::load(const QString& text) {
    ProductSearch::Table t;
    try {
        t = ProductSearch::products(Db::main(), {text, false, {}, true});
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
    rows_->clear();
    QList<int> at;
    for (const QString& c : kColumns) at << int(t.columns.indexOf(c));
    for (const QVariantList& r : t.rows) {
        const int i = rows_->append();
        for (int c = 0; c < kColumns.size(); ++c)
            if (at[c] >= 0) rows_->setValue(i, c, r.at(at[c]).toString());
    }
    if (rows_->count() > 0) DBGrideh1->setCurrentRow(0);
}

void TSelectProForm::FormShow() {
    // Every product: every value contains the empty text.
    load(QString());
    const MainState& s = Form1().state();
    const auto caption = [this](const char* field, const QString& text) {
        if (!text.isEmpty()) DBGrideh1->setCaption(DBGrideh1->columnIndex(QString::fromUtf8(field)), text);
    };
    caption("单价", s.RetailPriceCaption);
    caption("品名", s.NameCaption);
    caption("规格", s.SpecCaption);
    caption("备注", s.RemarkCaption);
}

void TSelectProForm::FlatButton7Click() {
    load(FlatComboBox4->currentText().trimmed());
    DBGrideh1->view()->setFocus();
}

int TSelectProForm::rowCount() const { return rows_->count(); }

void TSelectProForm::SelectClick() {
    const int shown = DBGrideh1->currentRow();
    const int r = shown < 0 ? -1 : DBGrideh1->sourceRow(shown);
    const auto value = [&](const char* f) {
        return r < 0 ? QString() : rows_->value(r, QString::fromUtf8(f)).toString();
    };
    if (TargetEdit) {
        // 商品表 keeps no barcode: the name mode's help keyword stays empty.
        const bool byName = PickMode == kPickByName;
        TargetEdit->setCurrentText(byName ? value("品名") : value("商品编号"));
        TargetEdit->setToolTip(byName ? value("商品编号") : value("品名"));
        if (byName) TargetEdit->setProperty("HelpKeyword", QString());
    }
    if (ReturnForm) WindowFit::showRestored(ReturnForm.data());
    close();
}
