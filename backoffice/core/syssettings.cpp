/*
 * Reads, checks and stores the values edited in the settings window, carried as one Values record.
 * fromState builds the record from the running state and two limits read from the database. save
 * checks it with validate, writes the rows and the option string in one transaction, and then
 * copies it into the state and data.ini. Both directions run over the lists rowKeys and templates,
 * so a key or caption must be spelled the same wherever it is used. A refused record changes
 * nothing and returns a Check with a message and a key.
 */
#include "backoffice/core/syssettings.h"

#include <QDir>
#include <QFileInfo>

#include "backoffice/core/dataini.h"
#include "backoffice/core/options.h"
#include "common/db.h"
#include "common/devices.h"
#include "common/oplog.h"
#include "common/settings.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/numberinput.h"

namespace SysSettings {

// Each entry ties a caption to its folder, the state member that holds the chosen file and the
// default file. The member pointer lets fromState and save loop over the list, so a new document
// kind needs an entry here and a member, not more code there.
const QList<Template>& templates() {
    static const QList<Template> list = {
        {"销售单文件：", "data/销售单格式", &MainState::SalesDocTemplate, "销售单-简单.fr3"},
        {"收银台文件：", "data/销售单格式", &MainState::PosReceiptTemplate, "收银小票-58MM.fr3"},
        {"进货单文件：", "data/进货单格式", &MainState::PurchaseDocTemplate, "进货单-简单.fr3"},
        {"进货月报表文件：", "data/进货月报表格式", &MainState::PurchaseReportTemplate, "进货月报表.fr3"},
        {"盘点单文件：", "data/盘点单格式", &MainState::StockTakeTemplate, "盘点单.fr3"},
        {"收支单文件：", "data/收支单格式", &MainState::VoucherTemplate, "收支单.fr3"},
        {"商品档案标签文件：", "data/其他格式", &MainState::ProductLabelTemplate, "商品标签.fr3"},
        {"销售日报表文件：", "data/销售日报表格式", &MainState::SalesDayReportTemplate, "销售日报表.fr3"},
        {"客户对账单文件：", "data/销售对账单格式", &MainState::CustomerStatementTemplate, "客户对账单.fr3"},
        {"供应商对账单文件：", "data/进货对账单格式", &MainState::SupplierStatementTemplate, "供应商交易表.fr3"},
        {"调拨单文件：", "data/调拨单格式", &MainState::TransferDocTemplate, "调拨单.fr3"},
        {"拆装单文件：", "data/拆装单格式", &MainState::AssemblyDocTemplate, "拆装单.fr3"},
        {"收银结算小票文件：", "data/其他格式", &MainState::SettlementSlipTemplate, "销售单-收银结算小票.fr3"},
    };
    return list;
}

// Returns names without their folder, because the settings hold bare file names and the folder
// follows from the template.
QStringList templateFiles(const QString& folder) {
    QStringList names;
    for (const QString& f : GetAllFile(appPath(folder), QStringLiteral(".fr3"))) names << QFileInfo(f).fileName();
    return names;
}

// save writes exactly these keys. A key added here also needs a source in fromState and a box in
// the window; without them an empty text would be stored under it.
QStringList rowKeys() {
    return {"条码称识别码", "另外台打印机重复打单", "会员积分比率", "商品编号基数", "单位名称", "公司网址",
            "会员打折",     "最低打折",             "默认单价公式", "默认批发价公式", "默认会员价公式",
            "存货提醒上限", "存货提醒下限",         "公司电话",     "商品编号位数", "客户编号位数", "单号长度",
            "条码称计量方式"};
}

QStringList drawerCommands() { return Devices::drawerCommands(); }

Values fromState(const Db& db, const MainState& s) {
    Values v;
    const QMap<QString, QString> copies = {
        {"条码称识别码", s.ScaleBarcodePrefix},   {"另外台打印机重复打单", s.SecondPrinterName},
        {"会员积分比率", s.MemberPointsRateText}, {"商品编号基数", s.ProductCodeBase},
        {"单位名称", s.CompanyName},               {"公司网址", s.CompanyUrl},
        {"会员打折", s.MemberDiscount},            {"最低打折", s.MinDiscount},
        {"默认单价公式", s.RetailPriceFormula},    {"默认批发价公式", s.WholesalePriceFormula},
        {"默认会员价公式", s.MemberPriceFormula},  {"公司电话", s.CompanyPhone},
        {"商品编号位数", s.ProductCodeDigits},     {"客户编号位数", s.CustomerCodeDigits},
        {"单号长度", s.DocNumberWidth},            {"条码称计量方式", s.ScaleBarcodeMode},
    };
    // The two limits are not in the map and come out empty here; the reads below fill them. Those
    // reads need the database, so a DbError can leave this function.
    for (const QString& key : rowKeys()) v.rows[key] = copies.value(key);
    // The limits are held as numbers; the boxes show the stored text.
    v.rows[QStringLiteral("存货提醒上限")] = Settings::read(db, QStringLiteral("存货提醒上限"));
    v.rows[QStringLiteral("存货提醒下限")] = Settings::read(db, QStringLiteral("存货提醒下限"));
    v.boxes = s.opt;
    v.printerPort = s.ReceiptPrinterPort;
    v.displayPort = s.PoleDisplayPort;
    v.drawerCommand = s.DrawerCommand;
    v.posAccount = s.PosAccount;
    v.backupFolder = s.BackupFolder;
    for (const Template& t : templates()) v.templateNames[QString::fromUtf8(t.caption)] = s.*(t.copy);
    return v;
}

// A blank text gives an empty path, which callers take as "no folder". An absolute path is
// returned trimmed, and a relative one such as "backup" is placed under the program's folder.
QString folderPath(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    return QDir::isAbsolutePath(t) ? t : appPath(t);
}

namespace {
// Surrounding blanks are allowed. A text that is no number or does not fit an int fails and leaves
// 0 in n, so n counts only when the result is true.
bool isInt(const QString& text, int* n = nullptr) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (n) *n = v;
    return ok;
}
bool isReal(const QString& text, double* d = nullptr) {
    const auto v = NumberInput::read(text);
    if (d) *d = v.value_or(0);
    return v.has_value();
}
// A price formula: an operator and a factor ("*1.3", "+10"), or the factor alone as installed ("1.3").
bool formulaConverts(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // Only the first character can be the operator: "*1.3" is tested as "1.3" and "+10" as "10",
    // while "1.3" is tested whole.
    const QChar op = t.at(0);
    return (op == QLatin1Char('*') || op == QLatin1Char('+')) ? isReal(t.mid(1)) : isReal(t);
}
// Both kinds of separator are refused, so the name stays inside its template's folder on each
// platform. A blank name passes.
bool bareFileName(const QString& name) {
    const QString n = name.trimmed();
    return !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) && n != QStringLiteral(".") &&
           n != QStringLiteral("..");
}
}  // namespace

