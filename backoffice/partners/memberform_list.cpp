// The member list and the card issue.
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/memberform.h"
#include "backoffice/partners/memberform_p.h"
#include "backoffice/partners/memberservice.h"
#include "backoffice/partners/partnerui.h"
#include "common/db.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include <QCheckBox>
#include <QDateEdit>

#include "backoffice/partners/kehuform.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"

using namespace MemberParts;

// ---- list ---------------------------------------------------------------------------------------

void TMemberForm::RzBitBtn1Click() {
    // Emptied before the query, so a failed one leaves an empty list and a count of 0, not the
    // rows of the previous search.
    ADOQuery1->clear();
    try {
        for (const Row& r : Members::list(Db::main(), FlatEdit6->text())) {
            const int i = ADOQuery1->append();
            // kListColumns also defines the table's fields in buildList, so each copied name has a
            // field to go to.
            for (const char* c : kListColumns) ADOQuery1->setValue(i, QString::fromUtf8(c), r.value(QString::fromUtf8(c)));
        }
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
    DBGridEh2->refreshFooter();
    StatusPanel1->setText(QStringLiteral("客户总数：%1").arg(ADOQuery1->count()));
}

// Deletes in the database first and in the grid second; a refusal, no selection, a "no" or a
// database error each return before either is changed.
void TMemberForm::RzBitBtn2Click() {
    if (!Form1().state().hasRight(34)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const int r = DBGridEh2->currentRow();
    if (r < 0) return;
    if (!Msg::yes(QStringLiteral("真的要删除所选记录吗？"))) return;
    // The grid counts rows as displayed, ADOQuery1 as stored. Without this translation a differing
    // order would read the ID of another member.
    const int row = DBGridEh2->sourceRow(r);
    try {
        Members::remove(Db::main(), ADOQuery1->value(row, QStringLiteral("ID")).toLongLong());
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    // Takes out just this row, without running the query again, so the rest of the list stays as
    // it was.
    ADOQuery1->removeAt(row);
    DBGridEh2->refreshFooter();
    Notifier::announce(Notifier::Partners);
}

void TMemberForm::RzBitBtn3Click() { ExportGrid(*DBGridEh2, QStringLiteral("会员表")); }

void TMemberForm::RzBitBtn4Click() {
    if (!Form1().state().hasRight(29)) {
        Msg::info(QStringLiteral("您没有29号权限!"));
        return;
    }
    // The window is asked for by its name as text, so no header of it is needed here.
    PartnerUi::openOrSayMissing(QStringLiteral("TKehu_EXCEL_Form"), {});
}

// Drives the customer window through its own controls: fill the filter boxes, run its button
// handlers, then empty the two boxes used. The handlers must run between the filling and the
// emptying, as they would otherwise find no number or name.
void TMemberForm::RzBitBtn5Click() {
    // Nothing listed: nothing to look at.
    const int r = DBGridEh2->currentRow();
    if (r < 0) return;
    const int row = DBGridEh2->sourceRow(r);
    const QString code = ADOQuery1->value(row, QStringLiteral("客户编号")).toString();
    const QString name = ADOQuery1->value(row, QStringLiteral("客户名称")).toString();
    TKeHuForm& k = KeHuForm();
    k.FormShow();
    k.YouxiaoCheck->setChecked(false);
    k.RzPanel4->hide();
    k.RzPanel3->show();
    auto set = [](QComboBox* b, const QString& t) {
        // Dropping the selection blanks the text of an editable combo box, so it must come before
        // setEditText or it could wipe the new text.
        b->setCurrentIndex(-1);
        b->setEditText(t);
    };
    set(k.RzComboBox2, code);
    set(k.RzComboBox7, name);
    // Empties the other filters, so values left from earlier use don't narrow the search for this
    // member.
    for (QComboBox* b : {k.RzComboBox6, k.RzComboBox1, k.RzComboBox8, k.RzComboBox9, k.RzComboBox10}) set(b, {});
    k.RzBitBtn1Click();
    k.FlatButton10Click();
    set(k.RzComboBox2, {});
    set(k.RzComboBox7, {});
}

void TMemberForm::DBGridEh2DblClick() {
    const int r = DBGridEh2->currentRow();
    if (r < 0) return;
    // setText doesn't emit returnPressed, so the lookup has to be called explicitly below. The
    // top-up page opens even when that lookup fails, and is then empty.
    FlatEdit14->setText(ADOQuery1->value(DBGridEh2->sourceRow(r), QStringLiteral("客户编号")).toString());
    loadTopUp();
    SpeedButton3Click();
}

// ---- card issue ---------------------------------------------------------------------------------

void TMemberForm::FlatEdit21KeyPress() {
    try {
        // Only an early notice on Enter; it blocks nothing. RzBitBtn6Click handles a duplicate
        // again through CodeExists.
        if (Members::codeExists(Db::main(), FlatEdit21->text())) Msg::info(QStringLiteral("该客户编号已存在!"));
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
}

void TMemberForm::FlatEdit1KeyPress() {
    try {
        if (Members::nameExists(Db::main(), FlatEdit1->text())) Msg::info(QStringLiteral("该客户名称已存在!"));
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
}

// Hands the boxes over as typed and leaves the checking to Members::issue, whose result picks the
// message.
void TMemberForm::RzBitBtn6Click() {
    Members::Card c;
    c.code = FlatEdit21->text();
    c.name = FlatEdit1->text();
    c.contact = FlatEdit2->text();
    c.phone = FlatEdit10->text();
    c.remark = FlatEdit8->text();
    c.other = FlatEdit9->text();
    // Discount and opening amount travel as text, which lets the result tell a blank box
    // (NoDiscount, NoOpening) from one that is no number (BadNumber).
    c.discount = FlatEdit12->text();
    c.birthday = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    c.opening = FlatEdit18->text();
    Members::CardResult result;
    try {
        result = Members::issue(Db::main(), c, Form1().state().CurrentUser);
    } catch (const DbError& e) {
        // Returning here matters: result has no value yet, and the switch below would read it.
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    // Each refusal returns with the boxes untouched, so staff can correct the entry; Issued alone
    // goes on to the announcement.
    switch (result) {
    case Members::CardResult::NoCode: Msg::info(QStringLiteral("卡号不能为空！")); return;
    case Members::CardResult::NoName: Msg::info(QStringLiteral("客户名称不能为空！!")); return;
    case Members::CardResult::NoDiscount: Msg::info(QStringLiteral("会员折扣不能为空！!")); return;
    case Members::CardResult::NoOpening: Msg::info(QStringLiteral("开卡金额不能为空！!")); return;
    case Members::CardResult::BadNumber: Msg::info(QStringLiteral("会员折扣和开卡金额必须为数字！")); return;
    case Members::CardResult::CodeExists: Msg::info(QStringLiteral("该客户编号已存在!")); return;
    case Members::CardResult::NameExists: Msg::info(QStringLiteral("该客户名称已存在!")); return;
    case Members::CardResult::Issued: break;
    }
    Notifier::announce(Notifier::Partners);
    Msg::info(QStringLiteral("操作成功!"));
    for (QLineEdit* e : {FlatEdit21, FlatEdit2, FlatEdit10, FlatEdit9}) e->clear();
    // Set to 0 and not cleared, since a blank opening amount has its own refusal, NoOpening.
    FlatEdit18->setText(QStringLiteral("0"));
    FlatEdit21->setFocus();
}

void TMemberForm::RzBitBtn7Click() {
    for (QLineEdit* e : {FlatEdit21, FlatEdit1, FlatEdit2, FlatEdit10, FlatEdit8}) e->clear();
    FlatEdit18->setText(QStringLiteral("0"));
}

