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
