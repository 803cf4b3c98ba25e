/*
 * Builds a column of input widgets from a list of typed fields, and wraps it in one window that
 * inserts rows and another that views, steps through and updates them. Showing a hidden window
 * parses its FieldList and rebuilds the panel; closing it destroys the inputs again, so callers
 * set FieldList, DataTable and the row source before showing. On save or print the inputs are read
 * back as text by column and handed to the Records functions, whose result names the column to
 * focus when a check fails. The panel keeps its widgets in a map by column, which filling, reading
 * and focusing all share.
 */
#include "backoffice/finance/recordforms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/typeform.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "common/db.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace FinanceUi;

namespace {
// QPointer turns null when its window is destroyed, so a pointer left here never dangles.
QPointer<TAdd_Data_Form> g_add;
QPointer<TLOOK_DataForm> g_look;
// Window height without any field rows; FormShow adds 30 per field, the same step build() uses for
// its rows. Four fields give 92 + 120 = 212.
constexpr int kBaseHeight = 92;
}  // namespace

TAdd_Data_Form& Add_Data_Form() { return onceWindow(g_add); }
TLOOK_DataForm& LOOK_DataForm() { return onceWindow(g_look); }
// Deleting through the QPointers leaves them null, so a window that was never created, or a second
// call, is harmless.
void destroyRecordForms() {
    delete g_add.data();
    delete g_look.data();
}

// ---- The built controls --------------------------------------------------------------------------

RecordPanel::RecordPanel(QWidget* parent) : QWidget(parent) {}

// built_ lists the labels and 设定 buttons as well as the inputs, while controls_ points only at
// inputs that built_ also holds. The lists must be emptied together: a pointer left in controls_
// would refer to a deleted widget. Afterwards lines() is 0 and control() returns null for every
// column.
void RecordPanel::clearControls() {
    qDeleteAll(built_);
    built_.clear();
    controls_.clear();
    fields_.clear();
    setMinimumHeight(0);
}

// Rebuilds from scratch, so the fields argument must not be the panel's own list, which is emptied
// first. Call it while the panel is still hidden: the labels are not shown one by one and appear
// only together with their parent. Rows start at 10 and take 30 each, so three fields sit at 10,
// 40 and 70 and the minimum height becomes 100.
void RecordPanel::build(const QList<Records::Field>& fields, bool viewing, const QVariantMap& values) {
    clearControls();
    fields_ = fields;
    QFont font(QStringLiteral("宋体"), 11);
    int top = 10;
    int position = 0;
    for (const Records::Field& f : fields) {
        ++position;
        const QString caption = f.column + QStringLiteral("： ");
        QWidget* w = nullptr;
        const QString v = values.value(f.column).toString();
        if (f.type == QLatin1String("boolean")) {
            auto* c = new QCheckBox(caption, this);
            // The check box carries its own caption; right-to-left layout puts the box after the
            // text, in line with the labelled rows.
            c->setLayoutDirection(Qt::RightToLeft);
            c->setChecked(viewing && DbValue::isSet(values.value(f.column)));
            c->setGeometry(20, top, 253, 24);
            w = c;
        } else {
            auto* label = new QLabel(caption, this);
            label->setFont(font);
            label->setGeometry(viewing && f.type == QLatin1String("date") ? 21 : 0, top, 88, 24);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            built_ << label;
            if (f.type == QLatin1String("stringlist")) {
                auto* b = listBox(this);
                const QStringList items = pickList(f.column);
                // value(0) gives an empty string when the pick list has no entries, so a new row
                // then starts blank.
                fill(b, items, viewing ? v : items.value(0));
                auto* set = new QPushButton(QStringLiteral("设定"), this);
                set->setFont(QFont(QStringLiteral("宋体"), 9));
                set->setGeometry(283, top, 34, 22);
                // The click handler outlives this loop and the caller's list, so it captures its
                // own copy of the name.
                const QString column = f.column;
                connect(set, &QPushButton::clicked, this, [column] {
                    TypeForm().open(column);
                });
                set->show();
                built_ << set;
                w = b;
            } else if (f.type == QLatin1String("date")) {
                if (viewing) {
                    auto* d = new QDateEdit(this);
                    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
                    d->setCalendarPopup(true);
                    // The minimum date stands for "no date": Qt shows the special text in its
                    // place, and lookforvalue turns it back into an empty string. The text is a
                    // space because an empty one would switch this display off.
                    d->setSpecialValueText(QStringLiteral(" "));
                    d->setMinimumDate(QDate(1900, 1, 1));
                    // The first ten characters drop a time part: "2024-03-05T00:00:00" is read as
                    // 2024-03-05.
                    const QDate date = QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd"));
                    d->setDate(date.isValid() ? date : d->minimumDate());
                    w = d;
                } else {
                    auto* e = new QLineEdit(this);
                    // In a Qt mask 9 demands a digit and 0 merely permits one, so month and day
                    // each need at least their first digit. "2024-03-" with no day is not
                    // acceptable input and is read back as empty.
                    e->setInputMask(QStringLiteral("0000-90-90;_"));
                    e->setText(Clock::todayText());
                    w = e;
                }
            } else {
                auto* e = new QLineEdit(this);
                if (f.type == QLatin1String("integer")) {
                    // Validators restrict typing only: setText bypasses them, and lookforvalue
                    // returns the text even when it is unfinished, such as a lone "-".
                    e->setValidator(new QIntValidator(e));
                    e->setText(viewing ? v : QStringLiteral("0"));
                } else if (f.type == QLatin1String("float")) {
                    e->setValidator(new QDoubleValidator(e));
                    e->setText(viewing ? v : (f.column == QStringLiteral("会员折扣") ? QStringLiteral("1") : QStringLiteral("0.0")));
                } else {
                    e->setText(viewing ? v : QString());
                }
                w = e;
            }
            w->setGeometry(88, top, 185, 24);
        }
        w->setFont(font);
        w->setProperty("column", f.column);
        w->setProperty("position", position);
        w->show();
        built_ << w;
        controls_.insert(f.column, w);
        top += 30;
    }
    setMinimumHeight(top);
}

