#pragma once
// A fresh program folder with a new database (whole schema, default settings, the first user),
// the scripted Msg seam and a fixed clock.
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "common/db.h"
#include "scriptedmsg.h"

class ProgramFolder {
public:
    ProgramFolder();   // points appDir() at a new temporary folder with data/
    ~ProgramFolder();  // restores appDir() and the real clock
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const;  // path()/relative
    void write(const QString& relative, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};

class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const Db& db() const { return Db::main(); }
    // Opens a second connection on the same file, as another program would.
    std::unique_ptr<Db> secondConnection(const QString& name = QStringLiteral("second")) const;

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ScriptedMsg> msg;
};
