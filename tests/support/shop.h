#pragma once
// Shop data for tests, written straight into the tables as the programs' own windows leave them.
// Header only.
//
// One builder per table. Each row type lists its table's columns in the table's order, so a
// designated initializer reads like the table (`Shop::product(db, {.code = "P1", .retail = 3})`),
// and each field starts at what the window that writes the table stores when the user leaves it
// alone: blank texts "", blank variant parts "", numbers 0, discounts 1, yes/no 0, 有效 -1, 录入员
// and 操作员 "管理员", dates 2026-03-01. A field left invalid (`QVariant()`) is not written, so the
// column keeps its schema default (NULL for most): that is what the defaults do for the columns
// no window writes. Yes/no values are -1/0 (`Shop::yes`, `Shop::no`).
//
// The document builders (`sale`, `purchase`, `stockTake`, `transfer`, `assembly`, `voucher`) write
// the header and its lines in one go; a line field that copies the header (单号, partner, 仓库,
// date, 有效, clerk) and is left invalid takes the header's value.
//
// Below the table builders are older positional forms other tests still call; new tests use the
// table builders. Only add here.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <utility>

#include "common/db.h"

namespace Shop {

inline constexpr int yes = -1;
inline constexpr int no = 0;
inline const QString kDay = QStringLiteral("2026-03-01");
inline const QString kTime = QStringLiteral("2026-03-01 10:00:00");
inline const QString kClerk = QStringLiteral("管理员");

using Columns = QList<std::pair<const char*, QVariant>>;

// One insert of the valid fields; returns the new row's key.
inline qint64 insertRow(const Db& db, const QString& table, const Columns& columns) {
    QStringList names, marks;
    Params p;
    int i = 0;
    for (const auto& [name, value] : columns) {
        if (!value.isValid()) continue;
        names << QString::fromUtf8(name);
        marks << QStringLiteral(":v%1").arg(i);
        p.insert(QStringLiteral("v%1").arg(i), value);
        ++i;
    }
    return db.insert(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, names.join(QLatin1Char(',')),
                                                                          marks.join(QLatin1Char(','))),
                     p);
}

// `to` takes `from` when left invalid.
inline void inherit(QVariant& to, const QVariant& from) {
    if (!to.isValid()) to = from;
}

// ---- Catalogue ---------------------------------------------------------------------------------

// 商品表, as the product entry window stores it.
struct ProductRow {
    QVariant code = {};                                 // 商品编号
    QVariant name = "";                            // 品名
    QVariant spec = "";                            // 规格
    QVariant unit = "";                            // 单位
    QVariant remark = "";                          // 备注
    QVariant cost = 0.0;                           // 进价
    QVariant retail = 0.0;                         // 单价
    QVariant supplierCode = {};                         // 供应商编号 (the purchase save writes it)
    QVariant category = "";                        // 商品类别
    QVariant pinyin = "";                          // 助记码
    QVariant brand = "";                           // 品牌
    QVariant wholesale = 0.0;                      // 批发价
    QVariant special = no;                         // 特价
    QVariant created = "2026-01-01 08:00:00";      // 创建时间
    QVariant upper = 0.0;                          // 库存上限
    QVariant lower = 0.0;                          // 库存下限
    QVariant member = 0.0;                         // 会员价
    QVariant discount = 1.0;                       // 默认折扣
    QVariant commission = {};                           // 提成率
    QVariant profile = "";                         // 简介
    QVariant uploaded = {};                             // 上传
    QVariant supplierName = {};                         // 供应商名称
    QVariant counted = {};                              // 统计
    QVariant specialUntil = {};                         // 特价到期时间
    QVariant box = "";                             // 辅助单位
    QVariant perBox = 0.0;                         // 单位系数
    QVariant afterSaleDays = 0;                    // 售后提醒

    Columns columns() const {
        return {{"商品编号", code},   {"品名", name},        {"规格", spec},           {"单位", unit},
                {"备注", remark},     {"进价", cost},        {"单价", retail},         {"供应商编号", supplierCode},
                {"商品类别", category}, {"助记码", pinyin},  {"品牌", brand},          {"批发价", wholesale},
                {"特价", special},    {"创建时间", created}, {"库存上限", upper},      {"库存下限", lower},
                {"会员价", member},   {"默认折扣", discount}, {"提成率", commission},  {"简介", profile},
                {"上传", uploaded},   {"供应商名称", supplierName}, {"统计", counted}, {"特价到期时间", specialUntil},
                {"辅助单位", box},    {"单位系数", perBox},  {"售后提醒", afterSaleDays}};
    }
};

// 颜色尺码表: a variant of a product with its opening stock in one warehouse, as the product entry
// window stores it (blank parts "").
struct OpeningRow {
    QVariant code = {};              // 商品编号
    QVariant colour = "";       // 颜色
    QVariant size = "";         // 尺码
    QVariant barcode = "";      // 条码
    QVariant batch = "";        // 批次
    QVariant warehouse = "总店";  // 期初仓库
    QVariant qty = 0.0;         // 期初数量
    QVariant cost = 0.0;        // 期初进价

    Columns columns() const {
        return {{"商品编号", code},  {"颜色", colour},       {"尺码", size},   {"条码", barcode},
                {"批次", batch},     {"期初仓库", warehouse}, {"期初数量", qty}, {"期初进价", cost}};
    }
};

inline qint64 product(const Db& db, const ProductRow& p) {
    return insertRow(db, QStringLiteral("商品表"), p.columns());
}
inline qint64 opening(const Db& db, const OpeningRow& v) {
    return insertRow(db, QStringLiteral("颜色尺码表"), v.columns());
}
// A product with its variant rows; a variant without a code takes the product's.
inline qint64 product(const Db& db, const ProductRow& p, QList<OpeningRow> variants) {
    const qint64 id = product(db, p);
    for (OpeningRow& v : variants) {
        inherit(v.code, p.code);
        opening(db, v);
    }
    return id;
}

// ---- Partners and their ledgers ----------------------------------------------------------------

// 客户表, as the partner window's 新增 stores it (a customer of the retail price type).
struct PartnerRow {
    QVariant code = {};                // 客户编号
    QVariant name = "";           // 客户名称
    QVariant kind = "客户";        // 客户类型: 客户, 会员, 批发, 供应商 ...
    QVariant priceType = "单价";   // 价格类型
    QVariant contact = "";        // 联系人
    QVariant phone = "";          // 联系方式
    QVariant address = "";        // 客户地址
    QVariant region = "";         // 客户区域
    QVariant email = "";          // 客户邮箱
    QVariant fax = "";            // 客户传真
    QVariant remark = "";         // 客户备注
    QVariant bank = "";           // 其它资料
    QVariant pinyin = "";         // 助记码
    QVariant time = {};                // 时间 (the schema's now)
    QVariant discount = 1.0;      // 会员折扣
    QVariant uploaded = {};            // 上传
    QVariant birthday = {};            // 客户生日 "yyyy-MM-dd"
    QVariant hobbies = "";        // 兴趣爱好
    QVariant brands = "";         // 消费品牌
    QVariant qq = "";             // QQ号码
    QVariant msn = "";            // MSN号码
    QVariant profile = "";        // 客户简介
    QVariant password = {};            // 客户密码
    QVariant salesman = "";       // 业务员
    QVariant clerk = kClerk;      // 录入员
    QVariant openingPoints = 0.0;   // 期初积分
    QVariant openingBalance = 0.0;  // 期初余额

