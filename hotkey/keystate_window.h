// Key state from the program's own window: fed with the key and button events the window
// receives (as the kernel's key codes). The last resort where no source sees the whole desktop
// (a Wayland desktop without readable input devices, no X server): the hot key then works while
// this window has the keyboard focus or the mouse.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <utility>

#include "hotkey/keystate.h"

namespace brelvia {

class TKeyStateWindow : public IKeyState {
public:
    // A key or button (KEY_* or BTN_* code) went down or up in the window. `numLock`: the
    // keypad gave a digit; `control`: Control was held.
    void Change(unsigned code, bool down, bool numLock, bool control);
    int16_t GetAsyncKeyState(int vk) override;
    // The window knows no names of keys: the learner names one by its code.
    TKeyPress TakePress() override { return std::exchange(FPress, {}); }

private:
    std::set<unsigned> FDown;
    std::array<bool, 256> FLatched{};
    std::set<unsigned> FLatchedCodes;  // by kernel code, for a learned key
    TKeyPress FPress;
    bool FNumLock = false;
    bool FControl = false;
};

}  // namespace brelvia
