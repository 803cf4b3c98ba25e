#pragma once
// What the document windows' line grids share: the options that hide columns and the captions
// staff configure for the product fields.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

#include "platform/ui/memtable.h"

class DataGrid;
struct MainState;
struct Options;

namespace LineGrid {
// 隐藏颜色尺码 hides yanse and chima, 隐藏批次 hides pici; neither shows a column.
void hideByOptions(DataGrid& grid, const Options& o);
// Each field takes its configured caption; an empty caption keeps the grid's own.
void captions(DataGrid& grid, std::initializer_list<std::pair<const char*, QString>> fieldCaptions);
// The product fields' configured captions on a view's lines (单价, 会员价, 品名, 规格, 商品备注, 颜色,
// 尺码, 条码, 批次, 品牌, and 备注行二 under the grid's own field name).
void productCaptions(DataGrid& grid, const MainState& s, const char* remark2Field);
// The columns staff edit on a sales line (销售实价, 数量, 折扣, 备注行, 辅助数量, 返点) drawn in blue,
// as the grid's hint "蓝色列 表示 可以更改" tells.
void markSalesEditable(DataGrid& grid);
}  // namespace LineGrid

// A document window's line table: knows which field the user typed into while the edit is posted,
// so the window's rules can tell typing from their own changes. Committing an unchanged value into
// one of `sameIsNoTyping` is no typing at all (the shown text is the value itself).
class TypedLines : public MemTable {
    Q_OBJECT
public:
    explicit TypedLines(QObject* parent = nullptr, QStringList sameIsNoTyping = {});
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QString editedField;  // the field of the edit being posted

private:
    QStringList sameIsNoTyping_;
};
