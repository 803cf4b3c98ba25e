#pragma once
// What the settlement window's two files share: the main window's state.
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"

namespace KehuJZParts {
inline const MainState& state() { return Form1().state(); }
}  // namespace KehuJZParts
