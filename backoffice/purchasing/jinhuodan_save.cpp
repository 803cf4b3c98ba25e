/*
 * Saves a new purchase order from the entry window and prints or previews it. SpeedButton1Click
 * checks the header, amounts and lines, asks the user what is left open, and calls Purchase::save;
 * finishSaved then prints if wanted and hands over to ToolButton2Click. When the database's answer
 * to a save is lost, pendingSave_ remembers it, and the next press settles that save before a new
 * one can start. Printing and saving both read the order through header(), so the total is
 * recalculated before either.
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
#include "backoffice/purchasing/purchaseheader.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/checkedcell.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"


using namespace JinHuoDanParts;

// ---- Save ------------------------------------------------------------------------------------------

PurchaseHeader::Boxes TJinHuoDan::boxes() const {
    return {.date = RzDateTimeEdit1, .supplierName = FlatComboBox1, .address = FlatDBEdit1, .phone = FlatDBEdit2,
         .contact = FlatDBEdit3, .handler = FlatComboBox5, .warehouse = FlatComboBox2, .account = FlatComboBox6,
         .note = FlatComboBox4, .summary = edit1, .freight = DBNumberEditEh2, .total = RzNumericEdit1,
         .paid = DBNumberEditEh1, .discount = RzNumericEdit2, .valid = RzCheckBox1};
}

// The window's own values replace what PurchaseHeader::read found. FlatComboBox3 is a plain string
// holding the supplier code, not a widget, and balanceText is carried as the text of Label21.
Purchase::Header TJinHuoDan::header() const {
    Purchase::Header h = PurchaseHeader::read(boxes());
    h.number = RzEdit1->text().trimmed();
    h.supplierCode = FlatComboBox3;
    h.balanceText = Label21->text();
    h.total = total();
    return h;
}

// The order's earlier save whose answer was lost, asked again before anything else.
void TJinHuoDan::settlePendingSave() {
    // Filled by outcome() and passed on only when the save landed, so that finishSaved gets the
    // supplier code it would have had from a normal save.
    QString code;
    switch (Purchase::outcome(Db::main(), *pendingSave_, RzEdit1->text(), &code)) {
    case CommitOutcome::Landed:
        // Cleared before finishing, so the settled save is not asked about again on the next
        // press.
        pendingSave_.reset();
        finishSaved(code);
        return;
    case CommitOutcome::NotLanded:
        // With the pending save dropped and the document still in the window, the next press runs
        // a complete new save.
        pendingSave_.reset();
        Msg::error(QStringLiteral("数据库操作失败，本单据没有保存。"));
        return;
    // pendingSave_ is kept here: the next press asks again instead of writing the order a second
    // time.
    case CommitOutcome::Unknown: break;
    }
    Msg::error(DbError::stillUnknownText() + QLatin1Char('\n') + DbError::keepDocumentText());
}

void TJinHuoDan::SpeedButton1Click() {
    // The button is disabled while Purchase::save runs, so a call arriving in that time ends here.
    if (!SpeedButton1->isEnabled()) return;
    // Comes before every check, because the order may already be stored and saving it anew could
    // store it twice.
    if (pendingSave_) return settlePendingSave();
    // header() takes total(), so the recalculation has to come first.
    recalcTotal();
    SearchKehu->hide();
    const MainState& s = Form1().state();
    const Db& db = Db::main();
    Purchase::Header h = header();
    const Purchase::HeaderRefusal refusal = Purchase::checkHeader(h);
    if (refusal != Purchase::HeaderRefusal::None) {
        Msg::info(Purchase::refusalText(refusal));
        if (Purchase::refusalFocusesName(refusal)) FlatComboBox1->setFocus();
        return;
    }
    if (const QString bad = PurchaseHeader::amountRefusal(boxes()); !bad.isEmpty()) {
        Msg::info(bad);
        return;
    }
    QList<QVariantMap> lines;
    for (int r = 0; r < MemTableEh1->count(); ++r) lines << MemTableEh1->rowMap(r);
    // An order without lines may be saved, but only after the user agrees.
    if (lines.isEmpty() && !Msg::okCancel(QStringLiteral("商品列表为空,是否忽略?"))) return;
    const Purchase::LineReview review = Purchase::reviewLines(lines, s.opt.OptNoLossWarning);
    // Warnings are shown one after another and do not stop the save; a refusal does.
    for (const QString& w : review.warnings) Msg::info(w);
    if (!review.refusal.isEmpty()) {
        Msg::info(review.refusal);
        return;
    }
    QString supplierCode;
    try {
        // The answer is only noted here. Registration is left to Purchase::save, so cancelling at
        // a later question leaves no supplier behind; answering no ends the whole save.
        bool registerSupplier = false;
        if (Purchase::needsRegistration(db, h.supplierName)) {
            if (!Msg::yes(QStringLiteral("是否自动创建并保存此往来供应商资料？"))) return;
            registerSupplier = true;
        }
        // A lost number ends this attempt even though a new one is fetched, since h still carries
        // the old one. The user sees the new number and presses save again.
        if (!Purchase::numberReserved(db, h.number)) {
            Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return;
        }
        if (Purchase::notices(h).owingReturn &&
            Msg::ask(QStringLiteral("注意：该供应商有欠款，请注意【已付金额】的填写。\r\r"
                                    "如果不退款，请把【已付金额】填为0，如果是部分退款，有以下两种情况\r\r"
                                    "一：【本次总额】大于【欠款余额】时，【已付金额】应等于【本次总额】减去【欠款余额】。\r\r"
                                    "二：【本次总额】小于【欠款余额】时，即客户欠款大于本单据的金额，不需要退款，【已付金额】应该为0"),
                     QStringLiteral("注意"), Msg::Buttons::OkCancel, Msg::Icon::Warning) == Msg::Answer::Cancel)
            return;
        // The last question, quoting the boxes as displayed; nothing has been written by
        // Purchase::save before it is accepted.
        if (!Msg::okCancel(QStringLiteral("供应商：") + h.supplierName + QStringLiteral("，已付金额为：") +
                           DBNumberEditEh1->text() + QStringLiteral("，本次总额为：") + RzNumericEdit1->text() +
                           QStringLiteral("，请确认，单据将保存在[进货明细]。")))
            return;

        Purchase::SaveContext ctx;
        ctx.user = s.CurrentUser;
        ctx.department = s.UserDepartment;
        ctx.retailCaption = s.RetailPriceCaption;
        ctx.stockUpper = s.StockUpperLimit;
        ctx.stockLower = s.StockLowerLimit;
        ctx.keepsPrices = s.opt.OptPurchaseKeepsPrices;
        // Text that is not a number turns into 0 here and in the next line.
        ctx.codeDigits = s.CustomerCodeDigits.toInt();
        ctx.codeBase = s.ProductCodeBase.toLongLong();
        // Enabled again on both ways out, after the call and in the catch; a new exit between them
        // must do the same or the window can no longer save.
        SpeedButton1->setEnabled(false);
        const Purchase::SaveResult res = Purchase::save(db, h, lines, ctx, registerSupplier);
        SpeedButton1->setEnabled(true);
        // The number can be taken by someone else between the check above and the save, so the
        // save reports it as well.
        if (res.status == Purchase::SaveStatus::NumberLost) {
            Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return;
        }
        supplierCode = res.supplierCode;
    } catch (const DbError& e) {
        SpeedButton1->setEnabled(true);
        // It is not known whether the order was stored. The document stays as it is and
        // pendingSave_ sends the next press to settlePendingSave.
        if (e.outcomeUnknown()) {
            pendingSave_ = e.pending();
            Msg::error(e.message() + QLatin1Char('\n') + DbError::keepDocumentText());
            return;
        }
        // Nothing was written: the window stays as it was and can save again.
        Msg::error(dbErrorText(e));
        return;
    }
    // Outside the try block, so a DbError while printing or afterwards is not reported as a failed
    // save.
    finishSaved(supplierCode);
}

// The order of steps matters: the supplier code is set first because printing reads it through
// header(), and ToolButton2Click comes last because printing still needs the header and lines in
// the window.
void TJinHuoDan::finishSaved(const QString& supplierCode) {
    FlatComboBox3 = supplierCode;
    if (Form1().state().opt.OptAutoPrint) ToolButton3Click();
    Msg::info(QStringLiteral("操作完成!"));
    ToolButton2Click();
}

// ---- Printing ------------------------------------------------------------------------------------

QVariantMap TJinHuoDan::printValues() const {
    const MainState& s = Form1().state();
    return Purchase::printValues(header(), {s.CompanyName, s.CompanyUrl, s.CompanyPhone, s.CurrentUser});
}

void TJinHuoDan::ToolButton3Click() {
    recalcTotal();
    Report::Document doc = Report::Document::open(kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    // Computed once and captured by value, so all variables of one printout come from the same
    // state of the window.
    const QVariantMap values = printValues();
    doc.setVariables([values](const QString& name) { return values.value(name); });
    Report::PrintOptions o;
    o.askPrinter = Form1().state().opt.OptAskPrinter;
    doc.print(o);
}

// Prepared like the print, but without a printer question; right 4 decides whether the preview may
// print.
void TJinHuoDan::ToolButton1Click() {
    recalcTotal();
    Report::Document doc = Report::Document::open(kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    const QVariantMap values = printValues();
    doc.setVariables([values](const QString& name) { return values.value(name); });
    // The preview's own print button asks the same permission as 打印.
    doc.preview(this, QStringLiteral("打印预览"), Form1().state().hasRight(4));
}

