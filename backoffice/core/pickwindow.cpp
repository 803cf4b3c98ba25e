/*
 * Builds a search box above a read-only grid and turns its signals into calls on the derived
 * picker. The query button and Enter in the box reach load with the trimmed text; the choose
 * button and a double-click reach SelectClick. A picker fills rows_ in load and then calls loaded,
 * and ends a successful choice with finish.
 */
#include "backoffice/core/pickwindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"

PickWindow::PickWindow(const QString& title, const QStringList& columns, const QString& closeCaption, int width,
                       int height)
    : QWidget(nullptr, Qt::Window) {
    setWindowTitle(title);
    FlatComboBox4 = new QComboBox(this);
    FlatComboBox4->setEditable(true);
    FlatButton7 = new QPushButton(QStringLiteral("查询"), this);
    FlatButton1 = new QPushButton(QStringLiteral("选  择"), this);
    FlatButton2 = new QPushButton(closeCaption, this);
    rows_ = new MemTable(this);
    for (const QString& c : columns) rows_->addField(c, QMetaType::QString);
    rows_->setReadOnly(true);
    grid_ = new DataGrid(this);
    GridFit::follow(*grid_);  // names take the spare width
    grid_->setModel(rows_);
    grid_->setReadOnly(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("模糊查询："), this));
    top->addWidget(FlatComboBox4, 1);
    top->addWidget(FlatButton7);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(FlatButton1);
    bottom->addWidget(FlatButton2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(grid_, 1);
    v->addLayout(bottom);
    WindowFit::fit(this, width, height);

    // The lambdas call SelectClick when the signal arrives, by which time the derived picker is
    // complete and its override is used.
    connect(FlatComboBox4->lineEdit(), &QLineEdit::returnPressed, this, [this] { FlatButton7Click(); });
    connect(FlatButton7, &QPushButton::clicked, this, [this] { FlatButton7Click(); });
    connect(FlatButton1, &QPushButton::clicked, this, [this] { SelectClick(); });
    connect(FlatButton2, &QPushButton::clicked, this, &QWidget::close);
    connect(grid_->view(), &QAbstractItemView::doubleClicked, this, [this] { SelectClick(); });
}

// Until a picker calls this, eventFilter gets no key presses from the grid.
void PickWindow::chooseOnEnter() { grid_->view()->installEventFilter(this); }

void PickWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, such as restoring a minimised window;
    // FormShow is skipped then, so the search text and rows stay.
    if (!e->spontaneous()) FormShow();
    FlatComboBox4->setFocus();
}

bool PickWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key, Key_Enter the one on the number pad. Returning true keeps
        // the grid from handling the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SelectClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PickWindow::loaded() {
    if (rows_->count() > 0) grid_->setCurrentRow(0);
}

void PickWindow::FlatButton7Click() {
    load(FlatComboBox4->currentText().trimmed());
    // The arrow keys then work on the result at once, without a click.
    grid_->view()->setFocus();
}

int PickWindow::rowCount() const { return rows_->count(); }

void PickWindow::finish() {
    // The QPointer is null once the caller's window has been deleted, and then the picker just
    // closes.
    if (ReturnForm) WindowFit::showRestored(ReturnForm.data());
    close();
}
