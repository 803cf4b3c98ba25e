/*
 * Keeps the list of warehouses and every place where a warehouse is named. Other tables refer to a
 * warehouse by its name, not by an id, so renaming it or moving its stock means updating many
 * table and column pairs, which the lists at the top supply. Changes run in one transaction that
 * begins before the checks; a refused request returns without a commit.
 */
#include "backoffice/catalogue/warehouse.h"

#include <QDir>

#include "common/backup.h"
#include "common/db.h"
#include "platform/gbk.h"

namespace Warehouse {
namespace {
using Col = std::pair<QString, QString>;
Col col(const char* t, const char* c) { return {QString::fromUtf8(t), QString::fromUtf8(c)}; }

// Lines that count in a warehouse's stock.
const QList<Col>& lineColumns() {
    // Only document lines are listed, since holdings adds up the opening stock separately.
    // Transfers appear twice because a line names two warehouses.
    static const QList<Col> c{col("采购明细记录表", "仓库"), col("销售记录明细表", "发货仓库"),
                              col("盘点明细记录表", "仓库"), col("拆装记录明细表", "仓库"),
                              col("调拨明细表", "来源仓库"), col("调拨明细表", "目标仓库")};
    return c;
}
}  // namespace

const QList<Col>& nameColumns() {
    // rename rewrites exactly these columns; one left out would keep the old name and lose its
    // link to the warehouse. The staff department is among them, so a department spelled like the
    // warehouse changes with it.
    static const QList<Col> c{
        col("仓库表", "仓库"),           col("采购明细表", "仓库"),       col("采购明细记录表", "仓库"),
        col("拆装记录表", "仓库"),       col("拆装记录明细表", "仓库"),   col("调拨表", "目标仓库"),
        col("调拨表", "来源仓库"),       col("调拨明细表", "目标仓库"),   col("调拨明细表", "来源仓库"),
        col("供应商余额明细账", "仓库"), col("积分兑换明细表", "仓库"),   col("积分明细账", "仓库"),
        col("客户余额明细账", "仓库"),   col("临时收支表", "仓库"),       col("盘点记录表", "盘点仓库"),
        col("盘点明细记录表", "仓库"),   col("销售记录表", "仓库"),       col("销售记录明细表", "发货仓库"),
        col("颜色尺码表", "期初仓库"),   col("员工资料表", "部门")};
    return c;
}

const QList<Col>& stockColumns() {
    static const QList<Col> c{col("采购明细记录表", "仓库"), col("销售记录明细表", "发货仓库"),
                              col("盘点明细记录表", "仓库"), col("拆装记录明细表", "仓库"),
                              col("调拨明细表", "来源仓库"), col("调拨明细表", "目标仓库"),
                              col("颜色尺码表", "期初仓库"),
                              // The headers follow their lines, so a document still names where its goods are.
                              col("采购明细表", "仓库"),     col("销售记录表", "仓库"),
                              col("盘点记录表", "盘点仓库"), col("拆装记录表", "仓库"),
                              col("调拨表", "来源仓库"),     col("调拨表", "目标仓库")};
    return c;
}

AddResult add(const Db& db, const QString& name, const QString& code, const QString& defaultWarehouse,
              int* copiedRows) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return AddResult::NameEmpty;
    // The limit is in GBK bytes, where a Chinese character takes two: two such characters or four
    // Latin letters fit. Spaces at the ends count, as trimming comes afterwards.
    if (Gbk::byteLength(code) > 4) return AddResult::CodeTooLong;
    const QString c = code.trimmed();
    Db::Transaction tx(db);
    if (db.exists(QStringLiteral("SELECT 1 FROM 仓库表 WHERE 仓库 = :n"), {{QStringLiteral(":n"), n}}))
        return AddResult::NameTaken;
    if (db.exists(QStringLiteral("SELECT 1 FROM 仓库表 WHERE 仓库编码 = :c"), {{QStringLiteral(":c"), c}}))
        return AddResult::CodeTaken;
    db.insert(QStringLiteral("INSERT INTO 仓库表(仓库, 仓库编码) VALUES(:n, :c)"),
              {{QStringLiteral(":n"), n}, {QStringLiteral(":c"), c}});
    // The new warehouse gets the default one's opening rows with their costs but quantity 0: rows
    // holding 40 and 7 there become two rows of 0 here, so no stock appears from nothing.
    const int copied = db.update(QStringLiteral("INSERT INTO 颜色尺码表(商品编号, 颜色, 尺码, 条码, 批次, 期初进价, 期初数量, 期初仓库) "
                                                "SELECT 商品编号, 颜色, 尺码, 条码, 批次, 期初进价, 0, :n FROM 颜色尺码表 "
                                                "WHERE 期初仓库 = :d ORDER BY 编号"),
                                 {{QStringLiteral(":n"), n}, {QStringLiteral(":d"), defaultWarehouse}});
    tx.commit();
    // Set only after the commit; on any refusal the caller's variable keeps its value.
    if (copiedRows) *copiedRows = copied;
    return AddResult::Added;
}

