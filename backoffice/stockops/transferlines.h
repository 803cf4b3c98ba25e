#pragma once
// The line table of the transfer windows (entry and view): its fields, grid columns, the 辅助数量
// rebuilt on every post, and the conversion to and from the transfer service's lines.
#include <QList>
#include <QString>

#include "common/documents/transfer.h"

class DataGrid;
class MemTable;
struct MainState;

namespace TransferLines {

// Fields in the order the chooser and the print templates know them.
void define(MemTable& t);
// Grid columns, captions and footers; view: the view window's columns (库存数 from shuliang).
void setupGrid(DataGrid& g, MemTable& t, const MainState& s, bool view);
// Before every post: 辅助数量 from the moved quantity.
void rebuildAux(MemTable& t, int row);
// A number typed into 辅助数量 sets the moved quantity to it × 单位系数 (called before rebuildAux);
// any other text is ignored.
void takeTypedAux(MemTable& t, int row);
// The lines; the book quantity is kcshuliang, or shuliang where the line came from a stored
// transfer (kcshuliang empty).
QList<Transfer::Line> read(const MemTable& t);
void append(MemTable& t, const Transfer::Line& l, const QString& source);
// A footer total (移动数量 "moveshuliang", 小计 "xiaoji").
double total(const MemTable& t, const char* field);

}  // namespace TransferLines
