/*
 * Shows the tables of one floor as a grid of coloured cells and turns clicks on them into a table
 * choice or a change of state. FlatButton18Click opens the board on floor 1, and drawFloor reads
 * the file and the database afresh each time it draws. Each item holds plain text, from which the
 * table number is taken, and rich text, which the delegate paints. Left double clicks come by
 * signal, right clicks through the event filter on the grid's viewport. After a table is taken or
 * freed the board hides, so the next opening shows the new state.
 */
#include "cashdesk/tableboard.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include "cashdesk/mainform.h"
#include "cashdesk/tables.h"
#include "common/db.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"

namespace Cash {
namespace {

// Keeps the rich text beside the item's plain text: the delegate paints from this role, while
// selectedTable reads the plain text.
constexpr int kHtmlRole = Qt::UserRole + 1;
const QColor kFree(0x00, 0xFF, 0xFF);      // aqua
const QColor kTaken(0xA6, 0xCA, 0xF0);     // sky blue

// Cells are rich text: the time of a table taken too long is red.
class HtmlCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the whole cell without the base class, so background and selection have to be drawn
    // here. Save and restore keep the pen, shift and clip from reaching the next cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QVariant bg = index.data(Qt::BackgroundRole);
        if (bg.isValid()) painter->fillRect(option.rect, bg.value<QBrush>());
        // The selection is only an outline inside the cell's edge, so the colour for free or taken
        // stays visible.
        if (option.state & QStyle::State_Selected) {
            QPen pen(option.palette.highlight().color(), 2);
            painter->setPen(pen);
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
        QTextDocument doc;
        doc.setDefaultFont(option.font);
        doc.setHtml(index.data(kHtmlRole).toString());
        doc.setTextWidth(option.rect.width());
        // The document draws from its own origin, so the painter is moved to the cell first. The
        // clip is then given in the moved coordinates and cuts off text that is too tall.
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        doc.documentLayout()->draw(painter, {});
        painter->restore();
    }
};

}  // namespace

TablePanel::TablePanel(Tform1& main, QWidget* parent) : QFrame(parent), main_(main) {
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* v = new QVBoxLayout(this);
    AdvStringGrid1 = new QTableWidget(Tables::kRows, Tables::kColumns);
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->horizontalHeader()->setDefaultSectionSize(80);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(55);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not own its delegate; passing the grid as parent gets it deleted with the grid.
    AdvStringGrid1->setItemDelegate(new HtmlCellDelegate(AdvStringGrid1));
    const int frame = 2 * AdvStringGrid1->frameWidth();
    // 5 columns of 80 and 8 rows of 55 make 400 by 440 plus the frame. The scroll bars are off, so
    // the section sizes above and this size must change together.
    AdvStringGrid1->setFixedSize(Tables::kColumns * 80 + frame, Tables::kRows * 55 + frame);
    // Mouse presses arrive at the viewport and not at the table widget itself, so the filter has
    // to sit there.
    AdvStringGrid1->viewport()->installEventFilter(this);
    v->addWidget(AdvStringGrid1);

    auto* buttons = new QHBoxLayout;
    FlatButton2 = new QPushButton(QStringLiteral("一楼"));
    RzBitBtn1 = new QPushButton(QStringLiteral("二楼"));
    RzBitBtn2 = new QPushButton(QStringLiteral("三楼"));
    // The tool tips are data too: drawFromHint passes them to drawFloor as the floor. Any longer
    // text here would match no line and draw an empty board.
    FlatButton2->setToolTip(QStringLiteral("1"));
    RzBitBtn1->setToolTip(QStringLiteral("2"));
    RzBitBtn2->setToolTip(QStringLiteral("3"));
    RzBitBtn4 = new QPushButton(QStringLiteral("一键清场"));
    SpeedButton9 = new QPushButton(QStringLiteral("关闭"));
    for (QPushButton* b : {FlatButton2, RzBitBtn1, RzBitBtn2, RzBitBtn4, SpeedButton9}) buttons->addWidget(b);
    v->addLayout(buttons);

    connect(FlatButton2, &QPushButton::clicked, this, &TablePanel::FlatButton2Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TablePanel::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TablePanel::RzBitBtn2Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TablePanel::RzBitBtn4Click);
    connect(SpeedButton9, &QPushButton::clicked, this, &TablePanel::SpeedButton9Click);
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, &TablePanel::AdvStringGrid1DblClick);
    adjustSize();
    hide();
}

