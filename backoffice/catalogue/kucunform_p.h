#pragma once
// What the two files of 库存信息 (kucunform.cpp: the form and its query; kucunform_commands.cpp:
// the commands) share.
#include <QString>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/msg.h"

namespace KuCunFormShared {

inline MainState& state() { return Form1().state(); }

// What the main window's commands say of a window not built into this program.
inline const QString kNotAvailable = QStringLiteral("此功能在本版本中暂未提供。");

// The stock figures change only through the lines; a failed statement says so in the shop's words.
inline void showDbError(const DbError& e) { Msg::error(QStringLiteral("数据库操作失败，数据没有改变。\n") + e.message()); }

}  // namespace KuCunFormShared
