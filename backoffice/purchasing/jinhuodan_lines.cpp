/*
 * Brings lines into the purchase order, changes them and keeps the total. Lines arrive through the
 * picker, the barcode box, a text file or a paste; handlers that change a line by code set its
 * values and post the row, which runs checkLine, and those touching quantity or cost end in
 * recalcTotal. lastQty_ runs parallel to the rows of MemTableEh1, so removing a row has to remove
 * its entry too. qtyPending_ makes the next Enter in the barcode box a quantity instead of a
 * barcode, and pasting_ tells checkLine that the rows come from a paste.
 */
#include "backoffice/purchasing/jinhuodan.h"
#include "backoffice/purchasing/jinhuodan_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/purchasing/jinhuo_selectproduct.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/checkedcell.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"


using namespace JinHuoDanParts;

// ---- Lines ---------------------------------------------------------------------------------------

void TJinHuoDan::checkLine(MemTable& t, int row) {
    // The line table takes quantities from -99999 to 99999999; another keeps the line's last one.
    const QVariant q = t.value(row, QStringLiteral("shuliang"));
    // An empty quantity passes. With 12 as the last one posted, typing 100000000 warns and puts 12
    // back; a line without an earlier quantity becomes empty. This comes first, so the calculation
    // below does not see the refused number.
    if (!q.isNull() && (q.toDouble() < Purchase::kMinQuantity || q.toDouble() > Purchase::kMaxQuantity)) {
        // With 15 digits 100000000 is shown as typed; the default precision of 6 would turn it
        // into 1e+08.
        Msg::warn(Purchase::cellRefusal({}, QStringLiteral("shuliang"), {}, QString::number(q.toDouble(), 'g', 15)));
        t.setValue(row, QStringLiteral("shuliang"), row < lastQty_.size() ? lastQty_.at(row) : QVariant());
    }
    const MainState& s = Form1().state();
    Purchase::LineCheckContext ctx;
    ctx.priceFormula = s.opt.OptPurchasePriceFormula;
    ctx.retailFormula = s.RetailPriceFormula;
    ctx.wholesaleFormula = s.WholesalePriceFormula;
    ctx.memberFormula = s.MemberPriceFormula;
    ctx.mayReadCost = s.hasRight(3);
    ctx.pasting = pasting_;
    // The cast relies on this hook being installed on a PurchaseLines table alone, as the
    // constructor does. Installed on another kind of MemTable, it would read a member that is not
    // there.
    ctx.auxTyped = static_cast<PurchaseLines&>(t).editedField == QLatin1String("fzshuliang");
    ctx.supplierCode = FlatComboBox3;
    try {
        Purchase::checkLine(Db::main(), t, row, ctx);
    } catch (const DbError&) {
        // the last cost is a hint; the line stands without it
    }
    while (lastQty_.size() <= row) lastQty_ << QVariant();
    // Taken after the check, which gets the table and may change the line, so the value kept is
    // the settled one. The loop above pads for rows not seen before: row 4 with two entries adds
    // three empty ones.
    lastQty_[row] = t.value(row, QStringLiteral("shuliang"));
}

void TJinHuoDan::linesChanged() { recalcTotal(); }

// Fills the drop-downs from the current line: colours by product, sizes by product and colour.
void TJinHuoDan::loadVariantLists() {
    const int r = DBGridEh1->currentRow();
    QStringList colours, sizes;
    if (r >= 0) {
        const int row = DBGridEh1->sourceRow(r);
        const QString code = MemTableEh1->value(row, QStringLiteral("商品编号")).toString();
        const QString colour = MemTableEh1->value(row, QStringLiteral("yanse")).toString();
        // A failed query costs only the suggestions. If the colours were read and the sizes fail,
        // the colours are still offered.
        try {
            colours = Purchase::variantColours(Db::main(), code);
            sizes = Purchase::variantSizes(Db::main(), code, colour);
        } catch (const DbError&) {
        }
    }
    // Both lists are set even without a current line, so the choices of the previous line do not
    // linger. Where nothing was found the grid gets a list with one empty entry, not an empty
    // list.
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("yanse")), colours.isEmpty() ? QStringList{QString()} : colours);
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("chima")), sizes.isEmpty() ? QStringList{QString()} : sizes);
}

