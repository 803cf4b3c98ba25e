#include "common/schema.h"

#include "common/accounts.h"
#include "common/costhistory.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/md5.h"
#include "common/stock.h"
#include "common/upgrade.h"

namespace Schema {
namespace {
// Stored forms (see DESIGN: Database). Yes/no columns hold -1/0 and start at 0.
constexpr const char* PK = "INTEGER PRIMARY KEY AUTOINCREMENT";
constexpr const char* T = "TEXT";                  // text, memo
constexpr const char* DT = "TEXT";                 // "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"
constexpr const char* M = "REAL";                  // money and quantities, 4 decimals
constexpr const char* I = "INTEGER";
// Yes/no columns are told apart by these objects (not by their text, which other columns share).
constexpr char B[] = "INTEGER DEFAULT 0";          // yes/no
// Validity is always written by the save; a number reservation leaves it empty.
constexpr char VALID[] = "INTEGER";
constexpr const char* ONE = "REAL DEFAULT 1";      // discount multipliers: 1 = none
constexpr const char* ZERO = "REAL DEFAULT 0";
constexpr const char* NOW = "TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime'))";

// Column defaults that SQLite refuses in ALTER TABLE ADD COLUMN lose their default there.
QString addableType(const char* type) {
    const QString t = QString::fromUtf8(type);
    if (t == QLatin1String(PK)) return {};
    if (t == QLatin1String(NOW)) return QStringLiteral("TEXT");
    return t;
}

// The same forms on the PostgreSQL server. Text compares by its bytes there too ("C"), as in the
// file; an autonumber column takes its numbers from a sequence that also steps past a number a
// program wrote itself (the first user's 1, a copied row), as the file's autonumber does.
QString serverType(const char* type) {
    const QString t = QString::fromUtf8(type);
    if (t == QLatin1String(PK)) return QStringLiteral("BIGINT PRIMARY KEY");
    if (t == QLatin1String(NOW)) return QStringLiteral("TEXT COLLATE ucs_basic DEFAULT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')");
    QString out = t;
    out.replace(QLatin1String("REAL"), QLatin1String("DOUBLE PRECISION"));
    out.replace(QLatin1String("INTEGER"), QLatin1String("BIGINT"));
    if (out.startsWith(QLatin1String("TEXT"))) out.insert(4, QStringLiteral(" COLLATE ucs_basic"));
    return out;
}

QString quoted(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
}  // namespace

const QList<Table>& tables() {
    static const QList<Table> t = {
        // Settings, lists, staff, log.
        {"缺省值设定表", {{"编号", PK}, {"类别", T}, {"默认值", T}}},
        {"属性设置表", {{"编号", PK}, {"类别", T}, {"下拉值", T}}},
        {"员工资料表",
         {{"ID", PK}, {"姓名", T}, {"密码", T}, {"权限", T}, {"部门", T}, {"工号", T}, {"可登录", B},
          {"上线时间", DT}, {"工资", M}, {"入职日期", DT}, {"备注", T}, {"职称", T}, {"提成率", ZERO},
          {"职位", T}, {"住址", T}, {"联系方式", T}, {"证件号码", T}, {"性别", T}, {"学历", T},
          {"出生日期", DT}}},
        {"日志表", {{"编号", PK}, {"操作员", T}, {"操作", T}, {"时间", DT}}},
        // Cash-desk shifts.
        {"上班表", {{"编号", PK}, {"上班时间", DT}, {"下班时间", DT}, {"操作员", T}, {"上传", B}}},
        {"结算表",
         {{"编号", PK}, {"时间", DT}, {"结算员", T}, {"起时", DT}, {"止时", DT}, {"收费次数", I}, {"总额", M}}},
        // Catalogue.
        {"商品表",
         {{"ID", PK}, {"商品编号", T}, {"品名", T}, {"规格", T}, {"单位", T}, {"备注", T}, {"进价", M},
          {"单价", M}, {"供应商编号", T}, {"商品类别", T}, {"助记码", T}, {"品牌", T}, {"批发价", M},
          {"特价", B}, {"创建时间", DT}, {"库存上限", M}, {"库存下限", M}, {"会员价", M}, {"默认折扣", ONE},
          {"提成率", ZERO}, {"简介", T}, {"上传", B}, {"供应商名称", T}, {"统计", B}, {"特价到期时间", DT},
          {"辅助单位", T}, {"单位系数", ZERO}, {"售后提醒", I}}},
        {"颜色尺码表",
         {{"编号", PK}, {"商品编号", T}, {"颜色", T}, {"尺码", T}, {"条码", T}, {"批次", T}, {"期初仓库", T},
          {"期初数量", M}, {"期初进价", M}}},
        {"款式表", {{"编号", PK}, {"款式", T}, {"颜色", T}, {"尺码", T}, {"条码", T}, {"批次", T}}},
        {"类别表",
         {{"ID", PK}, {"类别名", T}, {"类别码", T}, {"时间", NOW}, {"级别", "INTEGER DEFAULT 0"}, {"母类别名", T}}},
        {"品名表", {{"ID", PK}, {"类别名", T}, {"品名", T}, {"时间", NOW}, {"顺序", T}}},
        {"仓库表", {{"编号", PK}, {"仓库", T}, {"仓库编码", T}}},
        // Partners, ledgers, points, after-sales.
        {"客户表",
         {{"ID", PK}, {"客户编号", T}, {"客户名称", T}, {"客户类型", T}, {"价格类型", T}, {"联系人", T},
          {"联系方式", T}, {"客户地址", T}, {"客户区域", T}, {"客户邮箱", T}, {"客户传真", T}, {"客户备注", T},
          {"其它资料", T}, {"助记码", T}, {"时间", NOW}, {"会员折扣", M}, {"上传", B}, {"客户生日", DT},
          {"兴趣爱好", T}, {"消费品牌", T}, {"QQ号码", T}, {"MSN号码", T}, {"客户简介", T}, {"客户密码", T},
          {"业务员", T}, {"录入员", T}, {"期初积分", ZERO}, {"期初余额", ZERO}}},
        {"客户余额明细账",
         {{"编号", PK}, {"单号", T}, {"仓库", T}, {"付款金额", M}, {"付款日期", DT}, {"付款方式", T},
          {"操作员", T}, {"单位编号", T}, {"单位名称", T}, {"备注", T}, {"时间", NOW}, {"手动", B}, {"上传", B},
          {"销售单号", T}}},
        {"积分明细账",
         {{"编号", PK}, {"单号", T}, {"仓库", T}, {"操作积分", M}, {"操作日期", DT}, {"操作员", T},
          {"客户编号", T}, {"客户名称", T}, {"备注", T}, {"时间", NOW}, {"手动", B}, {"上传", B}}},
        {"售后记录表",
         {{"编号", PK}, {"服务内容", T}, {"服务结果", T}, {"单号", T}, {"服务日期", DT}, {"客户名称", T},
          {"客户编号", T}, {"业务员", T}, {"提前提醒", I}, {"操作员", T}, {"时间", NOW}}},
        {"积分兑换明细表",
         {{"编号", PK}, {"客户编号", T}, {"会员名称", T}, {"兑换物品", T}, {"联系人", T}, {"时间", DT},
          {"当前积分", M}, {"减少积分", M}, {"剩余积分", M}, {"操作员", T}, {"仓库", T}}},
        // Purchasing.
        {"采购明细表",
         {{"编号", PK}, {"单号", T}, {"日期", DT}, {"时间", DT}, {"操作员", T}, {"商号", T}, {"商名", T},
          {"供应商地址", T}, {"供应商联系方式", T}, {"供应商联系人", T}, {"采购员", T}, {"仓库", T},
          {"付款账户", T}, {"运费", M}, {"优惠金额", M}, {"已付金额", M}, {"扣除余额", M}, {"原价总额", M},
          {"已清款", B}, {"付款单号", T}, {"有效", VALID}, {"备注", T}, {"摘要", T}, {"附加说明", T}, {"上传", B}}},
        {"采购明细记录表",
         {{"编号", PK}, {"时间", NOW}, {"单号", T}, {"商品编号", T}, {"颜色", T}, {"尺码", T}, {"批次", T},
          {"条码", T}, {"数量", M}, {"进价", M}, {"实价", M}, {"单价", M}, {"批发价", M}, {"会员价", M},
          {"商品类别", T}, {"助记码", T}, {"品牌", T}, {"品名", T}, {"规格", T}, {"单位", T}, {"商品备注", T},
          {"备注", T}, {"备注行二", T}, {"辅助单位", T}, {"单位系数", M}, {"返点", M}, {"c1", T}, {"c2", T},
          {"c3", T}, {"仓库", T}, {"商号", T}, {"商名", T}, {"经手人", T}, {"录入员", T}, {"短日期", DT},
          {"有效", VALID}, {"付款说明", T}, {"付款方式", T}, {"折扣", ONE}, {"提成率", ZERO}, {"上传", B},
          {"质保期", T}}},
        {"供应商余额明细账",
         {{"编号", PK}, {"单号", T}, {"仓库", T}, {"付款金额", M}, {"付款日期", DT}, {"付款方式", T},
          {"操作员", T}, {"单位编号", T}, {"单位名称", T}, {"备注", T}, {"时间", NOW}, {"手动", B}, {"上传", B},
          {"进货单号", T}}},
        // Sales (back office and cash desk).
        {"销售记录表",
         {{"编号", PK}, {"单号", T}, {"日期", DT}, {"时间", DT}, {"客户编号", T}, {"客户名称", T},
          {"客户地址", T}, {"联系方式", T}, {"客户联系人", T}, {"业务员", T}, {"仓库", T}, {"收款账户", T},
          {"价格类型", T}, {"折扣", ONE}, {"运费", M}, {"优惠金额", M}, {"已付金额", M}, {"客户支付", M},
          {"利润", M}, {"有效", VALID}, {"已清款", B}, {"已对账", B}, {"已结算", B}, {"已离开", B}, {"备注", T},
          {"附加说明", T}, {"摘要", T}, {"发运方式", T}, {"付款单号", T}, {"操作员", T}, {"修改人", T},
          {"修改时间", DT}, {"快递名称", T}, {"快递单号", T}, {"提成率", ZERO}, {"上传", B}, {"付款日期", DT},
          {"部门", T}}},
        {"销售记录明细表",
         {{"编号", PK}, {"单号", T}, {"商品编号", T}, {"品名", T}, {"规格", T}, {"单位", T}, {"条码", T},
          {"颜色", T}, {"尺码", T}, {"批次", T}, {"商品类别", T}, {"助记码", T}, {"品牌", T}, {"商品备注", T},
          {"备注", T}, {"备注行二", T}, {"数量", M}, {"单价", M}, {"批发价", M}, {"会员价", M}, {"实价", M},
          {"折扣", ONE}, {"进价", M}, {"发货仓库", T}, {"有效", VALID}, {"特价", B}, {"客户编号", T}, {"客户名", T},
          {"销售员", T}, {"录入员", T}, {"短日期", DT}, {"时间", DT}, {"进货单号", T}, {"辅助单位", T},
          {"单位系数", M}, {"付款方式", T}, {"付款说明", T}, {"返点", M}, {"提成率", ZERO}, {"产地", T},
          {"统计", B}, {"商品ID", I}, {"售后提醒", I}, {"利润", M}, {"上传", B}, {"质保期", T},
          {"供应商编号", T}}},
        // Stock operations.
        {"盘点记录表",
         {{"编号", PK}, {"单号", T}, {"盘点日期", DT}, {"操作员", T}, {"盘点人员", T}, {"盘点仓库", T},
          {"盘点方法", T}, {"盘点类别", T}, {"损失总量", M}, {"损失总额", M}, {"盘点概况", T}, {"盘盈总量", M},
          {"盘盈总额", M}, {"时间", DT}, {"有效", VALID}, {"盘点范围", T}}},
        {"盘点明细记录表",
         {{"编号", PK}, {"日期", DT}, {"单号", T}, {"商品编号", T}, {"品名", T}, {"规格", T}, {"单位", T},
          {"帐面数", M}, {"盘点数", M}, {"数量差", M}, {"盘点备注", T}, {"进价", M}, {"进价差", M},
          {"商品ID", I}, {"商品类别", T}, {"助记码", T}, {"仓库", T}, {"品牌", T}, {"备注", T}, {"条码", T},
          {"盘点类别", T}, {"c1", M}, {"c2", M}, {"c3", M}, {"c4", M}, {"c5", M}, {"单价", M}, {"颜色", T},
          {"尺码", T}, {"辅助单位", T}, {"单位系数", M}, {"批次", T}, {"有效", VALID}, {"时间", DT},
          {"进货单号", T}}},
        {"调拨表",
         {{"编号", PK}, {"日期", DT}, {"单号", T}, {"目标仓库", T}, {"件数", M}, {"操作员", T}, {"调拨原因", T},
          {"时间", NOW}, {"经手人", T}, {"来源仓库", T}, {"有效", VALID}, {"附加说明", T}}},
        {"调拨明细表",
         {{"编号", PK}, {"单号", T}, {"来源仓库", T}, {"目标仓库", T}, {"商品ID", I}, {"商品类别", T},
          {"商品编号", T}, {"助记码", T}, {"品名", T}, {"规格", T}, {"单位", T}, {"条码", T}, {"数量", M},
          {"单价", M}, {"调拨数", M}, {"进货单号", T}, {"供应商编号", T}, {"时间", NOW}, {"品牌", T},
          {"备注", T}, {"日期", DT}, {"批次", T}, {"调拨类别", T}, {"辅助单位", T}, {"单位系数", M},
          {"有效", VALID}, {"颜色", T}, {"尺码", T}, {"进价", M}, {"批发价", M}, {"会员价", M}, {"提成率", M}}},
        {"拆装记录表",
         {{"编号", PK}, {"拆装类别", T}, {"单号", T}, {"日期", DT}, {"拆装说明", T}, {"操作员", T},
          {"时间", NOW}, {"上传", B}, {"拆装数量", M}, {"仓库", T}}},
        {"拆装记录明细表",
         {{"编号", PK}, {"拆装类别", T}, {"单号", T}, {"日期", DT}, {"商品类别", T}, {"商品编号", T},
          {"品名", T}, {"规格", T}, {"条码", T}, {"单位", T}, {"数量", M}, {"进价", M}, {"仓库", T}, {"品牌", T},
          {"备注", T}, {"助记码", T}, {"库存ID", I}, {"时间", NOW}, {"单价", M}, {"上传", B}, {"批次", T},
          {"颜色", T}, {"尺码", T}, {"成品编号", T}, {"辅助单位", T}, {"单位系数", M}, {"库存数", M},
          {"拆装目标", B}}},
        // Money and fixed assets.
        {"现金银行表",
         {{"编号", PK}, {"帐号名称", T}, {"币种名称", "TEXT DEFAULT '人民币'"}, {"汇率", ONE},
          {"更新时间", DT}, {"期初金额", ZERO}}},
        {"临时收支表",
         {{"编号", PK}, {"单号", T}, {"日期", DT}, {"收支类别", T}, {"操作账户", T}, {"支出总额", M},
          {"附加说明", T}, {"摘要", T}, {"有效", VALID}, {"使用人", T}, {"收支单位", T}, {"操作员", T},
          {"收入总额", M}, {"上传", B}, {"仓库", T}, {"经手人", T}}},
        {"临时收支明细记录",
         {{"编号", PK}, {"单号", T}, {"费用名称", T}, {"收入金额", M}, {"支出金额", M}, {"费用备注", T},
          {"短日期", DT}, {"有效", VALID}, {"上传", B}, {"录入员", T}, {"操作账户", T}, {"时间", NOW}}},
        {"固定资产表",
         {{"ID", PK}, {"资产编号", T}, {"资产名称", T}, {"资产规格", T}, {"资产单位", T}, {"资产数量", M},
          {"资产原价", M}, {"资产现价", M}, {"购置日期", DT}, {"保修信息", T}, {"厂家名称", T}, {"厂家电话", T},
          {"资产备注", T}, {"已报废", B}, {"报废日期", DT}, {"维修记录", T}}},
    };
    return t;
}

const QList<Index>& indexes() {
    // Stock, balances and points are computed from these tables on every show; each lookup
    // below is one of theirs.
    static const QList<Index> i = {
        // Documents by number: headers and lines.
        {"ix_采购明细表_单号", "采购明细表", "单号"},
        {"ix_采购明细记录表_单号", "采购明细记录表", "单号"},
        {"ix_销售记录表_单号", "销售记录表", "单号"},
        // The sales list sums each order's lines from this index alone.
        {"ix_销售记录明细表_单号_金额", "销售记录明细表", "单号,实价,数量,进价"},
        {"ix_盘点记录表_单号", "盘点记录表", "单号"},
        {"ix_盘点明细记录表_单号", "盘点明细记录表", "单号"},
        {"ix_调拨表_单号", "调拨表", "单号"},
        {"ix_调拨明细表_单号", "调拨明细表", "单号"},
        {"ix_拆装记录表_单号", "拆装记录表", "单号"},
        {"ix_拆装记录明细表_单号", "拆装记录明细表", "单号"},
        {"ix_临时收支表_单号", "临时收支表", "单号"},
        {"ix_临时收支明细记录_单号", "临时收支明细记录", "单号"},
        // Stock: the variant key, then where the line counts, whether it counts and its quantity.
        // Covering, so one product's lines are found and the whole shop is summed from the index
        // alone, in variant order. Codes without regard to case, as the stock counts them.
        {"ix_颜色尺码表_库存_nocase", "颜色尺码表", "商品编号 COLLATE NOCASE,颜色,尺码,条码,批次,期初仓库,期初数量"},
        {"ix_采购明细记录表_库存_nocase", "采购明细记录表", "商品编号 COLLATE NOCASE,颜色,尺码,条码,批次,仓库,有效,数量"},
        {"ix_销售记录明细表_库存_nocase", "销售记录明细表", "商品编号 COLLATE NOCASE,颜色,尺码,条码,批次,发货仓库,有效,数量"},
        {"ix_盘点明细记录表_库存_nocase", "盘点明细记录表", "商品编号 COLLATE NOCASE,颜色,尺码,条码,批次,仓库,有效,数量差"},
        {"ix_调拨明细表_库存_nocase", "调拨明细表", "商品编号 COLLATE NOCASE,颜色,尺码,条码,批次,来源仓库,目标仓库,有效,调拨数"},
        {"ix_拆装记录明细表_库存_nocase", "拆装记录明细表", "商品编号 COLLATE NOCASE,颜色,尺码,条码,批次,仓库,拆装类别,数量"},
        // Exact code lookups of a product's variant rows, frequent and in many places. The line
        // tables have none: each index costs a save a page per line, and their readers compare
        // codes without regard to case through the stock index.
        {"ix_颜色尺码表_商品编号", "颜色尺码表", "商品编号"},
        // Stock per warehouse.
        {"ix_颜色尺码表_期初仓库", "颜色尺码表", "期初仓库"},
        {"ix_采购明细记录表_仓库", "采购明细记录表", "仓库"},
        {"ix_销售记录明细表_发货仓库", "销售记录明细表", "发货仓库"},
        {"ix_盘点明细记录表_仓库", "盘点明细记录表", "仓库"},
        {"ix_调拨明细表_来源仓库", "调拨明细表", "来源仓库"},
        {"ix_调拨明细表_目标仓库", "调拨明细表", "目标仓库"},
        {"ix_拆装记录明细表_仓库", "拆装记录明细表", "仓库"},
        // Balances and points by partner.
        {"ix_客户余额明细账_单号", "客户余额明细账", "单号"},
        {"ix_客户余额明细账_销售单号", "客户余额明细账", "销售单号"},
        {"ix_供应商余额明细账_单号", "供应商余额明细账", "单号"},
        {"ix_供应商余额明细账_进货单号", "供应商余额明细账", "进货单号"},
        {"ix_销售记录表_客户编号", "销售记录表", "客户编号"},
        {"ix_采购明细表_商号", "采购明细表", "商号"},
        {"ix_售后记录表_客户编号", "售后记录表", "客户编号"},
        // Covering the balance and points unions: one partner's documents come in number order
        // from the index alone, and the list forms read no table rows.
        {"ix_销售记录明细表_往来", "销售记录明细表", "客户编号,有效,单号,客户名,特价,实价,数量"},
        {"ix_采购明细记录表_往来", "采购明细记录表", "商号,有效,单号,商名,实价,数量"},
        {"ix_客户余额明细账_往来", "客户余额明细账", "单位编号,单位名称,付款金额"},
        {"ix_供应商余额明细账_往来", "供应商余额明细账", "单位编号,单位名称,付款金额"},
        {"ix_积分明细账_往来", "积分明细账", "客户编号,客户名称,操作积分"},
        // Account balances: the money movements by account, then date, covering the amounts, so one
        // account's balance (of a period too) is summed from the index alone.
        {"ix_客户余额明细账_资金", "客户余额明细账", "付款方式,付款日期,付款金额"},
        {"ix_供应商余额明细账_资金", "供应商余额明细账", "付款方式,付款日期,付款金额"},
        {"ix_临时收支明细记录_资金", "临时收支明细记录", "操作账户,短日期,有效,收入金额,支出金额"},
        {"ix_采购明细表_资金", "采购明细表", "付款账户,日期,有效,运费"},
        {"ix_销售记录表_资金", "销售记录表", "收款账户,日期,有效,运费"},
        // Registers and lookups. The small registers (warehouses, categories, accounts) get none: a
        // covering index would hand their unordered lists back in name order, not table order.
        {"ix_商品表_商品编号", "商品表", "商品编号"},
        // Codes are compared without regard to case when products are looked up or checked.
        {"ix_商品表_商品编号_nocase", "商品表", "商品编号 COLLATE NOCASE"},
        {"ix_颜色尺码表_条码", "颜色尺码表", "条码"},
        {"ix_客户表_客户编号", "客户表", "客户编号"},
        {"ix_客户表_客户名称", "客户表", "客户名称"},
        {"ix_员工资料表_姓名", "员工资料表", "姓名"},
        {"ix_缺省值设定表_类别", "缺省值设定表", "类别"},
        {"ix_属性设置表_类别", "属性设置表", "类别"},
    };
    return i;
}

// Indexes an earlier version made that a wider one above now serves.
const char* const kRetiredIndexes[] = {
    "ix_颜色尺码表_变体", "ix_采购明细记录表_变体", "ix_销售记录明细表_变体",
    "ix_盘点明细记录表_变体", "ix_调拨明细表_变体",    "ix_拆装记录明细表_变体",
    // The partner code indexes the balance and points indexes begin with.
    "ix_客户余额明细账_单位编号", "ix_供应商余额明细账_单位编号", "ix_积分明细账_客户编号",
    "ix_销售记录明细表_客户编号", "ix_采购明细记录表_商号",
    // The stock indexes of exact codes, and the sales lines' own NOCASE code index: the stock
    // indexes compare codes without regard to case now and serve that lookup too.
    "ix_颜色尺码表_库存", "ix_采购明细记录表_库存", "ix_销售记录明细表_库存",
    "ix_盘点明细记录表_库存", "ix_调拨明细表_库存", "ix_拆装记录明细表_库存",
    "ix_销售记录明细表_商品编号_nocase", "ix_采购明细记录表_商品编号", "ix_销售记录明细表_商品编号",
    // The account indexes the covering account balance indexes begin with.
    "ix_客户余额明细账_付款方式", "ix_供应商余额明细账_付款方式", "ix_临时收支明细记录_操作账户",
    "ix_采购明细表_付款账户", "ix_销售记录表_收款账户",
    // The sales lines by number: the index that also covers their amounts begins with it.
    "ix_销售记录明细表_单号",
};

namespace {
QStringList columnsOfType(std::initializer_list<const char*> types) {
    QStringList names;
    for (const Table& t : tables())
        for (const Column& c : t.columns)
            for (const char* type : types)
                if (c.type == type && !names.contains(QString::fromUtf8(c.name)))
                    names << QString::fromUtf8(c.name);
    return names;
}
}  // namespace

bool isFlagColumn(const QString& column) {
    static const QStringList flags = columnsOfType({B, VALID});
    return flags.contains(column, Qt::CaseInsensitive);
}

bool isAutoNumberColumn(const QString& column) {
    static const QStringList keys = columnsOfType({PK});
    return keys.contains(column, Qt::CaseInsensitive);
}

QString defaultOptionString() { return QString(50, QLatin1Char('0')); }

const QList<Setting>& settings() {
    // 收银台的资金帐号 is not here: it takes the first account when it is inserted.
    static const QList<Setting> s = {
        // Company data and numbers.
        {"单位名称", "我的商店"},
        {"公司网址", ""},
        {"公司电话", ""},
        {"会员打折", "1"},
        {"最低打折", "0"},
        {"存货提醒上限", "1000"},
        {"存货提醒下限", "0"},
        {"默认单价公式", "1.3"},
        {"默认批发价公式", "1.2"},
        {"默认会员价公式", "1.2"},
        {"商品编号基数", "0"},
        {"会员积分比率", "1"},
        {"商品编号位数", "3"},
        {"客户编号位数", "3"},
        {"条码称识别码", "20"},
        {"条码称计量方式", "金额"},
        {"单号长度", "6"},
        {"另外台打印机重复打单", ""},
        {"盘点时间", "2001-01-01 00:00:01"},
        // Captions.
        {"单价设定", "单价"},
        {"批发价设定", "批发价"},
        {"会员价设定", "会员价"},
        {"品名设定", "品名"},
        {"规格设定", "规格"},
        {"备注设定", "备注"},
        {"质保期设定", "质保期"},
        {"颜色设定", "颜色"},
        {"品牌设定", "品牌"},
        {"尺码设定", "尺码"},
        {"条码设定", "条码"},
        {"备注行二设定", "备注行二"},
        {"批次设定", "批次"},
        {"进货单自定义名称1", "自定义1"},
        {"进货单自定义名称2", "自定义2"},
        {"进货单自定义名称3", "自定义3"},
        {"进货单附加说明名称", "附加说明"},
        // Seeds of data/data.ini.
        {"热敏打印机端口", "COM1"},
        {"弹出钱箱的指令", "CHR(27)+'p'+CHR(7)"},
        {"销售单文件", "销售单-简单.fr3"},
        {"收银台文件", "收银小票-小.fr3"},
        {"进货单文件", "进货单-简单.fr3"},
        {"进货月报表文件", "进货月报表.fr3"},
        {"盘点单文件", "盘点单.fr3"},
        {"收支单文件", "收支单.fr3"},
        {"销售日报表文件", "销售日报表.fr3"},
        {"客户交易表文件", "客户对账单.fr3"},
        {"供应商交易表文件", "供应商交易表.fr3"},
        {"调拨单文件", "调拨单.fr3"},
        {"拆装单文件", "拆装单.fr3"},
        {"收银结算小票文件", "销售单-收银结算小票.fr3"},
        {"商品标签文件", "商品标签.fr3"},
        // Login and options.
        {"系统设置", "00000000000000000000000000000000000000000000000000"},
        {"记住密码", "否"},
        // Read by single windows.
        {"压缩数据库", "否"},
        {"短信平台帐号", ""},
        {"短信平台密码", ""},
        {"短信平台手机", ""},
        {"短信平台内容", ""},
        {"收银台皮肤风格", ""},
        {"销售总额取整", "否"},
        {"销售单的进价方式", "当时进价"},
        // Rows the upgrade inserts that nothing reads.
        {"商品叠加", "否"},
        {"单价过低改为默认", "否"},
        {"一般方式打印小票", "否"},
        {"订货单文件", "订货单.fr3"},
        {"采购退货单文件", "采购退货单.fr3"},
        {"收银台可改应收", "否"},
        {"收银台查询方式", "商品编号"},
        {"销售订单使用", "单价"},
        {"欠款销售使用", "单价"},
        {"显示利润", "否"},
        {"最小化图标", "否"},
        {"库存数量过低不显示", "是"},
        {"更改库存进价", "否"},
        {"品名全部显示", "否"},
        {"零单价备注为赠送", "否"},
        {"单号加上短日期", "否"},
        {"收银台使用", "单价"},
        {"相同条码提示", "是"},
        {"默认提成率", "0"},
        {"销售取消仓库限制", "否"},
        {"背景图保存位置", "无"},
        {"进货选择重叠数量", "是"},
        {"软件皮肤风格", "无"},
        {"收银台自定义列", "是"},
        {"库存提醒用库存信息", "是"},
        {"选择树的宽度", "97"},
        {"客户显示屏端口", "COM1"},
        {"库存信息分类树是否显示", "是"},
    };
    return s;
}

bool isAutoNumberType(const char* type) { return qstrcmp(type, PK) == 0; }

QString serverSequence(const QString& table, const QString& column) {
    return (table + QLatin1Char('_') + column + QStringLiteral("_seq")).toLower();
}
QString serverNumbering(const QString& table, const QString& column) {
    return (table + QLatin1Char('_') + column + QStringLiteral("_next")).toLower();
}

namespace {
// The server's autonumber: a sequence, and a trigger that takes a number from it for a row
// that brings none and moves it past a number a row brings.
void serverAutoNumber(const Db& db, const QString& table, const QString& column) {
    const QString seq = quoted(serverSequence(table, column));
    const QString fn = quoted(serverNumbering(table, column));
    const QString col = quoted(column.toLower());
    db.exec(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1").arg(seq));
    db.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT nextval('%3')")
                .arg(quoted(table), col, QString(seq).replace(QLatin1Char('\''), QStringLiteral("''"))));
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                           "IF NEW.%2 IS NULL THEN NEW.%2 := nextval('%3'); "
                           "ELSIF NEW.%2 > (SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %3) "
                           "THEN PERFORM setval('%3', NEW.%2); END IF; RETURN NEW; END $f$")
                .arg(fn, col, seq));
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(fn, quoted(table)));
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1()").arg(fn, quoted(table)));
}

