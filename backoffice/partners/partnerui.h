#pragma once
// Small pieces the partner windows share.
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DbError;

namespace PartnerUi {
// 属性设置表.下拉值 of one category, in table order; empty when the list cannot be read.
QStringList pickList(const QString& category);
// A refused statement in the shop's words; the engine's text follows for the technician.
QString dbErrorText(const DbError& e);
// What staff read when a command's window is not part of this program yet.
QString notAvailableText();
// Opens a window of another area by its class name, or says it is not available.
bool openOrSayMissing(const QString& windowClass, const QVariantMap& args);
// The shared result window with a new title and statement; one already open runs it again.
void showResult(const QString& title, const QString& sql, const QVariantMap& params = {});
}  // namespace PartnerUi
