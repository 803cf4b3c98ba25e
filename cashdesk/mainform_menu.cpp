// The checkout window's help panel, the cart's pop-up menu and the keys of the parts that fill
// hooks (held orders, lock, shift end, skins).
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QTableView>
#include <QUrl>

#include "cashdesk/cart.h"
#include "cashdesk/mainform.h"
#include "common/product.h"
#include "platform/ui/grid.h"

namespace Cash {

namespace {

// A label that runs an action when clicked.
class ClickLabel : public QLabel {
public:
    ClickLabel(const QString& text, std::function<void()> action) : QLabel(text), action_(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on the press itself, without waiting for the release. An empty action_ is skipped,
    // because calling an empty std::function throws.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && action_) action_();
    }

private:
    std::function<void()> action_;
};

}  // namespace

// Emits the shortcut's own activated signal, so the slots connected to the key run as if it had
// been pressed. The text must be spelled exactly as it was inserted in keyMap; for an unknown one
// value() gives a null pointer and nothing happens.
void Tform1::runKey(const QString& key) {
    if (QShortcut* sc = keyMap.value(key)) emit sc->activated();
}

void Tform1::N22Click() {
    if (MemTableEh1->count() == 0) return;
    // Without a current row the first one is taken: -1 becomes 0. sourceRow turns the grid's row
    // into the row of MemTableEh1 before a value is read.
    const int row = DBGridEh1->sourceRow(DBGridEh1->currentRow() < 0 ? 0 : DBGridEh1->currentRow());
    const QString path = Product::picturePath(MemTableEh1->value(row, QStringLiteral("商品编号")).toString());
    // A missing file or a folder is passed over silently; a picture opens in the desktop's own
    // program for its type.
    if (!path.isEmpty() && QFileInfo(path).isFile()) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Needs DBGridEh1 and the central widget to exist already. Labels and menu entries keep a key's
// text and look it up at the click, so a shortcut put into keyMap after this call is found too.
void Tform1::setUpMenus() {
    // The parts that fill these hooks come later; their keys are here already.
    const auto hook = [this](const char* seq, std::function<void()>* target) {
        auto* sc = new QShortcut(QKeySequence(QString::fromLatin1(seq)), this);
        sc->setContext(Qt::WindowShortcut);
        // The hook's address is captured, not its present content, and read at each press: a hook
        // filled later works without connecting again, and while it is empty the key does nothing.
        connect(sc, &QShortcut::activated, this, [target] {
            if (*target) (*target)();
        });
        keyMap.insert(QString::fromLatin1(seq), sc);
    };
    hook("F7", &holdOrder);
    hook("Ins", &holdOrder);
    hook("F8", &recallOrder);
    hook("PgDown", &recallOrder);
    hook("Alt+L", &lockScreen);
    hook("Alt+K", &lockScreen);
    hook("Alt+X", &shiftEnd);

    // The help panel: each pair of labels runs its key's action.
    HelpPanel1 = new QFrame(centralWidget());
    auto* g = new QGridLayout(HelpPanel1);
    // key is the text shown, runs the name looked up in keyMap. They differ in two rows: Break is
    // looked up as Pause and Delete as Del.
    const struct {
        const char* caption;
        const char* key;
        const char* runs;
    } help[] = {
        {"添加商品：", "F1", "F1"},      {"选择客户：", "F2", "F2"},     {"选业务员：", "F3", "F3"},
        {"统一折扣：", "F4", "F4"},      {"修改数量：", "F5", "F5"},     {"付款方式：", "F6", "F6"},
        {"挂单[00]：", "F7", "F7"},      {"取    单：", "F8", "F8"},     {"数量减少：", "F9", "F9"},
        {"打印上单：", "F10", "F10"},    {"清    空：", "F11", "F11"},   {"结    帐：", "F12", "F12"},
        {"仓库：", "Alt+C", "Alt+C"},    {"锁屏：", "Alt+L", "Alt+L"},   {"热销商品：", "Alt+A", "Alt+A"},
        {"开 钱 箱：", "Break", "Pause"}, {"下班：", "Alt+X", "Alt+X"},   {"删除：", "Delete", "Del"},
    };
    int i = 0;
    for (const auto& h : help) {
        const QString runs = QString::fromLatin1(h.runs);
        auto* caption = new ClickLabel(QString::fromUtf8(h.caption), [this, runs] { runKey(runs); });
        auto* key = new ClickLabel(QString::fromLatin1(h.key), [this, runs] { runKey(runs); });
        if (runs == QLatin1String("F9")) caption->setToolTip(QStringLiteral("提示：适合用于退货"));
        if (runs == QLatin1String("F7")) HoldCountLabel = caption;
        // Six pairs to a row, two grid columns to a pair. F8 has i = 7: row 1, its caption in
        // column 2 and its key in column 3.
        g->addWidget(caption, i / 6, (i % 6) * 2);
        g->addWidget(key, i / 6, (i % 6) * 2 + 1);
        ++i;
    }
    // The panel goes in before the layout's last item: with four items the index is 3. The cast
    // gives null when the layout is missing or is no box layout, and the panel is then not placed
    // by it.
    if (auto* v = qobject_cast<QBoxLayout*>(centralWidget()->layout())) v->insertWidget(v->count() - 1, HelpPanel1);

    // The cart's pop-up menu.
    MiniMenu = new QMenu(this);
    // Returns the action, so that a caller can hide the entry or keep it for its check mark.
    const auto item = [this](const QString& text, std::function<void()> f) {
        QAction* a = MiniMenu->addAction(text);
        connect(a, &QAction::triggered, this, std::move(f));
        return a;
    };
    item(QStringLiteral("直接确认交易(隐藏)"), [this] { N18Click(); })->setVisible(false);
    item(QStringLiteral("【确 定 结 帐】"), [this] { SpeedButton1Click(); });
    item(QStringLiteral("增加1数量(+键)"), [this] { N2Click(); });
    item(QStringLiteral("减少1数量(F9键)"), [this] { N3Click(); });
    item(QStringLiteral("删除所选商品(Delete)"), [this] { N011Click(); });
    MiniMenu->addSeparator();
    // The entries that go through runKey do just what the key does, which is nothing while no
    // shortcut is stored under that text.
    item(QStringLiteral("锁屏(主界面锁定)"), [this] { runKey(QStringLiteral("Alt+L")); });
    item(QStringLiteral("下班交接"), [this] { runKey(QStringLiteral("Alt+X")); });
    item(QStringLiteral("新增客户"), [this] { runKey(QStringLiteral("Alt+B")); });
    item(QStringLiteral("打印预览"), [this] { runKey(QStringLiteral("Alt+P")); });
    item(QStringLiteral("直接打印小票"), [this] { runKey(QStringLiteral("Ctrl+Return")); });
    // Works as a switch. raise() puts the panel above its sibling widgets, and the focus moves
    // with it: to the format list on opening, back to the barcode box on closing.
    item(QStringLiteral("更改打印格式文件"), [this] {
        if (Panel8->isVisible()) {
            Panel8->hide();
            RzButtonEdit2->setFocus();
        } else {
            Panel8->show();
            Panel8->raise();
            FlatComboBox3->setFocus();
        }
    });
    item(QStringLiteral("打印方式开钱箱(Home键)"), [this] { runKey(QStringLiteral("Home")); });
    QMenu* skins = MiniMenu->addMenu(QStringLiteral("更改界面风格"));
    const char* skinNames[] = {"皮肤一", "皮肤二", "皮肤三", "皮肤四", "皮肤五", "皮肤六", "皮肤七", "皮肤八"};
    // Skins count from 1, since 0 cancels the skin: the first entry has n = 0 and calls
    // setSkin(1). n is captured by value, so an entry keeps its own number after the loop.
    for (int n = 0; n < 8; ++n)
        connect(skins->addAction(QString::fromUtf8(skinNames[n])), &QAction::triggered, this, [this, n] {
            if (setSkin) setSkin(n + 1);
        });
    skins->addSeparator();
    connect(skins->addAction(QStringLiteral("取消皮肤")), &QAction::triggered, this, [this] {
        if (setSkin) setSkin(0);
    });
    MiniMenu->addSeparator();
    PriceTypeItems[0] = item(QStringLiteral("全部使用单价       Alt+1"), [this] { N8Click(); });
    PriceTypeItems[1] = item(QStringLiteral("全部使用批发价     Alt+2"), [this] { N9Click(); });
    PriceTypeItems[2] = item(QStringLiteral("全部使用会员价     Alt+3"), [this] { N10Click(); });
    // No QActionGroup ties the three together, so Qt does not clear the other marks when one is
    // clicked. The window starts with the first one marked.
    for (QAction* a : PriceTypeItems) a->setCheckable(true);
    PriceTypeItems[0]->setChecked(true);
    item(QStringLiteral("查看商品图片"), [this] { N22Click(); });
    MiniMenu->addSeparator();
    // Has no slot: choosing it just closes the menu.
    MiniMenu->addAction(QStringLiteral("取消"));
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the point comes in the viewport's coordinates, so it is mapped from the
    // viewport; mapping from the view would shift the menu by the size of the headers.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { MiniMenu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
}

}  // namespace Cash