void ensureTable(const Db& db, const Table& table) {
    const QString name = QString::fromUtf8(table.name);
    if (!db.tableExists(name)) {
        QStringList defs;
        for (const Column& c : table.columns)
            defs << quoted(QString::fromUtf8(c.name)) + QLatin1Char(' ') +
                        (db.isServer() ? serverType(c.type) : QString::fromUtf8(c.type));
        db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(name), defs.join(QStringLiteral(", "))));
        if (db.isServer())
            for (const Column& c : table.columns)
                if (isAutoNumberType(c.type)) serverAutoNumber(db, name, QString::fromUtf8(c.name));
        return;
    }
    // An older file: add what it lacks, keep what it has (also a column of another type).
    QStringList have;
    for (const QString& c : db.columns(name)) have << c.toLower();
    for (const Column& c : table.columns) {
        const QString col = QString::fromUtf8(c.name);
        if (have.contains(col.toLower())) continue;
        const QString type = db.isServer() ? serverType(c.type) : addableType(c.type);
        if (type.isEmpty() || isAutoNumberType(c.type)) continue;  // a key column cannot be added afterwards
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoted(name), quoted(col), type));
    }
}

void ensureFirstUser(const Db& db) {
    if (db.exists(QStringLiteral("SELECT 1 FROM 员工资料表 WHERE ID=1"))) return;
    db.exec(QStringLiteral("INSERT INTO 员工资料表(ID,姓名,密码,权限,部门,工号,可登录,提成率) "
                           "VALUES(1,:str1,:str2,:str3,'',:str4,-1,0)"),
            {{"str1", QStringLiteral("管理员")},
             {"str2", Md5Hex(DbIni::value(DbIni::kDefaultPassword))},
             {"str3", QString(100, QLatin1Char('1'))},
             {"str4", QStringLiteral("1")}});
}
}  // namespace

