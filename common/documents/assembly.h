#pragma once
// Assembly and disassembly documents (拆装单) without the windows: checks, the save into a reserved
// number, the re-save, deleting, the last bill of materials of a product, the list and report
// statements and the print values. Every action that writes is one transaction.
//
// Header 拆装记录表 and lines 拆装记录明细表 are joined by 单号 (prefix "CZ"). A reserved number is a
// header row whose 拆装数量 is NULL. The lines have no validity flag: the stock union takes "拆开" lines
// out of their 仓库 and puts "生成" lines in. A document has one target row (拆装目标 set: the product
// in the document's direction) and component rows in the opposite direction.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class Db;
using Params = QVariantMap;

namespace Assembly {

inline const QString kTable = QStringLiteral("拆装记录表");
inline const QString kLines = QStringLiteral("拆装记录明细表");
inline const QString kMarker = QStringLiteral("拆装数量");
inline const QString kTemplates = QStringLiteral("拆装单格式");
inline const QString kDefaultTemplate = QStringLiteral("拆装单.fr3");
inline const QString kApart = QStringLiteral("拆开");
inline const QString kMade = QStringLiteral("生成");

// The product, or a component line.
struct Item {
    QString code, category, remark, name, unit, spec, brand, mnemonic, barcode, colour, size, batch, auxUnit;
    QVariant stock;      // 库存数 as shown when chosen
    QVariant price;      // 单价
    QVariant auxFactor;  // 单位系数
    QVariant cost;       // 进价 (components)
    double quantity = 0; // 数量 (components)
};

struct Doc {
    QString number, date, warehouse, note;
    bool apart = true;   // 拆开 (disassembly) or 生成 (assembly)
    Item product;
    QString count;       // the count box's text
    QList<Item> lines;
};

enum class Check { Ok, NoWarehouse, NoCount, NoCode, NoName };
QString text(Check c, bool apart);
// In the order of the document's direction.
Check check(const Doc& d);
// "确认执行【拆开】可乐 2箱 吗？" / "确认执行【组装】生成 礼盒 10个 吗？,列表的库存商品总共会减少：30个"
// (the assembly's figure: the sum of the listed component quantities, what the save takes out).
QString question(const Doc& d);

bool stillReserved(const Db& db, const QString& number);
enum class SaveResult { Saved, NumberTaken };
// Fills the reserved header, writes the target row and the component rows. NumberTaken (nothing
// written) when the reservation is gone. Throws DbError (nothing written).
SaveResult save(const Db& db, const Doc& d, const QString& user, const QString& time);
// Header, lines deleted and written again, then the log row "修改拆装单，单号：…". Throws DbError.
void resave(const Db& db, const Doc& d, const QString& user, const QString& time);
// Header and lines, with the log row "删除拆装记录，编号：<编号>". Throws DbError.
void remove(const Db& db, const QString& number, qint64 id, const QString& user);

// The component rows of the newest document whose product is `code`, in stored order (code, variant
// and quantity filled).
QList<Item> lastBillOfMaterials(const Db& db, const QString& code);
// A stored document; lines newest first.
Doc load(const Db& db, const QString& number);

struct Filters {
    QDate from, to;
    QString warehouse, kind;  // exact
    QString note, user;       // contained
};
struct Statement {
    QString sql;
    Params params;
};
Statement listQuery(const Filters& f);
QString lineReportHead();
QString lineReportTail();
// Taken out (拆开) and put in (生成) apart, per warehouse and product.
QString summaryHead();
QString summaryTail();

struct PrintContext {
    QString operatorName, companyName, companyUrl, companyPhone;
    bool entry = true;  // the entry window also answers 仓库
};
QVariant printValue(const QString& name, const Doc& d, const PrintContext& c);

}  // namespace Assembly
