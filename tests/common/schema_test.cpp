// The layout of a new data file, its settings rows, its first user, and the upgrade on top of it.
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "queryplan.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/md5.h"
#include "common/schema.h"
#include "common/upgrade.h"
#include "fixture.h"

namespace {

// Tables and the columns that the windows read and write, as the catalogue and the data models give them.
struct ExpectedTable {
    const char* table;
    // Comma separated without spaces: the test splits on the comma and looks up each piece exactly
    // as it stands.
    const char* columns;
};

// The check runs one way: a listed column must exist, while a column beyond the list passes.
// Adjacent literals are joined by the compiler, so a list that wraps needs its comma at the end of
// the piece, or two names run together into one that no table has.
const ExpectedTable kExpected[] = {
    {"缺省值设定表", "类别,默认值"},
    {"属性设置表", "编号,类别,下拉值"},
    {"员工资料表", "ID,姓名,密码,权限,部门,工号,可登录,上线时间,工资,入职日期,备注,职称,提成率,职位,住址,联系方式,"
                   "证件号码,性别,学历,出生日期"},
    {"日志表", "编号,操作员,操作,时间"},
    {"上班表", "上班时间,下班时间,操作员,上传"},
    {"结算表", "时间,结算员,起时,止时,收费次数,总额"},
    {"商品表", "ID,商品编号,品名,规格,单位,备注,进价,单价,供应商编号,商品类别,助记码,品牌,批发价,特价,创建时间,"
               "库存上限,库存下限,会员价,默认折扣,提成率,简介,上传,供应商名称,统计,特价到期时间,辅助单位,单位系数,"
               "售后提醒"},
    {"颜色尺码表", "编号,商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价"},
    {"款式表", "编号,款式,颜色,尺码,条码,批次"},
    {"类别表", "ID,类别名,类别码,时间,级别,母类别名"},
    {"品名表", "ID,类别名,品名,时间,顺序"},
    {"仓库表", "编号,仓库,仓库编码"},
    {"客户表", "ID,客户编号,客户名称,客户类型,价格类型,联系人,联系方式,客户地址,客户区域,客户邮箱,客户传真,"
               "客户备注,其它资料,助记码,时间,会员折扣,上传,客户生日,兴趣爱好,消费品牌,QQ号码,MSN号码,客户简介,"
               "客户密码,业务员,录入员,期初积分,期初余额"},
    {"客户余额明细账", "编号,单号,仓库,付款金额,付款日期,付款方式,操作员,单位编号,单位名称,备注,时间,手动,上传,"
                       "销售单号"},
    {"供应商余额明细账", "编号,单号,仓库,付款金额,付款日期,付款方式,操作员,单位编号,单位名称,备注,时间,手动,上传,"
                         "进货单号"},
    {"积分明细账", "编号,单号,仓库,操作积分,操作日期,操作员,客户编号,客户名称,备注,时间,手动,上传"},
    {"售后记录表", "编号,服务内容,服务结果,单号,服务日期,客户名称,客户编号,业务员,提前提醒,操作员,时间"},
    {"积分兑换明细表", "客户编号,会员名称,兑换物品,联系人,时间,当前积分,减少积分,剩余积分,操作员,仓库"},
    {"采购明细表", "编号,单号,日期,时间,操作员,商号,商名,供应商地址,供应商联系方式,供应商联系人,采购员,仓库,付款账户,"
                   "运费,优惠金额,已付金额,扣除余额,原价总额,已清款,付款单号,有效,备注,摘要,附加说明,上传"},
    {"采购明细记录表", "编号,时间,单号,商品编号,颜色,尺码,批次,条码,数量,进价,实价,单价,批发价,会员价,商品类别,助记码,"
                       "品牌,品名,规格,单位,商品备注,备注,备注行二,辅助单位,单位系数,返点,c1,c2,c3,仓库,商号,商名,"
                       "经手人,录入员,短日期,有效,付款说明,付款方式,折扣,提成率,上传"},
    {"销售记录表", "编号,单号,日期,时间,客户编号,客户名称,客户地址,联系方式,客户联系人,业务员,仓库,收款账户,价格类型,"
                   "折扣,运费,优惠金额,已付金额,客户支付,利润,有效,已清款,已对账,已结算,已离开,备注,附加说明,摘要,"
                   "发运方式,付款单号,操作员,修改人,修改时间,快递名称,快递单号,提成率,上传,付款日期"},
    {"销售记录明细表", "编号,单号,商品编号,品名,规格,单位,条码,颜色,尺码,批次,商品类别,助记码,品牌,商品备注,备注,"
                       "备注行二,数量,单价,批发价,会员价,实价,折扣,进价,发货仓库,有效,特价,客户编号,客户名,销售员,"
                       "录入员,短日期,时间,进货单号,辅助单位,单位系数,付款方式,付款说明,返点,提成率,产地,统计,商品ID,"
                       "售后提醒,利润,上传"},
    {"盘点记录表", "编号,单号,盘点日期,操作员,盘点人员,盘点仓库,盘点方法,盘点类别,损失总量,损失总额,盘点概况,盘盈总量,"
                   "盘盈总额,时间,有效"},
    {"盘点明细记录表", "编号,日期,单号,商品编号,品名,规格,单位,帐面数,盘点数,数量差,盘点备注,进价,进价差,商品ID,"
                       "商品类别,助记码,仓库,品牌,备注,条码,盘点类别,c1,c2,c3,c4,c5,单价,颜色,尺码,辅助单位,单位系数,"
                       "批次,有效,时间,进货单号"},
    {"调拨表", "编号,日期,单号,目标仓库,件数,操作员,调拨原因,时间,经手人,来源仓库,有效,附加说明"},
    {"调拨明细表", "编号,单号,来源仓库,目标仓库,商品ID,商品类别,商品编号,助记码,品名,规格,单位,条码,数量,单价,调拨数,"
                   "进货单号,供应商编号,时间,品牌,备注,日期,批次,调拨类别,辅助单位,单位系数,有效,颜色,尺码,进价,"
                   "批发价,会员价,提成率"},
    {"拆装记录表", "编号,拆装类别,单号,日期,拆装说明,操作员,时间,上传,拆装数量,仓库"},
    {"拆装记录明细表", "编号,拆装类别,单号,日期,商品类别,商品编号,品名,规格,条码,单位,数量,进价,仓库,品牌,备注,助记码,"
                       "库存ID,时间,单价,上传,批次,颜色,尺码,成品编号,辅助单位,单位系数,库存数,拆装目标"},
    {"现金银行表", "帐号名称,币种名称,汇率,更新时间,期初金额"},
    {"临时收支表", "编号,单号,日期,收支类别,操作账户,支出总额,附加说明,摘要,有效,使用人,收支单位,操作员,收入总额,上传,"
                   "仓库,经手人"},
    {"临时收支明细记录", "编号,单号,费用名称,收入金额,支出金额,费用备注,短日期,有效,上传,录入员,操作账户,时间"},
    {"固定资产表", "ID,资产编号,资产名称,资产规格,资产单位,资产数量,资产原价,资产现价,购置日期,保修信息,厂家名称,厂家电话,"
                   "资产备注,已报废,报废日期,维修记录"},
};

class SchemaTest : public DbTest {
protected:
    // The column's type in the file's words (the server's names for them read back as those).
    QString declaredType(const QString& table, const QString& column) const {
        // PostgreSQL folds unquoted names to lower case and keeps them so in its catalogue. A name
        // with Latin letters, such as ID or QQ号码, is therefore lowered before it is compared;
        // Chinese characters are unaffected.
        if (db().isServer()) {
            const QString t = db().scalar(QStringLiteral("SELECT data_type FROM information_schema.columns WHERE "
                                                         "table_schema=current_schema() AND table_name=:t AND column_name=:c"),
                                          {{"t", table.toLower()}, {"c", column.toLower()}})
                                  .toString();
            // The server's two names are turned into the file's, so a test can expect REAL or
            // INTEGER on either back end; "text" needs no entry, as upper case already makes it
            // TEXT.
            if (t == QLatin1String("double precision")) return QStringLiteral("REAL");
            if (t == QLatin1String("bigint") || t == QLatin1String("integer")) return QStringLiteral("INTEGER");
            return t.toUpper();
        }
        // SQLite reports the type as it was written in CREATE TABLE, so it can be compared without
        // translation.
        for (const Row& r : db().rows(QStringLiteral("SELECT name,type FROM pragma_table_info(:t)"), {{"t", table}}))
            if (r.value("name").toString() == column) return r.value("type").toString();
        // A column that is not there gives an empty string, which matches no expected type and so
        // fails the comparison.
        return {};
    }

