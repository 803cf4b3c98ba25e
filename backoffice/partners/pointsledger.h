#pragma once
// One customer's points movements (客户积分明细账): a row per valid sales document (its non-special
// lines' 实价×数量 minus the header's 优惠金额, once per document), every manual 积分明细账 row, and
// the register row's 期初积分 (customers only). The sum equals PartnerPoints::raw of the code.
// Manual rows are posted and deleted here; sales and opening rows have no 编号 and cannot be.
#include <QList>
#include <QString>
#include <QVariantMap>

class Db;
using Row = QVariantMap;

namespace PointsLedger {

// 编号, 操作日期, 客户编号, 客户名称, 单号, 操作积分, 备注, 操作员 — in union order; binds :code.
QString sql();
QList<Row> rows(const Db& db, const QString& code);

struct Entry {
    double points = 0;
    QString date;  // yyyy-MM-dd
    QString user, name, code, remark, warehouse;
};
// One 积分明细账 row and its log row ("客户积分操作，客户名：…，操作积分：…"), one transaction.
void post(const Db& db, const Entry& entry, const QString& pointsText);
// Deletes the manual row of that 编号; false when it is not one (blank). Throws DbError.
bool remove(const Db& db, const QString& id);

}  // namespace PointsLedger
