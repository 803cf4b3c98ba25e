#pragma once
// The back office's main windows, each created on first use by its accessor (defined beside the
// window) and ended with the run's other windows by destroyWindows() (platform/windowlife.h).
#include <QString>

#include "platform/windowlife.h"

class TForm1;
class TLoginForm;
class TLogForm;

TForm1& Form1();
TLoginForm& LoginForm();
TLogForm& LogForm();

// The program's title (the installation's brand). Kept apart from the window captions, which
// show exactly their own text.
void setApplicationTitle(const QString& title);
QString applicationTitle();
