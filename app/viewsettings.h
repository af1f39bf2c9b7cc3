// The stored settings and the window's controls: FormCreate shows what was loaded, FormClose
// saves what the controls hold.
#pragma once

#include "app/view.h"
#include "settings/settings.h"

namespace brelvia {

// What the controls hold, as the file stores it.
TSettings SettingsOf(const TView& view);
// Shows loaded settings in the controls (`fromFile`: read from the file, not a first run). VOX
// always starts unticked. A stored port that is not listed selects nothing and is kept for the
// save; a first run, or a file that stores no port, selects the first item.
void ShowSettings(const TSettings& settings, TView& view, bool fromFile);

}  // namespace brelvia
