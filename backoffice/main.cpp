#include <QApplication>
#include <QDir>
#include <QLabel>

#include "common/db.h"
#include "common/dbini.h"
#include "common/schema.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Storvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("进销存系统"));

    SingleInstance instance(QStringLiteral("Storvane"));
    if (!instance.acquire()) {
        Msg::info(QStringLiteral("软件已经运行。"), QStringLiteral("提示!"));
        return 0;
    }
    DbIni::ensure();
    QString error;
    if (!Db::main().open(dataDir() + QStringLiteral("/data.mdb"), &error)) {
        Msg::warn(error);
        return 1;
    }
    Schema::ensure(Db::main());

    QLabel w(QStringLiteral("进销存系统"));
    w.setWindowTitle(QStringLiteral("进销存系统"));
    w.resize(400, 200);
    QObject::connect(&instance, &SingleInstance::closeRequested, &w, &QWidget::close);
    w.show();
    return app.exec();
}
