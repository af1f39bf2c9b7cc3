#include "app/poster_win32.h"

#include <windows.h>

#include <utility>

namespace brelvia {

void TPosterWin32::Post(std::function<void()> call) {
    FCalls.push_back(std::move(call));
    // A window that has gone takes no message: its call would never run.
    if (!::PostMessageW(static_cast<HWND>(FWindow), FMessage, 0, 0)) FCalls.pop_back();
}

void TPosterWin32::Deliver() {
    if (FCalls.empty()) return;
    std::function<void()> call = std::move(FCalls.front());
    FCalls.pop_front();
    call();
}

}  // namespace brelvia
