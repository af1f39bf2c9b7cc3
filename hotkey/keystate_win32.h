// The key state of the Windows desktop: the raw keyboard and mouse reports of every device,
// whatever window has the focus, where the system gives them; else GetAsyncKeyState, polled.
#pragma once

#include <cstdint>

#include "hotkey/keystate.h"
#include "hotkey/rawkeys.h"

namespace brelvia {

class TKeyStateWin32 : public IKeyState {
public:
    // Asks for the raw reports of keyboards and mice into `window` (an HWND), also while it is
    // in the background or hidden. False when the system refuses: the owner polls then.
    bool Listen(void* window);
    // A WM_INPUT's handle (its lParam): true when a key or button went down or up.
    bool Input(intptr_t handle);
    int16_t GetAsyncKeyState(int vk) override;
    bool FreshPressesOnly() const override { return FListening; }
    // Heard only while the raw reports come; a key is named by GetKeyNameText.
    TKeyPress TakePress() override { return FRaw.TakePress(); }

private:
    TRawKeyState FRaw;
    bool FListening = false;
};

}  // namespace brelvia
