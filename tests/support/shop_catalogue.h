#pragma once
// Shop test data: products, variants, partners, their ledgers and the registers (see shop.h).
#include "shop_base.h"

namespace Shop {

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
        return inTableOrder("商品表", {code, name, spec, unit, remark, cost, retail, supplierCode, category, pinyin,
                                    brand, wholesale, special, created, upper, lower, member, discount, commission,
                                    profile, uploaded, supplierName, counted, specialUntil, box, perBox,
                                    afterSaleDays});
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
        return inTableOrder("颜色尺码表", {code, colour, size, barcode, batch, warehouse, qty, cost});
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
        return inTableOrder("客户表", {code, name, kind, priceType, contact, phone, address, region, email, fax,
                                    remark, bank, pinyin, time, discount, uploaded, birthday, hobbies, brands, qq,
                                    msn, profile, password, salesman, clerk, openingPoints, openingBalance});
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
        return inTableOrder("积分明细账", {number, warehouse, points, date, clerk, partnerCode, partnerName, remark,
                                      time, manual, uploaded});
    }
};
inline qint64 points(const Db& db, const PointsRow& p) { return insertRow(db, QStringLiteral("积分明细账"), p.columns()); }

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

}  // namespace Shop