// Stops at the first failure and changes nothing. The key tells the window which box to focus; it
// is empty when no box is concerned.
Check validate(const Values& v, const MainState& s) {
    const auto row = [&v](const char* key) { return v.rows.value(QString::fromUtf8(key)); };
    const auto fail = [](const char* message, const char* key) {
        return Check{QString::fromUtf8(message), QString::fromUtf8(key)};
    };
    if (!s.hasRight(91)) return fail("您没有权限!", "");
    if (row("会员打折").trimmed().isEmpty()) return fail("会员折扣不能为空!", "会员打折");
    if (row("最低打折").trimmed().isEmpty()) return fail("最低折扣不能为空!", "最低打折");
    int width = 0;
    // Blank and zero or negative widths stop here. A text such as "abc" passes this test and gets
    // its own message further down, where the width is converted again before the limit of 8 is
    // applied.
    if (row("单号长度").trimmed().isEmpty() || (isInt(row("单号长度"), &width) && width <= 0))
        return fail("单号位数不能为空，也不能为0", "单号长度");
    // "Is a number" means the value converts, not merely that it holds a digit.
    if (!isInt(row("商品编号位数"))) return fail("商品编号位数必须为数字!", "商品编号位数");
    double discount = 0;
    if (!isReal(row("会员打折"), &discount)) return fail("会员打折必须为数字!", "会员打折");
    // A blank retail formula fails here, unlike the wholesale and member formulas, for which save
    // puts in a default beforehand.
    if (!Is_Number(row("默认单价公式")) || !formulaConverts(row("默认单价公式")))
        return fail("默认单价设定必须为数字!", "默认单价公式");
    if (!isReal(row("最低打折"))) return fail("最低折扣必须为数字!", "最低打折");
    if (!isInt(row("存货提醒上限"))) return fail("存货提醒上限必须为数字!", "存货提醒上限");
    if (!isInt(row("存货提醒下限"))) return fail("存货提醒下限必须为数字!", "存货提醒下限");
    if (!isInt(row("单号长度"), &width)) return fail("单号长度必须为数字!", "单号长度");
    if (width > 8) return fail("单号位数长度不能超过8，请修改。", "单号长度");
    double rate = 0;
    if (!isReal(row("会员积分比率"), &rate)) return fail("积分比率设定必须为数字!", "会员积分比率");
    // The discount is a factor: 0.85 sells at 85 percent of the price. 0.1 itself is still
    // accepted.
    if (discount < 0.1) return fail("客户默认折扣不能小于0.1!", "会员打折");
    if (rate <= 0) return fail("积分比率设定必须大于0", "会员积分比率");
    // Tested as the resolved path, the same one the backups use. The folder must already exist; it
    // is not created here.
    const QString backup = folderPath(v.backupFolder);
    if (backup.isEmpty() || !QFileInfo(backup).isDir()) return fail("数据库备份的路径不存在，请更改。", "backup");
    // Values other windows convert later: refused here rather than failing there.
    for (const char* key : {"默认批发价公式", "默认会员价公式"})
        if (!row(key).trimmed().isEmpty() && !formulaConverts(row(key)))
            return Check{QString::fromUtf8(key).left(5) + QStringLiteral("设定必须为数字!"),
                         QString::fromUtf8(key)};
    // Blank is allowed, because save then uses the digits of the product codes.
    if (!row("客户编号位数").trimmed().isEmpty() && !isInt(row("客户编号位数")))
        return fail("客户编号位数必须为数字!", "客户编号位数");
    if (!row("商品编号基数").trimmed().isEmpty() && !isInt(row("商品编号基数")))
        return fail("商品编号基数必须为数字!", "商品编号基数");
    for (const Template& t : templates()) {
        const QString caption = QString::fromUtf8(t.caption);
        // The message drops the last character of the caption, its colon, while the key keeps the
        // whole caption, as the template boxes are stored under it.
        if (!bareFileName(v.templateNames.value(caption)))
            return Check{QStringLiteral("[%1]只能填写文件名，文件要放在它的格式文件夹里。").arg(caption.chopped(1)), caption};
    }
    return {};
}

