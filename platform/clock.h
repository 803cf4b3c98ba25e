#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// "Now" for the whole program; tests set it.
namespace Clock {
QDateTime now();
QDate today();
void setNow(const QDateTime& t);  // fixed time until reset()
void advance(qint64 seconds);     // moves a fixed time on
void reset();                     // back to the real clock

// The stored text forms: "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd".
QString nowText();
QString todayText();
QString timeText(const QDateTime& t);
QString dateText(const QDate& d);
// A stored time or date text back as a time (a date alone is 00:00); invalid when it is neither.
QDateTime parse(const QString& text);
}  // namespace Clock
