/*
 * Sends the general signal first and then one for each kind set; an empty set sends nothing.
 */
#include "common/notifier.h"

Notifier& Notifier::instance() {
    static Notifier n;
    return n;
}

void Notifier::announce(Changes what) {
    if (!what) return;
    Notifier& n = instance();
    emit n.changed(what);
    if (what & Sales) emit n.salesChanged();
    if (what & Purchases) emit n.purchasesChanged();
    if (what & Stock) emit n.stockChanged();
    if (what & Partners) emit n.partnersChanged();
}
