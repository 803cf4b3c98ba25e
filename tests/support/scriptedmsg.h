#pragma once
// The Msg seam's test double: answers come from a script, every text shown is recorded.
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "platform/msg.h"

class ScriptedMsg : public Msg::Backend {
public:
    struct Shown {
        QString kind;  // "box", "input", "open", "save", "dir", "printer"
        Msg::Icon icon = Msg::Icon::None;
        Msg::Buttons buttons = Msg::Buttons::Ok;
        QString title;
        QString text;
    };

    ScriptedMsg();   // installs itself
    ~ScriptedMsg() override;  // restores the real dialogs

    // Scripted answers, taken in order by the next question of their kind.
    void answer(Msg::Answer a) { answers_.push_back(a); }
    void answerInput(const QString& text) { inputs_.push_back({false, text}); }
    void answerInputCancel() { inputs_.push_back({true, {}}); }
    void answerFile(const QString& path, const QString& filter = {}) { files_.push_back({path, filter}); }
    void answerPrinter(const QString& name) { printers_.push_back({false, name}); }
    void answerPrinterCancel() { printers_.push_back({true, {}}); }
    // Unscripted boxes take this answer: Ok, Yes or Retry (the first button) by default.
    void setDefaultAnswer(std::optional<Msg::Answer> a) { default_ = a; }

    // Runs while a box is open (before it is answered): what else could happen meanwhile.
    void setWhileOpen(std::function<void(const Shown&)> f) { whileOpen_ = std::move(f); }

    const QList<Shown>& shown() const { return shown_; }
    QStringList texts() const;         // every text shown, in order
    QString lastText() const;
    bool saw(const QString& text) const;  // a box with exactly this text was shown
    void clear() { shown_.clear(); }
    int unusedAnswers() const { return int(answers_.size() + inputs_.size() + files_.size() + printers_.size()); }

    Msg::Answer box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) override;
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& value,
                                 bool password) override;
    QString openFile(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& title, const QString& dir, const QString& filter,
                     QString* selectedFilter) override;
    QString chooseDir(const QString& title, const QString& dir) override;
    std::optional<QString> choosePrinter(const QString& title) override;

private:
    std::deque<Msg::Answer> answers_;
    struct Text {
        bool cancelled;
        QString text;
    };
    std::deque<Text> inputs_;
    std::deque<std::pair<QString, QString>> files_;
    std::deque<Text> printers_;
    std::optional<Msg::Answer> default_;
    QList<Shown> shown_;
    std::function<void(const Shown&)> whileOpen_;
};
