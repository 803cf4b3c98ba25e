/*
 * Holds the lines of a stock-taking sheet in a MemTable: it lays out the fields, sets up the grid,
 * derives the differences of a line and converts between rows and StockTake::Line. define() comes
 * before setupGrid(), which looks its columns up by field name. work() first settles the counted
 * quantity from what was entered and then derives the other figures from it. read() and append()
 * mirror each other, except that append() also sets the ID and the warehouse, which read() does
 * not hand back.
 */
#include "backoffice/stockops/stocktakelines.h"

#include "backoffice/core/mainstate.h"
#include "common/auxquantity.h"
#include "common/db.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

namespace StockTakeLines {

namespace {
// An empty or non-numeric value comes out as 0, so a line without a cost gets an amount difference
// of 0. The names go through fromUtf8() because some of them are Chinese.
double num(const MemTable& t, int r, const char* f) { return t.value(r, QString::fromUtf8(f)).toDouble(); }
QString str(const MemTable& t, int r, const char* f) { return t.value(r, QString::fromUtf8(f)).toString(); }
// The order matters: c1 belongs to parts[0] and 仓库1, and c5 to parts[4] and 仓库5.
const char* kParts[] = {"c1", "c2", "c3", "c4", "c5"};
}  // namespace

void define(MemTable& t) {
    t.reset();
    using T = QMetaType;
    t.addField(QStringLiteral("商品编号"), T::QString, 20);
    t.addField(QStringLiteral("leibie"), T::QString, 20);
    t.addField(QStringLiteral("pinming"), T::QString, 50);
    t.addField(QStringLiteral("guige"), T::QString, 50);
    t.addField(QStringLiteral("yanse"), T::QString, 20);
    t.addField(QStringLiteral("chima"), T::QString, 20);
    t.addField(QStringLiteral("tiaoma"), T::QString, 50);
    t.addField(QStringLiteral("pici"), T::QString, 20);
    t.addField(QStringLiteral("danwei"), T::QString, 20);
    t.addField(QStringLiteral("kcshuliang"), T::Double);
    t.addField(QStringLiteral("shuliang"), T::Double);
    t.addField(QStringLiteral("shuliangcha"), T::Double);
    t.addField(QStringLiteral("pdbeizhu"), T::QString, 50);
    t.addField(QStringLiteral("jinjia"), T::Double);
    t.addField(QStringLiteral("jinjiacha"), T::Double);
    t.addField(QStringLiteral("pinpai"), T::QString, 50);
    t.addField(QStringLiteral("SPbeizhu"), T::QString, 50);
    t.addField(QStringLiteral("cangku"), T::QString, 20);
    t.addField(QStringLiteral("danjia"), T::Double);
    t.addField(QStringLiteral("fzshuliang"), T::QString, 20);
    // The factor is a text field here, while the transfer lines keep it as a number; num()
    // converts it where work() needs to calculate.
    t.addField(QStringLiteral("fzxishu"), T::QString, 20);
    for (const char* p : kParts) t.addField(QString::fromLatin1(p), T::Double);
    t.addField(QStringLiteral("ID"), T::Int);
    t.addField(QStringLiteral("zjma"), T::QString, 20);
    t.addField(QStringLiteral("fzdanwei"), T::QString, 20);
    t.addField(QStringLiteral("tejia"), T::Bool);
    // Neither read() nor append() touches these price fields, and the grid hides them at first.
    for (const char* f : {"pifajia", "huiyuanjia", "yuanjia", "zhekou", "shijia"}) t.addField(QString::fromLatin1(f), T::Double);
    t.addField(QStringLiteral("jinhuodanhao"), T::QString, 20);
    t.addField(QStringLiteral("shijian"), T::QString, 20);  // a stored line's 时间, kept by a re-save
}

void setupGrid(DataGrid& g, MemTable& t, const MainState& s) {
    g.setModel(&t);
    auto col = [&](const char* f) { return g.columnIndex(QString::fromUtf8(f)); };
    // A caption configured in the main state wins; an empty one falls back to the built-in text.
    // Passing {} means the caption cannot be configured.
    auto cap = [&](const char* f, const QString& configured, const char* fallback) {
        g.setCaption(col(f), configured.isEmpty() ? QString::fromUtf8(fallback) : configured);
    };
    cap("商品编号", {}, "商品编号");
    cap("leibie", {}, "商品类别");
    cap("pinming", s.NameCaption, "品名");
    cap("guige", s.SpecCaption, "规格");
    cap("yanse", s.ColourCaption, "颜色");
    cap("chima", s.SizeCaption, "尺码");
    cap("tiaoma", s.BarcodeCaption, "条码");
    cap("pici", s.BatchCaption, "批次");
    cap("danwei", {}, "单位");
    cap("kcshuliang", {}, "库存数");
    cap("shuliang", {}, "盘点数");
    cap("shuliangcha", {}, "数量差");
    cap("pdbeizhu", {}, "盘点备注");
    cap("jinjia", {}, "最新进价");
    cap("jinjiacha", {}, "进价差");
    cap("pinpai", s.BrandCaption, "品牌");
    cap("SPbeizhu", s.RemarkCaption, "备注");
    cap("cangku", {}, "仓库");
    cap("danjia", {}, "单价");
    cap("fzshuliang", {}, "辅助数量");
    cap("fzxishu", {}, "单位系数");
    for (int i = 0; i < 5; ++i) g.setCaption(col(kParts[i]), QStringLiteral("仓库%1").arg(i + 1));
    g.setFooter(col("商品编号"), DataGrid::Footer::Text, QStringLiteral("合计："));
    g.setFooter(col("pinming"), DataGrid::Footer::Count);
    for (const char* f : {"kcshuliang", "shuliang", "shuliangcha", "jinjiacha"}) g.setFooter(col(f), DataGrid::Footer::Sum);
    // Everything is locked first and the entry columns are opened after it, so a field added to
    // define() stays read-only until it is named below.
    for (int c = 0; c < g.columnCount(); ++c) g.setColumnReadOnly(c, true);
    for (const char* f : {"yanse", "chima", "pici", "shuliang", "pdbeizhu", "fzshuliang", "fzxishu", "c1", "c2", "c3", "c4", "c5"})
        g.setColumnReadOnly(col(f), false);
    // c1 to c5 start hidden, so partsShown() is false until at least c1 and c2 are made visible.
    for (const char* f : {"leibie", "pici", "jinjia", "jinjiacha", "pinpai", "SPbeizhu", "cangku", "danjia", "fzxishu", "c1",
                          "c2", "c3", "c4", "c5", "ID", "zjma", "fzdanwei", "tejia", "pifajia", "huiyuanjia", "yuanjia",
                          "zhekou", "shijia", "jinhuodanhao", "shijian"})
        g.setColumnVisible(col(f), false);
    if (s.opt.OptHideColourSize) {
        g.setColumnVisible(col("yanse"), false);
        g.setColumnVisible(col("chima"), false);
    }
}

// The order decides which entry wins: a number in 辅助数量 replaces the counted quantity, and the
// partial counts, when shown, replace both. The differences and the auxiliary text follow from the
// final quantity.
void work(MemTable& t, int r, bool partsShown) {
    const double factor = num(t, r, "fzxishu");
    const QString unit = str(t, r, "danwei"), aux = str(t, r, "fzdanwei");
    // A number typed into 辅助数量 (not the text the line shows) counts whole auxiliary units.
    const QString typed = str(t, r, "fzshuliang").trimmed();
    const auto boxes = NumberInput::read(typed);
    // With a factor of 12, a typed 3 makes the counted quantity 36. The comparison leaves out the
    // text work() wrote itself; without it, a shown text that happens to read as a number would be
    // multiplied by the factor again at the next post.
    if (boxes && typed != AuxQuantity::text(num(t, r, "shuliang"), factor, aux, unit))
        t.setValue(r, QStringLiteral("shuliang"), *boxes * factor);
    if (partsShown) {
        double sum = 0;
        // All five parts are added, including hidden ones, and an empty part counts as 0: 4 in c1
        // and 6 in c2 give 10. A quantity typed directly into shuliang is overwritten here.
        for (const char* p : kParts) sum += num(t, r, p);
        t.setValue(r, QStringLiteral("shuliang"), sum);
    }
    const double counted = num(t, r, "shuliang"), book = num(t, r, "kcshuliang");
    // Counted minus book, so a shortage is negative: 8 counted against 10 in the book gives -2,
    // and at a cost of 2.5 the amount difference is -5.
    t.setValue(r, QStringLiteral("shuliangcha"), DbValue::money(counted - book));
    t.setValue(r, QStringLiteral("jinjiacha"), DbValue::money((counted - book) * num(t, r, "jinjia")));
    // Written last, so that a number typed into the field is replaced by the text for the
    // resulting quantity.
    t.setValue(r, QStringLiteral("fzshuliang"), AuxQuantity::text(counted, factor, aux, unit));
}

// Visibility is the switch here, not whether the columns hold anything: hiding c1 or c2 makes
// work() ignore the partial counts, though their values stay in the row.
bool partsShown(const DataGrid& g) {
    return g.isColumnVisible(g.columnIndex(QStringLiteral("c1"))) && g.isColumnVisible(g.columnIndex(QStringLiteral("c2")));
}

QList<StockTake::Line> read(const MemTable& t) {
    QList<StockTake::Line> out;
    // No row is filtered out; a row with an empty code or a zero count goes into the list as well.
    for (int r = 0; r < t.count(); ++r) {
        StockTake::Line l;
        l.code = str(t, r, "商品编号");
        l.name = str(t, r, "pinming");
        l.spec = str(t, r, "guige");
        l.unit = str(t, r, "danwei");
        l.note = str(t, r, "pdbeizhu");
        l.category = str(t, r, "leibie");
        l.mnemonic = str(t, r, "zjma");
        l.brand = str(t, r, "pinpai");
        l.remark = str(t, r, "SPbeizhu");
        l.barcode = str(t, r, "tiaoma");
        l.colour = str(t, r, "yanse");
        l.size = str(t, r, "chima");
        l.batch = str(t, r, "pici");
        l.auxUnit = str(t, r, "fzdanwei");
        l.purchaseNo = str(t, r, "jinhuodanhao");
        l.book = num(t, r, "kcshuliang");
        l.counted = num(t, r, "shuliang");
        l.cost = num(t, r, "jinjia");
        l.price = num(t, r, "danjia");
        for (int i = 0; i < 5; ++i) l.parts[i] = num(t, r, kParts[i]);
        // Passed on as the variant, not through num(), so an empty factor does not turn into 0.
        l.auxFactor = t.value(r, QStringLiteral("fzxishu"));
        l.time = str(t, r, "shijian");
        out << l;
    }
    return out;
}

// The differences and the auxiliary text are not part of the map; work() has to run on the row to
// fill them. The ID is set to 0 whatever the line was read from.
void append(MemTable& t, const StockTake::Line& l, const QString& warehouse) {
    QVariantMap m = {{QStringLiteral("ID"), 0},
                     {QStringLiteral("商品编号"), l.code},
                     {QStringLiteral("pinming"), l.name},
                     {QStringLiteral("guige"), l.spec},
                     {QStringLiteral("tiaoma"), l.barcode},
                     {QStringLiteral("danwei"), l.unit},
                     {QStringLiteral("kcshuliang"), l.book},
                     {QStringLiteral("shuliang"), l.counted},
                     {QStringLiteral("danjia"), l.price},
                     {QStringLiteral("jinjia"), l.cost},
                     {QStringLiteral("zjma"), l.mnemonic},
                     {QStringLiteral("leibie"), l.category},
                     {QStringLiteral("cangku"), warehouse},
                     {QStringLiteral("pinpai"), l.brand},
                     {QStringLiteral("SPbeizhu"), l.remark},
                     {QStringLiteral("pdbeizhu"), l.note},
                     {QStringLiteral("jinhuodanhao"), l.purchaseNo},
                     {QStringLiteral("yanse"), l.colour},
                     {QStringLiteral("chima"), l.size},
                     {QStringLiteral("pici"), l.batch},
                     {QStringLiteral("fzdanwei"), l.auxUnit},
                     {QStringLiteral("fzxishu"), l.auxFactor},
                     {QStringLiteral("shijian"), l.time}};
    for (int i = 0; i < 5; ++i) m.insert(QString::fromLatin1(kParts[i]), l.parts[i]);
    t.appendByFieldName(m);
}

}  // namespace StockTakeLines