    Columns columns() const {
        return {{"客户编号", code},     {"客户名称", name},      {"客户类型", kind},     {"价格类型", priceType},
                {"联系人", contact},    {"联系方式", phone},     {"客户地址", address},  {"客户区域", region},
                {"客户邮箱", email},    {"客户传真", fax},       {"客户备注", remark},   {"其它资料", bank},
                {"助记码", pinyin},     {"时间", time},          {"会员折扣", discount}, {"上传", uploaded},
                {"客户生日", birthday}, {"兴趣爱好", hobbies},   {"消费品牌", brands},   {"QQ号码", qq},
                {"MSN号码", msn},       {"客户简介", profile},   {"客户密码", password}, {"业务员", salesman},
                {"录入员", clerk},      {"期初积分", openingPoints}, {"期初余额", openingBalance}};
    }
};
inline qint64 partner(const Db& db, const PartnerRow& p) { return insertRow(db, QStringLiteral("客户表"), p.columns()); }

// 客户余额明细账 and 供应商余额明细账 (one shape): a money row of a partner, as the sales and
// purchase saves store their payment (positive: the partner paid us, or we paid the supplier).
struct PaymentRow {
    QVariant number = {};              // 单号
    QVariant warehouse = "总店";   // 仓库
    QVariant amount = 0.0;        // 付款金额
    QVariant date = kDay;         // 付款日期
    QVariant account = "现金";     // 付款方式
    QVariant clerk = kClerk;      // 操作员
    QVariant partnerCode = {};         // 单位编号
    QVariant partnerName = {};         // 单位名称
    QVariant remark = "";         // 备注
    QVariant time = {};                // 时间 (the schema's now)
    QVariant manual = {};              // 手动
    QVariant uploaded = {};            // 上传
    QVariant document = {};            // 销售单号 / 进货单号

    Columns columns(const char* documentColumn) const {
        return {{"单号", number},      {"仓库", warehouse},   {"付款金额", amount},     {"付款日期", date},
                {"付款方式", account}, {"操作员", clerk},     {"单位编号", partnerCode}, {"单位名称", partnerName},
                {"备注", remark},      {"时间", time},        {"手动", manual},         {"上传", uploaded},
                {documentColumn, document}};
    }
};
inline qint64 payment(const Db& db, const PaymentRow& p) {
    return insertRow(db, QStringLiteral("客户余额明细账"), p.columns("销售单号"));
}
inline qint64 supplierPayment(const Db& db, const PaymentRow& p) {
    return insertRow(db, QStringLiteral("供应商余额明细账"), p.columns("进货单号"));
}

// 积分明细账: a points row (the partner window's manual change).
struct PointsRow {
    QVariant number = {};            // 单号
    QVariant warehouse = {};         // 仓库
    QVariant points = 0.0;      // 操作积分
    QVariant date = kDay;       // 操作日期
    QVariant clerk = kClerk;    // 操作员
    QVariant partnerCode = {};       // 客户编号
    QVariant partnerName = {};       // 客户名称
    QVariant remark = "修改积分";  // 备注
    QVariant time = {};              // 时间 (the schema's now)
    QVariant manual = {};            // 手动
    QVariant uploaded = {};          // 上传

    Columns columns() const {
        return {{"单号", number},   {"仓库", warehouse},        {"操作积分", points},     {"操作日期", date},
                {"操作员", clerk},  {"客户编号", partnerCode},  {"客户名称", partnerName}, {"备注", remark},
                {"时间", time},     {"手动", manual},           {"上传", uploaded}};
    }
};
inline qint64 points(const Db& db, const PointsRow& p) { return insertRow(db, QStringLiteral("积分明细账"), p.columns()); }

// ---- Purchases ---------------------------------------------------------------------------------

// 采购明细表, as the purchase order's save leaves it.
struct PurchaseRow {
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
        return {{"单号", number},        {"日期", date},          {"时间", time},           {"操作员", clerk},
                {"商号", supplierCode},  {"商名", supplierName},  {"供应商地址", address},  {"供应商联系方式", phone},
                {"供应商联系人", contact}, {"采购员", buyer},     {"仓库", warehouse},      {"付款账户", account},
                {"运费", freight},       {"优惠金额", discount},  {"已付金额", paid},       {"扣除余额", deducted},
                {"原价总额", listTotal}, {"已清款", settled},     {"付款单号", paymentNumber}, {"有效", valid},
                {"备注", remark},        {"摘要", summary},       {"附加说明", note},       {"上传", uploaded}};
    }
};

// 采购明细记录表, as the purchase order's save writes a line.
struct PurchaseLineRow {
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

    Columns columns() const {
        return {{"时间", time},       {"单号", number},        {"商品编号", code},     {"颜色", colour},
                {"尺码", size},       {"批次", batch},         {"条码", barcode},      {"数量", qty},
                {"进价", cost},       {"实价", price},         {"单价", list},         {"批发价", wholesale},
                {"会员价", member},   {"商品类别", category},  {"助记码", pinyin},     {"品牌", brand},
                {"品名", name},       {"规格", spec},          {"单位", unit},         {"商品备注", productRemark},
                {"备注", remark},     {"备注行二", remark2},   {"辅助单位", box},      {"单位系数", perBox},
                {"返点", rebate},     {"c1", c1},              {"c2", c2},             {"c3", c3},
                {"仓库", warehouse},  {"商号", supplierCode},  {"商名", supplierName}, {"经手人", handler},
                {"录入员", clerk},    {"短日期", day},         {"有效", valid},        {"付款说明", note},
                {"付款方式", account}, {"折扣", discount},     {"提成率", commission}, {"上传", uploaded},
                {"质保期", warranty}};
    }
};

