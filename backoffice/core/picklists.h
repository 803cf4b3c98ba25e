#pragma once
// The main window's cached pick lists; each loader clears its list and fills it again.
// A failing statement reaches the caller (DbError).
#include <QString>

#include "backoffice/core/mainstate.h"

class Db;

void LoadWarehouseCombo(const Db& db, MainState& s);
void LoadAccountCombo(const Db& db, MainState& s);
void LoadSalesmanCombo(const Db& db, MainState& s);
void LoadCategoryTree(const Db& db, MainState& s);
// With OptAllProductNames every name; otherwise the names of the given category (none without one).
void LoadList_pinming(const Db& db, MainState& s, const QString& category = {});
void LoadList_guige(const Db& db, MainState& s);
void LoadList_danwei(const Db& db, MainState& s);
void LoadList_pinpai(const Db& db, MainState& s);
// 备注 and the four note and summary lists of purchase and sales orders.
void LoadList_other(const Db& db, MainState& s);
