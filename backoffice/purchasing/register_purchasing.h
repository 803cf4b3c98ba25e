#pragma once
// The purchasing windows the main window's commands and other windows open by class name.
void registerPurchasingWindows();
// Ends the purchasing windows (program end; tests start each case afresh).
void destroyPurchasingWindows();