inline qint64 purchaseLine(const Db& db, PurchaseLineRow l) {
    inherit(l.clerk, kClerk);
    inherit(l.day, kDay);
    inherit(l.valid, yes);
    return insertRow(db, QStringLiteral("采购明细记录表"), l.columns());
}
inline qint64 purchase(const Db& db, const PurchaseRow& h, QList<PurchaseLineRow> lines = {}) {
    const qint64 id = insertRow(db, QStringLiteral("采购明细表"), h.columns());
    for (PurchaseLineRow& l : lines) {
        inherit(l.number, h.number);
        inherit(l.warehouse, h.warehouse);
        inherit(l.supplierCode, h.supplierCode);
        inherit(l.supplierName, h.supplierName);
        inherit(l.clerk, h.clerk);
        inherit(l.day, h.date);
        inherit(l.valid, h.valid);
        inherit(l.account, h.account);
        purchaseLine(db, l);
    }
    return id;
}

// ---- Sales -------------------------------------------------------------------------------------

// 销售记录表, as the sales order's save leaves it.
struct SaleRow {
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
        return {{"单号", number},          {"日期", date},           {"时间", time},           {"客户编号", customerCode},
                {"客户名称", customerName}, {"客户地址", address},   {"联系方式", phone},      {"客户联系人", contact},
                {"业务员", salesman},      {"仓库", warehouse},      {"收款账户", account},    {"价格类型", priceType},
                {"折扣", discountRate},    {"运费", freight},        {"优惠金额", discount},   {"已付金额", paid},
                {"客户支付", customerPaid}, {"利润", profit},        {"有效", valid},          {"已清款", settled},
                {"已对账", reconciled},    {"已结算", closed},       {"已离开", left},         {"备注", remark},
                {"附加说明", note},        {"摘要", summary},        {"发运方式", shipping},   {"付款单号", paymentNumber},
                {"操作员", clerk},         {"修改人", editor},       {"修改时间", editedAt},   {"快递名称", courier},
                {"快递单号", courierNumber}, {"提成率", commission}, {"上传", uploaded},       {"付款日期", paidDate},
                {"部门", department}};
    }
};

// 销售记录明细表, as the sales order's save writes a line.
struct SaleLineRow {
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

    Columns columns() const {
        return {{"单号", number},        {"商品编号", code},       {"品名", name},           {"规格", spec},
                {"单位", unit},          {"条码", barcode},        {"颜色", colour},         {"尺码", size},
                {"批次", batch},         {"商品类别", category},   {"助记码", pinyin},       {"品牌", brand},
                {"商品备注", productRemark}, {"备注", remark},     {"备注行二", remark2},    {"数量", qty},
                {"单价", list},          {"批发价", wholesale},    {"会员价", member},       {"实价", price},
                {"折扣", discount},      {"进价", cost},           {"发货仓库", warehouse},  {"有效", valid},
                {"特价", special},       {"客户编号", customerCode}, {"客户名", customerName}, {"销售员", salesman},
                {"录入员", clerk},       {"短日期", day},          {"时间", time},           {"进货单号", purchaseNumber},
                {"辅助单位", box},       {"单位系数", perBox},     {"付款方式", account},    {"付款说明", note},
                {"返点", rebate},        {"提成率", commission},   {"产地", origin},         {"统计", counted},
                {"商品ID", productId},   {"售后提醒", afterSaleDays}, {"利润", profit},      {"上传", uploaded},
                {"质保期", warranty},    {"供应商编号", supplierCode}};
    }
};

inline qint64 saleLine(const Db& db, SaleLineRow l) {
    inherit(l.clerk, kClerk);
    inherit(l.day, kDay);
    inherit(l.valid, yes);
    return insertRow(db, QStringLiteral("销售记录明细表"), l.columns());
}
inline qint64 sale(const Db& db, const SaleRow& h, QList<SaleLineRow> lines = {}) {
    const qint64 id = insertRow(db, QStringLiteral("销售记录表"), h.columns());
    for (SaleLineRow& l : lines) {
        inherit(l.number, h.number);
        inherit(l.warehouse, h.warehouse);
        inherit(l.valid, h.valid);
        inherit(l.customerCode, h.customerCode);
        inherit(l.customerName, h.customerName);
        inherit(l.salesman, h.salesman);
        inherit(l.clerk, h.clerk);
        inherit(l.day, h.date);
        inherit(l.time, h.time);
        inherit(l.account, h.account);
        saleLine(db, l);
    }
    return id;
}

// ---- Stock operations (their windows are still to come: the fields the stock reads, blank
// variant parts "", 有效 -1) -------------------------------------------------------------------

// 盘点记录表.
struct StockTakeRow {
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
        return {{"单号", number},      {"盘点日期", date},       {"操作员", clerk},       {"盘点人员", counter},
                {"盘点仓库", warehouse}, {"盘点方法", method},  {"盘点类别", kind},      {"损失总量", lossQty},
                {"损失总额", lossAmount}, {"盘点概况", overview}, {"盘盈总量", gainQty}, {"盘盈总额", gainAmount},
                {"时间", time},        {"有效", valid},          {"盘点范围", range}};
    }
};

// 盘点明细记录表.
struct StockTakeLineRow {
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

    Columns columns() const {
        return {{"日期", date},        {"单号", number},        {"商品编号", code},     {"品名", name},
                {"规格", spec},        {"单位", unit},          {"帐面数", book},       {"盘点数", counted},
                {"数量差", difference}, {"盘点备注", takeRemark}, {"进价", cost},       {"进价差", costDifference},
                {"商品ID", productId}, {"商品类别", category},  {"助记码", pinyin},     {"仓库", warehouse},
                {"品牌", brand},       {"备注", remark},        {"条码", barcode},      {"盘点类别", kind},
                {"c1", c1},            {"c2", c2},              {"c3", c3},             {"c4", c4},
                {"c5", c5},            {"单价", list},          {"颜色", colour},       {"尺码", size},
                {"辅助单位", box},     {"单位系数", perBox},    {"批次", batch},        {"有效", valid},
                {"时间", time},        {"进货单号", purchaseNumber}};
    }
};

inline qint64 stockTakeLine(const Db& db, StockTakeLineRow l) {
    inherit(l.date, kDay);
    inherit(l.valid, yes);
    return insertRow(db, QStringLiteral("盘点明细记录表"), l.columns());
}
inline qint64 stockTake(const Db& db, const StockTakeRow& h, QList<StockTakeLineRow> lines = {}) {
    const qint64 id = insertRow(db, QStringLiteral("盘点记录表"), h.columns());
    for (StockTakeLineRow& l : lines) {
        inherit(l.number, h.number);
        inherit(l.date, h.date);
        inherit(l.warehouse, h.warehouse);
        inherit(l.valid, h.valid);
        inherit(l.time, h.time);
        stockTakeLine(db, l);
    }
    return id;
}

// 调拨表.
struct TransferRow {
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
        return {{"日期", date},      {"单号", number},     {"目标仓库", to},     {"件数", pieces},
                {"操作员", clerk},   {"调拨原因", reason}, {"时间", time},       {"经手人", handler},
                {"来源仓库", from},  {"有效", valid},      {"附加说明", note}};
    }
};

