/*
 * Puts Qt Widgets dialogs behind the Msg backend interface, so callers get plain answers and never
 * touch a widget. Each call opens a modal dialog over the active window and returns once the user
 * closes it. Dismissal comes back as an empty optional, an empty string or a negative Answer,
 * depending on the call. A single static backend serves the program, and useDialogs() installs it
 * as the default.
 */
#include "platform/ui/msgdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace Msg {
namespace {

// Null when no window is active as well, in which case the dialog opens without a parent.
QWidget* parentWindow() { return qApp ? QApplication::activeWindow() : nullptr; }

class WidgetsBackend final : public Backend {
public:
    Answer box(Icon icon, const QString& title, const QString& text, Buttons buttons) override {
        QMessageBox mb(parentWindow());
        mb.setWindowTitle(title);
        mb.setText(text);
        switch (icon) {
        case Icon::None: mb.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: mb.setIcon(QMessageBox::Information); break;
        case Icon::Warning: mb.setIcon(QMessageBox::Warning); break;
        case Icon::Question: mb.setIcon(QMessageBox::Question); break;
        case Icon::Error: mb.setIcon(QMessageBox::Critical); break;
        }
        // Chinese captions on the buttons, as the shop's staff know them.
        auto add = [&](QMessageBox::StandardButton b, const char* caption) {
            // Only the caption changes: the button keeps its StandardButton identity, which the
            // switch on exec() below relies on.
            mb.addButton(b)->setText(QString::fromUtf8(caption));
        };
        switch (buttons) {
        case Buttons::Ok: add(QMessageBox::Ok, "确定"); break;
        case Buttons::OkCancel: add(QMessageBox::Ok, "确定"); add(QMessageBox::Cancel, "取消"); break;
        case Buttons::YesNo: add(QMessageBox::Yes, "是"); add(QMessageBox::No, "否"); break;
        case Buttons::YesNoCancel:
            add(QMessageBox::Yes, "是"); add(QMessageBox::No, "否"); add(QMessageBox::Cancel, "取消");
            break;
        case Buttons::RetryCancel: add(QMessageBox::Retry, "重试"); add(QMessageBox::Cancel, "取消"); break;
        }
        switch (mb.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Retry: return Answer::Retry;
        // Cancel has no case of its own and ends here. A Yes/No box offers no Cancel, so its
        // callers get No instead of an answer they did not ask for.
        default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
        }
    }
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& value,
                                 bool password) override {
        bool ok = false;
        QString s = QInputDialog::getText(parentWindow(), title, prompt,
                                          password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
        // ok separates a cancelled prompt from an empty text that was accepted; the latter returns
        // an optional holding "".
        if (!ok) return std::nullopt;
        return s;
    }
    // An empty string means the user cancelled; the same holds for saveFile() and chooseDir().
    QString openFile(const QString& title, const QString& dir, const QString& filter) override {
        return QFileDialog::getOpenFileName(parentWindow(), title, dir, filter);
    }
    QString saveFile(const QString& title, const QString& dir, const QString& filter,
                     QString* selectedFilter) override {
        return QFileDialog::getSaveFileName(parentWindow(), title, dir, filter, selectedFilter);
    }
    QString chooseDir(const QString& title, const QString& dir) override {
        return QFileDialog::getExistingDirectory(parentWindow(), title, dir);
    }
    // The QPrinter only receives the dialog's choice. Just its name leaves this method, so copies
    // or page ranges set in the dialog are dropped.
    std::optional<QString> choosePrinter(const QString& title) override {
        QPrinter printer;
        QPrintDialog dlg(&printer, parentWindow());
        dlg.setWindowTitle(title);
        if (dlg.exec() != QDialog::Accepted) return std::nullopt;
        return printer.printerName();
    }
};

}  // namespace

Backend& widgetsBackend() {
    // Built on the first call and kept until the program ends, so the pointer given to
    // setDefaultBackend() stays valid.
    static WidgetsBackend b;
    return b;
}

void useDialogs() { setDefaultBackend(&widgetsBackend()); }

}  // namespace Msg
