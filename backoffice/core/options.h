#pragma once
// The option string: settings row 系统设置, one "0"/"1" character per option position.
#include <QList>
#include <QString>

#include "backoffice/core/mainstate.h"

class Db;

struct OptionPosition {
    int pos;                // 1-based position in the string
    bool Options::*flag;
    const char* caption;    // the settings window's box
};
// The live positions in increasing order.
const QList<OptionPosition>& optionPositions();

// Unpacks the text into the flags; position 32 is left as the login set it.
void Loadsysformset(const QString& optionString, Options& opt);
// The 51-character text of the flags (the boxes), with the fixed characters of the retired positions.
QString optionText(const Options& boxes);
// Writes the text of the boxes into the settings row and OptionString.
void Savesysformset(const Db& db, MainState& state, const Options& boxes);
// Whether position pos (1-based) of the text is "1".
bool optionAt(const QString& optionString, int pos);
