/*
 * Turns short positional calls into test rows. The usual path fills a row type from the arguments,
 * narrows its columns() with only() to a fixed set and hands that to insertRow(); the
 * opening-stock forms pass a whole OpeningRow to the catalogue builder instead. Nothing here goes
 * through document() or documentLine(), so follow() and alone() never fill a gap: a column that is
 * unnamed or invalid keeps its schema default. Builders without a Db parameter write to
 * Db::main(). Overloads that share a name can differ in connection, argument order, default keys
 * and stored columns, so check which one a call selects.
 */
#pragma once
// Shop test data: the older positional builders (see shop.h).
#include <initializer_list>

#include "shop_catalogue.h"
#include "shop_documents.h"
#include "shop_stockops.h"

namespace Shop {

// ---- Older positional forms --------------------------------------------------------------------
// Kept for the tests that call them; each stores exactly the columns it always stored (`only`),
// through the row types above. New tests use the table builders.

// The named columns of a row, in the given order; the others stay unwritten.
inline Columns only(const Columns& all, std::initializer_list<const char*> names) {
    // The result follows the order of names, not of the table. A name that matches no column is
    // passed over without an error, so a misspelt one shows up only as a column left unwritten.
    Columns out;
    for (const char* n : names)
        for (const auto& c : all)
            if (qstrcmp(c.first, n) == 0) {
                // An invalid value is copied too; insertRow() is what drops it later. The name is
                // copied as a bare pointer, so its text must outlive the result.
                out << c;
                break;
            }
    return out;
}

// A 客户表 row; kind "客户", "会员", "批发", "供应商" ... More columns by name. Returns its ID.
inline qint64 partner(const QString& code, const QString& name, const QString& kind = QStringLiteral("客户"),
                      double openingBalance = 0, double openingPoints = 0, const QVariantMap& more = {}) {
    // Only the five columns named below are taken from this row. Its other defaults, such as 价格类型
    // "单价" or 录入员 "管理员", never reach the table.
    const PartnerRow row{.code = code, .name = name, .kind = kind, .openingPoints = openingPoints,
                         .openingBalance = openingBalance};
    // These columns come from the arguments, so the loop below ignores them in more: partner("C1",
    // "A", "会员", 5, 0, {{"期初余额", 9}}) stores 5.
    const QStringList fixed{QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("客户类型"),
                            QStringLiteral("期初余额"), QStringLiteral("期初积分")};
    Columns c = only(row.columns(), {"客户编号", "客户名称", "客户类型", "期初余额", "期初积分"});
    // The discount of 1 is added only when more has none of its own. Adding it regardless would
    // name 会员折扣 twice in one INSERT.
    if (!more.contains(QStringLiteral("会员折扣"))) c << std::pair{"会员折扣", QVariant(1)};
    // The extra names live as long as `more`: Columns keeps pointers to them.
    QList<QByteArray> keys;
    // All the names are converted before any pointer is taken, and keys lives until insertRow()
    // has run. A pointer into a temporary toUtf8() result would dangle as soon as its statement
    // ended.
    for (auto it = more.cbegin(); it != more.cend(); ++it) keys << it.key().toUtf8();
    int i = 0;
    // Both loops walk the same unchanged map, so entry i of keys belongs to the current item. The
    // counter moves in the loop header, which keeps the two in step even when a fixed column is
    // skipped.
    for (auto it = more.cbegin(); it != more.cend(); ++it, ++i) {
        if (fixed.contains(it.key())) continue;  // the arguments win
        // An invalid value is swapped for a null string, which is a valid variant. insertRow()
        // would skip the invalid one and the column would get its schema default instead of being
        // written.
        c << std::pair{keys[i].constData(), it.value().isValid() ? it.value() : QVariant(QString())};
    }
    return insertRow(Db::main(), QStringLiteral("客户表"), c);
}

// A sales header (优惠金额 as given, valid) without lines.
inline void saleHeader(const QString& number, const QString& code, const QString& name, double discount = 0,
                       const QString& date = QStringLiteral("2026-03-01")) {
    // Only eight columns are stored. Defaults of SaleRow outside that list, such as 仓库 "总店" and
    // 收款账户 "现金", stay out, so a test that filters headers by warehouse has to set it some other
    // way.
    const SaleRow row{.number = number, .date = date, .customerCode = code, .customerName = name, .freight = 0.0,
                      .discount = discount, .valid = yes, .settled = no};
    insertRow(Db::main(), QStringLiteral("销售记录表"),
              only(row.columns(), {"单号", "日期", "客户编号", "客户名称", "优惠金额", "运费", "有效", "已清款"}));
}

// A sales line; valid unless said otherwise.
inline void saleLine(const QString& number, const QString& code, const QString& name, double price, double qty,
                     bool valid = true, bool special = false, const QString& product = QStringLiteral("P001"),
                     const QString& date = QStringLiteral("2026-03-01")) {
    // The name is built from the product code, so the default P001 gives 品P001. No 单价, 进价, 发货仓库 or
    // 录入员 is stored, which makes the line unfit for tests on cost or on stock per warehouse.
    const SaleLineRow row{.number = number, .code = product, .name = QStringLiteral("品") + product, .qty = qty,
                          .price = price, .valid = DbValue::flag(valid), .special = DbValue::flag(special),
                          .customerCode = code, .customerName = name, .day = date};
    insertRow(Db::main(), QStringLiteral("销售记录明细表"),
              only(row.columns(), {"单号", "商品编号", "品名", "客户编号", "客户名", "实价", "数量", "有效", "特价", "短日期"}));
}

// A purchase header and a purchase line of a supplier.
inline void purchaseHeader(const QString& number, const QString& code, const QString& name, double discount = 0) {
    // 日期 and 有效 are not arguments: they come from the defaults of PurchaseRow, 2026-03-01 and -1,
    // and are stored because the list below names them.
    const PurchaseRow row{.number = number, .supplierCode = code, .supplierName = name, .freight = 0.0,
                          .discount = discount};
    insertRow(Db::main(), QStringLiteral("采购明细表"),
              only(row.columns(), {"单号", "日期", "商号", "商名", "优惠金额", "运费", "有效"}));
}
// The product is always P001, and the price goes into 实价 only; 进价 and 仓库 stay unwritten. The line
// does not look for its header, so the caller must pass the same number to both.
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
    // An invalid amount makes insertRow() leave 付款金额 out, while the rest of the row is stored.
    // 付款方式 is not an argument; it takes the "现金" default of PaymentRow.
    const PaymentRow row{.number = number, .amount = amount, .date = "2026-03-02", .partnerCode = code, .partnerName = name};
    insertRow(Db::main(), QStringLiteral("客户余额明细账"),
              only(row.columns("销售单号"), {"单号", "付款金额", "付款日期", "付款方式", "单位编号", "单位名称"}));
}
inline void supplierPayment(const QString& code, const QString& name, const QVariant& amount) {
    // The number is fixed, so repeated calls give several rows with the same 单号. Tell them apart
    // by supplier or amount.
    const PaymentRow row{.number = "FK000001", .amount = amount, .date = "2026-03-02", .partnerCode = code,
                         .partnerName = name};
    insertRow(Db::main(), QStringLiteral("供应商余额明细账"),
              only(row.columns("进货单号"), {"单号", "付款金额", "付款日期", "付款方式", "单位编号", "单位名称"}));
}
// A manual points row.
inline void pointsRow(const QString& code, const QString& name, double points) {
    // 备注 comes from the row type's default "修改积分". 单号 and 操作员 are not stored.
    const PointsRow row{.points = points, .date = "2026-03-02", .partnerCode = code, .partnerName = name};
    insertRow(Db::main(), QStringLiteral("积分明细账"),
              only(row.columns(), {"操作积分", "操作日期", "客户编号", "客户名称", "备注"}));
}

