#pragma once
// The sales windows that main-window commands and other areas open by class name.
void registerSalesWindows();