    // The columns of each index of the table, in index order, as "a,b,c".
    QStringList indexColumns(const QString& table) const {
        QStringList out;
        if (db().isServer()) {
            // "CREATE INDEX ix ON public.t USING btree (商品编号 COLLATE nocase, 颜色)": the list.
            static const QRegularExpression collate(QStringLiteral("\\s+COLLATE\\s+[^\\s,]+"));
            for (const QVariant& def : db().column(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE "
                                                                  "schemaname=current_schema() AND tablename=:t"),
                                                   {{"t", table.toLower()}})) {
                // Takes what lies between the first "(" and the next ")". For the example above
                // that is "商品编号 COLLATE nocase, 颜色".
                QString cols = def.toString().section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
                // The collation goes first, because its pattern needs the spaces that the last
                // removal takes away. The example ends as "商品编号,颜色", the same form the SQLite
                // branch builds.
                cols.remove(collate).remove(QLatin1Char('"')).remove(QLatin1Char(' '));
                out << cols;
            }
            return out;
        }
        for (const QVariant& ix : db().column(QStringLiteral("SELECT name FROM pragma_index_list(:t)"), {{"t", table}})) {
            QStringList cols;
            // seqno is the column's place within the index. IndexesForStockBalancesAndLookupsExist
            // compares leading columns, so the order has to be the index's own.
            for (const QVariant& col : db().column(QStringLiteral("SELECT name FROM pragma_index_info(:i) ORDER BY seqno"),
                                                   {{"i", ix}}))
                cols << col.toString();
            out << cols.join(QLatin1Char(','));
        }
        return out;
    }

