// Mirroring the view elements into the window's controls.
#include "app/window_win32_impl.h"

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "app/accessible_win32.h"
#include "app/indicatorname.h"
#include "core/language_win32.h"

namespace brelvia {

namespace {

// BM_SETCHECK changes the tick without sending BN_CLICKED, so showing the view's state here isn't
// taken for a click by the operator.
void SetCheck(HWND box, bool on) {
    ::SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace

// The lasting names are not shown on this front-end.
void TViewControlsWin32::ShowPorts(const std::vector<std::string>& items,
                                   const std::vector<std::string>&) {
    ::SendMessageW(FWidgets.cbCommPort_List, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        ::SendMessageW(FWidgets.cbCommPort_List, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(Widen(item).c_str()));
}

// An index of -1 leaves the list with nothing selected. CB_SETCURSEL sends no CBN_SELCHANGE, so
// the tips have to be refreshed here.
void TViewControlsWin32::ShowPortIndex(int index) {
    ::SendMessageW(FWidgets.cbCommPort_List, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowLineTips(index);
}

// The row's text is read back from the combo box, so ShowPorts must have filled the list first.
// With no row, or an empty one, LinesTip is given an empty string.
void TViewControlsWin32::ShowLineTips(int index) {
    std::wstring item;
    if (index >= 0) {
        const auto length = ::SendMessageW(FWidgets.cbCommPort_List, CB_GETLBTEXTLEN, index, 0);
        // CB_GETLBTEXTLEN answers CB_ERR (-1) for a row that isn't there, which this test also
        // turns away.
        if (length > 0) {
            // The length leaves out the terminating null that CB_GETLBTEXT writes: "COM12" gives
            // 5, so 6 characters are reserved and then cut back to 5. Without the cut the null
            // would stay inside the string.
            item.resize(static_cast<size_t>(length) + 1);
            ::SendMessageW(FWidgets.cbCommPort_List, CB_GETLBTEXT, index,
                           reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<size_t>(length));
        }
    }
    std::wstring tip = Widen(LinesTip(Narrow(item)));
    for (HWND box : {FWidgets.cbRTS, FWidgets.cbDTR}) SetHint(box, tip);
}

// The text isn't const because lpszText is a plain pointer to writable characters.
void TViewControlsWin32::SetHint(HWND control, std::wstring& text) {
    // Each control has two tools: on the control, and on its rectangle in the window.
    for (UINT_PTR id :
         {reinterpret_cast<UINT_PTR>(control), static_cast<UINT_PTR>(::GetDlgCtrlID(control))}) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // The tooltip control finds a tool by hwnd and uId together, so both must equal what the
        // tool was registered with; the combo box's parent serves as the owner for every control.
        tool.hwnd = ::GetParent(FWidgets.cbCommPort_List);
        tool.uId = id;
        tool.lpszText = text.data();
        ::SendMessageW(FWidgets.Hint, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void TViewControlsWin32::ShowRtsChosen(bool on) {
    SetCheck(FWidgets.cbRTS, on);
}

void TViewControlsWin32::ShowDtrChosen(bool on) {
    SetCheck(FWidgets.cbDTR, on);
}

void TViewControlsWin32::ShowHotKeyIndex(int row) {
    ::SendMessageW(FWidgets.cbHotKey, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

// Rows below kHotKeyCount are the fixed keys and stay. Whatever follows them is removed and added
// anew, so repeated calls don't pile up rows.
void TViewControlsWin32::ShowLearnedKey(const std::string& name) {
    HWND box = FWidgets.cbHotKey;
    // The same index is deleted each time because later rows move up: with two extra rows it is
    // deleted twice.
    while (::SendMessageW(box, CB_GETCOUNT, 0, 0) > kHotKeyCount)
        ::SendMessageW(box, CB_DELETESTRING, static_cast<WPARAM>(kHotKeyCount), 0);
    // The order sets the row numbers: a learned key takes row kHotKeyCount and the learning row
    // comes after it. With an empty name the learning row moves up to kHotKeyCount.
    for (const std::string& row : {name, std::string(kLearnKeyRow)})
        if (!row.empty())
            ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(row).c_str()));
}

void TViewControlsWin32::ShowMinimizeOnStart(bool on) {
    SetCheck(FWidgets.cbMinimizeOnStart, on);
}

void TViewControlsWin32::ShowVoxOn(bool on) {
    SetCheck(FWidgets.cbEnabledVOX, on);
}

void TViewControlsWin32::ShowSensitivity(int value) {
    SetPosition(FWidgets.seSensitivityUpDown, value);
}

void TViewControlsWin32::ShowDelayLevel(int value) {
    SetPosition(FWidgets.seDelayLevelUpDown, value);
}

// Setting an up-down can rewrite its buddy edit, and that edit notifies its parent before
// SendMessageW returns. FSetting is true for that time, so such a change can be told from the
// operator's.
void TViewControlsWin32::SetPosition(HWND upDown, int value) {
    FSetting = true;
    ::SendMessageW(upDown, UDM_SETPOS32, 0, value);
    FSetting = false;
}

void TViewControlsWin32::ShowMicLevel(int level) {
    ::SendMessageW(FWidgets.pbMicSignalLevel, PBM_SETPOS, static_cast<WPARAM>(level), 0);
}

void TViewControlsWin32::ShowPttCaption(const std::string& caption) {
    ::SetWindowTextW(FWidgets.btnPTT, Widen(caption).c_str());
}

// The label takes its text colour from the view when it paints (WM_CTLCOLORSTATIC); a screen
// reader hears the state in its name.
void TViewControlsWin32::ShowIndicatorColor(TColor colour) {
    ::InvalidateRect(FWidgets.OnAIR_Label, nullptr, TRUE);
    // Only clLime counts as on air; any other colour is announced as released.
    SetAccessibleName(FWidgets.OnAIR_Label,
                      ShownText(colour == TColor::clLime ? kIndicatorOnAir : kIndicatorReleased));
}

void TViewControlsWin32::ShowTrayImage(int index) {
    FTray.SetIconIndex(index);
}

// The tray menu is built when it opens, with the tick and the time-out the view holds then.
void TViewControlsWin32::ShowHoldToTalk(bool) {}
void TViewControlsWin32::ShowTxTimeout(int) {}
// The tray menu is made afresh each time it opens, from the view.
void TViewControlsWin32::ShowMicrophones(const TWaveInDevices&, const std::string&) {}
void TViewControlsWin32::ShowMicHeard(const std::string& text) {
    // The line break puts the fixed hint first and what is heard below it; only the second part
    // goes through ShownText.
    std::wstring hint = Widen(std::string(kMicLevelHint) + "\n") + ShownText(text);
    SetHint(FWidgets.pbMicSignalLevel, hint);
}

void TViewControlsWin32::ShowTrayMessage(const std::string& text) {
    FTray.ShowBalloon(FTitle, ShownText(text));
}

// A control missing from the table is left as it is.
void TViewControlsWin32::ShowEnabled(TControl control, bool enabled) {
    const std::pair<TControl, HWND> controls[] = {
        {TControl::cbCommPort_List, FWidgets.cbCommPort_List},
        {TControl::cbRTS, FWidgets.cbRTS},
        {TControl::cbDTR, FWidgets.cbDTR},
        {TControl::cbHotKey, FWidgets.cbHotKey},
        {TControl::cbMinimizeOnStart, FWidgets.cbMinimizeOnStart},
        {TControl::btnPTT, FWidgets.btnPTT},
        {TControl::Label3, FWidgets.Label3},
        {TControl::seSensitivity, FWidgets.seSensitivity},
        {TControl::seSensitivity, FWidgets.seSensitivityUpDown},
        {TControl::Label4, FWidgets.Label4},
        {TControl::seDelay_Level, FWidgets.seDelay_Level},
        {TControl::seDelay_Level, FWidgets.seDelayLevelUpDown},
        {TControl::pbMicSignalLevel, FWidgets.pbMicSignalLevel}};
    // The loop goes on after a match because seSensitivity and seDelay_Level each have two
    // windows, the edit and its up-down, which must be switched together.
    for (const auto& [which, w] : controls)
        if (which == control) ::EnableWindow(w, enabled);
}
}  // namespace brelvia
