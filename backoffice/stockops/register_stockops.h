#pragma once
// The stock-operation windows the main window's commands and report launchers open by class name.
void registerStockOpsWindows();