// Builders that write through a given connection.

inline void limitedProduct(const Db& db, const QString& code, const QString& name = QStringLiteral("商品"),
                           const QVariant& lower = {}, const QVariant& upper = {},
                           const QString& category = QStringLiteral("类别")) {
    // An omitted limit is an invalid variant and replaces the 0.0 default of ProductRow, so the
    // column is left to the schema instead of being stored as 0. Pass 0 explicitly for a limit of
    // zero. The initializers follow declaration order, upper before lower, as C++ requires.
    const ProductRow row{.code = code, .name = name, .spec = "规格", .unit = "个", .category = category, .upper = upper,
                         .lower = lower};
    insertRow(db, QStringLiteral("商品表"), only(row.columns(), {"商品编号", "品名", "规格", "单位", "商品类别", "库存下限", "库存上限"}));
}

// An opening quantity of one variant in a warehouse.
inline void opening(const Db& db, const QString& code, const QString& warehouse, double qty,
                    const QString& colour = QString(), const QString& size = QString()) {
    // The OpeningRow argument selects the catalogue builder, so this is no recursion. The
    // warehouse comes before the quantity here; with the two swapped, a call selects the later
    // overload, which stores cost 2 and the variant 红/L/690 instead of cost 0 and blank texts.
    opening(db, OpeningRow{.code = code, .colour = colour, .size = size, .barcode = "", .batch = "",
                           .warehouse = warehouse, .qty = qty, .cost = 0});
}

