#pragma once
// A program folder for the updater: old program files, data/ with the version file, a key pair
// made for the run (the updater trusts its public half), packages made with the maker's tool and
// served by a local update server.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "fixture.h"
#include "httpserver.h"
#include "updater/package.h"

namespace UpdaterTest {

// Content of a program file: each program and each version its own bytes.
inline QByteArray programBytes(const QString& name, const QByteArray& version, int size = 30000) {
    const QByteArray seed = name.toUtf8() + "-" + version + ";";
    QByteArray b;
    while (b.size() < size) b += seed;
    b.truncate(size);
    return b;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Every file under data/ with its bytes (lock files of running programs aside).
inline QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> m;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!fi.fileName().endsWith(QStringLiteral(".lock"))) m[fi.fileName()] = readFile(fi.absoluteFilePath());
    return m;
}

// Runs the maker's packing tool on a dist folder holding the given files, as release `version`.
inline bool pack(const QMap<QString, QByteArray>& files, const QByteArray& privatePem, const QString& out,
                 const QMap<QString, QByteArray>& extras = {}, const QString& version = QStringLiteral("7")) {
    QTemporaryDir work;
    const QString dist = work.filePath(QStringLiteral("dist"));
    for (auto it = files.begin(); it != files.end(); ++it) writeFile(dist + "/" + it.key(), it.value());
    QStringList args{dist, work.filePath(QStringLiteral("key.pem")), out, version};
    writeFile(args[1], privatePem);
    for (auto it = extras.begin(); it != extras.end(); ++it) {
        writeFile(work.filePath(QStringLiteral("extra/") + it.key()), it.value());
        args << work.filePath(QStringLiteral("extra/") + it.key());
    }
    QProcess tool;
    tool.start(QStringLiteral(RENWOLD_PACK), args);
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A temporary program folder with the old programs of version 6, the key trusted for the run.
class UpdaterFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<ProgramFolder>();
        msg = std::make_unique<ScriptedMsg>();
        key = Package::generateKeyPair();
        ASSERT_EQ(key.publicRaw.size(), 32);
        Package::setTestTrustedKey(key.publicRaw);
        for (const QString& p : Package::programFiles()) writeFile(folder->file(p), programBytes(p, "6"));
        writeFile(folder->file("data/otherset.ini"), "2026-03-10\r\n2026-02-01\r\n6\r\n");
        writeFile(folder->file("data/data.mdb"), "the shop's database");
        QDir().mkpath(folder->file("update"));
    }
    void TearDown() override {
        Package::setTestTrustedKey({});
        msg.reset();
        folder.reset();
    }

    // The new programs of version 7 (all five unless names are given).
    QMap<QString, QByteArray> release(const QStringList& names = Package::programFiles(), int size = 30000) const {
        QMap<QString, QByteArray> m;
        for (const QString& n : names) m[n] = programBytes(n, "7", size);
        return m;
    }
    // A package in update/ as the download leaves it.
    void downloaded(const QMap<QString, QByteArray>& files, const QMap<QString, QByteArray>& extras = {},
                    const QString& version = QStringLiteral("7")) {
        ASSERT_TRUE(pack(files, key.privatePem, folder->file("update/update.pkg"), extras, version));
    }

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ScriptedMsg> msg;
    Package::KeyPair key;
};

}  // namespace UpdaterTest