// Gross 350 with a discount of 50 gives 300. The freight box takes no part in this, and lines with
// negative quantities can bring the result below zero.
double TJinHuoDan::total() const { return DbValue::money(gross_ - boxValue(RzNumericEdit2)); }

void TJinHuoDan::recalcTotal() {
    // From the lines themselves: hidden subtotals still count.
    gross_ = Purchase::grossSum(*MemTableEh1, Form1().state().opt.OptFourDecimals);
    // total() reads gross_, so the sum has to be stored before this line.
    RzNumericEdit1->setText(amount(total()));
    DBGridEh1->refreshFooter();
}

// Runs at every keystroke, so half-typed input is normal: for an empty box, a lone ￥ or a negative
// number the shown total stays as it was.
void TJinHuoDan::DiscountChanged() {
    const QString t = RzNumericEdit2->text().trimmed();
    if (t.isEmpty() || t == QStringLiteral("￥") || boxValue(RzNumericEdit2) < 0) return;
    RzNumericEdit1->setText(amount(total()));
    // A positive paid amount is replaced by the whole new total: at gross 200, a discount of 20
    // sets it to 180. A paid amount of 0 stays 0, so an unpaid order does not become a paid one.
    if (boxValue(DBNumberEditEh1) > 0) DBNumberEditEh1->setText(amount(total()));
}

void TJinHuoDan::PaidLeft() {
    Panel7->hide();
    // On a return the money flows back, so the paid amount takes the sign of the total: with a
    // total of -80, a typed 80 becomes -80. Zero or an amount already negative is kept.
    if (total() < 0 && boxValue(DBNumberEditEh1) > 0) DBNumberEditEh1->setText(amount(-boxValue(DBNumberEditEh1)));
}

void TJinHuoDan::PaidDblClick() { DBNumberEditEh1->setText(amount(total())); }

void TJinHuoDan::ToolButton9Click() {
    // The picker is one shared window, so its mode is set before each showing; otherwise one left
    // by an earlier use would still apply.
    Jinhuo_SelectProduct().mode = Purchase::AddMode::Plain;
    Jinhuo_SelectProduct().ShowFor(this, MemTableEh1);
}

void TJinHuoDan::ToolButton8Click() {
    const int r = DBGridEh1->currentRow();
    if (r < 0 || MemTableEh1->isEmpty()) return;
    const int row = DBGridEh1->sourceRow(r);
    MemTableEh1->removeAt(row);
    // Keeps the remembered quantities in step with the rows: removing row 1 from 5, 7, 9 leaves 5,
    // 9. Without it the rows below would fall back to a neighbour's quantity in checkLine.
    if (row < lastQty_.size()) lastQty_.removeAt(row);
    recalcTotal();
}

void TJinHuoDan::ToolButton10Click() {
    const int r = DBGridEh1->currentRow();
    if (r >= 0) {
        const int row = DBGridEh1->sourceRow(r);
        // The quantity becomes -1 whatever it was, so a line of 12 is not turned into -12; a
        // larger return is typed afterwards.
        MemTableEh1->setValue(row, QStringLiteral("shuliang"), -1.0);
        MemTableEh1->post(row);
        recalcTotal();
    }
    RzButtonEdit2->setFocus();
}

void TJinHuoDan::ToolButton6Click() {
    const MainState& s = Form1().state();
    if (s.warehouses.items.isEmpty()) {
        Msg::info(QStringLiteral("请先创建一个仓库，目前软件系统没仓库，无法进行下一步操作!"));
        return;
    }
    if (!s.hasRight(9)) {
        Msg::info(QStringLiteral("您没有新建商品权限!"));
        return;
    }
    if (!WindowRegistry::open(QStringLiteral("TAdd_product_Form")))
        Msg::info(QStringLiteral("该功能在本程序中还不能使用。"));
}

