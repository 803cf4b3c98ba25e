/*
 * Shows the compaction window and runs the compaction behind its button. A click is turned away on
 * a server installation, otherwise confirmed and passed to Compaction::compact(), whose outcome
 * decides the message shown. The window is a single heap object, made at the first SqualletForm()
 * call and deleted by destroySqualletForm().
 */
#include "tools/squalletform.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dbini.h"
#include "platform/msg.h"
#include "tools/compaction.h"
#include "tools/dbfiles.h"

namespace {
// Returns the pointer by reference, so that creating, reading and resetting the window all work on
// the same static variable.
TSqualletForm*& instance() {
    static TSqualletForm* w = nullptr;
    return w;
}
}  // namespace

TSqualletForm& SqualletForm() {
    if (!instance()) instance() = new TSqualletForm;
    return *instance();
}

// Deleting null does nothing, and the reset to null lets a later SqualletForm() build a new window
// instead of returning a dangling one.
void destroySqualletForm() {
    delete instance();
    instance() = nullptr;
}

TSqualletForm::TSqualletForm(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Squallet"));
    Label1 = new QLabel(QStringLiteral("数据库文件太大了？压缩可以缩小体积。"), this);
    FlatButton1 = new QPushButton(QStringLiteral("开始压缩数据库"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(FlatButton1, 0, Qt::AlignHCenter);
    resize(320, 120);
    connect(FlatButton1, &QPushButton::clicked, this, &TSqualletForm::FlatButton1Click);
}

void TSqualletForm::FlatButton1Click() {
    // Nothing to ask about: on a server installation there is no file to compact.
    if (DbIni::usesServer()) {
        Msg::info(Compaction::serverMessage());
        return;
    }
    if (!Msg::yes(QStringLiteral("开始压缩数据库吗？建议您先备份数据库。"))) return;
    // compact() runs inside this click handler, so the button and the wait cursor are set before
    // it and put back before any message appears.
    FlatButton1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Compaction::Outcome o = Compaction::compact();
    QApplication::restoreOverrideCursor();
    FlatButton1->setEnabled(true);
    // Only Done leaves the switch by break; the other outcomes return, so the closing success
    // message is not shown for them.
    switch (o.result) {
    case Compaction::Result::InUse:
        Msg::warn(QStringLiteral("数据库正在使用中，不能压缩。请先关闭正在运行的程序：%1").arg(DbFiles::shownNames(o.running)));
        return;
    case Compaction::Result::Failed:
        Msg::error(QStringLiteral("出错了，无法压缩！") + (o.detail.isEmpty() ? QString() : QLatin1Char('\n') + o.detail));
        return;
    case Compaction::Result::NotReplaced:
        Msg::warn(QStringLiteral("数据库已经压缩为 %1，但是不能替换原来的数据库文件（%2），原来的数据库没有改动。"
                                 "请关闭其它程序后再压缩一次。")
                      .arg(QDir::toNativeSeparators(Compaction::tempFile()), o.detail));
        return;
    case Compaction::Result::OnServer: Msg::info(o.detail); return;
    case Compaction::Result::Done: break;
    }
    if (o.check.differences > 0 || o.check.repairedTriggers) Msg::info(o.check.text);
    Msg::info(QStringLiteral("操作完成!"));
}
