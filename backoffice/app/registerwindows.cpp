#include "backoffice/app/registerwindows.h"

// One line per area: each area's register function adds its windows to WindowRegistry.
void registerAllWindows() {
}
