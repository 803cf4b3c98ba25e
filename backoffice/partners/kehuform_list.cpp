// The partner register's list: the search, loading, moving through it and the list buttons.
#include "backoffice/partners/kehuform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <algorithm>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/kehu_add.h"
#include "backoffice/partners/kehu_edit.h"
#include "backoffice/partners/kehuextend.h"
#include "backoffice/partners/partnerservice.h"
#include "backoffice/partners/partnerui.h"
#include "backoffice/partners/smsform.h"
#include "backoffice/core/syssettings.h"
#include "common/backup.h"
#include "common/partners.h"
#include "common/search/partnersearch.h"
#include "common/utils.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"

namespace {
const QString kSupplier = QStringLiteral("供应商");
}  // namespace

namespace {
// The view forgets hidden columns, widths and order when its list is loaded again; the grid keeps
// the rest by field name.
struct ColumnState {
    // Kept apart from the width so that a hidden column is still hidden after a reload.
    bool visible;
    int width;
    // The place on screen from left to right, which differs from the column index once the user
    // has dragged columns.
    int visual;
};
// Keyed by field name, not by index, because a new result may number its columns differently.
// Should two columns share a name, the later one replaces the earlier entry.
QHash<QString, ColumnState> columnStates(const DataGrid* g) {
    QHash<QString, ColumnState> states;
    for (int c = 0; c < g->columnCount(); ++c)
        states.insert(g->fieldName(c), {g->isColumnVisible(c), g->columnWidth(c), g->visualIndex(c)});
    return states;
}
void restoreColumnStates(DataGrid* g, const QHash<QString, ColumnState>& states) {
    QList<std::pair<int, int>> order;  // visual position, column
    for (int c = 0; c < g->columnCount(); ++c) {
        const auto it = states.constFind(g->fieldName(c));
        // A field that was not there before the load has no saved state and keeps what the load
        // gave it.
        if (it == states.constEnd()) continue;
        g->setColumnVisible(c, it->visible);
        // A saved width of 0 is not put back, so such a column keeps the width it has after
        // loading.
        if (it->width > 0) g->setColumnWidth(c, it->width);
        order.append({it->visual, c});
    }
    // Moving from the leftmost place to the right means each column lands in its final place and
    // later moves only shift what lies to its right. Example: with A, B, C loaded and B, C, A
    // saved, B goes to 0 (B, A, C), C goes to 1 (B, C, A), and A is already at 2.
    std::sort(order.begin(), order.end());
    for (const auto& [visual, column] : order) g->moveColumn(column, visual);
}
}  // namespace

// The one way the list gets filled, for both a new search and a refresh. It ends in one of two
// states: list open with grids enabled and true returned, or table cleared, list closed, grids
// disabled and false returned. listOpen_ is what the other commands rely on to know whether there
// are rows to work with.
bool TKeHuForm::loadList(const QString& sql, const Params& params, bool withBalance) {
    ensureFields();
    const QList<DataGrid*> grids = {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4};
    QList<QHash<QString, ColumnState>> states;
    // All four grids must be read before loadQuery, since the load is what makes them lose these
    // settings.
    for (DataGrid* g : grids) states << columnStates(g);
    try {
        QSqlQuery q = Db::main().exec(sql, params);
        ADOQuery1->loadQuery(q);
        if (withBalance && ADOQuery1->count() > 0) {
            MemTable& t = *ADOQuery1;
            const int codeField = t.fieldIndex(QStringLiteral("客户编号"));
            const int balanceField = t.fieldIndex(QStringLiteral("往来余额"));
            QStringList codes;
            // Codes are collected in table row order, so codes[r] below belongs to row r. This
            // lets the totals be fetched in one call for the whole list instead of one call per
            // partner.
            for (int r = 0; r < t.count(); ++r) codes << t.value(r, codeField).toString();
            const QHash<QString, double> totals = PartnerBalance::customerTotals(Db::main(), codes);
            // One change for the whole column: the grids add their footers once, not per row.
            {
                const QSignalBlocker quiet(t);
                // A code without an entry in the totals gets 0, the default QHash returns for a
                // missing double.
                for (int r = 0; r < t.count(); ++r) t.setValue(r, balanceField, totals.value(codes[r]));
            }
            // Has to come after the blocker's scope has ended, otherwise this signal would be
            // swallowed too and the views would go on showing the old zeros. The count check above
            // guarantees that the last row index is valid.
            emit t.dataChanged(t.index(0, balanceField), t.index(t.count() - 1, balanceField));
        }
    } catch (const DbError& e) {
        // The failure may come after the rows were loaded, during the balance step, so the table
        // is emptied instead of showing balances of 0 as if they were real. The stored query
        // stays, so a refresh can try again.
        ADOQuery1->clear();
        listOpen_ = false;
        setGridsEnabled(false);
        updateCount();
        Msg::error(PartnerUi::dbErrorText(e));
        return false;
    }
    for (int i = 0; i < grids.size(); ++i) restoreColumnStates(grids[i], states[i]);
    listOpen_ = true;
    setGridsEnabled(true);
    for (DataGrid* g : grids) g->refreshFooter();
    updateCount();
    return true;
}

