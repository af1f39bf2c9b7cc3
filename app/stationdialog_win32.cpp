// The project's headers before windows.h, which the dialog's header brings.
#include "app/window_win32_impl.h"

#include <algorithm>

#include "app/stationdialog_win32.h"
#include "core/language_win32.h"
#include "core/messages.h"

namespace brelvia {

namespace {

// The controls of one row, created for all eight rows; those past the form's rows are hidden.
enum TColumn : int {
    // These values serve as offsets within a row's ids. The tab order comes from the order of
    // creation in MakeRow, not from here.
    ColLabel,
    ColTarget,
    ColRemove,
    ColRts,
    ColRtsLow,
    ColDtr,
    ColDtrLow,
    ColPinLabel,
    ColPin,
    ColGpioLow,
    ColLeadLabel,
    ColLead,
    ColTailLabel,
    ColTail,
    // Now 14; it must not exceed kRowIdStep (16), or the ids of neighbouring rows would overlap.
    ColCount
};
// Row ids start above the fixed ids below, so Command can tell a row's button from the others by
// number alone.
constexpr int kRowIdBase = 1000, kRowIdStep = 16;
constexpr int kIdAdd = 900, kIdTailLabel = 901, kIdPttTail = 902, kIdOwnLabel = 903,
              kIdOwn = 904;  // ..906
// The foot switch's line: its label, port, status line, "low" and "power".
constexpr int kIdFootLabel = 907, kIdFootPort = 908, kIdFootLine = 909, kIdFootLow = 910,
              kIdFootPower = 911;
// The line of OK and Cancel, counted from 0 below the last row shown.
constexpr int kButtonsLine = 5;
// A row takes two lines of 24, hence 48.
constexpr int kRowHeight = 48, kLine = 24, kTop = 8, kWidth = 600;
// Where a row's second line ends as laid out; a line that ends further widens the dialog.
constexpr int kLineEnd = 606;

// Row 2's target, for example, is 1000 + 2 * 16 + 1 = 1033. Command does the reverse.
int IdOf(size_t row, int column) {
    return kRowIdBase + static_cast<int>(row) * kRowIdStep + column;
}

// What the dialog works on while it is open, reached from StationProc through DWLP_USER. The form
// is a copy of its own; the other arguments are references to the caller's, which last because
// RunStationDialog does not return before the dialog has ended.
struct TStationBox {
    const std::wstring& title;
    TStationForm form;
    const std::vector<std::string>& targets;
    const std::function<std::string(const TStationForm&)>& check;
    const std::function<void(const TStationForm&)>& apply;
    const std::function<void(HWND)>& opened;
    // Null until WM_INITDIALOG; the functions that take a TStationBox need it set.
    HWND box = nullptr;
    int width = kWidth;  // wider where a row's texts need it (the Russian ones)
};

HWND Item(HWND box, int id) {
    return ::GetDlgItem(box, id);
}

// One more than the length, for the terminating null that GetWindowTextW writes. An empty control
// or a failed read gives an empty string.
std::string TextOf(HWND control) {
    std::vector<wchar_t> buf(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1);
    const int n = ::GetWindowTextW(control, buf.data(), static_cast<int>(buf.size()));
    return Narrow(std::wstring(buf.data(), static_cast<size_t>(n > 0 ? n : 0)));
}

bool Checked(HWND box, int id) {
    return ::IsDlgButtonChecked(box, id) == BST_CHECKED;
}

void Check(HWND box, int id, bool on) {
    ::CheckDlgButton(box, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// Makes a visible child with the dialog's own font, since a new control would otherwise draw in
// the system font. The dialog moves through its controls in the order of these calls, and an
// access key in a static leads to the control made after it, so the order of calls matters.
HWND Make(HWND box, const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w,
          int h, int id) {
    HWND control = ::CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w,
                                     h, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(control, WM_SETFONT, ::SendMessageW(box, WM_GETFONT, 0, 0), FALSE);
    return control;
}

// The box toggles itself on a click; its state is read when ReadRows asks for it.
HWND Tick(HWND box, const char* text, int x, int y, int w, int id) {
    return Make(box, L"BUTTON", ShownText(text), BS_AUTOCHECKBOX | WS_TABSTOP, x, y, w, 20, id);
}

// The width `text` takes in the dialog's font.
int TextWidth(HWND box, const std::wstring& text) {
    HDC dc = ::GetDC(box);
    // With a width of 0 the callers fall back on the width the layout gives.
    if (!dc) return 0;
    // A device context starts out with the system font, which would measure differently from what
    // the control draws.
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(box, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);
    return size.cx;
}

// A row's second line laid out from the left: each control at least as wide as the layout has
// it, and a label or tick wider where its text needs it, so that no text is cut in any language.
struct TLineFlow {
    HWND box;
    // The left edge of the next control, moved on by each call, and the top of the line, which
    // stays.
    int x, y;
    static constexpr int kTickBox = 20;  // the tick's square and its gap before the text

    void Tick(const char* text, int w, int id) {
        // With w = 50 and a text 45 wide, need is 65, so the tick is made 65 wide and the next
        // control starts 15 further right than laid out.
        const int need = TextWidth(box, ShownText(text)) + kTickBox;
        // Qualified, because the member of the same name hides the free function.
        brelvia::Tick(box, text, x, y, std::max(w, need), id);
        x += std::max(w, need);
    }
    void Label(const std::wstring& text, int w, int id) {
        const int need = TextWidth(box, text) + 2;
        Make(box, L"STATIC", text, SS_NOPREFIX, x, y + 3, std::max(w, need), 18, id);
        x += std::max(w, need);
    }
    // For a combo box `h` includes the dropped list, which is why 200 is passed for the pin. `gap`
    // is the space left before the next control; it is 0 for the last one, so that x ends at its
    // right edge.
    HWND Control(const wchar_t* cls, DWORD style, int w, int h, int gap, int id) {
        HWND control = Make(box, cls, L"", style, x, y, w, h, id);
        x += w + gap;
        return control;
    }
};

// Row `i`'s controls, in their tab order: target, Remove, then the second line. Returns where
// the second line ends.
int MakeRow(const TStationBox& s, size_t i) {
    HWND box = s.box;
    // Row 2, for example, starts at 8 + 2 * 48 = 104. The rows keep these places; the controls
    // after them are moved.
    const int y = kTop + static_cast<int>(i) * kRowHeight;
    // A static before a control names it for a screen reader.
    Make(box, L"STATIC", ShownText(StationRowName(i)) + L" " + ShownText(kStationColumns[0]) + L":",
         SS_NOPREFIX, 8, y + 3, 110, 18, IdOf(i, ColLabel));
    HWND target =
        Make(box, L"COMBOBOX", L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 120,
             y, 300, 200, IdOf(i, ColTarget));
    for (const std::string& t : s.targets)
        ::SendMessageW(target, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(t).c_str()));
    Make(box, L"BUTTON", ShownText(kStationRemove), BS_PUSHBUTTON | WS_TABSTOP, 430, y, 70, 22,
         IdOf(i, ColRemove));
    // Filled from left to right: each call starts where the one before it ended, so the order here
    // is both the layout and the tab order.
    TLineFlow line{box, 20, y + kLine};
    line.Tick(kStationColumns[1], 50, IdOf(i, ColRts));
    line.Tick(kStationColumns[2], 70, IdOf(i, ColRtsLow));
    line.Tick(kStationColumns[3], 50, IdOf(i, ColDtr));
    line.Tick(kStationColumns[4], 72, IdOf(i, ColDtrLow));
    line.Label(ShownText(msg::kStationPinLabel), 50, IdOf(i, ColPinLabel));
    // The no-pin entry comes first, so that the list position is the pin number; ReadRows and
    // ShowRow rely on it, and it holds only while kGpioPinMin is 1.
    HWND pin = line.Control(L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 64, 200, 4,
                            IdOf(i, ColPin));
    ::SendMessageW(pin, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(ShownText(kStationNoPin).c_str()));
    for (int p = kGpioPinMin; p <= kGpioPinMax; ++p)
        ::SendMessageW(pin, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>((L"GPIO" + std::to_wstring(p)).c_str()));
    line.Tick(kStationColumns[6], 74, IdOf(i, ColGpioLow));
    line.Label(ShownText(msg::kStationLeadLabel), 54, IdOf(i, ColLeadLabel));
    line.Control(L"EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 36, 20, 4, IdOf(i, ColLead));
    line.Label(ShownText(msg::kStationTailLabel), 22, IdOf(i, ColTailLabel));
    line.Control(L"EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 36, 20, 0, IdOf(i, ColTail));
    // When no text needs more than its slot, this is 20 + 50 + 70 + 50 + 72 + 50 + 68 + 74 + 54 +
    // 40 + 22 + 36 = 606, which is kLineEnd. Whoever changes a width above must change kLineEnd
    // with it.
    return line.x;
}

// What the row controls show into the form's rows; where each came from stays.
void ReadRows(TStationBox& s) {
    HWND box = s.box;
    // Stops at the form's rows: the controls past them are hidden and hold leftovers. The controls
    // do not write to the form by themselves, so this has to run before the form is changed,
    // checked or shown again, or what was typed is lost.
    for (size_t i = 0; i < s.form.rows.size(); ++i) {
        TStationRow& row = s.form.rows[i];
        row.target = TextOf(Item(box, IdOf(i, ColTarget)));
        row.rts = Checked(box, IdOf(i, ColRts));
        row.rtsLow = Checked(box, IdOf(i, ColRtsLow));
        row.dtr = Checked(box, IdOf(i, ColDtr));
        row.dtrLow = Checked(box, IdOf(i, ColDtrLow));
        const LRESULT pin = ::SendMessageW(Item(box, IdOf(i, ColPin)), CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives -1 when nothing is selected, which counts as no pin, as entry 0 does.
        row.gpioPin = pin > 0 ? static_cast<int>(pin) : 0;
        row.gpioLow = Checked(box, IdOf(i, ColGpioLow));
        row.lead = TextOf(Item(box, IdOf(i, ColLead)));
        row.tail = TextOf(Item(box, IdOf(i, ColTail)));
    }
    s.form.pttTail = TextOf(Item(box, kIdPttTail));
    // The three ticks have consecutive ids in the order rtsLow, dtrLow, gpioLow, the order in
    // which MakeControls makes them.
    s.form.rtsLow = Checked(box, kIdOwn);
    s.form.dtrLow = Checked(box, kIdOwn + 1);
    s.form.gpioLow = Checked(box, kIdOwn + 2);
    TFootSwitchRow& foot = s.form.footSwitch;
    foot.target = TextOf(Item(box, kIdFootPort));
    const LRESULT line = ::SendMessageW(Item(box, kIdFootLine), CB_GETCURSEL, 0, 0);
    foot.line = line > 0 ? static_cast<int>(line) : 0;
    foot.activeLow = Checked(box, kIdFootLow);
    foot.power = Checked(box, kIdFootPower);
}

// The reverse of ReadRows for one row. It overwrites whatever the controls held, so unread entries
// must have been taken into the form before.
void ShowRow(HWND box, size_t i, const TStationRow& row) {
    ::SetWindowTextW(Item(box, IdOf(i, ColTarget)), Widen(row.target).c_str());
    Check(box, IdOf(i, ColRts), row.rts);
    Check(box, IdOf(i, ColRtsLow), row.rtsLow);
    Check(box, IdOf(i, ColDtr), row.dtr);
    Check(box, IdOf(i, ColDtrLow), row.dtrLow);
    ::SendMessageW(Item(box, IdOf(i, ColPin)), CB_SETCURSEL, static_cast<WPARAM>(row.gpioPin), 0);
    Check(box, IdOf(i, ColGpioLow), row.gpioLow);
    ::SetWindowTextW(Item(box, IdOf(i, ColLead)), Widen(row.lead).c_str());
    ::SetWindowTextW(Item(box, IdOf(i, ColTail)), Widen(row.tail).c_str());
}

// The rows of the form shown, the others hidden, and what follows them moved under them.
void ShowRows(const TStationBox& s) {
    HWND box = s.box;
    const size_t shown = s.form.rows.size();
    // Goes over every row made, not just those in use, so a row that was removed disappears and
    // one that was added comes back with its new values.
    for (size_t i = 0; i < static_cast<size_t>(kStationOutputs); ++i) {
        for (int c = 0; c < ColCount; ++c)
            ::ShowWindow(Item(box, IdOf(i, c)), i < shown ? SW_SHOWNA : SW_HIDE);
        if (i < shown) ShowRow(box, i, s.form.rows[i]);
    }
    ::EnableWindow(Item(box, kIdAdd), !StationFormFull(s.form));
    // The top of what follows the rows. With two rows it is 8 + 2 * 48 = 104, which puts the
    // buttons at 104 + 5 * 24 + 8 = 232.
    const int y = kTop + static_cast<int>(shown) * kRowHeight;
    // Each control below the rows with its line. One left out of this list would stay at the top
    // of the dialog, where it was made with y = 0.
    const int lines[][2] = {
        {kIdAdd, 0},          {kIdTailLabel, 1},       {kIdPttTail, 1}, {kIdOwnLabel, 2},
        {kIdOwn, 3},          {kIdOwn + 1, 3},         {kIdOwn + 2, 3}, {kIdFootLabel, 4},
        {kIdFootPort, 4},     {kIdFootLine, 4},        {kIdFootLow, 4}, {kIdFootPower, 4},
        {IDOK, kButtonsLine}, {IDCANCEL, kButtonsLine}};
    for (const auto& [id, line] : lines) {
        HWND control = Item(box, id);
        RECT r{};
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
        // Only the top is worked out; the left edge read back in client coordinates is kept, and
        // SWP_NOSIZE keeps the size.
        const int gap = line == kButtonsLine ? 8 : 0;
        ::SetWindowPos(control, nullptr, r.left, y + line * kLine + gap, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The size wanted for the inside; the frame and caption are added to it next. With two rows
    // the height is 104 + 6 * 24 + 16 = 264.
    RECT client{0, 0, s.width + 16, y + (kButtonsLine + 1) * kLine + 16};
    ::AdjustWindowRectEx(&client, static_cast<DWORD>(::GetWindowLongW(box, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(box, GWL_EXSTYLE)));
    ::SetWindowPos(box, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(box, nullptr, TRUE);
}

// The foot switch's port (blank for none) offers the port list; the static names the port box
// for a screen reader, and each control is named "Foot switch " and its column.
void MakeFootSwitch(const TStationBox& s) {
    // Made at y = 0, to be placed by ShowRows. The values are filled in here once and not again
    // when rows change, since these controls keep what the operator enters.
    HWND box = s.box;
    const TFootSwitchRow& foot = s.form.footSwitch;
    // SS_NOPREFIX is left out so that the & marks an access key. It leads to the next control, so
    // the port box has to be made right after this label.
    Make(box, L"STATIC",
         ShownText(kFootSwitchName) + L" &" + ShownText(kFootSwitchColumns[0]) + L":", 0, 8, 0, 110,
         18, kIdFootLabel);
    HWND port =
        Make(box, L"COMBOBOX", L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 120,
             0, 200, 200, kIdFootPort);
    for (const std::string& t : s.targets)
        ::SendMessageW(port, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(t).c_str()));
    ::SetWindowTextW(port, Widen(foot.target).c_str());
    // The strings go in before CB_SETCURSEL, which can select only an entry that is already there;
    // the position is the value kept in foot.line.
    HWND line = Make(box, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 330, 0, 60,
                     200, kIdFootLine);
    for (const char* l : kFootSwitchLines)
        ::SendMessageW(line, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(l).c_str()));
    ::SendMessageW(line, CB_SETCURSEL, static_cast<WPARAM>(foot.line), 0);
    Tick(box, kFootSwitchColumns[2], 400, 0, 50, kIdFootLow);
    Check(box, kIdFootLow, foot.activeLow);
    Tick(box, kFootSwitchColumns[3], 455, 0, 60, kIdFootPower);
    Check(box, kIdFootPower, foot.power);
}

void MakeControls(TStationBox& s) {
    HWND box = s.box;
    // Every row is made up front, in use or not, so the width suits the widest of them and does
    // not change as rows come and go. A line ending at 640 gives 600 + 640 - 606 = 634.
    for (size_t i = 0; i < static_cast<size_t>(kStationOutputs); ++i)
        s.width = std::max(s.width, kWidth + MakeRow(s, i) - kLineEnd);
    Make(box, L"BUTTON", L"&" + ShownText(kStationAdd), BS_PUSHBUTTON | WS_TABSTOP, 8, 0, 100, 22,
         kIdAdd);
    Make(box, L"STATIC", ShownText(msg::kStationPttTailLabel), 0, 8, 0, 130, 18, kIdTailLabel);
    Make(box, L"EDIT", Widen(s.form.pttTail), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 140, 0, 50,
         20, kIdPttTail);
    Make(box, L"STATIC", ShownText(kStationOwn), SS_NOPREFIX, 8, 0, 300, 18, kIdOwnLabel);
    // The ticks k = 0, 1, 2 take the labels of columns 2, 4 and 6 and the ids 904 to 906; ReadRows
    // reads them back in this order.
    const bool own[] = {s.form.rtsLow, s.form.dtrLow, s.form.gpioLow};
    for (int k = 0; k < 3; ++k) {
        Tick(box, kStationColumns[2 + 2 * k], 20 + 90 * k, 0, 86, kIdOwn + k);
        Check(box, kIdOwn + k, own[k]);
    }
    MakeFootSwitch(s);
    // Placed from the right edge, so the width must be final, which is why the rows are made
    // first. At 600 OK starts at 450 and Cancel at 530.
    Make(box, L"BUTTON", L"&OK", BS_DEFPUSHBUTTON | WS_TABSTOP, s.width - 150, 0, 70, 24, IDOK);
    Make(box, L"BUTTON", ShownText(msg::kCancel), BS_PUSHBUTTON | WS_TABSTOP, s.width - 70, 0, 70,
         24, IDCANCEL);
}

// Takes in what was typed first, because ShowRows writes the form back over the controls. With the
// form full nothing is added and the controls stay as they are.
void Add(TStationBox& s) {
    ReadRows(s);
    if (StationFormFull(s.form)) return;
    s.form.rows.push_back(NewStationRow());
    ShowRows(s);
    ::SetFocus(Item(s.box, IdOf(s.form.rows.size() - 1, ColTarget)));
}

// The rows behind the removed one move up by one in the form, and ShowRows rewrites the controls
// to match. The focus goes to the first row's target, or to Add when no row is left, as the
// clicked button may now be hidden.
void Remove(TStationBox& s, size_t i) {
    ReadRows(s);
    if (i >= s.form.rows.size()) return;
    s.form.rows.erase(s.form.rows.begin() + static_cast<std::ptrdiff_t>(i));
    ShowRows(s);
    ::SetFocus(Item(s.box, s.form.rows.empty() ? kIdAdd : IdOf(0, ColTarget)));
}

// With a problem the dialog stays open behind a message that it owns, entries untouched. Otherwise
// the form is handed over before the dialog ends.
void Ok(TStationBox& s) {
    ReadRows(s);
    const std::string problem = s.check(s.form);
    if (!problem.empty()) {
        ::MessageBoxW(s.box, ShownText(problem).c_str(), s.title.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    s.apply(s.form);
    ::EndDialog(s.box, IDOK);
}

// Tells whether the id was handled. The dialog manager sends IDCANCEL for Escape and for the
// caption's close button too, so these end the dialog without applying anything.
bool Command(TStationBox& s, int id) {
    if (id == IDOK) return Ok(s), true;
    if (id == IDCANCEL) return ::EndDialog(s.box, IDCANCEL), true;
    if (id == kIdAdd) return Add(s), true;
    // Undoes IdOf: 1034 gives row 34 / 16 = 2 and column 34 % 16 = 2, ColRemove, so row 2 is
    // removed. Clicks on a row's ticks come here too and are left alone, as their state is read
    // later.
    const int row = (id - kRowIdBase) / kRowIdStep;
    if (id >= kRowIdBase && row < kStationOutputs && (id - kRowIdBase) % kRowIdStep == ColRemove)
        return Remove(s, static_cast<size_t>(row)), true;
    return false;
}

INT_PTR CALLBACK StationProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
    // Null for the messages that come before WM_INITDIALOG, hence the test of s under WM_COMMAND.
    auto* s = reinterpret_cast<TStationBox*>(::GetWindowLongPtrW(box, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            ::SetWindowLongPtrW(box, DWLP_USER, lp);
            s = reinterpret_cast<TStationBox*>(lp);
            s->box = box;
            ::SetWindowTextW(box, ShownText(kStationTitle).c_str());
            // The controls have to exist before ShowRows fills and places them. The dialog already
            // has its font here, which Make and TextWidth ask for.
            MakeControls(*s);
            ShowRows(*s);
            // Gives the caller the dialog's handle for as long as it is open; RunStationDialog
            // takes it back with a null.
            s->opened(box);
            // Asked from the tray, the dialog has no window of ours under it to come up with.
            ::SetForegroundWindow(box);
            ::SetFocus(Item(box, s->form.rows.empty() ? kIdAdd : IdOf(0, ColTarget)));
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            // Edit and combo boxes send their notices through the same message with other codes,
            // so the high word is tested before the id.
            return s && HIWORD(wp) == BN_CLICKED && Command(*s, LOWORD(wp)) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

// An empty modal dialog with the system's dialog font; its controls are made at WM_INITDIALOG.
std::vector<WORD> EmptyTemplate() {
    // Zeroed, so the count of controls in the template is 0. The header takes 18 bytes, which is 9
    // words.
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    // Points into the vector, so it must not be used after the inserts below, which may move the
    // data.
    auto* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style =
        DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Merely a start, in dialog units; ShowRows sets the real size in pixels before the dialog is
    // seen.
    d->cx = 300;
    d->cy = 100;
    t.insert(t.end(), {0, 0, 0, 8});  // no menu, the default class, no title; 8 points
    // DS_SETFONT makes the system expect the point size and then the font's name, ended by a null,
    // right after the title.
    for (const wchar_t* c = L"MS Shell Dlg"; *c; ++c) t.push_back(static_cast<WORD>(*c));
    t.push_back(0);
    return t;
}

}  // namespace

// Runs the dialog in a modal loop of its own and returns once it has closed. `apply` is called at
// most once, with a form that `check` found nothing wrong with.
void RunStationDialog(HWND owner, const std::wstring& title, const TStationForm& form,
                      const std::vector<std::string>& targets,
                      const std::function<std::string(const TStationForm&)>& check,
                      const std::function<void(const TStationForm&)>& apply,
                      const std::function<void(HWND)>& opened) {
    TStationBox s{title, form, targets, check, apply, opened};
    std::vector<WORD> t = EmptyTemplate();
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                              reinterpret_cast<const DLGTEMPLATE*>(t.data()), owner, &StationProc,
                              reinterpret_cast<LPARAM>(&s));
    // Reached however the dialog ended, and also when it could not be created, so the caller may
    // get the null without a handle before it.
    opened(nullptr);
}

}  // namespace brelvia
