#pragma once
// The line table of the stock-taking windows (entry and view): fields the chooser fills by name, the
// grid, the figures worked out on every post, and the conversion to the service's lines.
#include <QList>
#include <QString>

#include "common/documents/stocktake.h"

class DataGrid;
class MemTable;
struct MainState;

namespace StockTakeLines {

void define(MemTable& t);
void setupGrid(DataGrid& g, MemTable& t, const MainState& s);
// 数量差, 进价差 and 辅助数量 from the counted quantity; a number typed into 辅助数量 counts whole
// auxiliary units; with partsShown the five partial counts make the counted quantity.
void work(MemTable& t, int row, bool partsShown);
// The five partial counts make the counted quantity while 仓库1 and 仓库2 are both shown.
bool partsShown(const DataGrid& g);
QList<StockTake::Line> read(const MemTable& t);
void append(MemTable& t, const StockTake::Line& l, const QString& warehouse = {});

}  // namespace StockTakeLines
