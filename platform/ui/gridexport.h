#pragma once
// Saving a grid's rows to a file: Excel worksheet (.xls), text, CSV, HTML table, RTF document.
#include <QByteArray>
#include <QString>

#include "platform/ui/grid.h"

// The export button of every list window: asks for a file name and type, writes all rows of the
// grid with its visible columns, titles and footers, and says "导出操作完毕".
// A name whose extension does not match the chosen type writes nothing and says nothing.
void ExportGrid(DataGrid& grid, const QString& suggestedName);

namespace GridExport {

enum class Kind { Xls = 1, Txt, Csv, Htm, Rtf };

// The save dialog's file types, in the order the types are numbered.
QString dialogFilter();
QString extension(Kind kind);  // "xls", "txt", ...

// The file contents. Text and CSV are code page 936 with CRLF line ends; HTML is UTF-8.
// Cells hold up to 32,767 characters; longer text is cut there and `notice` names the cells.
QByteArray xls(const GridContents& contents, QString* error = nullptr, QString* notice = nullptr);
QByteArray txt(const GridContents& contents);
QByteArray csv(const GridContents& contents);
QByteArray htm(const GridContents& contents, const QString& title);
QByteArray rtf(const GridContents& contents);

// Writes the file whole or not at all; false with a message when it cannot.
// `notice`: what the file could not hold whole, for the user (empty when nothing).
bool write(const GridContents& contents, Kind kind, const QString& path, const QString& title, QString* error,
           QString* notice = nullptr);

// An OLE2 compound file holding one stream (the container of an .xls workbook).
QByteArray compoundFile(const QString& streamName, const QByteArray& stream);

}  // namespace GridExport
