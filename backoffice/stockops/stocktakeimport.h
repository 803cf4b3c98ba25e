#pragma once
// A stock-taking terminal's file, read before the sheet is touched: one line per scan, the code, a
// TAB, and the counted quantity (the whole text after the TAB). A quantity that is given but is no
// number, or more than 盘点数 holds, refuses the whole file with a message naming its line, so a
// sheet never takes a count the terminal did not make.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace StockTakeImport {

struct Entry {
    int lineNo = 0;                 // in the file, from 1
    QString code;                   // as the file has it; the code entry trims it
    std::optional<double> counted;  // none: no quantity after the TAB
};

struct File {
    QList<Entry> entries;  // lines without a TAB or without a code add nothing and are left out
    QString refusal;       // not empty: nothing of the file is imported
};

File read(const QStringList& lines);

}  // namespace StockTakeImport
