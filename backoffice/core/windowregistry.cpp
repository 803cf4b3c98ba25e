/*
 * Keeps a table of window openers by class name, filled by add() and called by open(), so a
 * command can open a window it knows only by name.
 */
#include "backoffice/core/windowregistry.h"

#include <QHash>

namespace WindowRegistry {
namespace {
QHash<QString, Opener>& openers() {
    static QHash<QString, Opener> h;
    return h;
}
}  // namespace

void add(const QString& windowClass, Opener opener) { openers().insert(windowClass, std::move(opener)); }
bool has(const QString& windowClass) { return openers().contains(windowClass); }
bool open(const QString& windowClass, const QVariantMap& args) {
    const auto it = openers().constFind(windowClass);
    // Calling an empty std::function would throw, so open() treats one like a missing entry.
    if (it == openers().constEnd() || !*it) return false;
    (*it)(args);
    return true;
}
void clear() { openers().clear(); }

}  // namespace WindowRegistry
