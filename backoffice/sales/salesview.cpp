/*
 * Reads one stored sales order into maps for the view, prepares lines for a copy or a return, and
 * renders a receipt as printer bytes. load() fetches the header, optionally the average costs,
 * then the lines, renaming database columns to the view's fields. copiedLines() expects those
 * field names, so a field added to the column map reaches a copy only when its own list names it
 * too. receiptBytes() works from the Receipt alone.
 */
#include "backoffice/sales/salesview.h"

#include <QHash>
#include <cmath>

#include "common/db.h"
#include "common/documents/salespricing.h"
#include "platform/gbk.h"

namespace SalesView {
namespace {

// Line column → the view's field.
const QList<QPair<const char*, const char*>>& fieldsOfColumns() {
    static const QList<QPair<const char*, const char*>> m = {
        {"商品编号", "商品编号"}, {"品名", "pinming"},    {"规格", "guige"},     {"条码", "tiaoma"},     {"进价", "jinjia"},
        {"单位", "danwei"},       {"数量", "shuliang"},   {"发货仓库", "cangku"}, {"实价", "shijia"},     {"单价", "danjia"},
        {"批发价", "pifajia"},    {"会员价", "huiyuanjia"}, {"商品类别", "leibie"}, {"助记码", "zjma"},     {"品牌", "pinpai"},
        {"商品备注", "SPbeizhu"}, {"备注", "beizhu"},     {"编号", "ID"},        {"质保期", "zhibao"},   {"折扣", "zhekou"},
        {"颜色", "yanse"},        {"尺码", "chima"},      {"辅助单位", "fzdanwei"}, {"单位系数", "fzxishu"}, {"特价", "tejia"},
        {"备注行二", "beizhu2"},  {"批次", "pici"},       {"售后提醒", "SHday"},  {"进货单号", "jinhuodanhao"},
        {"返点", "fandian"}};
    return m;
}

// 编号 closes each order, so lines with equal keys keep one fixed sequence from one opening to the
// next.
QString orderBy(LineOrder o) {
    switch (o) {
    case LineOrder::ByProductCode: return QStringLiteral("商品编号, 编号");
    case LineOrder::ByName: return QStringLiteral("品名, 编号");
    case LineOrder::BySpec: return QStringLiteral("规格, 编号");
    case LineOrder::ByCategory: return QStringLiteral("商品类别, 编号");
    case LineOrder::ByQuantity: return QStringLiteral("数量, 编号");
    case LineOrder::ById: break;
    }
    return QStringLiteral("编号");
}

}  // namespace

QHash<QString, double> averageCosts(const Db& db, const QString& number) {
    // Codes without regard to case, as the stock counts them: the variant is then found through the
    // stock index, never by reading every purchase line. f.k = 1 again, though f holds nothing else:
    // the file's planner takes f for a large part of the lines and, with the statistics of a large
    // shop, builds a Bloom filter over the whole table joined (600,000 opening rows at 200,000
    // products) on every opening, where a few seeks are all it needs.
    static const QString keys = QStringLiteral("f.k=1 and x.商品编号=f.商品编号 collate nocase and x.颜色=f.颜色 and x.尺码=f.尺码 "
                                               "and x.条码=f.条码 and x.批次=f.批次");
    // g ranks the order's valid lines within each product code and f keeps the first, so a product
    // sold in several variants is costed by one of them. p gathers that variant's valid purchases
    // up to the line's time and its opening stock. The result is money over quantity: 10 bought at
    // 5 and 30 at 7 give 260 / 40 = 6.5.
    const QString sql = QStringLiteral(
        "with g as (select 商品编号, 颜色, 尺码, 条码, 批次, 时间, row_number() over (partition by 商品编号 "
        "order by 颜色, 尺码, 条码, 批次, 实价, 数量, 时间) as k from 销售记录明细表 where 单号=:n and 有效<>0), "
        "f as (select * from g where k=1), "
        "p as (select f.商品编号 as 编码, x.实价 as 价, x.数量 as 量 from f join 采购明细记录表 x on %1 "
        "and x.有效<>0 and x.时间<=f.时间 "
        "union all select f.商品编号, x.期初进价, x.期初数量 from f join 颜色尺码表 x on %1 and x.期初数量>0) "
        "select 编码, sum(价*量) as 额, sum(量) as 量 from p group by 编码").arg(keys);
    QHash<QString, double> out;
    for (const Row& r : db.rows(sql, {{QStringLiteral("n"), number}})) {
        const double q = r.value(QStringLiteral("量")).toDouble();
        // Avoids dividing by zero; the product gets no entry and load() gives its cost as 0.
        if (DbValue::money(q) == 0) continue;
        const double v = r.value(QStringLiteral("额")).toDouble() / q;
        // Rounds to two decimals, half away from zero. The nudge makes up for binary fractions:
        // 1.005 * 100 comes out just below 100.5 and would give 1.00 instead of 1.01.
        out.insert(r.value(QStringLiteral("编码")).toString(), std::round(v * 100 + (v >= 0 ? 1e-9 : -1e-9)) / 100);
    }
    return out;
}

Stored load(const Db& db, const QString& number, LineOrder order, bool averageCost) {
    Stored s;
    const QList<Row> h = db.rows(QStringLiteral("select * from 销售记录表 where 单号=:n order by 编号 limit 1"),
                                 {{QStringLiteral("n"), number}});
    if (h.isEmpty()) return s;
    s.header = h.first();
    QHash<QString, double> costs;
    // A failure here is only flagged, and the order still loads with costs of 0. A DbError from
    // the header or line query goes on to the caller.
    if (averageCost) {
        try {
            costs = averageCosts(db, number);
        } catch (const DbError&) {
            s.averageCostFailed = true;
        }
    }
    for (const Row& r : db.rows(QStringLiteral("select * from 销售记录明细表 where 单号=:n order by ") + orderBy(order),
                                {{QStringLiteral("n"), number}})) {
        QVariantMap l;
        for (const auto& [column, field] : fieldsOfColumns())
            l.insert(QString::fromUtf8(field), r.value(QString::fromUtf8(column)));
        l.insert(QStringLiteral("yuanjia"), r.value(QStringLiteral("单价")));
        // Replaces the raw value the loop stored with a real bool, so it has to follow the loop.
        l.insert(QStringLiteral("tejia"), r.value(QStringLiteral("特价")).toInt() != 0);
        l.insert(QStringLiteral("junjiajinjia"), costs.value(r.value(QStringLiteral("商品编号")).toString(), 0.0));
        s.lines << l;
    }
    return s;
}

QList<QVariantMap> copiedLines(const QList<QVariantMap>& lines, bool asReturn) {
    // ID, zhibao, SHday, jinhuodanhao, fandian and the average cost are not carried over to the
    // new line.
    static const char* kept[] = {"商品编号", "pinming", "guige",   "tiaoma",  "danwei",   "jinjia",  "shijia",
                                 "danjia",   "yuanjia", "pifajia", "leibie",  "zjma",     "pinpai",  "SPbeizhu",
                                 "beizhu",   "beizhu2", "huiyuanjia", "zhekou", "yanse",  "chima",   "fzdanwei",
                                 "fzxishu",  "pici",    "cangku"};
    QList<QVariantMap> out;
    for (const QVariantMap& l : lines) {
        QVariantMap c;
        for (const char* f : kept) c.insert(QString::fromUtf8(f), l.value(QString::fromUtf8(f)));
        const double q = l.value(QStringLiteral("shuliang")).toDouble();
        // A return is negative whatever the stored sign: 3 and -3 both become -3. A plain copy
        // keeps the sign.
        c.insert(QStringLiteral("shuliang"), asReturn ? -std::fabs(q) : q);
        c.insert(QStringLiteral("tejia"), false);
        c.insert(QStringLiteral("bujifen"), l.value(QStringLiteral("tejia")).toBool());
        c.insert(QStringLiteral("gybianhao"), QString());
        out << c;
    }
    return out;
}

namespace {
// Counts GBK bytes, where a Chinese character takes 2: 红色 padded to 8 gets 4 blanks. Longer text
// is not cut.
QByteArray padded(const QString& text, int bytes) {
    QByteArray b = Gbk::encode(text);
    if (b.size() < bytes) b.append(QByteArray(bytes - b.size(), ' '));
    return b;
}
}  // namespace

QByteArray receiptBytes(const Receipt& r) {
    using SalesPricing::shortText;
    const QByteArray crlf("\r\n");
    const QByteArray rule(31, '-');
    QByteArray out;
    out += QByteArray("\x1b\x40", 2) + crlf;
    out += Gbk::encode(r.header) + crlf;
    out += Gbk::encode(QStringLiteral("日期:") + r.date + QStringLiteral("  单号：") + r.number) + crlf;
    out += rule + crlf;
    out += Gbk::encode(QStringLiteral("品名      规格 单位 数量 单价 小计")) + crlf;
    for (const ReceiptLine& l : r.lines) {
        out += Gbk::encode(l.name) + crlf;
        // A spec over 7 bytes starts 3 columns further left: 2 + 11 ends where 5 + 8 does, so up
        // to 11 bytes it does not push the unit to the right.
        const QByteArray indent(Gbk::byteLength(l.spec) > 7 ? 2 : 5, ' ');
        out += indent + padded(l.spec, 8) + ' ' + padded(l.unit, 3) + ' ' + padded(shortText(l.quantity), 2) + ' ' +
               padded(shortText(l.price), 5) + ' ' + Gbk::encode(shortText(l.subtotal)) + crlf;
    }
    out += rule + crlf;
    out += Gbk::encode(QStringLiteral("实收总额：") + r.totalText + QStringLiteral(" 元")) + crlf;
    out += Gbk::encode(QStringLiteral("打印时间：") + r.printedAt) + crlf;
    out += Gbk::encode(r.footer) + crlf;
    for (int i = 0; i < 4; ++i) out += QByteArray("  ") + crlf;
    // GS V, the paper cut. The length is given because the last byte is zero and would otherwise
    // end the string early.
    out += QByteArray("\x1d\x56\x42\x00", 4) + crlf;
    return out;
}

}  // namespace SalesView
