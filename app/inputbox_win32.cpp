/*
 * Runs a modal dialog on a copy of the caller's text and hands the copy back only on OK. AskText
 * passes the address of a TAsk on its own stack as the init parameter; AskProc keeps it in
 * DWLP_USER and writes through it when OK comes. DialogBoxParamW returns only after the box has
 * ended, so the TAsk outlives its use.
 */
#include "app/inputbox_win32.h"

#include <vector>

#include "tray/resources_win32.h"

namespace brelvia {

namespace {

struct TAsk {
    const std::wstring& title;
    const std::wstring& prompt;
    std::wstring& text;
};

INT_PTR CALLBACK AskProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            ::SetWindowLongPtrW(box, DWLP_USER, lp);
            const auto* ask = reinterpret_cast<const TAsk*>(lp);
            ::SetWindowTextW(box, ask->title.c_str());
            ::SetDlgItemTextW(box, BRELVIA_IDC_ASKPROMPT, ask->prompt.c_str());
            HWND edit = ::GetDlgItem(box, BRELVIA_IDC_ASKTEXT);
            ::SetWindowTextW(edit, ask->text.c_str());
            ::SendMessageW(edit, EM_SETSEL, 0, -1);
            ::SetFocus(edit);
            // Asked from the tray, the box has no window of ours under it to come up with.
            ::SetForegroundWindow(box);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK) {
                auto* ask = reinterpret_cast<TAsk*>(::GetWindowLongPtrW(box, DWLP_USER));
                HWND edit = ::GetDlgItem(box, BRELVIA_IDC_ASKTEXT);
                // One more than the length, for the terminating null: "abc" gives a buffer of 4
                // and n = 3. An empty edit gives n = 0, and OK then returns an empty string as a
                // valid answer.
                std::vector<wchar_t> buf(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1);
                const int n = ::GetWindowTextW(edit, buf.data(), static_cast<int>(buf.size()));
                ask->text.assign(buf.data(), static_cast<size_t>(n > 0 ? n : 0));
                ::EndDialog(box, IDOK);
                return TRUE;
            }
            if (LOWORD(wp) == IDCANCEL) {
                ::EndDialog(box, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

bool AskText(HWND owner, const std::wstring& title, const std::wstring& prompt,
             std::wstring& text) {
    std::wstring typed = text;
    TAsk ask{title, prompt, typed};
    const INT_PTR answer =
        ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(BRELVIA_IDD_ASKTEXT), owner,
                          &AskProc, reinterpret_cast<LPARAM>(&ask));
    // A box that could not be created also ends here, since DialogBoxParamW then returns 0 or -1.
    if (answer != IDOK) return false;
    text = typed;
    return true;
}

}  // namespace brelvia
