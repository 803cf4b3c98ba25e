/*
 * Runs a fixed list of table and index definitions, one after another, over the connection the
 * caller hands in. The list goes from goods, variants, categories, warehouses, customers and
 * assets to document headers, then movement lines, and last the indexes. Headers and lines both
 * carry the document number in 单号, and lines name their product in 商品编号, but no foreign key or
 * unique constraint ties them. A test can therefore insert a line without its header, or the same
 * number twice. No rows are inserted here.
 */
#include "stocktables.h"

#include <QStringList>

#include "common/db.h"

namespace StockTables {
// Calling this again on the same database is harmless. A table that already exists keeps the
// columns it has, so a column added to this list does not reach a database that was made earlier.
void ensure(const Db& db) {
    // The index statements must stay below the tables they name, since an index cannot be made on
    // a missing table. Queries must follow the column names of each line table: the warehouse is
    // 发货仓库 for sales, 来源仓库 and 目标仓库 for transfers, and 仓库 in the other three. The day is 短日期 for
    // purchases and sales but 日期 in the rest, and 拆装记录明细表 has no 有效 column.
    const QStringList ddl = {
        "CREATE TABLE IF NOT EXISTS 商品表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品编号 TEXT, 商品类别 TEXT, "
        "品名 TEXT, 助记码 TEXT, 规格 TEXT, 单位 TEXT, 品牌 TEXT, 备注 TEXT, 进价 REAL, 单价 REAL, 批发价 REAL, "
        "会员价 REAL, 默认折扣 REAL, 特价 INTEGER, 特价到期时间 TEXT, 库存上限 REAL, 库存下限 REAL, 辅助单位 TEXT, "
        "单位系数 REAL, 售后提醒 INTEGER, 简介 TEXT, 创建时间 TEXT, 供应商编号 TEXT, 提成率 REAL)",
        "CREATE TABLE IF NOT EXISTS 颜色尺码表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 商品编号 TEXT, 颜色 TEXT, "
        "尺码 TEXT, 条码 TEXT, 批次 TEXT, 期初仓库 TEXT, 期初数量 REAL, 期初进价 REAL)",
        "CREATE TABLE IF NOT EXISTS 类别表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 类别名 TEXT, 类别码 TEXT, 时间 TEXT)",
        "CREATE TABLE IF NOT EXISTS 仓库表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 仓库 TEXT, 仓库编码 TEXT)",
        "CREATE TABLE IF NOT EXISTS 客户表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 客户编号 TEXT, 客户名称 TEXT)",
        "CREATE TABLE IF NOT EXISTS 固定资产表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 资产编号 TEXT)",
        // Document headers.
        "CREATE TABLE IF NOT EXISTS 销售记录表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 日期 TEXT, 时间 TEXT, "
        "操作员 TEXT, 运费 REAL, 有效 INTEGER, 附加说明 TEXT, 仓库 TEXT, 客户编号 TEXT, 客户名称 TEXT)",
        "CREATE TABLE IF NOT EXISTS 采购明细表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 日期 TEXT, 时间 TEXT, "
        "操作员 TEXT, 运费 REAL, 有效 INTEGER, 仓库 TEXT)",
        "CREATE TABLE IF NOT EXISTS 客户余额明细账 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 付款日期 TEXT, "
        "付款金额 REAL, 操作员 TEXT)",
        "CREATE TABLE IF NOT EXISTS 供应商余额明细账 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 付款日期 TEXT, "
        "付款金额 REAL, 操作员 TEXT)",
        "CREATE TABLE IF NOT EXISTS 盘点记录表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 盘点日期 TEXT, "
        "盘盈总额 REAL, 操作员 TEXT, 有效 INTEGER)",
        "CREATE TABLE IF NOT EXISTS 拆装记录表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 日期 TEXT, "
        "拆装数量 REAL, 拆装类别 TEXT, 操作员 TEXT)",
        "CREATE TABLE IF NOT EXISTS 调拨表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 日期 TEXT, 件数 REAL, "
        "操作员 TEXT, 有效 INTEGER)",
        "CREATE TABLE IF NOT EXISTS 临时收支表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 日期 TEXT, "
        "收入总额 REAL, 操作员 TEXT, 有效 INTEGER)",
        // Movement lines.
        "CREATE TABLE IF NOT EXISTS 采购明细记录表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 商品编号 TEXT, "
        "颜色 TEXT, 尺码 TEXT, 条码 TEXT, 批次 TEXT, 数量 REAL, 实价 REAL, 进价 REAL, 仓库 TEXT, 有效 INTEGER, "
        "时间 TEXT, 短日期 TEXT)",
        "CREATE TABLE IF NOT EXISTS 销售记录明细表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 商品编号 TEXT, "
        "颜色 TEXT, 尺码 TEXT, 条码 TEXT, 批次 TEXT, 数量 REAL, 实价 REAL, 进价 REAL, 发货仓库 TEXT, 有效 INTEGER, "
        "时间 TEXT, 短日期 TEXT)",
        "CREATE TABLE IF NOT EXISTS 盘点明细记录表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 商品编号 TEXT, "
        "颜色 TEXT, 尺码 TEXT, 条码 TEXT, 批次 TEXT, 帐面数 REAL, 盘点数 REAL, 数量差 REAL, 进价 REAL, 仓库 TEXT, "
        "有效 INTEGER, 时间 TEXT, 日期 TEXT)",
        "CREATE TABLE IF NOT EXISTS 调拨明细表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT, 商品编号 TEXT, "
        "颜色 TEXT, 尺码 TEXT, 条码 TEXT, 批次 TEXT, 调拨数 REAL, 进价 REAL, 来源仓库 TEXT, 目标仓库 TEXT, "
        "有效 INTEGER, 时间 TEXT, 日期 TEXT)",
        "CREATE TABLE IF NOT EXISTS 拆装记录明细表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 拆装类别 TEXT, 单号 TEXT, "
        "商品编号 TEXT, 颜色 TEXT, 尺码 TEXT, 条码 TEXT, 批次 TEXT, 数量 REAL, 进价 REAL, 仓库 TEXT, 时间 TEXT, "
        "日期 TEXT)",
        // What one product's stock and the daily counters need.
        "CREATE INDEX IF NOT EXISTS stk_商品表_商品编号 ON 商品表(商品编号)",
        "CREATE INDEX IF NOT EXISTS stk_颜色尺码表_商品编号 ON 颜色尺码表(商品编号)",
        "CREATE INDEX IF NOT EXISTS stk_采购明细记录表_商品编号 ON 采购明细记录表(商品编号)",
        "CREATE INDEX IF NOT EXISTS stk_销售记录明细表_商品编号 ON 销售记录明细表(商品编号)",
        "CREATE INDEX IF NOT EXISTS stk_盘点明细记录表_商品编号 ON 盘点明细记录表(商品编号)",
        "CREATE INDEX IF NOT EXISTS stk_调拨明细表_商品编号 ON 调拨明细表(商品编号)",
        "CREATE INDEX IF NOT EXISTS stk_拆装记录明细表_商品编号 ON 拆装记录明细表(商品编号)",
        "CREATE INDEX IF NOT EXISTS stk_销售记录表_单号 ON 销售记录表(单号)",
        "CREATE INDEX IF NOT EXISTS stk_销售记录表_日期 ON 销售记录表(日期)",
    };
    // No transaction is opened here, so a failing statement does not make this function undo the
    // earlier ones.
    for (const QString& s : ddl) db.exec(s);
}
}  // namespace StockTables
