/*
 * Replaces the program's dialogs for as long as the object lives: each call records what would
 * have been shown, then returns at once with a scripted or a default reply. Boxes, inputs, file
 * dialogs and printer choices each take from the front of their own queue. Opening, saving and
 * choosing a folder share the one file queue, so their paths must be scripted in the order the
 * program asks.
 */
#include "scriptedmsg.h"

ScriptedMsg::ScriptedMsg() { Msg::setBackend(this); }
ScriptedMsg::~ScriptedMsg() { Msg::setBackend(nullptr); }

QStringList ScriptedMsg::texts() const {
    QStringList out;
    for (const Shown& s : shown_) out << s.text;
    return out;
}

QString ScriptedMsg::lastText() const { return shown_.isEmpty() ? QString() : shown_.last().text; }

bool ScriptedMsg::saw(const QString& text) const {
    // Only boxes count; the same words as an input's prompt do not match.
    for (const Shown& s : shown_)
        if (s.kind == QLatin1String("box") && s.text == text) return true;
    return false;
}

Msg::Answer ScriptedMsg::box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) {
    shown_.append({QStringLiteral("box"), icon, buttons, title, text});
    // Runs before the queue is looked at, so the callback can still script the answer to this very
    // box.
    if (whileOpen_) whileOpen_(shown_.last());
    if (buttons == Msg::Buttons::Ok) return Msg::Answer::Ok;  // nothing to choose: no scripted answer taken
    if (!answers_.empty()) {
        Msg::Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // The order is scripted answer, then the default set by the test, then the first button: an
    // unscripted YesNo box gives Yes.
    if (default_) return *default_;
    switch (buttons) {
    case Msg::Buttons::YesNo:
    case Msg::Buttons::YesNoCancel: return Msg::Answer::Yes;
    case Msg::Buttons::RetryCancel: return Msg::Answer::Retry;
    default: return Msg::Answer::Ok;
    }
}

std::optional<QString> ScriptedMsg::input(const QString& title, const QString& prompt, const QString& value, bool) {
    shown_.append({QStringLiteral("input"), Msg::Icon::None, Msg::Buttons::OkCancel, title, prompt});
    // Unscripted, the prefilled value comes back, as if the user had pressed OK without typing.
    if (inputs_.empty()) return value;
    const Text t = inputs_.front();
    inputs_.pop_front();
    if (t.cancelled) return std::nullopt;
    return t.text;
}

QString ScriptedMsg::openFile(const QString& title, const QString&, const QString& filter) {
    shown_.append({QStringLiteral("open"), Msg::Icon::None, Msg::Buttons::OkCancel, title, filter});
    if (files_.empty()) return {};
    auto f = files_.front();
    files_.pop_front();
    return f.first;
}

QString ScriptedMsg::saveFile(const QString& title, const QString&, const QString& filter, QString* selectedFilter) {
    shown_.append({QStringLiteral("save"), Msg::Icon::None, Msg::Buttons::OkCancel, title, filter});
    if (files_.empty()) return {};
    auto f = files_.front();
    files_.pop_front();
    // Set only from a scripted file; when the queue is empty the caller's filter stays as it was.
    if (selectedFilter) *selectedFilter = f.second;
    return f.first;
}

QString ScriptedMsg::chooseDir(const QString& title, const QString&) {
    shown_.append({QStringLiteral("dir"), Msg::Icon::None, Msg::Buttons::OkCancel, title, {}});
    if (files_.empty()) return {};
    auto f = files_.front();
    files_.pop_front();
    return f.first;
}

std::optional<QString> ScriptedMsg::choosePrinter(const QString& title) {
    shown_.append({QStringLiteral("printer"), Msg::Icon::None, Msg::Buttons::OkCancel, title, {}});
    // An empty name means a choice was made without naming a printer; a cancel is nullopt and has
    // to be scripted.
    if (printers_.empty()) return QString();
    const Text t = printers_.front();
    printers_.pop_front();
    if (t.cancelled) return std::nullopt;
    return t.text;
}
