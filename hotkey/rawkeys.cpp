#include "hotkey/rawkeys.h"

#include <cstddef>
#include <utility>

namespace brelvia {

namespace {

constexpr int kShift = 0x10, kControl = 0x11, kMenu = 0x12;
constexpr int kLShift = 0xA0, kRShift = 0xA1;
constexpr uint16_t kRightShiftScan = 0x36;
// Reports without a key of their own: the keyboard's overrun and the prefixes of sequences.
constexpr uint16_t kNoKey = 0xFF;

// The one-sided key of a report: Windows reports either Shift, Control and Alt by their shared
// code. Zero for a report that is no key press: the shifts the keyboard itself sends around the
// grey keys (prefixed E0), and the Control that opens Pause's sequence.
int SidedKey(const TRawKeyboard& r) {
    const bool e0 = (r.flags & kRawKeyE0) != 0;
    switch (r.vkey) {
        case kShift:
            if (e0) return 0;
            return r.makeCode == kRightShiftScan ? kRShift : kLShift;
        case kControl:
            if ((r.flags & kRawKeyE1) != 0) return 0;
            return e0 ? 0xA3 : 0xA2;
        case kMenu:
            return e0 ? 0xA5 : 0xA4;
        case kNoKey:
            return 0;
        default:
            return r.vkey;
    }
}

// The either-side key a one-sided one also stands for, 0 for none.
int EitherSide(int vk) {
    if (vk >= 0xA0 && vk <= 0xA5) return kShift + (vk - 0xA0) / 2;
    return 0;
}

struct TButton {
    uint16_t down, up;
    int vk;
};

// RI_MOUSE_*_BUTTON_DOWN and _UP; buttons 4 and 5 are the side buttons, X1 and X2.
constexpr TButton kButtons[] = {{0x0001, 0x0002, 0x01},
                                {0x0004, 0x0008, 0x02},
                                {0x0010, 0x0020, 0x04},
                                {0x0040, 0x0080, 0x05},
                                {0x0100, 0x0200, 0x06}};

}  // namespace

bool TRawKeyState::Keyboard(const TRawKeyboard& report) {
    const int vk = SidedKey(report);
    if (vk <= 0 || vk >= static_cast<int>(FDown.size())) return false;
    const bool down = (report.flags & kRawKeyBreak) == 0;
    const bool changed = Change(vk, down);
    if (changed && down && !FPress.code)
        FPress = {vk, FNamer ? FNamer(vk, report.makeCode, (report.flags & kRawKeyE0) != 0) : ""};
    if (const int either = EitherSide(vk)) {
        // Either side's key is down while one of its two is.
        const int pair = vk ^ 1;
        Change(either, down || FDown[static_cast<size_t>(pair)]);
    }
    return changed;
}

bool TRawKeyState::Mouse(uint16_t buttonFlags) {
    bool changed = false;
    for (const TButton& b : kButtons) {
        if ((buttonFlags & b.down) && Change(b.vk, true)) {
            changed = true;
            if (!FPress.code) FPress.code = b.vk;
        }
        if (buttonFlags & b.up) changed = Change(b.vk, false) || changed;
    }
    return changed;
}

bool TRawKeyState::Change(int vk, bool down) {
    const auto i = static_cast<size_t>(vk);
    if (FDown[i] == down) return false;
    FDown[i] = down;
    if (down) FLatched[i] = true;
    return true;
}

TKeyPress TRawKeyState::TakePress() {
    return std::exchange(FPress, {});
}

int16_t TRawKeyState::GetAsyncKeyState(int vk) {
    if (vk < 0 || vk >= static_cast<int>(FDown.size())) return 0;
    const auto i = static_cast<size_t>(vk);
    const bool went = FLatched[i];
    FLatched[i] = false;
    return static_cast<int16_t>((FDown[i] ? kKeyDownNow : 0) | (went ? 1 : 0));
}

}  // namespace brelvia
