#pragma once
// Taking over the data file of the older generation of the system (转接到Velmar数据库). That file
// kept stock in 库存表 with an opening ledger, suppliers in 供应商表, balances and points as
// columns of 客户表 and returns in tables of their own. The conversion works on a new file: the
// old tables are read into it as they are (an Access file through mdbtools, an SQLite file by a
// copy), converted there in one transaction, brought up to the current layout, and only then put
// in place as data/data.mdb. The old file is kept, unchanged, under another name beside it.
//
// What the converted file holds that other windows rely on:
// - the old stock as one stock-taking document '2001' of 2001-01-01, kind '期初调整', so that the
//   stock of every product in every warehouse equals its old 库存表 quantity;
// - returns not tied to a sale as sales headers numbered "T" + their number (headers only);
// - suppliers with a valid purchase as partners of type '供应商' numbered "G" + their code; every
//   purchase carries the "G" prefix on 商号;
// - what customers and suppliers had paid as ledger rows '期初' of 2010-01-02, paid '现金';
// - the old points and balances as 客户表.期初积分 and 期初余额.
#include <QString>
#include <functional>

#include "common/oldlayout.h"

class Db;

namespace Migration {

struct Context {
    QString currentUser;       // empty at the login: nobody is logged in yet
    QString userDepartment;    // found by the conversion when empty
    QString retailPriceCaption;  // price type of converted suppliers; empty: the file's own caption
    QString now;               // "yyyy-MM-dd HH:mm:ss" of the opening stock-taking
};

struct Answers {
    bool deleteBefore2013 = false;  // sales and purchases dated before 2013-01-01 go
};

// "操作进度：" texts for the status bar.
using Progress = std::function<void(const QString& text)>;

// Converts the old tables in db (a new file the caller owns) to the current layout, in one
// transaction: all of it or nothing. ctx.userDepartment is filled as the conversion finds it.
// Returns the upgrade's warnings. Throws DbError.
QStringList convert(const Db& db, const Answers& answers, Context& ctx, const Progress& progress = {});

// The questions of the command, in order, with the caption "提示" (Yes/No).
QString firstConfirmation();
QString secondConfirmation();
QString before2013Question();
QString loginQuestion();   // the login's question on a file of the old layout
QString doneMessage();
// What the command says on a shop whose database is on a server (it converts nothing there).
QString onServerMessage(const QString& serverShown);

enum class Outcome {
    Declined,  // the user said No: nothing changed
    Done,      // the new file is in place; the program ends
    Failed,    // told the user; the old file is in place, unchanged
};

// The whole command from the login: the two confirmations and the question on old records, the
// import into a new file beside `dataFile`, the conversion and the upgrade, the swap. Questions and
// messages go through Msg. On a shop whose database is on a server it says so and changes nothing
// (Declined). `keptAs` gets the name the old file is kept under. An Access file is
// read through `runner` (empty: mdbtools' commands).
Outcome run(const QString& dataFile, const Progress& progress = {}, QString* keptAs = nullptr,
            const OldLayout::Runner& runner = {});

}  // namespace Migration