// 调拨明细表. The stock moves by 调拨数.
struct TransferLineRow {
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

    Columns columns() const {
        return {{"单号", number},       {"来源仓库", from},      {"目标仓库", to},       {"商品ID", productId},
                {"商品类别", category}, {"商品编号", code},      {"助记码", pinyin},     {"品名", name},
                {"规格", spec},         {"单位", unit},          {"条码", barcode},      {"数量", count},
                {"单价", list},         {"调拨数", qty},         {"进货单号", purchaseNumber}, {"供应商编号", supplierCode},
                {"时间", time},         {"品牌", brand},         {"备注", remark},       {"日期", date},
                {"批次", batch},        {"调拨类别", kind},      {"辅助单位", box},      {"单位系数", perBox},
                {"有效", valid},        {"颜色", colour},        {"尺码", size},         {"进价", cost},
                {"批发价", wholesale},  {"会员价", member},      {"提成率", commission}};
    }
};

inline qint64 transferLine(const Db& db, TransferLineRow l) {
    inherit(l.date, kDay);
    inherit(l.valid, yes);
    return insertRow(db, QStringLiteral("调拨明细表"), l.columns());
}
inline qint64 transfer(const Db& db, const TransferRow& h, QList<TransferLineRow> lines = {}) {
    const qint64 id = insertRow(db, QStringLiteral("调拨表"), h.columns());
    for (TransferLineRow& l : lines) {
        inherit(l.number, h.number);
        inherit(l.from, h.from);
        inherit(l.to, h.to);
        inherit(l.date, h.date);
        inherit(l.valid, h.valid);
        transferLine(db, l);
    }
    return id;
}

// 拆装记录表. Kind 拆开 (the lines leave the stock) or 生成 (they enter it).
struct AssemblyRow {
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
        return {{"拆装类别", kind}, {"单号", number}, {"日期", date},     {"拆装说明", note}, {"操作员", clerk},
                {"时间", time},     {"上传", uploaded}, {"拆装数量", qty}, {"仓库", warehouse}};
    }
};

// 拆装记录明细表 (no 有效: every line counts).
struct AssemblyLineRow {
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

    Columns columns() const {
        return {{"拆装类别", kind}, {"单号", number},     {"日期", date},      {"商品类别", category},
                {"商品编号", code}, {"品名", name},       {"规格", spec},      {"条码", barcode},
                {"单位", unit},     {"数量", qty},        {"进价", cost},      {"仓库", warehouse},
                {"品牌", brand},    {"备注", remark},     {"助记码", pinyin},  {"库存ID", stockId},
                {"时间", time},     {"单价", list},       {"上传", uploaded},  {"批次", batch},
                {"颜色", colour},   {"尺码", size},       {"成品编号", madeCode}, {"辅助单位", box},
                {"单位系数", perBox}, {"库存数", stockQty}, {"拆装目标", target}};
    }
};

inline qint64 assemblyLine(const Db& db, AssemblyLineRow l) {
    inherit(l.date, kDay);
    return insertRow(db, QStringLiteral("拆装记录明细表"), l.columns());
}
inline qint64 assembly(const Db& db, const AssemblyRow& h, QList<AssemblyLineRow> lines = {}) {
    const qint64 id = insertRow(db, QStringLiteral("拆装记录表"), h.columns());
    for (AssemblyLineRow& l : lines) {
        inherit(l.kind, h.kind);
        inherit(l.number, h.number);
        inherit(l.date, h.date);
        inherit(l.warehouse, h.warehouse);
        assemblyLine(db, l);
    }
    return id;
}

// ---- Money vouchers (临时收支) ---------------------------------------------------------------------

// 临时收支表.
struct VoucherRow {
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
        return {{"单号", number},     {"日期", date},       {"收支类别", kind},     {"操作账户", account},
                {"支出总额", spent},  {"附加说明", note},   {"摘要", summary},      {"有效", valid},
                {"使用人", user},     {"收支单位", party},  {"操作员", clerk},      {"收入总额", received},
                {"上传", uploaded},   {"仓库", warehouse},  {"经手人", handler}};
    }
};

// 临时收支明细记录.
struct VoucherLineRow {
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

    Columns columns() const {
        return {{"单号", number},   {"费用名称", item},  {"收入金额", received}, {"支出金额", spent},
                {"费用备注", remark}, {"短日期", day},   {"有效", valid},        {"上传", uploaded},
                {"录入员", clerk},  {"操作账户", account}, {"时间", time}};
    }
};

inline qint64 voucherLine(const Db& db, VoucherLineRow l) {
    inherit(l.day, kDay);
    inherit(l.valid, yes);
    inherit(l.clerk, kClerk);
    return insertRow(db, QStringLiteral("临时收支明细记录"), l.columns());
}
inline qint64 voucher(const Db& db, const VoucherRow& h, QList<VoucherLineRow> lines = {}) {
    const qint64 id = insertRow(db, QStringLiteral("临时收支表"), h.columns());
    for (VoucherLineRow& l : lines) {
        inherit(l.number, h.number);
        inherit(l.day, h.date);
        inherit(l.valid, h.valid);
        inherit(l.clerk, h.clerk);
        inherit(l.account, h.account);
        voucherLine(db, l);
    }
    return id;
}

// ---- Registers ---------------------------------------------------------------------------------

// 仓库表 (仓库, 仓库编码).
inline void warehouse(const Db& db, const QString& name, const QString& code = {}) {
    insertRow(db, QStringLiteral("仓库表"), {{"仓库", name}, {"仓库编码", code}});
}

// 类别表 (类别名, 类别码, 级别, 母类别名): 级别 0 without a parent, 1 under one.
inline void category(const Db& db, const QString& name, const QString& code = {}, const QString& parent = {}) {
    insertRow(db, QStringLiteral("类别表"),
              {{"类别名", name}, {"类别码", code}, {"级别", parent.isEmpty() ? 0 : 1}, {"母类别名", parent}});
}

// ---- Older positional forms --------------------------------------------------------------------
// Kept for the tests that call them; each stores exactly the columns it always stored (`only`),
// through the row types above. New tests use the table builders.

// The named columns of a row, in the given order; the others stay unwritten.
inline Columns only(const Columns& all, std::initializer_list<const char*> names) {
    Columns out;
    for (const char* n : names)
        for (const auto& c : all)
            if (qstrcmp(c.first, n) == 0) {
                out << c;
                break;
            }
    return out;
}

