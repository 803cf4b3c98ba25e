#pragma once
// The header boxes of a document window: caption and box pairs laid out row by row, a fixed number
// of pairs a row, each caption in the column before its box. A pair may bring its own caption label
// (one the window changes later).
#include <QList>
#include <QString>
#include <initializer_list>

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

// The text a header box holds: a line edit's, a list's current text, a label's; empty otherwise.
QString text(const QWidget* box);

// A document header's text field and the box that holds it.
template <class Header>
struct TextBox {
    QString Header::*field;
    const QWidget* box;
};
// Each field from its box.
template <class Header>
void readTexts(Header& h, std::initializer_list<TextBox<Header>> boxes) {
    for (const TextBox<Header>& b : boxes) h.*b.field = text(b.box);
}

}  // namespace FormGrid