// Refills the existing inputs without rebuilding them. A column missing from values gives an
// invalid QVariant, which clears its input instead of leaving the previous row's value in it.
void RecordPanel::setValues(const QVariantMap& values) {
    for (const Records::Field& f : fields_) {
        QWidget* w = controls_.value(f.column);
        const QVariant v = values.value(f.column);
        if (auto* c = qobject_cast<QCheckBox*>(w)) c->setChecked(DbValue::isSet(v));
        else if (auto* b = qobject_cast<QComboBox*>(w)) b->setEditText(v.toString());
        else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            const QDate date = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
            d->setDate(date.isValid() ? date : d->minimumDate());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(v.toString());
    }
}

// Reads an input back as text according to its widget class: "1" or "0" for a check box,
// yyyy-MM-dd or empty for a date. An unknown column finds no widget, fails each cast and gives a
// null string.
QString RecordPanel::lookforvalue(const QString& column) const {
    QWidget* w = controls_.value(column);
    if (auto* c = qobject_cast<QCheckBox*>(w)) return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* b = qobject_cast<QComboBox*>(w)) return b->currentText();
    if (auto* d = qobject_cast<QDateEdit*>(w)) return d->date() == d->minimumDate() ? QString() : d->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // An input mask shows its blanks: an emptied date is empty.
        if (!e->inputMask().isEmpty() && !e->hasAcceptableInput()) return QString();
        return e->text();
    }
    return {};
}

Records::Values RecordPanel::values() const {
    Records::Values v;
    for (const Records::Field& f : fields_) v.insert(f.column, lookforvalue(f.column));
    return v;
}

QWidget* RecordPanel::control(const QString& column) const { return controls_.value(column); }

// ---- The add window ------------------------------------------------------------------------------