void TKeHuForm::RzBitBtn1Click() {
    const MainState& s = Form1().state();
    const QString kind = RzComboBox6->currentText().trimmed();
    if (!s.hasRight(2) && kind == kSupplier) {
        Msg::info(QStringLiteral("没有2号权限,不能查询供应商类型。"));
        return;
    }
    if (kind == kSupplier) {
        RzPanel4->show();
        RzPanel3->hide();
    }
    PartnerSearch::Query q;
    // Every result gets a balance column filled with 0.0. It reserves the field that loadList
    // looks up and overwrites when balances are wanted.
    q.select = QStringLiteral("*, 0.0 AS 往来余额");
    q.orderBy.clear();
    // An empty type box limits the search to customers. Once a type is entered that limit is
    // lifted and the type condition below decides, so 供应商 can find suppliers.
    q.kind = kind.isEmpty() ? PartnerSearch::Kind::Customers : PartnerSearch::Kind::All;
    const QList<std::pair<QComboBox*, const char*>> like = {
        {RzComboBox2, "客户编号"}, {RzComboBox7, "客户名称"}, {RzComboBox6, "客户类型"}, {RzComboBox3, "客户区域"},
        {RzComboBox1, "助记码"},   {RzComboBox8, "价格类型"}, {RzComboBox9, "联系人"},   {RzComboBox10, "联系方式"},
        {RzComboBox4, "业务员"}};
    // "Contains": a typed % or _ is looked for as itself.
    for (const auto& [box, column] : like) q.contains.append({QString::fromUtf8(column), box->currentText()});
    const QString discount = RzComboBox5->currentText().trimmed();
    if (!discount.isEmpty()) {
        const auto typed = NumberInput::read(discount);
        const double d = typed.value_or(0);
        if (!typed) {
            // The old rows are removed because they would not match the boxes now on screen. The
            // stored query is untouched, so a refresh repeats the last search that was accepted.
            ADOQuery1->clear();
            listOpen_ = false;
            setGridsEnabled(false);
            updateCount();
            Msg::warn(QStringLiteral("默认折扣必须是数字。"));
            return;
        }
        // Rounding both sides to four places lets a discount stored as a floating value match what
        // was typed. With 0.85 typed, a stored 0.85004 rounds to 0.8500 and is found, while
        // 0.85006 rounds to 0.8501 and is not.
        q.where << QStringLiteral("ROUND(会员折扣, 4) = ROUND(:discount, 4)");
        q.params.insert(QStringLiteral("discount"), d);
    }
    Params p;
    // The query, its parameters and the balance choice are stored together before loading. A
    // refresh therefore repeats this search even if the boxes or the check box have been changed
    // since.
    lastSql_ = PartnerSearch::sql(q, &p);
    lastParams_ = p;
    // The balances loadList adds are customer totals, so they are left out when the search is for
    // suppliers.
    lastWithBalance_ = kind != kSupplier && YouxiaoCheck->isChecked();
    loadList(lastSql_, lastParams_, lastWithBalance_);
}

