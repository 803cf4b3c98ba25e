#pragma once
// The product catalogue windows, opened by class name from the main window and other areas.
void registerProductWindows();
