/*
 * Shows the result of a statement, or of a callback that supplies rows, in a reusable read-only
 * grid window. ShowQuery and ShowRows only store the request and show the window; the resulting
 * show event runs FormShow, which loads the rows and sets up the columns. The ResultWindow
 * functions trace result columns back to their table columns, because that origin decides whether
 * a number column is summed. The origins must be read from the query before its rows are loaded,
 * and are turned into names afterwards.
 */
#include "backoffice/core/showsqltable.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QPointer>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/dialect.h"
#include "common/schema.h"
#include "platform/windowlife.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"

namespace {
// A QPointer turns null when the window is deleted, so it never dangles, and destroyShowSQLTable
// then deletes a null pointer, which does nothing.
QPointer<TShowSQLTable> g_window;

// Takes QMetaType ids. Text that looks like a number and booleans do not count.
bool isNumber(int t) {
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Float ||
           t == QMetaType::Short || t == QMetaType::UInt || t == QMetaType::ULongLong;
}
}  // namespace

namespace ResultWindow {

// Reads the driver's native handle, so the query must still hold its result. SQLite gives the
// column names directly; PostgreSQL gives only number pairs, which resolve must look up. The list
// of names has one entry per result column in either case, empty where no origin is known, so
// indexes match the grid's columns.
Origins originsOf(const QSqlQuery& query) {
    Origins out;
    const int n = query.record().count();
    sqlite3_stmt* st = nullptr;
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    // Qt names the server's result type by its struct ("pg_result*").
    if (h.isValid() && (qstrcmp(h.typeName(), "pg_result*") == 0 || qstrcmp(h.typeName(), "PGresult*") == 0)) {
        // On the server each result column names its table and column by number.
        const PGresult* result = *static_cast<PGresult* const*>(h.constData());
        // A set driver is the mark by which resolve knows that a lookup is needed.
        out.driver = query.driver();
        for (int i = 0; i < n; ++i) {
            out.names << QString();
            // An expression has no origin: for SELECT 单价, 数量*2 the first column gets its table and
            // column numbers, the second gets (0,0).
            const bool known = result && i < PQnfields(result);
            out.server.append({known ? qint64(PQftable(result, i)) : 0, known ? PQftablecol(result, i) : 0});
        }
        return out;
    }
    // The handle holds a pointer to the statement, hence the double indirection. With any other
    // driver st stays null and all names come out empty.
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) st = *static_cast<sqlite3_stmt* const*>(h.constData());
    for (int i = 0; i < n; ++i) {
        // SQLite returns null for an expression, and has this call only when built with
        // SQLITE_ENABLE_COLUMN_METADATA. The name is copied into a QString at once because the
        // pointer belongs to the statement.
        const void* name = st && i < sqlite3_column_count(st) ? sqlite3_column_origin_name16(st, i) : nullptr;
        out.names << (name ? QString::fromUtf16(static_cast<const char16_t*>(name)) : QString());
    }
    return out;
}

// Turns server number pairs into column names with one query for all of them. Names already known
// are returned unchanged. If the lookup fails the names stay empty, and summedColumns then judges
// those columns by their values.
QStringList resolve(const Origins& origins) {
    QStringList out = origins.names;
    if (!origins.driver) return out;
    // Table 16402 with column 3 becomes "(16402,3)"; pairs of zeros, from expressions, are left
    // out.
    QStringList pairs;
    for (const auto& [table, column] : origins.server)
        if (table > 0 && column > 0) pairs << QStringLiteral("(%1,%2)").arg(table).arg(column);
    // A result made only of expressions ends here, as an empty VALUES list would be a syntax
    // error.
    if (pairs.isEmpty()) return out;
    // Numbers only, and they come from the server, never from what was typed.
    QSqlQuery names(origins.driver->createResult());
    names.setForwardOnly(true);
    if (!names.exec(QStringLiteral("SELECT attrelid::bigint, attnum::int, attname::text FROM pg_attribute "
                                   "WHERE (attrelid::bigint, attnum::int) IN (VALUES %1)")
                        .arg(pairs.join(QLatin1Char(',')))))
        return out;
    QHash<QPair<qint64, int>, QString> found;
    // The catalogue keeps an unquoted name in lower case; the layout spells it as the statements do.
    while (names.next())
        found.insert({names.value(0).toLongLong(), names.value(1).toInt()},
                     Dialect::spelling(QString(), names.value(2).toString()));
    // Goes by position, so a table column selected twice gets its name both times, and a pair that
    // was not found gives an empty name.
    for (int i = 0; i < origins.server.size() && i < out.size(); ++i) out[i] = found.value(origins.server[i]);
    return out;
}

QStringList originColumns(const QSqlQuery& query) { return resolve(originsOf(query)); }

