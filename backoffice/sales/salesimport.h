#pragma once
// The sales order's bulk line moves, as data: the pairs of a scanner's text file (code, a TAB or
// a full-width comma "，", quantity) and the purchase lines "转进货单" hands to the purchase order.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace SalesImport {

struct Pair {
    int lineNo = 0;    // in the file, from 1
    QString code;      // trimmed
    QString quantity;  // trimmed, read whole; empty: none given (the line keeps 1)
};
// Blank lines are skipped; a line without the separator is a code alone.
QList<Pair> parse(const QStringList& fileLines, QChar separator);

// The purchase line of each sales line: the cost becomes the purchase price, the remarks are
// left empty, gybianhao "0".
QVariantList purchaseLines(const QList<QVariantMap>& salesLines);

}  // namespace SalesImport
