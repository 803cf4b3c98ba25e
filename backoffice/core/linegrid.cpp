#include "backoffice/core/linegrid.h"

#include "backoffice/core/mainstate.h"
#include "platform/ui/grid.h"

namespace LineGrid {

void hideByOptions(DataGrid& grid, const Options& o) {
    if (o.OptHideColourSize)
        for (const char* f : {"yanse", "chima"}) grid.setColumnVisible(grid.columnIndex(QString::fromUtf8(f)), false);
    if (o.OptHideBatch) grid.setColumnVisible(grid.columnIndex(QStringLiteral("pici")), false);
}

void captions(DataGrid& grid, std::initializer_list<std::pair<const char*, QString>> fieldCaptions) {
    for (const auto& [field, text] : fieldCaptions)
        if (!text.isEmpty()) grid.setCaption(grid.columnIndex(QString::fromUtf8(field)), text);
}

void markSalesEditable(DataGrid& grid) {
    for (const char* f : {"shijia", "shuliang", "zhekou", "beizhu", "fzshuliang", "fandian"})
        grid.setColumnColour(grid.columnIndex(QString::fromUtf8(f)), QColor(Qt::blue));
}

}  // namespace LineGrid
