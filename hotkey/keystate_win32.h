// The key state Windows gives every program: GetAsyncKeyState.
#pragma once

#include "hotkey/keystate.h"

namespace brelvia {

class TKeyStateWin32 : public IKeyState {
public:
    int16_t GetAsyncKeyState(int vk) override;
};

}  // namespace brelvia
