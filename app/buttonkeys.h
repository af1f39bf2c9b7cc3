// The keys that click the focused button (Space, Enter), counted once per physical press
// whatever the window system makes of a held key. Some X servers repeat a held key as a release
// and a press with the same timestamp, which a toolkit cannot always tell from a new press; a
// press whose timestamp equals the release just before it, of the same key, is such a repeat.
// While a screen reader listens to the keyboard, Qt hands every key event on again once the
// reader has seen it, without its timestamp (0): such a press is new unless flagged a repeat.
#pragma once

#include <cstdint>

namespace brelvia {

class TButtonKeys {
public:
    // A key went down at `time` (ms of the window system); true when it is a new press.
    bool Press(int key, uint64_t time, bool autoRepeat) {
        if (autoRepeat || FHeld == key) return false;
        const bool repeat = time != 0 && key == FReleased && time == FReleasedAt;
        FHeld = key;
        FReleased = 0;
        return !repeat;
    }
    // A key came up at `time`, for real or as the first half of a repeat.
    void Release(int key, uint64_t time, bool autoRepeat) {
        if (autoRepeat || FHeld != key) return;
        FHeld = 0;
        FReleased = key;
        FReleasedAt = time;
    }
    // The focus left the button: whatever is down is forgotten.
    void Reset() { *this = TButtonKeys(); }

private:
    int FHeld = 0;      // the key down now, 0 for none
    int FReleased = 0;  // the key released last, and when
    uint64_t FReleasedAt = 0;
};

}  // namespace brelvia