// One product line of a Doc. The first three members have no default, so give them in order:
// {"P1", 10, 2.5} means code P1, quantity 10 and 实价 2.5.
struct Line {
    QString code;
    double qty;
    double price;      // 实价
    double list = 0;   // 单价 (the price before discount)
    // Read by saleDoc() only. purchaseDoc() stores the price as 进价 and ignores this.
    double cost = 0;   // 进价
    QString warehouse = {};  // empty: the document's
};

// Input for both purchaseDoc() and saleDoc(); partnerCode and partnerName are the supplier in the
// first and the customer in the second. number, date and warehouse have no default text and are
// stored as they stand, so set them.
struct Doc {
    QString number;
    QString date;  // "yyyy-MM-dd"
    QString warehouse;
    QString partnerCode, partnerName;
    double discount = 0;  // 优惠金额
    bool valid = true;
    QList<Line> lines;
    // Only saleDoc() uses this, and it goes on the lines as 付款方式; the sales header gets no 收款账户
    // from it.
    QString payment = QStringLiteral("现金");
    // Stored as 操作员 on either header. saleDoc() also copies it to 录入员 and 销售员 of each line, while
    // purchase lines carry no clerk.
    QString clerk = QStringLiteral("管理员");
};

// Writes the header first, then one row per line, repeating number, partner, date and 有效 by hand
// because follow() is not used here. A header field added to Doc must also be copied into the line
// row and named in its column list, or it will not reach the lines.
inline void purchaseDoc(const Db& db, const Doc& d) {
    // One flag serves the header and its lines, so a document is valid or void as a whole.
    const int valid = DbValue::flag(d.valid);
    const PurchaseRow h{.number = d.number, .date = d.date, .time = d.date + QStringLiteral(" 10:00:00"), .clerk = d.clerk,
                        .supplierCode = d.partnerCode, .supplierName = d.partnerName, .warehouse = d.warehouse,
                        .freight = 0.0, .discount = d.discount, .valid = valid};
    insertRow(db, QStringLiteral("采购明细表"),
              only(h.columns(), {"单号", "日期", "时间", "商号", "商名", "仓库", "优惠金额", "运费", "有效", "操作员"}));
    for (const Line& l : d.lines) {
        // The purchase price fills both 实价 and 进价: {"P1", 10, 2.5} stores quantity 10, 2.5 in both
        // and 单价 0. An empty line warehouse falls back to the document's, so a document in 总店 can
        // still have one line in 分店.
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

// Works like purchaseDoc(), except that the lines also carry the time, the payment account and the
// clerk, and take 进价 from the line's own cost.
inline void saleDoc(const Db& db, const Doc& d) {
    const int valid = DbValue::flag(d.valid);
    const QString time = d.date + QStringLiteral(" 10:00:00");
    const SaleRow h{.number = d.number, .date = d.date, .time = time, .customerCode = d.partnerCode,
                    .customerName = d.partnerName, .warehouse = d.warehouse, .freight = 0.0, .discount = d.discount,
                    .valid = valid, .clerk = d.clerk};
    insertRow(db, QStringLiteral("销售记录表"),
              only(h.columns(), {"单号", "日期", "时间", "客户编号", "客户名称", "仓库", "优惠金额", "运费", "有效", "操作员"}));
    for (const Line& l : d.lines) {
        // For {"P1", 2, 9, 10, 6} the row gets 数量 2, 实价 9, 单价 10 and 进价 6. 折扣 is not in the list,
        // so nothing records the step from 10 to 9 as a rate.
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

// Unlike the form without a connection, this one returns no key and stores neither 会员折扣 nor 期初积分.
inline void partner(const Db& db, const QString& code, const QString& name, const QString& kind = QStringLiteral("客户"),
                    double openingBalance = 0, const QVariant& birthday = {}) {
    // A missing birthday becomes a null string, so that 客户生日 is still written; an invalid variant
    // would leave it to the schema default.
    const PartnerRow row{.code = code, .name = name, .kind = kind,
                         .birthday = birthday.isValid() ? birthday : QVariant(QString()),
                         .openingBalance = openingBalance};
    insertRow(db, QStringLiteral("客户表"), only(row.columns(), {"客户编号", "客户名称", "客户类型", "期初余额", "客户生日"}));
}

// A customer's payment row (positive: the customer paid).
inline void customerPayment(const Db& db, const QString& code, const QString& name, double amount,
                            const QString& date = QStringLiteral("2026-03-01")) {
    // The number is always FK1 and 付款方式 is not stored, whereas the form without a connection
    // stores "现金".
    const PaymentRow row{.number = "FK1", .amount = amount, .date = date, .partnerCode = code, .partnerName = name};
    insertRow(db, QStringLiteral("客户余额明细账"),
              only(row.columns("销售单号"), {"单号", "付款金额", "付款日期", "单位编号", "单位名称"}));
}

// Catalogue builders.

// A 商品表 row; returns its ID.
inline qint64 product(const Db& db, const QString& code, const QString& name = QStringLiteral("可乐"),
                      const QString& category = QStringLiteral("饮料"), double cost = 2, double retail = 3) {
    // The retail price also serves as wholesale and member price, so the defaults give 进价 2 and 3
    // for each of the other three. A test that must tell the price types apart needs different
    // values from elsewhere.
    const ProductRow row{.code = code, .name = name, .cost = cost, .retail = retail, .category = category,
                         .wholesale = retail, .member = retail};
    // 默认折扣 1, 特价 0 and 创建时间 2026-01-01 08:00:00 come from the defaults of ProductRow. 规格 and 单位
    // are not stored.
    return insertRow(db, QStringLiteral("商品表"),
                     only(row.columns(), {"商品编号", "品名", "商品类别", "进价", "单价", "批发价", "会员价", "默认折扣", "特价",
                                          "创建时间"}));
}

// A 颜色尺码表 row (no barcode given: the code); returns its 编号.
inline qint64 variant(const Db& db, const QString& code, const QString& colour = {}, const QString& size = {},
                      const QString& barcode = {}, const QString& warehouse = QStringLiteral("总店"), double qty = 0) {
    // The test is for null, not for empty: variant(db, "P1") stores the barcode P1, while passing
    // "" as barcode stores a blank one.
    return opening(db, OpeningRow{.code = code, .colour = colour, .size = size,
                                  .barcode = barcode.isNull() ? code : barcode, .batch = "", .warehouse = warehouse,
                                  .qty = qty, .cost = 0});
}

// One line of the product's variant in each of the five line tables (valid documents), carrying
// the category and the name as copies.
inline void linesEverywhere(const Db& db, const QString& code, const QString& colour = {}, const QString& size = {},
                            const QString& barcode = {}, const QString& category = QStringLiteral("饮料"),
                            double cost = 2) {
    // Same rule as in variant(): a barcode left out becomes the product code, so both builders
    // give matching rows when called with the same arguments.
    const QString t = barcode.isNull() ? code : barcode;
    // The copied name 旧名 differs from the default name 可乐 in product(), so a test can see whether
    // a line still has its old copy. No headers are written and no line names a warehouse. The
    // document numbers are fixed, so a second call adds lines to the same five numbers.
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
    // Only the difference of 1 is stored; 帐面数 and 盘点数 stay unwritten.
    const StockTakeLineRow k{.number = "PD1", .code = code, .name = "旧名", .difference = 1, .cost = cost,
                             .category = category, .barcode = t, .colour = colour, .size = size, .batch = "", .valid = yes};
    insertRow(db, QStringLiteral("盘点明细记录表"),
              only(k.columns(), {"单号", "商品编号", "品名", "商品类别", "颜色", "尺码", "条码", "批次", "进价", "数量差", "有效"}));
    // This list has no 有效 and no 拆装类别, so the row does not say whether the item was taken apart or
    // produced.
    const AssemblyLineRow a{.number = "CZ1", .category = category, .code = code, .name = "旧名", .barcode = t, .qty = 1,
                            .cost = cost, .batch = "", .colour = colour, .size = size};
    insertRow(db, QStringLiteral("拆装记录明细表"),
              only(a.columns(), {"单号", "商品编号", "品名", "商品类别", "颜色", "尺码", "条码", "批次", "进价", "数量"}));
    const TransferLineRow m{.number = "DB1", .category = category, .code = code, .name = "旧名", .barcode = t, .qty = 1,
                            .batch = "", .valid = yes, .colour = colour, .size = size, .cost = cost};
    insertRow(db, QStringLiteral("调拨明细表"),
              only(m.columns(), {"单号", "商品编号", "品名", "商品类别", "颜色", "尺码", "条码", "批次", "进价", "调拨数", "有效"}));
}

// Names the five tables that linesEverywhere() fills, in the same order; keep the two in step when
// a line table is added. The list is built on the first call and shared afterwards, so the
// returned reference stays good for the rest of the run.
inline const QStringList& lineTables() {
    static const QStringList t = {QStringLiteral("采购明细记录表"), QStringLiteral("销售记录明细表"), QStringLiteral("盘点明细记录表"),
                                  QStringLiteral("拆装记录明细表"), QStringLiteral("调拨明细表")};
    return t;
}

// ---- Stock: products, variants with opening stock and the movement lines of every kind ----------
// Each line valid unless asked otherwise; variant texts default to 红/L/690/" ".
struct Variant {
    // These go to 颜色, 尺码, 条码 and 批次. The batch is one space, not an empty text. Rows describe the
    // same variant only if all four agree, so give an opening and its movements the same Variant;
    // openingStock() and the builders after it use a single space for blank keys instead.
    QString yanse = QStringLiteral("红"), chima = QStringLiteral("L"), tiaoma = QStringLiteral("690"),
            pici = QStringLiteral(" ");
};

// Stores neither 批发价 nor 会员价, unlike product(), but does store the unit 瓶.
inline void stockProduct(const Db& db, const QString& code, const QString& name = QStringLiteral("可乐"), double cost = 2,
                    double price = 3, const QString& category = QStringLiteral("饮料")) {
    const ProductRow row{.code = code, .name = name, .unit = "瓶", .cost = cost, .retail = price, .category = category};
    insertRow(db, QStringLiteral("商品表"),
              only(row.columns(), {"商品编号", "品名", "进价", "单价", "商品类别", "单位", "创建时间"}));
}

// An UPDATE, so the product must be inserted first: if no row has the code, nothing changes and no
// row is created.
inline void limits(const Db& db, const QString& code, const QVariant& lower, const QVariant& upper) {
    db.exec(QStringLiteral("UPDATE 商品表 SET 库存下限=:l, 库存上限=:u WHERE 商品编号=:c"), {{"c", code}, {"l", lower}, {"u", upper}});
}

// The quantity comes before the warehouse here, the reverse of the earlier form: opening(db, "P1",
// 5, "总店") stores 5 pieces of 红/L/690 at cost 2.
inline void opening(const Db& db, const QString& code, double qty, const QString& wh, double cost = 2, const Variant& v = {}) {
    opening(db, OpeningRow{.code = code, .colour = v.yanse, .size = v.chima, .barcode = v.tiaoma, .batch = v.pici,
                           .warehouse = wh, .qty = qty, .cost = cost});
}

inline void purchase(const Db& db, const QString& code, double qty, const QString& wh, double price = 2,
                     const QString& day = QStringLiteral("2026-03-01"), int valid = -1, const Variant& v = {},
                     const QString& number = QStringLiteral("JH001"), const QString& supplier = QStringLiteral("甲供应商")) {
    // The price is stored as both 实价 and 进价, and the day as both 短日期 and 时间, without a clock time.
    // valid is stored as given, so pass -1 or 0, not true, which would be stored as 1. Only the
    // supplier's name is kept; 商号 stays unwritten.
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
    // An invalid cost is turned into a null string so that 进价 is still written, rather than left
    // to the schema default. The customer is stored by name only, without 客户编号.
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
    // The difference is counted minus book, so a book quantity of 10 with 8 counted gives -2, a
    // shortage.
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
    // One row stands for both sides of the move: the quantity leaves 来源仓库 and enters 目标仓库, so pass
    // it as a positive number.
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
    // The direction is in 拆装类别, not in the sign of the quantity, and the text is stored unchecked.
    // No 有效 is written for this table.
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
    // A wholesale or member price of 0 means "same as retail": retail 5, wholesale 0 and member
    // 4.5 store 5, 5 and 4.5. A true zero price cannot be stored this way, because the loop below
    // ignores those columns in more as well.
    const ProductRow row{.code = code, .name = name, .cost = cost, .retail = retail,
                         .wholesale = wholesale == 0 ? retail : wholesale, .member = member == 0 ? retail : member};
    const QStringList fixed{QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("单价"), QStringLiteral("进价"),
                            QStringLiteral("批发价"), QStringLiteral("会员价")};
    // 默认折扣 and 特价 are written by default but are not in fixed, so more may override them.
    Columns c = only(row.columns(), {"商品编号", "品名", "单价", "进价", "批发价", "会员价", "默认折扣", "特价"});
    QList<QByteArray> keys;
    for (auto it = more.cbegin(); it != more.cend(); ++it) keys << it.key().toUtf8();
    int i = 0;
    for (auto it = more.cbegin(); it != more.cend(); ++it, ++i) {
        if (fixed.contains(it.key())) continue;  // the arguments win
        bool replaced = false;
        // Overwriting in place keeps a column from being named twice in the INSERT. An invalid
        // value put here makes insertRow() drop the column, whereas an extra column with an
        // invalid value is written as a null string below.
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
    // Blank keys are one space, the same as in the movement builders below, so openings and
    // movements match on the variant. An opening stored with "" would have a different key.
    opening(Db::main(), OpeningRow{.code = code, .colour = colour, .size = size, .barcode = barcode, .batch = " ",
                                   .warehouse = warehouse, .qty = qty, .cost = cost});
}

// Movement lines of one variant (blank keys " ") in a warehouse.
inline void purchaseStockLine(const QString& code, const QString& warehouse, double qty, double price = 0,
                              const QString& barcode = QStringLiteral(" ")) {
    // The price goes to 实价 only; 进价 is not stored, so cost has to come from the opening row or the
    // product.
    const PurchaseLineRow row{.number = "JH1", .code = code, .colour = " ", .size = " ", .batch = " ", .barcode = barcode,
                              .qty = qty, .price = price, .warehouse = warehouse, .day = kDay, .valid = yes};
    insertRow(Db::main(), QStringLiteral("采购明细记录表"),
              only(row.columns(), {"单号", "商品编号", "颜色", "尺码", "条码", "批次", "仓库", "数量", "实价", "有效", "短日期"}));
}
inline void salesStockLine(const QString& code, const QString& warehouse, double qty, bool valid = true,
                           const QString& barcode = QStringLiteral(" ")) {
    // The 实价 is always 1, so the sales amount equals the quantity: 3 sold gives 3.
    const SaleLineRow row{.number = "XS1", .code = code, .barcode = barcode, .colour = " ", .size = " ", .batch = " ",
                          .qty = qty, .price = 1, .warehouse = warehouse, .valid = DbValue::flag(valid), .day = kDay};
    insertRow(Db::main(), QStringLiteral("销售记录明细表"),
              only(row.columns(), {"单号", "商品编号", "颜色", "尺码", "条码", "批次", "发货仓库", "数量", "实价", "有效", "短日期"}));
}
inline void stockTakeLine(const QString& code, const QString& warehouse, double difference,
                          const QString& barcode = QStringLiteral(" ")) {
    // Takes the difference directly: 2 adds two pieces to stock, -2 removes two. The book and
    // counted figures are not stored.
    const StockTakeLineRow row{.date = kDay, .number = "PD1", .code = code, .difference = difference, .warehouse = warehouse,
                               .barcode = barcode, .colour = " ", .size = " ", .batch = " ", .valid = yes};
    insertRow(Db::main(), QStringLiteral("盘点明细记录表"),
              only(row.columns(), {"单号", "商品编号", "颜色", "尺码", "条码", "批次", "仓库", "数量差", "有效", "日期"}));
}
inline void transferLine(const QString& code, const QString& from, const QString& to, double qty,
                         const QString& barcode = QStringLiteral(" ")) {
    // 进价 is not stored here, while transfer() writes 2.
    const TransferLineRow row{.number = "DB1", .from = from, .to = to, .code = code, .barcode = barcode, .qty = qty,
                              .date = kDay, .batch = " ", .valid = yes, .colour = " ", .size = " "};
    insertRow(Db::main(), QStringLiteral("调拨明细表"),
              only(row.columns(), {"单号", "商品编号", "颜色", "尺码", "条码", "批次", "来源仓库", "目标仓库", "调拨数", "有效", "日期"}));
}
// kind "拆开" (leaves the stock) or "生成" (enters it).
inline void assemblyLine(const QString& code, const QString& warehouse, const QString& kind, double qty,
                         const QString& barcode = QStringLiteral(" ")) {
    // Pass a positive quantity for either kind, since the kind alone gives the direction.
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
    // The default warehouse is 总仓, not the 总店 that OpeningRow and variant() use, so name the
    // warehouse when mixing these builders. A category left out is a null string, still a valid
    // variant, so 商品类别 is written.
    const ProductRow row{.code = code, .name = name, .spec = "500ml", .unit = "瓶", .cost = cost, .retail = retail,
                         .category = category, .pinyin = "", .wholesale = retail, .member = retail, .discount = 1};
    insertRow(Db::main(), QStringLiteral("商品表"),
              only(row.columns(), {"商品编号", "品名", "规格", "单位", "进价", "单价", "批发价", "会员价", "商品类别", "助记码",
                                   "默认折扣"}));
    // value() gives an empty text for a missing position, so {"红", "L"} is accepted and leaves
    // barcode and batch blank. Each variant opens with quantity 0 at the product's own cost; an
    // empty list stores the product alone.
    for (const QStringList& v : variants)
        opening(Db::main(), OpeningRow{.code = code, .colour = v.value(0), .size = v.value(1), .barcode = v.value(2),
                                       .batch = v.value(3), .warehouse = warehouse, .qty = 0, .cost = cost});
}

}  // namespace Shop
