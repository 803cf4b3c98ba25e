#pragma once
// Shop test data: stock-taking, transfers, assembly and money vouchers (see shop.h).
#include "shop_base.h"

namespace Shop {

// ---- Stock operations (their windows are still to come: the fields the stock reads, blank
// variant parts "", 有效 -1) -------------------------------------------------------------------

// 盘点记录表.
struct StockTakeRow {
    static constexpr const char* kTable = "盘点记录表";
    QVariant number = {};             // 单号
    QVariant date = kDay;        // 盘点日期
    QVariant clerk = kClerk;     // 操作员
    QVariant counter = "";       // 盘点人员
    QVariant warehouse = "总店";  // 盘点仓库
    QVariant method = {};             // 盘点方法
    QVariant kind = {};               // 盘点类别
    QVariant lossQty = {};            // 损失总量
    QVariant lossAmount = {};         // 损失总额
    QVariant overview = {};           // 盘点概况
    QVariant gainQty = {};            // 盘盈总量
    QVariant gainAmount = {};         // 盘盈总额
    QVariant time = kTime;       // 时间
    QVariant valid = yes;        // 有效
    QVariant range = {};              // 盘点范围

    Columns columns() const {
        return inTableOrder(kTable, {number, date, clerk, counter, warehouse, method, kind, lossQty, lossAmount,
                                     overview, gainQty, gainAmount, time, valid, range});
    }
};

// 盘点明细记录表.
struct StockTakeLineRow {
    static constexpr const char* kTable = "盘点明细记录表";
    QVariant date = {};               // 日期 (document: the header's 盘点日期; alone: 2026-03-01)
    QVariant number = {};             // 单号 (document: the header's)
    QVariant code = {};               // 商品编号
    QVariant name = "";          // 品名
    QVariant spec = "";          // 规格
    QVariant unit = "";          // 单位
    QVariant book = {};               // 帐面数
    QVariant counted = {};            // 盘点数
    QVariant difference = 0.0;   // 数量差: 盘点数 - 帐面数
    QVariant takeRemark = {};         // 盘点备注
    QVariant cost = 0.0;         // 进价
    QVariant costDifference = {};     // 进价差
    QVariant productId = {};          // 商品ID
    QVariant category = "";      // 商品类别
    QVariant pinyin = {};             // 助记码
    QVariant warehouse = {};          // 仓库 (document: the header's 盘点仓库)
    QVariant brand = {};              // 品牌
    QVariant remark = {};             // 备注
    QVariant barcode = "";       // 条码
    QVariant kind = {};               // 盘点类别
    QVariant c1 = {}, c2 = {}, c3 = {}, c4 = {}, c5 = {};
    QVariant list = {};               // 单价
    QVariant colour = "";        // 颜色
    QVariant size = "";          // 尺码
    QVariant box = {};                // 辅助单位
    QVariant perBox = {};             // 单位系数
    QVariant batch = "";         // 批次
    QVariant valid = {};              // 有效 (document: the header's; alone: -1)
    QVariant time = {};               // 时间 (document: the header's)
    QVariant purchaseNumber = {};     // 进货单号

    void alone() { inherit({{date, kDay}, {valid, yes}}); }
    void follow(const StockTakeRow& h) {
        inherit({{number, h.number}, {date, h.date}, {warehouse, h.warehouse}, {valid, h.valid},
                 {time, h.time}});
    }

    Columns columns() const {
        return inTableOrder(kTable, {date, number, code, name, spec, unit, book, counted, difference, takeRemark,
                                     cost, costDifference, productId, category, pinyin, warehouse, brand, remark,
                                     barcode, kind, c1, c2, c3, c4, c5, list, colour, size, box, perBox, batch,
                                     valid, time, purchaseNumber});
    }
};

inline qint64 stockTakeLine(const Db& db, const StockTakeLineRow& l) { return documentLine(db, l); }
inline qint64 stockTake(const Db& db, const StockTakeRow& h, const QList<StockTakeLineRow>& lines = {}) {
    return document(db, h, lines);
}

// 调拨表.
struct TransferRow {
    static constexpr const char* kTable = "调拨表";
    QVariant date = kDay;        // 日期
    QVariant number = {};             // 单号
    QVariant to = {};                 // 目标仓库
    QVariant pieces = {};             // 件数
    QVariant clerk = kClerk;     // 操作员
    QVariant reason = "";        // 调拨原因
    QVariant time = {};               // 时间 (the schema's now)
    QVariant handler = "";       // 经手人
    QVariant from = {};               // 来源仓库
    QVariant valid = yes;        // 有效
    QVariant note = "";          // 附加说明

