#pragma once
// The sales windows that main-window commands and other areas open by class name.
void registerSalesWindows();
// The summaries, the daily report and their pickers (register_salesreports.cpp).
void registerSalesReportWindows();