    bool indexExists(const QString& name) const {
        if (db().isServer())
            return db().exists(QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname=current_schema() AND indexname=:n"),
                               {{"n", name.toLower()}});
        return db().exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name=:n"), {{"n", name}});
    }

    // Every table's definition and every row, in a stable order: what a run could change.
    QStringList dump() const {
        // ASecondRunChangesNothing compares two of these lists, so each query names its order;
        // without one the same content could come back in another sequence and look like a change.
        QStringList out;
        if (db().isServer()) {
            for (const Row& r : db().rows(QStringLiteral(
                     "SELECT table_name, column_name, data_type, column_default FROM information_schema.columns "
                     "WHERE table_schema=current_schema() ORDER BY table_name, ordinal_position")))
                out << r.value("table_name").toString() + QLatin1Char('|') + r.value("column_name").toString() +
                           QLatin1Char('|') + r.value("data_type").toString() + QLatin1Char('|') +
                           r.value("column_default").toString();
            // The column listing says nothing of indexes or triggers, so on a server they are read
            // separately. In a file, sqlite_master holds tables, indexes and triggers together
            // with their SQL.
            for (const Row& r : db().rows(QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE "
                                                         "schemaname=current_schema() ORDER BY indexname")))
                out << r.value("indexname").toString() + QLatin1Char('|') + r.value("indexdef").toString();
            // Internal triggers are the ones the server makes itself to enforce constraints; they
            // are left out so that just the declared ones count.
            for (const Row& r : db().rows(QStringLiteral("SELECT t.tgname, c.relname FROM pg_trigger t JOIN pg_class c "
                                                         "ON c.oid = t.tgrelid WHERE NOT t.tgisinternal ORDER BY 1, 2")))
                out << r.value("tgname").toString() + QLatin1Char('|') + r.value("relname").toString();
            for (const QVariant& t : db().column(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                                                "table_schema=current_schema() ORDER BY table_name")))
                out << rowsOf(t.toString());
            return out;
        }
        // Names that begin with sqlite_ belong to SQLite itself, such as sqlite_sequence with its
        // autonumber counters or the automatic indexes. They are left out here and in the row
        // query below.
        for (const Row& r : db().rows(QStringLiteral(
                 "SELECT type,name,sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type,name")))
            out << r.value("type").toString() + QLatin1Char('|') + r.value("name").toString() + QLatin1Char('|') +
                       r.value("sql").toString();
        for (const QVariant& t : db().column(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name")))
            out << rowsOf(t.toString());
        return out;
    }

    // A table's rows, each as "table:cell|cell|...".
    QStringList rowsOf(const QString& table) const {
        QStringList out;
        // A table name cannot be a bound parameter, so it is put into the text in quotes. On a
        // server it comes from the catalogue already in its stored case, which quoting requires.
        // The sort is by the first column.
        QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table));
        while (q.next()) {
            QStringList cells;
            // A null is written as a word of its own, so a run that turned a null into empty text,
            // or the other way round, would show in the comparison.
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

// A missing table stops the test, since its columns could not be checked; a missing column is
// reported and the loop goes on, so one run lists the gaps of a table together.
TEST_F(SchemaTest, EveryTableHasItsColumns) {
    for (const ExpectedTable& e : kExpected) {
        const QString table = QString::fromUtf8(e.table);
        ASSERT_TRUE(db().tableExists(table)) << e.table;
        const QStringList have = db().columns(table);
        for (const QString& c : QString::fromUtf8(e.columns).split(QLatin1Char(',')))
            EXPECT_TRUE(have.contains(c)) << e.table << "." << c.toStdString();
    }
}

// The declared type decides how SQLite stores and compares a value. A quantity kept as TEXT would
// sort "10" before "9", so amounts must be REAL. Dates are TEXT because year-month-day strings of
// fixed width already sort in date order.
TEST_F(SchemaTest, ColumnTypesFollowTheStoredForms) {
    struct Case {
        const char* table;
        const char* column;
        const char* type;
    };
    const Case cases[] = {
        {"销售记录明细表", "数量", "REAL"},     {"销售记录明细表", "实价", "REAL"},
        {"采购明细记录表", "实价", "REAL"},     {"调拨明细表", "调拨数", "REAL"},
        {"盘点明细记录表", "数量差", "REAL"},   {"颜色尺码表", "期初数量", "REAL"},
        {"客户余额明细账", "付款金额", "REAL"}, {"销售记录明细表", "有效", "INTEGER"},
        {"商品表", "售后提醒", "INTEGER"},      {"销售记录表", "日期", "TEXT"},
        {"日志表", "时间", "TEXT"},             {"客户表", "客户简介", "TEXT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(declaredType(QString::fromUtf8(c.table), QString::fromUtf8(c.column)), QString::fromUtf8(c.type))
            << c.table << "." << c.column;
}

TEST_F(SchemaTest, ReservationMarkersStayEmptyAndFlagsStartFalse) {
    // A reservation row holds only number, date and operator; its empty marker tells it from a document.
    struct Case {
        // The three names go into the SQL below: the table, the column that holds the document's
        // date there, and the column whose null marks the row as a mere reservation.
        const char* table;
        const char* dateColumn;
        const char* marker;
    };
    const Case cases[] = {
        {"销售记录表", "日期", "运费"},       {"采购明细表", "日期", "运费"},
        {"盘点记录表", "盘点日期", "盘盈总额"}, {"拆装记录表", "日期", "拆装数量"},
        {"调拨表", "日期", "件数"},            {"临时收支表", "日期", "收入总额"},
        {"客户余额明细账", "付款日期", "付款金额"}, {"供应商余额明细账", "付款日期", "付款金额"},
    };
    for (const Case& c : cases) {
        // The insert leaves the marker column out, so what is read back is the column's own
        // default. If someone gave 运费 a DEFAULT 0, a reserved sales number would read as 0 instead
        // of null and could no longer be told from a saved order.
        db().exec(QStringLiteral("INSERT INTO %1(单号,%2,操作员) VALUES('X1','2026-03-16','管理员')")
                      .arg(QString::fromUtf8(c.table), QString::fromUtf8(c.dateColumn)));
        EXPECT_TRUE(db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE 单号='X1'")
                                    .arg(QString::fromUtf8(c.marker), QString::fromUtf8(c.table)))
                        .isNull())
            << c.table;
    }
    // 有效 must stay null on a reserved number as well, so the row counts neither as valid (-1) nor
    // as cancelled by a stored 0.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT 有效 FROM 销售记录表 WHERE 单号='X1'")).isNull());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 已结算 FROM 销售记录表 WHERE 单号='X1'")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 已清款 FROM 采购明细表 WHERE 单号='X1'")).toInt(), 0);
}

TEST_F(SchemaTest, InsertTimeDefaultsToLocalNowAsText) {
    // 时间 is left out of the insert, so the value read next comes from the column's default.
    db().exec(QStringLiteral("INSERT INTO 调拨表(单号,日期) VALUES('DB1','2026-03-16')"));
    const QString t = db().scalar(QStringLiteral("SELECT 时间 FROM 调拨表 WHERE 单号='DB1'")).toString();
    // The parse accepts this one layout. A "T" between date and time, or fractions of a second,
    // would make the result invalid, as would a missing value.
    EXPECT_TRUE(QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) << t.toStdString();
}

TEST_F(SchemaTest, NewFileHasTheSettingsRowsWithTheirDefaults) {
    struct Case {
        const char* key;
        const char* value;
    };
    // Values are compared as text, numbers included, because the settings table keeps them in one
    // text column. 收银台的资金帐号 is empty here; the next test shows it filled from the first account
    // when the row has to be inserted again.
    const Case cases[] = {
        {"默认单价公式", "1.3"},  {"默认批发价公式", "1.2"}, {"默认会员价公式", "1.2"},
        {"商品编号位数", "3"},    {"单号长度", "6"},         {"盘点时间", "2001-01-01 00:00:01"},
        {"单价设定", "单价"},     {"批发价设定", "批发价"},  {"会员价设定", "会员价"},
        {"质保期设定", "质保期"}, {"备注行二设定", "备注行二"}, {"进货单自定义名称2", "自定义2"},
        {"进货单附加说明名称", "附加说明"}, {"收银台文件", "收银小票-小.fr3"}, {"调拨单文件", "调拨单.fr3"},
        {"拆装单文件", "拆装单.fr3"}, {"收银结算小票文件", "销售单-收银结算小票.fr3"},
        {"商品标签文件", "商品标签.fr3"}, {"客户交易表文件", "客户对账单.fr3"}, {"记住密码", "否"},
        {"压缩数据库", "否"},     {"销售总额取整", "否"},    {"销售单的进价方式", "当时进价"},
        {"会员打折", "1"},        {"最低打折", "0"},         {"会员积分比率", "1"},
        {"商品叠加", "否"},       {"订货单文件", "订货单.fr3"}, {"采购退货单文件", "采购退货单.fr3"},
        {"收银台查询方式", "商品编号"}, {"库存数量过低不显示", "是"}, {"相同条码提示", "是"},
        {"默认提成率", "0"},      {"背景图保存位置", "无"},  {"软件皮肤风格", "无"},
        {"选择树的宽度", "97"},   {"客户显示屏端口", "COM1"}, {"库存信息分类树是否显示", "是"},
        {"收银台的资金帐号", ""}, {"另外台打印机重复打单", ""},
        {"品名设定", "品名"},     {"规格设定", "规格"},      {"备注设定", "备注"},
        {"颜色设定", "颜色"},     {"品牌设定", "品牌"},      {"尺码设定", "尺码"},
        {"条码设定", "条码"},     {"批次设定", "批次"},      {"进货单自定义名称1", "自定义1"},
        {"进货单自定义名称3", "自定义3"}, {"单价过低改为默认", "否"}, {"一般方式打印小票", "否"},
        {"收银台可改应收", "否"}, {"销售订单使用", "单价"},  {"欠款销售使用", "单价"},
        {"显示利润", "否"},       {"最小化图标", "否"},      {"更改库存进价", "否"},
        {"品名全部显示", "否"},   {"零单价备注为赠送", "否"}, {"单号加上短日期", "否"},
        {"收银台使用", "单价"},   {"销售取消仓库限制", "否"}, {"进货选择重叠数量", "是"},
        {"收银台自定义列", "是"}, {"库存提醒用库存信息", "是"},
    };
    for (const Case& c : cases) {
        // The whole row list is fetched instead of a single value, so a key that is missing and a
        // key that was inserted twice both stop the test.
        const QList<Row> rows = db().rows(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别=:k"),
                                          {{"k", QString::fromUtf8(c.key)}});
        ASSERT_EQ(rows.size(), 1) << c.key;
        EXPECT_EQ(rows[0].value("默认值").toString(), QString::fromUtf8(c.value)) << c.key;
    }
    // A string of exactly fifty "0" characters. It has to stay text: read as a number it would
    // shrink to a single 0 and the length would be lost.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别='系统设置'")).toString(),
              QString(50, QLatin1Char('0')));
}

TEST_F(SchemaTest, SettingsInsertKeepsAnExistingValueAndTakesTheFirstAccount) {
    // Sets up three situations for one run: two settings that are gone, one that a user has
    // changed from 1.3 to 1.5, and two accounts to choose from.
    db().exec(QStringLiteral("DELETE FROM 缺省值设定表 WHERE 类别 IN ('收银台的资金帐号','单号长度')"));
    db().exec(QStringLiteral("UPDATE 缺省值设定表 SET 默认值='1.5' WHERE 类别='默认单价公式'"));
    db().exec(QStringLiteral("INSERT INTO 现金银行表(帐号名称) VALUES('现金')"));
    db().exec(QStringLiteral("INSERT INTO 现金银行表(帐号名称) VALUES('工商银行')"));
    Upgrade::run(db());
    // Returns every value stored under the key, so comparing with a list of one element also
    // proves that the upgrade added no second row.
    auto value = [&](const char* key) {
        return db().column(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别=:k"), {{"k", QString::fromUtf8(key)}});
    };
    EXPECT_EQ(value("默认单价公式"), QVariantList{QStringLiteral("1.5")});
    // The account entered first is taken: 现金 was inserted before 工商银行.
    EXPECT_EQ(value("收银台的资金帐号"), QVariantList{QStringLiteral("现金")});
    EXPECT_EQ(value("单号长度"), QVariantList{QStringLiteral("6")});
}

TEST_F(SchemaTest, FirstUserLogsInWithTheDigestOfTheDefaultPassword) {
    const QList<Row> rows = db().rows(QStringLiteral("SELECT * FROM 员工资料表 WHERE ID=1"));
    ASSERT_EQ(rows.size(), 1);
    const Row& u = rows[0];
    EXPECT_EQ(u.value("姓名").toString(), QStringLiteral("管理员"));
    // The first check ties the stored value to Md5Hex, the second to a fixed digest. With the
    // first alone, a change inside Md5Hex would alter both sides alike and go unnoticed, while
    // existing users could no longer log in.
    EXPECT_EQ(u.value("密码").toString(), Md5Hex(QStringLiteral("594")));
    EXPECT_EQ(u.value("密码").toString(), QStringLiteral("076a0c97d09cf1a0ec3e19c7f2529f2b"));
    // True is stored as -1, and the login query below asks for exactly that value; a 1 would keep
    // the user out.
    EXPECT_EQ(u.value("可登录").toInt(), -1);
    // One hundred "1" characters, compared in full, so a shorter or longer string fails.
    EXPECT_EQ(u.value("权限").toString(), QString(100, QLatin1Char('1')));
    // The login's lookup: the typed name as a parameter, only rows that may log in.
    EXPECT_TRUE(db().exists(QStringLiteral("SELECT 1 FROM 员工资料表 WHERE 姓名=:str1 AND 可登录=-1 AND 密码=:str2"),
                            {{"str1", QStringLiteral("管理员")}, {"str2", Md5Hex(QStringLiteral("594"))}}));
    // The fixture has already created the file, so this also shows that set-up leaves a single
    // user behind.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 员工资料表")).toInt(), 1);
}

TEST_F(SchemaTest, FirstUserTakesTheInstallationsDefaultPassword) {
    // The setting has to be in place before Schema::ensure runs, as that call creates the first
    // user again once the table is empty. The query by ID=1 also requires the new user to take
    // number 1, although an earlier row held it.
    DbIni::setValue(DbIni::kDefaultPassword, QStringLiteral("123"));
    db().exec(QStringLiteral("DELETE FROM 员工资料表"));
    Schema::ensure(db());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 密码 FROM 员工资料表 WHERE ID=1")).toString(),
              Md5Hex(QStringLiteral("123")));
}

TEST_F(SchemaTest, ASecondRunChangesNothing) {
    db().exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,运费,优惠金额,有效) VALUES('XS1','2026-03-16',0,0,-1)"));
    db().exec(QStringLiteral("INSERT INTO 现金银行表(帐号名称) VALUES('现金')"));
    // This first run may still act on the two rows just added. The snapshot is taken after it, so
    // any difference at the end comes from the repeated calls alone.
    Upgrade::run(db());
    const QStringList before = dump();
    Schema::ensure(db());
    const Upgrade::Result r = Upgrade::run(db());
    // The sale added above is dated 2026, so the check for dates before 1900 has nothing to
    // report.
    EXPECT_TRUE(r.warnings.isEmpty());
    EXPECT_EQ(dump(), before);
}

