#include "backoffice/app/registerwindows.h"

#include "backoffice/catalogue/register_stock.h"

// One line per area: each area's register function adds its windows to WindowRegistry.
void registerAllWindows() {
    registerStockWindows();
}
