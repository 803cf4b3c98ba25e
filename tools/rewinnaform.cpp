/*
 * Drives the restore dialog: it lists the database files of a folder and takes the selected one
 * through the Restore steps, telling each result in a message box. Showing the window fills the
 * folder box and the list; a click on the button reads both again and stops at the first refusal
 * or failure, leaving the window open for another choice. The server setting is tested on showing
 * and on clicking, because there is no file to replace on such an installation. One shared dialog
 * is made on first use and lives until destroyRewinnaForm.
 */
#include "tools/rewinnaform.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/db.h"
#include "common/dbini.h"
#include "platform/msg.h"
#include "tools/dbfiles.h"
#include "tools/restore.h"

namespace {
// Returns the pointer by reference, so that the creating and the destroying function change the
// same one.
TRewinnaForm*& instance() {
    static TRewinnaForm* w = nullptr;
    return w;
}
}  // namespace

TRewinnaForm& RewinnaForm() {
    if (!instance()) instance() = new TRewinnaForm;
    return *instance();
}

void destroyRewinnaForm() {
    delete instance();
    // Without the reset the next RewinnaForm() would return the deleted dialog; with it, a new one
    // is made. Calling this with no dialog is harmless, as deleting null does nothing.
    instance() = nullptr;
}

TRewinnaForm::TRewinnaForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Rewinna库，请先关闭软件。"));
    resize(520, 400);
    Label1 = new QLabel(QStringLiteral(" 请在下面列表中选择一个文件。"), this);
    Label2 = new QLabel(QStringLiteral("数据库路径："), this);
    Edit1 = new QLineEdit(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("文件名"), QStringLiteral("时间")});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->resizeSection(0, 240);
    FlatButton5 = new QPushButton(QStringLiteral("恢复所选的数据库文件"), this);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(Label2);
    folderRow->addWidget(Edit1, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(FlatButton5);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(folderRow);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttonRow);

    connect(FlatButton5, &QPushButton::clicked, this, &TRewinnaForm::FlatButton5Click);
}

void TRewinnaForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns. Going on would ask for the programs to be closed again and refill the list.
    if (e->spontaneous()) return;
    // The window's own half size is taken off the screen's centre: on a free area of 1920 x 1040 a
    // 520 x 400 window goes to (959-259, 519-199) = (700, 320).
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void TRewinnaForm::FormShow() {
    // On a server installation the programs use no file here: none is asked to close.
    if (DbIni::usesServer()) Msg::info(Restore::serverMessage());
    else DbFiles::askToClose();
    Edit1->setText(Restore::backupFolderSetting());
    fillList(Edit1->text());
}

void TRewinnaForm::fillList(const QString& folder) {
    ListView1->clear();
    const Restore::Listing l = Restore::list(folder);
    // The folder differs only when the list fell back to the data folder; otherwise the text in
    // the box stays as it was given.
    if (l.folder != folder) Edit1->setText(QDir::toNativeSeparators(l.folder));
    for (const Restore::Entry& e : l.files) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, e.name);
        item->setText(1, e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
}

void TRewinnaForm::FlatButton5Click() {
    if (DbIni::usesServer()) {
        Msg::info(Restore::serverMessage());
        return;
    }
    // Asked again, since a program may have been started after the window was shown.
    DbFiles::askToClose();
    const QTreeWidgetItem* item = ListView1->currentItem();
    // In Qt the current row can be one that is no longer selected, for example after Ctrl and a
    // click; it does not count as a choice.
    if (item && !item->isSelected()) item = nullptr;
    const QString name = item ? item->text(0) : QString();
    const QString source = Restore::pathIn(Edit1->text(), name);
    switch (Restore::check(name, source)) {
    case Restore::Refusal::NoSelection: Msg::info(QStringLiteral("请选择一个数据库文件")); return;
    case Restore::Refusal::LiveDatabase:
        Msg::warn(QStringLiteral("这是软件默认使用的数据库文件，不能用来恢复。"));
        return;
    case Restore::Refusal::SourceMissing:
        Msg::warn(QStringLiteral("所选的文件 %1 不存在或者不能读取，数据库没有改动。").arg(QDir::toNativeSeparators(source)));
        return;
    case Restore::Refusal::None: break;
    }
    bool kept = false;
    // When old.mdb itself is restored, keeping the live database first would overwrite the very
    // file that was chosen.
    if (!Restore::isSafetyCopy(name)) {
        QString error;
        switch (Restore::keepSafetyCopy(&error)) {
        case Restore::Kept::Failed:
            // The confirmation would claim a copy that does not exist: the restore does not go on.
            Msg::error(QStringLiteral("默认数据库不能备份为[old.mdb文件]（%1），恢复操作没有进行，数据库没有改动。").arg(error));
            return;
        case Restore::Kept::Copied:
            kept = true;
            Msg::info(QStringLiteral("默认数据库已备份为[old.mdb文件]，点确定后开始恢复操作。"));
            break;
        case Restore::Kept::NothingToKeep: break;  // no database to keep: the last safety copy stays
        }
    }
    QString error;
    // Replace repeats the tests for the source and for running programs, because both can change
    // while the message boxes above are open.
    switch (Restore::replace(source, &error)) {
    case Restore::Outcome::SourceMissing:
        Msg::warn(QStringLiteral("所选的文件 %1 不存在或者不能读取，数据库没有改动。").arg(QDir::toNativeSeparators(source)));
        return;
    case Restore::Outcome::InUse:
        Msg::warn(QStringLiteral("数据库文件正在使用中,请检查软件是否仍未关闭,操作失败！"));
        return;
    case Restore::Outcome::CopyFailed:
        Msg::error(QStringLiteral("操作失败，请尝试重启电脑再操作，或参考软件[帮助信息]菜单->[在线帮助]的手动Rewinna库办法。") +
                   (error.isEmpty() ? QString() : QLatin1Char('\n') + DbError::technicalLabel() + error));
        return;
    case Restore::Outcome::OnServer: Msg::info(Restore::serverMessage()); return;
    case Restore::Outcome::Done: break;
    }
    const Restore::Verification v = Restore::verify();
    if (v.problem != DataFile::Problem::None) {
        // The file stays as restored; the programs will refuse it with the same words.
        QString text = QStringLiteral("所选的文件已经复制为数据库，但是它不能使用：\n") +
                       DataFile::message(v.problem, Restore::liveDatabase());
        if (kept) text += QStringLiteral("\n原来的数据库保存为[old.mdb文件]，可以用本程序恢复。");
        Msg::error(text);
        return;
    }
    // The restored file is in place by now, so a failed stock check is reported but does not stop
    // the run: the closing message follows and the window closes.
    if (!v.checkError.isEmpty())
        Msg::error(QStringLiteral("数据库已经恢复，但是核对库存数出错，请在后台用[核对库存数]菜单再核对一次。\n") + v.checkError);
    else if (v.check.differences > 0 || v.check.repairedTriggers) Msg::info(v.check.text);
    Msg::info(QStringLiteral("操作完成！"));
    close();
}
