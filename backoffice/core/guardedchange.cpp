/*
 * Runs a change and turns a DbError into a message and false; other exceptions pass on to the
 * caller.
 */
#include "backoffice/core/guardedchange.h"

#include "common/db.h"
#include "platform/msg.h"

bool guardedChange(const QString& failure, const std::function<void()>& change) {
    try {
        change();
    } catch (const DbError& e) {
        Msg::error(failure + QStringLiteral("\n") + e.message());
        return false;
    }
    return true;
}
