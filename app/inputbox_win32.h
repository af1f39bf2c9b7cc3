// A small modal box that asks for one line of text: a prompt, an edit and OK and Cancel, from
// the dialog template BRELVIA_IDD_ASKTEXT of the program's resources.
#pragma once

#include <windows.h>

#include <string>

namespace brelvia {

// Opens the box over `owner` (none: over nothing) with `text` in its edit, all of it selected.
// True with the text typed in `text` when OK was chosen; false, `text` untouched, on Cancel.
bool AskText(HWND owner, const std::wstring& title, const std::wstring& prompt, std::wstring& text);

}  // namespace brelvia
