#pragma once
// The windows and commands of the core area that the main window's command table opens by name.
void registerCoreWindows();