// Enter has three meanings here: an empty box opens the picker, a pending quantity is given to the
// last line, and other text is looked up as a product.
void TJinHuoDan::BarcodeEnter() {
    const MainState& s = Form1().state();
    QString x = RzButtonEdit2->text();
    if (x.trimmed().isEmpty()) {
        ToolButton9Click();
        return;
    }
    // With the option on, 6901234567892 becomes 69012345. The box is changed too, so it shows what
    // is really looked up.
    if (s.opt.OptBarcodeTruncate8 && x.size() > 8) {
        x = x.left(8);
        RzButtonEdit2->setText(x);
    }
    if (s.opt.OptBarcodeQtyMode && qtyPending_) {
        if (!Is_Number(x)) {
            Msg::info(QStringLiteral("第二次输入的数量必须为数字。"));
            return;
        }
        if (MemTableEh1->isEmpty()) return;
        // Is_Number looks at the form of the text; this read also applies the limits for a line
        // quantity. A refusal leaves qtyPending_ set, so the next Enter is again taken as the
        // quantity.
        const auto q = NumberInput::read(x, NumberInput::kLineQuantity);
        if (!q) {
            Msg::info(QStringLiteral("第二次输入的数量必须为数字。"));
            return;
        }
        const int last = MemTableEh1->count() - 1;
        MemTableEh1->setValue(last, QStringLiteral("shuliang"), *q);
        MemTableEh1->post(last);
        recalcTotal();
        RzButtonEdit2->clear();
        qtyPending_ = false;
        return;
    }
    Purchase::EntryResult r = Purchase::EntryResult::OpenPicker;
    try {
        // On a database error the method returns before the box is cleared, so the text is still
        // there for another try.
        r = Purchase::enterBarcode(Db::main(), *MemTableEh1, x);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，无法查询商品。\n") + e.message());
        return;
    }
    if (r == Purchase::EntryResult::NoVariants)
        Msg::info(QStringLiteral("商品资料里面没有颜色条码资料，不能添加，请修改商品档案。"));
    // Text that leads to no line is carried over to the picker. The box and the mode are filled
    // before it is shown, and the button is pressed by code afterwards.
    if (r == Purchase::EntryResult::OpenPicker) {
        TJinhuo_SelectProduct& p = Jinhuo_SelectProduct();
        p.FlatComboBox4->setText(x);
        p.mode = Purchase::AddMode::Plain;
        p.ShowFor(this, MemTableEh1);
        p.FlatButton7Click();
    }
    recalcTotal();
    if (!MemTableEh1->isEmpty()) DBGridEh1->setCurrentRow(MemTableEh1->count() - 1);
    RzButtonEdit2->clear();
    if (s.opt.OptBarcodeQtyMode) {
        qtyPending_ = true;
        // The preset 1 is selected: a plain Enter accepts it, and typing a number replaces it.
        RzButtonEdit2->setText(QStringLiteral("1"));
        RzButtonEdit2->selectAll();
    }
}

// ---- Text import -----------------------------------------------------------------------------------

