/*
 * Reads the time through one process-wide value: while g_fixed is valid, now() returns it instead
 * of the system clock, and today() and the text forms built on them follow.
 */
#include "platform/clock.h"

namespace {
QDateTime g_fixed;
}

namespace Clock {
QDateTime now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setNow(const QDateTime& t) { g_fixed = t; }
void advance(qint64 seconds) {
    // On the real clock there is nothing to move, so the call does nothing.
    if (g_fixed.isValid()) g_fixed = g_fixed.addSecs(seconds);
}
void reset() { g_fixed = QDateTime(); }
QString timeText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString nowText() { return timeText(now()); }
QString todayText() { return dateText(today()); }
QDateTime parse(const QString& text) {
    const QString t = text.trimmed();
    QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Lets texts with a T between date and time read too.
    if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) d = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return d;
}
}  // namespace Clock
