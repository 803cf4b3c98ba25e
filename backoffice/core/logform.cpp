/*
 * Shows rows of the operation log in a read-only grid, found either by a date range or by a search
 * text. Both queries empty the model first, run against the main database and hand their result to
 * one shared routine that fills the four columns; a database error ends in a message box. Preview
 * and export work on the grid itself, so they follow whatever the last query left there. Opening
 * the window adds an entry to the log too.
 */
#include "backoffice/core/logform.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/oplog.h"
#include "common/utils.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"

namespace {
// A QPointer turns null by itself when its window is destroyed, so no stale pointer stays here.
QPointer<TLogForm> g_log;
}
TLogForm& LogForm() { return onceWindow(g_log); }

TLogForm::TLogForm() {
    setWindowTitle(QStringLiteral("操作日志"));
    StartDate = new QDateEdit(this);
    EndDate = new QDateEdit(this);
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    // The boxes start at 31 days back and one day ahead: on 20 May they show 19 April and 21 May.
    StartDate->setDate(Clock::today().addDays(-31));
    EndDate->setDate(Clock::today().addDays(1));
    DateQueryButton = new QPushButton(QStringLiteral("查询"), this);
    SearchEdit = new QLineEdit(this);
    TextQueryButton = new QPushButton(QStringLiteral("查询"), this);
    PreviewButton = new QPushButton(QStringLiteral("预览"), this);
    ExportButton = new QPushButton(QStringLiteral("导出"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("开始时间"), this));
    bar->addWidget(StartDate);
    bar->addWidget(new QLabel(QStringLiteral("结束时间"), this));
    bar->addWidget(EndDate);
    bar->addWidget(DateQueryButton);
    bar->addSpacing(20);
    bar->addWidget(new QLabel(QStringLiteral("查询："), this));
    bar->addWidget(SearchEdit);
    bar->addWidget(TextQueryButton);
    bar->addStretch();
    bar->addWidget(PreviewButton);
    bar->addWidget(ExportButton);

    // The titles stand in the order in which fill() appends its items; a change of one needs the
    // same change in the other.
    Model = new QStandardItemModel(0, 4, this);
    Model->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("操作员"), QStringLiteral("操作"), QStringLiteral("时间")});
    Grid = new DataGrid(this);
    Grid->setModel(Model);
    Grid->setReadOnly(true);
    Grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->view()->horizontalHeader()->setStretchLastSection(true);
    Grid->setSortable(0, false);  // the last three columns sort by a click on their title

    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(Grid, 1);
    WindowFit::fit(this, 800, 500);

    connect(DateQueryButton, &QPushButton::clicked, this, &TLogForm::QueryByDate);
    connect(TextQueryButton, &QPushButton::clicked, this, &TLogForm::QueryByText);
    connect(SearchEdit, &QLineEdit::returnPressed, this, &TLogForm::QueryByText);
    connect(PreviewButton, &QPushButton::clicked, this, &TLogForm::Preview);
    connect(ExportButton, &QPushButton::clicked, this, &TLogForm::Export);
}

void TLogForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Never larger than the screen it opens on.
    if (const QScreen* sc = screen()) {
        const QRect avail = sc->availableGeometry();
        if (width() > avail.width() || height() > avail.height())
            resize(qMin(width(), avail.width()), qMin(height(), avail.height()));
        // Runs after the resize, with the frame and its title bar counted in: a window that hangs
        // over an edge of the free area goes to that area's top left corner.
        if (!avail.contains(frameGeometry())) move(avail.topLeft());
    }
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // only a show made by the program is logged.
    if (!e->spontaneous()) Form1().AddLog(QStringLiteral("查看系统日志"));
}

// Reads the query forward to its end, so the caller's result is used up afterwards.
void TLogForm::fill(QSqlQuery& q) {
    Model->removeRows(0, Model->rowCount());
    while (q.next()) {
        QList<QStandardItem*> row;
        auto* id = new QStandardItem;
        // Stored as a number, while the other three columns hold text; a null 编号 would show as 0.
        id->setData(q.value(QStringLiteral("编号")).toLongLong(), Qt::DisplayRole);
        row << id;
        for (const char* col : {"操作员", "操作", "时间"}) row << new QStandardItem(q.value(QString::fromUtf8(col)).toString());
        Model->appendRow(row);
    }
    // Columns as wide as their text; the action column takes what is left.
    Grid->view()->resizeColumnsToContents();
}

void TLogForm::QueryByDate() {
    // Emptied before the query, so that after an error the former rows cannot pass for the answer
    // to the new dates.
    Model->removeRows(0, Model->rowCount());
    try {
        QSqlQuery q = LogRowsBetween(Db::main(), Clock::dateText(StartDate->date()), Clock::dateText(EndDate->date()));
        fill(q);
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
}

void TLogForm::QueryByText() {
    Model->removeRows(0, Model->rowCount());
    try {
        // The search text goes on just as typed, untrimmed and also when empty.
        QSqlQuery q = likesearch(Db::main(), QStringLiteral("日志表"), SearchEdit->text(), QStringLiteral("操作员"),
                                 QStringLiteral("操作"), QStringLiteral("编号"));
        fill(q);
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
}

void TLogForm::Preview() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("用 户 操 作 日 志");
    Grid->printPreview(o);
}

void TLogForm::Export() { ExportGrid(*Grid, QStringLiteral("操作日志")); }
