#include "backoffice/partners/register_partners.h"

#include <QComboBox>
#include <QWidget>

#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/kehu_add.h"
#include "backoffice/partners/kehu_edit.h"
#include "backoffice/partners/kehu_excel.h"
#include "backoffice/partners/kehujf_form.h"
#include "backoffice/partners/kehujz_form.h"
#include "backoffice/partners/memberform.h"
#include "backoffice/partners/kehuform.h"
#include "platform/ui/windowfit.h"

namespace {
void setBox(QComboBox* box, const QString& text) {
    box->setCurrentIndex(-1);
    box->setEditText(text);
}
}  // namespace

// "TKeHuForm" (往来单位): shows the register, then empties the boxes 单位编号 (RzComboBox2),
// 单位名称 (RzComboBox7), 客户类型 (RzComboBox6), 助记码 (RzComboBox1), 价格类型 (RzComboBox8),
// 联系人 (RzComboBox9) and 联系方式 (RzComboBox10). Args:
//   "RzPanel3"       bool  customer button row visible (default true)
//   "RzPanel4"       bool  supplier button row visible (default false)
//   "RzComboBox6"    text  the kind box after emptying, e.g. "供应商" (供应商管理)
//   "RzBitBtn1Click" bool  run the list query afterwards (开始查询)
// "TKehu_ADD" (新增往来单位): restores and shows the dialog. Args:
//   "FlatComboBox8"  text  the kind box, set after showing (so the price type stays)
// "TKehu_EXCEL_Form" (批量新增往来单位; the callers test permission 29): restores and shows the grid.
// "TKehuQuyuEXCEL" (批量粘贴客户区域): restores and shows the grid.
// "TKehuJF_Form" (客户积分明细账). Args: "PartnerCode", "PartnerName" (also the title panel).
// "TMemberForm" (会员管理; the caller tests permission 30): restores and shows it.
// "TKehuJZ_Form" (客户批量结帐; the callers test their permissions). Args: "caption" or
// "windowTitle", "Panel1", "Label15" (客户编号), "Label12" (客户名称: listed at once when not empty).
// "TKehu_EDIT" is filled and shown by the register's 查看单位资料 only.
void registerPartnerWindows() {
    WindowRegistry::add(QStringLiteral("TKeHuForm"), [](const QVariantMap& args) {
        TKeHuForm& w = KeHuForm();
        WindowFit::showRestored(&w);
        w.RzPanel3->setVisible(args.value(QStringLiteral("RzPanel3"), true).toBool());
        w.RzPanel4->setVisible(args.value(QStringLiteral("RzPanel4"), false).toBool());
        for (QComboBox* b : {w.RzComboBox2, w.RzComboBox7, w.RzComboBox6, w.RzComboBox1, w.RzComboBox8, w.RzComboBox9,
                             w.RzComboBox10})
            setBox(b, {});
        if (args.contains(QStringLiteral("RzComboBox6")))
            setBox(w.RzComboBox6, args.value(QStringLiteral("RzComboBox6")).toString());
        if (args.value(QStringLiteral("RzBitBtn1Click")).toBool()) w.RzBitBtn1Click();
    });
    WindowRegistry::add(QStringLiteral("TKehu_ADD"), [](const QVariantMap& args) {
        Kehu_ADD().ShowFor(args.value(QStringLiteral("FlatComboBox8")).toString());
    });
    WindowRegistry::add(QStringLiteral("TKehu_EXCEL_Form"), [](const QVariantMap&) { Kehu_EXCEL_Form().open(); });
    WindowRegistry::add(QStringLiteral("TKehuQuyuEXCEL"), [](const QVariantMap&) { KehuQuyuEXCEL().open(); });
    WindowRegistry::add(QStringLiteral("TKehuJF_Form"), [](const QVariantMap& args) {
        KehuJF_Form().openFor(args.value(QStringLiteral("PartnerCode")).toString(),
                              args.value(QStringLiteral("PartnerName")).toString());
    });
    WindowRegistry::add(QStringLiteral("TMemberForm"), [](const QVariantMap&) { MemberForm().open(); });
    WindowRegistry::add(QStringLiteral("TKehuJZ_Form"), [](const QVariantMap& args) { KehuJZ_Form().ShowWith(args); });
}
