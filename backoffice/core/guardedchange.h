#pragma once
// A change started from a window: a database failure is shown as the window's own failure text
// with the database's reason below it, and the caller learns that the change did not land.
#include <QString>
#include <functional>

// False after showing `failure` when `change` throws DbError.
bool guardedChange(const QString& failure, const std::function<void()>& change);
