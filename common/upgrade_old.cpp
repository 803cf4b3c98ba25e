// The upgrade's steps for data files of older layouts: the data they hold is carried into the
// columns the current layout reads (paid amounts of settled orders, validity of transfers and
// stock-takes, a variant row for every product, rates instead of percentages), and the tables and
// columns the current layout no longer has are dropped. Each block runs when its probe fails, as
// the rest of the upgrade does, and adds the columns it fills itself, so that a file missing them
// is filled rather than skipped. Statements ignore their own failure; the settings inserts and the
// product walk do not.
#include <QDir>
#include <QFile>

#include "common/db.h"
#include "common/schema.h"
#include "common/upgrade.h"
#include "platform/appdir.h"

namespace Upgrade {
namespace {

QString q(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

const Schema::Table* schemaTable(const QString& table) {
    for (const Schema::Table& t : Schema::tables())
        if (QString::fromUtf8(t.name) == table) return &t;
    return nullptr;
}

// The type the current layout gives the column, in a form ALTER TABLE accepts; `fallback` for a
// column of a table the current layout no longer has.
QString typeOf(const QString& table, const QString& column, const QString& fallback) {
    if (const Schema::Table* t = schemaTable(table))
        for (const Schema::Column& c : t->columns)
            if (QString::fromUtf8(c.name) == column) {
                const QString type = QString::fromUtf8(c.type);
                if (type.contains(QLatin1String("PRIMARY KEY"))) return QStringLiteral("INTEGER");
                if (type.contains(QLatin1String("strftime"))) return QStringLiteral("TEXT");
                return type;
            }
    return fallback;
}

void add(const Db& db, const QString& table, const QString& column, const QString& fallback = QStringLiteral("TEXT")) {
    AddZiduan(db, table, column, typeOf(table, column, fallback));
}

bool hasColumn(const Db& db, const QString& table, const QString& column) {
    return db.tableExists(table) && db.columns(table).contains(column, Qt::CaseInsensitive);
}

// Adds the column and gives every row that was there before the value; a column already there
// gets the value only where it is empty.
void addFilled(const Db& db, const QString& table, const QString& column, const QString& valueSql,
               const QString& fallback = QStringLiteral("TEXT")) {
    if (!db.tableExists(table)) return;
    const bool had = hasColumn(db, table, column);
    add(db, table, column, fallback);
    db.updatesql(QStringLiteral("UPDATE %1 SET %2=%3%4")
                     .arg(q(table), q(column), valueSql,
                          had ? QStringLiteral(" WHERE %1 IS NULL").arg(q(column)) : QString()));
}

void fillEmpty(const Db& db, const QString& table, const QString& column, const QString& valueSql,
               const Params& params = {}) {
    db.updatesql(QStringLiteral("UPDATE %1 SET %2=%3 WHERE %2 IS NULL").arg(q(table), q(column), valueSql), params);
}

void dropTable(const Db& db, const QString& table) { db.updatesql(QStringLiteral("DROP TABLE %1").arg(q(table))); }

void dropColumn(const Db& db, const QString& table, const QString& column) {
    db.updatesql(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(q(table), q(column)));
}

// A table of the current layout, created with its columns where it is missing.
void createFromLayout(const Db& db, const QString& table) {
    const Schema::Table* t = schemaTable(table);
    if (!t || db.tableExists(table)) return;
    QStringList defs;
    for (const Schema::Column& c : t->columns)
        defs << q(QString::fromUtf8(c.name)) + QLatin1Char(' ') + QString::fromUtf8(c.type);
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(q(table), defs.join(QStringLiteral(", "))));
}

// Inserts the settings row with the default the current layout gives it.
void setting(const Db& db, const char* key) {
    for (const Schema::Setting& s : Schema::settings())
        if (qstrcmp(s.key, key) == 0) {
            AddSysSet(db, QString::fromUtf8(s.key), QString::fromUtf8(s.value));
            return;
        }
    AddSysSet(db, QString::fromUtf8(key), QString());
}

QString settingValue(const Db& db, const char* key) {
    if (!db.tableExists(QStringLiteral("缺省值设定表"))) return {};
    return db.scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别=:k ORDER BY 编号 LIMIT 1"),
                     {{"k", QString::fromUtf8(key)}})
        .toString()
        .trimmed();
}

bool probe(const Db& db, const char* sql) { return db.checkopensql(QString::fromUtf8(sql)); }

// ---- OldUpdate: the oldest steps ----

// Wholesale prices and stock limits of products that have none.
void oldStep5(const Db& db) {
    const double upper = settingValue(db, "存货提醒上限").toDouble();
    const double lower = settingValue(db, "存货提醒下限").toDouble();
    for (const char* t : {"库存表", "商品表"}) fillEmpty(db, QString::fromUtf8(t), QStringLiteral("批发价"), QStringLiteral("单价"));
    for (const char* t : {"库存表", "商品表"})
        db.updatesql(QStringLiteral("UPDATE %1 SET 库存上限=:u, 库存下限=:l WHERE 库存下限 IS NULL").arg(q(QString::fromUtf8(t))),
                     {{"u", upper}, {"l", lower}});
}

void oldStep7(const Db& db) {
    for (const char* t : {"采购明细表", "采购退货表", "销售记录表", "退货明细记录"})
        fillEmpty(db, QString::fromUtf8(t), QStringLiteral("运费"), QStringLiteral("0"));
    for (const char* t : {"销售记录明细表", "采购明细记录表"})
        fillEmpty(db, QString::fromUtf8(t), QStringLiteral("批发价"), QStringLiteral("单价"));
}

void oldStep13(const Db& db) {
    for (const char* t : {"库存表", "商品表"}) {
        add(db, QString::fromUtf8(t), QStringLiteral("会员价"), QStringLiteral("REAL"));
        fillEmpty(db, QString::fromUtf8(t), QStringLiteral("会员价"), QStringLiteral("单价"));
    }
    setting(db, "收银台使用");
    dropColumn(db, QStringLiteral("库存明细账"), QStringLiteral("剩余数量"));
    AddZiduan(db, QStringLiteral("库存明细账"), QStringLiteral("摘要"), QStringLiteral("TEXT"));
}

// O8: member discounts from percentages to rates.
void blockO8(const Db& db) {
    if (probe(db, "SELECT 会员折扣 FROM 客户表")) return;
    add(db, QStringLiteral("客户表"), QStringLiteral("会员折扣"), QStringLiteral("REAL"));
    const QString member = discountRate(settingValue(db, "会员打折"), true);
    const QString lowest = discountRate(settingValue(db, "最低打折"), false);
    fillEmpty(db, QStringLiteral("客户表"), QStringLiteral("会员折扣"), QStringLiteral(":v"), {{"v", member}});
    db.updatesql(QStringLiteral("UPDATE 缺省值设定表 SET 默认值=:v WHERE 类别='会员打折'"), {{"v", member}});
    db.updatesql(QStringLiteral("UPDATE 缺省值设定表 SET 默认值=:v WHERE 类别='最低打折'"), {{"v", lowest}});
}

void oldStep19(const Db& db) {
    setting(db, "销售单的进价方式");
    setting(db, "库存提醒用库存信息");
    add(db, QStringLiteral("盘点记录表"), QStringLiteral("盘点类别"));
    add(db, QStringLiteral("调拨表"), QStringLiteral("经手人"));
    setting(db, "选择树的宽度");
    setting(db, "客户显示屏端口");
    setting(db, "库存信息分类树是否显示");
    add(db, QStringLiteral("销售记录表"), QStringLiteral("提成率"), QStringLiteral("REAL"));
    // Pictures are files under PIC/, never a column: no 商品表.图片.
    add(db, QStringLiteral("商品表"), QStringLiteral("简介"));
    AddZiduan(db, QStringLiteral("库存表"), QStringLiteral("简介"), QStringLiteral("TEXT"));
    add(db, QStringLiteral("品名表"), QStringLiteral("顺序"));
    QDir().mkpath(appPath(QStringLiteral("PIC")));
    dropColumn(db, QStringLiteral("销售记录表"), QStringLiteral("运输费用"));
    dropColumn(db, QStringLiteral("商品表"), QStringLiteral("商品简介"));
    dropColumn(db, QStringLiteral("库存表"), QStringLiteral("商品简介"));
}

void oldStep23(const Db& db) {
    setting(db, "系统设置");
    add(db, QStringLiteral("类别表"), QStringLiteral("母类别名"));
    add(db, QStringLiteral("类别表"), QStringLiteral("级别"), QStringLiteral("INTEGER"));
    fillEmpty(db, QStringLiteral("类别表"), QStringLiteral("母类别名"), QStringLiteral("类别名"));
    fillEmpty(db, QStringLiteral("类别表"), QStringLiteral("级别"), QStringLiteral("0"));
    QFile::remove(appPath(QStringLiteral("最新Ambrel进销存.rar")));
    setting(db, "记住密码");
}

void oldStep24(const Db& db) {
    db.updatesql(QStringLiteral("UPDATE 属性设置表 SET 类别='销售单附加说明' WHERE 类别='订单附加说明'"));
    db.updatesql(QStringLiteral("UPDATE 属性设置表 SET 类别='销售单摘要' WHERE 类别='订单摘要'"));
}

// O17: who entered a line; the statement template's new name.
void blockO17(const Db& db) {
    if (probe(db, "SELECT 录入员 FROM 销售记录明细表")) return;
    for (const char* t : {"销售记录明细表", "退货明细记录表", "采购明细记录表", "采购退货明细表", "临时收支明细记录"})
        add(db, QString::fromUtf8(t), QStringLiteral("录入员"));
    setting(db, "收银结算小票文件");
    db.updatesql(QStringLiteral("UPDATE 缺省值设定表 SET 默认值='客户对账单.fr3' WHERE 默认值='客户交易表.fr3'"));
}

void oldUpdate(const Db& db) {
    oldStep5(db);
    oldStep7(db);
    oldStep13(db);
    blockO8(db);
    oldStep19(db);
    oldStep23(db);
    oldStep24(db);
    blockO17(db);
}

// ---- The run's own steps ----

// A line's payment account is its header's (no header: none).
void paymentAccountsFromHeaders(const Db& db) {
    db.updatesql(QStringLiteral("UPDATE 销售记录明细表 SET 付款方式=(SELECT h.收款账户 FROM 销售记录表 h "
                                "WHERE h.单号=销售记录明细表.单号 ORDER BY h.编号 LIMIT 1)"));
    db.updatesql(QStringLiteral("UPDATE 采购明细记录表 SET 付款方式=(SELECT h.付款账户 FROM 采购明细表 h "
                                "WHERE h.单号=采购明细记录表.单号 ORDER BY h.编号 LIMIT 1)"));
}

void blockN9(const Db& db) {
    if (probe(db, "SELECT 成品编号 FROM 拆装记录明细表")) return;
    add(db, QStringLiteral("拆装记录明细表"), QStringLiteral("成品编号"));
    add(db, QStringLiteral("销售记录明细表"), QStringLiteral("付款方式"));
    add(db, QStringLiteral("采购明细记录表"), QStringLiteral("付款方式"));
    paymentAccountsFromHeaders(db);
}

// N11: a settled order has paid the sum of its lines; what it was billed less is its discount.
void blockN11(const Db& db) {
    if (probe(db, "SELECT 已付金额 FROM 采购明细表")) return;
    add(db, QStringLiteral("供应商余额明细账"), QStringLiteral("单号"));
    add(db, QStringLiteral("客户余额明细账"), QStringLiteral("单号"));
    add(db, QStringLiteral("销售记录表"), QStringLiteral("付款单号"));
    add(db, QStringLiteral("采购明细表"), QStringLiteral("付款单号"));
    add(db, QStringLiteral("供应商余额明细账"), QStringLiteral("进货单号"));
    add(db, QStringLiteral("客户余额明细账"), QStringLiteral("销售单号"));
    for (const char* c : {"已付金额", "优惠金额"})
        for (const char* t : {"销售记录表", "采购明细表"}) add(db, QString::fromUtf8(t), QString::fromUtf8(c), QStringLiteral("REAL"));
    add(db, QStringLiteral("销售记录表"), QStringLiteral("利润"), QStringLiteral("REAL"));
    add(db, QStringLiteral("采购明细表"), QStringLiteral("扣除余额"), QStringLiteral("REAL"));

    struct Side {
        const char* header;
        const char* lines;
        const char* billed;
    };
    for (const Side& s : {Side{"销售记录表", "销售记录明细表", "实收总额"}, Side{"采购明细表", "采购明细记录表", "本次总额"}}) {
        const QString h = q(QString::fromUtf8(s.header)), l = q(QString::fromUtf8(s.lines));
        const QString sum = QStringLiteral("(SELECT round(sum(x.实价*x.数量),4) FROM %1 x WHERE x.单号=%2.单号)").arg(l, h);
        // A document without lines has no sum and keeps its values.
        const QString which = QStringLiteral(" WHERE 已清款<>0 AND EXISTS(SELECT 1 FROM %1 x WHERE x.单号=%2.单号)").arg(l, h);
        db.updatesql(QStringLiteral("UPDATE %1 SET 已付金额=%2").arg(h, sum) + which);
        db.updatesql(QStringLiteral("UPDATE %1 SET 优惠金额=round(%2-%3,4)").arg(h, sum, q(QString::fromUtf8(s.billed))) + which);
    }
    for (const char* t : {"销售记录表", "采购明细表"})
        for (const char* c : {"已付金额", "优惠金额"}) fillEmpty(db, QString::fromUtf8(t), QString::fromUtf8(c), QStringLiteral("0"));
    fillEmpty(db, QStringLiteral("销售记录表"), QStringLiteral("利润"), QStringLiteral("0"));
    fillEmpty(db, QStringLiteral("采购明细表"), QStringLiteral("扣除余额"), QStringLiteral("0"));

    add(db, QStringLiteral("采购明细记录表"), QStringLiteral("商名"));
    fillEmpty(db, QStringLiteral("采购明细记录表"), QStringLiteral("商名"),
              QStringLiteral("(SELECT h.商名 FROM 采购明细表 h WHERE h.商号=采购明细记录表.商号 ORDER BY h.编号 LIMIT 1)"));
    add(db, QStringLiteral("销售记录明细表"), QStringLiteral("时间"));
    db.updatesql(QStringLiteral("UPDATE 销售记录明细表 SET 时间=(SELECT h.时间 FROM 销售记录表 h "
                                "WHERE h.单号=销售记录明细表.单号 ORDER BY h.编号 LIMIT 1)"));
    db.updatesql(QStringLiteral("UPDATE 销售记录明细表 SET 进价=(SELECT p.进价 FROM 商品表 p "
                                "WHERE p.商品编号=销售记录明细表.商品编号 ORDER BY p.ID LIMIT 1) WHERE 进价=0"));
    dropColumn(db, QStringLiteral("销售记录表"), QStringLiteral("实收总额"));
    dropColumn(db, QStringLiteral("采购明细表"), QStringLiteral("本次总额"));
}

void blockN15(const Db& db) {
    if (probe(db, "SELECT 上传 FROM 客户余额明细账")) return;
    fillEmpty(db, QStringLiteral("员工资料表"), QStringLiteral("工号"), QStringLiteral("CAST(ID AS TEXT)"));
    for (const char* t : {"销售记录表", "销售记录明细表", "客户余额明细账"})
        addFilled(db, QString::fromUtf8(t), QStringLiteral("上传"), QStringLiteral("-1"), QStringLiteral("INTEGER"));
}

// L1: every product gets a variant row, in the user's warehouse with no opening stock.
void blockL1(const Db& db, const OldLayoutContext& ctx) {
    if (probe(db, "SELECT 单位名称 FROM 客户余额明细账")) return;
    createFromLayout(db, QStringLiteral("仓库表"));
    createFromLayout(db, QStringLiteral("颜色尺码表"));
    for (const char* c : {"批次", "期初仓库", "期初数量", "期初进价"}) add(db, QStringLiteral("颜色尺码表"), QString::fromUtf8(c));
    const bool hasBarcode = hasColumn(db, QStringLiteral("商品表"), QStringLiteral("条码"));
    const QList<Row> products = db.rows(
        QStringLiteral("SELECT 商品编号, %1 AS 条码, 进价 FROM 商品表 ORDER BY ID").arg(hasBarcode ? QStringLiteral("条码") : QStringLiteral("NULL")));
    for (const Row& p : products) {
        const QVariant code = p.value(QStringLiteral("商品编号"));
        if (db.exists(QStringLiteral("SELECT 1 FROM 颜色尺码表 WHERE 商品编号=:c"), {{"c", code}})) continue;
        db.exec(QStringLiteral("INSERT INTO 颜色尺码表(商品编号,条码,期初数量,期初仓库,期初进价,颜色,尺码,批次) "
                               "VALUES(:str1,:str4,0,:str6,:str7,' ',' ',' ')"),
                {{"str1", code}, {"str4", p.value(QStringLiteral("条码"))}, {"str6", ctx.userDepartment},
                 {"str7", p.value(QStringLiteral("进价"))}});
    }
}

void blockL2(const Db& db) {
    if (probe(db, "SELECT 单位名称 FROM 客户余额明细账")) return;
    for (const char* t : {"供应商余额明细账", "客户余额明细账", "积分明细账"}) {
        if (db.tableExists(QString::fromUtf8(t))) {
            // An older ledger without the partner columns: they come with the current layout.
            continue;
        }
        createFromLayout(db, QString::fromUtf8(t));
    }
}

// L step 5: transfers and stock-takes of older files all count; a sales order counts when posted.
void ledgersStep5(const Db& db) {
    addFilled(db, QStringLiteral("员工资料表"), QStringLiteral("提成率"), QStringLiteral("0"), QStringLiteral("REAL"));
    for (const char* t : {"调拨表", "调拨明细表", "盘点记录表", "盘点明细记录表"}) {
        const QString table = QString::fromUtf8(t);
        add(db, table, QStringLiteral("有效"), QStringLiteral("INTEGER"));
        db.updatesql(QStringLiteral("UPDATE %1 SET 有效=-1 WHERE 有效=0 OR 有效 IS NULL").arg(q(table)));
    }
    add(db, QStringLiteral("销售记录表"), QStringLiteral("有效"), QStringLiteral("INTEGER"));
    db.updatesql(QStringLiteral("UPDATE 销售记录表 SET 有效=已过账"));
}

void ledgersStep6(const Db& db) {
    add(db, QStringLiteral("拆装记录表"), QStringLiteral("拆装数量"), QStringLiteral("REAL"));
    add(db, QStringLiteral("拆装记录明细表"), QStringLiteral("库存数"), QStringLiteral("REAL"));
    add(db, QStringLiteral("拆装记录明细表"), QStringLiteral("成品编号"));
    paymentAccountsFromHeaders(db);
}

void upgradeLedgers(const Db& db, const OldLayoutContext& ctx) {
    blockL1(db, ctx);
    blockL2(db);
    add(db, QStringLiteral("采购明细记录表"), QStringLiteral("备注"));
    add(db, QStringLiteral("销售记录明细表"), QStringLiteral("备注"));
    add(db, QStringLiteral("临时收支明细记录"), QStringLiteral("操作账户"));
    add(db, QStringLiteral("临时收支表"), QStringLiteral("经手人"));
    for (const char* t : {"商品表", "销售记录明细表", "拆装记录明细表", "采购明细记录表", "调拨明细表", "盘点明细记录表"}) {
        add(db, QString::fromUtf8(t), QStringLiteral("辅助单位"));
        add(db, QString::fromUtf8(t), QStringLiteral("单位系数"), QStringLiteral("REAL"));
        fillEmpty(db, QString::fromUtf8(t), QStringLiteral("单位系数"), QStringLiteral("0"));
    }
    ledgersStep5(db);
    ledgersStep6(db);
    dropRetiredTablesAndColumns(db);
}

}  // namespace