bool TablePanel::drawFloor(const QString& floor) {
    // Without this, a floor with fewer tables would keep cells of the floor drawn before.
    AdvStringGrid1->clearContents();
    bool found = false;
    // Read whole at every drawing: the file may have been changed meanwhile.
    const QStringList lines = Tables::floorLines(Tables::readFile(&found), floor);
    if (!found) {
        Msg::error(QStringLiteral("没有找到桌号文件 data/zhuohao.ini，不能显示桌台。"));
        return false;
    }
    // Taken once, so that all tables are judged late against the same moment.
    const QDateTime now = Clock::now();
    try {
        for (int i = 0; i < lines.size(); ++i) {
            const Tables::Cell c = Tables::cell(Db::main(), lines.at(i), now);
            auto* item = new QTableWidgetItem(c.text());
            item->setData(kHtmlRole, c.html());
            item->setBackground(c.occupied ? kTaken : kFree);
            // Fills row by row: entry 7 goes to row 1, column 2. floorLines stops at 40 entries,
            // so the row stays below 8. The grid takes ownership of the item.
            AdvStringGrid1->setItem(i / Tables::kColumns, i % Tables::kColumns, item);
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取桌台状态出错。\n") + e.message());
        return false;
    }
    return true;
}

void TablePanel::drawFromHint(const QPushButton* button) { drawFloor(button->toolTip()); }
void TablePanel::FlatButton2Click() { drawFromHint(FlatButton2); }
void TablePanel::RzBitBtn1Click() { drawFromHint(RzBitBtn1); }
void TablePanel::RzBitBtn2Click() { drawFromHint(RzBitBtn2); }

QString TablePanel::selectedTable() const {
    // A cell without a table has no item at all, since drawFloor makes items only for lines of the
    // file.
    const QTableWidgetItem* item = AdvStringGrid1->currentItem();
    if (!item || item->text().isEmpty()) return {};
    return Tables::number(item->text());
}

void TablePanel::AdvStringGrid1DblClick() {
    const QString table = selectedTable();
    if (table.isEmpty()) return;
    // Free and taken tables are accepted alike, so one table can come to carry several open sales.
    main_.FlatComboBox1->setEditText(table);
    hide();
    main_.RzButtonEdit2->setFocus();
}

void TablePanel::AdvStringGrid1MouseDown() {
    const QString table = selectedTable();
    if (table.isEmpty()) return;
    if (Msg::ask(QStringLiteral("确定把桌号：【") + table + QStringLiteral("】改为离开空闲状态吗？"), Msg::kTitle,
                 Msg::Buttons::YesNo, Msg::Icon::Question) != Msg::Answer::Yes)
        return;
    try {
        Tables::freeTable(Db::main(), table);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("桌台状态修改失败。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作成功。"));
    // The board is showing at this point, so this call hides it.
    FlatButton18Click(main_);
}

void TablePanel::RzBitBtn4Click() {
    if (Msg::ask(QStringLiteral("确定把全部桌号都改为离开空闲状态吗？"), Msg::kTitle, Msg::Buttons::YesNo,
                 Msg::Icon::Question) != Msg::Answer::Yes)
        return;
    try {
        Tables::freeAll(Db::main(), main_.state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("桌台状态修改失败。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作成功。"));
    hide();
}

void TablePanel::SpeedButton9Click() {
    lower();
    hide();
    main_.RzButtonEdit2->setFocus();
}

bool TablePanel::eventFilter(QObject* o, QEvent* e) {
    if (o == AdvStringGrid1->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            // The table under the mouse is the one freed, not whichever was selected before.
            const QModelIndex at = AdvStringGrid1->indexAt(m->position().toPoint());
            // The current cell must be set before the call below, which works on the current cell
            // and not on the mouse position.
            if (at.isValid()) AdvStringGrid1->setCurrentCell(at.row(), at.column());
            AdvStringGrid1MouseDown();
            // The press ends here and the grid does not handle it as well.
            return true;
        }
    }
    return QFrame::eventFilter(o, e);
}

void FlatButton18Click(Tform1& main) {
    TablePanel* board = main.Panel12;
    if (!board) return;
    if (!board->isHidden()) {
        board->hide();
        return;
    }
    // Drawn before it is shown: if reading fails, the board stays hidden behind the message.
    if (!board->drawFloor(QStringLiteral("1"))) return;
    // Puts the board over the top left corner of DBGridEh1. mapTo needs the board's parent to be
    // an ancestor of that grid.
    if (QWidget* parent = board->parentWidget()) board->move(main.DBGridEh1->mapTo(parent, QPoint(0, 0)));
    board->show();
    board->raise();
}

void installTableBoard(Tform1& main) {
    main.Panel12 = new TablePanel(main, main.centralWidget());
    // With the panel as context the connection ends when the panel is deleted.
    QObject::connect(main.FlatButton18, &QPushButton::clicked, main.Panel12, [&main] { FlatButton18Click(main); });
}

}  // namespace Cash
