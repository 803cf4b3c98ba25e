#include "backoffice/core/startup.h"

#include <QFileInfo>

#include "common/datafile.h"
#include "common/db.h"
#include "common/dbini.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"

namespace Startup {

bool begin(SingleInstance& instance) {
    if (!instance.acquire()) {
        if (instance.failure() == SingleInstance::Failure::Running)
            Msg::info(QStringLiteral("软件已经运行。"), QStringLiteral("提示!"));
        else
            Msg::error(DataFile::message(DataFile::Problem::ReadOnlyFolder, dataDir()));
        return false;
    }
    // Only a new installation (no data/db.ini yet) gets a new database; where the file of an
    // existing one has gone missing or is not the shop's, nothing takes its place.
    const bool newInstallation = !QFileInfo::exists(DbIni::path());
    DbIni::ensure();
    return DataFile::openAtStart(Db::main(), DataFile::path(), newInstallation);
}

}  // namespace Startup
