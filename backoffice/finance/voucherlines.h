#pragma once
// The line table of the voucher windows and its grid: fields feiyongname, inmoney, outmoney,
// beizhu, zhanghu, shown as 费用名称, 收入金额, 支出金额, 备注 (or 费用备注), 操作账户 with one
// footer ("合计：" and the two sums). Other windows append lines by these field names.
#include <QList>
#include <QString>
#include <QVariantMap>

#include "backoffice/finance/voucherservice.h"

class DataGrid;
class MemTable;

namespace VoucherLines {
void define(MemTable& t);
void setupGrid(DataGrid& g, MemTable& t, const QString& remarkCaption);
QList<Voucher::Line> read(const MemTable& t);
void append(MemTable& t, const Voucher::Line& l);
// Report variables shared by both windows' prints.
QVariant footerText(const DataGrid& g, const char* field);
}  // namespace VoucherLines