QString discountRate(const QString& percent, bool trim) {
    QString v = percent;
    bool digits = !v.isEmpty();
    for (const QChar c : v) digits = digits && c.isDigit();
    if (!digits) return v;
    if (v.size() > 2) {
        v = v.left(1) + QLatin1Char('.') + v.mid(1, 2);
        if (trim) v = v.trimmed();
    }
    if (v.size() == 2) v = QStringLiteral("0.") + v;
    return v;
}

void dropRetiredTablesAndColumns(const Db& db) {
    for (const char* t : {"包装单位表", "采购挂账记录表", "采购退货表", "采购退货明细表", "成本预算表", "单据扫描记录表", "供应商表",
                          "供应商余额调整表", "客户余额调整表", "库存表", "库存明细账", "钱流明细账", "欠款明细记录表",
                          "退货明细记录", "退货明细记录表", "结存表", "结存明细表"})
        dropTable(db, QString::fromUtf8(t));
    struct Cols {
        const char* table;
        std::initializer_list<const char*> columns;
    };
    const Cols cols[] = {
        {"客户表", {"余额", "积分"}},
        {"调拨表", {"本次总额"}},
        {"销售记录表", {"进价总额", "件数", "已过期", "应收总额", "欠款余额", "扣除余额"}},
        {"拆装记录表", {"商品类别", "品名", "规格", "条码", "单位", "数量", "进价", "单价", "存放仓库"}},
        {"类别表", {"顺序"}},
        {"采购明细表", {"欠款余额", "件数"}},
        {"商品表", {"期初数量", "条码", "质保期", "产地", "图片", "拆装来源"}},
        {"销售记录明细表", {"已过账", "已清款"}},
    };
    for (const Cols& c : cols)
        for (const char* col : c.columns) dropColumn(db, QString::fromUtf8(c.table), QString::fromUtf8(col));
}

