/*
 * Lets the user pick a product and writes its code or name into the caller's box, with the other
 * of the two as the tooltip. load copies the search result into the row store column by column,
 * and SelectClick reads the chosen row back from there. PickMode and TargetEdit have to be set
 * before a choice is made.
 */
#include "backoffice/sales/selectproform.h"

#include <QComboBox>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/search/productsearch.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/windowlife.h"

namespace {
QPointer<TSelectProForm> g_window;
const QStringList kColumns = {"商品类别", "商品编号", "品名", "规格", "单位", "单价", "品牌", "备注"};
}  // namespace

TSelectProForm& SelectProForm() { return onceWindow(g_window); }

TSelectProForm::TSelectProForm()
    : PickWindow(QStringLiteral("请选择一种商品来进行查询"), kColumns, QStringLiteral("关  闭"), 760, 480),
      DBGrideh1(grid_) {
    chooseOnEnter();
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
    // Positions of the grid's columns in the search result, looked up once per load. A column the
    // result lacks gets -1 and its cells stay unset.
    for (const QString& c : kColumns) at << int(t.columns.indexOf(c));
    for (const QVariantList& r : t.rows) {
        const int i = rows_->append();
        for (int c = 0; c < kColumns.size(); ++c)
            if (at[c] >= 0) rows_->setValue(i, c, r.at(at[c]).toString());
    }
    loaded();
}

void TSelectProForm::FormShow() {
    // Every product: every value contains the empty text.
    load(QString());
    const MainState& s = Form1().state();
    // An empty configured caption leaves the column's present title alone.
    const auto caption = [this](const char* field, const QString& text) {
        if (!text.isEmpty()) DBGrideh1->setCaption(DBGrideh1->columnIndex(QString::fromUtf8(field)), text);
    };
    caption("单价", s.RetailPriceCaption);
    caption("品名", s.NameCaption);
    caption("规格", s.SpecCaption);
    caption("备注", s.RemarkCaption);
}

void TSelectProForm::SelectClick() {
    const int shown = DBGrideh1->currentRow();
    // With no current row r is -1 and value gives empty texts, so the box receives an empty text
    // and the window still finishes.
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
    finish();
}