TAdd_Data_Form::TAdd_Data_Form() {
    Panel = new RecordPanel(this);
    FlatButton6 = new QPushButton(QStringLiteral("保    存"), this);
    FlatButton2 = new QPushButton(QStringLiteral("关    闭"), this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(FlatButton6);
    b->addWidget(FlatButton2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Panel, 1);
    v->addLayout(b);
    WindowFit::fit(this, 340, kBaseHeight);
    connect(FlatButton6, &QPushButton::clicked, this, &TAdd_Data_Form::FlatButton6Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TAdd_Data_Form::FlatButton2Click);
}

// show() arrives here as well. The isVisible() test keeps a repeated show of an open window from
// rebuilding the panel and losing what was typed.
void TAdd_Data_Form::setVisible(bool visible) {
    if (visible && !isVisible()) FormShow();
    QWidget::setVisible(visible);
}

void TAdd_Data_Form::FormShow() {
    fields_ = Records::parse(FieldList);
    Panel->build(fields_, false, {});
    // Only the first "string" field receives a generated code. build() makes a plain line edit for
    // that type, so the cast succeeds; if the database fails, the field stays blank and the window
    // still opens.
    if (AutoNumber == 1)
        for (const Records::Field& f : fields_)
            if (f.type == QLatin1String("string")) {
                try {
                    qobject_cast<QLineEdit*>(Panel->control(f.column))->setText(Records::nextCode(Db::main(), DataTable, f.column));
                } catch (const DbError&) {
                }
                break;
            }
    WindowFit::resize(this, width(), kBaseHeight + 30 * Panel->lines());
}

// Both a database error and a failed check leave the inputs as typed for another try. After a
// successful save the window also stays open with its values, ready for the next row.
void TAdd_Data_Form::FlatButton6Click() {
    Records::Result r;
    try {
        r = Records::insert(Db::main(), DataTable, fields_, Panel->values(), windowTitle(), user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("保存失败，没有写入。\n") + e.message());
        return;
    }
    if (r.check != Records::Check::Ok) {
        Msg::info(Records::text(r));
        if (QWidget* w = Panel->control(r.column)) w->setFocus();
        return;
    }
    Msg::info(QStringLiteral("保存成功!"));
    if (AutoNumber == 1 && !fields_.isEmpty())
        if (auto* e = qobject_cast<QLineEdit*>(Panel->control(fields_.first().column)))
            e->setText(Records::nextCode(Db::main(), DataTable, fields_.first().column));
}

void TAdd_Data_Form::FlatButton2Click() { close(); }

// The inputs go before the window is hidden, so nothing may read the panel between closing and the
// next show. The height falls back to the bare base.
void TAdd_Data_Form::closeEvent(QCloseEvent* e) {
    Panel->clearControls();
    WindowFit::resize(this, width(), kBaseHeight);
    QWidget::closeEvent(e);
}

// ---- The view window -----------------------------------------------------------------------------

TLOOK_DataForm::TLOOK_DataForm() {
    Panel = new RecordPanel(this);
    FlatButton6 = new QPushButton(QStringLiteral("上个"), this);
    FlatButton7 = new QPushButton(QStringLiteral("下个"), this);
    FlatButton2 = new QPushButton(QStringLiteral("打印预览"), this);
    FlatButton1 = new QPushButton(QStringLiteral("保存修改"), this);
    auto* b = new QHBoxLayout;
    for (QPushButton* p : {FlatButton6, FlatButton7, FlatButton2, FlatButton1}) b->addWidget(p);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Panel, 1);
    v->addLayout(b);
    WindowFit::fit(this, 340, kBaseHeight);
    connect(FlatButton1, &QPushButton::clicked, this, &TLOOK_DataForm::FlatButton1Click);
    connect(FlatButton6, &QPushButton::clicked, this, &TLOOK_DataForm::FlatButton6Click);
    connect(FlatButton7, &QPushButton::clicked, this, &TLOOK_DataForm::FlatButton7Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TLOOK_DataForm::FlatButton2Click);
}

void TLOOK_DataForm::setVisible(bool visible) {
    if (visible && !isVisible()) FormShow();
    QWidget::setVisible(visible);
}

// RecordId is not taken from the row here, so the caller sets it to match SourceDataSet's current
// row before showing. Without a current function the inputs open blank.
void TLOOK_DataForm::FormShow() {
    fields_ = Records::parse(FieldList);
    Panel->build(fields_, true, SourceDataSet.current ? SourceDataSet.current() : QVariantMap{});
    WindowFit::resize(this, width(), kBaseHeight + 30 * Panel->lines());
}

// Moves the caller's own row position, then loads that row. A refused move changes nothing.
// RecordId and the inputs change together, so that a later save updates the row on display; edits
// not yet saved are overwritten. A source that supplies move must supply current too, since
// calling an empty std::function throws.
void TLOOK_DataForm::step(int by) {
    if (!SourceDataSet.move || !SourceDataSet.move(by)) return;
    const QVariantMap row = SourceDataSet.current();
    RecordId = row.value(QStringLiteral("ID")).toString();
    Panel->setValues(row);
}

void TLOOK_DataForm::FlatButton6Click() { step(-1); }
void TLOOK_DataForm::FlatButton7Click() { step(1); }

// Writes the inputs to the row named by RecordId, which becomes 0 if its text is not a number. A
// failure keeps the window and the edits; success closes it, which also destroys the inputs, so
// close() must come last.
void TLOOK_DataForm::FlatButton1Click() {
    Records::Result r;
    try {
        r = Records::update(Db::main(), DataTable, fields_, Panel->values(), RecordId.toLongLong());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("保存失败，没有改变。\n") + e.message());
        return;
    }
    if (r.check != Records::Check::Ok) {
        Msg::info(Records::text(r));
        if (QWidget* w = Panel->control(r.column)) w->setFocus();
        return;
    }
    Msg::info(QStringLiteral("保存成功,请稍候，数据缓冲3-5秒才会刷新。"));
    close();
}

// Prints what the inputs hold now, including changes that have not been saved.
void TLOOK_DataForm::FlatButton2Click() { previewLines(this, windowTitle(), 18, Records::printLines(fields_, Panel->values())); }

void TLOOK_DataForm::closeEvent(QCloseEvent* e) {
    Panel->clearControls();
    WindowFit::resize(this, width(), kBaseHeight);
    QWidget::closeEvent(e);
}
