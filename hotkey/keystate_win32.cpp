/*
 * Hands key queries to Windows; the leading :: avoids endless recursion.
 */
#include "hotkey/keystate_win32.h"

#include <windows.h>

namespace brelvia {

int16_t TKeyStateWin32::GetAsyncKeyState(int vk) {
    return ::GetAsyncKeyState(vk);
}

}  // namespace brelvia
