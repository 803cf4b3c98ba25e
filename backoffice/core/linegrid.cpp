/*
 * Applies the configured options to line grids and tells a user's typing from changes made by
 * code. The LineGrid functions find columns by field name and set their visibility, caption or
 * colour. TypedLines wraps setData so that editedField names the field while MemTable posts the
 * edit; code that runs inside that call can check it.
 */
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

void productCaptions(DataGrid& grid, const MainState& s, const char* remark2Field) {
    captions(grid, {{"danjia", s.RetailPriceCaption},
                    {"huiyuanjia", s.MemberPriceCaption},
                    {"pinming", s.NameCaption},
                    {"guige", s.SpecCaption},
                    {"SPbeizhu", s.RemarkCaption},
                    {"yanse", s.ColourCaption},
                    {"chima", s.SizeCaption},
                    {"tiaoma", s.BarcodeCaption},
                    {remark2Field, s.Remark2Caption},
                    {"pici", s.BatchCaption},
                    {"pinpai", s.BrandCaption}});
}

void markSalesEditable(DataGrid& grid) {
    for (const char* f : {"shijia", "shuliang", "zhekou", "beizhu", "fzshuliang", "fandian"})
        grid.setColumnColour(grid.columnIndex(QString::fromUtf8(f)), QColor(Qt::blue));
}

}  // namespace LineGrid

TypedLines::TypedLines(QObject* parent, QStringList sameIsNoTyping)
    : MemTable(parent), sameIsNoTyping_(std::move(sameIsNoTyping)) {}

bool TypedLines::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Other roles and invalid indexes go straight to MemTable and do not count as typing.
    if (!index.isValid() || role != Qt::EditRole) return MemTable::setData(index, value, role);
    const QString f = field(index.column()).name;
    // Compared as text: committing 5 over a stored 5 in a listed field reports success without
    // posting, so no rule reacts.
    if (sameIsNoTyping_.contains(f) && value.toString() == this->value(index.row(), index.column()).toString())
        return true;
    editedField = f;
    const bool ok = MemTable::setData(index, value, role);
    // Cleared right after posting, so a later change made by code is not taken for typing.
    editedField.clear();
    return ok;
}
