// The technician's tool that moves a shop from its data file to the PostgreSQL server:
//   mdb2server [data file]
// copies the data file (data/data.mdb beside the program when none is named) into the empty server
// database that data/db.ini names, whole and verified, or not at all. Every program of the
// installation must be closed meanwhile.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "tools/servercopy.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mdb2server"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2 || (args.size() == 2 && args.at(1).startsWith(QLatin1Char('-')))) {
        std::fputs(QStringLiteral("用法：mdb2server [数据文件]\n把数据文件（默认是 data/data.mdb）复制到 data/db.ini 指定的"
                                  "PostgreSQL 服务器上的空数据库里，复制后逐表核对行数和数值合计。\n")
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        return 2;
    }
    const ServerCopy::Outcome o = ServerCopy::copy(args.size() == 2 ? args.at(1) : QString());
    std::fputs((o.text + QLatin1Char('\n')).toLocal8Bit().constData(), o.result == ServerCopy::Result::Done ? stdout : stderr);
    return o.result == ServerCopy::Result::Done ? 0 : 1;
}
