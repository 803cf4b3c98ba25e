/*
 * Converts a data file of the old layout in a working file beside it, then swaps the two by
 * renaming. run() asks the user, fills the working file, calls convert() on it and puts the result
 * in place. convert() runs the methods of Steps in a fixed order inside one transaction, because
 * later steps read columns, tables and the department that earlier ones leave behind. The old
 * stock is set aside in a temp table before the common upgrade and comes back after it as an
 * opening stock-taking.
 */
#include "backoffice/core/migration.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "backoffice/core/historyclear.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/oldlayout.h"
#include "common/stock.h"
#include "common/upgrade.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"

namespace Migration {
namespace {

const QString kYes = QStringLiteral("-1");

// Some columns are asked for by two steps (备注 of 采购明细记录表, for one), so the steps count on
// AddZiduan accepting a column that is already there.
void add(const Db& db, const char* table, const char* column, const char* type) {
    Upgrade::AddZiduan(db, QString::fromUtf8(table), QString::fromUtf8(column), QString::fromUtf8(type));
}

void addText(const Db& db, const char* table, std::initializer_list<const char*> columns) {
    for (const char* c : columns) add(db, table, c, "TEXT");
}

// The table is checked first, then the column without regard to case, as SQLite itself matches
// column names.
bool has(const Db& db, const QString& table, const QString& column) {
    return db.tableExists(table) && db.columns(table).contains(column, Qt::CaseInsensitive);
}

// The first 50 bytes of a text, as the line columns hold it, never half a character.
QString cut50(const QString& text) {
    // The limit counts GBK bytes, where an ASCII letter takes one and a Chinese character two: 25
    // Chinese characters just fit, while 49 letters followed by a Chinese character are cut after
    // the letters, since 51 is over.
    if (Gbk::byteLength(text) <= 50) return text;
    QString out;
    for (const QChar c : text) {
        if (Gbk::byteLength(out + c) > 50) break;
        out += c;
    }
    return out;
}

// The conversion steps, sharing one database and one context. The members are references, so a
// Steps object must not outlive the locals of convert(). The methods are const, yet
// findDepartment() writes to the context through its reference, and later steps read
// userDepartment from there.
struct Steps {
    const Db& db;
    Context& ctx;
    const Progress& progress;

    // An empty progress function is allowed and skips the message. With "商品 ", 200 and 950 the
    // text reads 操作进度：商品 200/950.
    void tell(const QString& what, int at, int of) const {
        if (progress) progress(QStringLiteral("操作进度：") + what + QString::number(at) + QLatin1Char('/') + QString::number(of));
    }

    // Lookups by name and number over tables that have no index in the old file (none on a column
    // that a step drops).
    void indexOldTables() const {
        // Pairs of table and column. The per-customer, per-supplier and per-product queries below
        // would scan a whole table on each pass without these indexes.
        const char* const ix[][2] = {
            {"销售记录表", "客户名称"}, {"销售记录表", "单号"},       {"销售记录明细表", "客户名"},
            {"销售记录明细表", "单号"}, {"采购明细表", "商名"},       {"采购明细表", "单号"},
            {"采购明细记录表", "单号"}, {"库存明细账", "商品编号"},   {"库存表", "商品编号"},
            {"颜色尺码表", "商品编号"}, {"客户余额明细账", "单位名称"}, {"采购明细表", "商号"},
            {"商品表", "商品编号"},
        };
        for (const auto& i : ix)
            db.updatesql(QStringLiteral("CREATE INDEX IF NOT EXISTS \"ix_转换_%1_%2\" ON \"%1\"(\"%2\")")
                             .arg(QString::fromUtf8(i[0]), QString::fromUtf8(i[1])));
    }
    void dropOldIndexes() const {
        // Finds the indexes by their name prefix in sqlite_master, so the prefix here and in
        // indexOldTables() must stay the same: ix_转换_销售记录表_单号 is made there and dropped here.
        for (const QVariant& name : db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'ix_转换_%'")))
            db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name.toString()));
    }

    // Clears the transfer, stock-taking and assembly documents. It has to come early:
    // variantColumns() leaves the blank filler out for these line tables, and openingStockTaking()
    // later writes its own document into two of them.
    void emptyStockDocuments() const {
        for (const char* t : {"调拨表", "调拨明细表", "盘点记录表", "盘点明细记录表", "拆装记录表", "拆装记录明细表"})
            if (db.tableExists(QString::fromUtf8(t))) HistoryClear::EmptyTable(db, QString::fromUtf8(t), QStringLiteral("编号"));
    }

