#pragma once
// The most readers a whole-shop read started, counted from the readers' own threads.
#include <atomic>
#include <functional>

#include "common/stock.h"

// A hook for Stock::setReaderHook that raises `most` to the number of readers started so far;
// raised atomically, as the readers start at once.
inline std::function<void(int, bool)> countReaders(std::atomic<int>& most) {
    return [&most](int reader, bool started) {
        if (!started) return;
        int seen = most.load();
        while (seen < reader + 1 && !most.compare_exchange_weak(seen, reader + 1)) {
        }
    };
}