    Columns columns() const {
        return inTableOrder(kTable, {date, number, to, pieces, clerk, reason, time, handler, from, valid, note});
    }
};

// 调拨明细表. The stock moves by 调拨数.
struct TransferLineRow {
    static constexpr const char* kTable = "调拨明细表";
    QVariant number = {};             // 单号 (document: the header's)
    QVariant from = {};               // 来源仓库 (document: the header's)
    QVariant to = {};                 // 目标仓库 (document: the header's)
    QVariant productId = {};          // 商品ID
    QVariant category = "";      // 商品类别
    QVariant code = {};               // 商品编号
    QVariant pinyin = {};             // 助记码
    QVariant name = "";          // 品名
    QVariant spec = "";          // 规格
    QVariant unit = "";          // 单位
    QVariant barcode = "";       // 条码
    QVariant count = {};              // 数量
    QVariant list = {};               // 单价
    QVariant qty = 0.0;          // 调拨数
    QVariant purchaseNumber = {};     // 进货单号
    QVariant supplierCode = {};       // 供应商编号
    QVariant time = {};               // 时间 (the schema's now)
    QVariant brand = {};              // 品牌
    QVariant remark = {};             // 备注
    QVariant date = {};               // 日期 (document: the header's; alone: 2026-03-01)
    QVariant batch = "";         // 批次
    QVariant kind = {};               // 调拨类别
    QVariant box = {};                // 辅助单位
    QVariant perBox = {};             // 单位系数
    QVariant valid = {};              // 有效 (document: the header's; alone: -1)
    QVariant colour = "";        // 颜色
    QVariant size = "";          // 尺码
    QVariant cost = 0.0;         // 进价
    QVariant wholesale = {};          // 批发价
    QVariant member = {};             // 会员价
    QVariant commission = {};         // 提成率

    void alone() { inherit({{date, kDay}, {valid, yes}}); }
    void follow(const TransferRow& h) {
        inherit({{number, h.number}, {from, h.from}, {to, h.to}, {date, h.date}, {valid, h.valid}});
    }

    Columns columns() const {
        return inTableOrder(kTable, {number, from, to, productId, category, code, pinyin, name, spec, unit, barcode,
                                     count, list, qty, purchaseNumber, supplierCode, time, brand, remark, date,
                                     batch, kind, box, perBox, valid, colour, size, cost, wholesale, member,
                                     commission});
    }
};

inline qint64 transferLine(const Db& db, const TransferLineRow& l) { return documentLine(db, l); }
inline qint64 transfer(const Db& db, const TransferRow& h, const QList<TransferLineRow>& lines = {}) {
    return document(db, h, lines);
}

// 拆装记录表. Kind 拆开 (the lines leave the stock) or 生成 (they enter it).
struct AssemblyRow {
    static constexpr const char* kTable = "拆装记录表";
    QVariant kind = "拆开";       // 拆装类别
    QVariant number = {};             // 单号
    QVariant date = kDay;        // 日期
    QVariant note = "";          // 拆装说明
    QVariant clerk = kClerk;     // 操作员
    QVariant time = {};               // 时间 (the schema's now)
    QVariant uploaded = {};           // 上传
    QVariant qty = {};                // 拆装数量
    QVariant warehouse = "总店";  // 仓库