    void deleteBefore2013() const {
        // Compared as text, which orders dates written as yyyy-MM-dd correctly: 2012-12-31 goes,
        // 2013-01-01 stays. A row without a date stays too, because NULL < :d is not true. This
        // runs before customers() and suppliers() add up their totals, so amounts on deleted
        // documents no longer count in the opening entries.
        const Params d{{"d", QStringLiteral("2013-01-01")}};
        db.exec(QStringLiteral("DELETE FROM 销售记录表 WHERE 日期 < :d"), d);
        db.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 短日期 < :d"), d);
        db.exec(QStringLiteral("DELETE FROM 采购明细表 WHERE 日期 < :d"), d);
        db.exec(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 短日期 < :d"), d);
    }

    void columnsOfDocuments() const {
        addText(db, "采购明细表", {"备注"});
        addText(db, "采购明细记录表", {"备注", "付款方式", "付款说明", "商名", "经手人"});
        // Text, as this step has always made them (the stock-operation documents are empty here).
        addText(db, "拆装记录表", {"仓库", "拆装数量"});
        addText(db, "拆装记录明细表", {"库存数"});
        add(db, "拆装记录明细表", "拆装目标", "INTEGER");
        add(db, "调拨表", "有效", "INTEGER");
        addText(db, "调拨表", {"附加说明"});
        add(db, "调拨明细表", "有效", "INTEGER");
    }

    void pointsAndBalances() const {
        // The opening figures start as copies of the current ones, but just where they are still
        // NULL, so a value already present survives. A negative opening balance is then raised to
        // zero: -35 becomes 0, 120 stays.
        add(db, "客户表", "期初积分", "REAL");
        db.updatesql(QStringLiteral("UPDATE 客户表 SET 期初积分=积分 WHERE 期初积分 IS NULL"));
        add(db, "客户表", "期初余额", "REAL");
        db.updatesql(QStringLiteral("UPDATE 客户表 SET 期初余额=余额 WHERE 期初余额 IS NULL"));
        db.updatesql(QStringLiteral("UPDATE 客户表 SET 期初余额=0 WHERE 期初余额 < 0"));
    }

    void salesValidity() const {
        // Old sales earn no points: the points so far are in 期初积分.
        add(db, "销售记录明细表", "特价", "INTEGER");
        // Flags are kept as -1 for yes. This marks every existing sales line as special price,
        // whatever it held before.
        db.updatesql(QStringLiteral("UPDATE 销售记录明细表 SET 特价=-1"));
        addText(db, "销售记录明细表", {"付款方式", "付款说明"});
        addText(db, "销售记录表", {"备注"});
        add(db, "销售记录表", "有效", "INTEGER");
        add(db, "销售记录明细表", "有效", "INTEGER");
        // A column just added is empty: every old document counts.
        db.updatesql(QStringLiteral("UPDATE 销售记录表 SET 有效=-1 WHERE 有效=0 OR 有效 IS NULL"));
        // The lines get the same flag as the headers. For the headers the value is provisional:
        // laterColumns() later copies 已过账 over it.
        db.updatesql(QStringLiteral("UPDATE 销售记录明细表 SET 有效=-1 WHERE 有效=0 OR 有效 IS NULL"));
    }

    void paymentAccounts() const {
        // Each line takes the account of the header with its number; if several headers share the
        // number, the one with the lowest rowid wins. A line without a header gets NULL, since the
        // subquery finds nothing. Both 付款方式 columns must exist by now; columnsOfDocuments() and
        // salesValidity() add them.
        db.updatesql(QStringLiteral("UPDATE 销售记录明细表 SET 付款方式=(SELECT h.收款账户 FROM 销售记录表 h "
                                    "WHERE h.单号=销售记录明细表.单号 ORDER BY h.rowid LIMIT 1)"));
        db.updatesql(QStringLiteral("UPDATE 采购明细记录表 SET 付款方式=(SELECT h.付款账户 FROM 采购明细表 h "
                                    "WHERE h.单号=采购明细记录表.单号 ORDER BY h.rowid LIMIT 1)"));
    }

    void assemblyTarget() const {
        // A successful read of 成品编号 means the column is there and the step has nothing to add.
        // Skipping paymentAccounts() here loses nothing, because laterColumns() calls it in any
        // case.
        if (db.checkopensql(QStringLiteral("SELECT 成品编号 FROM 拆装记录明细表"))) return;
        addText(db, "拆装记录明细表", {"成品编号"});
        paymentAccounts();
    }

    // Returns not tied to a sale become sales headers "T" + number (headers only).
    void returns() const {
        if (!db.tableExists(QStringLiteral("退货明细记录"))) return;
        // COALESCE makes a NULL sales number count as empty; a plain comparison with '' would pass
        // over those returns.
        const QList<Row> rows = db.rows(QStringLiteral("SELECT * FROM 退货明细记录 WHERE COALESCE(销售单号,'')='' ORDER BY rowid"));
        int i = 0;
        for (const Row& r : rows) {
            tell(QStringLiteral("退货单 "), ++i, int(rows.size()));
            // The prefix keeps return numbers apart from sales numbers: return 1024 becomes T1024.
            // Both 有效 and 已过账 are set to -1, so the header still counts after laterColumns() has
            // copied one into the other. The 有效 column comes from salesValidity(), which therefore
            // has to run before this.
            db.exec(QStringLiteral("INSERT INTO 销售记录表(单号,仓库,客户编号,客户名称,时间,业务员,操作员,日期,附加说明,摘要,收款账户,有效,已过账) "
                                   "VALUES(:str1,:str2,:str3,:str4,:str5,:str6,:str7,:str8,:str9,:str10,:str11,-1,-1)"),
                    {{"str1", QStringLiteral("T") + r.value(QStringLiteral("单号")).toString()},
                     {"str2", r.value(QStringLiteral("收货仓库"))},
                     {"str3", r.value(QStringLiteral("客户编号"))},
                     {"str4", r.value(QStringLiteral("客户名称"))},
                     {"str5", r.value(QStringLiteral("时间"))},
                     {"str6", r.value(QStringLiteral("业务员"))},
                     {"str7", r.value(QStringLiteral("操作员"))},
                     {"str8", r.value(QStringLiteral("日期"))},
                     {"str9", r.value(QStringLiteral("附加说明"))},
                     {"str10", r.value(QStringLiteral("摘要"))},
                     {"str11", r.value(QStringLiteral("操作账户"))}});
        }
    }

    void variantColumns() const {
        // Purchase and sales lines without a variant get a single space, the same filler that
        // warehousesAndVariants() and openingStockTaking() write. Equal fillers compare as equal,
        // which NULL values do not in SQL. The other three line tables were emptied by
        // emptyStockDocuments() and need no filling.
        for (const char* c : {"颜色", "尺码", "批次"}) {
            for (const char* t : {"采购明细记录表", "销售记录明细表", "拆装记录明细表", "盘点明细记录表", "调拨明细表"})
                add(db, t, c, "TEXT");
            for (const char* t : {"采购明细记录表", "销售记录明细表"})
                db.updatesql(QStringLiteral("UPDATE %1 SET %2=' ' WHERE %2 IS NULL").arg(QString::fromUtf8(t), QString::fromUtf8(c)));
        }
        add(db, "现金银行表", "期初金额", "REAL");
        db.updatesql(QStringLiteral("UPDATE 现金银行表 SET 期初金额=0 WHERE 期初金额 IS NULL"));
        // The table is rebuilt with the opening columns, and its old rows are not carried over.
        // warehousesAndVariants() puts one opening row per product into it when it builds 仓库表, so
        // this step has to come first.
        db.updatesql(QStringLiteral("DROP TABLE 颜色尺码表"));
        db.exec(QStringLiteral("CREATE TABLE 颜色尺码表(编号 INTEGER PRIMARY KEY AUTOINCREMENT,商品编号 TEXT,颜色 TEXT,尺码 TEXT,"
                               "条码 TEXT,批次 TEXT,期初仓库 TEXT,期初数量 REAL,期初进价 REAL)"));
        db.updatesql(QStringLiteral("CREATE TABLE 款式表(编号 INTEGER PRIMARY KEY AUTOINCREMENT,款式 TEXT,颜色 TEXT,尺码 TEXT,"
                                    "条码 TEXT,批次 TEXT)"));
    }

    // The first warehouse of the pick list, else the department of the first user who may log in.
    void findDepartment(bool makeWarehouses) const {
        // A file without the pick-list table counts as one with an empty list, and the search goes
        // on to the users.
        const QList<Row> list = db.tableExists(QStringLiteral("属性设置表"))
                                    ? db.rows(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别='仓库' ORDER BY rowid"))
                                    : QList<Row>{};
        if (!list.isEmpty()) ctx.userDepartment = list.first().value(QStringLiteral("下拉值")).toString();
        // Reached with an empty list and also with a blank first entry. If no user may log in
        // either, the department stays empty.
        if (ctx.userDepartment.isEmpty()) {
            const QVariant d = db.scalar(QStringLiteral("SELECT 部门 FROM 员工资料表 WHERE 可登录<>0 ORDER BY rowid LIMIT 1"));
            ctx.userDepartment = d.toString();
        }
        if (!makeWarehouses) return;
        // Each pick-list entry becomes a warehouse. 仓库表 must already have its new layout, which is
        // why the caller creates it before calling with makeWarehouses set.
        for (const Row& r : list)
            db.exec(QStringLiteral("INSERT INTO 仓库表(仓库) VALUES(:str1)"), {{"str1", r.value(QStringLiteral("下拉值"))}});
    }

    void warehousesAndVariants() const {
        // A readable 仓库 column means the warehouse table already has the current shape, and the
        // whole block is skipped, opening rows included. Otherwise the table is made anew, filled
        // from the pick list, and each product gets one row in 颜色尺码表.
        if (!db.checkopensql(QStringLiteral("SELECT 仓库 FROM 仓库表"))) {
            db.updatesql(QStringLiteral("DROP TABLE 仓库表"));
            db.exec(QStringLiteral("CREATE TABLE 仓库表(编号 INTEGER PRIMARY KEY AUTOINCREMENT,仓库 TEXT,仓库编码 TEXT)"));
            if (ctx.userDepartment.isEmpty()) findDepartment(true);
            const bool barcode = has(db, QStringLiteral("商品表"), QStringLiteral("条码"));
            const bool ledger = db.tableExists(QStringLiteral("库存明细账"));
            // Where 商品表 has no 条码, NULL stands in under the same name, so the loop reads one row
            // shape in both cases.
            const QList<Row> products = db.rows(QStringLiteral("SELECT 商品编号, %1 AS 条码, 进价 FROM 商品表 ORDER BY rowid")
                                                    .arg(barcode ? QStringLiteral("条码") : QStringLiteral("NULL")));
            int i = 0;
            for (const Row& p : products) {
                // Reports every 200th product and the last one: 450 products give 200, 400 and
                // 450.
                if (++i % 200 == 0 || i == int(products.size())) tell(QStringLiteral("商品 "), i, int(products.size()));
                const QVariant code = p.value(QStringLiteral("商品编号"));
                QVariant quantity = QStringLiteral("0");
                QString warehouse;
                if (ledger) {
                    // The earliest 期初库存 entry in the stock ledger gives the opening quantity and
                    // warehouse. A product without one opens with 0 in the user's department.
                    // Differences from the old stock table are left to openingStockTaking().
                    const QList<Row> first = db.rows(QStringLiteral("SELECT 操作数量, 仓库 FROM 库存明细账 WHERE 商品编号=:c AND "
                                                                    "摘要='期初库存' ORDER BY rowid LIMIT 1"),
                                                     {{"c", code}});
                    if (!first.isEmpty()) {
                        quantity = first[0].value(QStringLiteral("操作数量"));
                        warehouse = first[0].value(QStringLiteral("仓库")).toString();
                    }
                }
                if (warehouse.isEmpty()) warehouse = ctx.userDepartment;
                db.exec(QStringLiteral("INSERT INTO 颜色尺码表(商品编号,条码,期初数量,期初仓库,期初进价,颜色,尺码,批次) "
                                       "VALUES(:str1,:str4,:str5,:str6,:str7,:str8,:str9,:str10)"),
                        {{"str1", code}, {"str4", p.value(QStringLiteral("条码"))}, {"str5", quantity}, {"str6", warehouse},
                         {"str7", p.value(QStringLiteral("进价"))}, {"str8", QStringLiteral(" ")}, {"str9", QStringLiteral(" ")},
                         {"str10", QStringLiteral(" ")}});
            }
        }
        // The upgrade and the opening stock-taking need a department even when the block above was
        // skipped. The warehouses exist in that case, so none are inserted.
        if (ctx.userDepartment.isEmpty()) findDepartment(false);
    }

    void ledgers() const {
        // The supplier ledger speaks for all three: if its 单位名称 can be read, none of them is
        // touched. Otherwise all three are dropped and created empty, ready for the opening
        // entries that customers() and suppliers() write.
        if (db.checkopensql(QStringLiteral("SELECT 单位名称 FROM 供应商余额明细账"))) return;
        // One layout serves both money ledgers, which lets openingPayment() fill either with the
        // same statement. That insert leaves out 时间, 手动 and 上传, so they take the defaults: local
        // time, 0 and 0.
        const QString money = QStringLiteral("(编号 INTEGER PRIMARY KEY AUTOINCREMENT,单号 TEXT,仓库 TEXT,付款金额 REAL,付款日期 TEXT,"
                                             "付款方式 TEXT,操作员 TEXT,单位编号 TEXT,单位名称 TEXT,备注 TEXT,"
                                             "时间 TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime')),手动 INTEGER DEFAULT 0,"
                                             "上传 INTEGER DEFAULT 0)");
        for (const char* t : {"供应商余额明细账", "客户余额明细账"}) {
            db.updatesql(QStringLiteral("DROP TABLE %1").arg(QString::fromUtf8(t)));
            db.exec(QStringLiteral("CREATE TABLE %1").arg(QString::fromUtf8(t)) + money);
        }
        db.updatesql(QStringLiteral("DROP TABLE 积分明细账"));
        db.exec(QStringLiteral("CREATE TABLE 积分明细账(编号 INTEGER PRIMARY KEY AUTOINCREMENT,单号 TEXT,仓库 TEXT,操作积分 REAL,"
                               "操作日期 TEXT,操作员 TEXT,客户编号 TEXT,客户名称 TEXT,备注 TEXT,"
                               "时间 TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime')),手动 INTEGER DEFAULT 0,"
                               "上传 INTEGER DEFAULT 0)"));
    }

    // Writes one 期初 entry that stands for everything paid before the conversion, under a fixed
    // early date. The ledger name goes into the SQL text itself, so pass a fixed table name as
    // both callers do.
    void openingPayment(const char* ledger, const QVariant& paid, const QVariant& code, const QVariant& name) const {
        db.exec(QStringLiteral("INSERT INTO %1(单号,仓库,付款金额,付款日期,付款方式,操作员,单位编号,单位名称) "
                               "VALUES(:str1,:str2,:str3,:str4,:str5,:str6,:str7,:str8)")
                    .arg(QString::fromUtf8(ledger)),
                {{"str1", QStringLiteral("期初")}, {"str2", QString()}, {"str3", DbValue::money(paid.toDouble())},
                 {"str4", QStringLiteral("2010-01-02")}, {"str5", QStringLiteral("现金")}, {"str6", ctx.currentUser},
                 {"str7", code}, {"str8", name}});
    }

    void customers() const {
        const QList<Row> rows = db.rows(QStringLiteral("SELECT 客户编号, 客户名称 FROM 客户表 ORDER BY rowid"));
        int i = 0;
        for (const Row& c : rows) {
            if (++i % 50 == 0 || i == int(rows.size())) tell(QStringLiteral("客户 "), i, int(rows.size()));
            const QVariant code = c.value(QStringLiteral("客户编号")), name = c.value(QStringLiteral("客户名称"));
            // Old sales are matched by customer name, and just the posted ones count. GROUP BY
            // matters for a customer without such sales: it returns no row, whereas a plain sum()
            // would return one row of NULLs.
            const QList<Row> sum = db.rows(QStringLiteral("SELECT 客户名称, sum(欠款余额) AS 欠款总额, sum(实收总额) AS 总额 FROM 销售记录表 "
                                                          "WHERE 已过账<>0 AND 客户名称=:n GROUP BY 客户名称"),
                                           {{"n", name}});
            // The amount paid is the total less what is still owed: 1000 in total with 300 owed
            // gives an entry of 700. A customer without posted sales gets no entry.
            if (!sum.isEmpty())
                openingPayment("客户余额明细账",
                               sum[0].value(QStringLiteral("总额")).toDouble() - sum[0].value(QStringLiteral("欠款总额")).toDouble(),
                               code, name);
            // The customer's code is written onto the documents by name, for headers, lines and
            // ledger alike. If two customers share a name, the code of the one with the higher
            // rowid remains, as it is written last.
            db.exec(QStringLiteral("UPDATE 销售记录表 SET 客户编号=:c WHERE 客户名称=:n"), {{"c", code}, {"n", name}});
            db.exec(QStringLiteral("UPDATE 销售记录明细表 SET 客户编号=:c WHERE 客户名=:n"), {{"c", code}, {"n", name}});
            db.exec(QStringLiteral("UPDATE 客户余额明细账 SET 单位编号=:c WHERE 单位名称=:n"), {{"c", code}, {"n", name}});
        }
        // Runs after the loop so that the lines pick up the codes just written to the headers.
        // Each fragment opens a subquery that the statement below closes; a line whose number has
        // no header ends up with NULL in both columns.
        for (const char* c : {"客户名=(SELECT h.客户名称", "客户编号=(SELECT h.客户编号"})
            db.updatesql(QStringLiteral("UPDATE 销售记录明细表 SET %1 FROM 销售记录表 h WHERE h.单号=销售记录明细表.单号 "
                                        "ORDER BY h.rowid LIMIT 1)")
                             .arg(QString::fromUtf8(c)));
    }

    // Picks the price type for carried-over suppliers: the context's caption first, then the
    // default stored under 单价设定, and 单价 when that is missing or blank.
    QString retailCaption() const {
        if (!ctx.retailPriceCaption.isEmpty()) return ctx.retailPriceCaption;
        const QString c = db.scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别='单价设定' ORDER BY rowid LIMIT 1")).toString();
        return c.isEmpty() ? QStringLiteral("单价") : c;
    }

    // Turns suppliers into rows of 客户表 with the type 供应商. It must follow customers(), whose loop
    // would otherwise treat them as customers, and pointsAndBalances(), which adds the opening
    // columns filled here.
    void suppliers() const {
        if (db.tableExists(QStringLiteral("供应商表"))) {
            const QString caption = retailCaption();
            const QList<Row> rows = db.rows(QStringLiteral("SELECT * FROM 供应商表 ORDER BY rowid"));
            int i = 0;
            for (const Row& s : rows) {
                if (++i % 50 == 0 || i == int(rows.size())) tell(QStringLiteral("供应商 "), i, int(rows.size()));
                const QVariant name = s.value(QStringLiteral("商名"));
                // Supplier 12 becomes G12, which keeps supplier codes apart from customer codes in
                // the shared table. The two updates at the end of this method give the purchase
                // documents the same prefix.
                const QString code = QStringLiteral("G") + s.value(QStringLiteral("商号")).toString();
                const QList<Row> sum = db.rows(QStringLiteral("SELECT 商名, sum(欠款余额) AS 欠款总额, sum(本次总额) AS 总额 FROM 采购明细表 "
                                                              "WHERE 有效<>0 AND 商名=:n GROUP BY 商名"),
                                               {{"n", name}});
                if (sum.isEmpty()) continue;  // never bought from: not carried over
                // Opening points and balance are 0; what was bought and paid goes into the
                // supplier ledger through openingPayment() below.
                db.exec(QStringLiteral("INSERT INTO 客户表(客户编号,客户名称,期初积分,期初余额,联系方式,价格类型,客户类型) "
                                       "VALUES(:str1,:str2,:str3,:str4,:str5,:str6,:str7)"),
                        {{"str1", code}, {"str2", name}, {"str3", 0}, {"str4", 0}, {"str5", s.value(QStringLiteral("联系方式"))},
                         {"str6", caption}, {"str7", QStringLiteral("供应商")}});
                openingPayment("供应商余额明细账",
                               sum[0].value(QStringLiteral("总额")).toDouble() - sum[0].value(QStringLiteral("欠款总额")).toDouble(),
                               code, name);
            }
        }
        // Applies to all purchase documents, even when there is no supplier table. The prefix is
        // added without a check for an existing one, so a second pass would turn G12 into GG12. A
        // NULL code stays NULL.
        db.exec(QStringLiteral("UPDATE 采购明细记录表 SET 商号='G'||商号"));
        db.exec(QStringLiteral("UPDATE 采购明细表 SET 商号='G'||商号"));
    }

    void productsWithoutStock() const {
        // Without a stock table there is nothing to tell them by: every product stays.
        if (!db.tableExists(QStringLiteral("库存表"))) return;
        // Any row in the stock table keeps the product, even one with quantity 0; the test is for
        // presence, not for goods in hand.
        db.exec(QStringLiteral("DELETE FROM 商品表 WHERE NOT EXISTS(SELECT 1 FROM 库存表 k WHERE k.商品编号=商品表.商品编号)"));
    }

    void laterColumns() const {
        addText(db, "采购明细记录表", {"备注"});
        addText(db, "销售记录明细表", {"备注"});
        addText(db, "临时收支明细记录", {"操作账户"});
        addText(db, "临时收支表", {"经手人"});
        // 商品表 answers for all six tables: if it already has 辅助单位, none of them is changed here. A
        // new factor starts at 0, the value openingStockTaking() also writes next to its empty
        // 辅助单位.
        if (!db.checkopensql(QStringLiteral("SELECT 辅助单位 FROM 商品表"))) {
            for (const char* t : {"商品表", "销售记录明细表", "拆装记录明细表", "采购明细记录表", "调拨明细表", "盘点明细记录表"}) {
                add(db, t, "辅助单位", "TEXT");
                add(db, t, "单位系数", "REAL");
                db.updatesql(QStringLiteral("UPDATE %1 SET 单位系数=0 WHERE 单位系数 IS NULL").arg(QString::fromUtf8(t)));
            }
        }
        add(db, "员工资料表", "提成率", "REAL");
        db.updatesql(QStringLiteral("UPDATE 员工资料表 SET 提成率=0 WHERE 提成率 IS NULL"));
        for (const char* t : {"调拨表", "调拨明细表", "盘点记录表", "盘点明细记录表"}) add(db, t, "有效", "INTEGER");
        // A document counts when it was posted.
        db.updatesql(QStringLiteral("UPDATE 销售记录表 SET 有效=已过账"));
        const char* const settings[][2] = {{"压缩数据库", "否"}, {"颜色设定", "颜色"}, {"尺码设定", "尺码"},
                                           {"条码设定", "条码"}, {"备注行二设定", "备注行二"}, {"批次设定", "批次"}};
        for (const auto& s : settings) Upgrade::AddSysSet(db, QString::fromUtf8(s[0]), QString::fromUtf8(s[1]));
        addText(db, "采购明细记录表", {"备注行二"});
        addText(db, "销售记录明细表", {"备注行二"});
        addText(db, "颜色尺码表", {"批次"});
        addText(db, "款式表", {"批次"});
        addText(db, "仓库表", {"仓库编码"});
        addText(db, "客户表", {"业务员", "录入员"});
        addText(db, "盘点明细记录表", {"日期"});
        add(db, "采购明细记录表", "返点", "REAL");
        add(db, "销售记录明细表", "返点", "REAL");
        // Needed here even though assemblyTarget() may have done it, because that step returns
        // early when 成品编号 already exists.
        paymentAccounts();
    }

    // The old stock of each product in each warehouse, kept aside before 库存表 goes.
    void keepOldStock() const {
        // A temp table lives as long as its connection, so one left by an earlier attempt would
        // make the CREATE below fail.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.转换旧库存"));
        if (!db.tableExists(QStringLiteral("库存表"))) {
            // Without old stock the table has a single column. The missing 库存数 is the sign by
            // which openingStockTaking() knows that there are no lines to write.
            db.exec(QStringLiteral("CREATE TEMP TABLE 转换旧库存(商品编号 TEXT)"));
            return;
        }
        QStringList cols;
        // The descriptive columns come from the first old row of the same product and warehouse.
        // The warehouse is compared with IS, because = would never match a row whose warehouse is
        // NULL. A column the old table lacks is filled with NULL, so the reader finds the same
        // names either way.
        for (const char* c : {"品名", "规格", "单位", "进价", "单价", "商品类别", "助记码", "品牌", "备注", "条码"})
            cols << (has(db, QStringLiteral("库存表"), QString::fromUtf8(c))
                         ? QStringLiteral("(SELECT f.%1 FROM 库存表 f WHERE f.商品编号=k.商品编号 AND f.仓库 IS k.仓库 ORDER BY f.rowid LIMIT 1) AS %1")
                               .arg(QString::fromUtf8(c))
                         : QStringLiteral("NULL AS %1").arg(QString::fromUtf8(c)));
        // One row per product and warehouse: two rows of one product in one warehouse add up.
        db.exec(QStringLiteral("CREATE TEMP TABLE 转换旧库存 AS SELECT k.商品编号 AS 商品编号, k.仓库 AS 仓库, %1, "
                               "round(sum(k.数量),4) AS 库存数, min(k.rowid) AS 顺序 FROM 库存表 k GROUP BY k.商品编号, k.仓库")
                    .arg(cols.join(QStringLiteral(", "))));
    }

    // The old stock as one opening stock-taking: each line makes up the difference between the old
    // quantity and what the converted file shows, so afterwards the two agree.
    void openingStockTaking() const {
        // The header is written even when no old stock exists. Its number 2001 is repeated on each
        // line below, which ties the lines to it.
        db.exec(QStringLiteral("INSERT INTO 盘点记录表(盘点日期,盘点人员,盘点仓库,盘点方法,盘点类别,损失总量,损失总额,盘点概况,盘盈总量,"
                               "盘盈总额,时间,有效,单号) VALUES(:s1,:s2,:s3,:s4,:s5,:s6,:s7,:s8,:s9,:s10,:s11,:s12,:s13)"),
                {{"s1", QStringLiteral("2001-01-01")}, {"s2", ctx.currentUser}, {"s3", ctx.userDepartment},
                 {"s4", QStringLiteral("期初调整")}, {"s5", QStringLiteral("期初调整")}, {"s6", 0}, {"s7", 0}, {"s8", QString()},
                 {"s9", 0}, {"s10", 0}, {"s11", ctx.now}, {"s12", -1}, {"s13", QStringLiteral("2001")}});
        // False for the one-column table that keepOldStock() leaves when there was no stock table;
        // the header then stands alone.
        if (!db.checkopensql(QStringLiteral("SELECT 库存数 FROM temp.转换旧库存"))) return;
        Stock::Grouping g;
        g.keys = {QStringLiteral("仓库"), QStringLiteral("商品编号")};
        g.fromLines = true;
        // Current quantities by warehouse and product code, with the control character 0x1f
        // between the two so that their joined texts do not run into each other. The code is
        // lower-cased, and += adds up groups whose codes differ in case alone.
        QHash<QString, double> now;
        for (const QVariantMap& r : Stock::groupedRows(db, g))
            now[r.value(QStringLiteral("仓库")).toString() + QChar(0x1f) + r.value(QStringLiteral("商品编号")).toString().toLower()] +=
                r.value(QStringLiteral("库存数")).toDouble();
        // 顺序 is the lowest old rowid of each group, so the lines follow the order of the old stock
        // table.
        const QList<Row> old = db.rows(QStringLiteral("SELECT * FROM temp.转换旧库存 ORDER BY 顺序"));
        int i = 0;
        for (const Row& r : old) {
            if (++i % 200 == 0 || i == int(old.size())) tell(QStringLiteral("期初库存 "), i, int(old.size()));
            const QString code = r.value(QStringLiteral("商品编号")).toString();
            const double counted = DbValue::money(r.value(QStringLiteral("库存数")).toDouble());
            // A pair the converted file does not know yields 0, so its full old quantity becomes
            // the difference. An old quantity of 10 against a book figure of 7.5 gives 2.5; an old
            // 0 against 4 gives -4.
            const double book = DbValue::money(now.value(r.value(QStringLiteral("仓库")).toString() + QChar(0x1f) + code.toLower()));
            db.exec(QStringLiteral("INSERT INTO 盘点明细记录表(日期,单号,商品编号,品名,规格,单位,帐面数,盘点数,数量差,盘点备注,进价,进价差,"
                                   "商品ID,商品类别,助记码,仓库,品牌,备注,条码,盘点类别,单价,颜色,尺码,辅助单位,单位系数,批次,有效) "
                                   "VALUES(:str0,:str1,:str2,:str3,:str4,:str5,:str6,:str7,:str8,:str9,:str10,:str11,:str12,:str13,"
                                   ":str14,:str15,:str16,:str17,:str18,:str19,:str26,:str27,:str28,:str29,:str30,:str31,:str32)"),
                    {{"str0", QStringLiteral("2001-01-01")},
                     {"str1", QStringLiteral("2001")},
                     {"str2", code},
                     {"str3", cut50(r.value(QStringLiteral("品名")).toString())},
                     {"str4", cut50(r.value(QStringLiteral("规格")).toString())},
                     {"str5", r.value(QStringLiteral("单位"))},
                     {"str6", book},
                     {"str7", counted},
                     {"str8", DbValue::money(counted - book)},
                     {"str9", QStringLiteral("期初")},
                     {"str10", r.value(QStringLiteral("进价"))},
                     {"str11", 0},
                     {"str12", 0},
                     {"str13", r.value(QStringLiteral("商品类别"))},
                     {"str14", r.value(QStringLiteral("助记码"))},
                     {"str15", r.value(QStringLiteral("仓库"))},
                     {"str16", r.value(QStringLiteral("品牌"))},
                     {"str17", cut50(r.value(QStringLiteral("备注")).toString())},
                     {"str18", r.value(QStringLiteral("条码"))},
                     {"str19", QStringLiteral("期初调整")},
                     {"str26", r.value(QStringLiteral("单价"))},
                     {"str27", QStringLiteral(" ")},
                     {"str28", QStringLiteral(" ")},
                     {"str29", QString()},
                     {"str30", 0},
                     {"str31", QStringLiteral(" ")},
                     {"str32", -1}});
        }
        db.exec(QStringLiteral("DROP TABLE temp.转换旧库存"));
    }
};

}  // namespace

QString firstConfirmation() {
    return QStringLiteral("确定要升级到Velmar数据库吗,注意：拆装单,调拨单,盘点单的数据会被清空，库存信息不存在的商品资料会被删除\n"
                          "根据数据量多少可能需要10-30分钟，请耐心等待。");
}
QString secondConfirmation() {
    return QStringLiteral("请再次确定是否要升级到Velmar数据库吗,注意：所有拆装单,调拨单,盘点单的数据会被清空，请耐心等待。");
}
QString before2013Question() {
    return QStringLiteral("是否要删除2013年以前的进货和销售记录数据，2013年以前有欠款的话请选择否。");
}
QString loginQuestion() {
    return QStringLiteral("数据库格式不正确,是否要把数据转接到Velmar数据库吗,升级过程请不要有其他操作。");
}
QString doneMessage() { return QStringLiteral("Velmar升级操作完毕。建议核对一次客户的欠款和库存数。"); }

// Runs the whole conversion on an open database and returns the upgrade's warnings. The context
// goes both ways: an empty time is filled in, and the department found on the way is left in it.
// The commit comes last, so a DbError thrown by any step leaves before it.
QStringList convert(const Db& db, const Answers& answers, Context& ctx, const Progress& progress) {
    if (ctx.now.isEmpty()) ctx.now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    Steps s{db, ctx, progress};
    Db::Transaction t(db);
    // First of all steps, since the lookups in those that follow rely on these indexes for speed.
    s.indexOldTables();
    s.emptyStockDocuments();
    if (answers.deleteBefore2013) s.deleteBefore2013();
    s.columnsOfDocuments();
    s.pointsAndBalances();
    s.salesValidity();
    s.assemblyTarget();
    s.returns();
    s.variantColumns();
    s.warehousesAndVariants();
    // The ledgers have to exist before customers() and suppliers() write their opening entries.
    s.ledgers();
    s.customers();
    s.suppliers();
    s.productsWithoutStock();
    s.laterColumns();
    // Must stand between productsWithoutStock(), which still reads 库存表, and the removal of retired
    // tables on the next line.
    s.keepOldStock();
    Upgrade::dropRetiredTablesAndColumns(db);
    db.updatesql(QStringLiteral("UPDATE 调拨明细表 SET 提成率=0 WHERE 提成率 IS NULL"));
    if (progress) progress(QStringLiteral("操作进度：更新调整数据库"));
    // The stock-taking is written once the file has the current layout, so that the book figures
    // are what the stock readers will show.
    const Upgrade::Result r = Upgrade::run(db, Upgrade::OldLayoutContext{ctx.userDepartment});
    s.dropOldIndexes();  // kept through the upgrade: its fills look documents up by number
    s.openingStockTaking();
    Stock::checkKept(db, QStringLiteral("系统"));
    t.commit();
    return r.warnings;
}

}  // namespace Migration

namespace Migration {
namespace {
// The empty suffix is the file itself; the others are the companions SQLite keeps beside a
// database. They go together because a leftover journal or -wal could be applied to a new file of
// the same name. Removing a file that does not exist does no harm.
void removeWithSideFiles(const QString& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(file + QLatin1String(suffix));
}

// Where the old file is kept: "转换前的数据.mdb" beside it, or with the time when that name is taken.
QString keptName(const QString& dataFile) {
    // Staying in the same folder makes the later move a plain rename. The name has to be free,
    // because QFile::rename does not overwrite an existing file.
    const QString dir = QFileInfo(dataFile).absolutePath();
    QString name = dir + QStringLiteral("/转换前的数据.mdb");
    if (QFileInfo::exists(name))
        name = dir + QStringLiteral("/转换前的数据-%1.mdb").arg(Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")));
    return name;
}

// Stands in front of each message that goes with Outcome::Failed. A new way to fail must therefore
// leave the old data under its own name, or put it back there.
const QString kFailed = QStringLiteral("数据转换没有完成，原来的数据文件没有改动。\n");
}  // namespace

QString onServerMessage(const QString& serverShown) {
    return QStringLiteral("本软件的数据库在%1，不使用数据文件，旧版本的数据文件不能在这里转接。\n"
                          "请在一台使用数据文件的电脑上把它转接成新的数据文件，再把新的数据文件复制到服务器的数据库里。")
        .arg(serverShown);
}

// Asks, converts and swaps the files. Declined means nothing was started, Failed that the
// conversion was given up, Done that the new file is in place. No connection may hold dataFile
// open, as Windows refuses to rename an open file. keptAs may be null and is set on success alone;
// an empty runner selects the default one.
Outcome run(const QString& dataFile, const Progress& progress, QString* keptAs, const OldLayout::Runner& runner) {
    // A shop on a server never uses data/data.mdb: a converted file put there would hold the old
    // shop where no program looks.
    if (DbIni::usesServer()) {
        Msg::error(onServerMessage(DbIni::server().shown()));
        return Outcome::Declined;
    }
    if (Msg::ask(firstConfirmation()) != Msg::Answer::Yes) return Outcome::Declined;
    if (Msg::ask(secondConfirmation()) != Msg::Answer::Yes) return Outcome::Declined;
    Answers answers;
    // Unlike the two confirmations, a no here does not end the run; it just keeps the older
    // records.
    answers.deleteBefore2013 = Msg::ask(before2013Question()) == Msg::Answer::Yes;

    const OldLayout::Kind kind = OldLayout::detect(dataFile);
    if (kind == OldLayout::Kind::None) {
        Msg::error(kFailed + QStringLiteral("数据文件 %1 不是旧版本的数据库。").arg(QDir::toNativeSeparators(dataFile)));
        return Outcome::Failed;
    }
    const QString work = dataFile + QStringLiteral(".转换中");
    // Leftovers of an interrupted run would otherwise be opened below and converted a second time.
    removeWithSideFiles(work);
    QString error;
    // An old SQLite file is copied before the database is opened. An Access file takes the other
    // path: the working file starts out empty and importAccess() fills it further down.
    if (kind == OldLayout::Kind::OldSqlite && !OldLayout::copySqlite(dataFile, work, &error)) {
        removeWithSideFiles(work);
        Msg::error(kFailed + QStringLiteral("不能读取原来的数据文件。\n") + DbError::technicalLabel() + error);
        return Outcome::Failed;
    }
    QStringList warnings;
    {
        // A connection of its own name, separate from the program's main one. The block ends its
        // life before the renames below.
        Db db(QStringLiteral("migration"));
        // Closes the connection before deleting, because Windows does not delete a file that is
        // still open.
        const auto fail = [&](const QString& why) {
            db.close();
            removeWithSideFiles(work);
            Msg::error(kFailed + why);
            return Outcome::Failed;
        };
        // The new file itself, also where data/db.ini names a server.
        if (!db.openFile(work, &error))
            return fail(QStringLiteral("不能建立新的数据文件。\n") + DbError::technicalLabel() + error);
        if (kind == OldLayout::Kind::Access &&
            !OldLayout::importAccess(dataFile, db, runner ? runner : OldLayout::processRunner(), &error, progress))
            return fail(error);
        try {
            Context ctx;
            warnings = convert(db, answers, ctx, progress);
            // Moves what is still in the write-ahead log into the main file, since just that file
            // is renamed below. It has to follow the commit inside convert(), as a checkpoint
            // cannot run within a write transaction.
            db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const DbError& e) {
            return fail(e.message());
        }
        db.close();
    }
    // The old file goes aside, whole and unchanged; the new one takes its name.
    const QString kept = keptName(dataFile);
    // If this rename fails, the old file still has its name, and dropping the working file is
    // enough.
    if (!QFile::rename(dataFile, kept)) {
        removeWithSideFiles(work);
        Msg::error(kFailed + QStringLiteral("不能改名原来的数据文件 %1。").arg(QDir::toNativeSeparators(dataFile)));
        return Outcome::Failed;
    }
    // The old file's -wal may hold changes not yet in the main file, so it moves along under the
    // matching name. Left behind, it would sit beside the new file as if it belonged to that one.
    for (const char* suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(dataFile + QLatin1String(suffix))) QFile::rename(dataFile + QLatin1String(suffix), kept + QLatin1String(suffix));
    if (!QFile::rename(work, dataFile)) {
        // Undoes the first swap step: the old file gets its name back, then its side files follow,
        // before the working file is deleted.
        QFile::rename(kept, dataFile);
        for (const char* suffix : {"-wal", "-shm"})
            if (QFileInfo::exists(kept + QLatin1String(suffix))) QFile::rename(kept + QLatin1String(suffix), dataFile + QLatin1String(suffix));
        removeWithSideFiles(work);
        Msg::error(kFailed + QStringLiteral("不能把新的数据文件放到 %1。").arg(QDir::toNativeSeparators(dataFile)));
        return Outcome::Failed;
    }
    if (keptAs) *keptAs = kept;
    // Warnings do not stop the conversion; they are shown once the new file is in place.
    for (const QString& w : warnings) Msg::info(w);
    Msg::info(doneMessage() + QStringLiteral("\n原来的数据文件保存为 %1。").arg(QDir::toNativeSeparators(kept)));
    return Outcome::Done;
}

}  // namespace Migration
