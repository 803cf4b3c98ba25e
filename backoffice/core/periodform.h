#pragma once
// The body of a small report window asking for a period: a heading, 开始时间 and 结束时间, the
// report's own boxes below them, the button that runs it and 关  闭. The purchase summaries and
// the purchase period report stand on it; each keeps its boxes and what its button does.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QWidget;

namespace PeriodForm {

struct Dates {
    QDateEdit* from;
    QDateEdit* to;
};
// The two dates, made before the report's boxes so that Tab goes through them first.
Dates dates(QWidget& window);
// Lays the window out; `rows` (caption, box) follow the two dates.
void build(QWidget& window, const QString& heading, const Dates& dates, const QList<QPair<QString, QWidget*>>& rows,
           const QString& runCaption, const std::function<void()>& run);
// From the first day of this month to today.
void thisMonth(const Dates& d);
// The warehouses with "所有仓库" last, which is chosen.
void allWarehouses(QComboBox* box, const QStringList& warehouses);

}  // namespace PeriodForm
