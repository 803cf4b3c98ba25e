#pragma once
// The money windows the main window's commands and report launchers open by class name.
void registerFinanceWindows();
// Ends the money windows (program end; tests start each case afresh).
void destroyFinanceWindows();
