/*
 * Checks that an update has been completed, then fills CashState from the settings rows, data.ini
 * and the customer table, and opens the user's shift. The functions are separate steps that share
 * only the database and the CashState passed in. loadSettings must come before defaultCustomer,
 * whose fallback uses a caption it loads, and clockIn needs CurrentUser to be set. Bad numbers do
 * not stop the loading: they become 0 and their messages are gathered in the caller's list.
 */
#include "cashdesk/startup.h"

#include <QFileInfo>

#include "cashdesk/cashstate.h"
#include "common/db.h"
#include "common/settings.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/numberinput.h"

namespace CashStartup {

Guard guard(const Db& db) {
    // This is a probe: the value read is dropped and only whether the query opens matters. It
    // comes before the marker file, so when both conditions hold, UpdateUnfinished is the one
    // reported.
    if (!db.checkopensql(QStringLiteral("select 客户密码 from 客户表 limit 1"))) return Guard::UpdateUnfinished;
    if (QFileInfo::exists(dataDir() + QStringLiteral("/UpdateOK.ini"))) return Guard::UpdateMarker;
    return Guard::Ok;
}

QString guardMessage(Guard g) {
    switch (g) {
    case Guard::UpdateUnfinished:
        return QStringLiteral("上次更新有操作未完成，请打开软件主程序会自动调整，或者登录软件后尝试重新更新一次。");
    case Guard::UpdateMarker:
        return QStringLiteral("上次更新后，有操作未完成，请先打开软件后台主程序，软件会弹出更新内容提示的。");
    case Guard::Ok: break;
    }
    return {};
}

QString notANumberMessage(const QString& what, const QString& value) {
    // Both texts go into one arg call, so a "%2" that happens to stand in one of them is shown as
    // it is and not filled in.
    return QStringLiteral("%1的值“%2”不是有效的数字，将使用默认值。").arg(what, value);
}

void loadSettings(const Db& db, CashState& s, QStringList* problems) {
    const auto read = [&db](const char* key) { return Settings::read(db, QString::fromUtf8(key)); };
    s.OptionString = read("系统设置");
    // Works on the string just read, so it has to follow the line above.
    s.unpackOptions();
    s.MinDiscount = read("最低打折").trimmed();
    s.CompanyName = read("单位名称");
    s.CompanyUrl = read("公司网址");
    s.CompanyPhone = read("公司电话");
    // Blank text gives the default. Other text comes back untrimmed, which is why the price
    // captions below are trimmed before they are passed in.
    const auto orDefault = [](const QString& v, const QString& d) { return v.trimmed().isEmpty() ? d : v; };
    s.CustomerCodeDigits = orDefault(read("客户编号位数"), QStringLiteral("3"));
    s.ProductCodeDigits = orDefault(read("商品编号位数"), QStringLiteral("3"));
    s.ScaleCode = orDefault(read("条码称识别码"), QStringLiteral("20"));
    s.ScaleMode = orDefault(read("条码称计量方式"), QStringLiteral("金额"));
    const QString rate = read("会员积分比率").trimmed();
    const NumberInput::Reading pointsRate = NumberInput::parse(rate);
    s.MemberPointsRate = pointsRate.ok() ? pointsRate.value : 0;
    // An empty rate means 0 without a message. Text that is not a number also gives 0 but is
    // reported, if the caller passed a list.
    if (!pointsRate.ok() && pointsRate.status != NumberInput::Status::Empty) {
        s.MemberPointsRate = 0;
        if (problems) *problems << notANumberMessage(QStringLiteral("会员积分比率"), rate);
    }
    s.MemberDiscount = read("会员打折").trimmed();
    s.RetailPriceCaption = orDefault(read("单价设定").trimmed(), QStringLiteral("单价"));
    s.WholesalePriceCaption = orDefault(read("批发价设定").trimmed(), QStringLiteral("批发价"));
    s.MemberPriceCaption = orDefault(read("会员价设定").trimmed(), QStringLiteral("会员价"));
    s.NameCaption = read("品名设定");
    s.SpecCaption = read("规格设定");
    s.RemarkCaption = read("备注设定");
    s.ColourCaption = read("颜色设定");
    s.SizeCaption = read("尺码设定");
    s.BarcodeCaption = read("条码设定");
    s.Remark2Caption = read("备注行二设定");
    s.BatchCaption = read("批次设定");
    s.DocNumberWidth = read("单号长度");
    s.DuplicateReceiptPrinter = read("另外台打印机重复打单");
}

bool clockIn(const Db& db, CashState& s) {
    const QString open = QStringLiteral("select 上班时间 from 上班表 where 操作员=:s1 and 下班时间 is null order by 编号");
    const Params user{{QStringLiteral("s1"), s.CurrentUser}};
    // A shift still open from an earlier login is continued, so logging in again adds no second
    // row.
    if (!db.exists(open, user)) {
        const QString now = Clock::nowText();
        db.exec(QStringLiteral("insert into 上班表(上班时间,操作员) values(:str1,:str2)"),
                {{QStringLiteral("str1"), now}, {QStringLiteral("str2"), s.CurrentUser}});
    }
    // Read back with the same query whether the shift is old or new, so ShiftStart is the text the
    // table holds. With several open shifts the one with the lowest 编号 comes first.
    const QVariant start = db.scalar(open, user);
    if (!start.isValid()) return false;
    s.ShiftStart = start.toString();
    return true;
}

IniResult loadDataIni(CashState& s, QStringList* problems) {
    const QString path = dataDir() + QStringLiteral("/data.ini");
    if (!QFileInfo::exists(path)) return IniResult::Missing;
    const QStringList lines = Gbk::readLines(path);
    // Indexes count from 0, so line(1) is the second line of the file. A file that is too short
    // gives empty text for the lines it lacks.
    const auto line = [&lines](int i) { return i < lines.size() ? lines.at(i) : QString(); };
    s.ReceiptPrinterPort = line(1);
    s.DrawerCommand = line(3);
    s.DisplayPort = line(5).trimmed();
    s.HasDisplay = !s.DisplayPort.isEmpty();
    s.ReceiptHeaderText = line(7);
    s.ReceiptFooterText = line(9);
    s.PosReceiptTemplate = line(13);
    s.SettlementSlipTemplate = line(37);
    s.PosAccount = line(47);
    // Blank gives 0 silently, "12" gives 12, and "12a" gives 0 with a message.
    const auto number = [&](int i, const char* what) {
        const QString v = line(i).trimmed();
        if (v.isEmpty()) return 0;
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok && problems) *problems << notANumberMessage(QString::fromUtf8(what), v);
        return ok ? n : 0;
    };
    s.PickerLeft = number(57, "data.ini 第58行（选择商品窗口的左边位置）");
    s.PickerTop = number(59, "data.ini 第60行（选择商品窗口的上边位置）");
    return IniResult::Ok;
}

