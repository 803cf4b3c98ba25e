#pragma once
// Changes travel by signal from below: a service that has committed a change says what kind of
// data changed, and the windows that show such data (the main window's summary panel, open lists)
// refresh themselves. No window calls another window's refresh.
//
// Invariants: a service announces only after its transaction has committed, once per user action,
// with every kind it changed in one call (so a listener refreshes once); a refused or rolled-back
// action announces nothing. Signals are delivered at once, in the announcing thread.
#include <QFlags>
#include <QObject>

class Notifier : public QObject {
    Q_OBJECT
public:
    enum Change {
        Sales = 0x1,      // sales documents (销售明细表 and its lines)
        Purchases = 0x2,  // purchase documents
        Stock = 0x4,      // quantities in stock
        Partners = 0x8,   // partners and their balances and points
    };
    Q_DECLARE_FLAGS(Changes, Change)

    static Notifier& instance();
    // Called by a service right after its commit.
    static void announce(Changes what);

signals:
    // Once per announce, with everything that changed.
    void changed(Notifier::Changes what);
    // Once per announce for each kind it names, after `changed`.
    void salesChanged();
    void purchasesChanged();
    void stockChanged();
    void partnersChanged();

private:
    Notifier() = default;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(Notifier::Changes)
