#include "tools/compaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/costhistory.h"
#include "common/datafile.h"
#include "common/db.h"
#include "common/dbini.h"
#include "platform/appdir.h"
#include "tools/dbfiles.h"

namespace Compaction {

QString source() { return DataFile::path(); }
QString tempFile() { return dataDir() + QStringLiteral("/temp.mdb"); }

namespace {
void removeTemp() {
    QFile::remove(tempFile());
    DbFiles::removeSideFiles(tempFile());
}

Outcome failed(const QString& detail) {
    removeTemp();
    Outcome o;
    o.result = Result::Failed;
    o.detail = detail;
    return o;
}

// Compacted copy of the source into the temp file. Throws DbError.
void vacuumInto(const QString& target) {
    Db db(QStringLiteral("squallet-source"));
    QString error;
    if (!db.openFile(source(), &error)) throw DbError(error, QStringLiteral("open"));
    try {
        db.exec(QStringLiteral("VACUUM INTO :target"), {{QStringLiteral("target"), target}});
    } catch (...) {
        db.close();
        throw;
    }
    db.close();
}

// The copy must be whole before it replaces anything; its kept stock figures are checked on the way.
Stock::CheckResult checkCopy(const QString& copy) {
    Db db(QStringLiteral("squallet-copy"));
    QString error;
    if (!db.openFile(copy, &error)) throw DbError(error, QStringLiteral("open"));
    Stock::CheckResult r;
    try {
        const QVariantList found = db.column(QStringLiteral("PRAGMA integrity_check"));
        if (found.size() != 1 || found.first().toString() != QLatin1String("ok")) {
            QStringList lines;
            for (const QVariant& v : found) lines << v.toString();
            throw DbError::ownWords(QStringLiteral("压缩后的数据库检查不通过：") + lines.join(QStringLiteral("；")),
                                    QStringLiteral("integrity_check"));
        }
        r = Stock::checkKept(db, kLogUser);
        // The purchase cost history in place (made and filled where an older file lacks it).
        CostHistory::ensureKept(db);
    } catch (...) {
        db.close();
        throw;
    }
    db.close();
    return r;
}
}  // namespace

QString serverMessage() {
    return QStringLiteral("本软件的数据库在%1上，不是数据文件 data/data.mdb，压缩工具不能也不需要压缩它："
                          "数据库服务器会自己回收删除和修改留下的空间。没有改动任何文件。")
        .arg(DbIni::server().shown());
}

Outcome compact() {
    Outcome o;
    if (DbIni::usesServer()) {
        o.result = Result::OnServer;
        o.detail = serverMessage();
        return o;
    }
    o.running = DbFiles::stillRunning();
    if (!o.running.isEmpty()) {
        o.result = Result::InUse;
        return o;
    }
    // A copy left by an earlier run is no part of the database.
    removeTemp();
    if (QFileInfo::exists(tempFile())) return failed(QStringLiteral("不能删除上次留下的 %1").arg(QDir::toNativeSeparators(tempFile())));
    QString detail;
    const DataFile::Problem p = DataFile::inspect(source(), &detail);
    if (p != DataFile::Problem::None) {
        QString text = DataFile::message(p, source());
        if (!detail.isEmpty()) text += QLatin1Char('\n') + DbError::technicalLabel() + detail;
        return failed(text);
    }
    try {
        vacuumInto(tempFile());
        o.check = checkCopy(tempFile());
    } catch (const DbError& e) {
        return failed(e.message());
    }
    // Replaced only while nothing has it open: a program's log would be read into the new file.
    const auto notReplaced = [&o](const QString& why) {
        o.result = Result::NotReplaced;
        o.detail = why;
        return o;
    };
    const QStringList running = DbFiles::stillRunning();
    if (!running.isEmpty() || DbFiles::openElsewhere(source()))
        return notReplaced(QStringLiteral("数据库正在使用中"));
    if (!DbFiles::removeSideFiles(source())) return notReplaced(QStringLiteral("不能删除数据库的日志文件"));
    QString why;
    if (!DbFiles::renameOver(tempFile(), source(), &why)) return notReplaced(why);
    o.result = Result::Done;
    return o;
}

}  // namespace Compaction
