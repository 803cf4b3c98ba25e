/*
 * Finds products for a document and turns the chosen one into a line or into box texts. rows()
 * translates the chooser's query into the shared ProductSearch; the caller then passes a result
 * row to add(), which raises an equal line or appends a new one in the caller's MemTable, or to
 * boxValues() for the assembly kinds. The document kind is a plain text compared exactly, and it
 * steers prices, quantities and target boxes. No state is kept between calls.
 */
#include "backoffice/sales/chooserservice.h"

#include "backoffice/sales/salespricing.h"
#include "common/db.h"
#include "common/search/productsearch.h"
#include "platform/ui/memtable.h"

namespace Chooser {

namespace {
const QString kSalesNew = QStringLiteral("新建销售单");
const QString kSalesView = QStringLiteral("查看销售单");
const QString kExact = QStringLiteral("精确查询");
const QString kBarcode = QStringLiteral("条码查询");
// A column missing from the row reads as empty text, so missing and empty compare as equal.
QString str(const Row& r, const char* f) { return r.value(QString::fromUtf8(f)).toString(); }
}  // namespace

const QStringList& kinds() {
    // Filled from the constants above on the first call and then kept, so it must not be called
    // while another file's static objects are being initialised: the constants might still be
    // empty.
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
    // The two transfer kinds have boxes of their own; the remaining kinds share one, and an
    // unknown kind gets an empty name.
    return kinds().contains(kind) ? QStringLiteral("FlatComboBox2") : QString();
}

bool fillsBoxes(const QString& kind) {
    return kind == QStringLiteral("拆装单组装成品") || kind == QStringLiteral("拆装单拆开商品");
}
bool isTransfer(const QString& kind) { return kind == QStringLiteral("调拨单") || kind == QStringLiteral("查看调拨单"); }
bool isSales(const QString& kind) { return kind == kSalesNew || kind == kSalesView; }
// Covers the new assembly document and its two box-filling kinds, but not 查看拆装单.
bool keepsZeroStock(const QString& kind) { return kind == QStringLiteral("新建拆装单") || fillsBoxes(kind); }

QList<Row> rows(const Db& db, const Query& q) {
    ProductSearch::Query s;
    s.warehouse = q.warehouse;
    // Any text other than the two names, not just an empty one, ends up as a keyword search.
    s.mode = q.mode == kExact     ? ProductSearch::Mode::Exact
             : q.mode == kBarcode ? ProductSearch::Mode::Barcode
                                  : ProductSearch::Mode::Keyword;
    s.text = q.text;
    s.colour = q.colour;
    s.size = q.size;
    s.barcode = q.barcode;
    s.batch = q.batch;
    // Passed on as given. The query carries no kind, so keepsZeroStock() is not consulted here and
    // has to be applied by the caller.
    s.hideZero = q.hideZero;
    // The tree's root node stands for every category.
    s.category = q.category == QStringLiteral("所有类别") ? QString() : q.category;
    s.batchCost = q.batchCost;
    return ProductSearch::find(db, s).maps();
}

AddResult add(MemTable& t, const Row& r, const QString& kind, const Order& order, bool listAdd, bool separate,
              bool importing) {
    AddResult res;
    if (!separate) {
        // The first equal line from the top is raised and the search ends there; further equal
        // lines stay as they are.
        for (int i = 0; i < t.count(); ++i) {
            // Both sides are compared as text, so the types of the stored and the found value need
            // not match. As the cost is one of the keys, the same variant bought at 5 and at 6
            // stays on two lines.
            auto same = [&](const char* field, const char* col) {
                return t.value(i, QString::fromUtf8(field)).toString() == str(r, col);
            };
            if (!(same("商品编号", "商品编号") && same("yanse", "颜色") && same("jinjia", "进价") && same("chima", "尺码") &&
                  same("tiaoma", "条码") && same("pici", "批次")))
                continue;
            // A transfer line gains one moved unit even during a list add. Other kinds gain one
            // only outside it; in a list add the line keeps its quantity, but its index is still
            // returned.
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
    // No default discount counts as 1. It is kept as text because the test against the order's
    // discount below compares it with "1".
    const QString productDiscount = str(r, "默认折扣").isEmpty() ? QStringLiteral("1") : SalesPricing::shortText(r.value(QStringLiteral("默认折扣")).toDouble());
    set("zhekou", productDiscount.toDouble());
    // The unit price holds unless a new sales order asks for another one; 查看销售单 therefore also
    // starts from 单价, whatever the order's price type.
    double price = r.value(QStringLiteral("单价")).toDouble();
    bool orderDiscount = false;
    if (kind == kSalesNew) {
        if (order.priceType == order.wholesaleCaption) price = r.value(QStringLiteral("批发价")).toDouble();
        else if (order.priceType == order.memberCaption) price = r.value(QStringLiteral("会员价")).toDouble();
        set("bujifen", DbValue::isSet(r.value(QStringLiteral("特价"))));
        const QString od = order.orderDiscount.trimmed();
        // The order's discount applies just where the product has none of its own. With 单价 100, no
        // default discount and 0.9 on the order, zhekou becomes 0.9, shijia is still 100 × 1, and
        // the returned flag tells the caller to apply the order's discount to all lines. With a
        // default discount of 0.8, zhekou is 0.8, shijia 80 and the flag stays false.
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
    // A transfer counts its units in moveshuliang; shuliang is set as well, and starts at 0 solely
    // for a new stocktaking filled by an importing list add.
    if (isTransfer(kind)) set("moveshuliang", 1);
    set("shuliang", kind == QStringLiteral("新建盘点单") && listAdd && importing ? 0 : 1);
    set("pici", r.value(QStringLiteral("批次")));
    // Posted once all the fields are set, so the line is completed in one step.
    t.post(i);
    res.row = i;
    res.appended = true;
    res.applyOrderDiscount = orderDiscount;
    return res;
}

// Pairs each product column with a box by position: entry i of cols goes to entry i of the chosen
// box list. The three arrays must keep the same order and all 16 entries, because the loop runs to
// a fixed 16.
QList<QPair<QString, QString>> boxValues(const QString& kind, const Row& r) {
    static const char* cols[] = {"商品编号", "商品类别", "备注", "品名", "单位", "规格", "品牌", "助记码",
                                 "库存数", "颜色", "尺码", "单价", "辅助单位", "单位系数", "条码", "批次"};
    static const char* apart[] = {"FlatComboBox6", "FlatEdit12", "FlatEdit18", "RzButtonEdit1", "FlatEdit5", "FlatEdit4",
                                  "FlatEdit1", "FlatEdit13", "FlatEdit10", "RzEdit5", "RzEdit6", "RzEdit7",
                                  "RzEdit8", "RzEdit9", "RzEdit4", "RzEdit16"};
    static const char* made[] = {"RzButtonEdit2", "RzEdit2", "FlatEdit16", "FlatEdit2", "FlatEdit9", "FlatEdit8",
                                 "FlatEdit3", "RzEdit3", "FlatEdit6", "RzEdit10", "RzEdit11", "RzEdit12",
                                 "RzEdit13", "RzEdit14", "RzEdit15", "RzEdit17"};
    // Any kind other than 拆装单拆开商品 gets the second list, so the caller should ask fillsBoxes()
    // first.
    const char** boxes = kind == QStringLiteral("拆装单拆开商品") ? apart : made;
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < 16; ++i) {
        const QVariant v = r.value(QString::fromUtf8(cols[i]));
        // Floating-point values go through shortText; the rest are converted directly, and a
        // missing column gives an empty text.
        const QString text = v.typeId() == QMetaType::Double ? SalesPricing::shortText(v.toDouble()) : v.toString();
        out << qMakePair(QString::fromUtf8(boxes[i]), text);
    }
    return out;
}

}  // namespace Chooser
