#pragma once
// The purchasing windows the main window's commands and other windows open by class name.
void registerPurchasingWindows();
