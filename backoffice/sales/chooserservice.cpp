#include "backoffice/sales/chooserservice.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "backoffice/sales/salespricing.h"
#include "common/db.h"
#include "common/stock.h"
#include "common/utils.h"
#include "platform/ui/memtable.h"

namespace Chooser {

namespace {
const QString kSalesNew = QStringLiteral("新建销售单");
const QString kSalesView = QStringLiteral("查看销售单");
const QString kExact = QStringLiteral("精确查询");
const QString kBarcode = QStringLiteral("条码查询");
// Past this many matching products the warehouse is read once and filtered here.
constexpr int kPerProductLimit = 150;

QStringList productColumns(bool batchCost) {
    QStringList c = {QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("商品类别"), QStringLiteral("特价"),
                     QStringLiteral("售后提醒"), QStringLiteral("辅助单位"), QStringLiteral("单位系数"),
                     QStringLiteral("单价"), QStringLiteral("批发价"), QStringLiteral("会员价"), QStringLiteral("助记码"),
                     QStringLiteral("默认折扣"), QStringLiteral("单位"), QStringLiteral("品牌"), QStringLiteral("备注")};
    if (!batchCost) c << QStringLiteral("进价");
    return c;
}

Stock::Grouping grouping(bool batchCost, bool oneProduct) {
    Stock::Grouping g;
    g.keys = {QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
              QStringLiteral("条码"), QStringLiteral("批次")};
    if (batchCost) g.keys << QStringLiteral("进价");
    g.productColumns = productColumns(batchCost);
    g.source.withCost = batchCost;
    g.source.warehouseParam = QStringLiteral(":wh");
    if (oneProduct) g.source.productParam = QStringLiteral(":code");
    return g;
}

QString str(const Row& r, const char* f) { return r.value(QString::fromUtf8(f)).toString(); }
bool contains(const Row& r, const char* f, const QString& t) { return str(r, f).contains(t, Qt::CaseInsensitive); }

// A blank variant part is one whether it was stored as "" or " " (the stock counts both as "").
QString part(const QString& v) { return v == QStringLiteral(" ") ? QString() : v; }
bool samePart(const Row& r, const char* f, const QString& typed) { return part(str(r, f)) == part(typed); }

bool keep(const Row& r, const Query& q) {
    if (q.hideZero && r.value(QStringLiteral("库存数")).toDouble() <= 0) return false;
    if (!q.category.isEmpty() && q.category != QStringLiteral("所有类别") && str(r, "商品类别") != q.category) return false;
    const QString t = q.text.trimmed();
    if (q.mode == kExact)
        return str(r, "商品编号").compare(t, Qt::CaseInsensitive) == 0 && samePart(r, "颜色", q.colour) &&
               samePart(r, "尺码", q.size) && samePart(r, "条码", q.barcode) && samePart(r, "批次", q.batch);
    if (q.mode == kBarcode) return samePart(r, "条码", q.barcode);
    if (t.isEmpty()) return true;
    for (const char* f : {"商品编号", "品名", "备注", "规格", "助记码", "品牌", "条码"})
        if (contains(r, f, t)) return true;
    return false;
}

// Product codes that may match; empty optional-like flag when every product is a candidate.
QStringList candidates(const Db& db, const Query& q, bool* all) {
    *all = false;
    const QString t = q.text.trimmed();
    if (q.mode == kExact) return {t};
    if (q.mode == kBarcode)
        return QVariant(db.column(QStringLiteral("select distinct 商品编号 from 颜色尺码表 where 条码 = :b"),
                                  {{QStringLiteral("b"), q.barcode}}))
            .toStringList();
    if (t.isEmpty()) {
        *all = true;
        return {};
    }
    const QVariantList codes = db.column(
        QStringLiteral("select 商品编号 from 商品表 where 商品编号 like :t escape '\\' or 品名 like :t escape '\\' "
                       "or 备注 like :t escape '\\' or 规格 like :t escape '\\' or 助记码 like :t escape '\\' "
                       "or 品牌 like :t escape '\\' union select 商品编号 from 颜色尺码表 where 条码 like :t escape '\\'"),
        {{QStringLiteral("t"), likeContains(t)}});
    QStringList out;
    for (const QVariant& v : codes) out << v.toString();
    return out;
}
}  // namespace

const QStringList& kinds() {
    static const QStringList k = {kSalesNew,
                                  kSalesView,
                                  QStringLiteral("新建盘点单"),
                                  QStringLiteral("查看盘点单"),
                                  QStringLiteral("调拨单"),
                                  QStringLiteral("查看调拨单"),
                                  QStringLiteral("新建拆装单"),
                                  QStringLiteral("拆装单组装成品"),
                                  QStringLiteral("拆装单拆开商品"),
                                  QStringLiteral("查看拆装单")};
    return k;
}

QString warehouseBox(const QString& kind) {
    if (kind == QStringLiteral("调拨单")) return QStringLiteral("FlatComboBox3");
    if (kind == QStringLiteral("查看调拨单")) return QStringLiteral("FlatComboBox5");
    return kinds().contains(kind) ? QStringLiteral("FlatComboBox2") : QString();
}

bool fillsBoxes(const QString& kind) {
    return kind == QStringLiteral("拆装单组装成品") || kind == QStringLiteral("拆装单拆开商品");
}
bool isTransfer(const QString& kind) { return kind == QStringLiteral("调拨单") || kind == QStringLiteral("查看调拨单"); }
bool isSales(const QString& kind) { return kind == kSalesNew || kind == kSalesView; }
bool keepsZeroStock(const QString& kind) { return kind == QStringLiteral("新建拆装单") || fillsBoxes(kind); }

QList<Row> rows(const Db& db, const Query& q) {
    bool all = false;
    QStringList codes = candidates(db, q, &all);
    codes.removeDuplicates();
    QList<Row> found;
    if (all || codes.size() > kPerProductLimit) {
        const Stock::GroupedTable t = Stock::groupedTable(db, grouping(q.batchCost, false), {{QStringLiteral("wh"), q.warehouse}});
        for (int i = 0; i < t.rowCount(); ++i) {
            Row r;
            const QVariantList v = t.row(i);
            for (int c = 0; c < t.columns.size(); ++c) r.insert(t.columns.at(c), v.at(c));
            if (keep(r, q)) found << r;
        }
    } else {
        // One statement for the search, run once per product.
        const QString sql = Stock::groupedSql(grouping(q.batchCost, true));
        QSqlQuery stmt(db.handle());
        stmt.setForwardOnly(true);
        if (!stmt.prepare(sql)) throw DbError(stmt.lastError().text(), sql);
        for (const QString& code : codes) {
            stmt.bindValue(QStringLiteral(":wh"), q.warehouse);
            stmt.bindValue(QStringLiteral(":code"), code);
            if (!stmt.exec()) throw DbError(stmt.lastError().text(), sql);
            const QSqlRecord rec = stmt.record();
            while (stmt.next()) {
                Row r;
                for (int i = 0; i < rec.count(); ++i) r.insert(rec.fieldName(i), stmt.value(i));
                if (keep(r, q)) found << r;
            }
        }
    }
    for (Row& r : found)
        r.insert(QStringLiteral("辅助数量"),
                 SalesPricing::auxQuantity(r.value(QStringLiteral("库存数")).toDouble(),
                                           r.value(QStringLiteral("单位系数")).toDouble(), str(r, "辅助单位"), str(r, "单位")));
    const bool byStock = q.mode == kExact || q.mode == kBarcode;
    std::stable_sort(found.begin(), found.end(), [byStock](const Row& a, const Row& b) {
        if (byStock) return a.value(QStringLiteral("库存数")).toDouble() < b.value(QStringLiteral("库存数")).toDouble();
        return str(a, "商品编号") < str(b, "商品编号");
    });
    return found;
}

AddResult add(MemTable& t, const Row& r, const QString& kind, const Order& order, bool listAdd, bool separate,
              bool importing) {
    AddResult res;
    if (!separate) {
        for (int i = 0; i < t.count(); ++i) {
            auto same = [&](const char* field, const char* col) {
                return t.value(i, QString::fromUtf8(field)).toString() == str(r, col);
            };
            if (!(same("商品编号", "商品编号") && same("yanse", "颜色") && same("jinjia", "进价") && same("chima", "尺码") &&
                  same("tiaoma", "条码") && same("pici", "批次")))
                continue;
            if (isTransfer(kind))
                t.setValue(i, QStringLiteral("moveshuliang"), t.value(i, QStringLiteral("moveshuliang")).toDouble() + 1);
            else if (!listAdd)
                t.setValue(i, QStringLiteral("shuliang"), t.value(i, QStringLiteral("shuliang")).toDouble() + 1);
            t.post(i);
            res.row = i;
            return res;
        }
    }
    const int i = t.append();
    auto set = [&](const char* field, const QVariant& v) { t.setValue(i, QString::fromUtf8(field), v); };
    set("ID", 0);
    set("商品编号", r.value(QStringLiteral("商品编号")));
    set("pinming", r.value(QStringLiteral("品名")));
    set("guige", r.value(QStringLiteral("规格")));
    set("tiaoma", r.value(QStringLiteral("条码")));
    set("yanse", r.value(QStringLiteral("颜色")));
    set("chima", r.value(QStringLiteral("尺码")));
    set("danwei", r.value(QStringLiteral("单位")));
    set("danjia", r.value(QStringLiteral("单价")));
    set("jinjia", r.value(QStringLiteral("进价")));
    set("jinhuodanhao", QString());
    set("kcshuliang", r.value(QStringLiteral("库存数")));
    set("zjma", r.value(QStringLiteral("助记码")));
    set("leibie", r.value(QStringLiteral("商品类别")));
    const QString productDiscount = str(r, "默认折扣").isEmpty() ? QStringLiteral("1") : SalesPricing::shortText(r.value(QStringLiteral("默认折扣")).toDouble());
    set("zhekou", productDiscount.toDouble());
    double price = r.value(QStringLiteral("单价")).toDouble();
    bool orderDiscount = false;
    if (kind == kSalesNew) {
        if (order.priceType == order.wholesaleCaption) price = r.value(QStringLiteral("批发价")).toDouble();
        else if (order.priceType == order.memberCaption) price = r.value(QStringLiteral("会员价")).toDouble();
        set("bujifen", DbValue::isSet(r.value(QStringLiteral("特价"))));
        const QString od = order.orderDiscount.trimmed();
        if (productDiscount == QLatin1String("1") && od != QLatin1String("1") && !od.isEmpty()) {
            set("zhekou", od.toDouble());
            orderDiscount = true;
        }
    }
    if (isSales(kind)) {
        set("shijia", price * productDiscount.toDouble());
        set("SHday", r.value(QStringLiteral("售后提醒")).toInt());
        set("cangku", r.value(QStringLiteral("仓库")));
    }
    set("fzdanwei", r.value(QStringLiteral("辅助单位")));
    set("fzxishu", r.value(QStringLiteral("单位系数")));
    set("pinpai", r.value(QStringLiteral("品牌")));
    set("SPbeizhu", r.value(QStringLiteral("备注")));
    set("tejia", DbValue::isSet(r.value(QStringLiteral("特价"))));
    set("pifajia", r.value(QStringLiteral("批发价")));
    set("huiyuanjia", r.value(QStringLiteral("会员价")));
    set("yuanjia", r.value(QStringLiteral("单价")));
    if (isTransfer(kind)) set("moveshuliang", 1);
    set("shuliang", kind == QStringLiteral("新建盘点单") && listAdd && importing ? 0 : 1);
    set("pici", r.value(QStringLiteral("批次")));
    t.post(i);
    res.row = i;
    res.appended = true;
    res.applyOrderDiscount = orderDiscount;
    return res;
}

QList<QPair<QString, QString>> boxValues(const QString& kind, const Row& r) {
    static const char* cols[] = {"商品编号", "商品类别", "备注", "品名", "单位", "规格", "品牌", "助记码",
                                 "库存数", "颜色", "尺码", "单价", "辅助单位", "单位系数", "条码", "批次"};
    static const char* apart[] = {"FlatComboBox6", "FlatEdit12", "FlatEdit18", "RzButtonEdit1", "FlatEdit5", "FlatEdit4",
                                  "FlatEdit1", "FlatEdit13", "FlatEdit10", "RzEdit5", "RzEdit6", "RzEdit7",
                                  "RzEdit8", "RzEdit9", "RzEdit4", "RzEdit16"};
    static const char* made[] = {"RzButtonEdit2", "RzEdit2", "FlatEdit16", "FlatEdit2", "FlatEdit9", "FlatEdit8",
                                 "FlatEdit3", "RzEdit3", "FlatEdit6", "RzEdit10", "RzEdit11", "RzEdit12",
                                 "RzEdit13", "RzEdit14", "RzEdit15", "RzEdit17"};
    const char** boxes = kind == QStringLiteral("拆装单拆开商品") ? apart : made;
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < 16; ++i) {
        const QVariant v = r.value(QString::fromUtf8(cols[i]));
        const QString text = v.typeId() == QMetaType::Double ? SalesPricing::shortText(v.toDouble()) : v.toString();
        out << qMakePair(QString::fromUtf8(boxes[i]), text);
    }
    return out;
}

}  // namespace Chooser
