/*
 * Keeps one icon in the shell's notification area and runs its popup menu. Requests for the icon
 * go through the INotifyArea given at construction, and FAdded records whether the shell took it.
 * Picture and DPI changes are sent at once while FAdded is set; otherwise they wait in the fields
 * for the next add. ActionOf turns a callback message into an action, and RunMenu returns the
 * user's choice as a value without acting on it.
 */
#include "tray/tray_win32.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <vector>

#include "core/language_win32.h"
#include "core/messages.h"
#include "tray/dpi_win32.h"
#include "tray/menuowner_win32.h"
#include "tray/resources_win32.h"
#include "tray/txtimeout.h"

namespace brelvia {

namespace {

constexpr const wchar_t* kTrayHint = L"BRELVIA for PowerSDR";
constexpr const wchar_t* kExitCaption = L"Close \"BRELVIA for PowerSDR\"";
constexpr UINT kIconId = 1;
// Commands start at 1 because TrackPopupMenu returns 0 when the menu is left without a choice.
constexpr UINT kExitCommand = 1;
constexpr UINT kHoldToTalkCommand = 2;
constexpr UINT kAddRigctldCommand = 3;
constexpr UINT kStationCommand = 4;
constexpr UINT kFootSwitchCommand = 5;
// The time-out's items, in the order of TxTimeoutMenu.
constexpr UINT kTxTimeoutFirstCommand = 100;
// The inputs' items, in the order of MicrophoneMenu.
constexpr UINT kMicFirstCommand = 200;

// Copies `text` into a fixed field of NOTIFYICONDATAW, cut to fit with its terminating zero.
template <size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text) {
    std::wcsncpy(field, text.c_str(), N - 1);
    // wcsncpy writes no terminating zero when the text has N - 1 characters or more, so the last
    // element is set here in every case.
    field[N - 1] = L'\0';
}

// At the small icon's size for `dpi`: at start the DPI of the window's monitor, where the
// taskbar is.
HICON LoadTrayPicture(int resource, int dpi) {
    const int size = MetricForDpi(SM_CXSMICON, dpi);
    // Loaded without LR_SHARED, so the caller owns the icon and must destroy it; null when loading
    // fails, hence the tests before each DestroyIcon.
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource),
                                           IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

class TShellNotifyArea : public INotifyArea {
public:
    bool Notify(unsigned message, const void* data) override {
        // Shell_NotifyIconW wants a non-const pointer. Casting const away is sound because both
        // callers pass a local structure that is not const.
        auto* icon = static_cast<NOTIFYICONDATAW*>(const_cast<void*>(data));
        return ::Shell_NotifyIconW(message, icon) != FALSE;
    }
};

}  // namespace

TTrayIconWin32::TTrayIconWin32(void* window, unsigned callbackMessage)
    : TTrayIconWin32(window, callbackMessage, std::make_unique<TShellNotifyArea>()) {}

TTrayIconWin32::TTrayIconWin32(void* window, unsigned callbackMessage,
                               std::unique_ptr<INotifyArea> area)
    : FArea(std::move(area)),
      FWindow(window),
      FCallback(callbackMessage),
      FIcons{LoadTrayPicture(BRELVIA_IDI_TRAY0, WindowDpi(window)),
             LoadTrayPicture(BRELVIA_IDI_TRAY1, WindowDpi(window))} {
    // FAdded is still false here, so this goes straight to the add. A refusal raises nothing: it
    // leaves FAdded false for RetryTick or InNotificationArea to try again.
    Readd();
}

TTrayIconWin32::~TTrayIconWin32() {
    // The icon leaves the shell before its pictures are destroyed.
    Remove();
    for (void* icon : FIcons)
        if (icon) ::DestroyIcon(static_cast<HICON>(icon));
}

// The old pictures go only once the shell shows the new one.
void TTrayIconWin32::SetDpi(int dpi) {
    void* old[2] = {FIcons[0], FIcons[1]};
    FIcons[0] = LoadTrayPicture(BRELVIA_IDI_TRAY0, dpi);
    FIcons[1] = LoadTrayPicture(BRELVIA_IDI_TRAY1, dpi);
    if (FAdded) Notify(NIM_MODIFY);
    for (void* icon : old)
        if (icon) ::DestroyIcon(static_cast<HICON>(icon));
}

bool TTrayIconWin32::Notify(unsigned message) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = static_cast<HWND>(FWindow);
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = FCallback;
    data.hIcon = static_cast<HICON>(FIcons[FIndex]);
    // The count stops one short of the field, so the last element keeps the zero from the
    // initialisation and ends the text.
    std::wcsncpy(data.szTip, kTrayHint, sizeof data.szTip / sizeof(wchar_t) - 1);
    return FArea->Notify(message, &data);
}

void TTrayIconWin32::SetIconIndex(int index) {
    // FIndex selects from the two entries of FIcons in Notify, so an index outside 0..1 must not
    // be stored.
    if (index == FIndex || index < 0 || index > 1) return;
    FIndex = index;
    if (FAdded) Notify(NIM_MODIFY);
}

void TTrayIconWin32::Readd() {
    // A restarted shell has forgotten the icon: a delete that fails is of no concern.
    if (FAdded) Notify(NIM_DELETE);
    FAdded = Notify(NIM_ADD);
}

bool TTrayIconWin32::RetryTick() {
    if (!FAdded) FAdded = Notify(NIM_ADD);
    // Counted whether or not the shell took the icon. With kTrayRetries at 120, a refusal on the
    // 119th tick still returns true and one on the 120th returns false.
    ++FRetries;
    return !FAdded && FRetries < kTrayRetries;
}

