// 库存信息's commands on the selected row and on the whole stock: the product's archive, adding
// it to a purchase order, its ledger, and the stock edits that back the file up first.
#include "backoffice/catalogue/kucunform.h"
#include "backoffice/catalogue/kucunform_p.h"

#include <QCheckBox>
#include <QDir>

#include "backoffice/catalogue/warehouse.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "common/db.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"

using namespace KuCunFormShared;

// The product window is opened by its registered name rather than through a class, so a false
// return from WindowRegistry::open is the one sign that it didn't open, and the user is told so.
void TKuCunForm::ViewProductClick() {
    if (!hasRow()) return;
    if (!state().hasRight(10)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    // The product window of the archive, on this product alone (no previous / next).
    if (!WindowRegistry::open(QStringLiteral("TJiaGeForm"),
                              {{QStringLiteral("OpenedProductCode"), current(QStringLiteral("商品编号"))}}))
        Msg::info(kNotAvailable);
}

// Turns the selected stock row into one purchase line and hands it to the purchase window. The
// merged state is tested before the row, so its message appears even when the grid is empty.
void TKuCunForm::N2Click() {
    if (ChongdieCheck->isChecked()) {
        Msg::info(QStringLiteral("重叠状态下不能添加到进货单。"));
        return;
    }
    if (!hasRow()) return;  // nothing to add: no empty line either
    if (!state().hasRight(1)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const auto v = [this](const char* f) { return current(QString::fromUtf8(f)); };
    // The keys are the purchase line's field names, the values come from the stock row's columns.
    // Quantity starts at 1, and jinjia and shijia both take 进价: a row with 进价 12.5 gives a line
    // with 12.5 in each. The product's own 备注 goes to SPbeizhu, leaving the line's remarks empty.
    const QVariantMap line{
        {QStringLiteral("商品编号"), v("商品编号")}, {QStringLiteral("pinming"), v("品名")},
        {QStringLiteral("guige"), v("规格")},        {QStringLiteral("tiaoma"), v("条码")},
        {QStringLiteral("danwei"), v("单位")},       {QStringLiteral("shuliang"), 1},
        {QStringLiteral("jinjia"), v("进价")},       {QStringLiteral("shijia"), v("进价")},
        {QStringLiteral("danjia"), v("单价")},       {QStringLiteral("pifajia"), v("批发价")},
        {QStringLiteral("gybianhao"), QStringLiteral("0")}, {QStringLiteral("leibie"), v("商品类别")},
        {QStringLiteral("zjma"), v("助记码")},       {QStringLiteral("pinpai"), v("品牌")},
        {QStringLiteral("SPbeizhu"), v("备注")},     {QStringLiteral("beizhu"), QString()},
        {QStringLiteral("beizhu2"), QString()},      {QStringLiteral("huiyuanjia"), v("会员价")},
        {QStringLiteral("yanse"), v("颜色")},        {QStringLiteral("chima"), v("尺码")},
        {QStringLiteral("fzdanwei"), v("辅助单位")}, {QStringLiteral("fzxishu"), v("单位系数")},
        {QStringLiteral("pici"), v("批次")}};
    // The warehouse travels beside the lines, not inside them, and the single line is still
    // wrapped in a list.
    if (!WindowRegistry::open(QStringLiteral("TJinHuoDan"),
                              {{QStringLiteral("仓库"), v("仓库")}, {QStringLiteral("lines"), QVariantList{line}}}))
        Msg::info(kNotAvailable);
}

// Identifies the stock by warehouse, product code, colour, size, barcode and batch taken from the
// selected row, then shows the movements behind it.
void TKuCunForm::FlatButton5Click() {
    if (!hasRow()) return;
    if (ChongdieCheck->isChecked()) {
        Msg::info(QStringLiteral("重叠状态下不能查看商品明细账。"));
        return;
    }
    Form1().AddLog(QStringLiteral("查看所选商品的进销存明细"));
    StockQuery::LedgerKey k;
    k.warehouse = current(QStringLiteral("仓库")).toString();
    k.code = current(QStringLiteral("商品编号")).toString();
    k.yanse = current(QStringLiteral("颜色")).toString();
    k.chima = current(QStringLiteral("尺码")).toString();
    k.tiaoma = current(QStringLiteral("条码")).toString();
    k.pici = current(QStringLiteral("批次")).toString();
    // With the lines' costs shown, the ledger is the part of the stock carried at this row's cost.
    k.withCost = state().opt.OptBatchCost;
    // The grid's row number has to be translated by sourceRow before it can index the result.
    if (k.withCost) k.cost = Result_->value(DBGridEh1->sourceRow(DBGridEh1->currentRow()), QStringLiteral("进价"));
    // The SQL text and its parameters are built apart but must agree, so both take withCost and
    // the code from the same key.
    ShowSQLTable().ShowQuery(QStringLiteral("所选商品的进销存明细"), StockQuery::ledgerSql(k.withCost, k.code),
                             StockQuery::ledgerParams(k));
}

// Gate for the bulk stock edits: callers go on only when it returns true, which needs a finished
// backup. The closing message offers no way to cancel, so the user's consent has to be asked
// before this call.
bool TKuCunForm::backupFirst() {
    QString folder = state().BackupFolder;
    // With the program in /shop, an empty setting gives /shop/data/, the setting bak gives
    // /shop/bak, and an absolute path is used unchanged.
    if (folder.isEmpty()) folder = appDir() + QStringLiteral("/data/");
    else if (QDir::isRelativePath(folder)) folder = appDir() + QLatin1Char('/') + folder;
    QString error;
    if (!Warehouse::autoBackup(Db::main(), folder, &error)) {
        Msg::error(error + QStringLiteral("\n没有备份，操作已取消。"));
        return false;
    }
    Msg::info(QStringLiteral("已备份到自动备份,确定后开始操作。"));
    return true;
}

// Works on the whole stock, so unlike the row commands it needs no selected row. The target is the
// current user's own department setting.
void TKuCunForm::FlatButton6Click() {
    if (!state().hasRight(11)) {
        Msg::info(QStringLiteral("您没有11权限!"));
        return;
    }
    const QString target = state().UserDepartment;
    // A name made only of spaces counts as no default warehouse.
    if (target.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("没有默认仓库，请先在[系统设置]->[人员管理]里面设置。"));
        return;
    }
    if (!Msg::yes(QStringLiteral("确定要把所有库存仓库都改为默认仓库吗,默认仓库：") + target)) return;
    if (!backupFirst()) return;
    try {
        // A database error returns before the log entry and the success message, so both stand
        // only for a completed move.
        Warehouse::moveAllStock(Db::main(), target);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    Form1().AddLog(QStringLiteral("全部库存统一到默认仓库：") + target);
    Msg::info(QStringLiteral("操作完毕，请刷新。"));
    // The rows in the grid still carry the old warehouse names until the query runs again.
    runQuery();
}

void TKuCunForm::UnifyBarcodeClick() {
    if (!hasRow()) return;
    if (!state().hasRight(11)) {
        Msg::info(QStringLiteral("您没有11权限!"));
        return;
    }
    // The per-product rows carry no barcode: unifying would blank every barcode of the product.
    if (ChongdieCheck->isChecked()) {
        Msg::info(QStringLiteral("重叠状态下不能统一条码。"));
        return;
    }
    // Code and barcode are read once, before the dialogs, so what the user confirms is exactly
    // what is written later, whatever happens to the grid meanwhile.
    const QString code = current(QStringLiteral("商品编号")).toString();
    const QString barcode = current(QStringLiteral("条码")).toString();
    if (!Msg::yes(QStringLiteral("重要操作，确定要把所选商品的条码统一改为此记录的条码吗？\n商品编号：") + code +
                  QStringLiteral(",条码：条码") + barcode))
        return;
    if (!backupFirst()) return;
    try {
        StockQuery::unifyBarcode(Db::main(), code, barcode);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    Form1().AddLog(QStringLiteral("所选商品的条码统一改为此记录的条码"));
    Msg::info(QStringLiteral("操作完毕！"));
    runQuery();
}

// Needs only the product code, so it also works on merged rows, where unifying the barcode is
// refused.
void TKuCunForm::BlankVariantClick() {
    if (!hasRow()) return;
    if (!state().hasRight(11)) {
        Msg::info(QStringLiteral("您没有11权限!"));
        return;
    }
    const QString code = current(QStringLiteral("商品编号")).toString();
    if (!Msg::yes(QStringLiteral("确定要所选商品的颜色/尺码/批次/条码改为空白？所有该商品的销售进货等记录的颜色尺码批次都会改为空白。\n"
                                 "商品编号：") +
                  code))
        return;
    // Asked for after the confirmation, so answering no costs no backup.
    if (!backupFirst()) return;
    try {
        StockQuery::blankVariantTexts(Db::main(), code);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    Form1().AddLog(QStringLiteral("所选商品的颜色尺码批次条码改为空白"));
    Msg::info(QStringLiteral("操作完毕！"));
    runQuery();
}

void TKuCunForm::DeleteProductClick() {
    if (!hasRow()) return;
    if (!state().hasRight(11)) {
        Msg::info(QStringLiteral("您没有11权限!"));
        return;
    }
    const QString code = current(QStringLiteral("商品编号")).toString();
    if (!Msg::yes(QStringLiteral("真的要删除这种商品吗,商品编号：") + code)) return;
    try {
        // The delete has two outcomes, told apart by the return value: the product itself was
        // removed, or repeated archive records of the same code were. Each has its own log text
        // and message, and both end in a new query.
        if (StockQuery::deleteProduct(Db::main(), code) == StockQuery::Deleted::Product) {
            Form1().AddLog(QStringLiteral("删除商品档案 商品编号：") + code);
            Msg::info(QStringLiteral("已删除，请刷新。"));
        } else {
            Form1().AddLog(QStringLiteral("删除重复的商品档案 商品编号：") + code);
            Msg::info(QStringLiteral("已删除全部重复的商品编号，请刷新。"));
        }
    } catch (const DbError& e) {
        // After a failure the grid keeps its present rows, as the query isn't run again.
        showDbError(e);
        return;
    }
    runQuery();
}
