// The "Station..." dialog on Windows: a modal dialog over the window (its loop dispatches the
// window's timers, so keying and releases go on), mirroring a TStationForm's rows in controls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/stationedit.h"

#include <windows.h>  // after the project's headers: their constants share names with macros

namespace brelvia {

// Opens the dialog over `owner` (none: over nothing) and returns once it is closed. `targets`
// are offered in each row's target box; `check` says what is wrong with a form (empty for
// nothing), in a box captioned `title`, and the dialog stays; `apply` takes the form on OK.
// `opened` is told the dialog's window when it opens, and null when it has closed.
void RunStationDialog(HWND owner, const std::wstring& title, const TStationForm& form,
                      const std::vector<std::string>& targets,
                      const std::function<std::string(const TStationForm&)>& check,
                      const std::function<void(const TStationForm&)>& apply,
                      const std::function<void(HWND)>& opened);

}  // namespace brelvia
