/*
 * Fills the pick lists held in MainState, either from a column query or through ListValues by
 * category name. Both routes replace a list's items and make the first one its text, or leave the
 * text empty when nothing came back. The loaders share nothing but the MainState handed to them;
 * the salesman loader also reads CurrentUser from it, so that has to be set first.
 */
#include "backoffice/core/picklists.h"

#include "common/listvalues.h"
#include "common/db.h"

namespace {
// The values arrive as an argument, so the query has already succeeded when the list is cleared; a
// DbError leaves the old list in place.
void fill(PickList& list, const QVariantList& values) {
    list.items.clear();
    for (const QVariant& v : values) list.items << v.toString();
    list.text = list.items.isEmpty() ? QString() : list.items.first();
}

void attributeList(const Db& db, PickList& list, const char* category) {
    list.items = ListValues::texts(db, QString::fromUtf8(category));
    list.text = list.items.isEmpty() ? QString() : list.items.first();
}
}  // namespace

void LoadWarehouseCombo(const Db& db, MainState& s) {
    fill(s.warehouses, db.column(QStringLiteral("select 仓库 from 仓库表 order by 编号")));
}

void LoadAccountCombo(const Db& db, MainState& s) {
    fill(s.accounts, db.column(QStringLiteral("select 帐号名称 from 现金银行表 order by 编号")));
}

void LoadSalesmanCombo(const Db& db, MainState& s) {
    fill(s.salesmen, db.column(QStringLiteral("select 姓名 from 员工资料表 order by 部门 desc ")));
    // CurrentUser replaces the first name that fill chose, whether or not it is in the list.
    s.salesmen.text = s.CurrentUser;
}

void LoadCategoryTree(const Db& db, MainState& s) {
    // Cleared before the queries run, unlike the flat lists, so a DbError leaves the tree empty or
    // partly filled.
    s.categoryTree.clear();
    const QVariantList roots =
        db.column(QStringLiteral("select 类别名 from 类别表 where 级别<>1 order by 类别名 COLLATE PINYIN"));
    // Two levels are built, with one query per root: 12 roots take 13 queries. Children are
    // matched by their parent's name.
    for (const QVariant& r : roots) {
        CategoryNode node{r.toString(), {}};
        for (const QVariant& c : db.column(QStringLiteral("select 类别名 from 类别表 where 级别=1 and 母类别名=:str1 "
                                                          "order by 类别名 COLLATE PINYIN"),
                                           {{QStringLiteral(":str1"), node.name}}))
            node.children << c.toString();
        s.categoryTree << node;
    }
}

void LoadList_pinming(const Db& db, MainState& s, const QString& category) {
    if (s.opt.OptAllProductNames)
        fill(s.productNames, db.column(QStringLiteral("select 品名 from 品名表 order by 品名 COLLATE PINYIN")));
    else
        fill(s.productNames, db.column(QStringLiteral("select 品名 from 品名表 where 类别名=:c order by 品名 COLLATE PINYIN"),
                                       {{QStringLiteral("c"), category}}));
}

void LoadList_guige(const Db& db, MainState& s) { attributeList(db, s.specs, "规格"); }
void LoadList_danwei(const Db& db, MainState& s) { attributeList(db, s.units, "单位"); }
void LoadList_pinpai(const Db& db, MainState& s) { attributeList(db, s.brands, "品牌"); }

void LoadList_other(const Db& db, MainState& s) {
    attributeList(db, s.remarks, "备注");
    attributeList(db, s.purchaseNotes, "进货单附加说明");
    attributeList(db, s.purchaseSummaries, "进货单摘要");
    attributeList(db, s.salesNotes, "销售单附加说明");
    attributeList(db, s.salesSummaries, "销售单摘要");
}