TEST_F(SchemaTest, AnOlderFileGetsMissingTablesAndColumnsAndKeepsItsRows) {
    // Builds an older file in three ways: a table that is absent, a table with only five columns
    // and a row in it, and a current table that lacks one column.
    db().exec(QStringLiteral("DROP TABLE 积分明细账"));
    db().exec(QStringLiteral("DROP TABLE 商品表"));
    db().exec(QStringLiteral("CREATE TABLE 商品表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品编号 TEXT, 品名 TEXT, "
                             "进价 REAL, 单价 TEXT)"));
    db().exec(QStringLiteral("INSERT INTO 商品表(商品编号,品名,进价,单价) VALUES('001','铅笔',1.5,'2.5')"));
    // The sale inserted next is written while 已对账 is missing, so the upgrade has to add the column
    // to a table that already holds rows.
    db().exec(QStringLiteral("ALTER TABLE 销售记录表 DROP COLUMN 已对账"));
    db().exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,运费) VALUES('XS1','2026-03-01',0)"));

    Upgrade::run(db());

    EXPECT_TRUE(db().tableExists(QStringLiteral("积分明细账")));
    const QStringList cols = db().columns(QStringLiteral("商品表"));
    // None of these four is in the short CREATE TABLE above, so their presence shows that the
    // upgrade added them.
    for (const char* c : {"售后提醒", "辅助单位", "默认折扣", "特价"}) EXPECT_TRUE(cols.contains(QString::fromUtf8(c))) << c;
    // The table was altered, not replaced: the product entered before the upgrade must still be
    // the first row, with its name and its price of 1.5.
    const Row p = db().rows(QStringLiteral("SELECT * FROM 商品表"))[0];
    EXPECT_EQ(p.value("品名").toString(), QStringLiteral("铅笔"));
    EXPECT_DOUBLE_EQ(p.value("进价").toDouble(), 1.5);
    EXPECT_EQ(declaredType(QStringLiteral("商品表"), QStringLiteral("单价")), QStringLiteral("TEXT"));  // kept as it was
    EXPECT_EQ(p.value("特价").toInt(), 0);
    EXPECT_TRUE(db().columns(QStringLiteral("销售记录表")).contains(QStringLiteral("已对账")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 优惠金额 FROM 销售记录表 WHERE 单号='XS1'")).toDouble(), 0.0);
    // Dropping the table dropped its indexes too, so this one can only be there if the upgrade
    // made it again.
    EXPECT_TRUE(indexExists(QStringLiteral("ix_商品表_商品编号")));
}

TEST_F(SchemaTest, AColumnWithANowDefaultCanBeAddedToAnOlderTable) {
    db().exec(QStringLiteral("DROP TABLE 调拨表"));
    db().exec(QStringLiteral("CREATE TABLE 调拨表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单号 TEXT)"));
    // SQLite refuses to add a column whose default is not constant, such as the current time, to a
    // table that holds rows. This row brings that case about, so 时间 cannot simply be added with
    // its declared default. The test asks that the column arrives and the row survives, not what
    // the old row holds in 时间.
    db().exec(QStringLiteral("INSERT INTO 调拨表(单号) VALUES('DB1')"));
    Schema::ensure(db());
    EXPECT_TRUE(db().columns(QStringLiteral("调拨表")).contains(QStringLiteral("时间")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 单号 FROM 调拨表")).toString(), QStringLiteral("DB1"));
}

TEST_F(SchemaTest, UpgradeWarnsOfSalesDatedBefore1900) {
    // As text, "1899-12-30" sorts before "1900", so the stored form can be compared directly. The
    // second order is an ordinary one and must not be warned about.
    db().exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,运费) VALUES('XS9','1899-12-30',0)"));
    db().exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,运费) VALUES('XS2','2026-01-01',0)"));
    const Upgrade::Result r = Upgrade::run(db());
    // An assertion that stops the test, because the next line reads the first element and an empty
    // list has none.
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_EQ(r.warnings[0], QStringLiteral("注意，销售记录表有日期是小于1900年的日期记录，会导致数据出错。单号是：XS9，"
                                            "建议删除这个销售单重新录入。"));
    EXPECT_EQ(Upgrade::run(db()).warnings.size(), 1);  // every run says it again
}

TEST_F(SchemaTest, UpgradeFillsLineDatesFromTheirTimes) {
    // The first line has a time but no date and should get 2026-03-01 from it. The second already
    // has a date, 2026-03-05, that differs from its time of 2026-03-02; it must be kept, so the
    // fill may touch only empty dates.
    db().exec(QStringLiteral("INSERT INTO 盘点明细记录表(单号,时间) VALUES('PD1','2026-03-01 10:00:00')"));
    db().exec(QStringLiteral("INSERT INTO 拆装记录明细表(单号,时间,日期) VALUES('CZ1','2026-03-02 10:00:00','2026-03-05')"));
    Upgrade::run(db());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 日期 FROM 盘点明细记录表")).toString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 日期 FROM 拆装记录明细表")).toString(), QStringLiteral("2026-03-05"));
}

