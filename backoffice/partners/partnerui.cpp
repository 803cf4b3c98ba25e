/*
 * Gives the partner windows their shared helpers: pick lists, database error wording, and opening
 * windows with a fallback message.
 */
#include "backoffice/partners/partnerui.h"

#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "common/listvalues.h"
#include "common/db.h"
#include "platform/msg.h"

namespace PartnerUi {

QStringList pickList(const QString& category) {
    QStringList items;
    try {
        items = ListValues::texts(Db::main(), category);
    } catch (const DbError&) {
    }
    return items;
}

// The line break keeps the engine's text on a line of its own.
QString dbErrorText(const DbError& e) {
    return QStringLiteral("数据库操作失败，本次修改没有保存。\n") + e.message();
}

QString notAvailableText() { return QStringLiteral("该功能在本程序中还不能使用。"); }

bool openOrSayMissing(const QString& windowClass, const QVariantMap& args) {
    if (WindowRegistry::open(windowClass, args)) return true;
    Msg::info(notAvailableText());
    return false;
}

// Visibility is read before ShowQuery runs; a window that was already visible gets FormShow called
// directly.
void showResult(const QString& title, const QString& sql, const QVariantMap& params) {
    TShowSQLTable& w = ShowSQLTable();
    const bool wasOpen = w.isVisible();
    w.ShowQuery(title, sql, params);
    if (wasOpen) w.FormShow();
}

}  // namespace PartnerUi
