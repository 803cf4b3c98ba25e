/*
 * Takes the instance lock first and opens the database only once it is held, so a second copy ends
 * without reaching startDatabase().
 */
#include "backoffice/core/startup.h"

#include <QFileInfo>

#include "backoffice/core/login.h"
#include "common/datafile.h"
#include "common/db.h"
#include "common/dbini.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"

namespace Startup {

bool begin(SingleInstance& instance) {
    if (!instance.acquire()) {
        // Any failure other than Running is reported as a read-only data folder.
        if (instance.failure() == SingleInstance::Failure::Running)
            Msg::info(QStringLiteral("软件已经运行。"), QStringLiteral("提示!"));
        else
            Msg::error(DataFile::message(DataFile::Problem::ReadOnlyFolder, dataDir()));
        return false;
    }
    return startDatabase();
}

}  // namespace Startup