void TJinHuoDan::ToolButton5Click() {
    const QString path = Msg::openFile(QStringLiteral("请选择文本文件，格式为：条码+TAB键+数量。"),
                                       appDir() + QStringLiteral("/data"), QStringLiteral("*.txt|*.txt"));
    if (path.isEmpty()) return;
    bool ok = false;
    const QStringList fileLines = Gbk::readLines(path, &ok);
    if (!ok) {
        Msg::warn(QStringLiteral("无法读取文件：") + path);
        return;
    }
    // Clearing waits until the file has been read, so a cancelled dialog or an unreadable file
    // leaves the present lines untouched.
    ToolButton2Click();
    QStringList bad;
    int n = 0;
    for (const QString& raw : fileLines) {
        ++n;
        if (raw.trimmed().isEmpty()) continue;
        const Purchase::ImportLine l = Purchase::parseImportLine(raw);
        if (l.barcode.isEmpty()) {
            bad << QString::number(n);
            continue;
        }
        // The barcode entry's lookup: a barcode, or a keyword that finds exactly one product.
        // The quantity goes to the line this file line added, or adds to the line it found.
        double q = 0;
        // The quantity is optional; without one the line keeps what the lookup gave it. An
        // unreadable one is refused before the lookup, so it leaves no line behind.
        if (!l.quantity.isEmpty()) {
            const auto read = NumberInput::read(l.quantity, NumberInput::kLineQuantity);
            if (!read) {
                bad << QString::number(n);
                continue;
            }
            q = *read;
        }
        int row = -1;
        double had = 0;
        Purchase::EntryResult r = Purchase::EntryResult::OpenPicker;
        try {
            // The count before the lookup tells the two cases apart: a returned row below it was
            // already there, one at or above it is new.
            const int lines = MemTableEh1->count();
            r = Purchase::enterBarcode(Db::main(), *MemTableEh1, l.barcode, &row);
            // A line found again was raised by one: the file's quantity adds to what it held.
            if (row >= 0 && row < lines) had = MemTableEh1->value(row, QStringLiteral("shuliang")).toDouble() - 1;
        } catch (const DbError& e) {
            Msg::error(QStringLiteral("数据库操作失败，导入停止。\n") + e.message());
            // Leaves only the loop: lines imported so far stay, and the total and the list of bad
            // lines are still dealt with below.
            break;
        }
        // During an import the picker is not opened; a barcode that would need it is reported with
        // the bad lines.
        if (r != Purchase::EntryResult::Added || row < 0) {
            bad << QString::number(n);
            continue;
        }
        if (!l.quantity.isEmpty()) {
            // A line that held 3 was raised to 4 by the lookup, so had is 3 and a file quantity of
            // 5 gives 8. For a new line had is 0 and the result is 5.
            MemTableEh1->setValue(row, QStringLiteral("shuliang"), DbValue::money(had + q));
            MemTableEh1->post(row);
        }
    }
    recalcTotal();
    // A quantity still awaited from an earlier scan would belong to a line that is gone, so the
    // next entry is a barcode again.
    qtyPending_ = false;
    if (!bad.isEmpty())
        Msg::warn(QStringLiteral("以下行的条码没有找到或格式不正确，没有导入：第") + bad.join(QStringLiteral("、")) +
                  QStringLiteral("行。"));
}

// ---- Grid menu ------------------------------------------------------------------------------------

void TJinHuoDan::N1Click() {
    if (!Form1().state().hasRight(4)) {
        Msg::info(QStringLiteral("抱歉，您没有商品档案权限！"));
        return;
    }
    const int r = DBGridEh1->currentRow();
    if (MemTableEh1->isEmpty()) return;
    // With lines present but none current, the first one is used.
    const QString code = MemTableEh1->value(r < 0 ? 0 : DBGridEh1->sourceRow(r), QStringLiteral("商品编号")).toString();
    // The archive fills its code box, searches and opens the product.
    if (!WindowRegistry::open(QStringLiteral("TJiaGeForm"), {{QStringLiteral("商品编号"), code}}))
        Msg::info(QStringLiteral("该功能在本程序中还不能使用。"));
}

void TJinHuoDan::N2Click() {
    const MainState& s = Form1().state();
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        const double cost = MemTableEh1->value(r, QStringLiteral("shijia")).toDouble();
        // A formula that yields no value leaves the price on the line as it is. The base is the
        // actual cost in shijia; of the sale prices, this loop writes wholesale and member price.
        if (auto v = Purchase::applyFormula(s.WholesalePriceFormula, cost)) MemTableEh1->setValue(r, QStringLiteral("pifajia"), *v);
        if (auto v = Purchase::applyFormula(s.MemberPriceFormula, cost)) MemTableEh1->setValue(r, QStringLiteral("huiyuanjia"), *v);
        MemTableEh1->post(r);
    }
    if (!MemTableEh1->isEmpty()) DBGridEh1->setCurrentRow(0);
}

void TJinHuoDan::N3Click() {
    if (!Form1().state().hasRight(11)) {
        Msg::info(QStringLiteral("您没有11权限!"));
        return;
    }
    const int r = DBGridEh1->currentRow();
    if (MemTableEh1->isEmpty()) return;
    const QString code = MemTableEh1->value(r < 0 ? 0 : DBGridEh1->sourceRow(r), QStringLiteral("商品编号")).toString();
    TShowSQLTable& w = ShowSQLTable();
    // Read before ShowQuery, after which the window's earlier state could no longer be told. If it
    // was already open, FormShow is called explicitly below.
    const bool wasOpen = w.isVisible();
    w.ShowQuery(QStringLiteral(" 进货单进货历史查询：") + code,
                QStringLiteral("SELECT 单号, 短日期, 商名, 商品编号, 品名, 规格, 颜色, 尺码, 批次, 条码, 单位, 数量, 实价 AS 进价 "
                               "FROM 采购明细记录表 WHERE 有效 <> 0 AND 商品编号 = :code COLLATE NOCASE ORDER BY 编号"),
                {{"code", code}});
    if (wasOpen) w.FormShow();
}

