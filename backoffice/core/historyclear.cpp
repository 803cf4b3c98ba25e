/*
 * Empties chosen groups of business tables and restarts their numbering. clear walks the item
 * numbers 0 to 18 inside one transaction and hands each ticked one to runItem, which goes through
 * EmptyTable for whole tables or runs a narrower statement for a part of one. The item number ties
 * the pieces together: a caption's position in captions must match its case in runItem.
 */
#include "backoffice/core/historyclear.h"

#include "backoffice/core/rights.h"
#include "common/db.h"
#include "common/md5.h"
#include "common/oplog.h"
#include "common/schema.h"

namespace HistoryClear {

const QStringList& captions() {
    static const QStringList c = {"供应商资料", "进货明细", "类别资料", "品名资料", "商品档案", "盘点记录", "调拨记录",
                                  "拆装记录", "客户资料", "销售明细", "其他收支", "固定资产", "上下班记录",
                                  "交班结算记录", "员工资料", "操作日志", "自定义下拉选项", "款式设定",
                                  "库存期初数量清零"};
    return c;
}

void EmptyTable(const Db& db, const QString& table, const QString& keyColumn) {
    Q_UNUSED(keyColumn);
    // Table names come from the program's own lists only.
    db.exec(QStringLiteral("delete from \"%1\"").arg(table));
    if (db.isServer()) {
        // The server's autonumber is a sequence per table and key, named as the layout makes it.
        for (const Schema::Table& t : Schema::tables()) {
            if (table != QString::fromUtf8(t.name)) continue;
            for (const Schema::Column& c : t.columns) {
                if (!Schema::isAutoNumberType(c.type)) continue;
                const QString seq = Schema::serverSequence(table, QString::fromUtf8(c.name));
                // The false makes 1 the next number drawn; with true it would be 2. The quotes
                // around the sequence name keep its letters exactly as written when the text is
                // cast to regclass.
                db.exec(QStringLiteral("SELECT setval(CAST(:s AS regclass), 1, false)"),
                        {{"s", QLatin1Char('"') + seq + QLatin1Char('"')}});
            }
        }
        return;
    }
    // SQLite makes sqlite_sequence along with the first AUTOINCREMENT table, so a database without
    // it has no counter to drop.
    if (db.tableExists(QStringLiteral("sqlite_sequence")))
        db.exec(QStringLiteral("delete from sqlite_sequence where name=:t"), {{"t", table}});
}

namespace {
void emptyAll(const Db& db, std::initializer_list<const char*> tables, const char* key) {
    for (const char* t : tables) EmptyTable(db, QString::fromUtf8(t), QString::fromUtf8(key));
}

// Leaves one administrator in the emptied staff table, with ID 1, all rights and the login flag
// set, so there is still a user to log in as.
void resetStaff(const Db& db, const Context& ctx) {
    EmptyTable(db, QStringLiteral("员工资料表"), QStringLiteral("ID"));
    db.exec(QStringLiteral("insert into 员工资料表(ID,姓名,权限,可登录,部门,提成率,工号,密码) "
                           "values (1,:str1,:str2,:str3,:str4,:str5,:str6,:str7)"),
            {{"str1", QStringLiteral("管理员")},
             {"str2", Rights::allRights()},
             {"str3", DbValue::flag(true)},
             {"str4", ctx.department},
             {"str5", 0.2},
             {"str6", QStringLiteral("1")},
             {"str7", Md5Hex(ctx.defaultPassword)}});
}

void runItem(const Db& db, int item, const Context& ctx) {
    switch (item) {
    // Suppliers and customers share 客户表, split by 客户类型. This item and item 8 each delete their own
    // part by condition and leave the numbering alone, because the other part's rows stay.
    case 0: db.exec(QStringLiteral("delete from 客户表 where 客户类型='供应商' ")); break;
    case 1: emptyAll(db, {"采购明细表", "采购明细记录表", "供应商余额明细账"}, "编号"); break;
    case 2: emptyAll(db, {"类别表"}, "ID"); break;
    case 3: emptyAll(db, {"品名表"}, "ID"); break;
    case 4:
        emptyAll(db, {"商品表"}, "ID");
        emptyAll(db, {"颜色尺码表"}, "编号");
        break;
    case 5: emptyAll(db, {"盘点记录表", "盘点明细记录表"}, "编号"); break;
    case 6: emptyAll(db, {"调拨表", "调拨明细表"}, "编号"); break;
    case 7: emptyAll(db, {"拆装记录表", "拆装记录明细表"}, "编号"); break;
    case 8:
        db.exec(QStringLiteral("delete from 客户表 where 客户类型<>'供应商' "));
        emptyAll(db, {"积分明细账"}, "编号");
        break;
    case 9: emptyAll(db, {"销售记录表", "销售记录明细表", "客户余额明细账"}, "编号"); break;
    case 10: emptyAll(db, {"临时收支表", "临时收支明细记录"}, "编号"); break;
    case 11: emptyAll(db, {"固定资产表"}, "ID"); break;
    case 12: emptyAll(db, {"上班表"}, "编号"); break;
    case 13: emptyAll(db, {"结算表"}, "编号"); break;
    case 14: resetStaff(db, ctx); break;
    case 15: emptyAll(db, {"日志表"}, "编号"); break;
    case 16: emptyAll(db, {"属性设置表"}, "编号"); break;
    case 17: emptyAll(db, {"款式表"}, "编号"); break;
    // Keeps the colour and size rows and zeroes their opening quantity. When item 4 is ticked too,
    // the table is already empty here and nothing is updated.
    case 18: db.exec(QStringLiteral("update 颜色尺码表 set 期初数量=0 ")); break;
    default: break;
    }
}
}  // namespace

void clear(const Db& db, const QList<int>& items, const Context& ctx) {
    Db::Transaction t(db);
    // Walking the numbers instead of the list fixes the order and runs an item listed twice once;
    // numbers outside 0 to 18 are passed over.
    for (int i = 0; i < kItems; ++i)
        if (items.contains(i)) runItem(db, i, ctx);
    // The log row goes in with the clear: when the clear is rolled back, so is the row. When the
    // log itself was cleared, the row is the first of the new log.
    AddLog(db, ctx.user, QStringLiteral("清空部分数据！"));
    t.commit();
}

}  // namespace HistoryClear
