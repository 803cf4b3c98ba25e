#pragma once
// The cash desk's customers: the search lists (the shop's one partner search; suppliers never
// appear), a customer's balance and points from the shared partner routines, and a new customer
// registered at the till (the one partner insert).
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Db;
using Row = QVariantMap;

namespace CashCustomers {

// Every customer in table order.
QList<Row> all(const Db& db);
// Customers whose number, name, contact, telephone, remark or mnemonic contains the text (trimmed),
// by number. An empty text lists every customer.
QList<Row> search(const Db& db, const QString& text);
// The customers of one type ("所有客户": all), by region.
QList<Row> ofType(const Db& db, const QString& type);
// The type tree: "所有客户", then the 客户类型 list without "供应商".
QStringList typeNodes(const Db& db);

struct Standing {
    double balance = 0;  // above 0: prepaid
    double points = 0;   // already multiplied by the points rate
};
// 0 and 0 for a number that does not exist.
Standing standing(const Db& db, const QString& code, double pointsRate);

struct NewCustomer {
    QString code, name, type, priceType, contact, phone, region, address, remark, discount;
    QString email, fax, msn, qq, mnemonic, brand, hobbies, other, profile;
    QDate birthday;
};
struct SaveResult {
    QString error;  // empty: saved
    QString field;  // "code" or "name" for the field that takes the focus
};
// Checks and inserts the row and the log row "收银台新增客户" together. A birthday of today is not
// stored. Throws DbError when the database fails.
SaveResult save(const Db& db, const NewCustomer& c, const QString& user, const QDate& today);

}  // namespace CashCustomers
