/*
 * Builds the window for emptying groups of history and carries the deletion out.
 * FlatButton89Click() is a chain that ends at the first refused step: password typed, password
 * correct, question confirmed, backup verified, then HistoryClear::clear(). The position of a
 * check box in items is the number handed to clear(), so the boxes must stay in the order of
 * HistoryClear::captions(). After a successful deletion this window and the main window close.
 */
#include "backoffice/core/clearhistory.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "backoffice/core/historyclear.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/backup.h"
#include "common/db.h"
#include "common/dbini.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"

TClearHistory& ClearHistory() {
    static QPointer<TClearHistory> w;
    return onceWindow(w);
}

TClearHistory::TClearHistory() {
    setWindowTitle(QStringLiteral("清空部分数据"));
    auto* header = new QLabel(QStringLiteral(" 请选中要清空的项目"), this);
    auto* group = new QGroupBox(QStringLiteral("请选择"), this);
    auto* grid = new QGridLayout(group);
    const QStringList& captions = HistoryClear::captions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* c = new QCheckBox(captions.at(i), group);
        items << c;
        // Four boxes to a row: index 5 lands in row 5 / 4 = 1, column 5 % 4 = 1.
        grid->addWidget(c, i / 4, i % 4);
    }
    RzCheckBox1 = new QCheckBox(QStringLiteral("全选"), this);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    FlatButton89 = new QPushButton(QStringLiteral(" 开 始 清 空"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(RzCheckBox1);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("登录密码："), this));
    bottom->addWidget(PasswordEdit);
    bottom->addWidget(FlatButton89);
    auto* v = new QVBoxLayout(this);
    v->addWidget(header);
    v->addWidget(group, 1);
    v->addLayout(bottom);
    WindowFit::fit(this, 560, 300);
    connect(RzCheckBox1, &QCheckBox::clicked, this, &TClearHistory::RzCheckBox1Click);
    connect(FlatButton89, &QPushButton::clicked, this, &TClearHistory::FlatButton89Click);
}

void TClearHistory::RzCheckBox1Click() {
    // Follows the state after the click, so unticking 全选 also clears the boxes that were ticked by
    // hand.
    for (QCheckBox* c : items) c->setChecked(RzCheckBox1->isChecked());
}

void TClearHistory::FlatButton89Click() {
    MainState& s = Form1().state();
    if (PasswordEdit->text().isEmpty()) {
        Msg::info(QStringLiteral("请输入登录密码。"));
        PasswordEdit->setFocus();
        return;
    }
    if (PasswordEdit->text() != s.CurrentPassword) {
        Msg::info(QStringLiteral("密码错误，操作取消。"));
        PasswordEdit->setFocus();
        return;
    }
    if (!Msg::yes(QStringLiteral("您确定要清空所选择的数据吗，所有数据将会删除！请确认?"))) return;

    // A blank folder setting falls back to dataDir().
    const QString folder = s.BackupFolder.trimmed().isEmpty() ? dataDir() : s.BackupFolder;
    // A relative folder is resolved through appPath(). cleanPath() removes doubled slashes:
    // "/bak/" gives "/bak/自动备份.mdb", not "/bak//自动备份.mdb".
    const QString target = QDir::cleanPath((QDir::isAbsolutePath(folder) ? folder : appPath(folder)) +
                                           QStringLiteral("/自动备份.mdb"));
    QString error;
    if (!Backup::verifiedCopy(Db::main(), target, &error)) {
        // Without a copy to go back to nothing is deleted.
        Msg::error(QStringLiteral("备份数据库失败，清空操作已取消，数据没有改变。\n") + error);
        return;
    }
    Msg::info(QStringLiteral("已备份到自动备份,确定后开始操作。"));

    // Positions are collected, not captions: the first and third box ticked give {0, 2}.
    QList<int> ticked;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked()) ticked << i;
    try {
        HistoryClear::clear(Db::main(), ticked,
                            {s.CurrentUser, s.UserDepartment, DbIni::value(DbIni::kDefaultPassword)});
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("清空数据失败，所有数据保持原样。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完毕，请重启软件。"));
    // Reached after a successful deletion only; after a DbError the window stays open with its
    // ticks.
    close();
    Form1().close();
}
