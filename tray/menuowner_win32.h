// The window a tray menu opens for. Windows gives a popup menu the keyboard only while the
// window it belongs to is the foreground window, and a window hidden in the tray cannot be that:
// the menu would open and never see a key. While the program's window is hidden, a window of one
// pixel under the menu, without a taskbar button, stands in for it for as long as the menu is up.
#pragma once

namespace brelvia {

class TMenuOwnerWin32 {
public:
    // `window` (an HWND): the program's window, the owner while it is on screen.
    explicit TMenuOwnerWin32(void* window, int x, int y);
    // Posts the WM_NULL that lets the next menu close on a click elsewhere, then destroys the
    // stand-in.
    ~TMenuOwnerWin32();
    TMenuOwnerWin32(const TMenuOwnerWin32&) = delete;
    TMenuOwnerWin32& operator=(const TMenuOwnerWin32&) = delete;

    // The owner for TrackPopupMenu, brought to the foreground.
    void* Window() const { return FOwner; }
    // Whether a stand-in took the hidden window's place.
    bool StandsIn() const { return FStandIn != nullptr; }

private:
    void* FWindow;
    void* FStandIn = nullptr;
    void* FOwner;
};

}  // namespace brelvia
