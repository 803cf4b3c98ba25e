#pragma once
// What the two files of the sales order list share.
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"

namespace SalesMangerParts {
inline MainState& state() { return Form1().state(); }
inline QString user() { return Form1().state().CurrentUser; }
}  // namespace SalesMangerParts
