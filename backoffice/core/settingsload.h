#pragma once
// Copies the rows of 缺省值设定表 into the main window's fields at login, with their fallbacks.
#include <QString>
#include <functional>

#include "backoffice/core/mainstate.h"

class Db;

// What the login window loads before the main window shows: stock limits, discounts, price
// formulas, the option string and the maximised flag (position 32).
void loadLoginSettings(const Db& db, MainState& s);
// The rest, as the main window shows; progress receives the login window's captions.
void loadMainSettings(const Db& db, MainState& s, const std::function<void(const QString&)>& progress = {});

// The database has the current layout (the after-sale column of 商品表 stands for it); when not,
// the main window runs the upgrade.
bool layoutCurrent(const Db& db);
