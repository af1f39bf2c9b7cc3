// The names a screen reader (MSAA, and UI Automation through it) hears for the window's
// controls. The system names a drop-down by the text it shows (the port list was "COM12") and a
// static by its text (the indicator never said the state); a control given a name here answers
// that name instead, and everything else as the system's own object for it does.
#pragma once

#include <windows.h>

#include <string>

namespace brelvia {

// From now on `control` is named `name`; a later call renames it and tells the screen readers.
// The name goes with the control when it is destroyed.
void SetAccessibleName(HWND control, const std::wstring& name);
// Names `control` by the text of its static `label`, less its colon ("Port:" names "Port").
void NameByLabel(HWND label, HWND control);

}  // namespace brelvia
