// Where the hot key's key state comes from on Linux, chosen once at start: the kernel's input
// devices when at least one keyboard can be opened (they see every key, also under Wayland and
// on the console); the X server when not; otherwise none, where every key reads as up.
#pragma once

#include <memory>
#include <string>

#include "hotkey/keysource.h"

namespace brelvia {

enum class TKeySourceKind { Auto, Portal, Evdev, X11, None };

// "portal", "evdev", "x11", "none" or "auto"; false for anything else.
bool ParseKeySourceKind(const std::string& text, TKeySourceKind& kind);

struct TKeySourceChoice {
    std::unique_ptr<IKeySource> source;
    std::string said;  // one line for stderr: what was chosen and why
    // No input device could be opened: the hot key sees only the keys the X server gets, which
    // on a Wayland desktop are only those typed into X11 windows such as this one.
    bool noInputDevice = false;
};

// `forced` other than Auto takes that source whatever is there. `inputFolder` is where the
// device nodes live. The desktop's portal is not among these (it needs the session bus: the
// Qt program chooses it before it asks here), and Portal is taken as Auto.
TKeySourceChoice OpenKeySource(TKeySourceKind forced,
                               const std::string& inputFolder = "/dev/input");

// Every answer zero: no source of key state at all.
class TKeyStateNone : public IKeySource {
public:
    int16_t GetAsyncKeyState(int) override { return 0; }
    int EventFd() const override { return -1; }
    void Pump() override {}
    bool Blind() const override { return true; }
};

}  // namespace brelvia
