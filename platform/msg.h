#pragma once
// Every message box, question, input box and file chooser of the system goes through here,
// so tests can answer them and read what the user would have seen.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace Msg {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };
enum class Icon { None, Information, Warning, Question, Error };

struct Backend {
    virtual ~Backend() = default;
    virtual Answer box(Icon icon, const QString& title, const QString& text, Buttons buttons) = 0;
    // nullopt when the user cancels
    virtual std::optional<QString> input(const QString& title, const QString& prompt, const QString& value,
                                         bool password) = 0;
    virtual QString openFile(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& dir, const QString& filter,
                             QString* selectedFilter) = 0;
    virtual QString chooseDir(const QString& title, const QString& dir) = 0;
    // empty text: the default printer; nullopt: cancelled
    virtual std::optional<QString> choosePrinter(const QString& title) = 0;
};

// The backend boxes go to when nothing else is installed: a program with windows installs the
// dialogs of platform/ui (Msg::useDialogs) at start; without one, boxes go to the error stream.
void setDefaultBackend(Backend* backend);
// A test's scripted answers; nullptr restores the default.
void setBackend(Backend* backend);
Backend& backend();

// The system's usual caption for its boxes.
inline const QString kTitle = QStringLiteral("提示");

void info(const QString& text, const QString& title = kTitle);
void warn(const QString& text, const QString& title = kTitle);
void error(const QString& text, const QString& title = kTitle);
Answer ask(const QString& text, const QString& title = kTitle, Buttons buttons = Buttons::YesNo,
           Icon icon = Icon::Question);
// Yes/No question that goes on unless the user answers No.
bool yes(const QString& text, const QString& title = kTitle);
// OK/Cancel question that goes on unless the user answers Cancel.
bool okCancel(const QString& text, const QString& title = kTitle);
std::optional<QString> input(const QString& title, const QString& prompt, const QString& value = {},
                             bool password = false);
QString openFile(const QString& title, const QString& dir, const QString& filter);
QString saveFile(const QString& title, const QString& dir, const QString& filter, QString* selectedFilter = nullptr);
QString chooseDir(const QString& title, const QString& dir);
std::optional<QString> choosePrinter(const QString& title = QStringLiteral("打印"));

}  // namespace Msg
