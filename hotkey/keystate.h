// The system-wide state of one key or mouse button, by Windows virtual-key code.
#pragma once

#include <cstdint>
#include <string>

namespace brelvia {

// The bit of a key-state answer that says the key is down at the moment of the question.
inline constexpr int16_t kKeyDownNow = static_cast<int16_t>(0x8000);

// A key or button that went down: its code as the hot key asks for it (a virtual-key code, or
// kEvCodeBase and the kernel's code, hotkey/learnkey.h) and the name the system gives it.
struct TKeyPress {
    int code = 0;  // 0: none
    std::string name;
};

class IKeyState {
public:
    virtual ~IKeyState() = default;
    // Non-zero when the key is down now (most significant bit) or went down since the previous
    // question about it (least significant bit); zero otherwise or when the state is withheld.
    virtual int16_t GetAsyncKeyState(int vk) = 0;
    // True where the "went down" bit is set only by a fresh press, never by the key's own
    // auto-repeat (the kernel's input devices). A press then reported for a key that was down
    // at the previous question means it came up and went down again in between. The Windows
    // key state also sets the bit for a repeat, and the others are asked at every event.
    virtual bool FreshPressesOnly() const { return false; }
    // False where a held key cannot be told from a tap (a desktop that reports each release at
    // the moment of its press, and no other source of the release): hold to talk then toggles
    // at each press, and no release ends a keying.
    virtual bool TellsHeld() const { return true; }
    // The first key or button that went down since the previous call (code 0 for none), for
    // learning a hot key. A source that cannot tell answers none.
    virtual TKeyPress TakePress() { return {}; }
};

}  // namespace brelvia
