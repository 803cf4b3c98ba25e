#pragma once
// Windows open inside the screen: the smallest screen a shop's computer has is 1366x768, less a
// task bar, and a window manager puts a title bar above each window.
#include <QRect>

class QWidget;

namespace WindowFit {

// What a window manager's title bar takes above a window that is not maximised.
constexpr int kTitleBar = 30;
// A task bar the system does not tell of.
constexpr int kTaskBar = 40;

// The room a window has on its screen: the available area less a title bar.
QRect room(const QWidget* window);
// resize(), never larger than the room.
void resize(QWidget* window, int width, int height);
// Each time the window is shown it is made to fit the room (not below its minimum size) and moved
// inside it.
void keepInside(QWidget* window);
// Both: a window's size as wanted, within the room, kept inside at every showing.
void fit(QWidget* window, int width, int height);
// Brought back from the task bar if minimised, shown, raised and given the focus.
void showRestored(QWidget* window);

}  // namespace WindowFit
