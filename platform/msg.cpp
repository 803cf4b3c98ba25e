/*
 * Sends every box and chooser to one of three backends, looked up again at each call: the one from
 * setBackend(), else the one from setDefaultBackend(), else a built-in one that prints to the
 * error stream. The free functions only fill in icon and buttons or turn an answer into a bool, so
 * swapping the backend changes all of them at once.
 */
#include "platform/msg.h"

#include <cstdio>

namespace Msg {
namespace {

// Without the dialogs (tools without windows, tests that script nothing) a box is written to the
// error stream and answered as if the user had cancelled.
class StreamBackend final : public Backend {
public:
    Answer box(Icon, const QString& title, const QString& text, Buttons buttons) override {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(title), qUtf8Printable(text));
        // Picks the most negative answer the buttons offer: No for YesNo, and Cancel for OkCancel,
        // YesNoCancel and RetryCancel. A box with only OK can just be acknowledged.
        switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::YesNo: return Answer::No;
        default: return Answer::Cancel;
        }
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override {
        // Differs from an empty string, which would mean that the user confirmed an empty box.
        return std::nullopt;
    }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, QString*) override { return {}; }
    QString chooseDir(const QString&, const QString&) override { return {}; }
    std::optional<QString> choosePrinter(const QString&) override { return std::nullopt; }
};

// Neither pointer is owned or deleted here, so a backend must outlive its installation or be
// replaced with nullptr before it goes away.
Backend* g_backend = nullptr;
Backend* g_default = nullptr;

}  // namespace

void setDefaultBackend(Backend* b) { g_default = b; }
void setBackend(Backend* b) { g_backend = b; }
Backend& backend() {
    static StreamBackend stream;
    if (g_backend) return *g_backend;
    return g_default ? *g_default : stream;
}
void info(const QString& text, const QString& title) { backend().box(Icon::Information, title, text, Buttons::Ok); }
void warn(const QString& text, const QString& title) { backend().box(Icon::Warning, title, text, Buttons::Ok); }
void error(const QString& text, const QString& title) { backend().box(Icon::Error, title, text, Buttons::Ok); }
Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon) {
    return backend().box(icon, title, text, buttons);
}
// Compares with No rather than Yes, so any other answer a backend gives counts as consent. The
// stream backend answers No, which makes this false when there are no dialogs.
bool yes(const QString& text, const QString& title) { return ask(text, title, Buttons::YesNo) != Answer::No; }
bool okCancel(const QString& text, const QString& title) {
    return ask(text, title, Buttons::OkCancel) != Answer::Cancel;
}
std::optional<QString> input(const QString& title, const QString& prompt, const QString& value, bool password) {
    return backend().input(title, prompt, value, password);
}
QString openFile(const QString& title, const QString& dir, const QString& filter) {
    return backend().openFile(title, dir, filter);
}
QString saveFile(const QString& title, const QString& dir, const QString& filter, QString* selectedFilter) {
    return backend().saveFile(title, dir, filter, selectedFilter);
}
QString chooseDir(const QString& title, const QString& dir) { return backend().chooseDir(title, dir); }
std::optional<QString> choosePrinter(const QString& title) { return backend().choosePrinter(title); }

}  // namespace Msg
