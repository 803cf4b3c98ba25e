#pragma once
// Main-window commands open the windows of every area by class name. The areas above core register
// their openers here at start (registerAllWindows), so core never includes them.
#include <QString>
#include <functional>

namespace WindowRegistry {

using Opener = std::function<void()>;

void add(const QString& windowClass, Opener opener);
bool has(const QString& windowClass);
// Opens the window; false when no window of that class is built into this program.
bool open(const QString& windowClass);
void clear();

}  // namespace WindowRegistry