Customer defaultCustomer(const Db& db, CashState& s) {
    Customer c;
    // A row whose 客户类型 is null is passed over too, because comparing null with <> is not true in
    // SQL.
    const QList<Row> rows =
        db.rows(QStringLiteral("select * from 客户表 where 客户类型<>'供应商' order by 客户编号 limit 1"));
    if (rows.isEmpty()) {
        c.name = QStringLiteral("临时客户");
        c.code = QStringLiteral("0");
        c.priceType = s.RetailPriceCaption;
    } else {
        const Row& r = rows.first();
        c.found = true;
        c.name = r.value(QStringLiteral("客户名称")).toString();
        c.code = r.value(QStringLiteral("客户编号")).toString();
        c.contact = r.value(QStringLiteral("联系人")).toString();
        c.address = r.value(QStringLiteral("客户地址")).toString();
        c.phone = r.value(QStringLiteral("联系方式")).toString();
        c.priceType = r.value(QStringLiteral("价格类型")).toString();
    }
    // Phone and price type do not go into the state; a caller finds them only in the returned
    // Customer.
    s.DefaultCustomerName = c.name;
    s.DefaultCustomerCode = c.code;
    s.DefaultCustomerContact = c.contact;
    s.DefaultCustomerAddress = c.address;
    return c;
}

namespace {
QStringList columnTexts(const Db& db, const QString& sql, const Params& params = {}) {
    QStringList out;
    // A null cell becomes an empty entry, so the list keeps one entry for each row.
    for (const QVariant& v : db.column(sql, params)) out << v.toString();
    return out;
}
}  // namespace

QStringList staffNames(const Db& db) { return columnTexts(db, QStringLiteral("select 姓名 from 员工资料表 order by ID")); }

QStringList warehouses(const Db& db) { return columnTexts(db, QStringLiteral("select 仓库 from 仓库表 order by 编号")); }

QStringList accounts(const Db& db) { return columnTexts(db, QStringLiteral("select 帐号名称 from 现金银行表 order by 编号")); }

void dropReservation(const Db& db, const QString& number, const QString& user) {
    if (number.isEmpty()) return;
    // A null 运费 marks the placeholder, so a row that has a value there, even 0, is left alone.
    db.updatesql(QStringLiteral("delete from 销售记录表 where 单号=:n and 运费 is null and 操作员=:u"),
                 {{QStringLiteral("n"), number}, {QStringLiteral("u"), user}});
}

}  // namespace CashStartup
