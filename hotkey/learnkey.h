// A hot key beyond the rows of cbHotKey: the operator presses it and the program learns it.
// Its code is neutral to where it came from: a Windows virtual-key code (1..255) where the key
// has one, else the kernel's key or button code above kEvCodeBase (Linux only).
#pragma once

#include <cstdint>
#include <string>

#include "hotkey/hotkeys.h"
#include "hotkey/keystate.h"

namespace brelvia {

inline constexpr int kEvCodeBase = 0x10000;
inline constexpr int kVkEscape = 0x1B;
// How long learning waits for a press before it gives up (ms).
inline constexpr int64_t kLearnTimeoutMs = 10000;
// The rows after those of HotKeyNames: the learned key (while there is one), then this.
inline constexpr const char* kLearnKeyRow = "Learn a key...";

// The row of cbHotKey that arms learning: the last, after the learned key's when there is one.
inline int LearnKeyRow(bool learned) {
    return kHotKeyCount + (learned ? 1 : 0);
}

// A learned key, as HotKeyLearned= holds it: "vk 106 Multiply" or "ev 171 XF86Tools".
struct TLearnedKey {
    int code = 0;  // 0: none
    std::string name;

    bool operator==(const TLearnedKey&) const = default;
};

std::string LearnedKeyText(const TLearnedKey& key);
// False for anything LearnedKeyText does not write (a code out of range, no name).
bool ParseLearnedKey(const std::string& text, TLearnedKey& key);

// The row of HotKeyCodes whose virtual key is `code`, -1 for none.
int HotKeyRowOf(int code);

// The learning: armed by the choice of the last row, it takes the first key or button that
// goes down after that from the key state, Esc cancelling, and gives up after kLearnTimeoutMs.
class TKeyLearner {
public:
    enum class TOutcome { Idle, Waiting, Learned, Cancelled, TimedOut };

    explicit TKeyLearner(IKeyState& keys) : FKeys(keys) {}
    // A press already taken in (the click or key that chose the row) is none of the operator's.
    void Arm(int64_t nowMs);
    void Cancel() { FArmed = false; }
    bool Armed() const { return FArmed; }
    // Asks the key state; once it says anything but Waiting, learning is over (Idle after).
    TOutcome Poll(int64_t nowMs);
    // The key of the latest Learned: a named one; a key without a name is named by its code.
    const TLearnedKey& Learned() const { return FLearned; }

private:
    IKeyState& FKeys;
    bool FArmed = false;
    int64_t FArmedAt = 0;
    TLearnedKey FLearned;
};

}  // namespace brelvia
