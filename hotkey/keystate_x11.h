// Key and mouse-button state from the X server, on a connection of its own.
#pragma once

#include <memory>

#include "hotkey/keystate.h"

namespace brelvia {

class TKeyStateX11 : public IKeyState {
public:
    // Connects to $DISPLAY; without a display every query answers zero.
    TKeyStateX11();
    ~TKeyStateX11() override;
    int16_t GetAsyncKeyState(int vk) override;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

}  // namespace brelvia
