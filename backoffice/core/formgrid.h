#pragma once
// The header boxes of a document window: caption and box pairs laid out row by row, a fixed number
// of pairs a row, each caption in the column before its box. A pair may bring its own caption label
// (one the window changes later).
#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace FormGrid {

struct Pair {
    Pair(const char* caption, QWidget* box) : text(QString::fromUtf8(caption)), box(box) {}
    Pair(QLabel* label, QWidget* box) : label(label), box(box) {}
    QString text;
    QLabel* label = nullptr;
    QWidget* box;
};
// Puts the pairs into `grid` from its first row, `perRow` pairs a row; returns the next free row.
int put(QGridLayout& grid, QWidget* parent, int perRow, const QList<Pair>& pairs);

}  // namespace FormGrid
