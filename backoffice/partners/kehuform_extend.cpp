// The partner register's extension menu: batch changes over the listed partners.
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

// ---- The extension menu ----

namespace {
// The hourglass while a command runs.
struct Busy {
    // Each command holds this as a local inside its try block. Leaving the block, normally or by
    // an exception, restores the cursor before the catch handler or the closing message runs, so
    // message boxes appear without the hourglass. Qt stacks override cursors, so each set needs
    // exactly one restore.
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
    // A copied guard would restore the cursor twice for a single override.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

const QString kDone = QStringLiteral("操作完毕,请稍候3-5秒再刷新。");

// Reduces full list rows to the code and name pairs that KehuExtend works on. Order and duplicates
// are kept, and an empty input gives an empty list.
QList<KehuExtend::Partner> partnersOf(const QList<Row>& rows) {
    QList<KehuExtend::Partner> out;
    for (const Row& r : rows)
        out.push_back({r.value(QStringLiteral("客户编号")).toString(), r.value(QStringLiteral("客户名称")).toString()});
    return out;
}
}  // namespace

void TKeHuForm::buildExtensionMenu() {
    // Label and handler stand together, so the position in this list is both the menu order and
    // the index used by the separator set below. Inserting or moving an entry means renumbering
    // that set.
    const QList<std::pair<const char*, void (TKeHuForm::*)()>> items = {
        {"批量新增往来单位", &TKeHuForm::BatchAddClick},
        {"列表客户使用会员折扣", &TKeHuForm::ListDiscountClick},
        {"列表生成助记码", &TKeHuForm::ListMnemonicClick},
        {"列表改为零售价", &TKeHuForm::ListRetailPriceClick},
        {"列表改为会员价", &TKeHuForm::ListMemberPriceClick},
        {"列表改为批发价", &TKeHuForm::ListWholesalePriceClick},
        {"列表客户余额全部清零", &TKeHuForm::ListZeroBalanceClick},
        {"列表客户积分全部清零", &TKeHuForm::ListZeroPointsClick},
        {"全部客户期初余额清零", &TKeHuForm::ClearOpeningBalanceClick},
        {"全部客户期初积分清零", &TKeHuForm::ClearOpeningPointsClick},
        {"复制列表客户邮件地址", &TKeHuForm::CopyEmailsClick},
        {"复制列表客户手机号码", &TKeHuForm::CopyMobilesClick},
        {"列表客户群发短信", &TKeHuForm::ListSmsClick},
        {"同步客户名称和编号的销售记录", &TKeHuForm::RepairCustomerCodesClick},
        {"同步供应商名称和编号的进货记录", &TKeHuForm::RepairSupplierCodesClick},
        {"群发短信管理", &TKeHuForm::SmsManagerClick},
    };
    // Separators between the groups: settings, zeroing, copies and SMS, repairs, SMS window.
    const QSet<int> separatorAfter = {0, 5, 9, 12, 14};
    // Example: index 5 is 列表改为批发价, the last of the settings, so a line follows it and indexes 6 to
    // 9, the four zeroing commands, form the next group. The labels are plain char literals, hence
    // the conversion from UTF-8.
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(items[i].first));
        connect(a, &QAction::triggered, this, items[i].second);
        if (separatorAfter.contains(i)) PopupMenu1->addSeparator();
    }
    PopupMenu1->addAction(QStringLiteral("取消"));  // only closes the menu
}

// Walks the rows of the grid on the current tab, not the table, because the two can differ in
// order. sourceRow turns a grid position into the table row that rowMap needs; passing r directly
// could pick another partner.
QList<Row> TKeHuForm::listedRows() const {
    QList<Row> out;
    if (!listOpen_) return out;
    const DataGrid* g = currentGrid();
    for (int r = 0; r < g->rowCount(); ++r) out << ADOQuery1->rowMap(g->sourceRow(r));
    return out;
}

// Gives one entry per listed row, blanks included, so positions still match listedRows().
QStringList TKeHuForm::listedValues(const QString& column) const {
    QStringList out;
    for (const Row& r : listedRows()) out << r.value(column).toString();
    return out;
}

