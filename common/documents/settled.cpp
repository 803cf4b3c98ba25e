/*
 * Judges whether a payment closes a document, on money-rounded copies of the amounts; a total of
 * 100 paid 80 with 20 held is settled by the last test.
 */
#include "common/documents/settled.h"

#include "common/db.h"

namespace Documents {

bool settled(double total, double paid, double balance) {
    const double t = DbValue::money(total), p = DbValue::money(paid), b = DbValue::money(balance);
    bool s = p >= t;
    if (t < 0) s = p <= t;
    if (b > 0 && t < b && p >= 0) s = true;  // the partner's money held covers it
    if (b != 0 && DbValue::money(p + b) == t) s = true;
    return s;
}

}  // namespace Documents
