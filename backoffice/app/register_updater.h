#pragma once
// The updater Renwold is a program of its own: the back office's command "更新软件主程序(&C)", the
// quick-list entry "Renwold" and the start-up check start it beside the back office.
#include <QString>
#include <QStringList>
#include <functional>

namespace UpdaterStart {
using Starter = std::function<bool(const QString& program, const QStringList& args)>;
// tag 0: with its window; tag 1 (the start-up check): unattended, "doit". A running updater is
// asked to close first. Nothing happens for the OEM address "about:bank".
void start(int tag, const QString& oemWebAddress, const Starter& starter);
}  // namespace UpdaterStart

// Registers "N21Click" (args "Tag": 0 or 1).
void registerUpdaterCommand();
