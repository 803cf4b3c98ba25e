/*
 * Reads the edit window's sales and after-sales lists, runs the period queries for sales and
 * returns, and handles the password panel and the after-sales records. Lists load on first entry
 * to their tab, and a flag set after a successful read prevents reading them again. Work on the
 * partner goes by LoadedCode, not by the code box, which may hold an unsaved change; single
 * after-sales records go by their id. Adding, deleting or cancelling reminders ends in
 * LoadAfterSales, so the grid shows what the database holds. Where a handler catches a DbError, it
 * shows the message and stops.
 */
#include "backoffice/partners/kehu_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/kehuform.h"
#include "backoffice/partners/partnerservice.h"
#include "backoffice/partners/partnerui.h"
#include "common/partners.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"

// The edit window's lists and tabs: its drop-downs, the sales and the after-sales pages.

namespace {
// Year first with leading zeros makes text order equal date order, which the BETWEEN comparisons
// below depend on.
const QString kDate = QStringLiteral("yyyy-MM-dd");
}  // namespace

void TKehu_EDIT::reloadLists() {
    // Reads both lists whatever the flags say, since the page in front gets no tab change when
    // another partner is loaded.
    LoadSalesLists();
    LoadAfterSales();
}

void TKehu_EDIT::tabChanged(int tab) {
    // The numbers are page positions fixed by the addTab order in the constructor. A failed read
    // leaves the flag unset, so entering the tab again tries once more.
    if (tab == 2 && !salesLoaded_) LoadSalesLists();
    if (tab == 4 && !afterSalesLoaded_) LoadAfterSales();
}

