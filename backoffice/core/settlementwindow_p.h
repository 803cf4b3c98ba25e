#pragma once
// What the settlement window's two files share.
#include <QString>
#include <QVariant>
#include <optional>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/settlement.h"

namespace SettlementParts {
inline const MainState& state() { return Form1().state(); }

// A typed amount: "￥" and blanks ignored; nothing when it is no number.
inline std::optional<qint64> typed(QString t) {
    t.remove(QChar(0xFFE5));
    t.remove(QChar(0x00A5));
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return Settlement::cents(v);
}

// A header column's value as the list shows it.
inline QString extraText(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}
}  // namespace SettlementParts
