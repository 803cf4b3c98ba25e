#pragma once
// The back office's side of the drop-down lists (common/listvalues.h): the main window's cached
// copies of some of them, refreshed when the list editor changes one.
#include <QString>

#include "backoffice/core/mainstate.h"
#include "common/listvalues.h"

namespace ListValues {

// Reloads the main window's cached lists that the category feeds (the others are read when used).
void reloadCachedLists(const Db& db, MainState& s, const QString& category);

}  // namespace ListValues
