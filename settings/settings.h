// The user's choices kept from one run to the next in "ptt.ini".
#pragma once

#include <string>

#include "app/view.h"
#include "settings/profile.h"

namespace brelvia {

inline constexpr const char* kSettingsFile = "ptt.ini";
inline constexpr const char* kSettingsSection = "BRELVIA_SETUP";

// Integer conversion of a stored value: leading spaces, one sign, decimal or hexadecimal with
// the prefixes $ x X 0x 0X; anything else (also a trailing blank) gives `def`.
int StrToIntDef(const std::string& s, int def);

// Loads the file into the view, or applies the first-run values when there is no file.
void LoadSettings(IProfile& profile, TView& view);
// Writes the nine keys from the view and flushes; raises Exception "Unable to write to <path>".
void SaveSettings(IProfile& profile, const TView& view);

}  // namespace brelvia
