#pragma once
// The two-level category tree of 类别表. Categories are named by text everywhere (商品表 and every
// line table copy 商品类别; 品名表 files names under 类别名), so a rename rewrites every copy.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Db;

namespace Categories {

struct Node {
    QString name;   // 类别名
    QString code;   // 类别码
    QList<Node> children;
};

struct Row {
    QString name, code, parent;  // 类别名, 类别码, 母类别名
    int level = 0;               // 级别: 1 second level, anything else first level
};

// name[code], "空" for an empty code.
QString label(const QString& name, const QString& code);

// First-level rows (级别 <> 1) in pinyin order, each with its second-level rows.
QList<Node> tree(const Db& db);
// With no first-level category left, every category becomes first-level. True when it did.
bool promoteWhenNoRoots(const Db& db);

std::optional<Row> find(const Db& db, const QString& name);
bool exists(const Db& db, const QString& name);
// 类别码 of the category, trimmed; empty when none.
QString codeOf(const Db& db, const QString& name);

enum class Result { Done, EmptyName, CodeTooLong, NameTaken, HasChildren, NotFound };

// The code may hold at most 5 bytes of code page 936.
bool codeFits(const QString& code);

// A new category: level 1 under a non-empty parent, else first level. Logged.
Result add(const Db& db, const QString& user, const QString& name, const QString& code, const QString& parent);
// Renames oldName (and sets code and parent) and carries the new name into 商品表, the five line
// tables and 品名表, and into the parent name of its second-level categories; one transaction.
// A new name that another category has is refused. Logged.
Result rename(const Db& db, const QString& user, const QString& oldName, const QString& newName, const QString& code,
              const QString& parent);
// Deletes the category's rows; refused while second-level categories name it as parent.
// Products and lines keep their text. Logged.
Result remove(const Db& db, const QString& user, const QString& name);

}  // namespace Categories
