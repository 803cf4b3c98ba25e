/*
 * Fills the benchmark shop with partners and ties its existing sales and purchase lines to them.
 * Everything is derived by modulo from a row number, so each run gives the same data and
 * documents, ledgers and partners agree on codes and names without lookups. The fill and its
 * marker row are committed in one transaction, and a later call that finds the marker returns
 * early. Db::main() must already be open on the shop.
 */
#include "partnerdata.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>

#include "common/db.h"
#include "common/schema.h"

namespace PartnerData {
namespace {
const QString kMarker = QStringLiteral("partners-1");
}

// Five digits padded with zeros: 42 gives KH00042. The SQL below builds the same code with
// printf('%05d'), so the two formats must change together.
QString customerCode(int i) { return QStringLiteral("KH%1").arg(i, 5, 10, QLatin1Char('0')); }

void addPartners() {
    const Db& db = Db::main();
    // A shop written before the balance indexes existed gets them now.
    Schema::ensure(db);
    // The marker is read only if the first probe succeeds, so a shop without that table goes on to
    // the fill, as does one holding another marker value.
    if (db.checkopensql(QStringLiteral("SELECT 版本 FROM bench_partner_marker")) &&
        db.scalar(QStringLiteral("SELECT 版本 FROM bench_partner_marker")).toString() == kMarker)
        return;
    QElapsedTimer timer;
    timer.start();
    Db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM 客户表"));
    db.exec(QStringLiteral("DELETE FROM 客户余额明细账"));
    db.exec(QStringLiteral("DELETE FROM 供应商余额明细账"));
    db.exec(QStringLiteral("DELETE FROM 积分明细账"));
    QSqlQuery partner(db.handle());
    partner.prepare(QStringLiteral("INSERT INTO 客户表(客户编号,客户名称,客户类型,价格类型,会员折扣,期初余额,期初积分,助记码,联系方式) "
                                   "VALUES(?,?,?,'零售价',1,?,?,'kh',?)"));
    for (int i = 0; i < kCustomers + kSuppliers; ++i) {
        // Indexes from 4500 on are suppliers. Their code restarts at zero but their name keeps the
        // full index: 4501 becomes GY0001 with the name 供应商4501, hence the 4500 + in the SQL
        // below.
        const bool supplier = i >= kCustomers;
        partner.bindValue(0, supplier ? QStringLiteral("GY%1").arg(i - kCustomers, 4, 10, QLatin1Char('0')) : customerCode(i));
        partner.bindValue(1, supplier ? QStringLiteral("供应商%1").arg(i) : QStringLiteral("客户%1").arg(i));
        partner.bindValue(2, supplier ? QStringLiteral("供应商") : (i % 3 ? QStringLiteral("客户") : QStringLiteral("会员")));
        partner.bindValue(3, double(i % 50));
        partner.bindValue(4, double(i % 7));
        partner.bindValue(5, QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')));
        if (!partner.exec()) throw DbError(QStringLiteral("insert"), partner.lastQuery());
    }
    // Each sales header belongs to one customer; each line to a header and its customer.
    db.exec(QStringLiteral("UPDATE 销售记录表 SET 客户编号 = 'KH' || printf('%05d', 编号 % 4500), "
                           "客户名称 = '客户' || (编号 % 4500), 优惠金额 = 编号 % 5"));
    // Line 编号 7 goes to document XS1000007 and customer KH00008. The + 1 fits headers whose 编号 is
    // one above their document's number, as the header update uses 编号 % 4500.
    db.exec(QStringLiteral("UPDATE 销售记录明细表 SET 单号 = 'XS1' || printf('%06d', 编号 % 50000), "
                           "客户编号 = 'KH' || printf('%05d', (编号 % 50000 + 1) % 4500), "
                           "客户名 = '客户' || ((编号 % 50000 + 1) % 4500), 实价 = 进价 * 1.5, 特价 = CASE WHEN 编号 % 10 = 0 THEN -1 ELSE 0 END"));
    db.exec(QStringLiteral("INSERT INTO 采购明细表(单号,日期,商号,商名,优惠金额,运费,有效) "
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29999) "
                           "SELECT 'JH1' || printf('%06d', i), '2025-06-01', 'GY' || printf('%04d', i % 500), "
                           "'供应商' || (4500 + i % 500), i % 3, 0, -1 FROM n"));
    // Takes the same modulo as the headers above, so a line and its order name one supplier: 编号
    // 30501 gives JH1000501 and GY0001.
    db.exec(QStringLiteral("UPDATE 采购明细记录表 SET 单号 = 'JH1' || printf('%06d', 编号 % 30000), "
                           "商号 = 'GY' || printf('%04d', (编号 % 30000) % 500), 商名 = '供应商' || (4500 + (编号 % 30000) % 500)"));
    // 180,000 rows make 40 payments per customer. As 4500 is a multiple of 90, a customer's
    // amounts are all equal: KH00001 pays 11 each time.
    db.exec(QStringLiteral("INSERT INTO 客户余额明细账(单号,付款金额,付款日期,付款方式,单位编号,单位名称,备注) "
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 179999) "
                           "SELECT 'FK' || i, 10 + i % 90, '2025-07-01', '现金', 'KH' || printf('%05d', i % 4500), "
                           "'客户' || (i % 4500), '销售单付款' FROM n"));
    db.exec(QStringLiteral("INSERT INTO 供应商余额明细账(单号,付款金额,付款日期,付款方式,单位编号,单位名称) "
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                           "SELECT 'FK' || i, 100 + i % 900, '2025-07-01', '现金', 'GY' || printf('%04d', i % 500), "
                           "'供应商' || (4500 + i % 500) FROM n"));
    // Points run from -5 to 14, so some entries deduct.
    db.exec(QStringLiteral("INSERT INTO 积分明细账(操作积分,操作日期,客户编号,客户名称,备注) "
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                           "SELECT i % 20 - 5, '2025-07-01', 'KH' || printf('%05d', i % 4500), '客户' || (i % 4500), '修改积分' FROM n"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bench_partner_marker (版本 TEXT)"));
    db.exec(QStringLiteral("DELETE FROM bench_partner_marker"));
    db.exec(QStringLiteral("INSERT INTO bench_partner_marker VALUES(:m)"), {{"m", kMarker}});
    tx.commit();
    // Refreshes the planner's statistics, which the bulk changes have made stale.
    db.exec(QStringLiteral("ANALYZE"));
    std::fprintf(stderr, "added the partners in %.1f s\n", timer.elapsed() / 1000.0);
}

}  // namespace PartnerData