void TKehu_EDIT::LoadSalesLists() {
    try {
        QSqlQuery fav = Partners::favourites(Db::main(), LoadedCode);
        FavouriteQuery->loadQuery(fav);
        QSqlQuery recent = Partners::recentLines(Db::main(), LoadedCode);
        RecentQuery->loadQuery(recent);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    // Columns are found by their names in the query, so captions and footers are set after each
    // load rather than once in the constructor.
    DBGridEh1->setCaption(DBGridEh1->columnIndex("短日期"), QStringLiteral("日期"));
    DBGridEh1->setFooter(DBGridEh1->columnIndex("数量"), DataGrid::Footer::Sum);
    DBGridEh2->setFooter(DBGridEh2->columnIndex("数量"), DataGrid::Footer::Sum);
    salesLoaded_ = true;
}

void TKehu_EDIT::FlatButton7Click() {
    const MainState& s = Form1().state();
    Form1().AddLog(QStringLiteral("查看客户销售明细，客户编号：") + LoadedCode);
    // Cutting the stored date to ten characters drops a time part. A line of "2000-01-31 18:20"
    // then still falls in a period ending on 2000-01-31; uncut, it would sort after that end and
    // be missed.
    const QString where = QStringLiteral(" FROM 销售记录明细表 WHERE 有效 <> 0 AND 客户编号 = :code "
                                         "AND substr(短日期, 1, 10) BETWEEN :from AND :to ");
    // The summary box wins: lines of 3 and 2 of one product become a single row with 总数 5.
    // Otherwise the 35th character of the rights string, index 34, decides whether cost and profit
    // are added, and its length is tested first so the index is valid. With price 12, cost 9 and
    // quantity 5 the columns show 60, 45 and 15.
    QString sql;
    if (RzCheckBox1->isChecked())
        sql = QStringLiteral("SELECT 商品编号, 品名, 规格, 单位, SUM(数量) AS 总数") + where +
              QStringLiteral("GROUP BY 商品编号, 品名, 规格, 单位");
    else if (s.UserRights.size() >= 35 && s.UserRights.at(34) == QLatin1Char('1'))
        sql = QStringLiteral("SELECT 单号, 短日期, 商品编号, 品名, 规格, 单位, 备注 AS 备注行, 实价, 数量, "
                             "SUM(实价 * 数量) AS 小计, SUM(进价 * 数量) AS 当时进价, SUM((实价 - 进价) * 数量) AS 当时利润") +
              where + QStringLiteral("GROUP BY 单号, 短日期, 商品编号, 品名, 规格, 单位, 备注, 实价, 数量");
    else
        sql = QStringLiteral("SELECT 单号, 短日期, 商品编号, 品名, 规格, 单位, 备注 AS 备注行, 实价, 数量, "
                             "SUM(实价 * 数量) AS 小计") +
              where + QStringLiteral("GROUP BY 单号, 短日期, 商品编号, 品名, 规格, 单位, 备注, 实价, 数量");
    // Code and dates go in as named values, so a quote in a code needs no escaping.
    PartnerUi::showResult(QStringLiteral("客户销售明细查询"), sql,
                             {{"code", LoadedCode},
                              {"from", RzDateTimeEdit2->date().toString(kDate)},
                              {"to", RzDateTimeEdit3->date().toString(kDate)}});
}

void TKehu_EDIT::FlatButton8Click() {
    Form1().AddLog(QStringLiteral("查看客户退货明细，客户编号：") + LoadedCode);
    // The two views select differently. With the box checked, each line of negative quantity
    // counts; otherwise a document counts only when its quantities sum below zero. A document with
    // +3 and -1 sums to 2, so it is left out, though its -1 line appears in the first view.
    // COALESCE turns a missing discount into 0; a null would make the whole total null.
    QString sql;
    if (RzCheckBox2->isChecked())
        sql = QStringLiteral("SELECT 单号, 短日期, 商品编号, 品名, 规格, 单位, 实价, 数量, SUM(实价 * 数量) AS 小计 "
                             "FROM 销售记录明细表 WHERE 客户编号 = :code AND 数量 < 0 "
                             "AND substr(短日期, 1, 10) BETWEEN :from AND :to "
                             "GROUP BY 单号, 短日期, 商品编号, 品名, 规格, 单位, 实价, 数量");
    else
        // The return documents of the customer, their totals taken from their lines.
        sql = QStringLiteral("SELECT h.客户名称 AS 单位, h.单号 AS 销售单号, h.日期, SUM(d.数量) AS 件数, "
                             "ROUND(SUM(d.实价 * d.数量) - COALESCE(h.优惠金额, 0), 4) AS 本次总额, h.业务员 "
                             "FROM 销售记录表 h JOIN 销售记录明细表 d ON d.单号 = h.单号 "
                             "WHERE h.客户编号 = :code AND substr(h.日期, 1, 10) BETWEEN :from AND :to "
                             "GROUP BY h.编号, h.客户名称, h.单号, h.日期, h.优惠金额, h.业务员 HAVING SUM(d.数量) < 0");
    PartnerUi::showResult(QStringLiteral("客户退货明细查询"), sql,
                             {{"code", LoadedCode},
                              {"from", RzDateTimeEdit4->date().toString(kDate)},
                              {"to", RzDateTimeEdit5->date().toString(kDate)}});
}

void TKehu_EDIT::FlatButton11Click() {
    // Hiding the panel doesn't empty its boxes, so passwords typed earlier are cleared before it
    // is shown again.
    for (QLineEdit* e : {FlatEdit13, Edit2, FlatEdit14}) e->clear();
    RzPanel2->show();
}

void TKehu_EDIT::FlatButton13Click() { RzPanel2->hide(); }

void TKehu_EDIT::FlatButton12Click() {
    const MainState& s = Form1().state();
    if (!s.hasRight(30)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    // FlatEdit13 holds the old password, Edit2 and FlatEdit14 the new one twice. A partner without
    // a stored digest has no old password to compare, so the first test is skipped for it.
    if (!StoredPasswordDigest.isEmpty() && !Partners::passwordMatches(StoredPasswordDigest, FlatEdit13->text())) {
        Msg::warn(QStringLiteral("原密码不对！，请重新输入。"));
        return;
    }
    if (Edit2->text() != FlatEdit14->text()) {
        Msg::warn(QStringLiteral("两个新密码不一样！，请重新输入。"));
        return;
    }
    if (!Msg::yes(QStringLiteral("确定更改客户密码吗:") + FlatEdit6->text())) return;
    try {
        // The partner as loaded: a code typed into the box but not saved names another partner.
        Partners::setPassword(Db::main(), LoadedCode, FlatEdit6->text(), Edit2->text(), {s.CurrentUser});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("修改成功。"));
    RzPanel2->hide();
    // StoredPasswordDigest still holds the value from load time. Closing ends work with it, and
    // the next LoadPartner brings the new one.
    close();
}

void TKehu_EDIT::FlatButton14Click() {
    const MainState& s = Form1().state();
    if (!s.hasRight(30)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    if (!Msg::yes(QStringLiteral("确认将[") + FlatEdit6->text() + QStringLiteral("]的密码重置为默认密码吗?"))) return;
    try {
        Partners::resetPassword(Db::main(), LoadedCode, FlatEdit6->text(), {s.CurrentUser});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("操作完毕!"));
}

void TKehu_EDIT::LoadAfterSales() {
    try {
        QSqlQuery q = Partners::afterSales(Db::main(), LoadedCode);
        AfterSalesQuery->loadQuery(q);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    // These columns are hidden, not left out of the query: selectedAfterSale reads 编号 from the
    // table to know which record to act on.
    for (const char* hidden : {"编号", "客户名称", "客户编号", "时间"})
        DBGridEh3->setColumnVisible(DBGridEh3->columnIndex(hidden), false);
    DBGridEh3->setCaption(DBGridEh3->columnIndex("提前提醒"), QStringLiteral("提前几天提醒"));
    afterSalesLoaded_ = true;
}

qint64 TKehu_EDIT::selectedAfterSale(QString* content) const {
    const int r = DBGridEh3->currentRow();
    // No current row or an empty table gives -1, which the callers take as nothing to do.
    if (r < 0 || AfterSalesQuery->count() == 0) return -1;
    // A grid row need not be the table row of the same number, so it is mapped first. Without
    // this, delete or cancel could hit a different record from the one marked.
    const int source = DBGridEh3->sourceRow(r);
    if (content) *content = AfterSalesQuery->value(source, QStringLiteral("服务内容")).toString();
    return AfterSalesQuery->value(source, QStringLiteral("编号")).toLongLong();
}

void TKehu_EDIT::FlatButton15Click() {
    const MainState& s = Form1().state();
    RzPanel4->show();
    // addItems appends, so without clear() each opening of the panel would add the same choices
    // again.
    FlatComboBox13->clear();
    FlatComboBox13->addItems(s.salesmen.items);
    FlatComboBox13->setEditText(s.CurrentUser);
    FlatComboBox10->clear();
    FlatComboBox10->addItems(PartnerUi::pickList(QStringLiteral("服务内容")));
    FlatComboBox11->clear();
    FlatComboBox11->addItems(PartnerUi::pickList(QStringLiteral("服务结果")));
}

void TKehu_EDIT::FlatButton16Click() {
    // Blank days become 0 before the check, so leaving the box empty isn't refused as no number.
    if (FlatEdit15->text().trimmed().isEmpty()) FlatEdit15->setText(QStringLiteral("0"));
    Partners::AfterSale a;
    a.date = cxDateEdit1->date().toString(kDate);
    a.content = FlatComboBox10->currentText();
    a.result = FlatComboBox11->currentText();
    a.number = FlatEdit17->text();
    a.salesman = FlatComboBox13->currentText();
    a.remindDays = FlatEdit15->text();
    Partners::AfterSaleCheck c;
    try {
        c = Partners::addAfterSale(Db::main(), a, LoadedCode, FlatEdit6->text(), {Form1().state().CurrentUser});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    // Both refusals leave the panel open with its entries, so only the wrong box needs correcting.
    if (c == Partners::AfterSaleCheck::NoContent) {
        Msg::warn(QStringLiteral("服务内容不能为空白"));
        return;
    }
    if (c == Partners::AfterSaleCheck::DaysNotNumber) {
        Msg::warn(QStringLiteral("提前几天提醒只能填写0到99的整数。"));
        return;
    }
    Msg::info(QStringLiteral("添加保存完毕。"));
    // Reuses the cancel step, which hides the panel and reads the list again, so the new record
    // appears.
    FlatButton17Click();
}

void TKehu_EDIT::FlatButton17Click() {
    RzPanel4->hide();
    LoadAfterSales();
}

void TKehu_EDIT::FlatButton18Click() {
    const MainState& s = Form1().state();
    if (!s.hasRight(30)) {
        Msg::info(QStringLiteral("您没有30权限!"));
        return;
    }
    QString content;
    // The content is fetched along with the id so that the question names the record about to be
    // deleted.
    const qint64 id = selectedAfterSale(&content);
    if (id < 0) return;
    if (!Msg::yes(QStringLiteral("真的要删除这条记录?服务内容：") + content)) return;
    try {
        Partners::removeAfterSale(Db::main(), id, FlatEdit6->text(), {s.CurrentUser});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("删除完毕。"));
    LoadAfterSales();
}

void TKehu_EDIT::FlatButton19Click() {
    if (!Msg::yes(QStringLiteral("确定要把所选客户的全部提醒改为不提醒吗?"))) return;
    try {
        // Goes by partner and covers all of its reminders; FlatButton20Click passes one record's
        // id instead.
        Partners::cancelReminders(Db::main(), LoadedCode);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("操作完毕。"));
    LoadAfterSales();
}

void TKehu_EDIT::FlatButton20Click() {
    const qint64 id = selectedAfterSale();
    if (id < 0) return;
    if (!Msg::yes(QStringLiteral("取消所选提醒?"))) return;
    try {
        Partners::cancelReminder(Db::main(), id);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("所选操作完毕。"));
    // The grid shows a copy read earlier, so the cancelled reminder would still be seen there
    // without a new read.
    LoadAfterSales();
}

void TKehu_EDIT::FlatButton21Click() { ExportGrid(*DBGridEh3, QStringLiteral("售后记录明细")); }
