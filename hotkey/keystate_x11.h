// Key and mouse-button state from the X server, on a connection of its own.
#pragma once

#include <memory>

#include "hotkey/keysource.h"

namespace brelvia {

class TKeyStateX11 : public IKeySource {
public:
    // Connects to $DISPLAY; without a display every query answers zero.
    TKeyStateX11();
    ~TKeyStateX11() override;
    int16_t GetAsyncKeyState(int vk) override;
    // The X connection's descriptor (-1 without a display). While no question is asked (VOX
    // on, no row chosen) the owner calls Pump when it turns readable, so that press events are
    // taken in as they come instead of piling up in the connection.
    int ConnectionFd() const;
    void Pump() override;
    // The connection's descriptor once presses and releases come as XInput2 raw events; -1
    // without them (no display, or a server without XInput 2.1).
    int EventFd() const override;
    bool Blind() const override;
    // A key is named by its keysym in the first group and level ("KP_Multiply", "XF86Tools").
    TKeyPress TakePress() override;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

}  // namespace brelvia
