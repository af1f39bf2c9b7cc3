/*
 * Keeps the set of keys held in the window and a latch for each press, so that a tap that began
 * and ended between two questions is still answered. Change records the events; GetAsyncKeyState
 * matches them to virtual keys through a table and clears the latch it reports.
 */
#include "hotkey/keystate_window.h"

#include "hotkey/learnkey.h"
#include "hotkey/vkmap_evdev.h"

namespace brelvia {

namespace {

bool Holds(TEvCond cond, bool numLock, bool control) {
    switch (cond) {
        case TEvCond::Plain:
            return true;
        case TEvCond::NumLockOn:
            return numLock;
        case TEvCond::NumLockOff:
            return !numLock;
        case TEvCond::Control:
            return control;
        case TEvCond::NoControl:
            return !control;
    }
    return false;
}

}  // namespace

void TKeyStateWindow::Change(unsigned code, bool down, bool numLock, bool control) {
    FNumLock = numLock;
    FControl = control;
    if (!down) {
        FDown.erase(code);
        return;
    }
    FDown.insert(code);
    const auto holds = [numLock, control](TEvCond cond) { return Holds(cond, numLock, control); };
    for (const TVkEvCode& row : VkEvCodes())
        if (row.code == code && holds(row.cond)) FLatched[row.vk] = true;
    // Latched apart from the virtual keys: a question by one kind of code does not use up the
    // press for the other.
    FLatchedCodes.insert(code);
    // The first press stays until TakePress empties it; later ones do not replace it.
    if (!FPress.code) FPress.code = PressCodeOf(code, holds);
}

int16_t TKeyStateWindow::GetAsyncKeyState(int vk) {
    if (vk >= kEvCodeBase) {
        const auto code = static_cast<unsigned>(vk - kEvCodeBase);
        const bool went = FLatchedCodes.erase(code) > 0;
        return static_cast<int16_t>((FDown.count(code) ? kKeyDownNow : 0) | (went ? 1 : 0));
    }
    if (vk < 0 || vk >= static_cast<int>(FLatched.size())) return 0;
    bool down = false;
    // The latch went by Num Lock and Control at the press, but the held state goes by those of the
    // latest event, so it can change while the key stays down.
    for (const TVkEvCode& row : VkEvCodes())
        if (row.vk == vk && FDown.count(row.code) && Holds(row.cond, FNumLock, FControl))
            down = true;
    const bool went = FLatched[static_cast<size_t>(vk)];
    FLatched[static_cast<size_t>(vk)] = false;
    return static_cast<int16_t>((down ? kKeyDownNow : 0) | (went ? 1 : 0));
}

}  // namespace brelvia
