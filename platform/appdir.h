#pragma once
#include <QString>

// The program folder: the programs side by side with data/, PIC/ and update/.
QString appDir();
// Tests point the programs at a temporary folder; an empty path restores the real one.
void setAppDir(const QString& dir);
// appDir() + "/" + relative, with '/' separators.
QString appPath(const QString& relative);
QString dataDir();
