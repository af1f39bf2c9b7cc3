// Calls posted to the GUI thread on Windows: a message to the window for each, which runs the
// oldest call waiting. Those still waiting when the window has gone are dropped with it.
#pragma once

#include <deque>
#include <functional>

#include "app/poster.h"

namespace brelvia {

class TPosterWin32 : public IPoster {
public:
    // `message` is the window's own message for a posted call.
    explicit TPosterWin32(unsigned message) : FMessage(message) {}
    // The window (an HWND) that handles the message.
    void SetWindow(void* window) { FWindow = window; }
    void Post(std::function<void()> call) override;
    // The window's handling of the message.
    void Deliver();

private:
    void* FWindow = nullptr;
    unsigned FMessage;
    std::deque<std::function<void()>> FCalls;
};

}  // namespace brelvia