// Returns one flag per column of rows. origins may be shorter or empty, as it is for rows from a
// callback: a missing entry counts as an expression.
QList<bool> summedColumns(const MemTable& rows, const QStringList& origins) {
    QList<bool> out;
    for (int c = 0; c < rows.fieldCount(); ++c) {
        const QString origin = origins.value(c);
        bool sum = false;
        if (!origin.isEmpty()) {
            // A table's column: its declared type; yes/no and autonumber columns hold numbers too, but
            // a sum of them means nothing, whatever the statement calls them.
            sum = isNumber(rows.field(c).type) && !Schema::isFlagColumn(origin) && !Schema::isAutoNumberColumn(origin);
        } else {
            // An expression has no declared type: its values decide. An empty text passed on from a
            // number column (ifnull(金额,0) over a stored '') is no value, as the column's own sum
            // takes it.
            bool any = false;
            // Starts from true and stops at the first value that is no number. The values 3, null,
            // '' and 4.5 give a sum; 3 and 'x' do not. A column with nothing but nulls and blanks
            // leaves any false and gets none.
            sum = true;
            for (int r = 0; r < rows.count() && sum; ++r) {
                const QVariant v = rows.value(r, c);
                if (v.isNull()) continue;
                if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) continue;
                any = true;
                sum = isNumber(v.typeId());
            }
            sum = sum && any;
        }
        out << sum;
    }
    return out;
}

}  // namespace ResultWindow

TShowSQLTable& ShowSQLTable() { return onceWindow(g_window); }

void destroyShowSQLTable() { delete g_window.data(); }

TShowSQLTable::TShowSQLTable() {
    setWindowTitle(QStringLiteral("查询结果"));
    WindowFit::fit(this, 800, 500);
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    RzPanel1 = new QLabel(top);
    QFont f = RzPanel1->font();
    f.setPointSize(14);
    f.setBold(true);
    RzPanel1->setFont(f);
    FlatButton1 = new QPushButton(QStringLiteral("打印预览"), top);
    FlatButton89 = new QPushButton(QStringLiteral("导出EXCEL"), top);
    FlatButton2 = new QPushButton(QStringLiteral("关  闭"), top);
    topLayout->addWidget(RzPanel1, 1);
    topLayout->addWidget(FlatButton1);
    topLayout->addWidget(FlatButton89);
    topLayout->addWidget(FlatButton2);

    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setModel(ADOQuery1);

    StatusBar1 = new QStatusBar(this);
    StatusPanel0 = new QLabel(QStringLiteral("记录数"), StatusBar1);
    StatusPanel1 = new QLabel(QStringLiteral("提示：本窗口支持最大化。"), StatusBar1);
    StatusPanel2 = new QLabel(QStringLiteral("可点击列标题进行排序，按CTRL+F 可进行查询。"), StatusBar1);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1);
    StatusBar1->addWidget(StatusPanel2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(StatusBar1);

    connect(FlatButton1, &QPushButton::clicked, this, &TShowSQLTable::FlatButton1Click);
    connect(FlatButton89, &QPushButton::clicked, this, &TShowSQLTable::FlatButton89Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TShowSQLTable::FlatButton2Click);
    // Both signals lead to the same slot, which only rewrites the record count.
    connect(DBGridEh1, &DataGrid::rowsChanged, this, &TShowSQLTable::DataSource1DataChange);
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, &TShowSQLTable::DataSource1DataChange);

    // Esc closes the window wherever the focus is.
    installEventFilter(this);
    // Key events go to the focused widget, so each child needs the filter. The loop must stay
    // after the creation of the widgets, as it reaches only those that exist by now.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Runs nothing itself. The request has to be stored before showRestored, because showing the
// window is what starts FormShow. An average column of 0 means none.
void TShowSQLTable::ShowQuery(const QString& title, const QString& sql, const Params& params, int avgColumn1,
                              int avgColumn2) {
    RzPanel1->setText(title);
    SQLText = sql;
    SQLParams = params;
    // An empty callback makes FormShow take the statement; one left from an earlier ShowRows would
    // win over it.
    rows_ = nullptr;
    AvgColumn1 = avgColumn1;
    AvgColumn2 = avgColumn2;
    WindowFit::showRestored(this);
}

// The callback is kept and called while the window is being shown, and again at a later showing
// without a new request. Whatever it captures must live that long.
void TShowSQLTable::ShowRows(const QString& title, std::function<Rows()> rows) {
    RzPanel1->setText(title);
    SQLText.clear();
    SQLParams.clear();
    rows_ = std::move(rows);
    AvgColumn1 = 0;
    AvgColumn2 = 0;
    WindowFit::showRestored(this);
}

void TShowSQLTable::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window, and must not run the statement again.
    if (!e->spontaneous()) FormShow();
}

