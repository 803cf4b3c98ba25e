#pragma once
// The figures of the main window's summary panel: valid sales orders this month, last month, today
// and yesterday, this month's income and expense vouchers, and the low-stock pairs. Counted on
// every call; nothing is stored.
#include <QDate>
#include <QString>
#include <optional>

class Db;

struct SummaryCounts {
    // In the order they are counted; a failing step leaves it and the later ones empty.
    std::optional<int> thisMonth, lastMonth, today, yesterday, vouchers, lowStock;
};

// Counts the six figures for the day given. On a database error the counting stops there and
// *error (when given) gets the engine's text.
SummaryCounts RefreshSummary(const Db& db, const QDate& today, QString* error = nullptr);
