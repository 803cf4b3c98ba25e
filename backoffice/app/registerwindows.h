#pragma once
// Registers the openers of every area's windows with the main window's commands.
void registerAllWindows();
