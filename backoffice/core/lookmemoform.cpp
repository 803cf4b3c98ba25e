/*
 * Edits a text the caller supplies and saves it under the table, column and row id that came with
 * it. open() stores these three keys and fills the box, and the save button hands them to
 * Memo::save together with the box's current text. The shared window keeps its keys until the next
 * open(), so open() has to come before a save.
 */
#include "backoffice/core/lookmemoform.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"

TLookMemoForm& LookMemoForm() {
    static QPointer<TLookMemoForm> w;
    return onceWindow(w);
}

TLookMemoForm::TLookMemoForm() {
    setWindowTitle(QStringLiteral("查看详细"));
    WindowFit::keepInside(this);
    FlatDBMemo1 = new QPlainTextEdit(QStringLiteral("暂无"), this);
    FlatButton6 = new QPushButton(QStringLiteral("保存修改"), this);
    FlatButton2 = new QPushButton(QStringLiteral("关闭"), this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(FlatButton6);
    b->addWidget(FlatButton2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(FlatDBMemo1, 1);
    v->addLayout(b);
    setFixedSize(460, 340);
    connect(FlatButton6, &QPushButton::clicked, this, &TLookMemoForm::FlatButton6Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TLookMemoForm::FlatButton2Click);
}

void TLookMemoForm::open(const QString& caption, const QString& table, const QString& column, const QString& rowId,
                         const QString& text) {
    setWindowTitle(caption);
    MemoTable = table;
    MemoColumn = column;
    MemoRowId = rowId;
    FlatDBMemo1->setPlainText(text);
    WindowFit::showRestored(this);
}

void TLookMemoForm::FlatButton6Click() {
    try {
        // Any result but Ok is reported as a missing column, while a DbError gets its own message.
        // Both paths return with the window and the typed text left as they are, so the user can
        // try again.
        if (Memo::save(Db::main(), MemoTable, MemoColumn, MemoRowId, FlatDBMemo1->toPlainText()) !=
            Memo::Result::Ok) {
            Msg::error(QStringLiteral("保存失败：没有这一栏[") + MemoColumn + QStringLiteral("]。"));
            return;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("保存失败，内容没有改变。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("修改成功，请稍候，数据缓冲3-5秒才会刷新。"));
}

void TLookMemoForm::FlatButton2Click() { close(); }
