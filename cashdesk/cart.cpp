/*
 * Keeps the lines of a sale in a memory table and works out their prices, discounts and totals
 * under the shop's rules. The price shijia and the discount zhekou are kept in step against the
 * base price yuanjia: commands and grid edits of either go through setDiscount or setPrice, which
 * apply the minimum discount and then post the line. Posting brings in beforePost, which can put a
 * special-price line back to its base price and refreshes the auxiliary quantity text. Subtotals
 * are calculated fields, and the totals are summed from them on request.
 */
#include "cashdesk/cart.h"

#include <cmath>
#include "common/auxquantity.h"

#include "platform/numberformat.h"
#include "platform/numberinput.h"

namespace {
// Read as UTF-8 because one of the field names is Chinese.
QString f(const char* name) { return QString::fromUtf8(name); }
}  // namespace

// A minimum discount that cannot be read as a number counts as 0, which leaves every discount from
// 0 upwards allowed.
double CartRules::minDiscountValue() const {
    return NumberInput::read(minDiscount).value_or(0);
}

CartTable::CartTable(QObject* parent) : MemTable(parent) {
    const struct {
        const char* name;
        QMetaType::Type type;
        int size;
    } fields[] = {
        {"ID", QMetaType::Int, 0},          {"商品编号", QMetaType::QString, 20}, {"pinming", QMetaType::QString, 50},
        {"guige", QMetaType::QString, 55},  {"tiaoma", QMetaType::QString, 55},  {"yanse", QMetaType::QString, 55},
        {"chima", QMetaType::QString, 55},  {"pici", QMetaType::QString, 55},    {"danwei", QMetaType::QString, 55},
        {"danjia", QMetaType::Double, 0},   {"yuanjia", QMetaType::Double, 0},   {"shijia", QMetaType::Double, 0},
        {"zhekou", QMetaType::Double, 0},   {"shuliang", QMetaType::Double, 0},  {"jinjia", QMetaType::Double, 0},
        {"pifajia", QMetaType::Double, 0},  {"huiyuanjia", QMetaType::Double, 0}, {"scdanjia", QMetaType::Double, 0},
        {"tejia", QMetaType::Bool, 0},      {"diaoyong", QMetaType::Bool, 0},    {"bujifen", QMetaType::Bool, 0},
        {"kcshuliang", QMetaType::Double, 0}, {"cangku", QMetaType::QString, 55}, {"leibie", QMetaType::QString, 55},
        {"pinpai", QMetaType::QString, 55}, {"zjma", QMetaType::QString, 55},    {"SPbeizhu", QMetaType::QString, 99},
        {"beizhu", QMetaType::QString, 200}, {"beizhu2", QMetaType::QString, 55}, {"fzdanwei", QMetaType::QString, 55},
        {"fzxishu", QMetaType::Double, 0},  {"fzshuliang", QMetaType::QString, 55},
        {"jinhuodanhao", QMetaType::QString, 55}, {"gybianhao", QMetaType::QString, 55},
    };
    for (const auto& d : fields) addField(f(d.name), d.type, d.size);
    // Calculated from the row when asked for, so a change of price or quantity needs no second
    // write. The cast relies on the table handed in being this CartTable.
    addCalcField(f("xiaoji"), QMetaType::Double,
                 [](const MemTable& t, int row) { return static_cast<const CartTable&>(t).subtotal(row); });
    addCalcField(f("yuanxiaoji"), QMetaType::Double,
                 [](const MemTable& t, int row) { return static_cast<const CartTable&>(t).originalSubtotal(row); });
    // Follows the row's position, so the numbers close up after a line is removed.
    addCalcField(f("Xuhao"), QMetaType::Int, [](const MemTable&, int row) { return row + 1; });
    setPostHook([this](MemTable&, int row) { beforePost(row); });
}

double CartTable::round(double value, int decimals) { return NumberFormat::round(value, decimals); }

QString CartTable::plain(double value) { return NumberFormat::trimmed(value, 4); }

double CartTable::num(int row, const char* field) const { return value(row, f(field)).toDouble(); }

void CartTable::set(int row, const char* field, const QVariant& v) { setValue(row, f(field), v); }

// Rounds to 2 decimals with fourDecimals and to 1 without: 3 pieces at 3.33 give 9.99 or 10.0.
double CartTable::subtotal(int row) const {
    return round(num(row, "shijia") * num(row, "shuliang"), rules.fourDecimals ? 2 : 1);
}

double CartTable::originalSubtotal(int row) const {
    return round(num(row, "danjia") * num(row, "shuliang"), rules.fourDecimals ? 2 : 1);
}

int CartTable::addLine(const QVariantMap& values) {
    const int row = append();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) setValue(row, it.key(), it.value());
    // Fills in a discount that was not given; a given 0 is not null and stays.
    if (value(row, f("zhekou")).isNull()) set(row, "zhekou", 1.0);
    const QString code = value(row, f("商品编号")).toString();
    if (lastPrice) {
        // The last price is noted in scdanjia whether or not the lastDealPrice rule is on; the
        // rule decides if it also becomes the line's price. With a cost of 5, a last price of 8
        // gives 8 and one of 4 gives 5.
        if (const std::optional<double> last = lastPrice(code)) {
            set(row, "scdanjia", *last);
            // A returning customer starts at the price they paid last, never below cost.
            if (rules.lastDealPrice) set(row, "shijia", num(row, "jinjia") < *last ? *last : num(row, "jinjia"));
        }
    }
    if (showPrice) showPrice(num(row, "shijia"));
    // Posted after all values are in, since beforePost reads the prices, the quantity and the
    // units.
    post(row);
    return row;
}