RenameResult rename(const Db& db, const QString& oldName, const QString& newName) {
    if (newName.trimmed().isEmpty()) return RenameResult::NameEmpty;
    // Must precede the name check below, which would otherwise find the warehouse itself and
    // report its name as taken.
    if (newName == oldName) return RenameResult::Same;
    Db::Transaction tx(db);
    if (!db.exists(QStringLiteral("SELECT 1 FROM 仓库表 WHERE 仓库 = :o"), {{QStringLiteral(":o"), oldName}}))
        return RenameResult::NotFound;
    // Two warehouses of one name would merge their stock and documents for good.
    if (db.exists(QStringLiteral("SELECT 1 FROM 仓库表 WHERE 仓库 = :n"), {{QStringLiteral(":n"), newName}}))
        return RenameResult::NameTaken;
    for (const auto& [table, column] : nameColumns())
        db.update(QStringLiteral("UPDATE %1 SET %2 = :n WHERE %2 = :o").arg(table, column),
                  {{QStringLiteral(":n"), newName}, {QStringLiteral(":o"), oldName}});
    tx.commit();
    return RenameResult::Renamed;
}

Holdings holdings(const Db& db, const QString& name) {
    Holdings h;
    // Absolute values keep opposite openings from cancelling: 5 and -5 give 10, not 0. Without any
    // rows sum is NULL, which coalesce turns into 0.
    h.openingStock = db.scalar(QStringLiteral("SELECT coalesce(sum(abs(期初数量)), 0) FROM 颜色尺码表 WHERE 期初仓库 = :n"),
                               {{QStringLiteral(":n"), name}})
                         .toDouble();
    // Lines count whatever their 有效 flag says, so a line marked as not valid is also a holding.
    for (const auto& [table, column] : lineColumns())
        h.documentLines += db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = :n").arg(table, column),
                                     {{QStringLiteral(":n"), name}})
                               .toInt();
    return h;
}

RemoveResult remove(const Db& db, const QString& name) {
    Db::Transaction tx(db);
    if (!db.exists(QStringLiteral("SELECT 1 FROM 仓库表 WHERE 仓库 = :n"), {{QStringLiteral(":n"), name}}))
        return RemoveResult::NotFound;
    // Checked inside the transaction and before the deletes, because the second delete drops the
    // warehouse's opening rows, such as the zero ones add copied in.
    if (!holdings(db, name).empty()) return RemoveResult::HoldsStock;
    db.update(QStringLiteral("DELETE FROM 仓库表 WHERE 仓库 = :n"), {{QStringLiteral(":n"), name}});
    db.update(QStringLiteral("DELETE FROM 颜色尺码表 WHERE 期初仓库 = :n"), {{QStringLiteral(":n"), name}});
    tx.commit();
    return RemoveResult::Removed;
}

QList<Entry> list(const Db& db) {
    QList<Entry> out;
    for (const Row& r : db.rows(QStringLiteral("SELECT 仓库, 仓库编码 FROM 仓库表 ORDER BY 编号")))
        out.append({r.value(QStringLiteral("仓库")).toString(), r.value(QStringLiteral("仓库编码")).toString()});
    return out;
}

int moveAllStock(const Db& db, const QString& target) {
    Db::Transaction tx(db);
    int n = 0;
    // NULL needs its own test, as <> is never true for it. Rows already at the target are neither
    // written nor counted, while a transfer line with both ends changed counts twice. Afterwards
    // its two ends are the same warehouse, so its quantities cancel out there.
    for (const auto& [table, column] : stockColumns())
        n += db.update(QStringLiteral("UPDATE %1 SET %2 = :t WHERE %2 IS NULL OR %2 <> :t").arg(table, column),
                       {{QStringLiteral(":t"), target}});
    tx.commit();
    return n;
}

bool autoBackup(const Db& db, const QString& folder, QString* error) {
    // mkpath also succeeds when the folder already exists, so only a real failure ends here.
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("无法创建备份文件夹：") + folder;
        return false;
    }
    // The file name is fixed, so each automatic backup in a folder aims at the same file.
    return Backup::verifiedCopy(db, QDir(folder).filePath(QStringLiteral("自动备份.mdb")), error);
}

}  // namespace Warehouse