Row TKeHuForm::currentRow() const {
    if (!listOpen_ || ADOQuery1->count() == 0) return {};
    DataGrid* g = currentGrid();
    int r = g->currentRow();
    // With rows present but none selected, the first row stands in, so the buttons still have a
    // partner to act on.
    if (r < 0) r = 0;
    return ADOQuery1->rowMap(g->sourceRow(r));
}

bool TKeHuForm::MoveRow(int step) {
    if (!listOpen_ || ADOQuery1->count() == 0) return false;
    DataGrid* g = currentGrid();
    // No selection counts as row 0. Example with 10 rows: from row 9 a step of 1 gives 10, which
    // is outside 0 to 9, so the selection stays and false is returned.
    const int r = qMax(0, g->currentRow());
    const int next = r + step;
    if (next < 0 || next >= g->rowCount()) return false;
    g->setCurrentRow(next);
    return true;
}

void TKeHuForm::FlatButton10Click() {
    const Row r = currentRow();
    if (r.isEmpty()) return;
    TKehu_EDIT& edit = Kehu_EDIT();
    // The window is filled before it is shown, so it does not appear with another partner's data.
    edit.LoadPartner(r);
    WindowFit::showRestored(&edit);
}

void TKeHuForm::FlatButton11Click() {
    if (!Form1().state().hasRight(28)) {
        Msg::info(QStringLiteral("您没有28权限!"));
        return;
    }
    const Row r = currentRow();
    if (r.isEmpty()) return;
    // Suppliers are settled in a different window, so the call is handed on. FlatButton9Click
    // makes its own check, which means that settling a supplier from this button takes permission
    // 28 and permission 2.
    if (r.value(QStringLiteral("客户类型")).toString() == kSupplier) {
        FlatButton9Click();
        return;
    }
    const QString name = r.value(QStringLiteral("客户名称")).toString();
    PartnerUi::openOrSayMissing(QStringLiteral("TKehuJZ_Form"),
                                {{QStringLiteral("windowTitle"), QStringLiteral("往来客户批量结帐")},
                                 {QStringLiteral("Panel1"), QLatin1Char(' ') + name},
                                 {QStringLiteral("Label15"), r.value(QStringLiteral("客户编号"))},
                                 {QStringLiteral("Label12"), name}});
}

void TKeHuForm::FlatButton9Click() {
    if (!Form1().state().hasRight(2)) {
        Msg::info(QStringLiteral("您没有2权限!"));
        return;
    }
    const Row r = currentRow();
    if (r.isEmpty()) return;
    // Also needed when the button is pressed directly, since the current row can be of any type.
    if (r.value(QStringLiteral("客户类型")).toString() != kSupplier) {
        Msg::info(QStringLiteral("所选往来单位的不是供应商！"));
        return;
    }
    const QString name = r.value(QStringLiteral("客户名称")).toString();
    PartnerUi::openOrSayMissing(QStringLiteral("TGongyingJZ"),
                                {{QStringLiteral("windowTitle"), QStringLiteral("供应商余额明细账")},
                                 {QStringLiteral("Panel1"), QLatin1Char(' ') + name},
                                 {QStringLiteral("Label15"), r.value(QStringLiteral("客户编号"))},
                                 {QStringLiteral("Label12"), name}});
}

void TKeHuForm::FlatButton13Click() {
    // Like every other way into the daily report, it needs permission 25.
    if (!Form1().state().hasRight(25)) {
        Msg::info(QStringLiteral("您没有25权限!"));
        return;
    }
    const Row r = currentRow();
    if (r.isEmpty()) return;
    PartnerUi::openOrSayMissing(QStringLiteral("TSalesDayReport"),
                                {{QStringLiteral("Label3"), r.value(QStringLiteral("客户编号"))},
                                 {QStringLiteral("Label3.HelpKeyword"), r.value(QStringLiteral("客户名称"))}});
}