// Must be called after the user has confirmed and before the first write; a caller has to stop
// when it returns false. The message on success offers no way back, since its result is not used
// and true follows regardless, so the choice to cancel belongs in the question asked before.
bool TKeHuForm::backupFirst() {
    QString why;
    if (!Backup::Bakdata(Db::main(), SysSettings::folderPath(Form1().state().BackupFolder), false, Backup::kAutoName,
                         &why)) {
        // Without a copy to go back to nothing is changed.
        Msg::error(QStringLiteral("备份数据库失败，操作已取消，数据没有改变。\n") + why);
        return false;
    }
    Msg::info(QStringLiteral("已备份到自动备份,确定后开始操作。"));
    return true;
}

// Does not reload the list: the rows keep the values they were loaded with until the user
// refreshes, which is what the closing texts ask for. The row count check keeps an empty list from
// being given a current row.
void TKeHuForm::listDone(const QString& text) {
    if (rowCount() > 0) currentGrid()->setCurrentRow(0);
    Msg::info(text);
}

// Asks for permission 29, the same one ToolButtonAddClick demands for adding a single partner.
void TKeHuForm::BatchAddClick() {
    if (!Form1().state().hasRight(29)) {
        Msg::info(QStringLiteral("您没有29号权限!"));
        return;
    }
    PartnerUi::openOrSayMissing(QStringLiteral("TKehu_EXCEL_Form"), {});
}

void TKeHuForm::ListDiscountClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("是否把列表中显示客户的会员折扣改为默认会员折扣?"))) return;
    // The setting is text and may not be a number. The fallback 0 is never written, because the
    // missing value is caught just below; without that check a mistyped setting would give every
    // listed partner a discount of 0.
    const auto setting = NumberInput::read(Form1().state().MemberDiscount);
    const double discount = setting.value_or(0);
    if (!setting) {
        Msg::warn(QStringLiteral("默认会员折扣不是数字，请先在系统设置中改正。"));
        return;
    }
    try {
        Busy busy;
        KehuExtend::setDiscount(Db::main(), partnersOf(listedRows()), discount, Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ListMnemonicClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("确认把列表中客户生成助记码吗？操作过程中，请不要点击滚动列表。"))) return;
    try {
        Busy busy;
        // The listed partners are collected into a separate list before the work starts, so
        // repainting the grid between steps does not change which partners are processed. The
        // callback only reports progress, for example 进度：3/120 after the third of 120.
        KehuExtend::makeMnemonics(Db::main(), partnersOf(listedRows()), Form1().state().CurrentUser,
                                  [this](int done, int total) {
                                      StatusPanel2->setText(QStringLiteral("进度：%1/%2").arg(done).arg(total));
                                      // Repaint only: a click now could act on the list being changed.
                                      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                  });
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(QStringLiteral("操作完毕,请稍后刷新。"));
}

