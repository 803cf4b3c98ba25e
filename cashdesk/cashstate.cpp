/*
 * Spreads the characters of the option string over the flags, using a table that pairs each
 * position with a pointer to the member it sets.
 */
#include "cashdesk/cashstate.h"

void CashState::unpackOptions() {
    const auto on = [this](int position) {
        // Positions count from 1, at() from 0. A string too short for a position leaves that
        // option off.
        return position <= OptionString.size() && OptionString.at(position - 1) == QLatin1Char('1');
    };
    const struct {
        int position;
        bool CashState::*flag;
    } table[] = {
        {1, &CashState::OptDailyDocNumbers},  {4, &CashState::OptHideZeroStock},
        {5, &CashState::OptBarcodeQtyMode},   {7, &CashState::OptSpecialPriceTiers},
        {8, &CashState::OptPosEditPrices},    {9, &CashState::OptPosColumnArrows},
        {10, &CashState::OptBarcodeTruncate8}, {12, &CashState::OptQtyWarning},
        {16, &CashState::OptDrawerAfterReceipt}, {18, &CashState::OptAutoPrint},
        {19, &CashState::OptDefaultPrinter},  {20, &CashState::OptPosNoPrinting},
        {22, &CashState::OptLastDealPrice},   {30, &CashState::OptPosPriceTiers},
        {32, &CashState::OptMaximised},       {35, &CashState::OptRoundTotal},
        {38, &CashState::OptNoLossWarning},   {40, &CashState::OptAskPrinter},
        {41, &CashState::OptFourDecimals},    {42, &CashState::OptBatchCost},
        {43, &CashState::OptHideColourSize},  {44, &CashState::OptHideBatch},
        {45, &CashState::OptPosHideProductPanel},
    };
    // Flags are assigned whether on or off, so a second call after OptionString changed also
    // clears options.
    for (const auto& t : table) this->*t.flag = on(t.position);
}
