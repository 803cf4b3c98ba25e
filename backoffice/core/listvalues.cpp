/*
 * Maps a list category, compared by its exact name, to the one loader that refreshes the main
 * window's copy; the five note and summary categories share a loader, and a category matched by no
 * branch reloads nothing.
 */
#include "backoffice/core/listvalues.h"

#include "backoffice/core/picklists.h"

namespace ListValues {

void reloadCachedLists(const Db& db, MainState& s, const QString& category) {
    if (category == QStringLiteral("仓库")) LoadWarehouseCombo(db, s);
    else if (category == QStringLiteral("单位")) LoadList_danwei(db, s);
    else if (category == QStringLiteral("品牌")) LoadList_pinpai(db, s);
    else if (category == QStringLiteral("规格")) LoadList_guige(db, s);
    else if (category == QStringLiteral("进货单附加说明") || category == QStringLiteral("备注") ||
             category == QStringLiteral("进货单摘要") || category == QStringLiteral("销售单附加说明") ||
             category == QStringLiteral("销售单摘要"))
        LoadList_other(db, s);
}

}  // namespace ListValues
