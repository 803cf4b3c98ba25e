#pragma once
// Permission numbers 1-100 and the one test every command and window uses.
#include <QList>
#include <QString>

// Tests permission n of the logged-in user; on a refusal shows the refusal text (nothing when the
// text is empty: a silent refusal) and returns false.
bool checkRight(int n, const QString& refusal = QStringLiteral("您没有权限!"));

namespace Rights {
constexpr int kCount = 100;

struct Group {
    QString name;   // "进货管理" ...
    int first, last;
};
// The five groups of the permission tree, in order.
const QList<Group>& groups();
// The caption of a number ("进货单录入"), empty where the number has none.
QString caption(int n);
// The leaf text of the permission tree: "1--进货单录入", "8--", "86-".
QString leafText(int n);

// What a new staff row gets: the daily work (1-90) granted, the system group (91-100) not.
QString newStaffRights();
// Every permission (the reserved first user).
QString allRights();
}  // namespace Rights
