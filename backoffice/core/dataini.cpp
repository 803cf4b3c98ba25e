/*
 * Keeps the main window's settings in step with data.ini, where position alone identifies a value.
 * A missing or empty file is first built from the settings rows in the database, then read back
 * like any other. Loading pads a short file, checks one label as a format test and copies values
 * into MainState by fixed index. Saving goes the other way through the same line builder, merging
 * in what the old file holds for lines that have no field.
 */
#include "backoffice/core/dataini.h"

#include <QDir>
#include <QFileInfo>

#include "common/settings.h"
#include "platform/appdir.h"
#include "platform/gbk.h"
#include "platform/msg.h"

namespace DataIni {
QString path() { return dataDir() + QStringLiteral("/data.ini"); }
QString headerText() { return QStringLiteral("欢迎光临"); }
}  // namespace DataIni

namespace {
QString defaultBackupFolder() { return appDir() + QStringLiteral("/data/"); }

// The value lines of the file in index order, from the fields.
QStringList buildLines(const MainState& s, const QString& line51, bool created) {
    // Labels sit at even indexes and values at the odd ones after them, so the sales template is
    // lines[11] under its label at 10. LoadSysset_Ini uses these numbers literally: a pair
    // inserted midway would shift every later value, while the order and the total of
    // DataIni::kLines must stay. Values without a field are written empty.
    const auto L = [](const char* t) { return QString::fromUtf8(t); };
    return {
        L("[热敏打印机端口]"), s.ReceiptPrinterPort,
        L("[钱箱指令]"), s.DrawerCommand,
        L("[顾客显示屏端口]"), s.PoleDisplayPort.trimmed(),
        L("[顶部]"), DataIni::headerText(),
        L("[底部]"), L("============"),
        L("[销售单格式]"), s.SalesDocTemplate,
        L("[收银台文件]"), s.PosReceiptTemplate,
        L("[进货单文件]"), s.PurchaseDocTemplate,
        L("[进货月报表文件]"), s.PurchaseReportTemplate,
        L("[盘点单文件]"), s.StockTakeTemplate,
        L("[收支单文件]"), s.VoucherTemplate,
        L("[进货退货单文件]"), QString(),
        L("[销售退货单文件]"), QString(),
        L("[销售日报表文件]"), s.SalesDayReportTemplate,
        L("[客户对账单文件]"), s.CustomerStatementTemplate,
        L("[供应商交易表文件]"), s.SupplierStatementTemplate,
        L("[调拨单文件]"), s.TransferDocTemplate,
        L("[拆装单文件]"), s.AssemblyDocTemplate,
        L("[收银结算小票文件]"), s.SettlementSlipTemplate,
        L("[商品档案标签文件]"), s.ProductLabelTemplate,
        L("[商品档案条码文件]"), QString(),
        L("[背景图位置]"), s.BannerPicturePath,
        L("[软件皮肤界面]"), s.SkinName,
        L("[收银台的资金帐号]"), s.PosAccount,
        L("[销量查询方式]"), s.SalesQueryMode,
        L("[快速录入方式]"), line51,
        L("[数据库备份路径]"), s.BackupFolder,
        L("[类别树宽度]"), QString::number(s.PickerWidth),
        L("[选择商品左坐标]"), QString::number(s.PickerLeft),
        L("[选择商品顶坐标]"), QString::number(s.PickerTop),
        created ? L("[类别树显示]") : L("[类别树是否显示]"), s.CategoryTreeShown,
    };
}

// Returns the lines as they are, without padding. Both callers append empty lines up to kLines
// themselves, and LoadSysset_Ini needs the raw result to notice an empty file.
QStringList readPadded(bool* ok = nullptr) {
    QStringList lines = Gbk::readLines(DataIni::path(), ok);
    return lines;
}

// Blank or non-numeric text gives the fallback: " 320 " reads as 320, "" or "abc" leaves the
// caller's present value.
int toInt(const QString& text, int fallback) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}
}  // namespace

