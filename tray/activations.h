// The tray icon's activations where the host reports each click as one (a StatusNotifierItem
// host has no double click): the clicks of a double click, and any that follow closer together
// than the desktop's double-click interval, are one activation.
#pragma once

#include <cstdint>

namespace brelvia {

class TActivations {
public:
    // An activation at `nowMs` (a steady clock); true when it counts.
    bool Counts(int64_t nowMs, int intervalMs) {
        const bool counts = !FSeen || nowMs - FLastMs >= intervalMs;
        FSeen = true;
        FLastMs = nowMs;
        return counts;
    }

private:
    bool FSeen = false;
    int64_t FLastMs = 0;  // the previous activation, counted or not
};

}  // namespace brelvia
