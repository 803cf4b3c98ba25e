/*
 * Builds a Qt style sheet from a table of colours, sets it on the whole application and keeps the
 * chosen number in the settings. installSkins must run first, as it sets the window's base height
 * and fills the two hooks that lead to the functions here. A choice passes through apply, which
 * changes the look, and then through store, which writes it; loadStoredSkin reads it back and
 * applies it without storing again.
 */
#include "cashdesk/skins.h"

#include <QApplication>

#include "cashdesk/mainform.h"
#include "common/db.h"
#include "common/settings.h"
#include "platform/msg.h"

namespace Cash {
namespace {
const QString kKey = QStringLiteral("收银台皮肤风格");
int g_current = -1;

struct Look {
    const char* window;  // window and panel background
    const char* text;
    const char* field;   // edits, lists, grids
    const char* button;
    const char* accent;  // selection, hovered button
};
// The position in this table is the number stored in the settings, so moving a row changes what
// saved choices show.
constexpr Look kLooks[Skins::kCount] = {
    {"#dfe8f5", "#1a2a40", "#ffffff", "#c3d5ee", "#3a6fb0"},  // blue
    {"#e6f2e6", "#1d3320", "#ffffff", "#c6e2c6", "#3f8a4a"},  // green
    {"#f4ebe0", "#3b2a18", "#fffaf3", "#e6d2b8", "#a8692a"},  // sand
    {"#2b2f36", "#e4e7eb", "#1e2126", "#3c424b", "#5a8fd6"},  // dark
    {"#f2e6ee", "#3a1f30", "#ffffff", "#e2c8d8", "#a34a7d"},  // rose
    {"#e9e9e9", "#202020", "#ffffff", "#d0d0d0", "#606060"},  // silver
    {"#e0f0f2", "#133338", "#ffffff", "#bfe0e4", "#2a8c96"},  // teal
    {"#f7f0d8", "#3a3210", "#fffdf2", "#eadc9e", "#b08a10"},  // gold
};

// Any number outside 0 to 7 gives an empty sheet, which takes the styling off, and is recorded as
// -1.
void apply(int t) {
    qApp->setStyleSheet(Skins::styleSheet(t));
    g_current = (t >= 0 && t < Skins::kCount) ? t : -1;
}
}  // namespace

QString Skins::styleSheet(int t) {
    if (t < 0 || t >= kCount) return {};
    const Look& l = kLooks[t];
    // %5 is border, selection and hover colour at once, and hovered text takes the field colour
    // %3, so accent and field must contrast.
    return QStringLiteral(
               "QMainWindow, QDialog, QFrame, QMenu { background: %1; color: %2; }\n"
               "QLabel, QRadioButton, QCheckBox { color: %2; }\n"
               "QLineEdit, QComboBox, QDateEdit, QTableView, QListView, QTextEdit {"
               " background: %3; color: %2; border: 1px solid %5; selection-background-color: %5; }\n"
               "QPushButton, QToolButton { background: %4; color: %2; border: 1px solid %5; padding: 3px 8px; }\n"
               "QPushButton:hover, QToolButton:hover { background: %5; color: %3; }\n"
               "QMenu::item:selected { background: %5; color: %3; }\n"
               "QHeaderView::section { background: %4; color: %2; border: 1px solid %5; }\n"
               "QScrollBar { background: %1; }\n"
               "QScrollBar::handle { background: %4; border: 1px solid %5; }\n")
        .arg(QLatin1String(l.window), QLatin1String(l.text), QLatin1String(l.field), QLatin1String(l.button),
             QLatin1String(l.accent));
}

int Skins::current() { return g_current; }

namespace {
void store(const QString& value) {
    try {
        // The look is already on when this runs, so a failed write loses only the choice for the
        // next login.
        Settings::write(Db::main(), kKey, value);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("界面风格保存失败。\n") + e.message());
    }
}
}  // namespace

void N7Click(Tform1& main, int t) {
    if (t < 0 || t >= Skins::kCount) return;
    apply(t);
    // Only the base height of 650 is raised, so a second choice finds 660 and adds nothing.
    if (main.minimumHeight() == 650) main.setMinimumHeight(660);
    store(QString::number(t));
}

void N27Click(Tform1& main) {
    Q_UNUSED(main);
    apply(-1);
    store(QStringLiteral("无"));
}

void loadStoredSkin(Tform1& main) {
    const QString v = Settings::read(Db::main(), kKey).trimmed();
    if (v.isEmpty() || v == QStringLiteral("无")) return;
    bool ok = false;
    const int t = v.toInt(&ok);
    if (!ok || t < 0 || t >= Skins::kCount) {
        Msg::warn(QStringLiteral("收银台皮肤风格 '") + v + QStringLiteral("' 不是有效的皮肤编号，使用缺省界面。"));
        return;
    }
    apply(t);
    // From the 650 of installSkins this gives 660, at which N7Click no longer raises it.
    main.setMinimumHeight(main.minimumHeight() + 10);
}

void installSkins(Tform1& main) {
    main.setMinimumHeight(650);
    // The hook counts from 1 and keeps 0 for the plain look: 3 becomes skin 2 and is stored as
    // "2".
    main.setSkin = [&main](int n) {
        if (n == 0)
            N27Click(main);
        else
            N7Click(main, n - 1);
    };
    main.loadSkin = [&main] { loadStoredSkin(main); };
}
}  // namespace Cash
