#pragma once
// Each window of the back office exists once per run, created on first use.
class TForm1;
class TLoginForm;
class TLogForm;

TForm1& Form1();
TLoginForm& LoginForm();
TLogForm& LogForm();
// Ends the run's windows (program end; tests start each case afresh).
void destroyWindows();
#include <functional>
// A window created on first use registers its own end here (run by destroyWindows, before the
// main window goes).
void atDestroyWindows(std::function<void()> destroy);
// An area's windows (sales, purchasing, ...) end with the run's too: each area's register function
// hands its destroy function here once; it stays for every later run (tests register again, and a
// function given twice runs once).
void atDestroyAreaWindows(void (*destroy)());

#include <QString>
// The program's title (the installation's brand). Kept apart from the window captions, which
// show exactly their own text.
void setApplicationTitle(const QString& title);
QString applicationTitle();
