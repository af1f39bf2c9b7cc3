// Key and mouse-button state from the kernel's input devices (/dev/input/event*), read with
// libevdev: every keyboard, mouse and other device with keys, also those plugged in later.
// Nothing is grabbed: every other program still gets every key. Needs read access to the
// device nodes (on most systems: membership of the group "input").
#pragma once

#include <memory>
#include <string>

#include "hotkey/keysource.h"

namespace brelvia {

class TKeyStateEvdev : public IKeySource {
public:
    // Opens every device with keys in `folder` and watches it for devices that come and go.
    explicit TKeyStateEvdev(const std::string& folder = "/dev/input");
    ~TKeyStateEvdev() override;
    int16_t GetAsyncKeyState(int vk) override;
    // Readable when a device reported a key or button, or the folder changed.
    int EventFd() const override;
    void Pump() override;
    bool Blind() const override { return false; }
    // Only a press (value 1) of a key no other device holds sets the bit; the kernel's
    // repeats (value 2) never do.
    bool FreshPressesOnly() const override { return true; }
    // Named by the kernel's name of the code ("KEY_KPASTERISK").
    TKeyPress TakePress() override;

    // Open devices with keyboard keys, open devices in all, and nodes that could not be opened.
    int Keyboards() const;
    int Devices() const;
    int Refused() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

}  // namespace brelvia