TEST_F(SchemaTest, UpgradeHelpersIgnoreWhatIsAlreadyThere) {
    // Asks for TEXT on a column that exists as REAL. The helper must leave it alone, as a change
    // of type would affect how the stored prices compare and add up.
    Upgrade::AddZiduan(db(), QStringLiteral("商品表"), QStringLiteral("进价"), QStringLiteral("TEXT"));
    EXPECT_EQ(declaredType(QStringLiteral("商品表"), QStringLiteral("进价")), QStringLiteral("REAL"));
    // The table does not exist. There is no check after the call because an exception from it
    // would already fail the test.
    Upgrade::AddZiduan(db(), QStringLiteral("没有这个表"), QStringLiteral("x"), QStringLiteral("TEXT"));

    db().exec(QStringLiteral("INSERT INTO 临时收支表(单号,收入总额) VALUES('SZ1',12.5)"));
    // Changes the name and then changes it back, with one row in the table, so the amount of 12.5
    // has to survive two moves.
    Upgrade::changeziduanname(db(), QStringLiteral("临时收支表"), QStringLiteral("收入总额"),
                              QStringLiteral("收入金额"), QStringLiteral("REAL"));
    Upgrade::changeziduanname(db(), QStringLiteral("临时收支表"), QStringLiteral("收入金额"),
                              QStringLiteral("收入总额"), QStringLiteral("REAL"));
    const QStringList cols = db().columns(QStringLiteral("临时收支表"));
    // A column that has been through the helper is expected at the end of the table. Code that
    // reads this table should therefore go by name, not by position.
    EXPECT_EQ(cols.last(), QStringLiteral("收入总额"));
    EXPECT_FALSE(cols.contains(QStringLiteral("收入金额")));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT 收入总额 FROM 临时收支表")).toDouble(), 12.5);
}

