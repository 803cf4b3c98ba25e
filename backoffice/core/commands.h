#pragma once
// Every command of the main window in one table: area tool buttons, status-area controls, the
// navigation lists, the quick list, the four menus and the tray menu. Each command tests its
// permission first (checkRight), shows its own refusal text, then acts. Windows of other areas
// are opened through WindowRegistry by their class name; reports and the other programs by the
// handler name of the command that runs them.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QAction;
class Db;
class TForm1;

namespace Commands {

struct Command {
    QString id;       // the handler ("FlatButton6Click"), or "<list>:<caption>" for a list entry
    QString caption;  // as shown
    // Where it sits: "tool", "status", "banner", "tray", a list ("JinhuoList1" ... "ListView1"),
    // or "menu:<menu>[/<submenu>]".
    QString place;
    int right = 0;    // 0: no test
    QString refusal;  // empty with a right: a silent refusal
    QString target;   // WindowRegistry key opened after the test (with args), when no action is given
    QVariantMap args;
    std::function<void()> action;
};

const QList<Command>& all();
const Command* find(const QString& id);
// Tests the command's permission, then runs it. False when refused or unknown.
bool run(const QString& id);
// One click on a list entry: the list's name and the entry's caption, compared exactly.
bool runEntry(const QString& list, const QString& caption);

// Opens a window (or runs a handler) of another area; where none is built into the program yet,
// says so once in the system's words.
void openWindow(const QString& key, const QVariantMap& args = {});
QString notAvailableText();

// Builds the menus and connects the buttons, lists and banner of the main window.
void install(TForm1& f);
QAction* action(const QString& id);

// The desktop as the commands reach it; tests put recorders in its place.
struct Shell {
    std::function<bool(const QString& target)> open;  // http(s) address or folder
    std::function<bool(const QString& program, const QStringList& args)> start;
    std::function<QString(const QString& name)> findProgram;  // absolute path, empty when none
};
void setShell(const Shell& shell);
void resetShell();

}  // namespace Commands