// A 客户表 row; kind "客户", "会员", "批发", "供应商" ... More columns by name. Returns its ID.
inline qint64 partner(const QString& code, const QString& name, const QString& kind = QStringLiteral("客户"),
                      double openingBalance = 0, double openingPoints = 0, const QVariantMap& more = {}) {
    const PartnerRow row{.code = code, .name = name, .kind = kind, .openingPoints = openingPoints,
                         .openingBalance = openingBalance};
    const QStringList fixed{QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("客户类型"),
                            QStringLiteral("期初余额"), QStringLiteral("期初积分")};
    Columns c = only(row.columns(), {"客户编号", "客户名称", "客户类型", "期初余额", "期初积分"});
    if (!more.contains(QStringLiteral("会员折扣"))) c << std::pair{"会员折扣", QVariant(1)};
    // The extra names live as long as `more`: Columns keeps pointers to them.
    QList<QByteArray> keys;
    for (auto it = more.cbegin(); it != more.cend(); ++it) keys << it.key().toUtf8();
    int i = 0;
    for (auto it = more.cbegin(); it != more.cend(); ++it, ++i) {
        if (fixed.contains(it.key())) continue;  // the arguments win
        c << std::pair{keys[i].constData(), it.value().isValid() ? it.value() : QVariant(QString())};
    }
    return insertRow(Db::main(), QStringLiteral("客户表"), c);
}

// A sales header (优惠金额 as given, valid) without lines.
inline void saleHeader(const QString& number, const QString& code, const QString& name, double discount = 0,
                       const QString& date = QStringLiteral("2026-03-01")) {
    const SaleRow row{.number = number, .date = date, .customerCode = code, .customerName = name, .freight = 0.0,
                      .discount = discount, .valid = yes, .settled = no};
    insertRow(Db::main(), QStringLiteral("销售记录表"),
              only(row.columns(), {"单号", "日期", "客户编号", "客户名称", "优惠金额", "运费", "有效", "已清款"}));
}

// A sales line; valid unless said otherwise.
inline void saleLine(const QString& number, const QString& code, const QString& name, double price, double qty,
                     bool valid = true, bool special = false, const QString& product = QStringLiteral("P001"),
                     const QString& date = QStringLiteral("2026-03-01")) {
    const SaleLineRow row{.number = number, .code = product, .name = QStringLiteral("品") + product, .qty = qty,
                          .price = price, .valid = DbValue::flag(valid), .special = DbValue::flag(special),
                          .customerCode = code, .customerName = name, .day = date};
    insertRow(Db::main(), QStringLiteral("销售记录明细表"),
              only(row.columns(), {"单号", "商品编号", "品名", "客户编号", "客户名", "实价", "数量", "有效", "特价", "短日期"}));
}

// A purchase header and a purchase line of a supplier.
inline void purchaseHeader(const QString& number, const QString& code, const QString& name, double discount = 0) {
    const PurchaseRow row{.number = number, .supplierCode = code, .supplierName = name, .freight = 0.0,
                          .discount = discount};
    insertRow(Db::main(), QStringLiteral("采购明细表"),
              only(row.columns(), {"单号", "日期", "商号", "商名", "优惠金额", "运费", "有效"}));
}
inline void purchaseLine(const QString& number, const QString& code, const QString& name, double price, double qty,
                         bool valid = true) {
    const PurchaseLineRow row{.number = number, .code = "P001", .qty = qty, .price = price, .supplierCode = code,
                              .supplierName = name, .day = kDay, .valid = DbValue::flag(valid)};
    insertRow(Db::main(), QStringLiteral("采购明细记录表"),
              only(row.columns(), {"单号", "商品编号", "商号", "商名", "实价", "数量", "有效", "短日期"}));
}

// A customer money ledger row (amount null: a reserved placeholder).
inline void customerPayment(const QString& code, const QString& name, const QVariant& amount,
                            const QString& number = QStringLiteral("FK000001")) {
    const PaymentRow row{.number = number, .amount = amount, .date = "2026-03-02", .partnerCode = code, .partnerName = name};
    insertRow(Db::main(), QStringLiteral("客户余额明细账"),
              only(row.columns("销售单号"), {"单号", "付款金额", "付款日期", "付款方式", "单位编号", "单位名称"}));
}
inline void supplierPayment(const QString& code, const QString& name, const QVariant& amount) {
    const PaymentRow row{.number = "FK000001", .amount = amount, .date = "2026-03-02", .partnerCode = code,
                         .partnerName = name};
    insertRow(Db::main(), QStringLiteral("供应商余额明细账"),
              only(row.columns("进货单号"), {"单号", "付款金额", "付款日期", "付款方式", "单位编号", "单位名称"}));
}
// A manual points row.
inline void pointsRow(const QString& code, const QString& name, double points) {
    const PointsRow row{.points = points, .date = "2026-03-02", .partnerCode = code, .partnerName = name};
    insertRow(Db::main(), QStringLiteral("积分明细账"),
              only(row.columns(), {"操作积分", "操作日期", "客户编号", "客户名称", "备注"}));
}

// Builders that write through a given connection.

inline void limitedProduct(const Db& db, const QString& code, const QString& name = QStringLiteral("商品"),
                           const QVariant& lower = {}, const QVariant& upper = {},
                           const QString& category = QStringLiteral("类别")) {
    const ProductRow row{.code = code, .name = name, .spec = "规格", .unit = "个", .category = category, .upper = upper,
                         .lower = lower};
    insertRow(db, QStringLiteral("商品表"), only(row.columns(), {"商品编号", "品名", "规格", "单位", "商品类别", "库存下限", "库存上限"}));
}

// An opening quantity of one variant in a warehouse.
inline void opening(const Db& db, const QString& code, const QString& warehouse, double qty,
                    const QString& colour = QString(), const QString& size = QString()) {
    opening(db, OpeningRow{.code = code, .colour = colour, .size = size, .barcode = "", .batch = "",
                           .warehouse = warehouse, .qty = qty, .cost = 0});
}

struct Line {
    QString code;
    double qty;
    double price;      // 实价
    double list = 0;   // 单价 (the price before discount)
    double cost = 0;   // 进价
    QString warehouse = {};  // empty: the document's
};

struct Doc {
    QString number;
    QString date;  // "yyyy-MM-dd"
    QString warehouse;
    QString partnerCode, partnerName;
    double discount = 0;  // 优惠金额
    bool valid = true;
    QList<Line> lines;
    QString payment = QStringLiteral("现金");
    QString clerk = QStringLiteral("管理员");
};

