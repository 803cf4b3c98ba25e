/*
 * Holds the lines of a stock transfer in a MemTable and serves both an entry and a view form of
 * the grid. The moved quantity and its auxiliary text are kept in step by two functions working in
 * opposite directions: takeTypedAux() turns a typed number into a quantity, and rebuildAux()
 * writes the text for a quantity. When both are used, takeTypedAux() goes first, since
 * rebuildAux() overwrites what was typed. The book quantity may sit in either of two fields, which
 * setupGrid(), read() and append() have to agree on.
 */
#include "backoffice/stockops/transferlines.h"

#include "backoffice/core/mainstate.h"
#include "common/auxquantity.h"
#include "common/db.h"
#include "common/utils.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

namespace TransferLines {

namespace {
// Null or non-numeric values count as 0, so a line without a price yields a subtotal of 0 instead
// of failing.
double num(const MemTable& t, int r, const char* f) { return t.value(r, QString::fromUtf8(f)).toDouble(); }
}  // namespace

void define(MemTable& t) {
    t.reset();
    using T = QMetaType;
    for (const char* f : {"leibie", "商品编号", "zjma", "pinming", "guige", "tiaoma", "yanse", "chima", "danwei",
                          "SPbeizhu"})
        t.addField(QString::fromUtf8(f), T::QString, 50);
    t.addField(QStringLiteral("kcshuliang"), T::Double);
    t.addField(QStringLiteral("shuliang"), T::Double);
    t.addField(QStringLiteral("moveshuliang"), T::Double);
    t.addField(QStringLiteral("danjia"), T::Double);
    t.addField(QStringLiteral("fzshuliang"), T::QString, 50);
    t.addField(QStringLiteral("scdanjia"), T::Double);
    // A calculated field: it is derived from the row's quantity and price, so nothing may set it.
    // 3 moved at 12.5 gives 37.5. The function receives the table and the row, so it captures
    // nothing.
    t.addCalcField(QStringLiteral("xiaoji"), T::Double, [](const MemTable& m, int r) {
        return QVariant(DbValue::money(num(m, r, "moveshuliang") * num(m, r, "danjia")));
    });
    t.addField(QStringLiteral("pinpai"), T::QString, 50);
    t.addField(QStringLiteral("beizhu"), T::QString, 50);
    t.addField(QStringLiteral("pifajia"), T::Double);
    t.addField(QStringLiteral("huiyuanjia"), T::Double);
    t.addField(QStringLiteral("pici"), T::QString, 20);
    t.addField(QStringLiteral("jinjia"), T::Double);
    // The same quantity at cost: 3 moved at 8 gives 24.
    t.addCalcField(QStringLiteral("jinjiaxiaoji"), T::Double, [](const MemTable& m, int r) {
        return QVariant(DbValue::money(num(m, r, "moveshuliang") * num(m, r, "jinjia")));
    });
    t.addField(QStringLiteral("ID"), T::Int);
    t.addField(QStringLiteral("yuanjia"), T::Double);
    t.addField(QStringLiteral("fzdanwei"), T::QString, 10);
    t.addField(QStringLiteral("fzxishu"), T::Double);
    t.addField(QStringLiteral("jinhuodanhao"), T::QString, 50);
    t.addField(QStringLiteral("zhekou"), T::Double);
    t.addField(QStringLiteral("tejia"), T::Bool);
    t.addField(QStringLiteral("cangku"), T::QString, 50);
    t.addField(QStringLiteral("gybianhao"), T::QString, 50);
}

// The view flag only decides which of the two book quantity columns is shown and summed; captions,
// entry columns and the other hidden columns are the same for both forms.
void setupGrid(DataGrid& g, MemTable& t, const MainState& s, bool view) {
    g.setModel(&t);
    auto col = [&](const char* f) { return g.columnIndex(QString::fromUtf8(f)); };
    // Unlike its counterpart for the stock-taking grid, this helper has no fallback of its own, so
    // each configurable caption is tested for being empty at the call.
    auto cap = [&](const char* f, const QString& c) { g.setCaption(col(f), c); };
    cap("leibie", QStringLiteral("商品类别"));
    cap("商品编号", QStringLiteral("商品编号"));
    cap("zjma", QStringLiteral("助记码"));
    cap("pinming", s.NameCaption.isEmpty() ? QStringLiteral("品名") : s.NameCaption);
    cap("guige", s.SpecCaption.isEmpty() ? QStringLiteral("规格") : s.SpecCaption);
    cap("tiaoma", s.BarcodeCaption.isEmpty() ? QStringLiteral("条码") : s.BarcodeCaption);
    cap("yanse", s.ColourCaption.isEmpty() ? QStringLiteral("颜色") : s.ColourCaption);
    cap("chima", s.SizeCaption.isEmpty() ? QStringLiteral("尺码") : s.SizeCaption);
    cap("danwei", QStringLiteral("单位"));
    cap("SPbeizhu", QStringLiteral("商品备注"));
    // Both book quantity columns carry the same caption, which is not ambiguous at first because
    // one of them is hidden below.
    cap("kcshuliang", QStringLiteral("库存数"));
    cap("shuliang", QStringLiteral("库存数"));
    cap("moveshuliang", QStringLiteral("移动数量"));
    cap("danjia", s.RetailPriceCaption.isEmpty() ? QStringLiteral("单价") : s.RetailPriceCaption);
    cap("fzshuliang", QStringLiteral("辅助数量"));
    cap("scdanjia", QStringLiteral("上次单价"));
    cap("xiaoji", QStringLiteral("小计"));
    cap("pinpai", s.BrandCaption.isEmpty() ? QStringLiteral("品牌") : s.BrandCaption);
    cap("beizhu", s.RemarkCaption.isEmpty() ? QStringLiteral("商品备注") : s.RemarkCaption);
    cap("pifajia", s.WholesalePriceCaption.isEmpty() ? QStringLiteral("批发价") : s.WholesalePriceCaption);
    cap("huiyuanjia", s.MemberPriceCaption.isEmpty() ? QStringLiteral("会员价") : s.MemberPriceCaption);
    cap("pici", s.BatchCaption.isEmpty() ? QStringLiteral("批次") : s.BatchCaption);
    cap("jinjia", QStringLiteral("进价"));
    cap("jinjiaxiaoji", QStringLiteral("进价小计"));
    g.setFooter(col("leibie"), DataGrid::Footer::Text, QStringLiteral("合计："));
    g.setFooter(col("商品编号"), DataGrid::Footer::Count);
    // The sum has to sit under the book quantity column that stays visible, so this choice must
    // match the hidden one below.
    g.setFooter(col(view ? "shuliang" : "kcshuliang"), DataGrid::Footer::Sum);
    g.setFooter(col("moveshuliang"), DataGrid::Footer::Sum);
    g.setFooter(col("xiaoji"), DataGrid::Footer::Sum);
    g.setFooter(col("jinjiaxiaoji"), DataGrid::Footer::Sum);
    // Locking everything comes before opening the three entry columns; in the reverse order they
    // would be locked again.
    for (int c = 0; c < g.columnCount(); ++c) g.setColumnReadOnly(c, true);
    for (const char* f : {"moveshuliang", "danjia", "fzshuliang"}) g.setColumnReadOnly(col(f), false);
    QStringList hidden = {"leibie", "zjma", "SPbeizhu", "scdanjia", "pinpai", "beizhu", "pifajia", "huiyuanjia", "pici",
                          "jinjia", "jinjiaxiaoji", "ID", "yuanjia", "fzdanwei", "fzxishu", "jinhuodanhao", "zhekou",
                          "tejia", "cangku", "gybianhao"};
    // The counterpart of the footer choice: a view shows shuliang and hides kcshuliang, an entry
    // does the opposite.
    hidden << (view ? "kcshuliang" : "shuliang");
    for (const QString& f : hidden) g.setColumnVisible(g.columnIndex(f), false);
    if (s.opt.OptHideColourSize) {
        g.setColumnVisible(col("yanse"), false);
        g.setColumnVisible(col("chima"), false);
    }
}

// Needed after each change of the moved quantity, as fzshuliang is a stored text and not a
// calculated field. It replaces whatever the field holds, including a number not yet taken over by
// takeTypedAux().
void rebuildAux(MemTable& t, int r) {
    const double factor = num(t, r, "fzxishu");
    t.setValue(r, QStringLiteral("fzshuliang"),
               AuxQuantity::text(num(t, r, "moveshuliang"), factor, t.value(r, QStringLiteral("fzdanwei")).toString(),
                                 t.value(r, QStringLiteral("danwei")).toString()));
}

// Changes moveshuliang only. The typed number stays in fzshuliang until rebuildAux() turns it into
// the usual text.
void takeTypedAux(MemTable& t, int r) {
    const QString typed = t.value(r, QStringLiteral("fzshuliang")).toString().trimmed();
    const auto typedBoxes = NumberInput::read(typed);
    // Text that does not read as a number, an empty field included, leaves the moved quantity
    // alone.
    if (!typedBoxes) return;
    const double boxes = *typedBoxes;
    // What the line shows for its own quantity is not a typed figure.
    if (typed == AuxQuantity::text(num(t, r, "moveshuliang"), num(t, r, "fzxishu"),
                                   t.value(r, QStringLiteral("fzdanwei")).toString(),
                                   t.value(r, QStringLiteral("danwei")).toString()))
        return;
    // The typed number counts whole auxiliary units: 2 with a factor of 12 moves 24.
    t.setValue(r, QStringLiteral("moveshuliang"), boxes * num(t, r, "fzxishu"));
}

// Rows are converted in table order and none is left out, so a line with a moved quantity of 0 is
// in the result too; leaving such lines out is up to the caller.
QList<Transfer::Line> read(const MemTable& t) {
    QList<Transfer::Line> out;
    for (int r = 0; r < t.count(); ++r) {
        auto s = [&](const char* f) { return t.value(r, QString::fromUtf8(f)).toString(); };
        auto v = [&](const char* f) { return t.value(r, QString::fromUtf8(f)); };
        Transfer::Line l;
        l.category = s("leibie");
        l.code = s("商品编号");
        l.mnemonic = s("zjma");
        l.name = s("pinming");
        l.spec = s("guige");
        l.unit = s("danwei");
        l.barcode = s("tiaoma");
        l.colour = s("yanse");
        l.size = s("chima");
        l.batch = s("pici");
        l.purchaseNo = s("jinhuodanhao");
        l.brand = s("pinpai");
        l.remark = s("SPbeizhu");
        l.auxUnit = s("fzdanwei");
        // append() puts the book quantity into shuliang and does not set kcshuliang, so the null
        // test picks the field that was filled. A kcshuliang of 0 is not null and is kept.
        l.book = v("kcshuliang").isNull() ? v("shuliang") : v("kcshuliang");
        l.moved = v("moveshuliang").toDouble();
        // Prices, cost and factor stay variants, so an empty price remains distinct from a price
        // of 0; only the moved quantity is forced to a number.
        l.price = v("danjia");
        l.cost = v("jinjia");
        l.wholesale = v("pifajia");
        l.member = v("huiyuanjia");
        l.auxFactor = v("fzxishu");
        out << l;
    }
    return out;
}

// The source warehouse comes from the parameter and goes into cangku, which read() does not
// return. The subtotals are absent because they are calculated, and fzshuliang because
// rebuildAux() writes it from the quantity, factor and units set here.
void append(MemTable& t, const Transfer::Line& l, const QString& source) {
    t.appendByFieldName({{QStringLiteral("ID"), 0},
                         {QStringLiteral("商品编号"), l.code},
                         {QStringLiteral("pinming"), l.name},
                         {QStringLiteral("guige"), l.spec},
                         {QStringLiteral("tiaoma"), l.barcode},
                         {QStringLiteral("shuliang"), l.book},
                         {QStringLiteral("danwei"), l.unit},
                         {QStringLiteral("danjia"), l.price},
                         {QStringLiteral("leibie"), l.category},
                         {QStringLiteral("zjma"), l.mnemonic},
                         {QStringLiteral("cangku"), source},
                         {QStringLiteral("moveshuliang"), l.moved},
                         {QStringLiteral("pinpai"), l.brand},
                         {QStringLiteral("SPbeizhu"), l.remark},
                         {QStringLiteral("jinjia"), l.cost},
                         {QStringLiteral("pifajia"), l.wholesale},
                         {QStringLiteral("huiyuanjia"), l.member},
                         {QStringLiteral("yanse"), l.colour},
                         {QStringLiteral("chima"), l.size},
                         {QStringLiteral("fzdanwei"), l.auxUnit},
                         {QStringLiteral("fzxishu"), l.auxFactor},
                         {QStringLiteral("pici"), l.batch}});
}

double total(const MemTable& t, const char* field) {
    double s = 0;
    for (int r = 0; r < t.count(); ++r) s += num(t, r, field);
    // The conversion to money happens once, on the finished sum, not on each row. A table without
    // rows gives 0.
    return DbValue::money(s);
}

}  // namespace TransferLines