    Columns columns() const {
        return inTableOrder(kTable, {kind, number, date, note, clerk, time, uploaded, qty, warehouse});
    }
};

// 拆装记录明细表 (no 有效: every line counts).
struct AssemblyLineRow {
    static constexpr const char* kTable = "拆装记录明细表";
    QVariant kind = {};               // 拆装类别 (document: the header's)
    QVariant number = {};             // 单号 (document: the header's)
    QVariant date = {};               // 日期 (document: the header's; alone: 2026-03-01)
    QVariant category = "";      // 商品类别
    QVariant code = {};               // 商品编号
    QVariant name = "";          // 品名
    QVariant spec = "";          // 规格
    QVariant barcode = "";       // 条码
    QVariant unit = "";          // 单位
    QVariant qty = 0.0;          // 数量
    QVariant cost = 0.0;         // 进价
    QVariant warehouse = {};          // 仓库 (document: the header's)
    QVariant brand = {};              // 品牌
    QVariant remark = {};             // 备注
    QVariant pinyin = {};             // 助记码
    QVariant stockId = {};            // 库存ID
    QVariant time = {};               // 时间 (the schema's now)
    QVariant list = {};               // 单价
    QVariant uploaded = {};           // 上传
    QVariant batch = "";         // 批次
    QVariant colour = "";        // 颜色
    QVariant size = "";          // 尺码
    QVariant madeCode = {};           // 成品编号
    QVariant box = {};                // 辅助单位
    QVariant perBox = {};             // 单位系数
    QVariant stockQty = {};           // 库存数
    QVariant target = {};             // 拆装目标

    void alone() { inherit({{date, kDay}}); }
    void follow(const AssemblyRow& h) {
        inherit({{kind, h.kind}, {number, h.number}, {date, h.date}, {warehouse, h.warehouse}});
    }

    Columns columns() const {
        return inTableOrder(kTable, {kind, number, date, category, code, name, spec, barcode, unit, qty, cost,
                                     warehouse, brand, remark, pinyin, stockId, time, list, uploaded, batch, colour,
                                     size, madeCode, box, perBox, stockQty, target});
    }
};

inline qint64 assemblyLine(const Db& db, const AssemblyLineRow& l) { return documentLine(db, l); }
inline qint64 assembly(const Db& db, const AssemblyRow& h, const QList<AssemblyLineRow>& lines = {}) {
    return document(db, h, lines);
}

// ---- Money vouchers (临时收支) ---------------------------------------------------------------------

// 临时收支表.
struct VoucherRow {
    static constexpr const char* kTable = "临时收支表";
    QVariant number = {};             // 单号
    QVariant date = kDay;        // 日期
    QVariant kind = "";          // 收支类别
    QVariant account = "现金";    // 操作账户
    QVariant spent = 0.0;        // 支出总额
    QVariant note = "";          // 附加说明
    QVariant summary = "";       // 摘要
    QVariant valid = yes;        // 有效
    QVariant user = "";          // 使用人
    QVariant party = "";         // 收支单位
    QVariant clerk = kClerk;     // 操作员
    QVariant received = 0.0;     // 收入总额
    QVariant uploaded = {};           // 上传
    QVariant warehouse = "总店";  // 仓库
    QVariant handler = "";       // 经手人

    Columns columns() const {
        return inTableOrder(kTable, {number, date, kind, account, spent, note, summary, valid, user, party, clerk,
                                     received, uploaded, warehouse, handler});
    }
};

// 临时收支明细记录.
struct VoucherLineRow {
    static constexpr const char* kTable = "临时收支明细记录";
    QVariant number = {};             // 单号 (document: the header's)
    QVariant item = "";          // 费用名称
    QVariant received = 0.0;     // 收入金额
    QVariant spent = 0.0;        // 支出金额
    QVariant remark = "";        // 费用备注
    QVariant day = {};                // 短日期 (document: the header's 日期; alone: 2026-03-01)
    QVariant valid = {};              // 有效 (document: the header's; alone: -1)
    QVariant uploaded = {};           // 上传
    QVariant clerk = {};              // 录入员 (document: the header's 操作员; alone: 管理员)
    QVariant account = {};            // 操作账户 (document: the header's)
    QVariant time = {};               // 时间 (the schema's now)

    void alone() { inherit({{day, kDay}, {valid, yes}, {clerk, kClerk}}); }
    void follow(const VoucherRow& h) {
        inherit({{number, h.number}, {day, h.date}, {valid, h.valid}, {clerk, h.clerk}, {account, h.account}});
    }

    Columns columns() const {
        return inTableOrder(kTable, {number, item, received, spent, remark, day, valid, uploaded, clerk, account,
                                     time});
    }
};

inline qint64 voucherLine(const Db& db, const VoucherLineRow& l) { return documentLine(db, l); }
inline qint64 voucher(const Db& db, const VoucherRow& h, const QList<VoucherLineRow>& lines = {}) {
    return document(db, h, lines);
}

}  // namespace Shop
