#pragma once
// What the two files of the purchase order view share, and nothing for other windows.
#include <QComboBox>
#include <QStringList>
#include <cmath>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "platform/ui/listbox.h"
#include "common/db.h"

namespace JinHuoDanLookParts {
inline MainState& state() { return Form1().state(); }
inline const QString kLayout = QStringLiteral("jinhuo3");
inline const QString kTemplates = QStringLiteral("进货单格式");
inline const QString kGridHint = QStringLiteral("提示：点击[编  辑]后可以修改数量、进货实价和备注，改完点击[保存修改]。");

inline void setBox(QComboBox* b, const QString& text) { ListBox::setText(b, text); }
inline void fillList(QComboBox* b, const QStringList& items) { ListBox::refill(b, items); }
// The shortest form of an amount: "12", "12.5".
inline QString shortText(double v) { return QString::number(DbValue::money(v), 'g', 15); }
// An amount as the boxes show it: "￥0.##" or "￥0.####" (the sign before the currency).
inline QString money(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double r = std::round(v * scale) / scale;
    QString t = QString::number(std::abs(r), 'f', decimals);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return (r < 0 ? QStringLiteral("-￥") : QStringLiteral("￥")) + t;
}
inline QString money2(double v) { return money(v, 2); }
inline QString money4(double v) { return money(v, 4); }
}  // namespace JinHuoDanLookParts