bool TTrayIconWin32::InNotificationArea() {
    // An offer made here does not count towards FRetries.
    if (!FAdded) FAdded = Notify(NIM_ADD);
    return FAdded;
}

void TTrayIconWin32::Remove() {
    if (FAdded) Notify(NIM_DELETE);
    // Cleared even if the delete fails, so a second Remove, such as the destructor's, sends
    // nothing. A later InNotificationArea or ShowBalloon would add the icon again.
    FAdded = false;
}

TTrayIconWin32::TAction TTrayIconWin32::ActionOf(long lParam) {
    // No NIM_SETVERSION is sent for the icon, so the shell passes the mouse message itself as the
    // whole lParam.
    switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONDBLCLK:
            return TAction::HideOrRestore;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            return TAction::Menu;
        default:
            return TAction::None;
    }
}

bool TTrayIconWin32::ShowBalloon(const std::wstring& title, const std::wstring& text) {
    if (!InNotificationArea()) return false;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = static_cast<HWND>(FWindow);
    data.uID = kIconId;
    // NIF_INFO alone makes the shell leave the picture, tooltip and callback message as they are.
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    CopyField(data.szInfoTitle, title);
    CopyField(data.szInfo, text);
    return FArea->Notify(NIM_MODIFY, &data);
}

namespace {

// The radio items of `captions` from command `first` on, the one of `checked` marked; the menu
// takes the submenu with it when it is destroyed.
void AddRadioSubmenu(HMENU menu, const std::string& caption, UINT first,
                     const std::vector<std::string>& captions, size_t checked) {
    HMENU sub = ::CreatePopupMenu();
    for (size_t i = 0; i < captions.size(); ++i)
        ::AppendMenuW(sub, MF_STRING, first + static_cast<UINT>(i), ShownText(captions[i]).c_str());
    // For an empty list the last command would fall below `first`, hence the test. Six items from
    // 100 give the range 100..105, and `checked` 2 marks command 102.
    if (!captions.empty())
        ::CheckMenuRadioItem(sub, first, first + static_cast<UINT>(captions.size()) - 1,
                             first + static_cast<UINT>(checked), MF_BYCOMMAND);
    ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), ShownText(caption).c_str());
}

}  // namespace

TTrayIconWin32::TMenuChoice TTrayIconWin32::RunMenu(bool holdToTalk, int txTimeout,
                                                    const std::vector<TMicItem>& inputs,
                                                    const std::string& footSwitch) {
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING | (holdToTalk ? MF_CHECKED : MF_UNCHECKED), kHoldToTalkCommand,
                  ShownText(msg::kHoldToTalkItem).c_str());
    ::AppendMenuW(menu, MF_STRING, kAddRigctldCommand, ShownText(msg::kAddRigctldItem).c_str());
    // Kept until the menu has closed, because the chosen command is turned back into an index into
    // this list.
    const std::vector<TTxTimeoutItem> items = TxTimeoutMenu(txTimeout);
    std::vector<std::string> captions;
    size_t checked = 0;
    for (const TTxTimeoutItem& item : items) {
        // Taken before the push, the size is the index this item is about to get.
        if (item.checked) checked = captions.size();
        captions.push_back(item.caption);
    }
    AddRadioSubmenu(menu, kTxTimeoutCaption, kTxTimeoutFirstCommand, captions, checked);
    const UINT last = kTxTimeoutFirstCommand + static_cast<UINT>(items.size()) - 1;
    // Without inputs there is no submenu, and the microphone range tested below is empty.
    if (!inputs.empty()) {
        captions.clear();
        checked = 0;
        for (const TMicItem& item : inputs) {
            if (item.checked) checked = captions.size();
            captions.push_back(item.caption);
        }
        AddRadioSubmenu(menu, kMicrophoneCaption, kMicFirstCommand, captions, checked);
    }
    ::AppendMenuW(menu, MF_STRING, kStationCommand, ShownText(msg::kStationItem).c_str());
    // The switch watched now; it is changed in the station's dialog.
    if (!footSwitch.empty())
        ::AppendMenuW(menu, MF_STRING, kFootSwitchCommand, ShownText(footSwitch).c_str());
    ::AppendMenuW(menu, MF_STRING, kExitCommand, kExitCaption);
    POINT at{};
    ::GetCursorPos(&at);
    UINT chosen = 0;
    {
        // Keys and a click elsewhere reach the menu only while its owner is in the foreground.
        const TMenuOwnerWin32 owner(FWindow, at.x, at.y);
        // TPM_RETURNCMD makes the call return the command instead of posting WM_COMMAND to the
        // owner.
        chosen = static_cast<UINT>(
            ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0,
                             static_cast<HWND>(owner.Window()), nullptr));
    }
    ::DestroyMenu(menu);
    if (chosen == kExitCommand) return {TChoice::Close, 0};
    if (chosen == kHoldToTalkCommand) return {TChoice::HoldToTalk, 0};
    if (chosen == kAddRigctldCommand) return {TChoice::AddRigctld, 0};
    if (chosen == kStationCommand) return {TChoice::Station, 0};
    // The offset from the first command is the list index: 103 gives items[3], 180 seconds.
    if (chosen >= kTxTimeoutFirstCommand && chosen <= last)
        return {TChoice::TxTimeout, items[chosen - kTxTimeoutFirstCommand].seconds};
    if (chosen >= kMicFirstCommand && chosen < kMicFirstCommand + inputs.size())
        return {TChoice::Microphone, 0, inputs[chosen - kMicFirstCommand].name};
    return {TChoice::None, 0};
}

}  // namespace brelvia