void TKeHuForm::ListRetailPriceClick() {
    if (!listOpen_) return;
    // The caption in the main form's state is both the wording of the question and the value
    // passed as the new price type, so the user confirms exactly the text that is handed over.
    const QString price = Form1().state().RetailPriceCaption;
    if (!Msg::okCancel(QStringLiteral("确定把列表客户的价格类型改为") + price + QStringLiteral("吗?"))) return;
    try {
        Busy busy;
        KehuExtend::setPriceType(Db::main(), partnersOf(listedRows()), price,
                                 QStringLiteral("列表客户的价格类型改为") + price, Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ListMemberPriceClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("确定把列表客户的价格类型改为会员价吗?"))) return;
    try {
        Busy busy;
        // The price type passed on is the caption from the main form's state, which need not read
        // 会员价; the literal after it is only the accompanying text.
        KehuExtend::setPriceType(Db::main(), partnersOf(listedRows()), Form1().state().MemberPriceCaption,
                                 QStringLiteral("列表客户的价格类型改为会员价"), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ListWholesalePriceClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("确定把列表客户的价格类型改为批发价吗?"))) return;
    try {
        Busy busy;
        // Works like the member price command: the value comes from the caption in the state and
        // the literal only describes the change.
        KehuExtend::setPriceType(Db::main(), partnersOf(listedRows()), Form1().state().WholesalePriceCaption,
                                 QStringLiteral("列表客户的价格类型改为批发价"), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ListZeroBalanceClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("是否把列表中显示客户余额全部清零?"))) return;
    // The order matters: question first, then the backup, then the change. Cancelling costs no
    // backup, and a failed backup ends the command before any balance is touched.
    if (!backupFirst()) return;
    const MainState& s = Form1().state();
    try {
        Busy busy;
        // The partners are read from the grid only now, so what counts is the list as it stands
        // after the question and the backup. Both the user and the department go along with the
        // change.
        KehuExtend::zeroBalances(Db::main(), partnersOf(listedRows()), {s.CurrentUser, s.UserDepartment});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ListZeroPointsClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("是否把列表中显示客户积分清零?"))) return;
    // Same sequence as for the balances: nothing is zeroed unless the copy was made.
    if (!backupFirst()) return;
    const MainState& s = Form1().state();
    try {
        Busy busy;
        KehuExtend::zeroPoints(Db::main(), partnersOf(listedRows()), {s.CurrentUser, s.UserDepartment});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ClearOpeningBalanceClick() {
    // No check for an open list here: the command covers all customers, whatever the search shows
    // or even if none was run.
    if (!Msg::okCancel(QStringLiteral("确定把全部客户期初余额清零?"))) return;
    if (!backupFirst()) return;
    try {
        Busy busy;
        KehuExtend::clearOpeningBalances(Db::main(), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    // Unlike the list commands this one reloads by itself, outside the try block because loadList
    // reports its own database errors. Before the first search there is no stored query and the
    // call does nothing.
    ToolButtonRefreshClick();
    Msg::info(kDone);
}

void TKeHuForm::ClearOpeningPointsClick() {
    if (!Msg::okCancel(QStringLiteral("确定把全部客户期初积分清零?"))) return;
    // The opening points are cleared for all customers, not just the listed ones, so the backup
    // comes first here too.
    if (!backupFirst()) return;
    try {
        Busy busy;
        KehuExtend::clearOpeningPoints(Db::main(), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    ToolButtonRefreshClick();
    Msg::info(kDone);
}

void TKeHuForm::CopyEmailsClick() {
    // Takes the addresses of all listed rows in grid order, not only the current row, and replaces
    // whatever the clipboard held.
    QGuiApplication::clipboard()->setText(KehuExtend::joinFilled(listedValues(QStringLiteral("客户邮箱")), QStringLiteral("; ")));
    Msg::info(QStringLiteral("已经复制列表邮箱到剪贴板，可以粘贴啦。"));
}

void TKeHuForm::CopyMobilesClick() {
    QGuiApplication::clipboard()->setText(KehuExtend::joinFilled(listedValues(QStringLiteral("联系方式")), QStringLiteral("; ")));
    Msg::info(QStringLiteral("已经复制列表手机到剪贴板，可以粘贴啦。"));
}

// Hands over the contact column of the whole list; with a closed list that is an empty list.
void TKeHuForm::ListSmsClick() { smsToListedPartners(listedValues(QStringLiteral("联系方式"))); }

void TKeHuForm::RepairCustomerCodesClick() {
    // Works on one partner, the current row, although it sits among the list commands. With no row
    // selected currentRow() falls back to the first one; only a closed or empty list ends the
    // command here.
    const Row r = currentRow();
    if (r.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确定要同步客户名称和编号的销售记录?可解决客户积分或者余额无法更改问题。"))) return;
    try {
        Busy busy;
        // The braces make a list of exactly one row, so first() always has an element to return.
        KehuExtend::repairCustomerCodes(Db::main(), partnersOf({r}).first(), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    ToolButtonRefreshClick();
    Msg::info(kDone);
}

void TKeHuForm::RepairSupplierCodesClick() {
    const Row r = currentRow();
    if (r.isEmpty()) return;
    // The question names the partner because the command acts on the current row alone, and the
    // user may not have noticed which row that is.
    if (!Msg::okCancel(QStringLiteral("确定要同步供应商名称和编号的进货记录?根据供应商名称：") +
                       r.value(QStringLiteral("客户名称")).toString()))
        return;
    try {
        Busy busy;
        KehuExtend::repairSupplierCodes(Db::main(), partnersOf({r}).first(), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    ToolButtonRefreshClick();
    Msg::info(kDone);
}

void TKeHuForm::SmsManagerClick() { openSmsManager(); }