// The order is the rule here: check, commit, then change the state. A refused value or a DbError
// from the writes leaves the running settings as they were.
Check save(const Db& db, MainState& s, const Values& input) {
    Values v = input;
    // An empty wholesale or member formula is the installed one, as leaving its box empty gives.
    for (const char* key : {"默认批发价公式", "默认会员价公式"})
        if (v.rows.value(QString::fromUtf8(key)).trimmed().isEmpty()) v.rows[QString::fromUtf8(key)] = QStringLiteral("1.3");
    const Check check = validate(v, s);
    if (!check.ok()) return check;

    const QString optionString = optionText(v.boxes);
    {
        // The rows and the option string belong to one transaction, so other programs on this
        // database do not find half of a save.
        Db::Transaction t(db);
        for (const QString& key : rowKeys()) Settings::write(db, key, v.rows.value(key));
        Settings::write(db, QStringLiteral("系统设置"), optionString);
        t.commit();
    }

    const auto row = [&v](const char* key) { return v.rows.value(QString::fromUtf8(key)); };
    s.ScaleBarcodePrefix = row("条码称识别码");
    s.SecondPrinterName = row("另外台打印机重复打单");
    s.MemberPointsRate = row("会员积分比率").trimmed().toDouble();
    // The text is made from the number, so "1.50" becomes "1.5" in the state, while the database
    // row keeps the typed form.
    s.MemberPointsRateText = QString::number(s.MemberPointsRate, 'g', 15);
    s.ProductCodeBase = row("商品编号基数");
    s.CompanyName = row("单位名称");
    s.CompanyUrl = row("公司网址");
    s.MemberDiscount = row("会员打折").trimmed();
    s.MinDiscount = row("最低打折").trimmed();
    s.RetailPriceFormula = row("默认单价公式");
    s.WholesalePriceFormula = row("默认批发价公式");
    s.MemberPriceFormula = row("默认会员价公式");
    s.RetailPriceFormulaTail = s.RetailPriceFormula.mid(1);
    s.WholesalePriceFormulaTail = s.WholesalePriceFormula.mid(1);
    s.MemberPriceFormulaTail = s.MemberPriceFormula.mid(1);
    s.StockUpperLimit = row("存货提醒上限").trimmed().toInt();
    s.StockLowerLimit = row("存货提醒下限").trimmed().toInt();
    s.CompanyPhone = row("公司电话");
    s.ProductCodeDigits = row("商品编号位数").trimmed();
    // Needs ProductCodeDigits from the line above. The fallback goes into the state only; the
    // stored row stays blank and so keeps following the product codes.
    s.CustomerCodeDigits = row("客户编号位数").trimmed().isEmpty() ? s.ProductCodeDigits : row("客户编号位数").trimmed();
    s.DocNumberWidth = row("单号长度").trimmed();
    s.ScaleBarcodeMode = row("条码称计量方式");
    s.OptionString = optionString;
    // Kept aside because the assignment and the load below overwrite the flag. The new choice is
    // already in the stored option string.
    const bool maximised = s.opt.OptStartMaximised;
    s.opt = v.boxes;
    Loadsysformset(optionString, s.opt);
    s.opt.OptStartMaximised = maximised;  // takes effect at the next login

    s.ReceiptPrinterPort = v.printerPort;
    s.PoleDisplayPort = v.displayPort;
    s.DrawerCommand = v.drawerCommand;
    s.PosAccount = v.posAccount;
    s.BackupFolder = v.backupFolder;
    for (const Template& t : templates()) s.*(t.copy) = v.templateNames.value(QString::fromUtf8(t.caption)).trimmed();
    SaveDataIni(s);  // refuses (and says so) when the cash desk's file and account are both empty
    AddLog(db, s.CurrentUser, QStringLiteral("修改基础设置"));
    return {};
}

// Stores the new name under key. With priceType set, the partners that carry oldName are moved
// along, so oldName must be the exact text in their rows; otherwise they would keep a price type
// that no longer exists.
void renameCaption(const Db& db, const QString& key, const QString& oldName, const QString& newName, bool priceType,
                   const QString& user) {
    // The setting and the partners' price type change together or not at all.
    Db::Transaction t(db);
    Settings::write(db, key, newName);
    if (priceType)
        db.exec(QStringLiteral("update 客户表 set 价格类型=:s1 where 价格类型=:s2"), {{"s1", newName}, {"s2", oldName}});
    // Logged before the commit, so a failure while logging also leaves the rename uncommitted.
    AddLog(db, user, QStringLiteral("设定名称：") + oldName + QStringLiteral(" 改为 ") + newName);
    t.commit();
}

}  // namespace SysSettings
