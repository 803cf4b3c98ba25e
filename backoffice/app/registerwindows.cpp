/*
 * Gathers the register functions of the back office's areas into one call, after which code can
 * open a window by its name through WindowRegistry without including that window's header.
 */
#include "backoffice/app/registerwindows.h"

#include "backoffice/app/register_updater.h"
#include "backoffice/catalogue/register_products.h"
#include "backoffice/catalogue/register_stock.h"
#include "backoffice/core/registercore.h"
#include "backoffice/finance/register_finance.h"
#include "backoffice/partners/register_partners.h"
#include "backoffice/partners/smsform.h"
#include "backoffice/sales/register_sales.h"
#include "backoffice/purchasing/register_purchasing.h"
#include "backoffice/stockops/register_stockops.h"

// One line per area: each area's register function adds its windows to WindowRegistry.
void registerAllWindows() {
    registerCoreWindows();
    registerProductWindows();
    registerStockWindows();
    registerPartnerWindows();
    registerSmsWindow();
    registerSalesWindows();
    registerPurchasingWindows();
    registerFinanceWindows();
    registerStockOpsWindows();
    // This one adds the command N21Click, which starts a separate program instead of opening a
    // window.
    registerUpdaterCommand();
}
