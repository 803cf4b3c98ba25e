#pragma once
// Columns that cut their texts (names, phones, barcodes) while the grid has spare width take that
// width, up to what their texts need. Widths the user or a saved layout gave are never narrowed.
class DataGrid;

namespace GridFit {

// Widens the cut columns now, from the rows in view.
void spread(DataGrid& grid);
// Spreads again whenever the rows change or the grid is resized.
void follow(DataGrid& grid);

}  // namespace GridFit
