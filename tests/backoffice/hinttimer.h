#pragma once
// Waits for a window's one-shot hint timer to have fired, on the event and not on a guess of the
// time: a loaded machine may take long.
#include <QCoreApplication>
#include <QTimer>

inline void waitForHintTimer(const QTimer& timer) {
    while (timer.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}
