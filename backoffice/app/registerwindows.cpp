#include "backoffice/app/registerwindows.h"

#include "backoffice/partners/register_partners.h"
#include "backoffice/purchasing/register_purchasing.h"

// One line per area: each area's register function adds its windows to WindowRegistry.
void registerAllWindows() {
    registerPartnerWindows();
    registerPurchasingWindows();
}