void TShowSQLTable::FormShow() {
    // 1. Run the statement; a rejected one is shown and lists no rows.
    QStringList origins;
    try {
        if (rows_) {
            // The callback runs inside the try, so a DbError from it is handled like a rejected
            // statement.
            const Rows r = rows_();
            ADOQuery1->loadRows(r.columns, r.rows);
        } else {
            QSqlQuery q = Db::main().exec(SQLText, SQLParams);
            // Taken before loadQuery reads the rows, while the result handle is untouched. resolve
            // waits until after it, since it may run a statement of its own on the same
            // connection.
            const ResultWindow::Origins found = ResultWindow::originsOf(q);
            ADOQuery1->loadQuery(q);
            origins = ResultWindow::resolve(found);
        }
    } catch (const DbError& err) {
        // Empties the table so that rows of the previous request do not stand under the new title.
        ADOQuery1->reset();
        Msg::error(err.message());
    }
    DBGridEh1->resetColumns();
    const int columns = DBGridEh1->columnCount();

    // 2. Fitted columns in a normal window, unless there are too many to fit.
    DBGridEh1->setAutoFit(false);
    // Twelve columns still get a normal window with fitted widths; thirteen get a maximized one
    // and keep the fixed width of 62.
    if (columns > 12) {
        setWindowState(Qt::WindowMaximized);
    } else {
        // Needed because the window is reused and may still be maximized from a wider result.
        setWindowState(Qt::WindowNoState);
    }

    // 3. Widths, configured captions, hidden variant columns, sums under numbers.
    const MainState& s = Form1().state();
    const QList<QPair<QString, QString>> captions = {
        {QStringLiteral("单价"), s.RetailPriceCaption}, {QStringLiteral("批发价"), s.WholesalePriceCaption},
        {QStringLiteral("会员价"), s.MemberPriceCaption}, {QStringLiteral("品名"), s.NameCaption},
        {QStringLiteral("规格"), s.SpecCaption},          {QStringLiteral("备注"), s.RemarkCaption},
        {QStringLiteral("颜色"), s.ColourCaption},        {QStringLiteral("尺码"), s.SizeCaption},
        {QStringLiteral("条码"), s.BarcodeCaption},       {QStringLiteral("批次"), s.BatchCaption},
    };
    DBGridEh1->setMinimumColumnWidth(45);
    const QList<bool> sums = ResultWindow::summedColumns(*ADOQuery1, origins);
    for (int c = 0; c < columns; ++c) {
        DBGridEh1->setColumnWidth(c, 62);
        QString caption = DBGridEh1->caption(c);
        // The server gives unquoted names back in lower case: show them as the statement wrote them.
        if (!rows_ && Db::main().isServer() && caption == caption.toLower()) caption = Dialect::spelling(SQLText, caption);
        // An empty setting leaves the column's own name in place.
        for (const auto& [word, configured] : captions)
            if (caption == word && !configured.isEmpty()) caption = configured;
        DBGridEh1->setCaption(c, caption);
        if (s.opt.OptHideColourSize && (caption == QStringLiteral("颜色") || caption == QStringLiteral("尺码")))
            DBGridEh1->setColumnVisible(c, false);
        if (s.opt.OptHideBatch && caption == QStringLiteral("批次")) DBGridEh1->setColumnVisible(c, false);
        // Reading by value gives false for a column without a flag, so it simply gets no sum.
        if (sums.value(c)) DBGridEh1->setFooter(c, DataGrid::Footer::Sum);
    }
    if (columns <= 12) DBGridEh1->setAutoFit(true);

    // 4. Column 0: the total's label, repeated values left out.
    if (columns > 0) {
        // Must follow the loop: the label replaces a sum that a number column in first place may
        // have received there.
        DBGridEh1->setFooter(0, DataGrid::Footer::Text, QStringLiteral("合计："));
        DBGridEh1->setHideDuplicates(0, true);
    }
    // 5. Averages on request; column 0 never.
    if (AvgColumn1 > 0) DBGridEh1->setFooter(AvgColumn1, DataGrid::Footer::Avg);
    // As with the first average, this replaces the sum set in the loop for that column.
    if (AvgColumn2 > 0) DBGridEh1->setFooter(AvgColumn2, DataGrid::Footer::Avg);
    // Called directly so that the count is right even if loading caused no signal, for example
    // after a failed statement.
    DataSource1DataChange();
    // 6.
    DBGridEh1->view()->setFocus();
}

void TShowSQLTable::FlatButton1Click() {
    DataGrid::PrintOptions o;
    o.title = RzPanel1->text();
    o.fitToWidth = true;
    DBGridEh1->printPreview(o);
}

void TShowSQLTable::FlatButton89Click() { ExportGrid(*DBGridEh1, RzPanel1->text()); }

void TShowSQLTable::FlatButton2Click() { close(); }

// Counts the rows of the table, so rows whose repeated first value is left blank are included.
void TShowSQLTable::DataSource1DataChange() {
    StatusPanel0->setText(QStringLiteral("记录总数：") + QString::number(ADOQuery1->count()));
}

void TShowSQLTable::closeEvent(QCloseEvent* e) {
    // Averages belong to one request. Clearing them keeps a later showing without a new request
    // from using them.
    AvgColumn1 = 0;
    AvgColumn2 = 0;
    DBGridEh1->setAutoFit(true);
    QWidget::closeEvent(e);
    // From the second showing on the window stays above the program's other windows.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// Reacts to the release of the key, and returns true so that the focused widget does not handle it
// as well.
bool TShowSQLTable::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