void TKeHuForm::FlatButton14Click() {
    // An empty menu would open as nothing visible, so the user gets a message instead.
    if (PopupMenu1->isEmpty()) {
        Msg::info(PartnerUi::notAvailableText());
        return;
    }
    // The button's lower left corner in screen coordinates, so the menu drops down right below it.
    PopupMenu1->popup(FlatButton14->mapToGlobal(QPoint(0, FlatButton14->height())));
}

void TKeHuForm::FlatButton4Click() {
    const Row r = currentRow();
    if (r.isEmpty()) return;
    PartnerUi::openOrSayMissing(QStringLiteral("TKehuJF_Form"),
                                {{QStringLiteral("PartnerCode"), r.value(QStringLiteral("客户编号"))},
                                 {QStringLiteral("PartnerName"), r.value(QStringLiteral("客户名称"))}});
}

void TKeHuForm::FlatButton6Click() {
    PartnerUi::showResult(QStringLiteral("往来客户余额"), PartnerBalance::customerSql(false));
}

void TKeHuForm::FlatButton7Click() {
    // The balance is calculated inside the inner query, so filtering on it takes an outer one. A
    // negative balance means the customer owes: -120 is listed, while 0 and 50 are not.
    PartnerUi::showResult(QStringLiteral("往来客户余额"),
                             QStringLiteral("SELECT 客户名称, 客户编号, 余额 AS 总余额 FROM (%1) b WHERE 余额 < 0")
                                 .arg(PartnerBalance::customerSql(false)));
}

void TKeHuForm::FlatButton5Click() {
    PartnerUi::showResult(QStringLiteral("往来客户积分"), PartnerPoints::summarySql());
}

void TKeHuForm::FlatButton8Click() {
    // Counts bills not yet cleared, not amounts. Grouping is by name and code together, so bills
    // carrying one code under two names count as two rows, and customers without open bills do not
    // appear.
    PartnerUi::showResult(QStringLiteral("客户欠款单数排名"),
                             QStringLiteral("SELECT 客户名称, 客户编号, COUNT(*) AS 单数 FROM 销售记录表 WHERE 已清款 = 0 "
                                            "GROUP BY 客户名称, 客户编号 ORDER BY 单数 DESC"));
}

void TKeHuForm::FlatButton2Click() {
    if (!Form1().state().hasRight(2)) {
        Msg::info(QStringLiteral("您没有2权限!"));
        return;
    }
    PartnerUi::showResult(QStringLiteral("往来供应商余额"), PartnerBalance::supplierSql(false));
}

void TKeHuForm::FlatButton3Click() {
    PartnerUi::openOrSayMissing(
        QStringLiteral("TPubDateSearch"),
        {{QStringLiteral("TitleText"), QStringLiteral("客户往来分析")},
         {QStringLiteral("SelectHead"),
          QStringLiteral("SELECT 客户编号, 客户名 AS 客户名称, SUM(实价 * 数量) AS 本次总额, SUM(数量) AS 件数 "
                         "FROM 销售记录明细表 WHERE 有效 <> 0")},
         {QStringLiteral("DateField"), QStringLiteral("短日期")},
         {QStringLiteral("FilterField"), QStringLiteral("发货仓库")},
         {QStringLiteral("SelectTail"), QStringLiteral("GROUP BY 客户编号, 客户名")}});
}

void TKeHuForm::FlatButton12Click() {
    // The supplier figures come from purchases and need permission 2, unlike the customer
    // analysis. The head and tail are split in the same way.
    if (!Form1().state().hasRight(2)) {
        Msg::info(QStringLiteral("您没有2权限!"));
        return;
    }
    PartnerUi::openOrSayMissing(
        QStringLiteral("TPubDateSearch"),
        {{QStringLiteral("TitleText"), QStringLiteral("供应商往来分析")},
         {QStringLiteral("SelectHead"),
          QStringLiteral("SELECT 商号 AS 单位编号, 商名 AS 单位名称, SUM(实价 * 数量) AS 本次总额, SUM(数量) AS 件数 "
                         "FROM 采购明细记录表 WHERE 有效 <> 0")},
         {QStringLiteral("DateField"), QStringLiteral("短日期")},
         {QStringLiteral("FilterField"), QStringLiteral("仓库")},
         {QStringLiteral("SelectTail"), QStringLiteral("GROUP BY 商号, 商名")}});
}