Result runOldLayout(const Db& db, const OldLayoutContext& context) {
    Result r;
    // A new file has nothing to carry over.
    if (!db.tableExists(QStringLiteral("缺省值设定表"))) return r;
    Db::Transaction t(db);
    if (!probe(db, "SELECT 录入员 FROM 销售记录明细表")) oldUpdate(db);
    // N6, N8: tables and columns of older layouts.
    for (const char* table : {"采购挂账记录表", "采购退货表", "采购退货明细表", "供应商表"}) dropTable(db, QString::fromUtf8(table));
    dropColumn(db, QStringLiteral("商品表"), QStringLiteral("套餐"));
    dropColumn(db, QStringLiteral("采购明细表"), QStringLiteral("件数"));
    dropColumn(db, QStringLiteral("采购明细表"), QStringLiteral("付款金额"));
    dropColumn(db, QStringLiteral("客户表"), QStringLiteral("余额"));
    dropColumn(db, QStringLiteral("调拨表"), QStringLiteral("已审核"));
    dropColumn(db, QStringLiteral("调拨表"), QStringLiteral("本次总额"));
    dropColumn(db, QStringLiteral("拆装记录表"), QStringLiteral("商品编号"));
    for (const char* c : {"产地", "入包数", "装箱数", "颜色尺码", "期初数量"}) dropColumn(db, QStringLiteral("商品表"), QString::fromUtf8(c));
    for (const char* c : {"入包数", "装箱数"}) dropColumn(db, QStringLiteral("销售记录明细表"), QString::fromUtf8(c));
    blockN9(db);
    blockN11(db);
    blockN15(db);
    dropColumn(db, QStringLiteral("销售记录明细表"), QStringLiteral("已过账"));  // N17
    if (!probe(db, "SELECT 辅助单位 FROM 商品表")) upgradeLedgers(db, context);
    // N22: the headers' posted flag, once their validity was taken from it.
    dropColumn(db, QStringLiteral("销售记录表"), QStringLiteral("已过账"));
    t.commit();
    return r;
}

}  // namespace Upgrade