void insertMissingSettings(const Db& db) {
    for (const Setting& s : settings())
        Upgrade::AddSysSet(db, QString::fromUtf8(s.key), QString::fromUtf8(s.value));
    // The cash desk's money account: the first account at the time of the insert.
    const QVariant first = db.scalar(QStringLiteral("SELECT 帐号名称 FROM 现金银行表 ORDER BY 编号 LIMIT 1"));
    Upgrade::AddSysSet(db, QStringLiteral("收银台的资金帐号"), first.isValid() ? first.toString() : QString());
}

void ensure(const Db& db) {
    Db::Transaction t(db, Db::Transaction::Immediate);
    if (db.isServer()) {
        // Codes and names compare without regard to letter case (COLLATE NOCASE), Chinese names
        // sort in pinyin order (COLLATE PINYIN), as on the file.
        if (!db.exists(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname='nocase'")))
            db.exec(QStringLiteral("CREATE COLLATION nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"));
        if (!db.exists(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname='pinyin'")))
            db.exec(QStringLiteral("CREATE COLLATION pinyin (provider = icu, locale = 'zh-u-co-pinyin')"));
        // The file's pinyin order is the order of the names' GBK bytes (the first-level characters
        // by pinyin, then the second level by radical; digits and Latin letters before them,
        // capitals first); ICU's differs for all of these. "ORDER BY x COLLATE PINYIN" reads as
        // ORDER BY pinyin_key(x) on the server. A character GBK lacks counts as "?", as on the file.
        db.exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION pinyin_key(t text) RETURNS bytea LANGUAGE plpgsql IMMUTABLE STRICT AS $body$ "
            "DECLARE k bytea := ''::bytea; BEGIN "
            "RETURN convert_to(t, 'GBK'); "
            "EXCEPTION WHEN others THEN "
            "FOR i IN 1 .. char_length(t) LOOP "
            "BEGIN k := k || convert_to(substr(t, i, 1), 'GBK'); "
            "EXCEPTION WHEN others THEN k := k || convert_to('?', 'GBK'); END; "
            "END LOOP; "
            "RETURN k; "
            "END $body$"));
    }
    for (const Table& table : tables()) ensureTable(db, table);
    for (const char* name : kRetiredIndexes)
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(QString::fromUtf8(name))));
    for (const Index& ix : indexes()) {
        QStringList cols;
        for (const QString& c : QString::fromUtf8(ix.columns).split(QLatin1Char(','))) {
            // "列 COLLATE NOCASE": the name is quoted, the collation stays a keyword.
            const int at = int(c.indexOf(QLatin1Char(' ')));
            cols << (at < 0 ? quoted(c) : quoted(c.left(at)) + c.mid(at));
        }
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                    .arg(quoted(QString::fromUtf8(ix.name)), quoted(QString::fromUtf8(ix.table)),
                         cols.join(QLatin1Char(','))));
    }
    insertMissingSettings(db);
    ensureFirstUser(db);

    // The current stock kept by the database: its table and the triggers on the line tables
    // (filled from the lines when the table is new).
    Stock::ensureKept(db);
    // The account balances' day totals, kept the same way.
    AccountBalance::ensureKept(db);
    // The purchase cost history of the average-cost reports, kept the same way.
    CostHistory::ensureKept(db);

    t.commit();
}
}  // namespace Schema
