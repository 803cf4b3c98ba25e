#pragma once
// What the settlement window's two files share: amounts in cents shown and typed, the main window's state.
#include <optional>

#include <QString>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/settlement.h"

namespace KehuJZParts {
inline QString money(qint64 cents) { return QString::number(Settlement::amount(cents), 'g', 15); }
// A typed amount: blanks ignored; nothing when it is no number.
inline std::optional<qint64> typed(QString t) {
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return Settlement::cents(v);
}
inline const MainState& state() { return Form1().state(); }
inline DocNumberUser numberUser() { return state().numberUser(); }
}  // namespace KehuJZParts