void TKeHuForm::ToolButtonFirstClick() {
    if (rowCount() > 0) currentGrid()->setCurrentRow(0);
}

void TKeHuForm::ToolButtonLastClick() {
    // The last index is taken from the grid, whose row count is the one setCurrentRow goes by.
    if (rowCount() > 0) currentGrid()->setCurrentRow(currentGrid()->rowCount() - 1);
}

void TKeHuForm::ToolButtonRefreshClick() {
    // Empty until a first search has been accepted; there is nothing to repeat before that.
    if (lastSql_.isEmpty()) return;
    loadList(lastSql_, lastParams_, lastWithBalance_);
}

void TKeHuForm::ToolButtonAddClick() {
    if (!Form1().state().hasRight(29)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    TKehu_ADD& add = Kehu_ADD();
    add.ShowFor(QStringLiteral("客户"));
}

void TKeHuForm::ToolButtonDeleteClick() {
    if (!Form1().state().hasRight(30)) {
        Msg::info(QStringLiteral("您没有30权限!"));
        return;
    }
    // Code and name are taken before the question, so the partner removed is the one the question
    // was about.
    const Row r = currentRow();
    if (r.isEmpty()) return;
    const QString code = r.value(QStringLiteral("客户编号")).toString();
    const QString name = r.value(QStringLiteral("客户名称")).toString();
    if (!Msg::yes(QStringLiteral("真的要删除这个客户吗?客户编号:") + code)) return;
    try {
        switch (Partners::remove(Db::main(), code, name, {Form1().state().CurrentUser})) {
        // A partner still used by documents stays, and the list is not reloaded because nothing
        // changed.
        case Partners::Removal::InUse:
            Msg::warn(QStringLiteral("该客户还有单据或往来明细，不能删除。客户编号:") + code);
            return;
        // Already gone and just removed lead to the same end: the partner no longer exists, and
        // the reload drops its row.
        case Partners::Removal::NotFound:
        case Partners::Removal::Removed:
            break;
        }
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("删除完毕，请刷新。"));
    ToolButtonRefreshClick();
}

void TKeHuForm::ToolButtonPrintClick() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("客 户 详 细 资 料");
    if (!currentGrid()->print(o, true)) return;
}

void TKeHuForm::ToolButtonPreviewClick() {
    DataGrid::PrintOptions o;
    // Preview and print use the grid of the current tab, so the paper follows the tab on screen.
    o.title = QStringLiteral("客 户 详 细 资 料");
    currentGrid()->printPreview(o);
}

void TKeHuForm::ToolButtonExportClick() { ExportGrid(*DBGridEh1, QStringLiteral("单位编号：")); }

void TKeHuForm::ToolButtonSearchClick() { SearchPanel->setVisible(!SearchPanel->isVisible()); }

bool TKeHuForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}) {
            // Key presses are compared with the inner view, because that is the object receiving
            // them, not the DataGrid around it.
            if (watched != g->view()) continue;
            if (enter) {
                FlatButton2Click();
                return true;
            }
            if (k->key() == Qt::Key_Delete) {
                // Goes through the button's handler, so the key is held to the same permission and
                // question as a click.
                ToolButtonDeleteClick();
                return true;
            }
        }
        // Enter in a text box starts the search, as if the search button had been pressed. The
        // cast gives null for anything that is not a line edit, and returning true keeps the key
        // from being handled a second time.
        if (enter && qobject_cast<QLineEdit*>(watched)) {
            RzBitBtn1Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
