#include "backoffice/app/registerwindows.h"

#include "backoffice/catalogue/register_products.h"

// One line per area: each area's register function adds its windows to WindowRegistry.
void registerAllWindows() {
    registerProductWindows();
}