inline void purchaseDoc(const Db& db, const Doc& d) {
    const int valid = DbValue::flag(d.valid);
    const PurchaseRow h{.number = d.number, .date = d.date, .time = d.date + QStringLiteral(" 10:00:00"), .clerk = d.clerk,
                        .supplierCode = d.partnerCode, .supplierName = d.partnerName, .warehouse = d.warehouse,
                        .freight = 0.0, .discount = d.discount, .valid = valid};
    insertRow(db, QStringLiteral("采购明细表"),
              only(h.columns(), {"单号", "日期", "时间", "商号", "商名", "仓库", "优惠金额", "运费", "有效", "操作员"}));
    for (const Line& l : d.lines) {
        const PurchaseLineRow r{.number = d.number, .code = l.code, .colour = "", .size = "", .batch = "", .barcode = "",
                                .qty = l.qty, .cost = l.price, .price = l.price, .list = l.list, .category = "类别",
                                .brand = "品牌", .name = "商品", .spec = "规格", .unit = "个", .rebate = 0.0,
                                .warehouse = l.warehouse.isEmpty() ? d.warehouse : l.warehouse,
                                .supplierCode = d.partnerCode, .supplierName = d.partnerName, .day = d.date, .valid = valid};
        insertRow(db, QStringLiteral("采购明细记录表"),
                  only(r.columns(), {"单号", "商品编号", "品名", "规格", "单位", "商品类别", "品牌", "数量", "实价", "单价", "进价",
                                     "仓库", "商号", "商名", "有效", "短日期", "颜色", "尺码", "条码", "批次", "返点"}));
    }
}

inline void saleDoc(const Db& db, const Doc& d) {
    const int valid = DbValue::flag(d.valid);
    const QString time = d.date + QStringLiteral(" 10:00:00");
    const SaleRow h{.number = d.number, .date = d.date, .time = time, .customerCode = d.partnerCode,
                    .customerName = d.partnerName, .warehouse = d.warehouse, .freight = 0.0, .discount = d.discount,
                    .valid = valid, .clerk = d.clerk};
    insertRow(db, QStringLiteral("销售记录表"),
              only(h.columns(), {"单号", "日期", "时间", "客户编号", "客户名称", "仓库", "优惠金额", "运费", "有效", "操作员"}));
    for (const Line& l : d.lines) {
        const SaleLineRow r{.number = d.number, .code = l.code, .name = "商品", .spec = "规格", .unit = "个", .barcode = "",
                            .colour = "", .size = "", .batch = "", .category = "类别", .brand = "品牌", .qty = l.qty,
                            .list = l.list, .price = l.price, .cost = l.cost,
                            .warehouse = l.warehouse.isEmpty() ? d.warehouse : l.warehouse, .valid = valid,
                            .customerCode = d.partnerCode, .customerName = d.partnerName, .salesman = d.clerk,
                            .clerk = d.clerk, .day = d.date, .time = time, .account = d.payment};
        insertRow(db, QStringLiteral("销售记录明细表"),
                  only(r.columns(), {"单号", "商品编号", "品名", "规格", "单位", "商品类别", "品牌", "数量", "实价", "单价", "进价",
                                     "发货仓库", "客户编号", "客户名", "有效", "短日期", "时间", "颜色", "尺码", "条码", "批次",
                                     "付款方式", "录入员", "销售员"}));
    }
}

inline void partner(const Db& db, const QString& code, const QString& name, const QString& kind = QStringLiteral("客户"),
                    double openingBalance = 0, const QVariant& birthday = {}) {
    const PartnerRow row{.code = code, .name = name, .kind = kind,
                         .birthday = birthday.isValid() ? birthday : QVariant(QString()),
                         .openingBalance = openingBalance};
    insertRow(db, QStringLiteral("客户表"), only(row.columns(), {"客户编号", "客户名称", "客户类型", "期初余额", "客户生日"}));
}

// A customer's payment row (positive: the customer paid).
inline void customerPayment(const Db& db, const QString& code, const QString& name, double amount,
                            const QString& date = QStringLiteral("2026-03-01")) {
    const PaymentRow row{.number = "FK1", .amount = amount, .date = date, .partnerCode = code, .partnerName = name};
    insertRow(db, QStringLiteral("客户余额明细账"),
              only(row.columns("销售单号"), {"单号", "付款金额", "付款日期", "单位编号", "单位名称"}));
}

// Catalogue builders.

// A 商品表 row; returns its ID.
inline qint64 product(const Db& db, const QString& code, const QString& name = QStringLiteral("可乐"),
                      const QString& category = QStringLiteral("饮料"), double cost = 2, double retail = 3) {
    const ProductRow row{.code = code, .name = name, .cost = cost, .retail = retail, .category = category,
                         .wholesale = retail, .member = retail};
    return insertRow(db, QStringLiteral("商品表"),
                     only(row.columns(), {"商品编号", "品名", "商品类别", "进价", "单价", "批发价", "会员价", "默认折扣", "特价",
                                          "创建时间"}));
}

// A 颜色尺码表 row (no barcode given: the code); returns its 编号.
inline qint64 variant(const Db& db, const QString& code, const QString& colour = {}, const QString& size = {},
                      const QString& barcode = {}, const QString& warehouse = QStringLiteral("总店"), double qty = 0) {
    return opening(db, OpeningRow{.code = code, .colour = colour, .size = size,
                                  .barcode = barcode.isNull() ? code : barcode, .batch = "", .warehouse = warehouse,
                                  .qty = qty, .cost = 0});
}

// One line of the product's variant in each of the five line tables (valid documents), carrying
// the category and the name as copies.
inline void linesEverywhere(const Db& db, const QString& code, const QString& colour = {}, const QString& size = {},
                            const QString& barcode = {}, const QString& category = QStringLiteral("饮料"),
                            double cost = 2) {
    const QString t = barcode.isNull() ? code : barcode;
    const PurchaseLineRow p{.number = "JH1", .code = code, .colour = colour, .size = size, .batch = "", .barcode = t,
                            .qty = 10, .cost = cost, .price = cost, .list = 3, .category = category, .name = "旧名",
                            .day = kDay, .valid = yes};
    insertRow(db, QStringLiteral("采购明细记录表"),
              only(p.columns(), {"单号", "商品编号", "品名", "商品类别", "颜色", "尺码", "条码", "批次", "进价", "实价", "单价",
                                 "数量", "有效", "短日期"}));
    const SaleLineRow s{.number = "XS1", .code = code, .name = "旧名", .barcode = t, .colour = colour, .size = size,
                        .batch = "", .category = category, .qty = 2, .price = 4, .cost = cost, .valid = yes,
                        .day = "2026-03-02"};
    insertRow(db, QStringLiteral("销售记录明细表"),
              only(s.columns(), {"单号", "商品编号", "品名", "商品类别", "颜色", "尺码", "条码", "批次", "进价", "实价", "数量",
                                 "有效", "短日期"}));
    const StockTakeLineRow k{.number = "PD1", .code = code, .name = "旧名", .difference = 1, .cost = cost,
                             .category = category, .barcode = t, .colour = colour, .size = size, .batch = "", .valid = yes};
    insertRow(db, QStringLiteral("盘点明细记录表"),
              only(k.columns(), {"单号", "商品编号", "品名", "商品类别", "颜色", "尺码", "条码", "批次", "进价", "数量差", "有效"}));
    const AssemblyLineRow a{.number = "CZ1", .category = category, .code = code, .name = "旧名", .barcode = t, .qty = 1,
                            .cost = cost, .batch = "", .colour = colour, .size = size};
    insertRow(db, QStringLiteral("拆装记录明细表"),
              only(a.columns(), {"单号", "商品编号", "品名", "商品类别", "颜色", "尺码", "条码", "批次", "进价", "数量"}));
    const TransferLineRow m{.number = "DB1", .category = category, .code = code, .name = "旧名", .barcode = t, .qty = 1,
                            .batch = "", .valid = yes, .colour = colour, .size = size, .cost = cost};
    insertRow(db, QStringLiteral("调拨明细表"),
              only(m.columns(), {"单号", "商品编号", "品名", "商品类别", "颜色", "尺码", "条码", "批次", "进价", "调拨数", "有效"}));
}

