#pragma once
// data/data.ini: 62 lines (GBK, CRLF), a label line and a value line per setting, read by line
// number by the back office, the cash desk and the restore tool.
#include <QString>
#include <QStringList>

#include "backoffice/core/mainstate.h"

class Db;

namespace DataIni {
constexpr int kLines = 62;
QString path();                 // appDir()/data/data.ini
// The fixed receipt header of line 7.
QString headerText();
}  // namespace DataIni

// Writes a new file from the settings rows and the current fields.
void CreatSysset_Ini(const Db& db, MainState& s);
// Reads the file into the fields, creating or repairing it first. False when its format check fails:
// the message has been shown and the caller ends the program.
bool LoadSysset_Ini(const Db& db, MainState& s);
// Rewrites the file from the fields; lines 50 and 51 keep what the file holds. False when refused.
bool SaveDataIni(MainState& s);
