// The notification-area icon on Windows (Shell_NotifyIcon): blue while released, red while keyed,
// with the tooltip and the one-item menu. The main window forwards the icon's mouse messages and
// the shell's "TaskbarCreated" broadcast; hiding and restoring are the window's business.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tray/micmenu.h"

namespace brelvia {

// The shell's notification area, as the icon uses it: Shell_NotifyIconW. `data` is the
// NOTIFYICONDATAW of the icon; true when the shell took the request.
class INotifyArea {
public:
    virtual ~INotifyArea() = default;
    virtual bool Notify(unsigned message, const void* data) = 0;
};

// A shell that is not ready (early in a log-on) refuses the icon: it is offered again once a
// second, for two minutes at most.
inline constexpr int kTrayRetries = 120;

class TTrayIconWin32 {
public:
    // What a mouse message of the icon asks for.
    enum class TAction { None, HideOrRestore, Menu };

    // Adds the icon (picture 0) at once. `window` (an HWND) receives the icon's mouse messages
    // as `callbackMessage`.
    TTrayIconWin32(void* window, unsigned callbackMessage);
    // The same over another notification area (a test's).
    TTrayIconWin32(void* window, unsigned callbackMessage, std::unique_ptr<INotifyArea> area);
    // Removes the icon.
    ~TTrayIconWin32();
    TTrayIconWin32(const TTrayIconWin32&) = delete;
    TTrayIconWin32& operator=(const TTrayIconWin32&) = delete;

    // Shows picture `index` (0 released, 1 keyed); setting the current index does nothing.
    void SetIconIndex(int index);
    int IconIndex() const { return FIndex; }
    // The taskbar is at `dpi` now (WM_DPICHANGED): both pictures again at its small-icon size,
    // the current one shown at once.
    void SetDpi(int dpi);
    // Adds the icon again, with the current picture: the taskbar was restarted, or the shell
    // refused the icon before.
    void Readd();
    // True while the shell holds the icon.
    bool Added() const { return FAdded; }
    // One more offer of an icon the shell refused (the window's one-second timer): true while
    // further offers are wanted, false once the icon is in or after kTrayRetries offers.
    bool RetryTick();
    // Takes the icon out of the notification area (log-off, end of the program).
    void Remove();
    // Whether the icon is in the notification area; an icon the shell refused so far is offered
    // again first.
    bool InNotificationArea();

    // The action the icon's callback message (its lParam) asks for.
    static TAction ActionOf(long lParam);
    // What the user chose in the menu; `seconds` is the transmit time-out chosen.
    enum class TChoice { None, HoldToTalk, AddRigctld, TxTimeout, Microphone, Station, Close };
    struct TMenuChoice {
        TChoice choice;
        int seconds;
        std::string input = {};  // the input chosen in "Microphone"
    };
    // Opens the menu at the mouse position: "Hold to talk", with a tick when `holdToTalk`;
    // "Add rigctld..."; the submenu "Transmit time-out", with a radio mark at the item of
    // `txTimeout` (seconds); the submenu "Microphone" of `inputs`; "Station..."; the close item.
    // `footSwitch`: the item of the switch watched now, none where empty.
    TMenuChoice RunMenu(bool holdToTalk, int txTimeout, const std::vector<TMicItem>& inputs = {},
                        const std::string& footSwitch = {});
    // A balloon message beside the icon; false when the icon is not in the notification area.
    bool ShowBalloon(const std::wstring& title, const std::wstring& text);

private:
    bool Notify(unsigned message);

    std::unique_ptr<INotifyArea> FArea;
    void* FWindow;
    unsigned FCallback;
    void* FIcons[2];
    int FIndex = 0;
    bool FAdded = false;
    int FRetries = 0;
};

}  // namespace brelvia
