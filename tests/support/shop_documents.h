#pragma once
// Shop test data: purchase and sales documents (see shop.h).
#include "shop_base.h"

namespace Shop {

// ---- Purchases ---------------------------------------------------------------------------------

// 采购明细表, as the purchase order's save leaves it.
struct PurchaseRow {
    static constexpr const char* kTable = "采购明细表";
    QVariant number = {};             // 单号
    QVariant date = kDay;        // 日期
    QVariant time = kTime;       // 时间
    QVariant clerk = kClerk;     // 操作员
    QVariant supplierCode = {};       // 商号
    QVariant supplierName = {};       // 商名
    QVariant address = "";       // 供应商地址
    QVariant phone = "";         // 供应商联系方式
    QVariant contact = "";       // 供应商联系人
    QVariant buyer = "";         // 采购员
    QVariant warehouse = "总店";  // 仓库
    QVariant account = "现金";    // 付款账户
    QVariant freight = 0.0;      // 运费
    QVariant discount = 0.0;     // 优惠金额
    QVariant paid = 0.0;         // 已付金额
    QVariant deducted = 0.0;     // 扣除余额
    QVariant listTotal = 0.0;    // 原价总额
    QVariant settled = no;       // 已清款
    QVariant paymentNumber = {};      // 付款单号
    QVariant valid = yes;        // 有效
    QVariant remark = "进货单";   // 备注: 进货单, 进货退货
    QVariant summary = "";       // 摘要
    QVariant note = "";          // 附加说明
    QVariant uploaded = {};           // 上传

    Columns columns() const {
        return inTableOrder(kTable, {number, date, time, clerk, supplierCode, supplierName, address, phone, contact,
                                     buyer, warehouse, account, freight, discount, paid, deducted, listTotal,
                                     settled, paymentNumber, valid, remark, summary, note, uploaded});
    }
};

// 采购明细记录表, as the purchase order's save writes a line.
struct PurchaseLineRow {
    static constexpr const char* kTable = "采购明细记录表";
    QVariant time = {};               // 时间 (the schema's now)
    QVariant number = {};             // 单号 (document: the header's)
    QVariant code = {};               // 商品编号
    QVariant colour = "";        // 颜色
    QVariant size = "";          // 尺码
    QVariant batch = "";         // 批次
    QVariant barcode = "";       // 条码
    QVariant qty = 0.0;          // 数量
    QVariant cost = 0.0;         // 进价
    QVariant price = 0.0;        // 实价
    QVariant list = 0.0;         // 单价
    QVariant wholesale = 0.0;    // 批发价
    QVariant member = 0.0;       // 会员价
    QVariant category = "";      // 商品类别
    QVariant pinyin = "";        // 助记码
    QVariant brand = "";         // 品牌
    QVariant name = "";          // 品名
    QVariant spec = "";          // 规格
    QVariant unit = "";          // 单位
    QVariant productRemark = ""; // 商品备注
    QVariant remark = "";        // 备注
    QVariant remark2 = "";       // 备注行二
    QVariant box = "";           // 辅助单位
    QVariant perBox = 0.0;       // 单位系数
    QVariant rebate = 0.0;       // 返点
    QVariant c1 = "", c2 = "", c3 = "";
    QVariant warehouse = {};          // 仓库 (document: the header's)
    QVariant supplierCode = {};       // 商号 (document: the header's)
    QVariant supplierName = {};       // 商名 (document: the header's)
    QVariant handler = "";       // 经手人
    QVariant clerk = {};              // 录入员 (document: the header's 操作员; alone: 管理员)
    QVariant day = {};                // 短日期 (document: the header's 日期; alone: 2026-03-01)
    QVariant valid = {};              // 有效 (document: the header's; alone: -1)
    QVariant note = "进货单";     // 付款说明
    QVariant account = "现金";    // 付款方式
    QVariant discount = {};           // 折扣
    QVariant commission = {};         // 提成率
    QVariant uploaded = {};           // 上传
    QVariant warranty = {};           // 质保期

    void alone() { inherit({{clerk, kClerk}, {day, kDay}, {valid, yes}}); }
    void follow(const PurchaseRow& h) {
        inherit({{number, h.number}, {warehouse, h.warehouse}, {supplierCode, h.supplierCode}, {supplierName, h.supplierName},
                 {clerk, h.clerk}, {day, h.date}, {valid, h.valid}, {account, h.account}});
    }

