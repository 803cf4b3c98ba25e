// Top-ups with their voucher, and points adjustments.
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

#include "platform/ui/report.h"

using namespace MemberParts;

// ---- top-up -------------------------------------------------------------------------------------


void TMemberForm::FlatEdit14KeyPress() { loadTopUp(); }

// Checks run from cheap to final: member loaded, payment method, amount, then the question.
// Nothing is written before the "yes", and a database error ends the method before the
// announcement and the voucher.
void TMemberForm::RzBitBtn8Click() {
    if (!topUp_.ready()) return;
    if (FlatComboBox5->currentText().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("付款方式不能为空"));
        return;
    }
    const QString amountText = FlatComboBox7->currentText().trimmed();
    // Empty when the text is no number. The sign is kept, so "-100" from the list reaches the
    // top-up as a deduction of 100.
    const auto amount = Members::amount(amountText);
    if (!amount) {
        Msg::info(QStringLiteral("充值金额必须为数字"));
        return;
    }
    if (!Msg::yes(QStringLiteral("本次充值金额为：") + amountText + QStringLiteral("，确认无误吗?"))) return;
    const MainState& s = Form1().state();
    Members::TopUp t;
    // ready() has just proved this equal to the trimmed number in the box.
    t.code = topUp_.loaded;
    t.name = FlatEdit13->text();
    t.account = FlatComboBox5->currentText().trimmed();
    t.user = s.CurrentUser;
    t.warehouse = s.UserDepartment;
    t.date = Clock::todayText();
    t.amount = *amount;
    // The balance shown by the last lookup, kept for the voucher. It must be read before loadTopUp
    // below overwrites the box with the new one.
    const double before = FlatEdit15->text().toDouble();
    try {
        Members::topUp(Db::main(), t);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Notifier::announce(Notifier::Partners);
    if (RzCheckBox1->isChecked())
        printVoucher(Members::voucherValues(t, s.CompanyName, s.CompanyPhone, FlatEdit16->text(), before));
    Msg::info(QStringLiteral("充值操作完毕！"));
    // Reads the member again instead of adding the amount on screen, so the box shows the balance
    // the database now gives.
    loadTopUp();
}

void TMemberForm::printVoucher(const QVariantMap& values) {
    // A template setting that is blank or only spaces falls back to the standard file name.
    const QString name = Form1().state().MemberTopUpTemplate.trimmed().isEmpty()
                             ? QStringLiteral("会员充值凭证.fr3")
                             : Form1().state().MemberTopUpTemplate.trimmed();
    Report::Document doc = Report::Document::open(QStringLiteral("其他格式"), name);
    doc.setRows({});
    // The map is captured by value, so the document holds its own copy. A name not in the map
    // yields an invalid QVariant.
    doc.setVariables([values](const QString& n) { return values.value(n); });
    Report::PrintOptions o;
    o.askPrinter = true;
    doc.print(o);
}

void TMemberForm::RzBitBtn9Click() {
    // Searches by the name the lookup showed, not by the number typed; with no member loaded that
    // name is empty.
    PartnerUi::showResult(QStringLiteral("会员充值记录"), Members::topUpHistorySql(),
                          {{QStringLiteral("name"), FlatEdit13->text()}});
}

// ---- points adjustment --------------------------------------------------------------------------


void TMemberForm::FlatEdit7KeyPress() { loadAdjust(); }

void TMemberForm::RzBitBtn10Click() {
    if (!adjust_.ready()) return;
    // Trimmed for the blank test only; a.remark below takes the text as it stands in the box.
    const QString remark = FlatComboBox2->currentText().trimmed();
    if (remark.isEmpty()) {
        Msg::info(QStringLiteral("备注说明不能为空"));
        return;
    }
    const QString value = FlatComboBox4->currentText().trimmed();
    // The same parser as for money; "-50" gives -50 and takes points off, "50" adds them.
    const auto points = Members::amount(value);
    if (!points) {
        Msg::info(QStringLiteral("加减积分必须为数字"));
        return;
    }
    if (!Msg::yes(QStringLiteral("本次积分调整：") + value + QStringLiteral("，确认无误吗?"))) return;
    const MainState& s = Form1().state();
    Members::Adjustment a;
    a.code = adjust_.loaded;
    a.name = FlatEdit4->text();
    a.remark = FlatComboBox2->currentText();
    a.user = s.CurrentUser;
    a.warehouse = s.UserDepartment;
    a.date = Clock::todayText();
    a.points = *points;
    try {
        Members::adjust(Db::main(), a);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Notifier::announce(Notifier::Partners);
    Msg::info(QStringLiteral("积分调整完毕!"));
    // Shows the points as they now stand, ready for another adjustment of the same member.
    loadAdjust();
}

void TMemberForm::RzBitBtn11Click() {
    // adjust_.loaded keeps its number, but the emptied name box makes ready() refuse until Enter
    // loads a member again, even if the same number is retyped.
    for (QLineEdit* e : {FlatEdit7, FlatEdit4, FlatEdit11, FlatEdit19}) e->clear();
    FlatEdit5->setText(QStringLiteral("0"));
    FlatComboBox4->setEditText(QStringLiteral("0"));
}
