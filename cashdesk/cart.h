#pragma once
// The cash desk's cart: the lines of the sale being rung up, with the pricing rules that run when a
// line is added, posted or one of its prices changes.
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "platform/ui/memtable.h"

struct CartRules {
    QString minDiscount;  // 最低打折: the lowest discount a line may get; empty or 0: no floor
    bool lastDealPrice = false;      // a new line starts at the customer's last price (not below cost)
    bool specialPriceTiers = false;  // price-type commands may move special-price lines
    bool posPriceTiers = false;      // wholesale and member prices at the cash desk
    bool roundTotal = false;         // the total is rounded to a whole amount
    bool fourDecimals = false;       // subtotals to 0.00 (else 0.0)
    double minDiscountValue() const;
};

class CartTable : public MemTable {
    Q_OBJECT
public:
    enum class PriceType { Retail, Wholesale, Member };
    struct Totals {
        double original = 0;        // 原价总额: the sum of the subtotals
        double discountAmount = 0;  // 优惠金额
        double total = 0;           // 本次总额
    };

    explicit CartTable(QObject* parent = nullptr);

    CartRules rules;
    // The customer's last actual price of a product (above 0), when there is one.
    std::function<std::optional<double>(const QString& productCode)> lastPrice;
    // Shows a new line's price on the customer display.
    std::function<void(double price)> showPrice;

    // Adds a line from the picker, the barcode box or a held order (values by field name) and posts it.
    int addLine(const QVariantMap& values);
    // A discount typed for a line: the price follows, never below the floor.
    void setDiscount(int row, double discount);
    // A price typed for a line: the discount follows; below the floor the floor's price is taken.
    void setPrice(int row, double price);
    // The uniform discount for every line; returns the discount used (raised to the floor).
    double changeAllDiscount(double discount);
    // Every line at one price type. False (nothing changed) for wholesale or member prices while the
    // cash desk does not offer them.
    bool usePriceType(PriceType type);
    void addQuantity(int row, double delta);
    void removeLine(int row);

    double subtotal(int row) const;
    double originalSubtotal(int row) const;
    // The totals after a post: the discount amount stays as given, except that the rounding option
    // replaces it with what makes the total a whole amount.
    Totals totals(double discountAmount = 0) const;
    // The totals with a discount amount the cashier typed: taken as it is, rounding option or not.
    Totals withDiscount(double discountAmount) const;
    double quantity() const;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Half away from zero on the decimal value, as the printed figures are.
    static double round(double value, int decimals);
    // The shortest plain decimal form ("2", "2.5").
    static QString plain(double value);

private:
    void beforePost(int row);
    double num(int row, const char* field) const;
    void set(int row, const char* field, const QVariant& v);
};
