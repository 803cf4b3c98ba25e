/*
 * Collects a name and a code for a new warehouse and passes them to Warehouse::add, which decides
 * whether they can be used. Each refusal shows its reason and puts the focus on the field to
 * correct, with the window left open. Only a successful add is logged and closes the window.
 */
#include "backoffice/catalogue/cangku_add.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/catalogue/warehouse.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
// Cleared automatically when the window is destroyed, which also makes a destroyCangku_Add without
// an open window harmless.
QPointer<TCangku_Add> g_add;
}

TCangku_Add& Cangku_Add() { return onceWindow(g_add); }

void destroyCangku_Add() { delete g_add.data(); }

TCangku_Add::TCangku_Add() {
    setWindowTitle(QStringLiteral("增加仓库"));
    WindowFit::keepInside(this);
    auto* title = new QLabel(QStringLiteral(" 请输入仓库名称。"), this);
    Edit1 = new QLineEdit(this);
    ComboBox1 = new QComboBox(this);
    // The letters A to Z are suggestions only; the box is editable, so another code can be typed.
    // NoInsert keeps typed codes out of the suggestion list.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (char c = 'A'; c <= 'Z'; ++c) ComboBox1->addItem(QString(QLatin1Char(c)));
    ComboBox1->setEditText(QStringLiteral("A"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("仓库名称："), Edit1);
    form->addRow(QStringLiteral("仓库编码："), ComboBox1);
    FlatButton4 = new QPushButton(QStringLiteral("确定添加"), this);
    SpeedButton1 = new QPushButton(QStringLiteral("取  消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton4);
    buttons->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("提示：仓库编码用于组合销售单号，以区别不同的仓库。"), this));
    connect(FlatButton4, &QPushButton::clicked, this, &TCangku_Add::FlatButton4Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TCangku_Add::SpeedButton1Click);
}

// The inputs are passed on as typed, and all tests on them happen inside Warehouse::add. After a
// database error the window also stays open with its contents, so the user can try again.
void TCangku_Add::FlatButton4Click() {
    Warehouse::AddResult res;
    try {
        res = Warehouse::add(Db::main(), Edit1->text(), ComboBox1->currentText(), Form1().state().UserDepartment);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("添加仓库失败，数据没有改变。\n") + e.message());
        return;
    }
    switch (res) {
    case Warehouse::AddResult::NameEmpty:
        Msg::info(QStringLiteral("仓库名称不能为空！"));
        Edit1->setFocus();
        return;
    case Warehouse::AddResult::CodeTooLong:
        Msg::info(QStringLiteral("仓库编码过长，请更改。"));
        ComboBox1->setFocus();
        return;
    case Warehouse::AddResult::NameTaken:
        Msg::info(QStringLiteral("仓库名称已存在，不能添加。"));
        Edit1->setFocus();
        return;
    case Warehouse::AddResult::CodeTaken:
        Msg::info(QStringLiteral("仓库编码已存在，不能添加。"));
        ComboBox1->setFocus();
        return;
    // The only case that goes on to the log and the closing; the others have returned.
    case Warehouse::AddResult::Added:
        break;
    }
    Form1().AddLog(QStringLiteral("增加仓库：") + Edit1->text().trimmed());
    Msg::info(QStringLiteral("添加仓库完毕!"));
    close();
}

void TCangku_Add::SpeedButton1Click() { close(); }
