#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Starts another program of the system by absolute path with an argument list; no shell is involved.
// Input, when given, is handed over on the program's standard input (never on the command line).
bool startProgram(const QString& absolutePath, const QStringList& args = {}, const QByteArray& input = {},
                  qint64* pid = nullptr);
// Opens an http(s) address or a folder with the desktop's handler; anything else is refused.
bool openUrlOrFolder(const QString& target);
