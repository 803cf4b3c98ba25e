#pragma once
// The dialogs behind the Msg seam: message boxes with Chinese buttons, input boxes, file and
// printer choosers.
#include "platform/msg.h"

namespace Msg {

Backend& widgetsBackend();
// Makes the dialogs the default backend; every program with windows calls it at start.
void useDialogs();

}  // namespace Msg