// Settings keys are not always the file's labels: the drawer command is read under 弹出钱箱的指令 but
// stored under [钱箱指令]. Banner path, skin and picker geometry are not set here, so the file takes
// whatever the fields hold at the time of the call.
void CreatSysset_Ini(const Db& db, MainState& s) {
    const auto rd = [&db](const char* key) { return Settings::read(db, QString::fromUtf8(key)); };
    s.ReceiptPrinterPort = rd("热敏打印机端口");
    s.DrawerCommand = rd("弹出钱箱的指令");
    s.PoleDisplayPort.clear();
    s.SalesDocTemplate = rd("销售单文件");
    s.PosReceiptTemplate = rd("收银台文件");
    s.PurchaseDocTemplate = rd("进货单文件");
    s.PurchaseReportTemplate = rd("进货月报表文件");
    s.StockTakeTemplate = rd("盘点单文件");
    s.VoucherTemplate = rd("收支单文件");
    s.SalesDayReportTemplate = rd("销售日报表文件");
    s.CustomerStatementTemplate = rd("客户交易表文件");
    s.SupplierStatementTemplate = rd("供应商交易表文件");
    s.TransferDocTemplate = rd("调拨单文件");
    s.AssemblyDocTemplate = rd("拆装单文件");
    s.SettlementSlipTemplate = rd("收银结算小票文件");
    s.ProductLabelTemplate = rd("商品标签文件");
    s.PosAccount = rd("收银台的资金帐号");
    s.SalesQueryMode = QStringLiteral("按商品编号");
    s.BackupFolder = defaultBackupFolder();
    s.CategoryTreeShown = QStringLiteral("是");
    QDir().mkpath(dataDir());
    Gbk::writeLines(DataIni::path(), buildLines(s, QStringLiteral("条码"), true));
}

bool LoadSysset_Ini(const Db& db, MainState& s) {
    if (!QFileInfo::exists(DataIni::path())) CreatSysset_Ini(db, s);
    // This template has no line in the file, so an empty field gets its default here.
    if (s.MemberTopUpTemplate.isEmpty()) s.MemberTopUpTemplate = QStringLiteral("会员充值凭证.fr3");
    QStringList lines = readPadded();
    if (lines.isEmpty()) {
        CreatSysset_Ini(db, s);
        Msg::info(QStringLiteral("单据格式文件设置为空，软件已自动修复。"));
        lines = readPadded();
    }
    // A file cut short reads its missing lines as empty.
    while (lines.size() < DataIni::kLines) lines << QString();
    s.ReceiptPrinterPort = lines[1];
    s.DrawerCommand = lines[3];
    s.PoleDisplayPort = lines[5];
    // The one format test. A file cut to 12 lines or fewer fails it too, since padding leaves
    // index 12 empty. By then the three device fields above have already been overwritten, while
    // the rest keep their old values.
    if (lines[12] != QStringLiteral("[收银台文件]")) {
        Msg::info(QStringLiteral("DATA文件夹里面的data.ini文件格式不正确，可联系软件客服把此文件发给你，放到DATA文件夹即可。"));
        return false;
    }
    s.SalesDocTemplate = lines[11];
    s.PosReceiptTemplate = lines[13];
    s.PurchaseDocTemplate = lines[15];
    s.PurchaseReportTemplate = lines[17];
    s.StockTakeTemplate = lines[19];
    s.VoucherTemplate = lines[21];
    s.SalesDayReportTemplate = lines[27];
    s.CustomerStatementTemplate = lines[29];
    s.SupplierStatementTemplate = lines[31];
    s.TransferDocTemplate = lines[33];
    s.AssemblyDocTemplate = lines[35];
    s.SettlementSlipTemplate = lines[37];
    s.ProductLabelTemplate = lines[39];
    s.BannerPicturePath = lines[43];
    s.SkinName = lines[45];
    s.PosAccount = lines[47];
    s.SalesQueryMode = lines[49];
    s.BackupFolder = lines[53];
    // A relative folder is resolved against the program folder only for the existence test; the
    // field keeps the text as written. The blank test is separate because an empty path could
    // resolve to the program folder itself and pass.
    const QString folder = QDir::isAbsolutePath(s.BackupFolder) ? s.BackupFolder : appPath(s.BackupFolder);
    if (s.BackupFolder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) s.BackupFolder = defaultBackupFolder();
    s.PickerWidth = toInt(lines[55], s.PickerWidth);
    s.PickerLeft = toInt(lines[57], s.PickerLeft);
    s.PickerTop = toInt(lines[59], s.PickerTop);
    s.CategoryTreeShown = lines[61];
    return true;
}

bool SaveDataIni(MainState& s) {
    // Refused only when both are empty; one of the two is enough to save.
    if (s.PosAccount.isEmpty() && s.PosReceiptTemplate.isEmpty()) {
        Msg::info(QStringLiteral("注意：[收银台文件]和[收银台的资金帐号]都为空，不能保存。"));
        return false;
    }
    QStringList old = readPadded();
    while (old.size() < DataIni::kLines) old << QString();
    // Quick-entry mode has no field, so its label and value are carried over from the old file;
    // without this a save would blank them.
    QStringList lines = buildLines(s, old[51], false);
    lines[50] = old[50];
    s.PoleDisplayPort = s.PoleDisplayPort.trimmed();
    // Anything a newer writer put after the known lines stays.
    for (int i = DataIni::kLines; i < old.size(); ++i) lines << old[i];
    return Gbk::writeLines(DataIni::path(), lines);
}