inline const QStringList& lineTables() {
    static const QStringList t = {QStringLiteral("采购明细记录表"), QStringLiteral("销售记录明细表"), QStringLiteral("盘点明细记录表"),
                                  QStringLiteral("拆装记录明细表"), QStringLiteral("调拨明细表")};
    return t;
}

// ---- Stock: products, variants with opening stock and the movement lines of every kind ----------
// Each line valid unless asked otherwise; variant texts default to 红/L/690/" ".
struct Variant {
    QString yanse = QStringLiteral("红"), chima = QStringLiteral("L"), tiaoma = QStringLiteral("690"),
            pici = QStringLiteral(" ");
};

inline void stockProduct(const Db& db, const QString& code, const QString& name = QStringLiteral("可乐"), double cost = 2,
                    double price = 3, const QString& category = QStringLiteral("饮料")) {
    const ProductRow row{.code = code, .name = name, .unit = "瓶", .cost = cost, .retail = price, .category = category};
    insertRow(db, QStringLiteral("商品表"),
              only(row.columns(), {"商品编号", "品名", "进价", "单价", "商品类别", "单位", "创建时间"}));
}

inline void limits(const Db& db, const QString& code, const QVariant& lower, const QVariant& upper) {
    db.exec(QStringLiteral("UPDATE 商品表 SET 库存下限=:l, 库存上限=:u WHERE 商品编号=:c"), {{"c", code}, {"l", lower}, {"u", upper}});
}

inline void opening(const Db& db, const QString& code, double qty, const QString& wh, double cost = 2, const Variant& v = {}) {
    opening(db, OpeningRow{.code = code, .colour = v.yanse, .size = v.chima, .barcode = v.tiaoma, .batch = v.pici,
                           .warehouse = wh, .qty = qty, .cost = cost});
}

inline void purchase(const Db& db, const QString& code, double qty, const QString& wh, double price = 2,
                     const QString& day = QStringLiteral("2026-03-01"), int valid = -1, const Variant& v = {},
                     const QString& number = QStringLiteral("JH001"), const QString& supplier = QStringLiteral("甲供应商")) {
    const PurchaseLineRow row{.time = day, .number = number, .code = code, .colour = v.yanse, .size = v.chima,
                              .batch = v.pici, .barcode = v.tiaoma, .qty = qty, .cost = price, .price = price,
                              .name = "可乐", .warehouse = wh, .supplierName = supplier, .day = day, .valid = valid};
    insertRow(db, QStringLiteral("采购明细记录表"),
              only(row.columns(), {"单号", "商品编号", "品名", "颜色", "尺码", "条码", "批次", "数量", "实价", "进价", "仓库", "有效",
                                   "时间", "短日期", "商名"}));
}

inline void sale(const Db& db, const QString& code, double qty, const QString& wh, double price = 3,
                 const QString& day = QStringLiteral("2026-03-02"), int valid = -1, const Variant& v = {},
                 const QString& number = QStringLiteral("XS001"), const QString& customer = QStringLiteral("张三"),
                 const QVariant& cost = 2.0) {
    const SaleLineRow row{.number = number, .code = code, .name = "可乐", .barcode = v.tiaoma, .colour = v.yanse,
                          .size = v.chima, .batch = v.pici, .qty = qty, .price = price,
                          .cost = cost.isValid() ? cost : QVariant(QString()), .warehouse = wh, .valid = valid,
                          .customerName = customer, .day = day, .time = day};
    insertRow(db, QStringLiteral("销售记录明细表"),
              only(row.columns(), {"单号", "商品编号", "品名", "颜色", "尺码", "条码", "批次", "数量", "实价", "进价", "发货仓库",
                                   "有效", "时间", "短日期", "客户名"}));
}

inline void stockTake(const Db& db, const QString& code, double book, double counted, const QString& wh,
                      const QString& day = QStringLiteral("2026-03-03"), const Variant& v = {}) {
    const StockTakeLineRow row{.date = day, .number = "PD001", .code = code, .name = "可乐", .book = book,
                               .counted = counted, .difference = counted - book, .cost = 2, .warehouse = wh,
                               .barcode = v.tiaoma, .colour = v.yanse, .size = v.chima, .batch = v.pici, .valid = yes,
                               .time = day};
    insertRow(db, QStringLiteral("盘点明细记录表"),
              only(row.columns(), {"单号", "商品编号", "品名", "颜色", "尺码", "条码", "批次", "帐面数", "盘点数", "数量差", "进价",
                                   "仓库", "有效", "时间", "日期"}));
}

inline void transfer(const Db& db, const QString& code, double qty, const QString& from, const QString& to,
                     const QString& day = QStringLiteral("2026-03-04"), const Variant& v = {}) {
    const TransferLineRow row{.number = "DB001", .from = from, .to = to, .code = code, .name = "可乐", .barcode = v.tiaoma,
                              .qty = qty, .time = day, .date = day, .batch = v.pici, .valid = yes, .colour = v.yanse,
                              .size = v.chima, .cost = 2};
    insertRow(db, QStringLiteral("调拨明细表"),
              only(row.columns(), {"单号", "商品编号", "品名", "颜色", "尺码", "条码", "批次", "调拨数", "进价", "来源仓库",
                                   "目标仓库", "有效", "时间", "日期"}));
}

