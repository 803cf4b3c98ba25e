#pragma once
// Main-window commands open the windows of every area by class name. The areas above core register
// their openers here at start (registerAllWindows), so core never includes them.
#include <QString>
#include <QVariantMap>
#include <functional>

namespace WindowRegistry {

// args: what the command hands the window before it shows (a page, a preset filter, a mode),
// keyed by the name of the window's field or property it sets.
using Opener = std::function<void(const QVariantMap& args)>;

void add(const QString& windowClass, Opener opener);
bool has(const QString& windowClass);
// Opens the window; false when no window of that class is built into this program.
bool open(const QString& windowClass, const QVariantMap& args = {});
void clear();

}  // namespace WindowRegistry
