#pragma once
// The life of the program's windows. Each window exists once per run, created on first use by its
// accessor, which registers it here once; destroyWindows() ends every registered window, at the
// program's end and between test cases. Nothing else ends a run's windows.
//
// Order: the windows created last end first (a window may lean on one it created or found while it
// was built), and the program's main windows (registered with End::Last) end after all others,
// since the others may still reach the main window while they close. A window created while others
// are ending is ended too: nothing registered outlives destroyWindows().
//
// The registry holds guarded pointers: a window deleted some other way simply drops out.
#include <QObject>
#include <QPointer>
#include <utility>

namespace WindowLife {
enum class End { WithOthers, Last };
// Registers a window created on first use (once; a second call for the same window changes nothing).
void adopt(QObject* window, End end = End::WithOthers);
// The windows registered and still alive (tests).
int count();
}  // namespace WindowLife

// Ends every window registered this run (see above). Ending twice is harmless.
void destroyWindows();

// The accessor shape: `return onceWindow(g_form);` creates the window on first use and registers
// it. `make` builds it when the constructor needs arguments or the window some setting-up.
template <class W, class Make>
W& onceWindow(QPointer<W>& slot, Make&& make, WindowLife::End end = WindowLife::End::WithOthers) {
    if (!slot) {
        W* w = std::forward<Make>(make)();
        slot = w;
        WindowLife::adopt(w, end);
    }
    return *slot;
}
template <class W>
W& onceWindow(QPointer<W>& slot, WindowLife::End end = WindowLife::End::WithOthers) {
    return onceWindow(slot, [] { return new W; }, end);
}
