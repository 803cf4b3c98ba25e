#pragma once
// Shop data for tests, written straight into the tables as the programs' own windows leave them.
// Header only.
//
// One builder per table. Each row type lists its table's columns in the table's order, so a
// designated initializer reads like the table (`Shop::product(db, {.code = "P1", .retail = 3})`),
// and each field starts at what the window that writes the table stores when the user leaves it
// alone: blank texts "", blank variant parts "", numbers 0, discounts 1, yes/no 0, 有效 -1, 录入员
// and 操作员 "管理员", dates 2026-03-01. A field left invalid (`QVariant()`) is not written, so the
// column keeps its schema default (NULL for most): that is what the defaults do for the columns
// no window writes. Yes/no values are -1/0 (`Shop::yes`, `Shop::no`).
//
// The document builders (`sale`, `purchase`, `stockTake`, `transfer`, `assembly`, `voucher`) write
// the header and its lines in one go; a line field that copies the header (单号, partner, 仓库,
// date, 有效, clerk) and is left invalid takes the header's value.
//
// The table builders live in shop_catalogue.h, shop_documents.h and shop_stockops.h; the older
// positional forms other tests still call, in shop_older.h (new tests use the table builders).
// Tests include this file. Only add builders; other tests rely on the ones that exist.
#include "shop_catalogue.h"
#include "shop_documents.h"
#include "shop_older.h"
#include "shop_stockops.h"
