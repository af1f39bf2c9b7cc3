// The stored settings and the window's controls: FormCreate shows what was loaded, FormClose
// saves what the controls hold.
#pragma once

#include "app/view.h"
#include "settings/settings.h"

namespace brelvia {

// What the controls hold, as the file stores it.
TSettings SettingsOf(const TView& view);
// Shows loaded settings in the controls. VOX always starts unticked; a stored port that is not
// listed selects the first item and is kept for the save.
void ShowSettings(const TSettings& settings, TView& view);

}  // namespace brelvia
