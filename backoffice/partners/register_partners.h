#pragma once
// The partner area's windows, opened by the main window's commands by class name.
void registerPartnerWindows();
