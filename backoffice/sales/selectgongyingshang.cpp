/*
 * Lists the partners that a search returns and hands the chosen one to the caller's box. Showing
 * the window runs load with an empty text. load rebuilds the row store, and SelectClick reads the
 * chosen row from that store. Kind has to be set before the window is shown, because both the
 * title and the search depend on it.
 */
#include "backoffice/sales/selectgongyingshang.h"

#include <QComboBox>

#include "common/db.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/windowlife.h"

namespace {
QPointer<TSelectGongYingShang> g_window;
// The grid's columns as the supplier list named them, read from the register's own columns.
const QStringList kColumns = {"商号", "商名", "区域", "联系人", "公司地址"};
// The aliases must match kColumns: load reads each result by those names, and one that differs
// would leave its column blank.
const QString kSelect = QStringLiteral("客户编号 AS 商号, 客户名称 AS 商名, 客户区域 AS 区域, 联系人, 客户地址 AS 公司地址");
const QStringList kSearched = {"客户编号", "客户名称", "客户区域", "联系人", "客户地址"};
}  // namespace

TSelectGongYingShang& SelectGongYingShang() { return onceWindow(g_window); }

TSelectGongYingShang::TSelectGongYingShang()
    : PickWindow(QStringLiteral("请选择一个供应商"), kColumns, QStringLiteral("取消"), 640, 420), DBGridEh1(grid_) {}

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
        // A failed search leaves found empty, so the list ends up empty instead of keeping the
        // earlier rows.
        Msg::error(e.message());
    }
    for (const QVariantMap& r : found) {
        const int i = rows_->append();
        for (const QString& c : kColumns) rows_->setValue(i, c, r.value(c).toString());
    }
    loaded();
}

void TSelectGongYingShang::FormShow() {
    setWindowTitle(Kind == PartnerSearch::Kind::Suppliers ? QStringLiteral("请选择一个供应商")
                                                           : QStringLiteral("请选择一个往来单位"));
    load(QString());
}

void TSelectGongYingShang::SelectClick() {
    const int shown = DBGridEh1->currentRow();
    if (rows_->count() == 0 || shown < 0) return;
    // The grid's position is translated to the store's row before any value is read.
    const int r = DBGridEh1->sourceRow(shown);
    if (TargetEdit) {
        TargetEdit->setCurrentText(rows_->value(r, QStringLiteral("商名")).toString());
        TargetEdit->setToolTip(rows_->value(r, QStringLiteral("商号")).toString());
    }
    finish();
}
