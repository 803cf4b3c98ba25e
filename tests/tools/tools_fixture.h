#pragma once
// A program folder with shop databases made as files, as the two tools find them; no connection of
// the test stays open on them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/db.h"
#include "common/costhistory.h"
#include "common/dbini.h"
#include "common/schema.h"
#include "fixture.h"
#include "testserver.h"
#include "common/stock.h"
#include "shop.h"
#include "platform/appdir.h"
#include "platform/gbk.h"
#include "tools/dbfiles.h"

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_ON_SERVER("the tools' work on the data file itself; the server installation is tested apart");
        folder = std::make_unique<ProgramFolder>();
        msg = std::make_unique<ScriptedMsg>();
        DbIni::ensure();
        DbFiles::setTiming({200, 300});
    }
    void TearDown() override {
        DbFiles::setTiming({});
        msg.reset();
        folder.reset();
    }

    QString data(const QString& name) const { return dataDir() + QLatin1Char('/') + name; }

    // A shop database whose settings row 恢复测试 names it.
    static void makeDatabase(const QString& path, const QString& label) {
        {
            Db db(QStringLiteral("make"));
            QString error;
            ASSERT_TRUE(db.open(path, &error)) << error.toStdString();
            Schema::ensure(db);
            db.exec(QStringLiteral("insert into 缺省值设定表(类别,默认值) values('恢复测试',:v)"), {{"v", label}});
            db.close();
        }
        ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
    }
    // The label of the database in the file, or "" when it does not open as one.
    static QString label(const QString& path) {
        if (!QFileInfo::exists(path)) return {};
        Db db(QStringLiteral("peek"));
        if (!db.open(path)) return {};
        QString v;
        try {
            v = db.scalar(QStringLiteral("select 默认值 from 缺省值设定表 where 类别='恢复测试'")).toString();
        } catch (const DbError&) {
        }
        db.close();
        return v;
    }
    // A purchase of 5 whose kept stock figure says 99.
    static void plantKeptDifference(const QString& path) {
        Db db(QStringLiteral("plant"));
        ASSERT_TRUE(db.open(path));
        Shop::stockProduct(db, QStringLiteral("P1"));
        Shop::purchase(db, QStringLiteral("P1"), 5, QStringLiteral("A"));
        Stock::foldPending(db);
        db.exec(QStringLiteral("UPDATE 当前库存表 SET 进货数量=99"));
        db.close();
    }
    // The difference plantKeptDifference made is mended in the file at path, and logged under
    // the tool's name.
    static void expectKeptMended(const QString& path, const QString& tool) {
        Db db(QStringLiteral("after"));
        ASSERT_TRUE(db.open(path));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT 进货数量 FROM 当前库存表")).toDouble(), 5);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT 操作员 FROM 日志表 WHERE 操作 LIKE '库存核对%'")).toString(), tool);
        EXPECT_EQ(Stock::checkKept(db, QStringLiteral("x")).differences, 0);
        db.close();
    }
    // A file from before the purchase cost history: a purchase of Q9 (5 at 2.4 on 2026-03-01), and
    // neither the history's table nor its triggers.
    static void dropCostHistory(const QString& path) {
        Db db(QStringLiteral("older"));
        ASSERT_TRUE(db.open(path));
        Shop::purchase(db, QStringLiteral("Q9"), 5, QStringLiteral("A"), 2.4);
        for (const QVariant& n : db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE '均价_%'")))
            db.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(n.toString()));
        db.exec(QStringLiteral("DROP TABLE 进价日累计表"));
        db.close();
    }
    // The history stands in the file at path and counts that purchase.
    static void expectCostHistory(const QString& path) {
        Db db(QStringLiteral("after"));
        ASSERT_TRUE(db.open(path));
        EXPECT_TRUE(CostHistory::keptInPlace(db));
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT ") +
                                   CostHistory::unitCostSql(QStringLiteral("'q9'"), QStringLiteral("'红'"), QStringLiteral("'L'"),
                                                            QStringLiteral("'690'"), QStringLiteral("''"), QStringLiteral("'2026-03-01'")))
                             .toDouble(),
                         2.4);
        db.close();
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Names and contents of the files of a folder.
    static QMap<QString, QByteArray> snapshot(const QString& dir) {
        QMap<QString, QByteArray> m;
        for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            m.insert(fi.fileName(), bytes(fi.absoluteFilePath()));
        return m;
    }
    void writeBackupFolderSetting(const QString& folderText) const {
        QStringList lines;
        for (int i = 0; i < 62; ++i) lines << (i % 2 ? QString() : QStringLiteral("[项%1]").arg(i));
        lines[52] = QStringLiteral("[数据库备份路径]");
        lines[53] = folderText;
        ASSERT_TRUE(Gbk::writeLines(data(QStringLiteral("data.ini")), lines));
    }

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ScriptedMsg> msg;
};

// Another process with the database open, as the cash desk of another folder or a technician's
// tool would have it: a child that opens the file, reads it and waits until told to end.
class OtherProcess {
public:
    explicit OtherProcess(const QString& dbFile) {
        int ready[2], stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0) return;
        const QByteArray name = QFile::encodeName(dbFile);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            sqlite3* h = nullptr;
            char ok = 'n';
            if (sqlite3_open_v2(name.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
                ok = 'y';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(stop[0], &c, 1);
            sqlite3_close(h);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        char ok = 'n';
        if (::read(ready[0], &ok, 1) == 1) open_ = ok == 'y';
        ::close(ready[0]);
    }
    ~OtherProcess() {
        if (stop_ >= 0) ::close(stop_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool isOpen() const { return open_; }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    bool open_ = false;
};
