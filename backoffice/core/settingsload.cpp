/*
 * Reads named settings from the database as text and turns them into fields of MainState. Blank
 * values get a fallback where one is defined, and a numeric setting that cannot be read is
 * reported and replaced, so loading goes on. loadLoginSettings and loadMainSettings fill separate
 * groups of fields. Within each, the order matters where one field is derived from another.
 */
#include "backoffice/core/settingsload.h"

#include "backoffice/core/options.h"
#include "common/db.h"
#include "common/settings.h"
#include "platform/msg.h"
#include "platform/numberinput.h"

namespace {
// The keys are UTF-8 literals and need this conversion before the lookup.
QString rd(const Db& db, const char* key) { return Settings::read(db, QString::fromUtf8(key)); }

// A value that should be a number and is not comes from a database edited by other means:
// say which setting it is and go on with the fallback, so the login still completes.
void badNumber(const char* key, const QString& value) {
    Msg::warn(QStringLiteral("设置[%1]的值“%2”不是有效的数字，请进入【基础设置】修改。").arg(QString::fromUtf8(key), value));
}

// Blank gives the fallback without a message, while text that is no whole number gives the
// fallback with one. " 12 " reads as 12; "12.5" fails toInt and is reported.
int wholeNumber(const Db& db, const char* key, int fallback) {
    const QString v = rd(db, key);
    if (v.trimmed().isEmpty()) return fallback;  // no row: the fallback
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    if (ok) return n;
    badNumber(key, v);
    return fallback;
}

// A value of blanks only counts as missing. Anything else is returned as stored, with its outer
// blanks.
QString withFallback(const QString& v, const char* fallback) {
    return v.trimmed().isEmpty() ? QString::fromUtf8(fallback) : v;
}
}  // namespace

void loadLoginSettings(const Db& db, MainState& s) {
    s.StockUpperLimit = wholeNumber(db, "存货提醒上限", 0);
    s.StockLowerLimit = wholeNumber(db, "存货提醒下限", 0);
    // The discounts stay text and are only trimmed; no number check happens at this point.
    s.MemberDiscount = rd(db, "会员打折").trimmed();
    s.MinDiscount = rd(db, "最低打折").trimmed();
    s.RetailPriceFormula = rd(db, "默认单价公式");
    s.WholesalePriceFormula = rd(db, "默认批发价公式");
    s.MemberPriceFormula = rd(db, "默认会员价公式");
    // The tails are the formulas without their first character: "*1.2" leaves "1.2", and an empty
    // formula leaves an empty tail. They must follow the three reads above.
    s.RetailPriceFormulaTail = s.RetailPriceFormula.mid(1);
    s.WholesalePriceFormulaTail = s.WholesalePriceFormula.mid(1);
    s.MemberPriceFormulaTail = s.MemberPriceFormula.mid(1);
    // Has to be read before optionAt below, which picks its flag out of this string.
    s.OptionString = rd(db, "系统设置");
    s.opt.OptStartMaximised = optionAt(s.OptionString, 32);
}

void loadMainSettings(const Db& db, MainState& s, const std::function<void(const QString&)>& progress) {
    // progress is empty by default, and calling an empty std::function throws, hence the test.
    const auto step = [&progress](const char* caption) {
        if (progress) progress(QString::fromUtf8(caption));
    };
    s.RetailPriceCaption = withFallback(rd(db, "单价设定"), "单价");
    s.WholesalePriceCaption = withFallback(rd(db, "批发价设定"), "批发价");
    s.MemberPriceCaption = withFallback(rd(db, "会员价设定"), "会员价");
    // Unlike the three price captions above, these captions have no fallback and stay empty when
    // the setting is missing.
    s.NameCaption = rd(db, "品名设定");
    s.SpecCaption = rd(db, "规格设定");
    s.RemarkCaption = rd(db, "备注设定");
    s.WarrantyCaption = rd(db, "质保期设定");
    s.ColourCaption = rd(db, "颜色设定");
    s.BrandCaption = rd(db, "品牌设定");
    s.SizeCaption = rd(db, "尺码设定");
    s.BarcodeCaption = rd(db, "条码设定");
    s.Remark2Caption = rd(db, "备注行二设定");
    s.BatchCaption = rd(db, "批次设定");
    s.PurchaseField1Caption = rd(db, "进货单自定义名称1");
    s.PurchaseField2Caption = rd(db, "进货单自定义名称2");
    s.PurchaseField3Caption = rd(db, "进货单自定义名称3");
    s.NoteCaption = rd(db, "进货单附加说明名称");
    s.LastStockTakeTime = withFallback(rd(db, "盘点时间"), "2001-01-01 00:00:01");
    step("正在登录>>>>>");

    s.CompanyName = rd(db, "单位名称");
    s.CompanyUrl = rd(db, "公司网址");
    s.SecondPrinterName = rd(db, "另外台打印机重复打单");
    step("正在登录>>>>>>");

    s.ProductCodeBase = withFallback(rd(db, "商品编号基数"), "0");
    const QString rate = rd(db, "会员积分比率");
    const NumberInput::Reading pointsRate = NumberInput::parse(rate);
    // An empty rate is not a wrong number: it becomes 0 and gets only the general warning below.
    // "abc" gets the message from badNumber alone, a stored 0 gets the general warning, and 0.5
    // passes without either.
    const bool ok = pointsRate.ok() || pointsRate.status == NumberInput::Status::Empty;
    s.MemberPointsRate = pointsRate.ok() ? pointsRate.value : 0;
    if (!ok) {
        badNumber("会员积分比率", rate);
        s.MemberPointsRate = 0;
    }
    // Written with up to 15 significant digits and no trailing zeros, so a rate of zero becomes
    // exactly "0", the text compared below.
    s.MemberPointsRateText = QString::number(s.MemberPointsRate, 'g', 15);
    // A value that is no number has had its message: one box per fault.
    if (ok && s.MemberPointsRateText == QStringLiteral("0"))
        Msg::warn(QStringLiteral("注意：客户积分比率有错误，请进入【基础设置】修改。"));

    s.CompanyPhone = rd(db, "公司电话");
    step("正在登录>>>>>>>");
    step("正在登录>>>>>>>>");

    // Checked as a whole number but kept as text, so a stored " 04" becomes "4".
    s.ProductCodeDigits = QString::number(wholeNumber(db, "商品编号位数", 3));
    const QString customerDigits = rd(db, "客户编号位数");
    // The customer code takes over the product code's width when it has none of its own, so
    // ProductCodeDigits must be set first. The same width is the fallback when the stored value is
    // blank or not a number.
    if (customerDigits.isEmpty()) {
        s.CustomerCodeDigits = s.ProductCodeDigits;
    } else {
        s.CustomerCodeDigits = QString::number(wholeNumber(db, "客户编号位数", s.ProductCodeDigits.toInt()));
    }
    s.ScaleBarcodePrefix = withFallback(rd(db, "条码称识别码"), "20");
    s.ScaleBarcodeMode = withFallback(rd(db, "条码称计量方式"), "金额");
    step("正在登录>>>>>>>>>>");

    s.DocNumberWidth = rd(db, "单号长度");
    step("正在登录>>>>>>>>>>>>");
}

// The statement names the column itself and reads at most one row, so the probe stays cheap on a
// large product table.
bool layoutCurrent(const Db& db) { return db.checkopensql(QStringLiteral("select 售后提醒 from 商品表 limit 1")); }
