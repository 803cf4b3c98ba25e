/*
 * Turns the voucher's lines between the in-memory table that the grid edits and the Voucher::Line
 * list that the service works on. define must run before setupGrid, since captions and footers are
 * set by column number; read and append are the ways out of and into the table.
 */
#include "backoffice/finance/voucherlines.h"

#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

namespace VoucherLines {

void define(MemTable& t) {
    t.reset();
    t.addField(QStringLiteral("feiyongname"), QMetaType::QString, 50);
    t.addField(QStringLiteral("inmoney"), QMetaType::Double);
    t.addField(QStringLiteral("outmoney"), QMetaType::Double);
    t.addField(QStringLiteral("beizhu"), QMetaType::QString, 50);
    t.addField(QStringLiteral("zhanghu"), QMetaType::QString, 50);
}

void setupGrid(DataGrid& g, MemTable& t, const QString& remarkCaption) {
    g.setModel(&t);
    g.setCaption(0, QStringLiteral("费用名称"));
    g.setCaption(1, QStringLiteral("收入金额"));
    g.setCaption(2, QStringLiteral("支出金额"));
    g.setCaption(3, remarkCaption);
    g.setCaption(4, QStringLiteral("操作账户"));
    g.setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
    g.setFooter(1, DataGrid::Footer::Sum);
    g.setFooter(2, DataGrid::Footer::Sum);
}

// Reads by position, so define's field order and the member order of Voucher::Line must stay the
// same: column 1 is inmoney and lands in income. An empty table gives an empty list.
QList<Voucher::Line> read(const MemTable& t) {
    QList<Voucher::Line> out;
    for (int r = 0; r < t.count(); ++r)
        out.append({t.value(r, 0).toString(), t.value(r, 1).toDouble(), t.value(r, 2).toDouble(), t.value(r, 3).toString(),
                    t.value(r, 4).toString()});
    return out;
}

void append(MemTable& t, const Voucher::Line& l) {
    t.appendByFieldName({{QStringLiteral("feiyongname"), l.item},
                         {QStringLiteral("inmoney"), l.income},
                         {QStringLiteral("outmoney"), l.expense},
                         {QStringLiteral("beizhu"), l.remark},
                         {QStringLiteral("zhanghu"), l.account}});
}

// Looks the column up by field name, so callers don't depend on column numbers. The value is the
// footer as the grid displays it.
QVariant footerText(const DataGrid& g, const char* field) {
    return g.footerText(g.columnIndex(QString::fromUtf8(field)));
}

}  // namespace VoucherLines