// kind: 拆开 or 生成.
inline void assembly(const Db& db, const QString& code, const QString& kind, double qty, const QString& wh,
                     const QString& day = QStringLiteral("2026-03-05"), const Variant& v = {}) {
    const AssemblyLineRow row{.kind = kind, .number = "CZ001", .date = day, .code = code, .name = "可乐",
                              .barcode = v.tiaoma, .qty = qty, .cost = 2, .warehouse = wh, .time = day, .batch = v.pici,
                              .colour = v.yanse, .size = v.chima};
    insertRow(db, QStringLiteral("拆装记录明细表"),
              only(row.columns(), {"单号", "拆装类别", "商品编号", "品名", "颜色", "尺码", "条码", "批次", "数量", "进价", "仓库",
                                   "时间", "日期"}));
}

// Sales builders.
// A 商品表 row for the sales and stock tests: code, name, the four prices; more columns by name.
inline void catalogueProduct(const QString& code, const QString& name, double retail, double cost,
                             double wholesale = 0, double member = 0, const QVariantMap& more = {}) {
    const ProductRow row{.code = code, .name = name, .cost = cost, .retail = retail,
                         .wholesale = wholesale == 0 ? retail : wholesale, .member = member == 0 ? retail : member};
    const QStringList fixed{QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("单价"), QStringLiteral("进价"),
                            QStringLiteral("批发价"), QStringLiteral("会员价")};
    Columns c = only(row.columns(), {"商品编号", "品名", "单价", "进价", "批发价", "会员价", "默认折扣", "特价"});
    QList<QByteArray> keys;
    for (auto it = more.cbegin(); it != more.cend(); ++it) keys << it.key().toUtf8();
    int i = 0;
    for (auto it = more.cbegin(); it != more.cend(); ++it, ++i) {
        if (fixed.contains(it.key())) continue;  // the arguments win
        bool replaced = false;
        for (auto& [n, v] : c)
            if (QString::fromUtf8(n) == it.key()) v = it.value(), replaced = true;
        if (!replaced) c << std::pair{keys[i].constData(), it.value().isValid() ? it.value() : QVariant(QString())};
    }
    insertRow(Db::main(), QStringLiteral("商品表"), c);
}

// A 颜色尺码表 row: the variant with its opening quantity in a warehouse (blank keys are " ").
inline void openingStock(const QString& code, const QString& warehouse, double qty, const QString& barcode = QStringLiteral(" "),
                         const QString& colour = QStringLiteral(" "), const QString& size = QStringLiteral(" "),
                         double cost = 0) {
    opening(Db::main(), OpeningRow{.code = code, .colour = colour, .size = size, .barcode = barcode, .batch = " ",
                                   .warehouse = warehouse, .qty = qty, .cost = cost});
}

// Movement lines of one variant (blank keys " ") in a warehouse.
inline void purchaseStockLine(const QString& code, const QString& warehouse, double qty, double price = 0,
                              const QString& barcode = QStringLiteral(" ")) {
    const PurchaseLineRow row{.number = "JH1", .code = code, .colour = " ", .size = " ", .batch = " ", .barcode = barcode,
                              .qty = qty, .price = price, .warehouse = warehouse, .day = kDay, .valid = yes};
    insertRow(Db::main(), QStringLiteral("采购明细记录表"),
              only(row.columns(), {"单号", "商品编号", "颜色", "尺码", "条码", "批次", "仓库", "数量", "实价", "有效", "短日期"}));
}
inline void salesStockLine(const QString& code, const QString& warehouse, double qty, bool valid = true,
                           const QString& barcode = QStringLiteral(" ")) {
    const SaleLineRow row{.number = "XS1", .code = code, .barcode = barcode, .colour = " ", .size = " ", .batch = " ",
                          .qty = qty, .price = 1, .warehouse = warehouse, .valid = DbValue::flag(valid), .day = kDay};
    insertRow(Db::main(), QStringLiteral("销售记录明细表"),
              only(row.columns(), {"单号", "商品编号", "颜色", "尺码", "条码", "批次", "发货仓库", "数量", "实价", "有效", "短日期"}));
}
inline void stockTakeLine(const QString& code, const QString& warehouse, double difference,
                          const QString& barcode = QStringLiteral(" ")) {
    const StockTakeLineRow row{.date = kDay, .number = "PD1", .code = code, .difference = difference, .warehouse = warehouse,
                               .barcode = barcode, .colour = " ", .size = " ", .batch = " ", .valid = yes};
    insertRow(Db::main(), QStringLiteral("盘点明细记录表"),
              only(row.columns(), {"单号", "商品编号", "颜色", "尺码", "条码", "批次", "仓库", "数量差", "有效", "日期"}));
}
inline void transferLine(const QString& code, const QString& from, const QString& to, double qty,
                         const QString& barcode = QStringLiteral(" ")) {
    const TransferLineRow row{.number = "DB1", .from = from, .to = to, .code = code, .barcode = barcode, .qty = qty,
                              .date = kDay, .batch = " ", .valid = yes, .colour = " ", .size = " "};
    insertRow(Db::main(), QStringLiteral("调拨明细表"),
              only(row.columns(), {"单号", "商品编号", "颜色", "尺码", "条码", "批次", "来源仓库", "目标仓库", "调拨数", "有效", "日期"}));
}
// kind "拆开" (leaves the stock) or "生成" (enters it).
inline void assemblyLine(const QString& code, const QString& warehouse, const QString& kind, double qty,
                         const QString& barcode = QStringLiteral(" ")) {
    const AssemblyLineRow row{.kind = kind, .number = "CZ1", .date = kDay, .code = code, .barcode = barcode, .qty = qty,
                              .warehouse = warehouse, .batch = " ", .colour = " ", .size = " "};
    insertRow(Db::main(), QStringLiteral("拆装记录明细表"),
              only(row.columns(), {"单号", "商品编号", "颜色", "尺码", "条码", "批次", "仓库", "拆装类别", "数量", "日期"}));
}

// Purchasing builders.
// A 商品表 row with its variant rows (one per {颜色, 尺码, 条码, 批次}, opening 0 in the warehouse).
inline void productWithVariants(const QString& code, const QString& name, double cost, double retail,
                                const QList<QStringList>& variants = {},
                                const QString& warehouse = QStringLiteral("总仓"), const QString& category = {}) {
    const ProductRow row{.code = code, .name = name, .spec = "500ml", .unit = "瓶", .cost = cost, .retail = retail,
                         .category = category, .pinyin = "", .wholesale = retail, .member = retail, .discount = 1};
    insertRow(Db::main(), QStringLiteral("商品表"),
              only(row.columns(), {"商品编号", "品名", "规格", "单位", "进价", "单价", "批发价", "会员价", "商品类别", "助记码",
                                   "默认折扣"}));
    for (const QStringList& v : variants)
        opening(Db::main(), OpeningRow{.code = code, .colour = v.value(0), .size = v.value(1), .barcode = v.value(2),
                                       .batch = v.value(3), .warehouse = warehouse, .qty = 0, .cost = cost});
}

}  // namespace Shop