void TJinHuoDan::N4Click() {
    const int r = DBGridEh1->currentRow();
    if (r < 0) return;
    const auto text = Msg::input(QStringLiteral("请输入小计总额"), QStringLiteral("如：100，") + QString(12, QLatin1Char(' ')));
    if (!text || text->trimmed().isEmpty()) return;
    const int row = DBGridEh1->sourceRow(r);
    const double qty = MemTableEh1->value(row, QStringLiteral("shuliang")).toDouble();
    const auto read = NumberInput::read(*text);
    // The 0 only gives sum a value when the text was not a number; that case is turned away before
    // sum is used.
    const double sum = read.value_or(0);
    // A quantity of 0 cannot share a subtotal: nothing changes.
    if (!read || qty == 0) {
        Msg::info(QStringLiteral("数量为0或小计总额不是数字，无法分摊。"));
        return;
    }
    // Rounded to cents: 100 shared over 3 gives 33.33, so the subtotal recomputed from it may
    // differ from the typed one by a cent or so. For a return both numbers are negative, and -100
    // over -4 gives 25.
    MemTableEh1->setValue(row, QStringLiteral("shijia"), std::round(sum / qty * 100.0) / 100.0);
    MemTableEh1->post(row);
    recalcTotal();
}

void TJinHuoDan::N5Click() {
    if (MemTableEh1->isEmpty()) return;
    const int last = MemTableEh1->count() - 1;
    QVariantMap row;
    // The new line gets the listed fields and no others: ID, Xuhao and xiaoji, for example, are
    // left out. A field added to the line table has to be named here to be copied.
    for (const char* f : {"商品编号", "pinming", "guige", "shuliang", "tiaoma", "yanse", "chima", "pici", "danjia", "danwei",
                          "jinjia", "shijia", "zjma", "leibie", "pinpai", "beizhu", "fzdanwei", "fzxishu", "fandian", "pifajia",
                          "huiyuanjia"})
        row.insert(QString::fromUtf8(f), MemTableEh1->value(last, QString::fromUtf8(f)));
    MemTableEh1->appendByFieldName(row);
    recalcTotal();
}

void TJinHuoDan::N6Click() {
    if (MemTableEh1->isEmpty()) return;
    // Read once before the loop. An empty first quantity is copied as well and empties the others.
    const QVariant q = MemTableEh1->value(0, QStringLiteral("shuliang"));
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("shuliang"), q);
        MemTableEh1->post(r);
    }
    recalcTotal();
}

void TJinHuoDan::N7Click() {
    const auto text = Msg::input(QStringLiteral("请输入批次号"),
                                 QStringLiteral("如：20130101则列表商品的批次全部都是这个，") + QString(11, QLatin1Char(' ')));
    // Cancelling or entering only blanks changes nothing; other text is stored as typed, outer
    // spaces included.
    if (!text || text->trimmed().isEmpty()) return;
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("pici"), *text);
        MemTableEh1->post(r);
    }
    if (!MemTableEh1->isEmpty()) DBGridEh1->setCurrentRow(0);
}

bool TJinHuoDan::pasteText(const QString& text) {
    // The flag has to surround the whole paste, because checkLine reads it for each row posted
    // meanwhile. It is reset before the total, so later edits are checked as ordinary typing.
    pasting_ = true;
    const bool ok = DBGridEh1->pasteText(text);
    pasting_ = false;
    recalcTotal();
    return ok;
}

void TJinHuoDan::N8Click() {
    pasting_ = true;
    DBGridEh1->pasteFromClipboard();
    pasting_ = false;
    // Needed even if the paste stopped partway, since rows already taken over count in the total.
    recalcTotal();
}

void TJinHuoDan::N9Click() {
    // Without right 4 nothing happens and no message is shown, unlike in N1Click.
    if (!Form1().state().hasRight(4)) return;
    ExportGrid(*DBGridEh1, QStringLiteral("进货单") + RzEdit1->text());
}

