#pragma once
// The settings window's save: its checks, the settings rows and the option string in one
// transaction, then data.ini and the main window's copies.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "backoffice/core/mainstate.h"

class Db;

namespace SysSettings {

// One template box of the page "单据设置".
struct Template {
    const char* caption;             // "销售单文件："
    const char* folder;              // "data/销售单格式"
    QString MainState::*copy;        // the main-window copy
    const char* fallback;            // the default file name
};
const QList<Template>& templates();
// The template files of a folder: bare file names of its ".fr3" files.
QStringList templateFiles(const QString& folder);

// The settings rows the save stores, in its order.
QStringList rowKeys();
// The 16 drawer commands offered.
QStringList drawerCommands();

struct Values {
    QMap<QString, QString> rows;  // settings key → box text
    Options boxes;                // the option check boxes
    QString printerPort, displayPort, drawerCommand, posAccount, backupFolder;
    QMap<QString, QString> templateNames;  // template caption → box text
};

// The boxes as the settings load left them in the main window's state.
Values fromState(const Db& db, const MainState& s);

struct Check {
    QString message;  // empty: fine
    QString key;      // the settings key (or "backup", a template caption) whose box gets the focus
    bool ok() const { return message.isEmpty(); }
};
// The first failing check, in the window's order; nothing is written before all pass.
Check validate(const Values& v, const MainState& s);

// A folder of the backup box as a path (relative ones are inside the program folder).
QString folderPath(const QString& text);

// Runs the checks; stores the rows and the option string in one transaction; updates the main
// window's copies; writes data.ini (whose refusal is shown and does not stop the save); logs.
// The check's message, or an empty one when saved. Throws DbError when the database refuses.
Check save(const Db& db, MainState& s, const Values& v);

// Renames a caption setting (a price name, say) and, for a price type, the partners holding the old
// name, with a log row: all in one transaction. Throws DbError; then nothing changed.
void renameCaption(const Db& db, const QString& key, const QString& oldName, const QString& newName, bool priceType,
                   const QString& user);

}  // namespace SysSettings
