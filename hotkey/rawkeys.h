// Key state kept from the raw keyboard and mouse reports Windows sends for the whole desktop
// (WM_INPUT): the hot key then hears of each press as it happens instead of at the next poll.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "hotkey/keystate.h"

namespace brelvia {

// A keyboard report in the numbers of RAWKEYBOARD.
struct TRawKeyboard {
    uint16_t makeCode = 0;
    uint16_t flags = 0;  // kRawKeyBreak, kRawKeyE0, kRawKeyE1
    uint16_t vkey = 0;
};
inline constexpr uint16_t kRawKeyBreak = 0x01;  // RI_KEY_BREAK: the key came up
inline constexpr uint16_t kRawKeyE0 = 0x02;     // RI_KEY_E0: the right-hand or grey key
inline constexpr uint16_t kRawKeyE1 = 0x04;     // RI_KEY_E1: part of Pause's sequence

class TRawKeyState : public IKeyState {
public:
    // True when a key went down or up: the hot key is asked then. A key's auto-repeat is no
    // change.
    bool Keyboard(const TRawKeyboard& report);
    // RAWMOUSE's usButtonFlags: the physical buttons' changes, before any swap.
    bool Mouse(uint16_t buttonFlags);
    int16_t GetAsyncKeyState(int vk) override;
    // A repeat never sets the "went down" bit here.
    bool FreshPressesOnly() const override { return true; }
    // The first key or button that went down since the last call, a key named by the namer.
    TKeyPress TakePress() override;
    // Names a key from its report: the one-sided virtual key, the make code and kRawKeyE0.
    using TNamer = std::function<std::string(int vk, uint16_t makeCode, bool e0)>;
    void SetNamer(TNamer namer) { FNamer = std::move(namer); }

private:
    bool Change(int vk, bool down);

    std::array<bool, 256> FDown{};
    std::array<bool, 256> FLatched{};
    TKeyPress FPress;
    TNamer FNamer;
};

}  // namespace brelvia