    Columns columns() const {
        return inTableOrder(kTable, {time, number, code, colour, size, batch, barcode, qty, cost, price, list,
                                     wholesale, member, category, pinyin, brand, name, spec, unit, productRemark,
                                     remark, remark2, box, perBox, rebate, c1, c2, c3, warehouse, supplierCode,
                                     supplierName, handler, clerk, day, valid, note, account, discount, commission,
                                     uploaded, warranty});
    }
};

inline qint64 purchaseLine(const Db& db, const PurchaseLineRow& l) { return documentLine(db, l); }
inline qint64 purchase(const Db& db, const PurchaseRow& h, const QList<PurchaseLineRow>& lines = {}) {
    return document(db, h, lines);
}

// ---- Sales -------------------------------------------------------------------------------------

// 销售记录表, as the sales order's save leaves it.
struct SaleRow {
    static constexpr const char* kTable = "销售记录表";
    QVariant number = {};             // 单号
    QVariant date = kDay;        // 日期
    QVariant time = kTime;       // 时间
    QVariant customerCode = {};       // 客户编号
    QVariant customerName = {};       // 客户名称
    QVariant address = "";       // 客户地址
    QVariant phone = "";         // 联系方式
    QVariant contact = "";       // 客户联系人
    QVariant salesman = "";      // 业务员
    QVariant warehouse = "总店";  // 仓库
    QVariant account = "现金";    // 收款账户
    QVariant priceType = "单价";  // 价格类型
    QVariant discountRate = {};       // 折扣 (the till writes it)
    QVariant freight = 0.0;      // 运费
    QVariant discount = 0.0;     // 优惠金额
    QVariant paid = 0.0;         // 已付金额
    QVariant customerPaid = 0.0; // 客户支付
    QVariant profit = 0.0;       // 利润
    QVariant valid = yes;        // 有效
    QVariant settled = no;       // 已清款
    QVariant reconciled = {};         // 已对账
    QVariant closed = {};             // 已结算
    QVariant left = {};               // 已离开
    QVariant remark = "销售单";   // 备注: 销售单, 销售退货
    QVariant note = "";          // 附加说明
    QVariant summary = "";       // 摘要
    QVariant shipping = "";      // 发运方式
    QVariant paymentNumber = {};      // 付款单号
    QVariant clerk = kClerk;     // 操作员
    QVariant editor = {};             // 修改人
    QVariant editedAt = {};           // 修改时间
    QVariant courier = {};            // 快递名称
    QVariant courierNumber = {};      // 快递单号
    QVariant commission = {};         // 提成率
    QVariant uploaded = no;      // 上传
    QVariant paidDate = {};           // 付款日期
    QVariant department = {};         // 部门

    Columns columns() const {
        return inTableOrder(kTable, {number, date, time, customerCode, customerName, address, phone, contact,
                                     salesman, warehouse, account, priceType, discountRate, freight, discount, paid,
                                     customerPaid, profit, valid, settled, reconciled, closed, left, remark, note,
                                     summary, shipping, paymentNumber, clerk, editor, editedAt, courier,
                                     courierNumber, commission, uploaded, paidDate, department});
    }
};

// 销售记录明细表, as the sales order's save writes a line.
struct SaleLineRow {
    static constexpr const char* kTable = "销售记录明细表";
    QVariant number = {};             // 单号 (document: the header's)
    QVariant code = {};               // 商品编号
    QVariant name = "";          // 品名
    QVariant spec = "";          // 规格
    QVariant unit = "";          // 单位
    QVariant barcode = "";       // 条码
    QVariant colour = "";        // 颜色
    QVariant size = "";          // 尺码
    QVariant batch = "";         // 批次
    QVariant category = "";      // 商品类别
    QVariant pinyin = "";        // 助记码
    QVariant brand = "";         // 品牌
    QVariant productRemark = ""; // 商品备注
    QVariant remark = "";        // 备注
    QVariant remark2 = "";       // 备注行二
    QVariant qty = 0.0;          // 数量
    QVariant list = 0.0;         // 单价
    QVariant wholesale = 0.0;    // 批发价
    QVariant member = 0.0;       // 会员价
    QVariant price = 0.0;        // 实价
    QVariant discount = 1.0;     // 折扣
    QVariant cost = 0.0;         // 进价
    QVariant warehouse = {};          // 发货仓库 (document: the header's)
    QVariant valid = {};              // 有效 (document: the header's; alone: -1)
    QVariant special = no;       // 特价 (no points)
    QVariant customerCode = {};       // 客户编号 (document: the header's)
    QVariant customerName = {};       // 客户名 (document: the header's)
    QVariant salesman = {};           // 销售员 (document: the header's 业务员)
    QVariant clerk = {};              // 录入员 (document: the header's 操作员; alone: 管理员)
    QVariant day = {};                // 短日期 (document: the header's 日期; alone: 2026-03-01)
    QVariant time = {};               // 时间 (document: the header's)
    QVariant purchaseNumber = ""; // 进货单号
    QVariant box = "";           // 辅助单位
    QVariant perBox = 0.0;       // 单位系数
    QVariant account = {};            // 付款方式 (document: the header's 收款账户)
    QVariant note = "销售单";     // 付款说明
    QVariant rebate = 0.0;       // 返点
    QVariant commission = {};         // 提成率
    QVariant origin = {};             // 产地
    QVariant counted = {};            // 统计
    QVariant productId = {};          // 商品ID
    QVariant afterSaleDays = {};      // 售后提醒
    QVariant profit = {};             // 利润
    QVariant uploaded = no;      // 上传
    QVariant warranty = {};           // 质保期
    QVariant supplierCode = {};       // 供应商编号

    void alone() { inherit({{clerk, kClerk}, {day, kDay}, {valid, yes}}); }
    void follow(const SaleRow& h) {
        inherit({{number, h.number}, {warehouse, h.warehouse}, {valid, h.valid}, {customerCode, h.customerCode},
                 {customerName, h.customerName}, {salesman, h.salesman}, {clerk, h.clerk}, {day, h.date},
                 {time, h.time}, {account, h.account}});
    }

    Columns columns() const {
        return inTableOrder(kTable, {number, code, name, spec, unit, barcode, colour, size, batch, category, pinyin,
                                     brand, productRemark, remark, remark2, qty, list, wholesale, member, price,
                                     discount, cost, warehouse, valid, special, customerCode, customerName,
                                     salesman, clerk, day, time, purchaseNumber, box, perBox, account, note, rebate,
                                     commission, origin, counted, productId, afterSaleDays, profit, uploaded,
                                     warranty, supplierCode});
    }
};

inline qint64 saleLine(const Db& db, const SaleLineRow& l) { return documentLine(db, l); }
inline qint64 sale(const Db& db, const SaleRow& h, const QList<SaleLineRow>& lines = {}) {
    return document(db, h, lines);
}

}  // namespace Shop
