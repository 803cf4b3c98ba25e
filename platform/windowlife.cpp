#include "platform/windowlife.h"

#include <algorithm>
#include <vector>

namespace {
struct Entry {
    QPointer<QObject> window;
    WindowLife::End end;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}

void dropDead() {
    auto& e = entries();
    e.erase(std::remove_if(e.begin(), e.end(), [](const Entry& x) { return x.window.isNull(); }), e.end());
}
}  // namespace

namespace WindowLife {
void adopt(QObject* window, End end) {
    if (!window) return;
    dropDead();
    auto& e = entries();
    if (std::any_of(e.begin(), e.end(), [window](const Entry& x) { return x.window == window; })) return;
    e.push_back({window, end});
}

int count() {
    dropDead();
    return int(entries().size());
}
}  // namespace WindowLife

void destroyWindows() {
    auto& e = entries();
    // One at a time, from the back: a window's end may create or end another window, which changes
    // the list under us.
    for (;;) {
        dropDead();
        if (e.empty()) return;
        auto it = std::find_if(e.rbegin(), e.rend(), [](const Entry& x) { return x.end == WindowLife::End::WithOthers; });
        const std::size_t i = it != e.rend() ? std::size_t(std::distance(it, e.rend()) - 1) : e.size() - 1;
        QPointer<QObject> w = e[i].window;
        e.erase(e.begin() + std::ptrdiff_t(i));
        delete w.data();
    }
}