TEST_F(SchemaTest, UpgradeStepRunsOnlyWhenItsProbeFails) {
    // The second text in a step is its probe. The first step's probe succeeds, so its insert must
    // not run. The second step's probe names a column that does not exist, so its statements do
    // run.
    const QList<Upgrade::Step> steps = {
        {QStringLiteral("present"), QStringLiteral("SELECT 单号 FROM 销售记录表"),
         {QStringLiteral("INSERT INTO 日志表(操作) VALUES('a')")}, {}},
        {QStringLiteral("missing"), QStringLiteral("SELECT 没有 FROM 销售记录表"),
         {QStringLiteral("INSERT INTO 没有的表 VALUES(1)"), QStringLiteral("INSERT INTO 日志表(操作) VALUES('b')")}, {}},
    };
    Upgrade::runSteps(db(), steps);
    // Only "b" was logged. That shows the first step was skipped, and also that the failing insert
    // into 没有的表 did not stop the statement after it.
    EXPECT_EQ(db().column(QStringLiteral("SELECT 操作 FROM 日志表")), QVariantList{QStringLiteral("b")});
}

TEST_F(SchemaTest, IndexesForStockBalancesAndLookupsExist) {
    struct Case {
        const char* table;
        // The columns that must lead some index of the table, in this order; the index may go on
        // with others. A search can use an index through its leading columns, so a name further
        // back would not do.
        const char* firstColumns;
    };
    const Case cases[] = {
        {"销售记录明细表", "单号"},     {"销售记录明细表", "商品编号,颜色,尺码,条码,批次"},
        {"销售记录明细表", "发货仓库"}, {"采购明细记录表", "商品编号,颜色,尺码,条码,批次"},
        {"采购明细记录表", "仓库"},     {"盘点明细记录表", "商品编号,颜色,尺码,条码,批次"},
        {"调拨明细表", "来源仓库"},     {"调拨明细表", "目标仓库"},
        {"拆装记录明细表", "商品编号,颜色,尺码,条码,批次"}, {"颜色尺码表", "商品编号,颜色,尺码,条码,批次"},
        {"颜色尺码表", "条码"},         {"商品表", "商品编号"},
        {"销售记录表", "单号"},         {"销售记录表", "客户编号"},
        {"采购明细表", "商号"},         {"客户余额明细账", "单位编号"},
        {"供应商余额明细账", "单位编号"}, {"积分明细账", "客户编号"},
        {"员工资料表", "姓名"},         {"缺省值设定表", "类别"},
        {"属性设置表", "类别"},
    };
    for (const Case& c : cases) {
        bool found = false;
        for (const QString& cols : indexColumns(QString::fromUtf8(c.table)))
            if ((cols + QLatin1Char(',')).startsWith(QString::fromUtf8(c.firstColumns) + QLatin1Char(','))) found = true;
        EXPECT_TRUE(found) << c.table << " (" << c.firstColumns << ") among "
                           << indexColumns(QString::fromUtf8(c.table)).join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(SchemaTest, UnorderedRegisterListsComeBackInTableOrder) {
    // The pick lists are filled "in table order" without an ORDER BY; no index may reorder them.
    for (const char* w : {"总店", "分店", "仓库A"}) {
        const QString v = QString::fromUtf8(w);
        db().exec(QStringLiteral("INSERT INTO 仓库表(仓库) VALUES(:v)"), {{"v", v}});
        db().exec(QStringLiteral("INSERT INTO 类别表(类别名) VALUES(:v)"), {{"v", v}});
        db().exec(QStringLiteral("INSERT INTO 现金银行表(帐号名称) VALUES(:v)"), {{"v", v}});
        // The filter here is on 类别, which has an index. Rows with the same 类别 must still come in
        // the order entered; an index that also held 下拉值 as its second column would return them
        // sorted by value.
        db().exec(QStringLiteral("INSERT INTO 属性设置表(类别,下拉值) VALUES('单位',:v)"), {{"v", v}});
    }
    // Sorted by character code these would be 仓库A, 分店, 总店, the exact reverse of the order entered.
    // If an index on the name column were added, SQLite could answer the query from the index
    // alone and the list would turn round.
    const QVariantList expected{QStringLiteral("总店"), QStringLiteral("分店"), QStringLiteral("仓库A")};
    EXPECT_EQ(db().column(QStringLiteral("SELECT 仓库 FROM 仓库表")), expected);
    EXPECT_EQ(db().column(QStringLiteral("SELECT 类别名 FROM 类别表")), expected);
    EXPECT_EQ(db().column(QStringLiteral("SELECT 帐号名称 FROM 现金银行表")), expected);
    EXPECT_EQ(db().column(QStringLiteral("SELECT 下拉值 FROM 属性设置表 WHERE 类别='单位'")), expected);
}

// Codes are compared without regard to case, and one product's lines are still an index search in
// every line table.
TEST_F(SchemaTest, OneProductsLinesAreFoundThroughAnIndex) {
    for (const char* table : {"颜色尺码表", "采购明细记录表", "销售记录明细表", "盘点明细记录表", "调拨明细表", "拆装记录明细表"}) {
        // In SQLite an index serves an equality only if its collation matches that of the
        // comparison. The index on 商品编号 must therefore ignore case as this query does; otherwise
        // the whole table would be read for one product.
        const QStringList plan = QueryPlan::of(
            db(), QStringLiteral("SELECT count(*) FROM %1 WHERE 商品编号=:p COLLATE NOCASE").arg(QString::fromUtf8(table)),
            {{"p", QStringLiteral("001")}});
        EXPECT_TRUE(QueryPlan::usesIndex(plan, true)) << table << ": " << plan.join('\n').toStdString();
    }
}

}  // namespace

// Result windows tell yes/no and autonumber columns by name: a name must mean one kind everywhere.
TEST(SchemaNames, FlagAndAutonumberNamesMeanOneKindInEveryTable) {
    // Walks the schema's own description instead of a database, which is why this is a plain TEST
    // without the fixture.
    for (const Schema::Table& t : Schema::tables())
        for (const Schema::Column& c : t.columns) {
            const QString type = QString::fromUtf8(c.type);
            const QString name = QString::fromUtf8(c.name);
            // The whole type text is compared, so a column with a flag's name and some other
            // default, or of type REAL, fails below.
            const bool flag = type == "INTEGER DEFAULT 0" || type == "INTEGER";
            const bool key = type.contains("PRIMARY KEY");
            // The rule runs one way: a flag's name requires a flag's type, but an integer column
            // need not be a flag. 售后提醒 is INTEGER and is still expected to be false below.
            if (Schema::isFlagColumn(name)) {
                EXPECT_TRUE(flag) << t.name << "." << c.name << " " << c.type;
            }
            // Likewise, a name taken for an autonumber must be the primary key in each table that
            // uses it; a table with an ordinary column called 编号 would fail here.
            if (Schema::isAutoNumberColumn(name)) {
                EXPECT_TRUE(key) << t.name << "." << c.name << " " << c.type;
            }
        }
    EXPECT_TRUE(Schema::isFlagColumn("有效"));
    EXPECT_TRUE(Schema::isFlagColumn("可登录"));
    EXPECT_FALSE(Schema::isFlagColumn("数量"));
    // These names hold counts, levels or references, so a window that took them for flags would
    // show yes or no in place of the number.
    for (const char* counted : {"售后提醒", "提前提醒", "收费次数", "商品ID", "级别"}) EXPECT_FALSE(Schema::isFlagColumn(counted)) << counted;
    EXPECT_TRUE(Schema::isAutoNumberColumn("ID"));
    EXPECT_TRUE(Schema::isAutoNumberColumn("编号"));
}