void CartTable::beforePost(int row) {
    // A special-price product keeps its base price unless a price-type command set it.
    if (value(row, f("tejia")).toBool() && !value(row, f("diaoyong")).toBool() &&
        num(row, "shijia") != num(row, "yuanjia")) {
        set(row, "shijia", num(row, "yuanjia"));
        set(row, "zhekou", 1.0);
    }
    set(row, "fzshuliang", AuxQuantity::text(num(row, "shuliang"), num(row, "fzxishu"), value(row, f("fzdanwei")).toString(),
                                             value(row, f("danwei")).toString()));
}

// The price is always worked out from yuanjia, so repeated discounts do not pile up. With a base
// of 19.9 and a floor of 0.9, a discount of 0.85 is raised to 0.9 and gives 17.91. Without a
// floor, 0.85 gives 16.915, or 16 under roundTotal, which drops the fraction.
void CartTable::setDiscount(int row, double discount) {
    const double floor = rules.minDiscountValue();
    const double base = num(row, "yuanjia");
    if (floor > discount) {
        set(row, "zhekou", floor);
        set(row, "shijia", base * floor);
    } else if (rules.roundTotal && discount < 1) {
        set(row, "zhekou", discount);
        set(row, "shijia", std::trunc(base * discount));
    } else {
        set(row, "zhekou", discount);
        set(row, "shijia", base * discount);
    }
    post(row);
}

void CartTable::setPrice(int row, double price) {
    const double floor = rules.minDiscountValue();
    const double base = num(row, "yuanjia");
    set(row, "shijia", price);
    // A base price of 0 has no ratio, so 1 stands in for it and avoids the division. With a base
    // of 20 and a floor of 0.8, a price of 15 has the ratio 0.75 and is raised to 16.
    const double ratio = base != 0 ? round(price / base, 2) : 1;
    if (ratio >= floor) {
        set(row, "zhekou", ratio);
    } else {
        set(row, "zhekou", floor);
        // Without this check a line with no base price would have its typed price replaced by 0.
        if (base != 0) set(row, "shijia", base * floor);
    }
    post(row);
}

// The discount is raised to the floor before the loop so that the caller gets back the value
// really applied.
double CartTable::changeAllDiscount(double discount) {
    const double floor = rules.minDiscountValue();
    if (discount < floor) discount = floor;
    for (int row = 0; row < count(); ++row) setDiscount(row, discount);
    return discount;
}

// Returns false with the cart untouched when price tiers are off; retail is always allowed, so
// there is a way back to the base price.
bool CartTable::usePriceType(PriceType type) {
    if (type != PriceType::Retail && !rules.posPriceTiers) return false;
    const char* source = type == PriceType::Retail ? "yuanjia" : type == PriceType::Wholesale ? "pifajia" : "huiyuanjia";
    for (int row = 0; row < count(); ++row) {
        set(row, "danjia", num(row, "yuanjia"));
        // Must be set before setPrice, which posts the line: without the mark, beforePost puts a
        // special-price product back to yuanjia.
        if (rules.specialPriceTiers) set(row, "diaoyong", true);
        setPrice(row, num(row, source));
    }
    return true;
}

// A row outside the cart is ignored. Posting renews the auxiliary quantity text, which depends on
// the quantity.
void CartTable::addQuantity(int row, double delta) {
    if (row < 0 || row >= count()) return;
    set(row, "shuliang", num(row, "shuliang") + delta);
    post(row);
}

void CartTable::removeLine(int row) {
    if (row >= 0 && row < count()) removeAt(row);
}

CartTable::Totals CartTable::totals(double discountAmount) const {
    Totals t;
    for (int row = 0; row < count(); ++row) t.original += subtotal(row);
    t.original = round(t.original, 2);
    // Under roundTotal the argument is ignored and the discount is whatever brings the sum to a
    // whole amount: 12.3 gives 0.3 and a total of 12, while 12.6 gives -0.4 and a total of 13.
    t.discountAmount = rules.roundTotal ? round(t.original - round(t.original, 0), 2) : discountAmount;
    t.total = round(t.original - t.discountAmount, 4);
    return t;
}

// Uses the given discount even under roundTotal, where totals would put its own in place.
CartTable::Totals CartTable::withDiscount(double discountAmount) const {
    Totals t = totals();
    t.discountAmount = discountAmount;
    t.total = round(t.original - discountAmount, 4);
    return t;
}

double CartTable::quantity() const {
    double q = 0;
    for (int row = 0; row < count(); ++row) q += num(row, "shuliang");
    return q;
}

// An edited discount or price must move the other with it, so both are kept from the plain store.
// Text that is not a number is refused and the line stays as it was.
bool CartTable::setData(const QModelIndex& index, const QVariant& v, int role) {
    if (index.isValid() && role == Qt::EditRole && !isReadOnly()) {
        const QString name = field(index.column()).name;
        if (name == QLatin1String("zhekou") || name == QLatin1String("shijia")) {
            const auto d = NumberInput::read(v.toString());
            if (!d) return false;
            if (name == QLatin1String("zhekou")) setDiscount(index.row(), *d);
            else setPrice(index.row(), *d);
            return true;
        }
    }
    return MemTable::setData(index, v, role);
}
