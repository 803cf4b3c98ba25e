#pragma once
// The restaurant table board of the checkout window (Panel12): the tables of one floor with their
// state; a double click takes a table into the sale, a right click frees it, "一键清场" frees all.
#include <QFrame>

class QPushButton;
class QTableWidget;

namespace Cash {
class Tform1;

class TablePanel : public QFrame {
    Q_OBJECT
public:
    TablePanel(Tform1& main, QWidget* parent);

    // Draws the tables of a floor ("1"-"3"); false when the file or the database could not be read
    // (the message has been shown).
    bool drawFloor(const QString& floor);
    void FlatButton2Click();  // 一楼
    void RzBitBtn1Click();    // 二楼
    void RzBitBtn2Click();    // 三楼
    void RzBitBtn4Click();    // 一键清场
    void AdvStringGrid1DblClick();
    // Right mouse button on the grid: frees the selected cell's table.
    void AdvStringGrid1MouseDown();
    void SpeedButton9Click();  // 关闭
    // The table number of the selected cell; empty when the cell is empty.
    QString selectedTable() const;

    QTableWidget* AdvStringGrid1;
    QPushButton *FlatButton2, *RzBitBtn1, *RzBitBtn2, *RzBitBtn4, *SpeedButton9;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void drawFromHint(const QPushButton* button);
    Tform1& main_;
};

// "↑": shows the board with floor 1 when it is hidden, hides it when it is shown.
void FlatButton18Click(Tform1& main);
// Puts the board on the checkout window and connects "↑" to it.
void installTableBoard(Tform1& main);

}  // namespace Cash
